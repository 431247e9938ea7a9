// The small interface widgets: the safe-area padding of overlay corners, the three focus and fade
// animations, the cached enumeration names and the one-shot sound effect player.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Application.hpp"
#include "engine/TestHost.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/json/Json.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Screen.hpp"
#include "engine/ui/Widgets.hpp"
#include "ui/widgets/ScreenSafeArea.hpp"
#include "ui/widgets/SimpleSwitchAnimations.hpp"
#include "ui/widgets/SoundEffectManager.hpp"
#include "ui/widgets/StringUtility.hpp"

using Engine::Vector2;
using Engine::Vector3;

namespace {

Engine::RectTransform* RT(Engine::GameObject* go) { return go->transformAs<Engine::RectTransform>(); }

// Unnamed is left out of the name list below, so its text falls back to the number 7. Bare has no
// list at all.
enum class Shade { Dark = 0, Light = 1, Unnamed = 7 };
ORV_JSON_ENUM(Shade, Dark, Light)
enum class Bare { One = 1 };

// A device whose screen has insets, restored afterwards.
struct InsetScreen {
  // The initialiser runs before the constructor body, so this copy holds the profile as it was
  // before the insets. The profile is shared by the whole process, and without the restore later
  // tests would see this screen.
  Engine::DeviceProfile saved = Engine::Application::profile();
  InsetScreen(int left, int right, int top, int bottom) {
    auto& p = Engine::Application::profile();
    p.screenWidth = 1000;
    p.screenHeight = 800;
    p.safeAreaLeft = left, p.safeAreaRight = right, p.safeAreaTop = top, p.safeAreaBottom = bottom;
  }
  ~InsetScreen() { Engine::Application::profile() = saved; }
};

}  // namespace

