// The project library in multi-project mode against the content server: registration, the list of
// projects with their icons, the saved list offline, refresh, and the chosen project's start.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "screens/HubGroupManager.hpp"
#include "screens/HubSelectorScript.hpp"
#include "screens/SimpleSettingElement.hpp"
#include "test_startup_project.hpp"
#include "xr/input/RayInputReaction.hpp"

namespace {

using namespace StartupTest;
using Orvanta::HubEntryItem;
using Orvanta::HubGroupManager;
using Orvanta::HubSelectorScript;
using Orvanta::NavigationManager;

// One project as WriteRegistration puts it into the registration's list.
struct Hub {
  std::string name;
  std::string icon;    // a path of the server ("/media/icon.png"), or an address as it stands
  std::string folder;  // the project's folder on the server; its apiUrl is the server and the folder
};

class ProjectLibrary : public StartupFixture {
 protected:
  // Gives each test two project folders and a registration that names them. Project B's icon names
  // a file that is not written here, which the default icon checks rely on. The media folder must
  // exist already, since copy_file creates no folders.
  ProjectLibrary() {
    fs::copy_file(fs::path(ORV_SOURCE_DIR) / "assets/demo/media/icon_hub.png", env.dir.path / "project/media/icon.png");
    WriteText(env.dir.path / "project/hubA/root.json", RootDocument({}));
    WriteText(env.dir.path / "project/hubB/root.json", RootDocument({}));
    WriteRegistration({{"Project A", "/media/icon.png", "hubA"}, {"Project B", "/media/missing.png", "hubB"}});
  }

  // Writes the registration that the server answers with; calling it again before a refresh
  // changes the next answer. The strings go into the JSON without escaping, so a caller must pass
  // them escaped already. The extra hubs are complete JSON objects separated by commas, for
  // entries that a Hub cannot express, such as one without an apiSetting.
  void WriteRegistration(const std::vector<Hub>& hubs, const std::string& placeholder = "No projects yet",
                         const std::string& extraHubs = {}) {
    std::string list;
    for (const Hub& hub : hubs) {
      if (!list.empty()) list += ",";
      // A path of the server gets the address placeholder in front, so "/media/icon.png" becomes
      // "${SERVER}/media/icon.png"; anything else is written unchanged.
      const std::string icon = hub.icon.starts_with("/") ? "${SERVER}" + hub.icon : hub.icon;
      list += R"({"hubName": ")" + hub.name + R"(", "iconUrl": ")" + icon + R"(", "apiSetting": {"apiUrl": "${SERVER}/)" +
              hub.folder + R"(", "enableMultiHub": true}})";
    }
    // The joining comma is needed only when listed hubs come before the extra ones; alone, the
    // extra ones would start the array with a comma, which is not valid JSON.
    if (!extraHubs.empty()) list += (list.empty() ? "" : ",") + extraHubs;
    WriteText(env.dir.path / "project/registration.json",
              R"({"multiHubText1": "Above", "multiHubText2": "Below", "multiHubPlaceholderText": ")" + placeholder +
                  R"(", "settings": {"resetTimer": 5000, "enableStreaming": true}, "hubs": [)" + list + "]}");
  }

  // Library mode is switched on before the player starts. This returns as soon as the screen
  // exists, when the registration may still be under way, so tests go on with StepUntilAnswered
  // before they look at the list.
  void StartLibrary() {
    Orvanta::EngineScenes::SetProjectLibraryMode(true);
    StartPlayer();
    ASSERT_TRUE(StepUntil([] { return Screen() != nullptr; }));
  }
  // Steps until the registration's answer (or failure) was handled.
  bool StepUntilAnswered() {
    // The loading object is hidden on success and on failure alike. After a refresh, wait for the
    // new request to be counted first: the object may still be hidden from the earlier answer, and
    // this would then return at once.
    return StepUntil([] { return Screen() && !Screen()->loadingObj->activeSelf(); });
  }

  // Null while no library root exists, that is before the screen is built and after it was left.
  // The helpers below that read its parts do not check for this, so they need a screen that
  // stands.
  static HubSelectorScript* Screen() {
    Engine::GameObject* root = Engine::GameObject::Find("ProjectLibrary");
    return root ? root->GetComponent<HubSelectorScript>() : nullptr;
  }
  static HubGroupManager* List() { return Screen() ? Screen()->manager.Get() : nullptr; }
  // Gathers the buttons that still exist and skips entries whose object is gone. The raw pointers
  // go stale when the list is rebuilt, so fetch them again after a change.
  static std::vector<HubEntryItem*> Buttons() {
    std::vector<HubEntryItem*> out;
    for (const auto& entry : List()->generatedList())
      if (HubEntryItem* item = entry.Get()) out.push_back(item);
    return out;
  }
  static bool TipShown() { return List()->tipGO->activeSelf(); }
  static bool NoticeShown() { return Screen()->errorText->gameObject()->activeSelf(); }
  static std::string CodeLabel() { return Screen()->codeText.front()->text; }
  // Says only that loading has ended; a failed icon counts as loaded too and then shows the
  // default texture.
  static bool IconLoaded(const HubEntryItem* item) { return !item->loadingObj->activeSelf(); }
  static bool ShowsDefaultIcon(const HubEntryItem* item) {
    // The first condition keeps a button without a texture from matching a default texture that is
    // itself null.
    return item->iconImage->texture && item->iconImage->texture == HubEntryItem::defaultHubEntryTexture;
  }

  // The API requests in the order they came, with the method.
  std::vector<std::string> ApiRequests() const {
    std::vector<std::string> out;
    // The cast is needed because server() cannot be called on a const fixture; the requests are
    // only read. Paths without "/api/", such as icons and media, are left out, so they cannot
    // disturb the order that the tests compare.
    for (const auto& request : const_cast<ProjectLibrary*>(this)->server().Requests())
      if (request.path.find("/api/") != std::string::npos) out.push_back(request.method + " " + request.path);
    return out;
  }
};

