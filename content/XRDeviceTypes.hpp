#pragma once
// The kinds of XR system, head device and controller a device can run with. The XR layer reports
// the running ones; the device description sent to the server names them.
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

}  // namespace Orvanta
