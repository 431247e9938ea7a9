#include "engine/TestHost.hpp"

#include <chrono>
#include <thread>

#include "engine/Loop.hpp"
#include "engine/Runtime.hpp"
#include "engine/Time.hpp"
#include "engine/input/Input.hpp"

namespace Engine {

TestHost::TestHost(double frameRate) : frameTime_(1.0 / frameRate) {
  Runtime::Renew();
  Input::ResetForTests();
  Time::SetRealtimeClock([this] { return realTime_; });
}

TestHost::~TestHost() {
  // Tear down while the fake clock still answers; the next test starts from a fresh runtime too.
  Runtime::Renew();
  Input::ResetForTests();
}

void TestHost::Step(int frames) {
  for (int i = 0; i < frames; ++i) {
    realTime_ += frameTime_;
    Loop::Step(frameTime_);
    if (sleepMs_ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs_));
  }
}

bool TestHost::StepUntil(const std::function<bool()>& cond, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (cond()) return true;
    Step();
  }
  return cond();
}

}  // namespace Engine
