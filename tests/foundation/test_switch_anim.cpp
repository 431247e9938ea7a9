/*
 * Drives a switch animation frame by frame through a probe that logs its hooks, and checks an info
 * list at the end. A switch moves its value towards 0 or 1 by a fixed share of the remaining
 * distance per frame, then snaps to the target once it is within the dead zone. Tests queue a
 * switch, advance the host's 60 Hz clock and compare the logged order of begin, value and status
 * calls. The fixture lets the component start and then empties the logs, so a test sees just the
 * calls it causes itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Object.hpp"
#include "engine/TestHost.hpp"
#include "engine/Time.hpp"
#include "foundation/util/ObjectInfo.hpp"
#include "foundation/util/SimpleSwitchAnimationBase.hpp"

using Engine::GameObject;
using Engine::TestHost;

namespace {

// Records every hook call in order, e.g. "begin:on", "value:0.2", "status:off".
class ProbeSwitch : public ZemkoLib::SimpleSwitchAnimationBase {
 public:
  // At 60 Hz a speed of 12 covers 12/60 = 0.2 of the remaining distance per frame, so switching on
  // gives 0.2, 0.36, 0.488 and so on.
  float speed = 12.f;
  float onThreshold = 1.f;
  std::vector<std::string> calls;
  std::vector<float> values;

  void ForceStatus(bool status) { SetOnOffStatus(status); }
  int Count(const std::string& call) const {
    int n = 0;
    for (const auto& c : calls) n += c == call;
    return n;
  }

 protected:
  float valueSpeed() const override { return speed; }
  float thresholdStatusOn() const override { return onThreshold; }
  // Logs first and then forwards to the base; without the forward the base would never receive the
  // status that the animation reports.
  void SetOnOffStatus(bool status) override {
    calls.push_back(status ? "status:on" : "status:off");
    SimpleSwitchAnimationBase::SetOnOffStatus(status);
  }
  void Switch_Begin(bool status) override { calls.push_back(status ? "begin:on" : "begin:off"); }
  // The number goes into a separate list, so the order of calls can be compared exactly while
  // values are compared with a tolerance.
  void UpdateValue(float value) override {
    calls.push_back("value");
    values.push_back(value);
  }
};

struct SwitchFixture : ::testing::Test {
  // Members are initialised in this order: the host must exist before an object is created, and
  // the object before its component.
  TestHost host{60.0};
  GameObject* go = GameObject::Create("switch");
  ProbeSwitch* anim = go->AddComponent<ProbeSwitch>();
  void SetUp() override {
    host.Step();  // first frame: the component has started
    anim->calls.clear();
    anim->values.clear();
  }
};

struct SpeedCase {
  float speed;
  // For speed 12 the distance left after k steps is 0.8^k: 0.0225 after 17 steps and 0.0180 after
  // 18, so 18 is the first count within 0.02.
  int stepsBeforeSnap;  // value steps at 60 Hz until the value lies within 0.02 of the target
};

class SwitchAtSpeed : public SwitchFixture, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(SwitchAtSpeed, SwitchOnStepsThenSnapsAndReportsOnAtTheSnap) {
  const auto [speed, steps] = GetParam();
  anim->speed = speed;
  const float t = speed / 60.f;
  anim->Switch(true);
  EXPECT_EQ(anim->calls, (std::vector<std::string>{"begin:on"})) << "the first step runs inside Switch";
  EXPECT_TRUE(anim->isDoingAnim());

  for (int k = 1; k <= steps; ++k) {
    host.Step();
    // Stops the test at the first frame that does not deliver exactly one value, since the formula
    // below relies on k matching the number of steps.
    ASSERT_EQ(static_cast<int>(anim->values.size()), k);
    EXPECT_NEAR(anim->currentValue(), 1.f - std::pow(1.f - t, static_cast<float>(k)), 1e-4f) << "step " << k;
    EXPECT_FALSE(anim->isOn()) << "on is reported only when the value reaches 1, step " << k;
    EXPECT_TRUE(anim->isDoingAnim());
  }
  EXPECT_LE(1.f - anim->currentValue(), anim->valueDeadZone());

  // The distance left is now inside the dead zone, so this frame writes the target itself, and
  // exact float comparison is valid.
  host.Step();  // the snap
  EXPECT_EQ(anim->currentValue(), 1.f);
  EXPECT_EQ(anim->values.back(), 1.f);
  EXPECT_TRUE(anim->isOn());
  EXPECT_EQ(anim->calls.back(), "status:on");
  EXPECT_FALSE(anim->isDoingAnim());

  host.Step(3);
  // At speed 12 that is 18 approach values and one snap, 19 in all; the three extra frames add
  // none.
  EXPECT_EQ(static_cast<int>(anim->values.size()), steps + 1) << "a finished switch costs nothing";
  EXPECT_EQ(anim->Count("status:on"), 1);
}

TEST_P(SwitchAtSpeed, SwitchOffReportsOffAtTheFirstStepAndSnapsToZero) {
  const auto [speed, steps] = GetParam();
  anim->speed = speed;
  // Puts the value at 1 without spending frames. Its own calls are then cleared so that the log
  // starts with the switch off.
  anim->Switch_Immediately(true);
  anim->calls.clear();
  anim->values.clear();

  anim->Switch(false);
  EXPECT_EQ(anim->calls, (std::vector<std::string>{"begin:off"}));
  // At speed 12 the value drops from 1 to 0.8, already below the on threshold of 1, so off is
  // reported right after the first value instead of at the snap.
  host.Step();
  EXPECT_EQ(anim->calls, (std::vector<std::string>{"begin:off", "value", "status:off"}));
  EXPECT_FALSE(anim->isOn());
  EXPECT_NEAR(anim->currentValue(), 1.f - speed / 60.f, 1e-5f);

  // One step has already run, hence steps - 1. At speed 12 the value is then about 0.018: inside
  // the dead zone but not yet zero.
  host.Step(steps - 1);
  EXPECT_GT(anim->currentValue(), 0.f);
  EXPECT_LE(anim->currentValue(), anim->valueDeadZone());
  EXPECT_TRUE(anim->isDoingAnim());
  host.Step();
  EXPECT_EQ(anim->currentValue(), 0.f);
  EXPECT_FALSE(anim->isDoingAnim());
  EXPECT_EQ(static_cast<int>(anim->values.size()), steps + 1);
  EXPECT_EQ(anim->Count("status:off"), 1) << "the status is set once per switch";
}

INSTANTIATE_TEST_SUITE_P(Speeds, SwitchAtSpeed,
                         ::testing::Values(SpeedCase{12.f, 18}, SpeedCase{8.f, 28}, SpeedCase{6.f, 38}),
                         [](const auto& info) { return "Speed" + std::to_string(static_cast<int>(info.param.speed)); });

TEST_F(SwitchFixture, StepsFollowTheScaledFrameTime) {
  // At half speed the first step of 12/s is 0.1 (12 x 1/60 x 0.5); a paused game holds the value.
  Engine::Time::SetTimeScale(0.5f);
  host.Step(30);  // the smoothed frame time settles on the scaled one
  anim->Switch(true);
  host.Step();
  EXPECT_NEAR(anim->currentValue(), 0.1f, 0.01f);
  Engine::Time::SetTimeScale(0.f);
  // Sixty frames let the smoothed frame time run down before the value is sampled; sampled
  // earlier, it could still be creeping.
  host.Step(60);
  const float held = anim->currentValue();
  host.Step(10);
  EXPECT_NEAR(anim->currentValue(), held, 1e-6f);
  EXPECT_FALSE(anim->isOn());
  // The scale is set through a static call rather than on the fixture, so it is put back before
  // the test ends.
  Engine::Time::SetTimeScale(1.f);
}

TEST_F(SwitchFixture, LowerOnThresholdReportsOnWhenTheValueFirstPassesIt) {
  anim->onThreshold = 0.5f;  // values 0.2, 0.36, 0.488, 0.5904 ... at speed 12
  anim->Switch(true);
  // Three steps give 0.488, just under the threshold of 0.5, and the fourth gives 0.5904.
  host.Step(3);
  EXPECT_FALSE(anim->isOn());
  host.Step();
  EXPECT_TRUE(anim->isOn());
  host.StepUntil([&] { return !anim->isDoingAnim(); });
  EXPECT_EQ(anim->Count("status:on"), 1) << "not again at the snap";
}

TEST_F(SwitchFixture, InactiveObjectOrImmediateRequestSwitchesWithinTheCall) {
  go->SetActive(false);
  anim->calls.clear();
  // The second argument does not ask for an immediate switch; the inactive object alone makes it
  // finish inside the call.
  anim->Switch(true, false);
  EXPECT_EQ(anim->calls, (std::vector<std::string>{"value", "status:on"})) << "value first, no begin";
  EXPECT_EQ(anim->currentValue(), 1.f);
  EXPECT_FALSE(anim->isDoingAnim());

  go->SetActive(true);  // enabling resets to the default status: status first, then the value
  anim->calls.clear();
  go->SetActive(false);
  EXPECT_EQ(anim->calls, (std::vector<std::string>{"status:off", "value"}));
  EXPECT_EQ(anim->currentValue(), 0.f);

  go->SetActive(true);
  anim->calls.clear();
  anim->Switch(true, true);
  EXPECT_EQ(anim->calls, (std::vector<std::string>{"value", "status:on"}));
  EXPECT_FALSE(anim->isDoingAnim());
}

TEST_F(SwitchFixture, SwitchingToTheValueAlreadyHeldEndsWithoutUpdateOrStatus) {
  anim->Switch_Immediately(true);
  // Makes status and value disagree on purpose: the value stays 1 while the status is off. The
  // switch finds its value already at the target and ends without correcting the status.
  anim->ForceStatus(false);
  anim->calls.clear();
  anim->Switch(true);
  host.Step();
  EXPECT_EQ(anim->calls, (std::vector<std::string>{"begin:on"}));
  EXPECT_FALSE(anim->isOn());
  EXPECT_FALSE(anim->isDoingAnim());
}

TEST_F(SwitchFixture, NewSwitchStopsTheRunningOneAndStartsFromTheCurrentValue) {
  anim->Switch(true);
  anim->Switch(false);
  EXPECT_EQ(anim->calls, (std::vector<std::string>{"begin:on", "begin:off"}));
  host.Step();
  EXPECT_EQ(anim->currentValue(), 0.f) << "only the second switch runs; it is already at its target";
  EXPECT_FALSE(anim->isDoingAnim());

  anim->Switch(true);
  // Five steps reach 1 - 0.8^5 = 0.67232. The reversed switch starts there, so its first step
  // gives 0.8 times that, about 0.538, not 0.8.
  host.Step(5);
  const float midway = anim->currentValue();
  anim->Switch(false);
  host.Step();
  EXPECT_NEAR(anim->currentValue(), midway * 0.8f, 1e-5f);
  EXPECT_FALSE(anim->isOn());
}

TEST_F(SwitchFixture, DeactivationStopsTheSwitchAndResetsTheValue) {
  anim->Switch(true);
  host.Step(4);
  go->SetActive(false);
  EXPECT_FALSE(anim->isDoingAnim());
  EXPECT_EQ(anim->currentValue(), 0.f);
  go->SetActive(true);
  host.Step(3);
  EXPECT_EQ(anim->currentValue(), 0.f) << "the stopped switch never resumes";
}

TEST(SwitchAnimation, WithoutResetOnEnableDisableOnlyTheFirstFrameResets) {
  TestHost host;
  auto* go = GameObject::Create("switch");
  // The object is inactive while the component is added, so the flag can be cleared before the
  // component is first enabled.
  go->SetActive(false);
  auto* anim = go->AddComponent<ProbeSwitch>();
  anim->ResetOnEnableDisable = false;
  go->SetActive(true);
  EXPECT_TRUE(anim->calls.empty());
  host.Step();
  EXPECT_EQ(anim->calls, (std::vector<std::string>{"status:off", "value"}));
  anim->Switch_Immediately(true);
  go->SetActive(false);
  go->SetActive(true);
  host.Step();
  EXPECT_TRUE(anim->isOn());
  EXPECT_EQ(anim->currentValue(), 1.f);
}

TEST(ObjectInfo, SetInfoCreatesClearsAndAppends) {
  TestHost host;
  auto* info = GameObject::Create("info")->AddComponent<ZemkoLib::ObjectInfo>();
  EXPECT_EQ(info->infoList(), nullptr);
  info->SetInfo(true, {"a", "b"});
  ASSERT_NE(info->infoList(), nullptr);
  EXPECT_EQ(*info->infoList(), (std::vector<std::string>{"a", "b"})) << "clear has no effect on a new list";
  info->SetInfo(false, {"c"});
  EXPECT_EQ(*info->infoList(), (std::vector<std::string>{"a", "b", "c"}));
  // Clearing without new entries empties the list but keeps it, so the pointer is not null as it
  // was before the first call.
  info->SetInfo(true);
  EXPECT_TRUE(info->infoList()->empty());
}

}  // namespace
