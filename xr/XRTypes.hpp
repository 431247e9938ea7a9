#pragma once
// What the running XR system is: its capability record (type, head device and controller among
// them), and the listener interface told about stereo (VR) view switches.
#include <string>

#include "content/XRDeviceTypes.hpp"

namespace Orvanta {

// The capability record of the running XR system.
struct AppVRRuntimeInfo {
  bool engineXRSystem = true;  // controller availability comes from the engine's XR node list
  XRSystemType xrSystem = XRSystemType::NoneVR;
  XRHeadDeviceType xrHeadDevice = XRHeadDeviceType::None;
  XRControllerDeviceType xrController = XRControllerDeviceType::None;
  bool xrTogglable = false;     // the user may switch the stereo view on and off
  bool xrDefaultEnable = false; // stereo view state of a system that is not togglable
  bool xrHighQuality = false;   // high-end headset: no device video test, 4K allowed
  bool extraScreen = false;     // mirrors to a separate monitor
  int graphicQualityLevel = 0;  // engine quality level suggested to the application object
  bool nativeTextInput = false;

  AppVRRuntimeInfo() = default;
  explicit AppVRRuntimeInfo(XRSystemType system) : xrSystem(system) {}
  AppVRRuntimeInfo(XRSystemType system, bool togglable, bool defaultEnable, bool highQuality, int qualityLevel,
                   bool mirrorScreen)
      : xrSystem(system),
        xrTogglable(togglable),
        xrDefaultEnable(defaultEnable),
        xrHighQuality(highQuality),
        extraScreen(mirrorScreen),
        graphicQualityLevel(qualityLevel) {}

  // "System={0}, Head={1}, Controller={2}" with the value names.
  std::string ToString() const;
};

class IVRModeChangedListener {
 public:
  virtual ~IVRModeChangedListener() = default;
  virtual void OnVRModeChanged(bool enable) = 0;
};

}  // namespace Orvanta
