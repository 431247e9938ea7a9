// Scene-link, web-link and 3D-model hotspots against the real catalogue: jumps with their logic
// actions (once, and not when navigation refuses), the marker of a missing target, the canvas
// twin, the web link's panel, browser call and analytics labels, and models that cannot load.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appstate/AppLogicCenter.hpp"
#include "appstate/MediaSceneScriptBase.hpp"
#include "content/ThreeDimConstant.hpp"
#include "engine/platform/BrowserOpener.hpp"
#include "foundation/localization/LocalizeReader.hpp"
#include "hotspots/MeshView.hpp"
#include "hotspots/WeblinkBoxes.hpp"
#include "scenes/elements/MIManager.hpp"
#include "hotspots/links/LinkHotspots.hpp"
#include "hotspots/links/LinkTemplates.hpp"
#include "hotspots/SettingTextOverlay.hpp"
#include "hotspots/links/SettingsHotspot.hpp"
#include "ui/UserSettingPanel.hpp"
#include "scenes/elements/InteractiveTriggers.hpp"
#include "tests/hotspots/HotspotTestSupport.hpp"
#include "tests/hotspots/MenuTestSupport.hpp"
#include "tests/support/LogCapture.hpp"

namespace OrvantaTest {
namespace {

using namespace Orvanta;

// Builds a small catalogue around a container object and records browser launches instead of
// performing them. Tests describe a hotspot with LinkModel, WebModel or ModelRecord, bring it up
// with Shown, trigger it and then read the shared application data, the "visits" variable, the
// captured log or the recorded launches. The "visits" variable tells whether a link's actions ran
// and how often.
class Links : public MenuCatalogueFixture {
 protected:
  void SetUp() override {
    // The base fixture comes first, because the calls below work on the world and catalogue it
    // provides.
    MenuCatalogueFixture::SetUp();
    container = Engine::GameObject::Create("Container");
    Serve(1, 2000);
    Serve(2, 2000);
    // Scene 1 uses source 1, scene 2 uses source 2 and scene 3 has no source. Only source 2 is
    // downloaded next, which leaves scene 1 known but not on the device; a target such as 42 is in
    // no catalogue entry.
    Merge({.scenes = {{1, {1}}, {2, {2}}, {3, {}}}});
    DownloadDirectly(2);
    // The value is text. Starting from "0", one run of a link's action gives "1", so a second run
    // would be visible as "2".
    AppLogicCenter::AddKey("visits", "0", false);
    Engine::Platform::BrowserOpener::SetLauncherForTests([this](const std::vector<std::string>& argv) {
      opened.push_back(argv);
      return true;
    });
  }
  void TearDown() override {
    // Removed before the base tears down, as the launcher captures this fixture and writes to its
    // list.
    Engine::Platform::BrowserOpener::SetLauncherForTests(nullptr);
    MenuCatalogueFixture::TearDown();
  }
  static HotspotData LinkModel(int target, int startMs = 0) {
    HotspotData model;
    model.type = HotspotType::mediaLink;
    model.label = "Onwards";
    model.sceneEntry = {target, startMs};
    // The activation action adds 1 to "visits"; tests read the variable to see whether the jump
    // carried its actions along.
    model.logicActionEventDict[HotspotConstant::LOGIC_PARAM_ACTION_ONACTIVATE] = {
        {ActionType::setVar, "visits", {"+=", "1"}}};
    return model;
  }
  // Places a hotspot under the container, shows it and steps frames until its load has ended. A
  // load that does not end in 3000 frames is recorded as a failure, yet the hotspot is still
  // returned.
  template <class T>
  T* Shown(const Engine::Prefab* prefab, const MediaInteractionDataModel& record) {
    T* h = HotspotTest::Place<T>(prefab, container->transform(), record);
    // EXPECT with a null return, because the fatal ASSERT macros need a function returning void.
    // Callers repeat the check with ASSERT_TRUE to stop their test.
    EXPECT_NE(h, nullptr);
    if (!h) return nullptr;
    h->SetShow(true);
    EXPECT_TRUE(world.host.StepUntil([h] { return h->isLoadEnded(); }, 3000));
    return h;
  }
  // Wraps plain hotspot data in a record; tests that need additional data or another type build
  // the record themselves and use the overload above.
  template <class T>
  T* Shown(const Engine::Prefab* prefab, const HotspotData& model) {
    return Shown<T>(prefab, HotspotTest::HotspotRecord(model));
  }

