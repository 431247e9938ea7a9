#pragma once
// The store the app was published to, and what that store's rules say about quitting.
#include <memory>
#include <string>

namespace Orvanta {

enum class PublishPlatformType { None = 0, GooglePlayStore = 1, AppleAppStore = 2, Oculus = 3, Steam = 4, MicrosoftStore = 5 };

class PublishPlatformAPIBase {
 public:
  virtual ~PublishPlatformAPIBase() = default;
  // The quit question (the localised text of "App_Quit_Notify").
  virtual std::string GetExitAppString();
  // Whether repeated back presses quit without asking.
  virtual bool MultiBackExitApp() { return false; }
};

class PublishPlatformAPIOculus : public PublishPlatformAPIBase {};

class PublisherPlatformService {
 public:
  static inline PublishPlatformType publishType = PublishPlatformType::None;
  // Created at first use.
  static PublishPlatformAPIBase& publishApi();
  static void SetPublishApi(std::unique_ptr<PublishPlatformAPIBase> api);

 private:
  static std::unique_ptr<PublishPlatformAPIBase>& api();
};

}  // namespace Orvanta
