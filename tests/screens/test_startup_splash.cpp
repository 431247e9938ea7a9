// The splash: which screen follows it and when, its overlay per XR system, and the rotating loading
// texts.
#include <gtest/gtest.h>

#include "screens/RollingTextScript.hpp"
#include "test_startup_project.hpp"

namespace {

using namespace StartupTest;
using Orvanta::NavigationManager;
using Orvanta::XRHeadDeviceType;
using Orvanta::XRSystemType;

// Checks what the splash does before it hands over, and separately the component that rotates the
// loading texts. The splash tests set up process-wide state, such as the waited flag or the XR
// runtime info, and then step the player from its first scene. The text tests need neither server
// nor scenes: they build one UI object, give it a list and step frames.
class Splash : public StartupFixture {
 protected:
  bool StepUntilScene(const char* name) {
    return StepUntil([name] { return Engine::SceneManager::activeSceneName() == name; });
  }
};

TEST_F(Splash, SplashShownAgainInTheSameProcessDoesNotWait) {
  // Stands for an earlier splash in this process and must be set before the start. The limit of
  // 0.5 s below is far under the 2.5 s of a first launch.
  Orvanta::SplashScript::waited = true;
  StartPlayer();
  ASSERT_TRUE(StepUntilScene(NavigationManager::SCENE_PREPARE));
  EXPECT_LT(Engine::Time::unscaledTime(), 0.5f);
}

TEST_F(Splash, MultiProjectModeOpensTheProjectLibrary) {
  StartPlayer();
  // Lets the splash run one frame before the mode changes, so the test relies on the next screen
  // being chosen after that frame.
  env.host().Step(1);
  Data().appSettingSelf->enableMultiHub = true;
  ASSERT_TRUE(StepUntilScene(NavigationManager::SCENE_PROJECT_LIBRARY));
  EXPECT_TRUE(Data().appStarted);
}

struct OverlayCase {
  const char* name;
  XRSystemType system;
  XRHeadDeviceType head;
  bool shown;
};

class SplashOverlay : public Splash, public ::testing::WithParamInterface<OverlayCase> {};

TEST_P(SplashOverlay, IsShownOnlyWhereTheSystemShowsAFlatScreen) {
  // Installed before the player starts, because the splash decides on its overlay within its first
  // frames.
  Orvanta::AppVRRuntimeInfo info(GetParam().system);
  info.xrHeadDevice = GetParam().head;
  Orvanta::VRSystemManager::vrSystem().SetVrRuntimeInfo(info);
  StartPlayer();
  env.host().Step(2);
  Engine::GameObject* overlay = Engine::GameObject::Find("SplashOverlay");
  EXPECT_EQ(overlay != nullptr, GetParam().shown);
}

// Cardboard and Daydream share the GoogleVR system but expect opposite results, so the system
// alone cannot decide; the head device has to count as well.
INSTANTIATE_TEST_SUITE_P(
    Systems, SplashOverlay,
    ::testing::Values(OverlayCase{"Pico", XRSystemType::PicoVR, XRHeadDeviceType::PicoHead, false},
                      OverlayCase{"NoVR", XRSystemType::NoneVR, XRHeadDeviceType::None, true},
                      OverlayCase{"Cardboard", XRSystemType::GoogleVR, XRHeadDeviceType::Cardboard, true},
                      OverlayCase{"Daydream", XRSystemType::GoogleVR, XRHeadDeviceType::Daydream, false}),
    [](const auto& info) { return std::string(info.param.name); });

class RollingText : public ::testing::Test {
 protected:
  RollingText() {
    Engine::GameObject* go = Engine::UI::CreateUIObject("RollingText");
    // Kept inactive while it is put together, so that the rolling script does not become active
    // before its textComponent is set.
    go->SetActive(false);
    go->AddComponent<Engine::CanvasGroup>();
    text = go->AddComponent<Engine::UI::Text>();
    rolling = go->AddComponent<Orvanta::RollingTextScript>();
    rolling->textComponent = text;
    go->SetActive(true);
  }
  DeviceEnvironment env;
  LogCapture log;
  Engine::UI::Text* text = nullptr;
  Orvanta::RollingTextScript* rolling = nullptr;
};

TEST_F(RollingText, StartsWithTheSmallestIdAndFollowsTheChain) {
  // Each entry holds id, text, duration and the id of its follower. The list is out of order on
  // purpose: the start is id 1, not the first entry, and the chain runs 1, 2, 3 and back to 1.
  rolling->SetTextList({{3, "three", 500, 1}, {1, "one", 500, 2}, {2, "two", 500, 3}}, nullptr);
  EXPECT_EQ(rolling->currentId(), 1);
  env.host().Step(2);
  EXPECT_EQ(text->text, "one");
  ASSERT_TRUE(env.host().StepUntil([&] { return text->text == "two"; }, 200));
  ASSERT_TRUE(env.host().StepUntil([&] { return text->text == "three"; }, 200));
  ASSERT_TRUE(env.host().StepUntil([&] { return text->text == "one"; }, 200));
}

TEST_F(RollingText, MacrosFollowTheirValueEveryFrame) {
  int percent = 10;
  // The entry follows itself and lasts long, so only the macro value can change the text. The
  // callback reads percent by reference, which is why one frame after the change shows 55%.
  rolling->SetTextList({{1, "Loaded [percent] of [percent]", 5000, 1}},
                       [&](const std::string& macro) { return macro == "[percent]" ? std::to_string(percent) + "%" : macro; });
  env.host().Step(30);
  EXPECT_EQ(text->text, "Loaded 10% of 10%");
  percent = 55;
  env.host().Step(1);
  EXPECT_EQ(text->text, "Loaded 55% of 55%");
  // Macros come back in reading order with repeats kept, so [x] appears twice. Empty brackets do
  // not count as a macro.
  EXPECT_EQ(Orvanta::RollingTextScript::GetMacro("a [x] b [yy] [x]"), (std::vector<std::string>{"[x]", "[yy]", "[x]"}));
  EXPECT_FALSE(Orvanta::RollingTextScript::HasMacro("no [] macro"));
}

TEST_F(RollingText, UnknownFollowerRestartsAtTheSmallestId) {
  // Id 1 names follower 9, which is not in the list. The script falls back to the smallest id, 1,
  // and does not move on to entry 2.
  rolling->SetTextList({{1, "one", 100, 9}, {2, "two", 100, 1}}, nullptr);
  ASSERT_TRUE(env.host().StepUntil([&] { return log.Has("RollingTextScript.GetNextText(), id not exist! currentId=9"); }, 200));
  EXPECT_EQ(rolling->currentId(), 1);
}

TEST_F(RollingText, EmptyListShowsNothing) {
  rolling->SetTextList({}, nullptr);
  env.host().Step(10);
  EXPECT_FALSE(rolling->isRolling());
  EXPECT_EQ(text->text, "");
}

}  // namespace