TEST_F(ProjectLibrary, FirstStartRegistersListsAndOpensTheChosenProject) {
  StartLibrary();
  ASSERT_TRUE(StepUntilAnswered());
  const std::string code = Data().registryData->registrationCode;
  ASSERT_FALSE(code.empty());
  EXPECT_EQ(CodeLabel(), code);
  EXPECT_EQ(Screen()->aboveText->text, "Above");
  EXPECT_EQ(Screen()->belowText->text, "Below");
  EXPECT_FALSE(NoticeShown());
  EXPECT_FALSE(TipShown());
  // Without the flush, writes still pending could be missing from the two files read next.
  ZemkoLib::FileManager::Flush();
  EXPECT_NE(ReadText(env.dataPath("Registry.json")).find(code), std::string::npos);
  EXPECT_NE(ReadText(env.dataPath("HubList.json")).find("Project B"), std::string::npos);

  std::vector<HubEntryItem*> buttons = Buttons();
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_EQ(buttons[0]->label->text, "Project A");
  EXPECT_EQ(buttons[1]->label->text, "Project B");
  // The icons arrive after the buttons are built, so the textures can be judged only once both
  // have finished loading.
  ASSERT_TRUE(StepUntil([&] { return IconLoaded(buttons[0]) && IconLoaded(buttons[1]); }));
  ASSERT_TRUE(buttons[0]->iconImage->texture);
  EXPECT_FALSE(ShowsDefaultIcon(buttons[0]));
  EXPECT_TRUE(ShowsDefaultIcon(buttons[1])) << "an icon that cannot be loaded shows the default icon";
  EXPECT_TRUE(fs::exists(env.dataPath("TOLV_CACHE/HubIcon_Project A")));

  // Raising the confirm event does what a press on the button would do.
  buttons[0]->reaction->onConfirmEvent.Raise();
  ASSERT_TRUE(StepUntil([] { return Engine::SceneManager::activeSceneName() == NavigationManager::SCENE_PREPARE; }));
  EXPECT_EQ(Data().selectedHubIndex, 0);
  EXPECT_EQ(Data().appSetting->apiUrl, server().baseUrl() + "/hubA");
  EXPECT_TRUE(Data().appSetting->enableMultiHub);
  ASSERT_TRUE(StepUntilOpened());
  EXPECT_EQ(OpenedSceneId(), 1);

  // Registration at the built-in address, then the chosen project's own address.
  const std::vector<std::string> requests = ApiRequests();
  // The comparison below copies the second and third request, so fewer than three would read past
  // the end.
  ASSERT_GE(requests.size(), 3u);
  EXPECT_EQ(requests[0], "POST /api/device");
  // The root document and the variables are asked for together; they may arrive in either order.
  std::vector<std::string> project(requests.begin() + 1, requests.begin() + 3);
  std::sort(project.begin(), project.end());
  EXPECT_EQ(project, (std::vector<std::string>{"GET /hubA/api/device/variables", "GET /hubA/api/v5/debug/media"}));
  EXPECT_EQ(std::count(requests.begin(), requests.end(), "POST /api/device"), 1);
  // The space before the path ties the match to the path's start: "GET /hubA/api/device/variables"
  // passes, while a path with hubA further inside would not. The registration at index 0 is left
  // out, as it goes to the built-in address.
  for (std::size_t i = 1; i < requests.size(); ++i) EXPECT_TRUE(requests[i].find(" /hubA/") != std::string::npos) << requests[i];
}

