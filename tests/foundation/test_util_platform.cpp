/*
 * Checks which answers PlatformSpec derives from the device profile. PlatformSpec reads the
 * profile on first use and keeps its answers, so a test has to reset them, change the profile and
 * only then ask. Profile and answers both outlive a single test, and ProfileGuard resets the
 * answers at the start and puts everything back at the end. The table test also records error
 * lines, to show which platforms are reported as unknown.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Application.hpp"
#include "engine/Log.hpp"
#include "engine/Time.hpp"
#include "foundation/util/PlatformSpec.hpp"

using Engine::RuntimePlatform;
using ZemkoLib::PlatformSpec;

namespace {

// Restores the device profile and the platform answers after a test that changes them.
class ProfileGuard {
 public:
  // Earlier tests may already have asked PlatformSpec something, so the kept answers are dropped
  // and the next question reads the profile again.
  ProfileGuard() : saved_(Engine::Application::profile()) { PlatformSpec::ResetForTests(); }
  ~ProfileGuard() {
    // The profile goes back before the answers are dropped, so the next first use sees the
    // restored device.
    Engine::Application::profile() = saved_;
    PlatformSpec::ResetForTests();
    // Setting up for an Apple platform changes the target frame rate, which would otherwise carry
    // over into later tests.
    Engine::Time::ResetForTests();
  }

 private:
  Engine::DeviceProfile saved_;
};

}  // namespace

TEST(PlatformSpec, TheSimulatedDeviceIsAnAndroidHeadset) {
  ProfileGuard guard;
  EXPECT_EQ(PlatformSpec::platform(), RuntimePlatform::Android);
  EXPECT_EQ(PlatformSpec::fileProtocol(), "file://");
  EXPECT_TRUE(PlatformSpec::hasLocalStorage());
  EXPECT_TRUE(PlatformSpec::IsAndroid());
  EXPECT_TRUE(PlatformSpec::IsMobilePlatform());
  EXPECT_FALSE(PlatformSpec::IsEditor());
  EXPECT_FALSE(PlatformSpec::IsWindows());
  EXPECT_FALSE(PlatformSpec::IsApple());
  EXPECT_FALSE(PlatformSpec::IsWebGL());
  EXPECT_EQ(PlatformSpec::GetShortOSName(), "Android");
}

TEST(PlatformSpec, AnswersFollowThePlatformReadOnFirstUse) {
  struct Case {
    RuntimePlatform platform;
    bool editor;
    std::string protocol;
    bool storage;
    std::string shortName;
    bool windows, apple, webgl;
    bool loggedUnknown;
  };
  const Case cases[] = {
      {RuntimePlatform::Android, true, "file:///", true, "Android", false, false, false, false},
      {RuntimePlatform::WindowsPlayer, false, "file:///", true, "Windows", true, false, false, false},
      {RuntimePlatform::WSAPlayerARM, false, "file:///", true, "Windows", true, false, false, false},
      {RuntimePlatform::WindowsEditor, true, "file:///", true, "WindowsEditor", true, false, false, false},
      {RuntimePlatform::OSXPlayer, false, "file://", true, "MacOS", false, true, false, false},
      {RuntimePlatform::OSXEditor, true, "file:///", true, "OSXEditor", false, true, false, false},
      {RuntimePlatform::IPhonePlayer, false, "file://", true, "iOS", false, true, false, false},
      {RuntimePlatform::tvOS, false, "file://", true, "tvOS", false, true, false, false},
      {RuntimePlatform::LinuxPlayer, false, "", false, "LinuxPlayer", false, false, false, true},
      {RuntimePlatform::WebGLPlayer, false, "", false, "WebGLPlayer", false, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Engine::RuntimePlatformName(c.platform));
    // One guard per row; without it the second row would still get the first row's answers.
    ProfileGuard guard;
    Engine::Application::profile().platform = c.platform;
    Engine::Application::profile().isEditor = c.editor;
    std::vector<std::string> errors;
    // Subscribed before the first question, because that question triggers the set-up and its
    // error line.
    auto token = Engine::Debug::logMessageReceived().Subscribe(
        [&](const std::string& m, const std::string&, Engine::LogType t) {
          if (t == Engine::LogType::Error) errors.push_back(m);
        });
    EXPECT_EQ(PlatformSpec::fileProtocol(), c.protocol);
    EXPECT_EQ(PlatformSpec::hasLocalStorage(), c.storage);
    EXPECT_EQ(PlatformSpec::GetShortOSName(), c.shortName);
    EXPECT_EQ(PlatformSpec::IsEditor(), c.editor);
    EXPECT_EQ(PlatformSpec::IsAndroid(), c.platform == RuntimePlatform::Android);
    EXPECT_EQ(PlatformSpec::IsWindows(), c.windows);
    EXPECT_EQ(PlatformSpec::IsApple(), c.apple);
    EXPECT_EQ(PlatformSpec::IsWebGL(), c.webgl);
    EXPECT_TRUE(PlatformSpec::IsMobilePlatform());
    // The callback refers to the local vector, so it is removed before the vector goes out of
    // scope.
    Engine::Debug::logMessageReceived().Unsubscribe(token);
    const std::string unknown =
        std::string("PlatformSpec() no known platform! platform=") + Engine::RuntimePlatformName(c.platform);
    // Comparing the whole list shows that the error is logged once, however many questions were
    // asked.
    EXPECT_EQ(errors, c.loggedUnknown ? std::vector<std::string>{unknown} : std::vector<std::string>{});
  }
}

TEST(PlatformSpec, ApplePlatformsAskForSixtyFramesASecond) {
  ProfileGuard guard;
  // A value other than 60, so that the change can be seen.
  Engine::Time::SetTargetFrameRate(72);
  Engine::Application::profile().platform = RuntimePlatform::IPhonePlayer;
  // Called for the set-up it triggers; the answer is not needed.
  PlatformSpec::fileProtocol();
  EXPECT_EQ(Engine::Time::targetFrameRate(), 60);
}

TEST(PlatformSpec, SetUpOnceOnFirstUse) {
  ProfileGuard guard;
  EXPECT_EQ(PlatformSpec::fileProtocol(), "file://");
  // Changed too late to matter: a fresh set-up for Linux would give no protocol.
  Engine::Application::profile().platform = RuntimePlatform::LinuxPlayer;
  EXPECT_EQ(PlatformSpec::fileProtocol(), "file://");
  EXPECT_TRUE(PlatformSpec::IsAndroid());
}
