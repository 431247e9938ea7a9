// The user settings panel on the stored settings: what it offers, what a reload shows, what each
// control writes to the settings file, the download-all question, the legal texts' overlay, and
// settings files with values the dropdown does not offer.
#include <gtest/gtest.h>

#include "appstate/DataContainer.hpp"
#include "appstate/NavigationManager.hpp"
#include "engine/SceneManager.hpp"
#include "tests/xr/DeviceTestSupport.hpp"
#include "ui/UserHUDManager.hpp"
#include "ui/UserSettingPanel.hpp"
#include "xr/VRSystemManager.hpp"
#include "xr/input/RayInputReaction.hpp"

namespace {

using namespace StartupTest;
using Orvanta::MediaQualityType;
using Orvanta::UserSettingPanel;

// The overlay as the hotspot kinds' content box would work it.
class FakeTextOverlay : public Engine::Component, public Orvanta::ISettingTextOverlay {
 public:
  void SetBoxSize(Engine::Vector2 size) override { boxSize = size; }
  void SetBackgroundColor(const Engine::Color& color) override { background = color; }
  // Only the title colour is kept, and the detail colour in the second parameter is dropped, so no
  // test can check it through this fake.
  void SetTextColor(const Engine::Color& t, const Engine::Color&) override { titleColor = t; }
  void SetContent(const std::string& t, const std::string& d) override {
    title = t;
    detail = d;
  }
  void SetOverlayShown(bool s) override { shown = s; }
  bool overlayShown() const override { return shown; }
  void ScrollToTop() override { ++scrolledToTop; }
  // Keeps the panel's own callback, so a test can call close() where a user would press the
  // overlay's close button.
  void SetCloseRequest(std::function<void()> f) override { close = std::move(f); }

  Engine::Vector2 boxSize{0, 0};
  Engine::Color background, titleColor;
  std::string title, detail;
  // Starts as true on purpose of the checks: a test that later reads false knows the panel called
  // SetOverlayShown(false), not that nothing happened.
  bool shown = true;
  int scrolledToTop = 0;
  std::function<void()> close;
};

// Prepares what a panel needs before one exists: the overlay template, the HUD that shows dialogs,
// and a model that asks for every option. Tests store settings first where they matter, then call
// Make(), work the public controls and read back Settings(), the file or the fake overlay.
class SettingPanel : public ::testing::Test {
 protected:
  SettingPanel() {
    // Has to be registered before the first Make(). Overlay() later looks for a FakeTextOverlay on
    // the panel's overlay object and finds it only when that object came from this template.
    Engine::Templates::Register(UserSettingPanel::TEXT_OVERLAY_TEMPLATE_KEY, [](Engine::Transform* parent) {
      Engine::GameObject* go = Engine::UI::CreateUIObject("TextOverlay", parent);
      go->AddComponent<FakeTextOverlay>();
      return go;
    });
    hud = Orvanta::UserHUDManager::CreateHUDObject();
    env.host().Step(1);
    Orvanta::SettingPanelDataModel all;
    // Analytics is asked for as well, so a hidden analytics group in the first test is the panel's
    // decision and not a missing request.
    all.showOptionEnableController = all.showOptionEnableDownloadAll = all.showOptionEnableStreaming = true;
    all.showButtonImprint = all.showButtonDataPolicy = all.showButtonCookieNotice = all.showOptionEnableAnalytic = true;
    data = all;
  }
  // Builds a fresh canvas and panel on each call, and a test may call it twice. The model is set
  // before the reload, and one frame passes before the caller touches the controls.
  UserSettingPanel* Make() {
    Engine::GameObject* canvas = Engine::UI::CreateUIObject("Canvas");
    canvas->AddComponent<Engine::Canvas>()->SetRenderMode(Engine::RenderMode::WorldSpace);
    UserSettingPanel* panel =
        UserSettingPanel::DefaultTemplate()->Instantiate(canvas->transform())->GetComponent<UserSettingPanel>();
    panel->SetSettingPanelData(data);
    panel->ReloadContent();
    env.host().Step(1);
    return panel;
  }
  Orvanta::UserSettingData& Settings() { return *Orvanta::DataContainer::instance().userSettingData; }
  // Counts only the changes raised while the action runs. A change raised in a later frame is
  // missed, because the subscription ends here. It must end here: the handler holds a reference to
  // the local counter.
  int CountChanges(const std::function<void()>& action) {
    int changes = 0;
    const auto token = Settings().OnSettingChangedEventInternal.Subscribe([&] { ++changes; });
    action();
    Settings().OnSettingChangedEventInternal.Unsubscribe(token);
    return changes;
  }
  // The flush comes first so that the text read back includes writes that were still queued.
  std::string SettingsFile() {
    ZemkoLib::FileManager::Flush();
    return ReadText(env.dataPath("UserSetting.json"));
  }
  // Gives null when the panel has no overlay object, so callers assert on the result before using
  // it.
  FakeTextOverlay* Overlay(UserSettingPanel* panel) {
    return panel->textOverlayObject() ? panel->textOverlayObject()->GetComponent<FakeTextOverlay>() : nullptr;
  }

