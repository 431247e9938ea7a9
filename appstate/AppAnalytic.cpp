/*
 * Passes events, screen names and the user's consent on to an analytics provider. Calls that reach
 * the provider go through Provider(), which gives null until Initialize has subscribed to setting
 * changes, so earlier calls have no effect.
 */
#include "appstate/AppAnalytic.hpp"

#include "appstate/DataContainer.hpp"

namespace Orvanta {

void AppAnalytic::Initialize() {
  // A second subscription would overwrite the token of the first, which could then no longer be
  // removed.
  if (initialized()) return;
  subscription_ = DataContainer::instance().OnSettingChangedEvent.Subscribe([] { OnSettingChanged(); });
}

AnalyticComponentBase* AppAnalytic::Provider() { return initialized() ? analyticInstance.Get() : nullptr; }

void AppAnalytic::SetAnalyticId(const std::string& newId) {
  // The id goes first, then the user's choice is applied again to the provider.
  if (AnalyticComponentBase* provider = Provider()) provider->SetId({newId});
  OnSettingChanged();
}

void AppAnalytic::OnSettingChanged() {
  AnalyticComponentBase* provider = Provider();
  const auto& settings = DataContainer::instance().userSettingData;
  // Without loaded settings the provider keeps the state it has.
  if (provider && settings) provider->SetAnalyticActive(settings->enableAnalytic());
}

void AppAnalytic::LogEvent(const std::string& category, const std::string& action, const std::string& label,
                           std::int64_t value) {
  if (AnalyticComponentBase* provider = Provider()) provider->LogEvent(category, action, label, value);
}

void AppAnalytic::LogMediaInteractive(const std::string& miType, const std::string& miAction,
                                      const std::string& miName, std::int64_t extraValue) {
  // Action "Answer" with type "Quiz" is logged as "Answer Quiz".
  LogEvent(std::string(AppAnalyticConstant::CATEGORY_MEDIAINTERACTIVE), miAction + " " + miType, miName, extraValue);
}

void AppAnalytic::LogScene(const std::string& mediaSceneName) {
  if (AnalyticComponentBase* provider = Provider()) provider->LogScreen(mediaSceneName);
}

void AppAnalytic::ResetForTests() {
  // Asking HasInstance first avoids touching the container when there is none. The zero token
  // below makes initialized() false, so Initialize can subscribe again.
  if (initialized() && DataContainer::HasInstance()) DataContainer::instance().OnSettingChangedEvent.Unsubscribe(subscription_);
  subscription_ = 0;
  analyticInstance.Reset();
}

}  // namespace Orvanta
