// The interaction manager and its processors on the frame-stepped host with a scripted clock:
// creation through the type-key table, one-by-one preload, showing and hiding along the clock with
// seeks and the time adjustments near the video's ends, forced refreshes, still scenes, clearing
// and reuse.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "appstate/AppLogicCenter.hpp"
#include "appstate/DataContainer.hpp"
#include "foundation/pool/ObjectPoolSystem.hpp"
#include "scenes/elements/ElementTemplates.hpp"
#include "scenes/elements/MIManager.hpp"
#include "scenes/elements/MISpecification.hpp"
#include "tests/support/LogCapture.hpp"
#include "tests/xr/XRTestSupport.hpp"
#include "xr/VRSystemBase.hpp"

namespace {

using namespace Orvanta;
using OrvantaTest::AppWorld;

// Time passes only when a test writes it. Play and Pause do nothing, so the code under test cannot
// move the clock behind the test's back.
class ScriptedClock : public TimeRef {
 public:
  bool ready = true;
  int time = 0;
  bool isPlayReady() const override { return ready; }
  int currentTime() const override { return time; }
  void Play(int) override {}
  void Pause() override {}
};

// An element with a scripted logic gate and a load that takes as many frames as asked.
class GateElement : public MIElementBase {
 public:
  // Points at a vector owned by the test, and null turns the log off. It is shared by all gate
  // elements and must be null again before that vector goes out of scope.
  static inline std::vector<std::string>* loadLog = nullptr;
  bool allowed = true;
  int asyncFrames = 1;
  void SetAdditionalData(const AdditionalData&) override {}
  bool SetShowAllowed() override { return allowed; }
  void Load_Step_Immediate() override {
    // The name is read when the load starts, so a test may rename its elements after creating
    // them.
    if (loadLog) loadLog->push_back("start " + gameObject()->name);
  }
  Engine::Task Load_Step_Async() override {
    // The count is read again on each pass. The pool does not reset it, so a reused instance keeps
    // the value of its last test step.
    for (int i = 0; i < asyncFrames; ++i) co_await Engine::NextFrame();
    if (loadLog) loadLog->push_back("end " + gameObject()->name);
  }
};

const Engine::Prefab* GateTemplate() {
  return ElementTemplates::Ensure("Test_GateElement", [](Engine::Transform* parent) {
    auto* go = Engine::GameObject::Create("Gate", parent);
    go->AddComponent<GateElement>();
    return go;
  });
}

// Start and end are milliseconds on the clock. The type is the key looked up in the table, so any
// value other than gate gives a record of an unknown kind in these tests.
MediaInteractionDataModel Timed(int start, int end, const std::string& type = "gate") {
  MediaInteractionDataModel record(type);
  record.SetPhysicData({0, 0, 3}, Engine::Math::Identity(), {1, 1, 1});
  record.CreateTimeData(start, end, false);
  return record;
}
// Without CreateTimeData the record has no window, and the timeline treats its element as untimed.
MediaInteractionDataModel Untimed(const std::string& type = "gate") {
  MediaInteractionDataModel record(type);
  record.SetPhysicData({0, 0, 3}, Engine::Math::Identity(), {1, 1, 1});
  return record;
}

// The manager works with the fixture's own table, which knows the single key gate. Most tests call
// Open, let the first forced refresh run out, and then move the clock with At.
class TimelineTest : public ::testing::Test {
 protected:
  TimelineTest() {
    table.SetElementTemplate("gate", GateTemplate());
    clock = Engine::GameObject::Create("Player")->AddComponent<ScriptedClock>();
    // The processor measures times near the end against this length of 60 s.
    clock->totalDuration = 60000;
    clock->isDataReady = true;
    manager = static_cast<MIManager*>(CreateInteractionManager());
    manager->preDefinedElementsObject = &table;
  }
  // Creates the elements of the records on the timeline, preloads them and starts the show.
  std::vector<GateElement*> Open(const std::vector<MediaInteractionDataModel>& records, MIProcessorType type = MIProcessorType::simpleTimer) {
    // The order is fixed: SetMIData needs a processor, the elements are created from that data,
    // the preload needs the elements, and the show starts once all are loaded. A still scene gets
    // no clock.
    manager->CreateProcessor(type, type == MIProcessorType::simpleTimer ? clock : nullptr);
    manager->SetMIData(records);
    manager->CreateMIElements();
    manager->LoadMIElements();
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(world.host.StepUntil([&] { return manager->isAllMILoaded(); }, 600));
    manager->StartShowMediaInteraction();
    std::vector<GateElement*> out;
    // The cast is valid because the table maps its only key to a GateElement. Elements follow the
    // order of the records, which lets the tests address them by index.
    for (MIElementBase* e : manager->managerProcessor()->generatedElements()) out.push_back(static_cast<GateElement*>(e));
    return out;
  }
  // Valid only while the processor is the simpleTimer one; the cast is not checked.
  MIProcessorSimpleTimeRef* timeline() { return static_cast<MIProcessorSimpleTimeRef*>(manager->managerProcessor()); }
  // Moves the clock and runs one frame.
  void At(int ms) {
    clock->time = ms;
    world.host.Step();
  }
  // A forced refresh lasts about twelve frames and evaluates each timed element anew. Tests of the
  // boundaries wait for its end, since an element could otherwise appear without a boundary being
  // crossed. A failing ASSERT leaves just this helper, not the test.
  void SettleRefresh() {
    world.host.Step(14);
    ASSERT_FALSE(timeline()->forceRefreshAll());
  }