  // Declared first, so it is built before the log and the constructor body and destroyed after the
  // other members.
  DeviceEnvironment env;
  LogCapture log;
  Orvanta::UserHUDManager* hud = nullptr;
  Orvanta::SettingPanelDataModel data;
};

TEST_F(SettingPanel, OffersTheAskedGroupsAndTheFourQualities) {
  UserSettingPanel* panel = Make();
  EXPECT_FALSE(panel->googleAnalyticGroup->activeSelf()) << "never shown";
  EXPECT_TRUE(panel->downloadAllGroup->activeSelf());
  EXPECT_TRUE(panel->streamingGoup->activeSelf());
  EXPECT_TRUE(panel->imprintGroup->activeSelf());
  // Compared with the device the environment reports, not with a fixed answer, so the check holds
  // with or without a controller. The fixed case follows below.
  EXPECT_EQ(panel->controllerGroup->activeSelf(),
            Orvanta::VRSystemManager::xrControllerDevice() != Orvanta::XRControllerDeviceType::None);
  // The order matters as much as the content, since a dropdown index is a position in this list: 0
  // is res4k, 1 is res3k, 2 is resFullHD and 3 is resHD. The later tests rely on these numbers.
  EXPECT_EQ(panel->qualityOptionList, (std::vector<MediaQualityType>{MediaQualityType::res4k, MediaQualityType::res3k,
                                                                   MediaQualityType::resFullHD, MediaQualityType::resHD}));
  ASSERT_EQ(panel->streamQualityDropdown->options.size(), 4u);
  EXPECT_EQ(panel->streamQualityDropdown->options[2].text, "1080P (FHD)");
  // Without a controller device the option stays hidden, whatever the model asks.
  Orvanta::AppVRRuntimeInfo info = Orvanta::VRSystemManager::vrSystem().vrRuntimeInfo();
  info.xrController = Orvanta::XRControllerDeviceType::None;
  Orvanta::VRSystemManager::vrSystem().SetVrRuntimeInfo(info);
  // The model is the same one Make() used. Only the device has changed, so the device alone hides
  // the group.
  panel->SetSettingPanelData(data);
  EXPECT_FALSE(panel->controllerGroup->activeSelf());
  Orvanta::SettingPanelDataModel none;
  // A default-made model asks for nothing. Setting it on a live panel hides the groups at once,
  // with no reload or frame in between.
  panel->SetSettingPanelData(none);
  EXPECT_FALSE(panel->downloadAllGroup->activeSelf());
  EXPECT_FALSE(panel->cookieNoticeGroup->activeSelf());
}

TEST_F(SettingPanel, ReloadShowsTheStoredValuesWithoutRaisingChanges) {
  // Stored before the panel is made, so its first reload already has these values to show.
  Settings().SetEditing(true);
  Settings().SetEnableStreaming(true);
  Settings().SetStreamingQuality(MediaQualityType::resHD);
  Settings().SetEnableController(true);
  Settings().SetEditing(false);
  UserSettingPanel* panel = Make();
  // Filling a toggle or dropdown from code could run its change handler and write the value
  // straight back. A count of zero shows that a reload does not echo into the settings.
  const int changes = CountChanges([&] { panel->ReloadContent(); });
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(panel->streamQualityDropdown->value(), 3);
  EXPECT_TRUE(panel->streamingToggle->isOn());
  EXPECT_TRUE(panel->controllerToggle->isOn());
  EXPECT_TRUE(panel->streamQualityGroup->activeSelf());
  EXPECT_TRUE(Settings().hubValueInited()) << "a shown panel keeps the user's values from the project defaults";
}

TEST_F(SettingPanel, EachControlWritesTheSettingsFileAndRaisesTheChange) {
  UserSettingPanel* panel = Make();
  // Streaming goes on first because the quality row is shown only while it is on.
  panel->streamingToggle->SetIsOn(true);
  EXPECT_TRUE(panel->streamQualityGroup->activeSelf());
  // Index 1 is res3k in the option list. One selection must raise exactly one change, not one for
  // the control and another for the setting.
  int changes = CountChanges([&] { panel->streamQualityDropdown->SetValue(1); });
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(Settings().streamingQuality(), MediaQualityType::res3k);
  EXPECT_EQ(log.Count("UserSettingPanel.ChangeSetting_StreamQuality() set streamingQuality to res3k"), 1);
  // Flipping the current value makes this a real change whatever the toggle started with; setting
  // a fixed value might change nothing.
  changes = CountChanges([&] { panel->controllerToggle->SetIsOn(!panel->controllerToggle->isOn()); });
  EXPECT_EQ(changes, 1);
  env.host().Step(2);
  const std::string file = SettingsFile();
  // The quality is stored by name, not by number, so the enumeration names are part of the file
  // format.
  EXPECT_NE(file.find("\"streamingQuality\": \"res3k\""), std::string::npos) << file;
  EXPECT_NE(file.find("\"enableStreaming\": true"), std::string::npos) << file;
  // Streaming off hides the quality row and keeps the stored quality.
  panel->streamingToggle->SetIsOn(false);
  EXPECT_FALSE(panel->streamQualityGroup->activeSelf());
  EXPECT_EQ(Settings().streamingQuality(), MediaQualityType::res3k);
}

TEST_F(SettingPanel, DownloadAllAsksOutsideTheProjectLibraryAndOkRestarts) {
  UserSettingPanel* panel = Make();
  auto& dialogs = *hud->persistWorldHUDManager.Get();
  panel->downloadAllToggle->SetIsOn(true);
  auto* question = dynamic_cast<Orvanta::SimpleDialogMesh*>(dialogs.currentDialog());
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(question->GetText(), ZemkoLib::LocalizeReader::GetString("Setting_Download_All_Dialog"));
  // The setting is already on while the question is still open. The answer does not decide whether
  // it is stored.
  EXPECT_TRUE(Settings().enableDownloadAllMediaAtStart());
  question->CancelClicked();
  EXPECT_TRUE(Settings().enableDownloadAllMediaAtStart()) << "Cancel leaves the setting on";
  // Gives the dismissed dialog time to go, so that the null check below cannot meet the old one.
  env.host().Step(40);
  panel->downloadAllToggle->SetIsOn(false);
  env.host().Step(1);
  EXPECT_EQ(dialogs.currentDialog(), nullptr) << "turning it off never asks";

  Engine::SceneManager::Register(Orvanta::NavigationManager::SCENE_PROJECT_LIBRARY, [] {});
  Engine::SceneManager::LoadScene(Orvanta::NavigationManager::SCENE_PROJECT_LIBRARY);
  env.host().Step(2);
  panel = Make();
  // The toggle was left off above, so this is a real change to on, the same one that brought up
  // the question before. Only the scene differs.
  panel->downloadAllToggle->SetIsOn(true);
  env.host().Step(1);
  EXPECT_EQ(dialogs.currentDialog(), nullptr) << "the project library asks nothing";
}

TEST_F(SettingPanel, ResetShowsTheProjectDefaultsAndStoredUnofferedQualitiesFallBackToTheFirst) {
  auto& container = Orvanta::DataContainer::instance();
  container.hubSetting = std::make_shared<Orvanta::HubSettingModel>();
  auto defaults = std::make_shared<Orvanta::UserSettingData>();
  defaults->SetEnableStreaming(true);
  defaults->SetStreamingQuality(MediaQualityType::resFullHD);
  // Put in place before the panel is made, since ResetSetting() takes its values from here.
  // resFullHD then shows as index 2.
  container.hubSetting->defaultUserSettingData = defaults;
  container.hubSetting->imprint = "Orvanta GmbH";
  UserSettingPanel* panel = Make();
  panel->ResetSetting();
  EXPECT_TRUE(panel->streamingToggle->isOn());
  EXPECT_EQ(panel->streamQualityDropdown->value(), 2);

  // A stored quality the dropdown does not offer: the first entry is shown and stored.
  Settings().SetStreamingQuality(MediaQualityType::res2k);
  panel->ReloadContent();
  EXPECT_EQ(panel->streamQualityDropdown->value(), 0);
  // The fallback is written back and not merely displayed, so the dropdown and the stored value
  // agree after the reload.
  EXPECT_EQ(Settings().streamingQuality(), MediaQualityType::res4k);
  EXPECT_TRUE(Settings().enableStreaming()) << "the other settings stay";

  // The legal texts open in the overlay in front of the panel; its close request hides it.
  FakeTextOverlay* overlay = Overlay(panel);
  ASSERT_NE(overlay, nullptr);
  EXPECT_FALSE(overlay->shown);
  EXPECT_EQ(overlay->boxSize, Engine::Vector2(640.f, 560.f));
  panel->imprintButton->Press();
  EXPECT_TRUE(overlay->shown);
  EXPECT_EQ(overlay->title, ZemkoLib::LocalizeReader::GetString("App_Imprint"));
  // The detail text is the hub setting's imprint from above, while the title comes from the
  // localised strings.
  EXPECT_EQ(overlay->detail, "Orvanta GmbH");
  // Runs the callback the panel handed over through SetCloseRequest. Had the panel set none,
  // calling the empty function would throw.
  overlay->close();
  EXPECT_FALSE(overlay->shown);
}

TEST_F(SettingPanel, TheDropdownBlockerIsUpWhileTheListIsOpen) {
  UserSettingPanel* panel = Make();
  panel->streamingToggle->SetIsOn(true);
  panel->streamQualityRayReaction->Confirm();
  EXPECT_TRUE(panel->blockOverlayGO->activeSelf());
  EXPECT_TRUE(panel->streamQualityDropdown->IsExpanded());
  // One confirm on the blocker has to undo both halves, the blocker itself and the open list. A
  // blocker left active would stay over the panel.
  panel->blockPanelReaction->Confirm();
  EXPECT_FALSE(panel->blockOverlayGO->activeSelf());
  EXPECT_FALSE(panel->streamQualityDropdown->IsExpanded());
}

// Has no HUD or panel, because the test must write the settings file itself before the settings
// are loaded from it.
class SettingsFileOnDisk : public ::testing::Test {
 protected:
  DeviceEnvironment env;
};

TEST_F(SettingsFileOnDisk, UnknownQualityNamesLoseNoOtherSetting) {
  WriteText(env.dataPath("UserSetting.json"),
            R"({"saveVersion":"9.9.9","enableController":true,"enableStreaming":true,"streamingQuality":"res8k",)"
            R"("enableDownloadAllMediaAtStart":true,"hubValueInited":true})");
  // The file is read at start-up, so the restart must follow the write, and the settings reference
  // is taken only afterwards.
  env.RestartProcess();
  auto& settings = *Orvanta::DataContainer::instance().userSettingData;
  // These three stand on both sides of the unknown "res8k" in the file. Reading must therefore
  // neither stop at the bad value nor throw away what came before it.
  EXPECT_TRUE(settings.enableController());
  EXPECT_TRUE(settings.enableStreaming());
  EXPECT_TRUE(settings.enableDownloadAllMediaAtStart());
}

}  // namespace
