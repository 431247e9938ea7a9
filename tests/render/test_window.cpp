// The window: a resize sets the cameras' aspect, closing it quits the app. Runs on the display
// there is, or on an Xvfb server the test starts itself (CI has no display); skipped without either.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <GLFW/glfw3.h>

#include "engine/Application.hpp"
#include "engine/Object.hpp"
#include "engine/TestHost.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/RenderHost.hpp"
#include "engine/render/Window.hpp"

namespace OrvantaTest {
namespace {

// An X server of its own for the test, when there is no display.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    if (const char* d = std::getenv("DISPLAY"); d && *d) {
      ready_ = true;
      return;
    }
    if (!std::filesystem::exists("/usr/bin/Xvfb")) return;
    const int number = 90 + static_cast<int>(getpid() % 400);
    const std::string name = ":" + std::to_string(number);
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);  // goes with the test program, however that ends
      const int null = open("/dev/null", O_RDWR);
      dup2(null, 1);
      dup2(null, 2);
      execl("/usr/bin/Xvfb", "Xvfb", name.c_str(), "-nolisten", "tcp", "-screen", "0", "640x480x24", static_cast<char*>(nullptr));
      _exit(127);
    }
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
    for (int i = 0; i < 100 && !std::filesystem::exists(socket); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ready_ = std::filesystem::exists(socket);
    if (ready_) setenv("DISPLAY", name.c_str(), 1);
  }
  ~VirtualDisplay() {
    if (pid_ <= 0) return;
    unsetenv("DISPLAY");
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  bool ready() const { return ready_; }

 private:
  pid_t pid_ = -1;
  bool ready_ = false;
};

TEST(WindowTest, ResizeSetsTheCamerasAspectAndClosingQuits) {
  VirtualDisplay display;
  if (!display.ready()) GTEST_SKIP() << "no display and no Xvfb";
  Engine::TestHost host;
  std::string error;
  GLFWwindow* created = nullptr;
  auto token = Engine::RenderHost::windowCreated().Subscribe([&](GLFWwindow* w) { created = w; });
  ASSERT_TRUE(Engine::RenderHost::Start({.window = true, .width = 200, .height = 100}, &error)) << error;
  Engine::RenderHost::windowCreated().Unsubscribe(token);
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created, Engine::RenderHost::window()->native());
  auto* camera = Engine::GameObject::Create("Camera")->AddComponent<Engine::Camera>();
  host.Step(2);

  glfwSetWindowSize(created, 300, 300);
  EXPECT_TRUE(host.StepUntil([&] { return camera->aspect > 0.99f && camera->aspect < 1.01f; }, 200)) << camera->aspect;
  Engine::RenderHost::SetStereo(true);
  EXPECT_NEAR(camera->aspect, 0.5f, 0.01f) << "each eye has half the width";

  EXPECT_FALSE(Engine::Application::isQuitting());
  glfwSetWindowShouldClose(created, GLFW_TRUE);
  host.Step();
  EXPECT_TRUE(Engine::Application::isQuitting());
  Engine::RenderHost::Stop();
}

}  // namespace
}  // namespace OrvantaTest