TEST_F(ProjectLibrary, LaterStartOfflineShowsTheSavedListWithoutTheDialog) {
  StartLibrary();
  ASSERT_TRUE(StepUntilAnswered());
  const std::string code = Data().registryData->registrationCode;
  // The restart drops what is held in memory and keeps the data folder, so the second start has
  // only the saved code and list to work with. The fault is set before that start, so its first
  // registration already fails.
  env.RestartProcess();
  server().InjectFault("/api/device", Orvanta::Tools::Fault::Status(503));

  StartLibrary();
  ASSERT_TRUE(StepUntilAnswered());
  EXPECT_TRUE(NoticeShown());
  EXPECT_EQ(Screen()->errorText->text, Text("UserMessage_OfflineMode_ProjectLibrary"));
  EXPECT_EQ(CurrentSimpleDialog(), nullptr);
  EXPECT_TRUE(log.Has("HubSelectorScript.RetrieveDeviceCode_Fail() called, msg=\r\n"));
  ASSERT_EQ(Buttons().size(), 2u);
  EXPECT_FALSE(TipShown());
  EXPECT_EQ(Data().registryData->registrationCode, code) << "the stored code is kept";
  EXPECT_FALSE(Data().offlineMode) << "the library does not switch to offline mode itself";

  // The saved entries keep each project's apiUrl, so Project B opens at its own address although
  // this start's registration failed.
  Buttons()[1]->reaction->onConfirmEvent.Raise();
  ASSERT_TRUE(StepUntilOpened());
  EXPECT_EQ(Data().appSetting->apiUrl, server().baseUrl() + "/hubB");
}

TEST_F(ProjectLibrary, FirstStartOfflineShowsTheDialogTheNoticeAndTheTip) {
  // Nothing has been saved yet, so the failure leaves the device without a code and without a
  // list: the dialog appears, unlike on a later start, and the empty list shows its tip.
  server().InjectFault("/api/device", Orvanta::Tools::Fault::Status(503));
  StartLibrary();
  ASSERT_TRUE(StepUntilAnswered());
  ASSERT_TRUE(StepUntilSimpleDialog());
  EXPECT_EQ(CurrentSimpleDialog()->GetText(), Text("Error_Internet_API_Retrieve_Fail"));
  EXPECT_TRUE(NoticeShown());
  EXPECT_TRUE(TipShown());
  EXPECT_EQ(List()->tipText->text, Text("MultiHubSelector_EmptyList_Tip"));
  EXPECT_EQ(CodeLabel(), "-") << "the labels keep the text the screen gave them";
  EXPECT_TRUE(Buttons().empty());
}

