/*
 * Shows a preparation failure through the HUD and turns the answer into a restart, a return to the
 * library or the end of the app. Project library mode selects both the leaving button's label and
 * the action of QuitOrLeave, so the two must be changed together.
 */
#include "screens/PrepareSceneDialogProcessor.hpp"

#include "appstate/CommandExecuter.hpp"
#include "appstate/DataContainer.hpp"
#include "engine/Application.hpp"
#include "foundation/localization/LocalizeReader.hpp"
#include "ui/UserHUDManager.hpp"

namespace Orvanta {

void PrepareSceneDialogProcessor::SpawnErrorDialog(const std::string& errorUserMsg, bool showRestart) {
  if (errorDialogShowed) return;
  UserHUDManager* hud = UserHUDManager::instance();
  if (!hud) return;
  const std::string noText =
      ZemkoLib::LocalizeReader::GetString(DataContainer::instance().enableProjectLibrary() ? "Back" : "Close_App");
  if (showRestart) {
    hud->ShowSimpleDialog(errorUserMsg, true,
                          [](bool tryAgain) {
                            if (tryAgain) CommandExecuter::ExecuteCommand(CommandType::reStart, std::nullopt);
                            else QuitOrLeave();
                          },
                          ZemkoLib::LocalizeReader::GetString("Try_Again"), noText);
  } else {
    // With a single button, either answer means leaving, so the argument is ignored.
    hud->ShowSimpleDialog(errorUserMsg, false, [](bool) { QuitOrLeave(); }, noText, "");
  }
  // Set last: a call without a HUD returns earlier and leaves a later one free to show the dialog.
  errorDialogShowed = true;
}

void PrepareSceneDialogProcessor::QuitOrLeave() {
  if (DataContainer::instance().enableProjectLibrary()) {
    CommandExecuter::ExecuteCommand(CommandType::backToLibrary, std::nullopt);
  } else {
    Engine::Application::Quit();
  }
}

}  // namespace Orvanta
