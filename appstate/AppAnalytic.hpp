#pragma once
// The analytics facade: events by category, action, label and value, and screen names. It forwards
// to a provider component when one is installed; this build installs none, so every call is inert.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Event.hpp"
#include "engine/Object.hpp"

namespace Orvanta {

class AnalyticComponentBase : public Engine::Component {
 public:
  virtual void SetId(const std::vector<std::string>& ids) {}
  virtual void LogEvent(const std::string& category, const std::string& action, const std::string& label,
                        std::int64_t value) {}
  virtual void LogScreen(const std::string& screenName) {}
  virtual void SetAnalyticActive(bool active) {}
};

struct AppAnalyticConstant {
  static constexpr std::string_view CATEGORY_SCENE = "Scenes";
  static constexpr std::string_view ACTION_SCENE_ENTER = "Enter";
  static constexpr std::string_view SCREEN_PREPARE = "Loading_";
  static constexpr std::string_view CATEGORY_MEDIAINTERACTIVE = "MediaInteractive";
  static constexpr std::string_view ACTION_MEDIAINTERACTIVE_HOTSPOT_ACTIVATE = "Activate";
  static constexpr std::string_view ACTION_MEDIAINTERACTIVE_HOTSPOT_DEACTIVATE = "Deactivate";
  static constexpr std::string_view ACTION_MEDIAINTERACTIVE_EXTERNALLINK_VISIT = "Visit";
  static constexpr std::string_view ACTION_MEDIAINTERACTIVE_QUIZ_ANSWER = "Answer";
};

class AppAnalytic {
 public:
  // The provider; nothing in this build sets it.
  static inline Engine::Ref<AnalyticComponentBase> analyticInstance;

  static bool initialized() { return subscription_ != 0; }
  // Follows the user's analytics choice from now on. Every call below is ignored before this ran.
  static void Initialize();
  static void SetAnalyticId(const std::string& newId);
  static void OnSettingChanged();
  static void LogEvent(const std::string& category, const std::string& action, const std::string& label,
                       std::int64_t value);
  // Category "MediaInteractive"; the action gets the element type after a blank.
  static void LogMediaInteractive(const std::string& miType, const std::string& miAction, const std::string& miName,
                                  std::int64_t extraValue);
  static void LogScene(const std::string& mediaSceneName);

  static void ResetForTests();

 private:
  static AnalyticComponentBase* Provider();
  inline static Engine::EventToken subscription_ = 0;
};

}  // namespace Orvanta