TEST_F(ProjectLibrary, RefreshRebuildsOnlyWhenANameOrIconAddressChanged) {
  StartLibrary();
  ASSERT_TRUE(StepUntilAnswered());
  const std::vector<HubEntryItem*> first = Buttons();
  ASSERT_EQ(first.size(), 2u);
  // A reference that can tell whether its object still lives; the raw pointers in the vector
  // cannot.
  const Engine::Ref<HubEntryItem> kept(first[0]);

  Screen()->refreshButton->onConfirmEvent.Raise();
  // The second request is awaited before the answer, since the loading object may still be hidden
  // from the first one.
  ASSERT_TRUE(StepUntil([&] { return server().RequestCount("/api/device") == 2; }));
  ASSERT_TRUE(StepUntilAnswered());
  // Two further frames give a rebuild the time to show before the buttons are compared.
  env.host().Step(2);
  EXPECT_TRUE(kept.IsAlive()) << "an unchanged list is not rebuilt";
  // Compares addresses, so it passes only if the same button objects stand in the same order.
  EXPECT_EQ(Buttons(), first);

  // Only Project B's icon address changes, but the watched button is Project A's, so its end shows
  // that the whole list is rebuilt and not just the changed entry.
  WriteRegistration({{"Project A", "/media/icon.png", "hubA"}, {"Project B", "/media/icon.png", "hubB"}});
  Screen()->refreshButton->onConfirmEvent.Raise();
  ASSERT_TRUE(StepUntil([&] { return !kept.IsAlive(); })) << "one changed icon address rebuilds every button";
  // The pointers taken before the refresh are stale from here on, so the buttons are fetched anew.
  ASSERT_EQ(Buttons().size(), 2u);
  ASSERT_TRUE(StepUntil([] { return IconLoaded(Buttons()[1]); }));
  EXPECT_FALSE(ShowsDefaultIcon(Buttons()[1]));
}

struct PlaceholderCase {
  const char* name;
  const char* serverText;
  const char* expectedKey;  // the localised text expected, or null for the server's text
};

class EmptyProjectList : public ProjectLibrary, public ::testing::WithParamInterface<PlaceholderCase> {};

TEST_P(EmptyProjectList, ShowsTheTipWithTheServersTextOrTheLocalisedOne) {
  // Replaces the fixture's two projects with an empty list; it has to come before the start, as
  // the first registration reads it.
  WriteRegistration({}, GetParam().serverText);
  StartLibrary();
  ASSERT_TRUE(StepUntilAnswered());
  EXPECT_TRUE(Buttons().empty());
  EXPECT_TRUE(TipShown());
  EXPECT_EQ(List()->tipText->text, GetParam().expectedKey ? Text(GetParam().expectedKey) : GetParam().serverText);
}

