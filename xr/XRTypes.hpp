#pragma once
// What the running XR system is: its type, head device and controller, its capability record, and
// the listener interface told about stereo (VR) view switches.
#include <string>

#include "engine/json/Json.hpp"

namespace Orvanta {

enum class XRSystemType {
  NoneVR = 0, GoogleVR = 1, Oculus = 2, OpenVR = 3, WindowsMR = 4, PicoVR = 5, SimpleGyroMono = 6, WaveVR = 7,
  quendalCardboardVR = 8
};
ORV_JSON_ENUM(XRSystemType, NoneVR, GoogleVR, Oculus, OpenVR, WindowsMR, PicoVR, SimpleGyroMono, WaveVR,
              quendalCardboardVR)

enum class XRHeadDeviceType {
  None = 0, Unknown = 1, Cardboard = 2, Daydream = 3, GearVR = 4, OculusRift = 5, HTCVive = 6,
  WindowsMixedReality = 7, OculusGo = 8, PicoHead = 9, OculusQuest = 10, SimpleGyroCam = 11, OculusRiftS = 12,
  WaveVR = 13, smartphoneGyro = 14, quendalCardboardCam = 15
};
ORV_JSON_ENUM(XRHeadDeviceType, None, Unknown, Cardboard, Daydream, GearVR, OculusRift, HTCVive, WindowsMixedReality,
              OculusGo, PicoHead, OculusQuest, SimpleGyroCam, OculusRiftS, WaveVR, smartphoneGyro, quendalCardboardCam)

enum class XRControllerDeviceType {
  None = 0, OculusTouch = 1, OculusRiftRemote = 2, OculusGoController = 3, GearVRController = 4,
  DaydreamController = 5, HTCViveController = 6, SteamVRGenericController = 7, PicoController = 8,
  OculusTouch2019 = 9, WaveVRGenericController = 10
};
ORV_JSON_ENUM(XRControllerDeviceType, None, OculusTouch, OculusRiftRemote, OculusGoController, GearVRController,
              DaydreamController, HTCViveController, SteamVRGenericController, PicoController, OculusTouch2019,
              WaveVRGenericController)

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