  Engine::GameObject* container = nullptr;
  std::vector<std::vector<std::string>> opened;
};

TEST_F(Links, MeshSceneLinkJumpsWithItsStartTimeAndRunsItsActionsOnce) {
  LogCapture log;
  auto* link = Shown<Hotspot_SceneLinkMarkMesh>(LinkTemplates::SceneLinkMesh(), LinkModel(2, 2500));
  ASSERT_TRUE(link);
  EXPECT_TRUE(link->triggerIcon->enableTriggerClick());
  link->OnFeatureTrigger();
  EXPECT_EQ(data().selectedSceneId, 2);
  EXPECT_EQ(data().selectedSceneStartPosition, 2500);
  EXPECT_TRUE(data().selectedSceneAutoPlay);
  // A plain link leaves the end-of-scene command without an override.
  EXPECT_FALSE(data().endSceneCommandOverride.has_value());
  EXPECT_EQ(AppLogicCenter::GetValue("visits"), "1");
  // The expected text names Hotspot_SceneLinkMarkUI although the mesh marker is tested, so
  // renaming the class in the log message breaks this check.
  EXPECT_EQ(log.Count(Engine::LogType::Log,
                      "Hotspot_SceneLinkMarkUI.ActivateContent(true): Ready to jump scene. targetSceneId=2 startTimeMS=2500"),
            1);
  // A scene link has no open state and takes no part in the one-open-content rule.
  EXPECT_FALSE(link->contentActivated());
  EXPECT_EQ(HotspotElementBase::currentShowHotspot(), nullptr);
  // Closing does nothing.
  link->ActivateContent(false, false);
  // Still "1": the actions belong to activation, and closing must not run them a second time.
  EXPECT_EQ(AppLogicCenter::GetValue("visits"), "1");
}

TEST_F(Links, RefusedJumpRunsNoActions) {
  // The open scene is still opening: navigation refuses the jump.
  struct Opening : MediaSceneScriptBase {
    // Does nothing, so this scene stays in its opening state for the whole test.
    void OnStart() override {}
  };
  Engine::GameObject::Create("Scene")->AddComponent<Opening>();
  // Scene 2 is downloaded and could be opened, which leaves the opening scene as the reason for
  // the refusal.
  auto* link = Shown<Hotspot_SceneLinkMarkMesh>(LinkTemplates::SceneLinkMesh(), LinkModel(2));
  ASSERT_TRUE(link);
  link->OnFeatureTrigger();
  EXPECT_NE(data().selectedSceneId, 2);
  EXPECT_EQ(AppLogicCenter::GetValue("visits"), "0");
}

TEST_F(Links, TargetThatCannotOpenRunsNoActionsAndAMissingTargetCannotBeClicked) {
  // Scene 1 is known but not on the device and streaming is off.
  data().userSettingData->SetEnableStreaming(false);
  auto* notHere = Shown<Hotspot_SceneLinkMarkMesh>(LinkTemplates::SceneLinkMesh(), LinkModel(1));
  ASSERT_TRUE(notHere);
  // The marker can be clicked because the catalogue knows the scene; whether it can be opened is
  // decided at the jump, which fails here and leaves "visits" at "0".
  EXPECT_TRUE(notHere->triggerIcon->enableTriggerClick());
  notHere->OnFeatureTrigger();
  EXPECT_EQ(AppLogicCenter::GetValue("visits"), "0");

  // Scene 42 is not in the catalogue, so the click is already disabled when the marker loads.
  auto* missing = Shown<Hotspot_SceneLinkMarkMesh>(LinkTemplates::SceneLinkMesh(), LinkModel(42));
  ASSERT_TRUE(missing);
  EXPECT_FALSE(missing->triggerIcon->enableTriggerClick());
  EXPECT_TRUE(missing->gameObject()->activeInHierarchy());  // the marker still shows
}

TEST_F(Links, CanvasSceneLinkJumpsWithoutActions) {
  auto* link = Shown<Hotspot_SceneLinkMarkUI>(LinkTemplates::SceneLinkUI(), LinkModel(2, 100));
  ASSERT_TRUE(link);
  link->OnFeatureTrigger();
  EXPECT_EQ(data().selectedSceneId, 2);
  EXPECT_EQ(data().selectedSceneStartPosition, 100);
  // The model carries the same action as in the mesh tests, but the canvas marker jumps without
  // running it.
  EXPECT_EQ(AppLogicCenter::GetValue("visits"), "0");
}

TEST_F(Links, WithoutTheApplicationObjectAJumpIsOnlyLogged) {
  // Destroyed at once rather than at the end of the frame, so the application object is gone
  // before the link is placed.
  Engine::Object::DestroyImmediate(AppManager::instance()->gameObject());
  LogCapture log;
  auto* link = Shown<Hotspot_SceneLinkMarkMesh>(LinkTemplates::SceneLinkMesh(), LinkModel(2));
  ASSERT_TRUE(link);
  // Calls the activation directly, without going through the trigger.
  link->ActivateContent(true, false);
  EXPECT_EQ(log.Count(Engine::LogType::Error, "This is test scene. medialink target is 2"), 1);
  EXPECT_NE(data().selectedSceneId, 2);
  EXPECT_EQ(AppLogicCenter::GetValue("visits"), "0");
}

HotspotData WebModel(const std::string& url, bool hideClose = false) {
  HotspotData model;
  model.type = HotspotType::externalLink;
  model.label = "Website";
  model.webUrl = url;
  model.hideCloseButton = hideClose;
  return model;
}

TEST_F(Links, WebLinkPanelOpensTheBrowserWithAnArgumentVectorAndLabelsItsAnalytics) {
  // Installed before the hotspot is shown so that no line of the sequence is missed.
  auto* analytics = HotspotTest::AnalyticsRecorder::Install();
  auto* web = Shown<Hotspot_WebLinkPanel>(LinkTemplates::WebLinkPanel(), WebModel("https://example.org/demo"));
  ASSERT_TRUE(web);
  ASSERT_TRUE(web->linkButton && web->closeButton && web->linkButtonLabel && web->closeButtonLabel);
  // The two buttons sit in mirrored cells, the link button at 1 and the close button at -1 in the
  // same row.
  EXPECT_EQ(web->linkButton->transform()->localPosition(), web->CellPosition(1, 0));
  EXPECT_EQ(web->closeButton->transform()->localPosition(), web->CellPosition(-1, 0));
  EXPECT_EQ(web->linkButtonLabel->textRenderer->text, ZemkoLib::LocalizeReader::GetString("Open_Link"));
  EXPECT_EQ(web->closeButtonLabel->textRenderer->text, ZemkoLib::LocalizeReader::GetString("Cancel"));

  web->OnFeatureTrigger();
  web->linkButton->OnInteractConfirmed();
  // Fatal, because the next line reads the first entry.
  ASSERT_EQ(opened.size(), 1u);
  // The address is an argument of its own and not part of a command line, so no shell interprets
  // its characters.
  EXPECT_EQ(opened[0], (std::vector<std::string>{"xdg-open", "https://example.org/demo"}));
  // The trigger gives the Activate line. Confirming the link button gives Visit and then
  // Deactivate, so opening the page also closes the panel. Label and address are joined by a
  // space.
  EXPECT_EQ(analytics->lines, (std::vector<std::string>{"MediaInteractive|Activate externalLink|Website https://example.org/demo|0",
                                                        "MediaInteractive|Visit externalLink|Website https://example.org/demo|0",
                                                        "MediaInteractive|Deactivate externalLink|Website https://example.org/demo|0"}));
}

TEST_F(Links, WebLinkRefusesOtherSchemesAndWithoutCloseShowsOnlyTheOpenButton) {
  LogCapture log;
  auto* web = Shown<Hotspot_WebLinkPanel>(LinkTemplates::WebLinkPanel(), WebModel("file:///etc/passwd", true));
  ASSERT_TRUE(web);
  EXPECT_TRUE(web->linkButton && web->linkButtonLabel);
  // With hideCloseButton set, neither the button nor its label is created, so code using them has
  // to allow for null.
  EXPECT_FALSE(web->closeButton);
  EXPECT_FALSE(web->closeButtonLabel);
  web->OpenWebLink();
  EXPECT_TRUE(opened.empty());

  auto* empty = Shown<Hotspot_WebLinkPanel>(LinkTemplates::WebLinkPanel(), WebModel(""));
  ASSERT_TRUE(empty);
  empty->OpenWebLink();
  EXPECT_TRUE(opened.empty());
  // Giving the element back to the pool also releases its buttons, so the next user does not find
  // them with an old address.
  HotspotTest::GiveBack(empty);
  EXPECT_FALSE(empty->linkButton);
}

TEST_F(Links, CanvasWebLinkBoxOpensTheAddressLogsTheVisitAndCloses) {
  auto* analytics = HotspotTest::AnalyticsRecorder::Install();
  HotspotData model = WebModel("https://example.org/box");
  // A contentSize of 30 gives a box 600 wide, twenty times the number.
  model.contentSize = 30;
  model.colorTheme = HotspotColorTheme::Dark;
  auto* web = Shown<Hotspot_WebLinkBoxUI>(LinkTemplates::WebLinkBoxUI(), model);
  ASSERT_TRUE(web && web->weblinkBoxUI);
  EXPECT_EQ(web->weblinkBoxUI->GetBoxSize().x, 600.f);
  EXPECT_EQ(web->weblinkBoxUI->closeButtonGraphic->color, Engine::Color::black());
  web->OnFeatureTrigger();
  EXPECT_TRUE(web->contentActivated());
  // Called on the box and not on the hotspot: the hotspot learns of the visit and the close
  // request through the box, logs the one and closes on the other.
  web->weblinkBoxUI->OpenLink();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].back(), "https://example.org/box");
  EXPECT_FALSE(web->contentActivated());  // the box asks to close once the page is open
  EXPECT_EQ(analytics->lines, (std::vector<std::string>{"MediaInteractive|Activate externalLink|Website https://example.org/box|0",
                                                        "MediaInteractive|Visit externalLink|Website https://example.org/box|0",
                                                        "MediaInteractive|Deactivate externalLink|Website https://example.org/box|0"}));
  HotspotTest::GiveBack(web);
  // The box was taken for this load and is let go with the hotspot.
  EXPECT_FALSE(web->weblinkBoxUI);
}

