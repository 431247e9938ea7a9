// The hotspot element base: its model from the element's data, the "showIf" filter, the activation
// protocol (one open content, the pause and playContinue commands of hand-overs, hide and unload,
// "onActivate" actions), analytics, and the scene-wide handles when an element is pooled or gone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appstate/AppLogicCenter.hpp"
#include "hotspots/HotspotElementBase.hpp"
#include "scenes/elements/ElementTemplates.hpp"
#include "tests/hotspots/HotspotTestSupport.hpp"
#include "tests/support/LogCapture.hpp"

namespace {

using namespace Orvanta;
using HotspotTest::CommandRecorder;

// The base alone, counting how often its kind-specific hook ran.
class PlainHotspot : public HotspotElementBase {
 public:
  // Rises once per call of the kind-specific hook, so the model test can tell an element that got
  // a model (1) from one that did not (0).
  int extraDataCalls = 0;
  void SetExtraHotspotData(const HotspotData&) override { ++extraDataCalls; }
};

// The builder attaches nothing but a PlainHotspot, so no marker, label or content switcher takes
// part and the tests see the base protocol alone.
const Engine::Prefab* PlainTemplate() {
  return ElementTemplates::Ensure("Test_PlainHotspot", [](Engine::Transform* parent) {
    Engine::GameObject* go = Engine::GameObject::Create("PlainHotspot", parent);
    go->AddComponent<PlainHotspot>();
    return go;
  });
}

// Only pauseVideo and the label vary here. The first decides whether video commands are expected,
// the second turns up in the analytics lines; a test that needs autoplay, conditions or actions
// sets them on the returned copy.
HotspotData Model(bool pauseVideo, const std::string& label = "Info") {
  HotspotData model;
  model.type = HotspotType::textBox;
  model.label = label;
  model.pauseVideo = pauseVideo;
  return model;
}

class HotspotBaseTest : public ::testing::Test {
 protected:
  // Leaves the hotspot placed but not shown. The autoplay test needs this, because the show itself
  // is what opens the content there.
  PlainHotspot* Make(const HotspotData& model) {
    return HotspotTest::Place<PlainHotspot>(PlainTemplate(), container->transform(), HotspotTest::HotspotRecord(model));
  }
  PlainHotspot* MakeShown(const HotspotData& model) {
    PlainHotspot* h = Make(model);
    h->SetShow(true);
    return h;
  }
  // Declaration order matters: members are built from top to bottom and destroyed in reverse, so
  // the world exists before the container is created in it and is still there when the recorder
  // goes.
  OrvantaTest::AppWorld world;
  Engine::GameObject* container = Engine::GameObject::Create("Container");
  CommandRecorder commands;
};

TEST_F(HotspotBaseTest, ModelComesFromTheRecordOrItsJson) {
  PlainHotspot* fromRecord = Make(Model(true, "Poster"));
  ASSERT_TRUE(fromRecord->model());
  EXPECT_EQ(fromRecord->model()->label, "Poster");
  EXPECT_EQ(fromRecord->extraDataCalls, 1);

  // Here the parameter holds parsed JSON instead of a HotspotData. The record's own type is
  // "textBox" while the JSON says "imageBox", and the model must end up with the JSON's type.
  MediaInteractionDataModel record("textBox");
  record.miAdditionalData.insert_or_assign(HotspotConstant::PARAM_HOTSPOT,
                                           Engine::Json::Value::parse(R"({"type":"imageBox","label":"From JSON","imgSourceId":30})"));
  auto* fromJson = HotspotTest::Place<PlainHotspot>(PlainTemplate(), container->transform(), record);
  ASSERT_TRUE(fromJson->model());
  EXPECT_EQ(fromJson->model()->type, HotspotType::imageBox);
  EXPECT_EQ(fromJson->model()->imgSourceId, 30);

  // The capture has to start before the placement, since the warning is logged while the element
  // takes in its record.
  OrvantaTest::LogCapture log;
  auto* without = HotspotTest::Place<PlainHotspot>(PlainTemplate(), container->transform(), MediaInteractionDataModel("textBox"));
  EXPECT_FALSE(without->model());
  EXPECT_EQ(without->extraDataCalls, 0);
  EXPECT_EQ(log.Count(Engine::LogType::Warning, "no HotspotModel"), 1);
  // Without a model nothing pauses, logs or acts; the content still opens and closes.
  without->SetShow(true);
  without->OnFeatureTrigger();
  EXPECT_TRUE(without->contentActivated());
  without->OnFeatureClose();
  EXPECT_TRUE(commands.sent.empty());
}

TEST_F(HotspotBaseTest, HandOverBetweenPausingContentsKeepsTheVideoPaused) {
  struct Case {
    const char* name;
    bool bPauses;
    std::vector<std::string> expected;
  };
  // Only the two triggers are covered by the expected commands. A's opening sends the first
  // "pause". When B opens, A closes: if B pauses as well, no "playContinue" slips in between and a
  // second "pause" follows; if B does not pause, A's close lets the video go on.
  const std::vector<Case> cases = {
      {"both pause", true, {"pause", "pause"}},
      {"only A pauses", false, {"pause", "playContinue"}},
  };
  for (const Case& c : cases) {
    // The recorder lives for the whole test, and the close of B at the end of a round comes after
    // that round's comparison, so leftovers must be dropped before the next one.
    commands.sent.clear();
    PlainHotspot* a = MakeShown(Model(true, "A"));
    PlainHotspot* b = MakeShown(Model(c.bPauses, "B"));
    a->OnFeatureTrigger();
    EXPECT_EQ(HotspotElementBase::currentShowHotspot(), a) << c.name;
    b->OnFeatureTrigger();
    EXPECT_EQ(commands.sent, c.expected) << c.name;
    EXPECT_FALSE(a->contentActivated()) << c.name;
    EXPECT_TRUE(b->contentActivated()) << c.name;
    EXPECT_EQ(HotspotElementBase::currentShowHotspot(), b) << c.name;
    // The handle for the incoming hotspot is only meant for the hand-over itself and has to be
    // empty again once B is the current one.
    EXPECT_EQ(HotspotElementBase::newShowHotspot(), nullptr) << c.name;
    // Leaves no content open, so the next round's first trigger starts from an empty handle and
    // does not close something from this round.
    b->OnFeatureClose();
    EXPECT_EQ(HotspotElementBase::currentShowHotspot(), nullptr) << c.name;
  }
}

TEST_F(HotspotBaseTest, ReopeningTheOpenContentPausesAndActsAgain) {
  AppLogicCenter::AddKeyFloat("visits", 0);
  HotspotData model = Model(true);
  // The action adds 1 to a counter that starts at 0, so the final 2 shows that the list ran on
  // both triggers and not just on the first opening.
  model.logicActionEventDict.insert_or_assign(HotspotConstant::LOGIC_PARAM_ACTION_ONACTIVATE,
                                              std::vector<LogicActionModel>{{ActionType::setVar, "visits", {"+=", "1"}}});
  PlainHotspot* h = MakeShown(model);
  h->OnFeatureTrigger();
  h->OnFeatureTrigger();
  // There is no "playContinue" between the two pauses: a second trigger on the open content does
  // not close it first.
  EXPECT_EQ(commands.sent, (std::vector<std::string>{"pause", "pause"}));
  EXPECT_FLOAT_EQ(AppLogicCenter::GetFloat("visits"), 2.f);
  EXPECT_EQ(HotspotElementBase::currentShowHotspot(), h);
}

// Hiding or unloading resumes the video only when the content was open.
TEST_F(HotspotBaseTest, HideAndUnloadResumeOnlyAnOpenContent) {
  struct Case {
    const char* name;
    bool open;
    bool unload;  // else hide
    std::vector<std::string> afterwards;
  };
  const std::vector<Case> cases = {
      {"hidden while open", true, false, {"pause", "playContinue"}},
      {"unloaded while open", true, true, {"pause", "playContinue"}},
      {"hidden while closed", false, false, {}},
      {"unloaded while closed", false, true, {}},
  };
  for (const Case& c : cases) {
    commands.sent.clear();
    PlainHotspot* h = MakeShown(Model(true));
    if (c.open) h->OnFeatureTrigger();
    if (c.unload) {
      // Unloading goes through the pool. The checks below still read h, which relies on the pool
      // keeping the object instead of destroying it.
      HotspotTest::GiveBack(h);
    } else {
      h->SetShow(false);
    }
    EXPECT_EQ(commands.sent, c.afterwards) << c.name;
    EXPECT_FALSE(h->contentActivated()) << c.name;
    EXPECT_EQ(HotspotElementBase::currentShowHotspot(), nullptr) << c.name;
  }
}

TEST_F(HotspotBaseTest, AutoplayOpensOnEveryShowAndClosesOnEveryHide) {
  HotspotData model = Model(false);
  model.autoplay = true;
  // Uses Make and not MakeShown so that the first show falls inside the loop. Nothing calls
  // OnFeatureTrigger here, so an open content can only come from the show.
  PlainHotspot* h = Make(model);
  for (int round = 0; round < 2; ++round) {
    h->SetShow(true);
    EXPECT_TRUE(h->contentActivated());
    EXPECT_EQ(HotspotElementBase::currentShowHotspot(), h);
    h->SetShow(false);
    EXPECT_FALSE(h->contentActivated());
    EXPECT_EQ(HotspotElementBase::currentShowHotspot(), nullptr);
  }
}

TEST_F(HotspotBaseTest, ShowIfConditionsAllMustHold) {
  AppLogicCenter::AddKeyFloat("score", 3);
  AppLogicCenter::AddKeyString("door", "open");
  using Conditions = std::vector<LogicConditionTokenModel>;
  struct Case {
    const char* name;
    std::optional<Conditions> showIf;  // none: no "showIf" entry (another entry instead)
    bool allowed;
  };
  // With score 3 and door "open", 3 >= 2 and the matching door give true. Each failing row breaks
  // just one condition, 3 < 2 in the first and "open" == "shut" in the second, so one false
  // condition in either position is enough to refuse the show.
  const std::vector<Case> cases = {
      {"no showIf entry", std::nullopt, true},
      {"empty showIf", Conditions{}, true},
      {"both hold", Conditions{{"score", ">=", "2"}, {"door", "==", "open"}}, true},
      {"first fails", Conditions{{"score", "<", "2"}, {"door", "==", "open"}}, false},
      {"second fails", Conditions{{"score", ">", "2"}, {"door", "==", "shut"}}, false},
  };
  EXPECT_TRUE(Make(Model(false))->SetShowAllowed()) << "no condition table";
  for (const Case& c : cases) {
    HotspotData model = Model(false);
    if (c.showIf) {
      model.logicConditionDict.insert_or_assign(HotspotConstant::LOGIC_PARAM_CONDITION_SHOWIF, *c.showIf);
    } else {
      // With score at 3 this condition is false. If entries under other keys were read as
      // "showIf", the answer would be false, so the expected true shows that the key matters.
      model.logicConditionDict.insert_or_assign("hideIf", Conditions{{"score", "<", "0"}});
    }
    EXPECT_EQ(Make(model)->SetShowAllowed(), c.allowed) << c.name;
  }
}

TEST_F(HotspotBaseTest, OnActivateRunsSetVarActionsOnly) {
  AppLogicCenter::AddKeyFloat("score", 1);
  AppLogicCenter::AddKeyString("seen", "no");
  HotspotData model = Model(false);
  // Traced: score goes from 1 to 3 through "+=" 2. The command entry would make it 100 if it ran,
  // and the "-=" entry has one token instead of two. The last entry stands after the incomplete
  // one, so "yes" shows that skipping an entry does not end the list.
  model.logicActionEventDict.insert_or_assign(
      HotspotConstant::LOGIC_PARAM_ACTION_ONACTIVATE,
      std::vector<LogicActionModel>{{ActionType::setVar, "score", {"+=", "2"}},
                                    {ActionType::command, "score", {"=", "100"}},
                                    {ActionType::httpRequest, "seen", {"=", "http"}},
                                    {ActionType::setVar, "score", {"-="}},  // lacks its value: passed over
                                    {ActionType::setVar, "seen", {"=", "yes"}}});
  PlainHotspot* h = MakeShown(model);
  // Capturing only from here on keeps messages from placing and showing the hotspot out of the
  // count.
  OrvantaTest::LogCapture log;
  h->OnFeatureTrigger();
  EXPECT_FLOAT_EQ(AppLogicCenter::GetFloat("score"), 3.f);
  EXPECT_EQ(AppLogicCenter::GetString("seen"), "yes");
  EXPECT_EQ(log.Count(Engine::LogType::Warning, "lacks its operator or value"), 1);
  h->OnFeatureClose();
  EXPECT_FLOAT_EQ(AppLogicCenter::GetFloat("score"), 3.f) << "closing runs nothing";
}

TEST_F(HotspotBaseTest, TriggerAndCloseLogActivateAndDeactivate) {
  auto* analytics = HotspotTest::AnalyticsRecorder::Install();
  PlainHotspot* h = MakeShown(Model(false, "About"));
  h->OnFeatureTrigger();
  h->OnFeatureClose();
  // The action name is joined with the model's type, and the label follows as a field of its own.
  // The close must repeat both, so the model has to be still available at that point.
  EXPECT_EQ(analytics->lines, (std::vector<std::string>{"MediaInteractive|Activate textBox|About|0",
                                                        "MediaInteractive|Deactivate textBox|About|0"}));
}

TEST_F(HotspotBaseTest, SceneWideHandlesForgetPooledAndDestroyedHotspots) {
  PlainHotspot* pooled = MakeShown(Model(false));
  pooled->OnFeatureTrigger();
  // Calls the pooling reset directly, without a close first. The handle is shared by the whole
  // scene, so a hotspot that goes back while open has to take itself out of it.
  pooled->ResetValue();
  EXPECT_EQ(HotspotElementBase::currentShowHotspot(), nullptr);

  PlainHotspot* destroyed = MakeShown(Model(false));
  destroyed->OnFeatureTrigger();
  ASSERT_EQ(HotspotElementBase::currentShowHotspot(), destroyed);
  Engine::Object::Destroy(destroyed->gameObject());
  // Must hold straight after Destroy, before the next line runs another frame; otherwise code in
  // the same frame could still reach the dying hotspot through the handle.
  EXPECT_EQ(HotspotElementBase::currentShowHotspot(), nullptr);
  world.host.Step();
  // A hotspot that opens later has nothing to close.
  PlainHotspot* next = MakeShown(Model(false));
  next->OnFeatureTrigger();
  EXPECT_EQ(HotspotElementBase::currentShowHotspot(), next);
}

}  // namespace
