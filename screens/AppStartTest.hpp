#pragma once
// The start test of the splash scene: the app starts only with more than 30 MB of free storage.
// With less it shows "Error_Storage_Minimal_NotEnough" and the dialog's answer quits the app.
#include <optional>
#include <string>

#include "content/AppSettingModel.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"

namespace Orvanta {

class AppStartTest : public Engine::Component {
 public:
  static constexpr int MINIMAL_STORAGE_MB = 30;  // this much or less refuses the start

  explicit AppStartTest(std::optional<std::string> settingTextAsset) : settingTextAsset(std::move(settingTextAsset)) {}

  std::optional<std::string> settingTextAsset;  // the build setting (JSON)
  CompileSettingModel setting;
  int errorCount = 0;
  bool appCanStart = false;
  bool showWarning = false;
  bool warningAnswered = true;

  void OnCreate() override;
  void OnStart() override;

 private:
  Engine::Task StartTest();
};

}  // namespace Orvanta