MediaInteractionDataModel ModelRecord(std::optional<MeshContentModel> mesh) {
  HotspotData model;
  model.type = HotspotType::unspecified;
  model.label = "A cube";
  MediaInteractionDataModel record = HotspotTest::HotspotRecord(model);
  // The type is set on the finished record, since the hotspot data holds no type for a 3D model
  // and stays unspecified.
  record.miType = ThreeDimConstant::KEY_HSType_ThreeDBox;
  // With nullopt the key is left out altogether. That differs from MeshContentModel(0), where a
  // record is present but names no source.
  if (mesh) record.miAdditionalData.insert_or_assign(ThreeDimConstant::KEY_ThreeDModelData, *mesh);
  return record;
}

TEST_F(Links, ModelWithoutRecordOrSourceShowsNothingAndAFailedLoadEndsTheLoad) {
  LogCapture log;
  auto* noRecord = Shown<Hotspot_ThreeDObject>(LinkTemplates::ThreeDObject(), ModelRecord(std::nullopt));
  ASSERT_TRUE(noRecord);
  // Loaded means that the load step is finished, not that a model is visible. Without this a
  // hotspot with missing data would keep its scene waiting.
  EXPECT_TRUE(noRecord->loaded());
  EXPECT_FALSE(noRecord->meshView->IsModelLoaded());
  EXPECT_EQ(log.Count(Engine::LogType::Error, "Hotspot_ThreeDObject.SetAdditionalData(): no Hotspot_3DModel_Data"), 1);

  auto* zero = Shown<Hotspot_ThreeDObject>(LinkTemplates::ThreeDObject(), ModelRecord(MeshContentModel(0)));
  ASSERT_TRUE(zero);
  EXPECT_TRUE(zero->loaded());
  EXPECT_TRUE(zero->closeButton);  // the close button still shows
  EXPECT_EQ(zero->closeButton->transform()->localPosition(), Hotspot_ThreeDObject::CLOSE_BUTTON_POSITION);

  // Source 1 is a file of letters, not a model: the load ends with an error, no hang.
  Engine::GameObject::Create("Interaction")->AddComponent<MIManager>();
  // The interaction manager created above lets the download run, so the failure comes from the
  // content of source 1 and not from a missing answer.
  auto* broken = Shown<Hotspot_ThreeDObject>(LinkTemplates::ThreeDObject(), ModelRecord(MeshContentModel(1)));
  ASSERT_TRUE(broken);
  EXPECT_TRUE(broken->isLoadEnded());
  EXPECT_FALSE(broken->meshView->IsModelLoaded());
  EXPECT_EQ(log.Count(Engine::LogType::Error, "Hotspot_ThreeDObject.Load_Step_Async(): the model 1 could not be shown"), 1);
}

