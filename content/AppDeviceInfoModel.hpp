#pragma once
// The description of this device as the server sees it: model, platform, OS and app version, plus
// two texts computed once on first request (the readable platform and the full hardware text).
#include <functional>
#include <string>
#include <string_view>

#include "content/XRDeviceTypes.hpp"

namespace Orvanta {

class AppDeviceInfoModel {
 public:
  std::string deviceName;      // the device's model name
  std::string devicePlatform;  // "{runtime platform} {XR system type}"
  std::string deviceOS;        // the operating system's description
  std::string appVersion;      // the app's version text, or the built-in setting's appDevVersion
  std::string userReadablePlatform;  // cache of GetUserReadablePlatform()
  std::string fullToString;          // cache of GetFullString()

  // The running XR system as the description names it.
  struct XRSystemDescription {
    XRSystemType xrSystem = XRSystemType::PicoVR;
    XRHeadDeviceType xrHeadDevice = XRHeadDeviceType::PicoHead;
  };
  // The XR layer installs its answer at start; until then the build's own system, a Pico headset,
  // is described.
  static void SetXRSystemSource(std::function<XRSystemDescription()> source);

  // Filled from the device and the running XR system.
  AppDeviceInfoModel();

  // Replaces the app version unless the text is empty or blank.
  void SetVersion(std::string_view version);

  // "Pico {model}" on a Pico headset; the form depends on the running XR system.
  const std::string& GetUserReadablePlatform();
  // "{platform} _ {model} _ {OS} _ {XR system type} _ {XR device model}".
  const std::string& GetFullString();
};

}  // namespace Orvanta
