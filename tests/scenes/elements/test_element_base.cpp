// The element base: pooled placement from records, the two-stage load once per use, show and hide,
// unload and reuse (answers for an earlier use are dropped), the placement components, the
// watermark and the type-key table.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/text/TextMesh.hpp"
#include "foundation/pool/ObjectPoolSystem.hpp"
#include "scenes/elements/ElementPlacement.hpp"
#include "scenes/elements/ElementTemplates.hpp"
#include "scenes/elements/MIDefineObject.hpp"
#include "scenes/elements/MIElementBase.hpp"
#include "scenes/elements/Watermark.hpp"
#include "tests/xr/XRTestSupport.hpp"

namespace {

using namespace Orvanta;
using OrvantaTest::AppWorld;

// An element whose asynchronous step waits for an answer the test gives (a download, say).
class ProbeElement : public MIElementBase {
 public:
  // Count how often each load step ran, so that a load started twice shows as 2.
  int immediateSteps = 0;
  int asyncSteps = 0;
  std::vector<bool> showEvents;
  std::function<void(int)> pendingAnswer;  // what a download would call back with
  // The value -1 means that no answer has been applied; the tests answer with 7 and 9.
  int appliedAnswer = -1;
  // While true, the asynchronous step goes on waiting frame by frame, which keeps a load open for
  // as long as the test needs, even across a return to the pool.
  bool holdAsyncStep = false;