INSTANTIATE_TEST_SUITE_P(Texts, EmptyProjectList,
                         ::testing::Values(PlaceholderCase{"ServerText", "Nothing for you yet", nullptr},
                                           PlaceholderCase{"EmptyServerText", "", "MultiHubSelector_EmptyList_Tip"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ModeCase {
  const char* name;
  bool exhibition;
  // How often the project's default user setting is applied over the first registration and one
  // refresh: once in normal mode, where the refresh leaves the user's choices alone, and twice in
  // exhibition mode, where each registration applies it.
  int resetsAfterTwoRegistrations;
};

class LibraryMode : public ProjectLibrary, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(LibraryMode, SettingsButtonAndUserSettingResets) {
  // These are the steps of StartLibrary written out, because the exhibition flag has to be set
  // after the player starts and before the test waits for the screen.
  Orvanta::EngineScenes::SetProjectLibraryMode(true);
  StartPlayer();
  env.host().Step(1);
  Data().appSettingSelf->exhibitionMode = GetParam().exhibition;
  ASSERT_TRUE(StepUntil([] { return Screen() != nullptr; }));
  ASSERT_TRUE(StepUntilAnswered());
  EXPECT_EQ(Screen()->settingObject->activeSelf(), !GetParam().exhibition);
  Screen()->refreshButton->onConfirmEvent.Raise();
  ASSERT_TRUE(StepUntil([&] { return server().RequestCount("/api/device") == 2; }));
  ASSERT_TRUE(StepUntilAnswered());
  // A few more frames let an overwrite that comes after the answer reach the log before it is
  // counted.
  env.host().Step(5);
  EXPECT_EQ(log.Count("DataContainer.OverwriteUserSetting(): Overriding the user setting from hub default setting."),
            GetParam().resetsAfterTwoRegistrations);
}

INSTANTIATE_TEST_SUITE_P(Modes, LibraryMode,
                         ::testing::Values(ModeCase{"Normal", false, 1}, ModeCase{"Exhibition", true, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProjectLibrary, SettingsButtonOpensAndClosesItsPanel) {
  StartLibrary();
  ASSERT_TRUE(StepUntilAnswered());
  auto* setting = Screen()->settingObject->GetComponent<Orvanta::SimpleSettingElement>();
  ASSERT_NE(setting, nullptr);
  ASSERT_NE(setting->settingPanelInstance(), nullptr);
  EXPECT_FALSE(setting->settingPanelInstance()->activeSelf()) << "the panel starts closed";
  // Starts from the model's defaults and turns on the three options expected here; the comparison
  // then checks the panel's data against the whole model.
  Orvanta::SettingPanelDataModel shown;
  shown.showOptionEnableController = shown.showOptionEnableDownloadAll = shown.showOptionEnableStreaming = true;
  EXPECT_EQ(setting->settingPanelData(), shown);
  setting->openSettingButton->onConfirmEvent.Raise();
  ASSERT_TRUE(StepUntil([&] { return setting->contentSwitcher->isOn(); }));
  EXPECT_TRUE(setting->settingPanelInstance()->activeSelf());
  ASSERT_NE(setting->closeButton(), nullptr);
  setting->closeButton()->onConfirmEvent.Raise();
  // Closing is awaited and not checked at once, so the panel may take some frames to go.
  ASSERT_TRUE(StepUntil([&] { return !setting->settingPanelInstance()->activeSelf(); }));
}

TEST_F(ProjectLibrary, LateAnswerAfterTheScreenWasLeftIsIgnored) {
  // The delay is set before the library starts, so the request goes out from the library's screen
  // and its answer comes back when another scene has replaced it.
  server().InjectFault("/api/device", Orvanta::Tools::Fault::Delay(std::chrono::milliseconds(400)));
  StartLibrary();
  Engine::SceneManager::Register("Elsewhere", [] { Engine::GameObject::Create("Elsewhere"); });
  Engine::SceneManager::LoadScene("Elsewhere");
  ASSERT_TRUE(StepUntil([&] { return server().RequestCount("/api/device") == 1; }));
  env.host().Step(120);  // the delayed answer arrives meanwhile
  // A write caused by the late answer would be on disk after this, so the checks below cannot miss
  // one that is still pending.
  ZemkoLib::FileManager::Flush();
  EXPECT_TRUE(Data().registryData->registrationCode.empty());
  // The list file may be absent or may exist without the project. The existence test comes first,
  // so a missing file is never read.
  EXPECT_FALSE(fs::exists(env.dataPath("HubList.json")) &&
               ReadText(env.dataPath("HubList.json")).find("Project A") != std::string::npos);
  EXPECT_FALSE(log.Has("HubGroupManager.LoadHubs() ready to init Hub Lists"));
}

TEST_F(ProjectLibrary, HostileRegistrationIsHandledSafely) {
  std::string many;
  // A thousand entries with an empty icon address test the list's size; they follow the two named
  // projects, so the first of them is button 2.
  for (int i = 0; i < 1000; ++i) {
    if (i) many += ",";
    many += R"({"hubName": "bulk )" + std::to_string(i) + R"(", "iconUrl": "", "apiSetting": {"apiUrl": "${SERVER}/hubA"}})";
  }
  // This project and the next are left out of the list, one for an apiUrl that is not http or
  // https, the other for having no apiSetting at all.
  many += R"(, {"hubName": "local", "iconUrl": "", "apiSetting": {"apiUrl": "file:///etc"}})";
  many += R"(, {"hubName": "no setting", "iconUrl": "${SERVER}/media/icon.png"})";
  // Only the icon address is bad here. The project itself can be opened, so it stays in the list
  // as its last button.
  many += R"(, {"hubName": "not a url", "iconUrl": "0", "apiSetting": {"apiUrl": "${SERVER}/hubA"}})";
  WriteRegistration({{"../../escaped", "/media/icon.png", "hubA"}, {"a/b\\\\c\\u0001", "/media/icon.png", "hubB"}}, "", many);
  StartLibrary();
  ASSERT_TRUE(StepUntilAnswered());
  const std::vector<HubEntryItem*> buttons = Buttons();
  // Two named projects, a thousand bulk ones and the one with the bad icon address make 1003.
  ASSERT_EQ(buttons.size(), 1003u) << "the file:// project and the one without a setting are left out";
  EXPECT_TRUE(log.Has("project \"local\" has no http or https apiUrl and is left out"));
  EXPECT_EQ(buttons[0]->label->text, "../../escaped");
  ASSERT_TRUE(StepUntil([&] { return IconLoaded(buttons[0]) && IconLoaded(buttons[1]); }));
  EXPECT_TRUE(ShowsDefaultIcon(buttons[2])) << "an empty icon address shows the default icon";
  EXPECT_TRUE(ShowsDefaultIcon(buttons.back()));
  // Both named projects share one icon address; the invalid addresses are not requested.
  std::size_t mediaRequests = 0;
  // Each comparison adds 0 or 1, so this counts the requests under the media folder.
  for (const auto& request : server().Requests()) mediaRequests += request.path.starts_with("/media/");
  EXPECT_EQ(mediaRequests, 1u);
  // Every icon landed inside the cache folder.
  for (const auto& entry : fs::recursive_directory_iterator(env.dir.path)) {
    const std::string name = entry.path().filename().string();
    if (name.find("HubIcon_") != std::string::npos)
      EXPECT_EQ(entry.path().parent_path(), env.dataPath("TOLV_CACHE")) << entry.path();
  }
  EXPECT_FALSE(fs::exists(env.dir.path / "escaped"));
  // Each slash of the name becomes an underscore and the dots stay, so "../../escaped" turns into
  // ".._.._escaped" behind the prefix.
  EXPECT_TRUE(fs::exists(env.dataPath("TOLV_CACHE/HubIcon_.._.._escaped")));
}

TEST_F(ProjectLibrary, CorruptLibraryFileKeepsTheDeviceCode) {
  StartLibrary();
  ASSERT_TRUE(StepUntilAnswered());
  const std::string code = Data().registryData->registrationCode;
  env.RestartProcess();
  // The JSON breaks off before the name's value, so it cannot be parsed. It is written between the
  // two runs, when the first can no longer overwrite it and the second has not read it yet.
  WriteText(env.dataPath("HubList.json"), "{ \"hubList\": [ {\"hubName\": ");
  server().InjectFault("/api/device", Orvanta::Tools::Fault::Status(503));

  StartLibrary();
  ASSERT_TRUE(StepUntilAnswered());
  // The code is kept in Registry.json, apart from the list, so losing the list costs the projects
  // but not the registration.
  EXPECT_EQ(Data().registryData->registrationCode, code);
  EXPECT_EQ(CurrentSimpleDialog(), nullptr) << "the device is registered";
  EXPECT_TRUE(Buttons().empty());
  EXPECT_TRUE(TipShown());

  server().ClearFaults();
  Screen()->refreshButton->onConfirmEvent.Raise();
  // Waits for the list itself, as the loading object may still be hidden from the failed answer. A
  // refresh with a good answer is enough to bring back both projects.
  ASSERT_TRUE(StepUntil([] { return List()->generatedList().size() == 2; }));
  EXPECT_EQ(Data().registryData->registrationCode, code) << "the server confirmed the same code";
}

}  // namespace