TEST_F(Links, ModelThatNeverAnswersEndsTheLoadAfterTheTimeOut) {
  // Without the interaction manager the closed content cannot run the download: no answer comes.
  LogCapture log;
  // Placed by hand because Shown waits for the end of the load, which is exactly what must not
  // come yet.
  auto* silent = HotspotTest::Place<Hotspot_ThreeDObject>(LinkTemplates::ThreeDObject(), container->transform(),
                                                          ModelRecord(MeshContentModel(1)));
  ASSERT_TRUE(silent);
  silent->SetShow(true);
  // After 30 frames the load must still be pending; otherwise the error below could come from an
  // early failure instead of the timeout.
  world.host.Step(30);
  EXPECT_FALSE(silent->isLoadEnded());
  // Moves the clock one second past the limit instead of waiting for it, after which a few frames
  // are enough to end the load.
  world.host.AdvanceRealTime(Hotspot_ThreeDObject::MODEL_LOAD_TIMEOUT_SECONDS + 1);
  ASSERT_TRUE(world.host.StepUntil([&] { return silent->isLoadEnded(); }, 10));
  // The text spells out 120 s and has to agree with the limit that the hotspot logs.
  EXPECT_EQ(log.Count(Engine::LogType::Error, "the model 1 could not be shown: no answer in 120 s"), 1);
}

