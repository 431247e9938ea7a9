/*
 * Owns the app's single store interface in a function static. SetPublishApi destroys the previous
 * object, so a reference from publishApi() must not be kept across it.
 */
#include "content/PublisherPlatformService.hpp"

#include "foundation/localization/LocalizeReader.hpp"

namespace Orvanta {

std::string PublishPlatformAPIBase::GetExitAppString() { return ZemkoLib::LocalizeReader::GetString("App_Quit_Notify"); }

std::unique_ptr<PublishPlatformAPIBase>& PublisherPlatformService::api() {
  static std::unique_ptr<PublishPlatformAPIBase> instance;
  return instance;
}

PublishPlatformAPIBase& PublisherPlatformService::publishApi() {
  // Also runs after SetPublishApi was given null, which brings the base version back.
  if (!api()) api() = std::make_unique<PublishPlatformAPIBase>();
  return *api();
}

void PublisherPlatformService::SetPublishApi(std::unique_ptr<PublishPlatformAPIBase> newApi) { api() = std::move(newApi); }

}  // namespace Orvanta