// Each corner grows by the two insets it touches, the top left by left and top, the bottom right
// by right and bottom. The mode decides how much of them counts.
TEST(ScreenSafeArea, CornerRectanglesGrowByTheirSidesPaddingForTheMode) {
  Engine::TestHost host;
  InsetScreen screen(30, 10, 100, 40);  // a notch at the top
  struct Case {
    Orvanta::UI::SafeAreaMode mode;
    Vector2 topLeft, topRight, bottomLeft, bottomRight;  // growth of each corner's 50 x 20 rect
  };
  using Orvanta::UI::SafeAreaMode;
  // The insets are 30 left, 10 right, 100 top and 40 bottom. The middle mode takes half of each,
  // so the top left grows by 15 and 50; the full mode takes them whole.
  const Case cases[] = {
      {SafeAreaMode::none, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
      {SafeAreaMode::middle, {15, 50}, {5, 50}, {15, 20}, {5, 20}},
      {SafeAreaMode::full, {30, 100}, {10, 100}, {30, 40}, {10, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    // A new overlay for each mode, because a component keeps the sizes it first recorded and would
    // carry them into the next case.
    Engine::GameObject* overlay = Engine::UI::CreateUIObject("Overlay");
    overlay->AddComponent<Engine::Canvas>();
    std::vector<Engine::GameObject*> corners;
    for (const char* name : {"TL", "TR", "BL", "BR"}) {
      corners.push_back(Engine::UI::CreateUIObject(name, overlay->transform()));
      RT(corners.back())->SetSizeDelta({50, 20});
    }
    auto* safe = overlay->AddComponent<Orvanta::UI::ScreenSafeArea>();
    // The paddings are there as soon as the component is added, before any frame and before the
    // mode is known.
    EXPECT_EQ(safe->topPadding, 100.f);
    EXPECT_EQ(safe->bottomPadding, 40.f);
    EXPECT_EQ(safe->leftPadding, 30.f);
    EXPECT_EQ(safe->rightPadding, 10.f);
    // Filled by the template after creation, as templates do.
    safe->mode = c.mode;
    safe->topLeftRT = {RT(corners[0])};
    safe->topRightRT = {RT(corners[1])};
    safe->bottomLeftRT = {RT(corners[2])};
    safe->bottomRightRT = {RT(corners[3])};
    // The first frame applies the padding, so mode and corner lists must be filled before it. In
    // full mode the top left goes from 50 x 20 to 80 x 120.
    host.Step();
    const Vector2 growth[] = {c.topLeft, c.topRight, c.bottomLeft, c.bottomRight};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(RT(corners[static_cast<size_t>(i)])->sizeDelta, Vector2(50, 20) + growth[i]) << i;
    // Applied again, the sizes stay: each grows from the size it was first recorded with.
    safe->ApplySafeArea();
    // Growing from the current size instead would give 110 x 220 in full mode on this second call.
    EXPECT_EQ(RT(corners[0])->sizeDelta, Vector2(50, 20) + c.topLeft);
    Engine::Object::DestroyImmediate(overlay);
  }
}

// The insets add up to 1800 on a screen 1000 wide, which would leave a width of -800. It is held
// at 0, while the left edge stays at 900.
TEST(ScreenSafeArea, InsetsLargerThanTheScreenLeaveAnEmptyAreaNotANegativeOne) {
  InsetScreen screen(900, 900, 0, 0);
  const Engine::Rect r = Engine::Screen::safeArea();
  EXPECT_EQ(r.x, 900.f);
  EXPECT_EQ(r.width, 0.f);
  EXPECT_EQ(r.height, 800.f);
}

TEST(FocusAnimations, UIItemPushesTowardsTheViewerOnlyAfterItsFirstFrame) {
  Engine::TestHost host;
  Engine::GameObject* canvas = Engine::UI::CreateUIObject("Canvas");
  canvas->AddComponent<Engine::Canvas>()->SetRenderMode(Engine::RenderMode::WorldSpace);
  Engine::GameObject* item = Engine::UI::CreateUIObject("Item", canvas->transform());
  RT(item)->SetAnchoredPosition({20, 10});
  // Taken before the component exists, so it is an independent record to compare originPos with.
  const Vector3 place = RT(item)->localPosition();
  auto* anim = item->AddComponent<Orvanta::UI::SimpleFocusableUIAnimation>();
  anim->deltaPos = 5.f;
  anim->SetFocusOn();  // before its first frame has passed: nothing moves yet
  host.Step();
  EXPECT_FALSE(anim->ready);
  EXPECT_EQ(RT(item)->localPosition(), place);
  // The early request is kept, not lost: without a second SetFocusOn() the item still moves once
  // it is ready. Sixty frames are enough for it to arrive.
  host.Step(60);
  EXPECT_TRUE(anim->ready);
  EXPECT_EQ(anim->originPos, place) << "its rest place was taken before it moved";
  // Towards the viewer means a smaller local z, here by deltaPos, which is 5.
  EXPECT_FLOAT_EQ(RT(item)->localPosition().z, place.z - 5.f);
  anim->SetFocusOff();
  host.Step(60);
  EXPECT_EQ(RT(item)->localPosition(), place);

  anim->SetFocusOn();
  // Two frames land inside the movement, so z must lie strictly between rest and full push.
  host.Step(2);
  const float early = RT(item)->localPosition().z;
  EXPECT_LT(early, place.z);
  EXPECT_GT(early, place.z - 5.f) << "eased, not jumped";
  host.Step(60);
  EXPECT_FLOAT_EQ(RT(item)->localPosition().z, place.z - 5.f);
  // Only the depth changes; x and y keep the anchored place.
  EXPECT_EQ(Vector2(RT(item)->localPosition()), Vector2(place));
  anim->SetFocusOff();
  host.Step(60);
  EXPECT_EQ(RT(item)->localPosition(), place);
}

TEST(FocusAnimations, WorldFocusMovesAndGrowsAndIsOnFromItsFirstStep) {
  Engine::TestHost host;
  Engine::GameObject* go = Engine::GameObject::Create("Card");
  auto* anim = go->AddComponent<Orvanta::SimpleFocusAnimation>();
  go->transform()->SetLocalPosition({1, 2, 3});
  // Reads the current local position, so the object has to be placed before this call.
  anim->Editor_SetUnfocusPos();
  EXPECT_EQ(anim->unfocusPos, Vector3(1, 2, 3));
  anim->focusPos = {1, 2, 2};
  // The multiplier is added to the resting scale: 1 + 0.5 gives the 1.5 expected below.
  anim->focusScaleMultiplier = 0.5f;
  anim->SetFocusOn();
  host.Step(2);
  EXPECT_TRUE(anim->isOn()) << "on from the first step";
  host.Step(60);
  EXPECT_EQ(go->transform()->localPosition(), Vector3(1, 2, 2));
  EXPECT_EQ(go->transform()->localScale(), Vector3(1.5f));
  anim->SetFocusOff();
  host.Step(2);
  // The state turns with the request and does not wait for the way back to finish.
  EXPECT_FALSE(anim->isOn());
  host.Step(60);
  EXPECT_EQ(go->transform()->localScale(), Vector3(1.f));
}

TEST(FocusAnimations, CanvasGroupFadeSwitchesInteractableWithItsStatus) {
  Engine::TestHost host;
  Engine::GameObject* go = Engine::UI::CreateUIObject("Panel");
  auto* group = go->AddComponent<Engine::CanvasGroup>();
  auto* anim = go->AddComponent<Orvanta::SimpleCanvasGroupAnimation>();
  anim->switchInteractable = true;
  // The component was added to an active object, so it is switched off and on again to run the
  // enable step that resets alpha and interactable.
  go->SetActive(false);
  go->SetActive(true);  // reset to off on enable
  EXPECT_EQ(group->alpha, 0.f);
  EXPECT_FALSE(group->interactable);
  anim->Switch(true);
  // Three frames stop within the fade, where alpha has moved but the group must not take input
  // yet.
  host.Step(3);
  EXPECT_GT(group->alpha, 0.f);
  EXPECT_LT(group->alpha, 0.5f) << "six per second: a slow fade";
  EXPECT_FALSE(group->interactable) << "on only once the fade has arrived";
  host.Step(120);
  EXPECT_EQ(group->alpha, 1.f);
  EXPECT_TRUE(group->interactable);
  anim->switchInteractable = false;
  // The second argument skips the fade: alpha is 0 with no frame in between. Interactable stays
  // true because switching it was turned off just before.
  anim->Switch(false, true);
  EXPECT_EQ(group->alpha, 0.f);
  EXPECT_TRUE(group->interactable);
}

TEST(StringUtility, EnumNamesAreCachedAsOneStringPerValue) {
  const std::string& dark = Orvanta::StringUtility::GetEnumString(Shade::Dark);
  EXPECT_EQ(dark, "Dark");
  // Compares addresses, not text. A second request returns the same string object, so repeated
  // calls build no new string.
  EXPECT_EQ(&Orvanta::StringUtility::GetEnumString(Shade::Dark), &dark);
  EXPECT_EQ(Orvanta::StringUtility::GetEnumString(Shade::Light), "Light");
  EXPECT_EQ(Orvanta::StringUtility::GetEnumString(Shade::Unnamed), "7");
  // Bare::One and Shade::Light are both 1. A cache keyed by number alone would answer "Light"
  // here.
  EXPECT_EQ(Orvanta::StringUtility::GetEnumString(Bare::One), "1") << "another type with the same number";
}

TEST(SoundEffects, OneManagerPlaysOneShotsAtAPointAndNoneDoesNothing) {
  Engine::TestHost host;
  auto clip = std::make_shared<Engine::AudioClip>();
  clip->channels = 1;
  clip->frequency = 48000;
  // 480 samples at 48000 per second make a mono clip of 10 ms.
  clip->samples.assign(480, 0.25f);
  SoundEffectManager::PlayClipAtPos(clip, {1, 0, 0});
  host.Step();
  EXPECT_EQ(Engine::GameObject::Find("One shot audio"), nullptr) << "no manager yet";

  Engine::GameObject* first = Engine::GameObject::Create("Sounds");
  first->AddComponent<Engine::AudioSource>();
  first->AddComponent<SoundEffectManager>();
  Engine::GameObject* second = Engine::GameObject::Create("More sounds");
  second->AddComponent<SoundEffectManager>();
  // A raw pointer could not be asked about an object that has been destroyed; this handle can.
  Engine::Ref<Engine::GameObject> secondRef(second);
  host.Step();
  EXPECT_FALSE(secondRef.IsAlive()) << "a second manager removes its own object";
  // The one that came first stays the instance, so the later arrival must not replace it before it
  // goes.
  EXPECT_EQ(SoundEffectManager::instance(), first->GetComponent<SoundEffectManager>());

  SoundEffectManager::PlayClipAtPos(clip, {1, 2, 3});
  host.Step();
  Engine::GameObject* shot = Engine::GameObject::Find("One shot audio");
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->transform()->position(), Vector3(1, 2, 3));
}
