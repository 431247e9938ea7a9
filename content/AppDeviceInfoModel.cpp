/*
 * Describes the device as texts for model, platform, OS and app version. The constructor fills its
 * fields once from the engine and the running XR system, while the two longer texts are built on
 * first request and kept in the object. The XR system comes from one process-wide source that is
 * asked again on each read, so a source installed late does not change fields or texts already
 * filled. Install it before the first model is made.
 */
#include "content/AppDeviceInfoModel.hpp"

#include <utility>

#include "engine/Application.hpp"
#include "engine/Format.hpp"
#include "engine/json/Json.hpp"
#include "foundation/net/TrimBlanks.hpp"
#include "foundation/util/PlatformSpec.hpp"

namespace Orvanta {

namespace {

std::function<AppDeviceInfoModel::XRSystemDescription()>& XRSystemSource() {
  // Allocated once and never freed, so the source can still be read while other statics are
  // destroyed at exit.
  static auto* source = new std::function<AppDeviceInfoModel::XRSystemDescription()>();
  return *source;
}

AppDeviceInfoModel::XRSystemDescription RunningXRSystem() {
  const auto& source = XRSystemSource();
  return source ? source() : AppDeviceInfoModel::XRSystemDescription{};
}

std::string XRSystemName() {
  // A value without a name in the enumeration's table is reported as NoneVR.
  return std::string(Engine::Json::EnumValueName(RunningXRSystem().xrSystem).value_or("NoneVR"));
}

std::string RuntimePlatformName() { return Engine::RuntimePlatformName(Engine::Application::platform()); }

const std::string& DeviceModel() { return Engine::Application::profile().deviceModel; }

// The editor is handled before the XR source is asked. A system without a form of its own leaves
// the switch and gets the bare device model.
std::string ComputeReadablePlatform() {
  using ZemkoLib::PlatformSpec;
  if (PlatformSpec::IsEditor()) return RuntimePlatformName();
  const AppDeviceInfoModel::XRSystemDescription xr = RunningXRSystem();
  switch (xr.xrSystem) {
    case XRSystemType::NoneVR:
      return PlatformSpec::IsMobilePlatform() ? PlatformSpec::GetShortOSName()
                                              : PlatformSpec::GetShortOSName() + " Desktop";
    case XRSystemType::GoogleVR:
      if (xr.xrHeadDevice == XRHeadDeviceType::Daydream) {
        return Engine::Format("Daydream {0}", DeviceModel());
      }
      return Engine::Format("{0} {1}", PlatformSpec::GetShortOSName(), DeviceModel());
    case XRSystemType::Oculus:
    case XRSystemType::OpenVR:
    case XRSystemType::WindowsMR:
      return Engine::Application::profile().xrDeviceModel;
    case XRSystemType::PicoVR:
      return Engine::Format("Pico {0}", DeviceModel());
    case XRSystemType::WaveVR:
      return Engine::Format("WaveVR {0}", DeviceModel());
    case XRSystemType::SimpleGyroMono:
    case XRSystemType::quendalCardboardVR:
      break;
  }
  return DeviceModel();
}

}  // namespace

void AppDeviceInfoModel::SetXRSystemSource(std::function<XRSystemDescription()> source) {
  XRSystemSource() = std::move(source);
}

AppDeviceInfoModel::AppDeviceInfoModel()
    : deviceName(DeviceModel()),
      devicePlatform(Engine::Format("{0} {1}", RuntimePlatformName(), XRSystemName())),
      deviceOS(Engine::Application::profile().operatingSystem),
      appVersion(Engine::Application::version()) {}

void AppDeviceInfoModel::SetVersion(std::string_view version) {
  // Trimming serves the test alone: an accepted text is stored with its surrounding blanks.
  if (ZemkoLib::detail::TrimBlanks(version).empty()) return;
  appVersion = std::string(version);
}

const std::string& AppDeviceInfoModel::GetUserReadablePlatform() {
  if (userReadablePlatform.empty()) {
    userReadablePlatform = ComputeReadablePlatform();
    // The headset cases return xrDeviceModel unchecked, so a blank one is replaced here by the
    // device model.
    if (ZemkoLib::detail::TrimBlanks(userReadablePlatform).empty()) userReadablePlatform = DeviceModel();
  }
  return userReadablePlatform;
}

const std::string& AppDeviceInfoModel::GetFullString() {
  // The separators keep the built text from ever being empty, so it is built once per object.
  if (fullToString.empty()) {
    fullToString = Engine::Format("{0} _ {1} _ {2} _ {3} _ {4}", RuntimePlatformName(), DeviceModel(),
                                  Engine::Application::profile().operatingSystem, XRSystemName(),
                                  Engine::Application::profile().xrDeviceModel);
  }
  return fullToString;
}

}  // namespace Orvanta