  void SetAdditionalData(const AdditionalData&) override {}
  void Load_Step_Immediate() override {
    ++immediateSteps;
    // ForThisUse ties the callback to the element's current use. The wrapped function is kept, so
    // a test can call it at any later moment, also after the element was unloaded and taken again.
    pendingAnswer = ForThisUse([this](int value) { appliedAnswer = value; });
  }
  Engine::Task Load_Step_Async() override {
    ++asyncSteps;
    while (holdAsyncStep) co_await Engine::NextFrame();
    // One frame is awaited even without a hold, so the load ends one frame after this step began.
    co_await Engine::NextFrame();
  }
};

// Take and GiveBack both go through here because the pool files its instances by template: an
// element parked under another template would not be found again.
const Engine::Prefab* ProbeTemplate() {
  return ElementTemplates::Ensure("Test_ProbeElement", [](Engine::Transform* parent) {
    Engine::GameObject* go = Engine::GameObject::Create("Probe", parent);
    go->AddComponent<ProbeElement>();
    return go;
  });
}

// The default position (3, 0, 4) lies sqrt(9 + 16) = 5 from the centre, a whole number for the
// distance check. The size (1, 2, 3) differs on each axis from a scale of 1, so a base that
// applied it would be noticed.
MediaInteractionDataModel Record(Engine::Vector3 position = {3, 0, 4}) {
  MediaInteractionDataModel record("probe");
  record.SetPhysicData(position, Engine::Math::Euler(0, 30, 0), {1, 2, 3});
  return record;
}

// Elements come from Take, placed but not loaded, and go back through GiveBack. All of them report
// to the one list shows, so its order covers the whole test and not a single use.
class ElementBaseTest : public ::testing::Test {
 protected:
  ElementBaseTest() { container = Engine::GameObject::Create("Container"); }
  ProbeElement* Take(Engine::Vector3 position = {3, 0, 4}) {
    std::function<void(bool)> onShow = [this](bool shown) { shows.push_back(shown); };
    return static_cast<ProbeElement*>(
        MIElementBase::InstantiateMIElement(ProbeTemplate(), container->transform(), Record(position), onShow));
  }
  // Unload comes first, because it ends the current use with its load task and its answers; the
  // object may be handed out again as soon as it is in the pool. The element must stem from
  // ProbeTemplate.
  void GiveBack(MIElementBase* element) {
    element->Unload();
    ZemkoLib::ObjectPoolSystem::AddToPooling(ProbeTemplate(), element->gameObject());
  }
  AppWorld world;
  Engine::GameObject* container;
  std::vector<bool> shows;
};

TEST_F(ElementBaseTest, PlacedFromItsRecordInactiveAndNotLoaded) {
  ProbeElement* element = Take();
  ASSERT_NE(element, nullptr);
  EXPECT_FLOAT_EQ(element->initialDistance(), 5.f);
  EXPECT_EQ(element->transform()->localPosition(), Engine::Vector3(3, 0, 4));
  // Rotations are compared by the angle between them, since converting from Euler angles leaves
  // rounding errors in the components.
  EXPECT_LT(Engine::Math::Angle(element->transform()->localRotation(), Engine::Math::Euler(0, 30, 0)), 0.01f);
  EXPECT_EQ(element->transform()->localScale(), Engine::Vector3(1, 1, 1)) << "the size is not applied by the base";
  EXPECT_EQ(element->elementType(), "probe");
  EXPECT_EQ(element->transform()->parent(), container->transform());
  EXPECT_FALSE(element->gameObject()->activeSelf());
  EXPECT_TRUE(element->initCalled());
  EXPECT_FALSE(element->loadStarted());
  EXPECT_TRUE(shows.empty()) << "the reset before placement raises nothing";
}

TEST_F(ElementBaseTest, ShowingStartsTheLoadOnceAndItEndsTwoFramesLater) {
  ProbeElement* element = Take();
  element->SetShow(true);
  // The repeated call does not start a second load but does raise the event again, which is why
  // the list at the end holds true twice.
  element->SetShow(true);
  EXPECT_TRUE(element->gameObject()->activeSelf());
  EXPECT_EQ(element->immediateSteps, 1) << "the immediate step runs within the call, once";
  EXPECT_FALSE(element->loaded());
  // The first frame enters the asynchronous step, which then waits for one more; the second frame
  // finishes it.
  world.host.Step();
  EXPECT_EQ(element->asyncSteps, 1);
  EXPECT_FALSE(element->loaded());
  world.host.Step();
  EXPECT_TRUE(element->loaded());
  EXPECT_TRUE(element->isLoadEnded());
  element->SetShow(false);
  EXPECT_FALSE(element->gameObject()->activeSelf());
  EXPECT_TRUE(element->loaded()) << "hiding keeps the load";
  EXPECT_EQ(shows, (std::vector<bool>{true, true, false}));
}

TEST_F(ElementBaseTest, AFreshElementRaisesNoShowEvent) {
  // Instantiating the template directly leaves out InstantiateMIElement, so the element has no
  // record and has never been shown or hidden.
  auto* go = ProbeTemplate()->Instantiate(container->transform());
  auto* fresh = go->GetComponent<ProbeElement>();
  int raised = 0;
  fresh->OnElementShowSetEvent = [&](bool) { ++raised; };
  fresh->SetShow(false);
  EXPECT_EQ(raised, 0);
}

TEST_F(ElementBaseTest, AnAnswerForAnEarlierUseIsDroppedAfterReuse) {
  ProbeElement* element = Take();
  // The hold keeps the first load unfinished, so its task is still waiting when the element goes
  // back to the pool.
  element->holdAsyncStep = true;
  element->Load();
  // A copy is needed, because the next Load overwrites pendingAnswer with the callback of the new
  // use.
  auto staleAnswer = element->pendingAnswer;
  world.host.Step(3);
  EXPECT_FALSE(element->loaded());

  GiveBack(element);
  ProbeElement* again = Take({0, 0, 2});
  // The rest of the test relies on this: with another instance, the old task and the old answer
  // could not reach the new use anyway.
  ASSERT_EQ(again, element) << "the pooled instance comes back";
  EXPECT_FALSE(again->loadStarted());
  // Releasing the hold would let the old task leave its loop, if it were still running, and end
  // within the three frames below. That loaded() stays false therefore shows that the task is
  // gone.
  again->holdAsyncStep = false;
  world.host.Step(3);
  EXPECT_FALSE(again->loaded()) << "the earlier use's load task ended with it";

  // The old callback still points at this very object, so without the tie to its use the 7 would
  // land in the new one.
  staleAnswer(7);
  EXPECT_EQ(again->appliedAnswer, -1) << "a late answer for the earlier use changes nothing";

  again->Load();
  world.host.Step(2);
  EXPECT_TRUE(again->loaded());
  // The counterpart of the dropped answer: the callback made by the current use does get through.
  again->pendingAnswer(9);
  EXPECT_EQ(again->appliedAnswer, 9);
}

TEST_F(ElementBaseTest, UnloadHidesAndClearsTheFlags) {
  ProbeElement* element = Take();
  element->SetShow(true);
  world.host.Step(2);
  element->Unload();
  EXPECT_FALSE(element->showed());
  EXPECT_FALSE(element->gameObject()->activeSelf());
  EXPECT_FALSE(element->loaded());
  EXPECT_FALSE(element->initCalled());
  EXPECT_FALSE(element->loadStarted());
  // Unloading a shown element counts as hiding it, so the listener hears false last.
  EXPECT_EQ(shows.back(), false);
}

TEST_F(ElementBaseTest, ALoadStepThatFailsStillEndsTheLoad) {
  // The exception is thrown after a frame has passed, so it arises inside the running task and not
  // in the call to Load. Such a load counts as ended but not as loaded; code that waits for
  // isLoadEnded() goes on, and loaded() tells it of the failure.
  class Failing : public ProbeElement {
   public:
    Engine::Task Load_Step_Async() override {
      co_await Engine::NextFrame();
      throw std::runtime_error("decoder gone");
    }
  };
  auto* go = Engine::GameObject::Create("Failing", container->transform());
  auto* element = go->AddComponent<Failing>();
  element->Load();
  world.host.Step(3);
  EXPECT_FALSE(element->loaded());
  EXPECT_TRUE(element->isLoadEnded());
}

TEST(Watermark, SpriteTakesItsSizeAsScaleAndTextItsWholeFontSize) {
  AppWorld world;
  auto* parent = Engine::GameObject::Create("Container")->transform();
  MediaInteractionDataModel sprite = SimpleMarkerUtility::CreateWatermarkMeshDataModel({90, 45}, 6, {0.25f, 0.25f, 0});
  EXPECT_EQ(sprite.miType, "watermarkSprite");
  EXPECT_FALSE(sprite.miTimeData.has_value());
  EXPECT_TRUE(sprite.miAdditionalData.empty());
  auto* spriteElement = MIElementBase::InstantiateMIElement(ElementTemplates::WatermarkSprite(), parent, sprite);
  ASSERT_NE(spriteElement, nullptr);
  // Unlike the plain base element, which keeps a scale of 1, this one uses the record's size as
  // its scale.
  EXPECT_EQ(spriteElement->transform()->localScale(), Engine::Vector3(0.25f, 0.25f, 0));
  EXPECT_NEAR(spriteElement->initialDistance(), 6.f, 1e-4f);

  MediaInteractionDataModel text = SimpleMarkerUtility::CreateWatermarkTextDataModel({0, 0}, 6, 24.9f);
  auto* textElement = MIElementBase::InstantiateMIElement(ElementTemplates::WatermarkText(), parent, text);
  ASSERT_NE(textElement, nullptr);
  auto* label = textElement->GetComponent<Engine::TextMesh>();
  // The fraction is cut and not rounded: 24.9 gives 24.
  EXPECT_EQ(label->fontSize, 24);
  EXPECT_EQ(label->text, "LUMORA");
}

TEST(PlacementComponents, PointerTiltAimsByTheHitAndStopsWithinOneDegree) {
  AppWorld world;
  auto* rotater = Engine::GameObject::Create("Button")->AddComponent<RotateThroughPointer>();
  rotater->ApplyRotate({0.2f, 0.6f, 0});
  EXPECT_LT(Engine::Math::Angle(rotater->targetQuaternion, Engine::Math::Euler(10, -5, 0)), 0.01f);
  world.host.Step(30);
  const float left = Engine::Math::Angle(rotater->transform()->localRotation(), rotater->targetQuaternion);
  EXPECT_LE(left, 1.f);
  // The rotation is compared exactly five frames later, so the turning has to stop for good inside
  // the last degree instead of creeping on towards the target.
  const Engine::Quaternion settled = rotater->transform()->localRotation();
  world.host.Step(5);
  EXPECT_EQ(rotater->transform()->localRotation(), settled) << "no more turning within one degree";
  // Revert makes the unturned rotation the target, and this turn too may stop up to one degree
  // short.
  rotater->Revert();
  world.host.Step(30);
  EXPECT_LE(Engine::Math::Angle(rotater->transform()->localRotation(), Engine::Math::Identity()), 1.f);
}

TEST(PlacementComponents, LookAtUserFacesAwayFromTheCentreStaysUprightAndSurvivesItsOwnPosition) {
  AppWorld world;
  struct Case {
    Engine::Vector3 position;
    bool lockX;
  };
  // With the user at the origin, an object at (0, 3, 4) faces flat along z when the x rotation is
  // locked, although the line from the centre climbs. Unlocked, the one at (4, 0, 0) faces exactly
  // along its own position.
  for (const Case& c : {Case{{0, 3, 4}, true}, Case{{0, -3, 4}, true}, Case{{4, 0, 0}, false}}) {
    auto* go = Engine::GameObject::Create("Marker");
    go->transform()->SetPosition(c.position);
    auto* look = go->AddComponent<SimpleLookAtUser>();
    look->lockXRotation = c.lockX;
    look->LookAtUser();
    const Engine::Vector3 forward = go->transform()->forward();
    if (c.lockX) {
      EXPECT_NEAR(forward.y, 0.f, 1e-4f) << "upright with the user centre above or below";
      EXPECT_GT(forward.z, 0.9f);
    } else {
      EXPECT_NEAR(Engine::Math::Angle(forward, Engine::Math::Normalized(c.position)), 0.f, 0.1f);
    }
  }
  // The new object stands at the origin, just where the user centre is, so there is no direction
  // to derive a rotation from; the 40 degrees set here have to stay.
  auto* atCentre = Engine::GameObject::Create("AtCentre");
  atCentre->transform()->SetRotation(Engine::Math::Euler(0, 40, 0));
  atCentre->AddComponent<SimpleLookAtUser>()->LookAtUser();
  const Engine::Quaternion q = atCentre->transform()->rotation();
  EXPECT_FALSE(std::isnan(q.x) || std::isnan(q.w));
  EXPECT_LT(Engine::Math::Angle(q, Engine::Math::Euler(0, 40, 0)), 0.01f) << "unchanged";
}

TEST(PlacementComponents, LookAtUserLooksAgainAfterTheObjectMoved) {
  AppWorld world;
  auto* go = Engine::GameObject::Create("Marker");
  go->transform()->SetPosition({0, 0, 5});
  auto* look = go->AddComponent<SimpleLookAtUser>();
  look->alwaysUpdateLooking = true;
  // The object is switched off and on after the flag was set, so this activation happens with
  // alwaysUpdateLooking already true.
  go->SetActive(false);
  go->SetActive(true);
  world.host.Step(2);
  go->transform()->SetPosition({5, 0, 0});
  // The move alone makes a refresh due, before a frame has run; the frames below carry it out.
  EXPECT_TRUE(look->NeedRefresh());
  world.host.Step(6);
  EXPECT_FALSE(look->NeedRefresh());
  EXPECT_GT(go->transform()->forward().x, 0.99f);
}

TEST(PlacementComponents, PositionDriverHoldsSphereCoordinates) {
  AppWorld world;
  auto* driver = Engine::GameObject::Create("Driven")->AddComponent<PositionDriver>();
  // The first number is the longitude and the second the latitude, in degrees: 90 and 0 at
  // distance 2 give (2, 0, 0).
  driver->sphereCoord = {90, 0};
  driver->distance = 2;
  world.host.Step();
  const Engine::Vector3 p = driver->transform()->localPosition();
  EXPECT_NEAR(p.x, 2.f, 1e-4f);
  EXPECT_NEAR(p.y, 0.f, 1e-4f);
  EXPECT_NEAR(p.z, 0.f, 1e-4f);
}

TEST(TypeKeyTable, FirstEntryOfAKeyAndMissingTemplates) {
  AppWorld world;
  MIDefineObject table;
  Engine::Prefab a("a", nullptr), b("b", nullptr);
  // Keys and templates are paired by index. The second x stands at index 2 beside b, yet the
  // lookup ends at index 0 and gives a; z has index 3, and there are three templates.
  table.keys = {"x", "y", "x", "z"};
  table.elements = {&a, &b, &b};
  EXPECT_EQ(table.GetElementTemplate("x"), &a);
  EXPECT_EQ(table.GetElementTemplate("y"), &b);
  EXPECT_EQ(table.GetElementTemplate("z"), nullptr) << "beyond the templates";
  EXPECT_EQ(table.GetElementTemplate("X"), nullptr) << "keys are exact";
  EXPECT_EQ(table.GetElementTemplate("none"), nullptr);

  EXPECT_NE(MIDefineObject::Default().GetElementTemplate("watermarkSprite"), nullptr);
  EXPECT_NE(MIDefineObject::Default().GetElementTemplate("watermarkText"), nullptr);
  // Being static, the variable needs no capture in the provider and outlives this test, as the
  // registration may do.
  static Engine::Prefab* added = nullptr;
  MIDefineObject::AddTemplateProvider([](MIDefineObject& t) {
    added = Engine::Templates::Register("Test_Added", [](Engine::Transform* p) { return Engine::GameObject::Create("x", p); });
    t.SetElementTemplate("testKind", added);
  });
  // Default() was already used above, so a provider has to take effect on a table that exists as
  // well.
  EXPECT_EQ(MIDefineObject::Default().GetElementTemplate("testKind"), added) << "a provider added later joins";
}

}  // namespace
