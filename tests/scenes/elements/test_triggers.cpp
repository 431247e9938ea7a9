// Ray triggers and buttons, pointed at with the gaze ray device: instant and gaze-delayed
// confirmation, clickable and interactable, the press, streamed textures and pooled resets.
#include <gtest/gtest.h>

#include "foundation/pool/ObjectPoolSystem.hpp"
#include "scenes/elements/ElementTemplates.hpp"
#include "scenes/elements/InteractiveTriggers.hpp"
#include "tests/scenes/elements/ElementsTestSupport.hpp"

namespace {

using namespace Orvanta;
using OrvantaTest::AppWorld;
using OrvantaTest::GazeHead;

// Drives buttons in a stepped world and counts their confirmations. The fixture gives each case a
// new world, gaze ray and counter; MeshButtonAt takes a pooled button and ties its confirm event
// to that counter. Some cases point the gaze and step the host, so dwell, entry and reachability
// come from the frame loop. Others call RayIn, RayDown or Confirm on the reaction directly, which
// removes pointing and timing from the check. The streaming test stands outside the fixture
// because it needs a world that also serves files.
class TriggerTest : public ::testing::Test {
 protected:
  InteractiveMeshButton* MeshButtonAt(Engine::Vector3 at) {
    auto* go = ZemkoLib::ObjectPoolSystem::RetrieveFromPooling(ElementTemplates::MeshButton(), nullptr, at, true);
    auto* button = go->GetComponent<InteractiveMeshButton>();
    button->SetSize({0.5f, 0.5f});
    // The handler captures the fixture, and ResetValue drops it with the owner's other
    // subscriptions, so a button that was reset no longer adds to confirms.
    button->interactiveConfirmedEvent.Subscribe([this] { ++confirms; });
    return button;
  }
  // Members are built in declaration order and destroyed in reverse, so the world exists before
  // the gaze and outlives it.
  AppWorld world;
  GazeHead gaze;
  int confirms = 0;
};

TEST_F(TriggerTest, GazeDelayedConfirmsAfterTheDwellAndByTheConfirmKey) {
  InteractiveMeshButton* button = MeshButtonAt({0, 0, 3});
  button->SetInstantTrigger(false);
  EXPECT_TRUE(button->GetRayInputReaction()->gazeDelayClickConfirm);
  gaze.LookAt({0, 0, 3});
  // The dwell has to end between 60 and 130 steps after the look: the count is still 0 here and 1
  // after the next 70.
  world.host.Step(60);
  EXPECT_EQ(confirms, 0) << "entering a gaze-delayed trigger confirms nothing";
  world.host.Step(70);
  EXPECT_EQ(confirms, 1) << "the dwell of 2 s confirms it";
  gaze.ConfirmKey();
  EXPECT_EQ(confirms, 2);
}

TEST_F(TriggerTest, InstantConfirmsOncePerEntryAndBindsItsRayInOnce) {
  InteractiveMeshButton* button = MeshButtonAt({0, 0, 3});
  button->SetInstantTrigger(true);
  // The repeated call is deliberate. If it bound the ray-in handler a second time, one entry would
  // confirm twice and the count below would be 2.
  button->SetInstantTrigger(true);
  EXPECT_FALSE(button->GetRayInputReaction()->gazeDelayClickConfirm);
  gaze.LookAt({0, 0, 3});
  // 200 steps exceed the 130 in which a dwell completes in the test above, so a leftover dwell
  // click would show up as a second confirmation.
  world.host.Step(200);
  EXPECT_EQ(confirms, 1) << "one entry, one confirmation, no dwell click";
  gaze.LookAway();
  // The ray has to be seen leaving before it can enter again, so the host steps between looking
  // away and looking back.
  world.host.Step(2);
  gaze.LookAt({0, 0, 3});
  world.host.Step(2);
  EXPECT_EQ(confirms, 2);
  gaze.ConfirmKey();
  EXPECT_EQ(confirms, 3) << "a confirm key still confirms an instant trigger";
}

TEST_F(TriggerTest, UnclickableRaisesNothingAndUninteractableIsUnreachable) {
  InteractiveMeshButton* button = MeshButtonAt({0, 0, 3});
  button->SetClickable(false);
  EXPECT_FALSE(button->GetRayInputReaction()->gazeDelayClickConfirm);
  gaze.LookAt({0, 0, 3});
  world.host.Step(200);
  gaze.ConfirmKey();
  EXPECT_EQ(confirms, 0);

  // Clickable is restored first, so the silence that follows can come from interactable alone. An
  // unclickable button is still hit by the ray, while an uninteractable one is no target at all.
  button->SetClickable(true);
  button->SetInteractable(false);
  world.host.Step(2);
  EXPECT_EQ(gaze.device->activeTopReaction(), nullptr) << "the ray passes";
  gaze.ConfirmKey();
  EXPECT_EQ(confirms, 0);

  // These calls move more settings off their defaults before the reset. The checks below then
  // prove that it restores them: the collider, sized for 0.5 with a multiplier of 1.3, must come
  // back to a width of 1.
  button->SetColliderMultiplier(1.3f);
  button->SetInstantTrigger(true);
  button->ResetValue();
  EXPECT_TRUE(button->interactable());
  EXPECT_TRUE(button->enableTriggerClick());
  EXPECT_FALSE(button->enableInstanceTrigger());
  EXPECT_TRUE(button->GetRayInputReaction()->gazeDelayClickConfirm);
  EXPECT_EQ(button->featureButtonCollider->size.x, 1.f);
  EXPECT_TRUE(button->interactiveConfirmedEvent.Empty()) << "the owner's subscriptions are dropped";
  // The gaze still points at the same spot, so stepping is enough for the ray to find the button
  // again.
  world.host.Step(2);
  EXPECT_EQ(gaze.device->activeTopReaction(), button->GetRayInputReaction()) << "reachable again";
}

TEST_F(TriggerTest, MeshButtonPressMovesItsTopLayerAndHeightsShapeTheCollider) {
  InteractiveMeshButton* button = MeshButtonAt({0, 0, 3});
  world.host.Step();
  Engine::Transform* top = button->buttonTopLayer.Get();
  EXPECT_FLOAT_EQ(top->localPosition().z, -0.15f) << "raised toward the viewer";
  // A press moves the layer 0.1 back, from -0.15 to -0.05, and the release restores the resting
  // height at once, with no step in between.
  button->GetRayInputReaction()->RayDown();
  EXPECT_FLOAT_EQ(top->localPosition().z, -0.05f);
  button->GetRayInputReaction()->RayUp();
  EXPECT_FLOAT_EQ(top->localPosition().z, -0.15f);
  // The first height sets both the resting layer and the collider. A depth of 0.06 centred at
  // -0.03 spans z from -0.06 to 0, so the box reaches from the base to the raised face.
  button->SetButtonHeight(0.06f, 0.02f);
  EXPECT_FLOAT_EQ(top->localPosition().z, -0.06f);
  EXPECT_FLOAT_EQ(button->featureButtonCollider->size.z, 0.06f);
  EXPECT_FLOAT_EQ(button->featureButtonCollider->center.z, -0.03f);
  EXPECT_EQ(button->GetSize(), Engine::Vector2(0.5f, 0.5f));
}

TEST_F(TriggerTest, MeshButtonTexturesTintAndAlpha) {
  InteractiveMeshButton* button = MeshButtonAt({0, 0, 3});
  RendererController* holder = button->textureHolders.front().Get();
  button->SetTexture(nullptr);
  EXPECT_EQ(holder->targetColor().a, 0.f) << "transparent without a texture";
  auto texture = std::make_shared<Engine::Texture2D>(4, 4);
  button->SetTexture(texture);
  EXPECT_EQ(holder->targetColor(), Engine::Color::white());
  EXPECT_EQ(holder->targetTexture, texture);
  // One call has to reach two places: the alpha of the picture's target colour and the
  // background's alpha override.
  button->SetViewAlpha(0.5f);
  EXPECT_FLOAT_EQ(holder->targetColor().a, 0.5f);
  EXPECT_FLOAT_EQ(button->background->alphaOverride(), 0.5f);
  button->SetEnableTint(true);
  EXPECT_EQ(holder->colorTint(), button->tintColor);
  button->ResetValue();
  EXPECT_EQ(holder->targetTexture, nullptr);
  EXPECT_FLOAT_EQ(holder->alphaOverride(), 1.f);
}

TEST_F(TriggerTest, TextButtonTiltsTowardThePointerAndSizesItsPlate) {
  auto* go = ElementTemplates::TextMeshButton()->Instantiate();
  auto* button = go->GetComponent<InteractiveTextMeshButton>();
  world.host.Step();
  EXPECT_FLOAT_EQ(button->buttonTopLayer->localPosition().z, -0.2f);
  button->SetText("Start");
  EXPECT_EQ(button->buttonText->text, "Start");
  button->SetSize({0.6f, 0.2f});
  EXPECT_EQ(button->GetSize(), Engine::Vector2(0.6f, 0.2f));
  EXPECT_FLOAT_EQ(button->featureButtonCollider->size.x, 0.6f);
  button->GetRayInputReaction()->RayIn(0);
  button->GetRayInputReaction()->RayStay(0, {0.2f, 0.6f, 0});
  // The target rotation is checked, not the current one, so no step is needed. Comparing by angle
  // tolerates rounding in the quaternions.
  EXPECT_LT(Engine::Math::Angle(button->rotater->targetQuaternion, Engine::Math::Euler(10, -5, 0)), 0.01f);
  button->GetRayInputReaction()->RayOut(0);
  EXPECT_EQ(button->rotater->targetQuaternion, Engine::Math::Identity());
  int effects = 0;
  button->clickEffect = [&] { ++effects; };
  button->GetRayInputReaction()->Confirm();
  EXPECT_EQ(effects, 1);
}

TEST_F(TriggerTest, EmptyTriggerAndCanvasViewSizes) {
  auto* empty = ElementTemplates::TriggerEmpty()->Instantiate()->GetComponent<InteractiveTriggerEmpty>();
  empty->SetSize({2, 3});
  EXPECT_EQ(empty->featureButtonCollider->size, Engine::Vector3(2, 3, 0));
  empty->ResetValue();
  EXPECT_EQ(empty->GetSize(), Engine::Vector2(1, 1));

  auto* view = ElementTemplates::TriggerUIView()->Instantiate()->GetComponent<InteractiveTriggerUIView>();
  view->featureButtonGraphic->texture = std::make_shared<Engine::Texture2D>(400, 200);
  view->SetSize({80, 80});
  EXPECT_EQ(view->GetSize(), Engine::Vector2(80, 80));
  // The 400 by 200 texture is fitted into the 80 by 80 box: the width stays 80 and the height
  // becomes 80 * 200 / 400 = 40. GetSize still reports the requested box.
  EXPECT_EQ(view->featureButtonCollider->size, Engine::Vector3(80, 40, 1));
  view->SetInstantTrigger(true);
  EXPECT_FALSE(view->buttonInteractable());
  view->SetLabelText("Info");
  view->SetLabelShow(InteractiveTriggerUIView::LabelShowType::onHover);
  EXPECT_FALSE(view->labelText->enabled());
  view->GetRayInputReaction()->RayIn(0);
  EXPECT_TRUE(view->labelText->enabled());
  view->GetRayInputReaction()->RayOut(0);
  EXPECT_FALSE(view->labelText->enabled());
  view->ResetValue();
  EXPECT_EQ(view->labelText->text, "");
}

TEST(TriggerStreaming, AStreamedPictureKeepsTheWidthAndTakesItsAspect) {
  OrvantaTest::ServedWorld served;
  const std::string url = served.Serve("icon.png", OrvantaTest::MakePngBytes(400, 200));
  auto* button = ElementTemplates::MeshButton()->Instantiate()->GetComponent<InteractiveMeshButton>();
  button->SetSize({0.6f, 0.6f});
  int successes = 0, failures = 0;
  auto* owner = Engine::GameObject::Create("Owner")->AddComponent<RendererController>();
  button->StreamImageFromUrl(url, "icon.png", [&] { ++successes; }, [&](const std::string&) { ++failures; }, owner);
  // Waiting for either callback lets a failed download end the wait early; the next check then
  // reports it as a missing success.
  ASSERT_TRUE(served.StepUntil([&] { return successes + failures > 0; }));
  EXPECT_EQ(successes, 1);
  EXPECT_NEAR(button->GetSize().x, 0.6f, 1e-5f);
  // The height follows from the kept width: 0.6 * 200 / 400 = 0.3, replacing the square size set
  // before.
  EXPECT_NEAR(button->GetSize().y, 0.3f, 1e-5f);
  ASSERT_NE(button->textureHolders.front()->targetTexture, nullptr);
  EXPECT_EQ(button->textureHolders.front()->targetTexture->width(), 400);

  auto* bare = Engine::GameObject::Create("Bare")->AddComponent<InteractiveMeshButton>();
  bare->StreamImageFromUrl(url, "icon.png", [&] { ++successes; }, [&](const std::string&) { ++failures; }, owner);
  served.world.host.Step(30);
  // The counters are shared with the first button, so the expected 1 is its success and the bare
  // button has added nothing.
  EXPECT_EQ(successes + failures, 1) << "without a streamer neither callback runs";
}

}  // namespace
