#pragma once
// The XR systems of the headset families other than Pico. Exactly one system runs per process; the
// device profile's "xrSystem" chooses it (VRSystemManager).
#include <memory>
#include <string>
#include <vector>

#include "xr/VRSystemBase.hpp"

namespace Orvanta {

// Google VR (Cardboard, Daydream): the user may switch the stereo view unless the phone is one of
// the forced VR models; the view switch loads and enables or disables the XR device over frames.
class VRSystemGoogleVR : public VRSystemBase {
 public:
  static constexpr const char* VR_CONTROLLER_DAYDREAM = "Daydream";
  // Phone models (substrings of the device model) that always run in the VR view.
  static inline std::vector<std::string> FORCE_VR_DEVICE_NAME_MODEL;

  void Initialize() override;
  void Initialize_RuntimeInfo() override;
  bool IsControllerConnected(XRNode) override { return false; }
  std::vector<std::string> GetControllerNameKeyword(XRNode) override { return {VR_CONTROLLER_DAYDREAM}; }
  void SwitchStereoView(bool enable) override;

  // "None" in the editor, "cardboard" for a cardboard viewer, else "daydream".
  std::string GetVRDeviceName() const;
  bool firstTimeLoad() const { return firstTimeLoad_; }

 private:
  bool firstTimeLoad_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // the device tasks end with the system
};

// The app's own cardboard viewer: its camera behaviour draws the stereo view; the screen never sleeps.
class VRSystemQuendalCardbord : public VRSystemBase {
 public:
  static constexpr const char* PREVENT_SLEEP_KEY = "VRSystemQuendalCardbord";
  void Initialize() override;
  void Initialize_RuntimeInfo() override;
  bool IsControllerConnected(XRNode) override { return false; }
};

// A flat screen without VR; the app keeps running in the background.
class VRSystemNone : public VRSystemBase {
 public:
  void Initialize() override;
  void Initialize_RuntimeInfo() override;
};

class VRSystemOculus : public VRSystemBase {
 public:
  static constexpr const char* VR_CONTROLLER_OCULUS_TOUCH = "Oculus Touch";
  static constexpr const char* VR_CONTROLLER_OCULUS_GO = "Oculus Tracked Remote";
  void Initialize_RuntimeInfo() override;
  std::vector<std::string> GetControllerNameKeyword(XRNode node) override;
};

class VRSystemOpenVR : public VRSystemBase {
 public:
  static constexpr const char* VR_CONTROLLER_OPENVR_CONTROLLER = "OpenVR Controller";
  void Initialize_RuntimeInfo() override;
  std::vector<std::string> GetControllerNameKeyword(XRNode node) override;
};

class VRSystemWave : public VRSystemBase {
 public:
  void Initialize_RuntimeInfo() override;
};

// A plain gyroscope with one view: no XR node is watched.
class VRSystemSimpleGyro : public VRSystemBase {
 public:
  void Initialize() override;
  void Initialize_RuntimeInfo() override;
};

}  // namespace Orvanta