  AppWorld world;
  MIDefineObject table;
  ScriptedClock* clock;
  MIManager* manager;
};

TEST_F(TimelineTest, AWindowIsInclusiveAndSeeksLookOnlyAtCrossedBoundaries) {
  auto elements = Open({Timed(5000, 8000)});
  ASSERT_EQ(elements.size(), 1u);
  GateElement* e = elements[0];
  SettleRefresh();
  EXPECT_FALSE(e->showed());
  // Both ends belong to the window: 4999 is before it, 5000 and 8000 are inside, 8001 is after it.
  for (const auto& [t, shown] : std::vector<std::pair<int, bool>>{{4999, false}, {5000, true}, {8000, true}, {8001, false}})
  {
    At(t);
    EXPECT_EQ(e->showed(), shown) << t;
  }

  At(3000);
  // This single step crosses both 5000 and 8000. What counts is whether the new time lies inside
  // the window, not that its start was passed.
  At(9000);
  EXPECT_FALSE(e->showed()) << "a jump over the whole window leaves it hidden";
  At(3000);
  At(6000);
  EXPECT_TRUE(e->showed()) << "a jump into the window shows it";
  At(100);
  EXPECT_FALSE(e->showed()) << "a jump back out of it hides it";
}

TEST_F(TimelineTest, TimesNearTheEndsOfTheVideoAreMovedAndTheKeyCacheFollows) {
  // In the video of 60000 ms, the start at 200 moves to -1000 while the one at 1000 stays. The
  // ends at 59000 and 59900 both move to 70000, which is 10 s past the end, and the late start at
  // 59800 is drawn forward to 59600.
  auto elements = Open({Timed(200, 1000), Timed(1000, 59000), Timed(59800, 59900)});
  ASSERT_EQ(elements.size(), 3u);
  world.host.Step(3);
  const auto window = [&](int i) { return *timeline()->GetTimeWindow(elements[i]); };
  EXPECT_EQ(window(0).start, -1000);
  EXPECT_EQ(window(0).end, 1000);
  EXPECT_EQ(window(1).start, 1000);
  EXPECT_EQ(window(1).end, 70000);
  EXPECT_EQ(window(2).start, 59600);
  EXPECT_EQ(window(2).end, 70000);
  // Sorted, with each time listed once: 1000 is the end of one window and the start of the next,
  // and 70000 ends two of them, so six times give four keys.
  EXPECT_EQ(timeline()->timelineList(), (std::vector<int>{-1000, 1000, 59600, 70000}));

  At(0);
  SettleRefresh();
  EXPECT_TRUE(elements[0]->showed()) << "shown from 0";
  At(59500);
  EXPECT_TRUE(elements[1]->showed());
  EXPECT_FALSE(elements[2]->showed());
  // The time 59700 is after the moved start of 59600 but before the recorded 59800, so the element
  // would still be hidden if the keys held the old value.
  At(59700);
  EXPECT_TRUE(elements[2]->showed()) << "the moved start key is crossed";
  At(60000);
  EXPECT_TRUE(elements[1]->showed()) << "the end moved beyond the video";
}

TEST_F(TimelineTest, ALogicChangeRefreshesEveryTimedElementForAboutTwelveFrames) {
  auto elements = Open({Timed(1000, 20000), Untimed()});
  GateElement* timed = elements[0];
  GateElement* untimed = elements[1];
  At(5000);
  SettleRefresh();
  EXPECT_TRUE(timed->showed());
  EXPECT_TRUE(untimed->showed());

  OrvantaTest::LogCapture log;
  timed->allowed = false;
  untimed->allowed = false;
  AppLogicCenter::AddKey("door", "0", false);
  // The value really changes, from 0 to 1, and the refresh flag is up before any frame has run.
  AppLogicCenter::SetValue("door", "=", "1");
  EXPECT_TRUE(timeline()->forceRefreshAll()) << "set at once";
  world.host.Step();
  EXPECT_FALSE(timed->showed());
  EXPECT_EQ(log.Count(Engine::LogType::Log, "Hide MI due to not allow"), 1);
  EXPECT_TRUE(untimed->showed()) << "an untimed element of a video scene is never re-evaluated";

  // Opening the gate is no logic change of its own; the element returns because the refresh
  // already running evaluates it again.
  timed->allowed = true;
  world.host.Step();
  EXPECT_TRUE(timed->showed()) << "still refreshing every frame";
  // The two frames stepped above belong to the refresh, so counting begins at 2. The limit of 30
  // ends the loop if the flag never drops.
  int frames = 2;
  while (timeline()->forceRefreshAll() && frames < 30) {
    world.host.Step();
    ++frames;
  }
  EXPECT_GE(frames, 12);
  EXPECT_LE(frames, 13);
  // The clock still stands at 5000, so no boundary is crossed and the closed gate is not
  // consulted.
  timed->allowed = false;
  world.host.Step(3);
  EXPECT_TRUE(timed->showed()) << "after the refresh only crossed boundaries count";
}

// Open is not used here, because the gate has to be closed between creation and the start of the
// show.
TEST_F(TimelineTest, AnUntimedElementShowsAtStartEvenWhenItsGateIsClosed) {
  manager->CreateProcessor(MIProcessorType::simpleTimer, clock);
  manager->SetMIData({Untimed()});
  manager->CreateMIElements();
  auto* element = static_cast<GateElement*>(manager->managerProcessor()->generatedElements().at(0));
  element->allowed = false;
  manager->StartShowMediaInteraction();
  EXPECT_TRUE(element->showed());
}

TEST_F(TimelineTest, NothingMovesWhileThePlayerIsNotReadyAndItGoesOnFromTheLastTime) {
  auto elements = Open({Timed(5000, 8000)});
  SettleRefresh();
  clock->ready = false;
  At(6000);
  EXPECT_FALSE(elements[0]->showed());
  EXPECT_EQ(timeline()->lastProcessTime(), 0);
  // The last processed time is still 0, so the next frame covers the whole step from 0 to 6000 and
  // crosses the start at 5000.
  clock->ready = true;
  At(6000);
  EXPECT_TRUE(elements[0]->showed());
}

TEST_F(TimelineTest, PreloadGoesOneByOneInStartOrderAndUntimedElementsLoadWhenShown) {
  std::vector<std::string> log;
  GateElement::loadLog = &log;
  manager->CreateProcessor(MIProcessorType::simpleTimer, clock);
  // The order of the records differs from that of their start times, and two of them share 3000;
  // those two load in record order.
  manager->SetMIData({Timed(9000, 10000), Untimed(), Timed(3000, 4000), Timed(3000, 5000)});
  manager->CreateMIElements();
  auto created = manager->managerProcessor()->generatedElements();
  const char* names[] = {"late", "untimed", "early", "early2"};
  for (size_t i = 0; i < created.size(); ++i) {
    created[i]->gameObject()->name = names[i];
    // With three frames for each load, loads running side by side would mix their lines, and start
    // early2 would come before end early.
    static_cast<GateElement*>(created[i])->asyncFrames = 3;
  }
  manager->LoadMIElements();
  ASSERT_TRUE(world.host.StepUntil([&] { return manager->isAllMILoaded(); }, 200));
  // The log is detached before its vector ends and before the untimed element starts its own load.
  GateElement::loadLog = nullptr;
  EXPECT_EQ(log, (std::vector<std::string>{"start early", "end early", "start early2", "end early2", "start late",
                                           "end late"}));
  // The preload counts as complete although this element has not begun to load: isAllMILoaded()
  // covers the timed ones.
  EXPECT_FALSE(created[1]->loadStarted());
  manager->StartShowMediaInteraction();
  EXPECT_TRUE(created[1]->loadStarted());
}

TEST_F(TimelineTest, NoRecordsFinishThePreloadAtOnceAndUnknownTypesAreSkipped) {
  manager->CreateProcessor(MIProcessorType::simpleTimer, clock);
  manager->SetMIData({});
  manager->CreateMIElements();
  manager->LoadMIElements();
  // No frame is stepped, so an empty preload has to finish within the call; a caller waiting for
  // it would hang otherwise.
  EXPECT_TRUE(manager->isAllMILoaded());
  EXPECT_TRUE(manager->isAllMICreated());

  OrvantaTest::LogCapture log;
  manager->ClearMIElements();
  // ClearMIElements leaves the processor in place, so new data can follow directly. The unknown
  // type stands first, to show that it does not stop the record behind it.
  manager->SetMIData({Timed(0, 100, "noSuchKind"), Timed(0, 100)});
  manager->CreateMIElements();
  EXPECT_EQ(log.Count(Engine::LogType::Error, "MIManager.LoadMIElements: type not defined! type=noSuchKind"), 1);
  EXPECT_EQ(manager->managerProcessor()->generatedElements().size(), 1u);
}

TEST_F(TimelineTest, ProcessorTypesAndDataWithoutAProcessor) {
  OrvantaTest::LogCapture log;
  // An unsupported type leaves the manager without a processor. Later calls have to bear that:
  // SetMIData logs an error, and CreateMIElements does not report the elements as created.
  manager->CreateProcessor(MIProcessorType::advancedTimer, clock);
  EXPECT_EQ(manager->managerProcessor(), nullptr);
  EXPECT_EQ(log.Count(Engine::LogType::Error, "MIManager type not implemented! type=2"), 1);
  manager->SetMIData({Timed(0, 100)});
  EXPECT_EQ(log.Count(Engine::LogType::Error, "MIManager.SetMIData() managerProcessor is empty!"), 1);
  manager->CreateMIElements();
  EXPECT_FALSE(manager->isAllMICreated());
}

TEST_F(TimelineTest, StillScenesShowAtOnceAndFollowLogicChangesInTheNextFrame) {
  auto elements = Open({Untimed(), Untimed()}, MIProcessorType::still);
  ASSERT_EQ(elements.size(), 2u);
  EXPECT_TRUE(elements[0]->showed());
  EXPECT_TRUE(elements[1]->showed());
  elements[1]->allowed = false;
  AppLogicCenter::AddKey("lamp", "0", false);
  AppLogicCenter::SetValue("lamp", "=", "1");
  // The change is noted at once but applied in the next frame, so the element is still shown here.
  EXPECT_TRUE(elements[1]->showed());
  world.host.Step();
  EXPECT_FALSE(elements[1]->showed());
  EXPECT_TRUE(elements[0]->showed());
}

TEST_F(TimelineTest, ClearingPoolsTheElementsAndAReusedManagerStartsClean) {
  auto first = Open({Timed(0, 100000)});
  GateElement* element = first[0];
  element->asyncFrames = 50;
  manager->ClearMIElements();
  EXPECT_FALSE(element->gameObject()->activeSelf());
  EXPECT_EQ(ZemkoLib::ObjectPoolSystem::ParkedCount(GateTemplate()), 1);

  // The next scene's element is the same pooled instance; its slow load of the scene before ends
  // with that scene.
  manager->CreateProcessor(MIProcessorType::simpleTimer, clock);
  manager->SetMIData({Timed(50000, 60000)});
  manager->CreateMIElements();
  auto second = manager->managerProcessor()->generatedElements();
  ASSERT_EQ(second.size(), 1u);
  // The same instance has to come back, or the checks on loadStarted and loaded would look at an
  // untouched element.
  EXPECT_EQ(second[0], element);
  EXPECT_FALSE(element->loadStarted());
  EXPECT_FALSE(element->showed());
  // Sixty frames outlast the 50 that a load of this element takes, so one still running would have
  // ended by now and set loaded().
  world.host.Step(60);
  EXPECT_FALSE(element->loaded()) << "no load of the earlier use finishes into this one";
}

TEST_F(TimelineTest, PauseAndResumeForceARefreshOutsideTheSceneTestMode) {
  auto elements = Open({Timed(5000, 8000)});
  SettleRefresh();
  clock->time = 6000;  // the time moved while the app was away, without a frame
  manager->OnPause(true);
  EXPECT_FALSE(timeline()->forceRefreshAll()) << "a scene run on its own ignores pauses";
  // Calling the processor directly goes round the manager, which ignored the pause above; false
  // stands for the app's return.
  timeline()->OnAppPause(false);
  EXPECT_TRUE(timeline()->forceRefreshAll());
  world.host.Step();
  EXPECT_TRUE(elements[0]->showed());
}

TEST(MISpecificationRules, RecordsRefusedOnSomeDevicesAndCanvasPixelsByDistance) {
  AppWorld world;
  // Stands in for a headset by reporting its device type, which the rule for external links
  // depends on.
  class QuestSystem : public VRSystemBase {
   public:
    void Initialize_RuntimeInfo() override {
      AppVRRuntimeInfo info;
      info.xrHeadDevice = XRHeadDeviceType::OculusQuest;
      SetVrRuntimeInfo(info);
    }
  };
  const MediaInteractionDataModel link("externalLink"), settings("settings"), text("textBox");
  EXPECT_TRUE(MISpecification::CanCreateMIElement(link));
  EXPECT_TRUE(MISpecification::CanCreateMIElement(settings));
  // Replaces the system for the whole process. From here on externalLink is refused, while textBox
  // is still accepted.
  VRSystemManager::ResetForTests(std::make_unique<QuestSystem>());
  EXPECT_FALSE(MISpecification::CanCreateMIElement(link));
  EXPECT_TRUE(MISpecification::CanCreateMIElement(text));
  EXPECT_TRUE(MISpecification::CanCreateMIElement(MediaInteractionDataModel("ExternalLink"))) << "exact names";
  auto setting = std::make_shared<AppSettingModel>();
  // Exhibition mode refuses the settings element, which was accepted above.
  setting->exhibitionMode = true;
  DataContainer::instance().appSettingSelf = setting;
  EXPECT_FALSE(MISpecification::CanCreateMIElement(settings));

  // Pairs of distance and expected pixels per unit: from 0 to 2 the value falls by 2 per unit,
  // from 5 to 1, and it is still 1 at 2.5. At exactly 5 it is 0.625, and just beyond that it drops
  // to 0.5.
  const std::pair<float, float> ppu[] = {{0, 5}, {1, 3}, {2, 1}, {2.5f, 1}, {5, 0.625f}, {5.01f, 0.5f}};
  for (const auto& [d, expected] : ppu) EXPECT_NEAR(MISpecification::UICanvasScalerDynamicPPU(d), expected, 1e-5f) << d;
}

TEST(MISpecificationRules, WholePartsOfServerSizesSurviveTheirFloatScale) {
  // Scaling by 0.1f and back by 10 can end just below the whole number, and a plain cut would then
  // lose one. A 7 must come back as 7 and give 140 canvas pixels, not 6 and 120.
  for (int size : {7, 14, 19, 23, 1, 3, 29, 57}) {
    const float metres = size * 0.1f;  // as the server converter scales a marker size
    EXPECT_EQ(MISpecification::WholePart(metres, 10.f), size) << size;
    EXPECT_EQ(MISpecification::WholePart(metres, 10.f) * 20, size * 20) << "canvas pixels";
  }
  // The tolerance must not turn into rounding up: 0.25 times 10 is 2.5 and gives 2.
  EXPECT_EQ(MISpecification::WholePart(0.25f, 10.f), 2) << "a real fraction is cut";
  EXPECT_EQ(MISpecification::WholePart(24.9f, 1.f), 24);
}

TEST(Watermarks, TwelveRecordsAtTheirPlacesBuiltOnce) {
  AppWorld world;
  const auto& list = MIManager::GetWatermarkerModelList();
  ASSERT_EQ(list.size(), 12u);
  // Comparing addresses shows that the second call returns the same list and does not build a new
  // one.
  EXPECT_EQ(&list, &MIManager::GetWatermarkerModelList());
  for (const auto& record : list) {
    EXPECT_EQ(record.miType, "watermarkSprite");
    EXPECT_NEAR(Engine::Math::Magnitude(record.miPhysicData.position), 6.f, 1e-4f);
    EXPECT_EQ(record.miPhysicData.size, Engine::Vector3(0.25f, 0.25f, 0));
  }
  // The first record stands at latitude 45, so its height is 6 times sin 45, about 4.24.
  EXPECT_NEAR(list[0].miPhysicData.position.y, 6.f * std::sin(45.f * Engine::Math::Deg2Rad), 1e-4f);
  EXPECT_EQ(SceneElements::watermarkModels().size(), 12u);
}

}  // namespace