TEST_F(Links, SettingsHotspotOpensThePanelAndReloadsItEachTime) {
  HotspotData model;
  model.type = HotspotType::settings;
  model.label = "Settings";
  MediaInteractionDataModel record = HotspotTest::HotspotRecord(model);
  SettingPanelDataModel options;
  options.showOptionEnableStreaming = true;
  // The panel's options travel as additional data under this key, and the hotspot passes them on
  // to the panel when it loads.
  record.miAdditionalData.insert_or_assign(HotspotConstant::PARAM_HOTSPOT_SETTING, options);
  auto* settings = Shown<Hotspot_SettingBoxUI>(LinkTemplates::SettingBoxUI(), record);
  ASSERT_TRUE(settings);
  UserSettingPanel* panel = settings->settingPanelInstance.Get();
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->settingPanelData, options);
  EXPECT_TRUE(panel->closeButton->gameObject()->activeSelf());

  // Set before the trigger, because the panel reads the user's settings when it opens.
  data().userSettingData->SetEnableStreaming(true);
  settings->OnFeatureTrigger();
  EXPECT_TRUE(settings->contentActivated());
  EXPECT_TRUE(panel->streamingToggle->isOn());
  panel->closeButton->Press();  // the panel's close button closes the content
  EXPECT_FALSE(settings->contentActivated());
  // Changed while the panel is closed. The toggle showed true at the last opening, so seeing false
  // next proves that the values are read again.
  data().userSettingData->SetEnableStreaming(false);
  settings->OnFeatureTrigger();
  EXPECT_FALSE(panel->streamingToggle->isOn());

  // The legal texts open in the scrolling text box in front of the panel; its close button hides it.
  settings->OnFeatureTrigger();
  // The overlay object may be absent, so it is checked before its component is fetched; the
  // assertion then reports either case.
  auto* overlay = panel->textOverlayObject() ? panel->textOverlayObject()->GetComponent<SettingTextOverlay>() : nullptr;
  ASSERT_TRUE(overlay && overlay->box);
  EXPECT_FALSE(overlay->overlayShown());
  panel->OpenImprint();
  EXPECT_TRUE(overlay->overlayShown());
  EXPECT_EQ(overlay->box->titleText->text, ZemkoLib::LocalizeReader::GetString("App_Imprint"));
  // Closing the text hides the overlay alone; the panel behind it is closed by its own button
  // below.
  overlay->box->OnCloseRequestTriggered();
  EXPECT_FALSE(overlay->overlayShown());
  panel->closeButton->Press();

  // A later load keeps the same panel and tells it the options again.
  HotspotTest::GiveBack(settings);
  auto* again = Shown<Hotspot_SettingBoxUI>(LinkTemplates::SettingBoxUI(), record);
  ASSERT_TRUE(again && again->settingPanelInstance);
  // The pool is free to hand out another element, so the panels are compared only when it is the
  // same one.
  if (again == settings) EXPECT_EQ(again->settingPanelInstance.Get(), panel);  // the pooled element kept its panel
  // Checked for either element: the options must reach the panel on each load, not just when the
  // panel is first created.
  EXPECT_EQ(again->settingPanelInstance->settingPanelData, options);
}

}  // namespace
}  // namespace OrvantaTest
