#include "engine/TestHost.hpp"

#include <chrono>
#include <thread>

#include "engine/Application.hpp"
#include "engine/Loop.hpp"
#include "engine/SceneManager.hpp"
#include "engine/Task.hpp"
#include "engine/Time.hpp"
#include "engine/World.hpp"

namespace Engine {

namespace {
void ResetEngine() {
  World::Get().Reset();
  Scheduler::Get().StopAll();
  SceneManager::ResetForTests();
  Application::ResetQuitForTests();
  Time::ResetForTests();
}
}  // namespace

TestHost::TestHost(double frameRate) : frameTime_(1.0 / frameRate) {
  ResetEngine();
  Time::SetRealtimeClock([this] { return realTime_; });
}

TestHost::~TestHost() {
  ResetEngine();
  Time::SetRealtimeClock(nullptr);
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
