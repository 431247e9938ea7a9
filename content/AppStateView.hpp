#pragma once
// What content reads of the app's global state: the active and the built-in application settings,
// the user settings, the device description and the registry record. Content does not own that
// state: the app state installs its source when it starts, and until then every value is unset.
//
//   if (const auto setting = AppStateView::appSetting()) url = setting->apiUrl;
#include <functional>
#include <memory>
#include <utility>

namespace Orvanta {

struct AppSettingModel;
class AppDeviceInfoModel;
struct RegistryData;
class UserSettingData;

class AppStateView {
 public:
  struct Source {
    std::function<std::shared_ptr<AppSettingModel>()> appSetting;      // the active one
    std::function<std::shared_ptr<AppSettingModel>()> appSettingSelf;  // the built-in one
    std::function<std::shared_ptr<UserSettingData>()> userSettingData;
    std::function<std::shared_ptr<AppDeviceInfoModel>()> appDeviceInfo;
    std::function<std::shared_ptr<RegistryData>()> registryData;
  };

  static void Install(Source source) { installed() = std::move(source); }

  static std::shared_ptr<AppSettingModel> appSetting() { return Read(installed().appSetting); }
  static std::shared_ptr<AppSettingModel> appSettingSelf() { return Read(installed().appSettingSelf); }
  static std::shared_ptr<UserSettingData> userSettingData() { return Read(installed().userSettingData); }
  static std::shared_ptr<AppDeviceInfoModel> appDeviceInfo() { return Read(installed().appDeviceInfo); }
  static std::shared_ptr<RegistryData> registryData() { return Read(installed().registryData); }

 private:
  template <class T>
  static std::shared_ptr<T> Read(const std::function<std::shared_ptr<T>()>& value) {
    return value ? value() : nullptr;
  }
  // Lives for the whole process, so that a report sent while the process ends still finds it.
  static Source& installed() {
    static auto* source = new Source();
    return *source;
  }
};

}  // namespace Orvanta
