/*
 * Drives the engine frame by frame with planned input and checks what components and game code
 * see. A ScriptedInput holds events tagged with a frame number, TestHost::Step runs the frames,
 * and the results are read through Input, Application, PicoSdk or a small recording component.
 * Most of that state is reached through static calls, so it can outlast a test and the fixture
 * puts it back. Events are planned before the step that runs their frame; a late one goes out with
 * the next frame. The last tests check the key tables and the cursor conversion as plain
 * functions, then feed a real GLFW window's key callback.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Application.hpp"
#include "engine/Object.hpp"
#include "engine/TestHost.hpp"
#include "engine/Time.hpp"
#include "engine/input/GlfwInput.hpp"
#include "engine/input/Input.hpp"
#include "engine/input/ScriptedInput.hpp"
#include "engine/platform/PicoDesktopInput.hpp"
#include "engine/platform/PicoSdk.hpp"

#include <GLFW/glfw3.h>

using namespace Engine;
using Engine::Platform::PicoDesktopInput;
using Engine::Platform::PicoSdk;

namespace {

// A clean engine with no input held or queued.
struct InputTest : ::testing::Test {
  // Built before the constructor body and destroyed after the destructor body, so the resets in
  // both run while the host exists.
  TestHost host;
  InputTest() { Input::ResetForTests(); }
  ~InputTest() override {
    PicoDesktopInput::Detach();
    PicoSdk::ResetForTests();
    Input::ResetForTests();
    // Focus and pause are set through static calls, so a test that ended unfocused or paused would
    // otherwise hand that state to the next one.
    Application::SetFocus(true);
    Application::SetPaused(false);
  }
};

// What a component sees of one control in each frame: "D" down, "H" held, "U" up, "-" nothing.
struct EdgeRecorder : Component {
  // Must be set before the first step: calling an empty std::function throws.
  std::function<std::string()> read;
  // One entry per OnFrame, so with the component created before the first step, index 0 is frame
  // 1.
  std::vector<std::string> frames;
  void OnFrame() override { frames.push_back(read()); }
};

// Joins the three answers in a fixed order, so the frame of a press, which is both down and held,
// reads "DH", and a release reads "U".
std::string Edges(bool down, bool held, bool up) {
  std::string s;
  if (down) s += "D";
  if (held) s += "H";
  if (up) s += "U";
  return s.empty() ? "-" : s;
}

// Logs each hook with the frame it ran in. std::to_string turns the bool into 0 or 1, so losing
// focus in frame 3 gives "focus 0 @3".
struct HookRecorder : Component {
  std::vector<std::string> log;
  void OnFocus(bool f) override { log.push_back("focus " + std::to_string(f) + " @" + std::to_string(Time::frameCount())); }
  void OnPause(bool p) override { log.push_back("pause " + std::to_string(p) + " @" + std::to_string(Time::frameCount())); }
};

}  // namespace

// Runs each script for six frames on a host of its own and compares the recorded edges with the
// expected row, one entry per frame.
TEST(Input, ScriptedKeysAndButtonsGiveEdgesInTheirFrames) {
  struct Case {
    const char* name;
    std::function<void(ScriptedInput&)> script;
    std::function<std::string()> read;
    std::vector<std::string> expected;  // frames 1..6
  };
  // The returned readers capture by value because they are called long after these factory lambdas
  // have returned.
  auto key = [](KeyCode k) { return [k] { return Edges(Input::GetKeyDown(k), Input::GetKey(k), Input::GetKeyUp(k)); }; };
  auto named = [](const char* n) { return [n] { return Edges(Input::GetKeyDown(n), Input::GetKey(n), Input::GetKeyUp(n)); }; };
  auto button = [](int b) {
    return [b] { return Edges(Input::GetMouseButtonDown(b), Input::GetMouseButton(b), Input::GetMouseButtonUp(b)); };
  };
  // Tap(3) is down in frame 3 and up in frame 4. A drag of 3 steps from frame 1 presses in frame
  // 1, moves in frames 2 to 4 and releases in frame 5.
  const std::vector<Case> cases = {
      {"tap", [](ScriptedInput& s) { s.Tap(3, KeyCode::Escape); }, key(KeyCode::Escape),
       {"-", "-", "DH", "U", "-", "-"}},
      {"held over frames", [](ScriptedInput& s) { s.KeyDown(2, KeyCode::A).KeyUp(5, KeyCode::A); }, key(KeyCode::A),
       {"-", "DH", "H", "H", "U", "-"}},
      {"down and up before one frame", [](ScriptedInput& s) { s.KeyDown(2, KeyCode::Space).KeyUp(2, KeyCode::Space); },
       key(KeyCode::Space), {"-", "DH", "U", "-", "-", "-"}},
      {"pressed twice before one frame",
       [](ScriptedInput& s) {
         // Four events for one frame are spread out at one edge per frame, so no press is lost:
         // down in 2, up in 3, down in 4, up in 5.
         s.KeyDown(2, KeyCode::B).KeyUp(2, KeyCode::B).KeyDown(2, KeyCode::B).KeyUp(2, KeyCode::B);
       },
       key(KeyCode::B), {"-", "DH", "U", "DH", "U", "-"}},
      {"repeated press while held", [](ScriptedInput& s) { s.KeyDown(2, KeyCode::C).KeyDown(3, KeyCode::C).KeyUp(4, KeyCode::C); },
       key(KeyCode::C), {"-", "DH", "H", "U", "-", "-"}},
      {"by name, any case", [](ScriptedInput& s) { s.Tap(1, KeyCode::Backspace); }, named("backspace"),
       {"DH", "U", "-", "-", "-", "-"}},
      {"unknown name", [](ScriptedInput& s) { s.Tap(1, KeyCode::Backspace); }, named("NoSuchKey"),
       {"-", "-", "-", "-", "-", "-"}},
      {"left click", [](ScriptedInput& s) { s.Click(4, {10, 10}); }, button(0), {"-", "-", "-", "DH", "U", "-"}},
      {"right drag", [](ScriptedInput& s) { s.Drag(1, {0, 0}, {30, 0}, 3, 1); }, button(1),
       {"DH", "H", "H", "H", "U", "-"}},
      {"a planned frame that passed goes out next", [](ScriptedInput& s) { s.Tap(0, KeyCode::Z); }, key(KeyCode::Z),
       {"DH", "U", "-", "-", "-", "-"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new host for each case starts the frame count over, which the frame numbers in the scripts
    // rely on.
    TestHost caseHost;
    Input::ResetForTests();  // nothing held from an earlier case or test
    ScriptedInput script;
    c.script(script);
    auto* rec = GameObject::Create("rec")->AddComponent<EdgeRecorder>();
    // Set before Step, since the first frame already calls it.
    rec->read = c.read;
    caseHost.Step(6);
    EXPECT_EQ(rec->frames, c.expected);
  }
}

// Position persists between frames, while the deltas, the scroll and the typed text belong to one
// frame and fall back to zero or empty in the next.
TEST_F(InputTest, CursorScrollTextAndAnyKeyPerFrame) {
  ScriptedInput script;
  // The typed text ends in a two-byte UTF-8 character, so the comparison below also shows that its
  // bytes stay together.
  script.MoveMouse(1, {100, 50}).MoveMouse(2, {130, 40}).Scroll(2, {0, 1}).Scroll(2, {0, 2}).Type(2, "h\xC3\xA9");
  script.KeyDown(3, KeyCode::LeftShift);
  host.Step();
  EXPECT_EQ(Input::mousePosition(), Vector3(100, 50, 0));
  // Moving the mouse does not count as a key.
  EXPECT_FALSE(Input::anyKey());
  host.Step();
  // From (100, 50) to (130, 40): 30 to the right and 10 down, where y grows upwards.
  EXPECT_EQ(Input::mousePositionDelta(), Vector2(30, -10));
  EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, 3)) << "scrolls of one frame add up";
  EXPECT_EQ(Input::inputString(), "h\xC3\xA9");
  host.Step();
  EXPECT_EQ(Input::mousePositionDelta(), Vector2(0, 0));
  EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, 0));
  EXPECT_EQ(Input::inputString(), "");
  EXPECT_TRUE(Input::anyKey());
  EXPECT_TRUE(Input::anyKeyDown());
  host.Step();
  EXPECT_TRUE(Input::anyKey());
  EXPECT_FALSE(Input::anyKeyDown());
  // Nothing planned is left over, so the checks above saw the whole script.
  EXPECT_EQ(script.pending(), 0u);
}

// The script has no release for W or the left button, so the up edges in frame 3 can come only
// from the loss of focus.
TEST_F(InputTest, FocusAndIconifyReachTheComponentsAndLosingFocusReleasesKeys) {
  auto* rec = GameObject::Create("rec")->AddComponent<HookRecorder>();
  ScriptedInput script;
  script.KeyDown(2, KeyCode::W).ButtonDown(2, 0).Focus(3, false).Focus(5, true).Iconify(6, true).Iconify(7, false);
  host.Step(2);
  EXPECT_TRUE(Input::GetKey(KeyCode::W));
  host.Step();
  EXPECT_FALSE(Application::isFocused());
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::W)) << "a key held when the window lost focus is released";
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::anyKey());
  host.Step(4);
  // Iconifying arrives as a pause. Comparing the whole log also shows that no hook ran twice or in
  // another frame.
  EXPECT_EQ(rec->log, (std::vector<std::string>{"focus 0 @3", "focus 1 @5", "pause 1 @6", "pause 0 @7"}));
  EXPECT_TRUE(Application::isFocused());
}

// The request planned for frame 2 must have no effect in frame 1.
TEST_F(InputTest, CloseRequestQuitsTheApplication) {
  ScriptedInput script;
  script.Close(2);
  host.Step();
  EXPECT_FALSE(Application::isQuitting());
  host.Step();
  EXPECT_TRUE(Application::isQuitting());
}

TEST_F(InputTest, MouseAsTouchGoesThroughTheTouchPhases) {
  Input::SetMouseAsTouch(true);
  ScriptedInput script;
  // One drag step: press in frame 1, move in 2, release in 3. The move in frame 4 has no button
  // held and so must give no touch.
  script.Drag(1, {10, 10}, {20, 10}, 1, 0).MoveMouse(4, {20, 10});
  std::vector<std::string> phases;
  auto name = [](TouchPhase p) {
    switch (p) {
      case TouchPhase::Began: return "began";
      case TouchPhase::Moved: return "moved";
      case TouchPhase::Stationary: return "stationary";
      case TouchPhase::Ended: return "ended";
      default: return "canceled";
    }
  };
  for (int i = 0; i < 4; ++i) {
    host.Step();
    // The touch is read only when there is one, as index 0 has no meaning with a count of zero.
    phases.push_back(Input::touchCount() == 0 ? "none" : name(Input::GetTouch(0).phase));
  }
  EXPECT_EQ(phases, (std::vector<std::string>{"began", "moved", "ended", "none"}));
}

// One long script whose frame numbers continue from section to section, so adding or removing a
// step means renumbering the events after it.
TEST_F(InputTest, PicoHeadFollowsTheMouseAndItsKeysComeFromTheDesktop) {
  PicoSdk::ResetForTests();
  ScriptedInput script;
  // Sets the screen size in frame 1, before the drag, because the degrees per pixel depend on it.
  script.Resize(1, {1000, 1000});
  PicoDesktopInput::Attach({90.f, 0.f, true});
  EXPECT_EQ(PicoSdk::GetControllerConnectionState(0), PicoSdk::ControllerConnected);
  host.Step();

  // Right-button drag to the right: 0.09 degrees per pixel (fov 90 over 1000 pixels).
  script.Drag(2, {500, 500}, {600, 500}, 2, 1);
  // Runs frames 2 to 5: press, two moves, release. 100 pixels at 0.09 degrees give a yaw of 9.
  host.Step(4);
  EXPECT_NEAR(PicoDesktopInput::yaw(), 9.f, 1e-3f);
  const Vector3 forward = PicoSdk::headRotation() * Math::forward;
  EXPECT_GT(forward.x, 0.1f) << "dragging right turns the view right (towards +x from +z)";
  EXPECT_NEAR(forward.y, 0.f, 1e-5f);

  // Alt held: free look; moving up looks up; the pitch stops short of straight up.
  script.KeyDown(6, KeyCode::LeftAlt).MoveMouse(7, {600, 600}).MoveMouse(8, {600, 5000}).KeyUp(9, KeyCode::LeftAlt);
  // Frames 6 and 7: Alt goes down, then the cursor rises from 500 to 600. 100 pixels give 9
  // degrees, and looking up is negative pitch.
  host.Step(2);
  EXPECT_NEAR(PicoDesktopInput::pitch(), -9.f, 1e-3f);
  EXPECT_GT((PicoSdk::headRotation() * Math::forward).y, 0.1f);
  // Frame 8 moves up 4400 pixels, which would be 396 degrees, so the result shows the limit at 89.
  // Frame 9 releases Alt.
  host.Step(2);
  EXPECT_NEAR(PicoDesktopInput::pitch(), -89.f, 1e-3f);
  // Moving without a button or Alt turns nothing.
  script.MoveMouse(10, {100, 100});
  host.Step();
  EXPECT_NEAR(PicoDesktopInput::yaw(), 9.f, 1e-3f);

  // The controller points through the cursor: at the right edge's middle, 45 degrees right of the
  // head's forward with fov 90 on a square screen.
  PicoDesktopInput::SetYawPitch(0, 0);
  script.MoveMouse(11, {1000, 500});
  host.Step();
  const Vector3 aim = PicoSdk::controllerRotation(0) * Math::forward;
  // At 45 degrees the x and z parts of a unit vector are equal, each the square root of one half.
  EXPECT_NEAR(aim.x, std::sqrt(0.5f), 1e-4f);
  EXPECT_NEAR(aim.z, std::sqrt(0.5f), 1e-4f);
  // With the head turned right by 90 degrees, the screen's centre points along +x.
  PicoDesktopInput::SetYawPitch(90, 0);
  script.MoveMouse(12, {500, 500});
  host.Step();
  EXPECT_NEAR(glm::length(PicoSdk::controllerRotation(0) * Math::forward - Vector3(1, 0, 0)), 0.f, 1e-4f);

  // Left button: the trigger, in the same frames as the button.
  script.Click(13, {500, 500});
  host.Step();
  EXPECT_TRUE(PicoSdk::GetControllerKeyDown(0, PicoSdk::KeyTrigger));
  EXPECT_TRUE(PicoSdk::GetControllerKey(0, PicoSdk::KeyTrigger));
  host.Step();
  EXPECT_TRUE(PicoSdk::GetControllerKeyUp(0, PicoSdk::KeyTrigger));

  // Escape or Backspace: the back key.
  for (KeyCode back : {KeyCode::Escape, KeyCode::Backspace}) {
    SCOPED_TRACE(std::string(KeyCodeName(back)));
    // Planned relative to the current frame, since the second pass of the loop starts two frames
    // after the first.
    script.Tap(Time::frameCount() + 1, back);
    host.Step();
    EXPECT_TRUE(PicoSdk::GetKeyDown("Escape"));
    host.Step();
    EXPECT_TRUE(PicoSdk::GetKeyUp("Escape"));
  }
}

TEST(InputKeys, KeyNamesAndWindowKeysMapBothWays) {
  // Starts at 1 to leave out the value 0; the round trip through the name must give back the same
  // key.
  for (int i = 1; i < kKeyCodeCount; ++i) {
    const auto key = static_cast<KeyCode>(i);
    EXPECT_EQ(KeyCodeFromName(KeyCodeName(key)), key) << KeyCodeName(key);
  }
  EXPECT_EQ(KeyCodeFromName("escape"), KeyCode::Escape);
  EXPECT_EQ(KeyCodeFromName("Nope"), KeyCode::None);
  struct Case {
    int glfwKey;
    KeyCode key;
  };
  // GLFW's key numbers: letters and digits by their ASCII codes, the others from 256 up.
  const std::vector<Case> cases = {{65, KeyCode::A}, {90, KeyCode::Z}, {48, KeyCode::Alpha0}, {57, KeyCode::Alpha9},
                                   {256, KeyCode::Escape}, {259, KeyCode::Backspace}, {257, KeyCode::Return},
                                   {290, KeyCode::F1}, {342, KeyCode::LeftAlt}, {346, KeyCode::RightAlt},
                                   {320, KeyCode::Keypad0}, {-1, KeyCode::None}};
  for (const Case& c : cases) EXPECT_EQ(detail::KeyCodeFromGlfwKey(c.glfwKey), c.key) << c.glfwKey;
}

// The cursor is scaled by framebuffer size over window size and its y is flipped. In the last case
// x is 400 * 2 = 800 and y is (600 - 150) * 2 = 900.
TEST(InputKeys, WindowCursorBecomesPixelsFromTheLowerLeft) {
  struct Case {
    double x, y;
    int ww, wh, fw, fh;
    Vector2 expected;
  };
  const std::vector<Case> cases = {
      {0, 0, 800, 600, 800, 600, {0, 600}},
      {800, 600, 800, 600, 800, 600, {800, 0}},
      {400, 150, 800, 600, 1600, 1200, {800, 900}},  // a framebuffer of twice the window's size
  };
  for (const Case& c : cases) EXPECT_EQ(detail::CursorToPixels(c.x, c.y, c.ww, c.wh, c.fw, c.fh), c.expected);
}

// Needs a display (it is skipped without one): the window's callbacks feed the engine's input
// and still call the callbacks the window had before.
TEST_F(InputTest, WindowCallbacksPushEventsAndKeepThoseInstalledBefore) {
  if (!glfwInit()) GTEST_SKIP() << "no display";
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
  glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);  // input only: no graphics driver is loaded
  GLFWwindow* window = glfwCreateWindow(320, 240, "input test", nullptr, nullptr);
  if (!window) {
    glfwTerminate();
    GTEST_SKIP() << "no window";
  }
  // Static, because a GLFW callback is a plain function pointer: the lambda may not capture, but
  // it can use a static local.
  static int earlierCalls = 0;
  // The static keeps its value if the test is repeated in the same process.
  earlierCalls = 0;
  glfwSetKeyCallback(window, [](GLFWwindow*, int, int, int, int) { ++earlierCalls; });
  AttachGlfwInput(window);
  EXPECT_TRUE(PicoDesktopInput::attached());
  // Call what the window now has, as GLFW would for a key press.
  GLFWkeyfun installed = glfwSetKeyCallback(window, nullptr);
  // GLFW has no getter for a callback; setting one returns the previous one. So it is swapped out
  // for null and put straight back.
  glfwSetKeyCallback(window, installed);
  ASSERT_NE(installed, nullptr);
  installed(window, GLFW_KEY_ESCAPE, 0, GLFW_PRESS, 0);
  host.Step();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
  // The attached callback passed the key on to the one installed before it.
  EXPECT_EQ(earlierCalls, 1);
  // Detached while the window still exists, because the earlier callback is put back on it.
  DetachGlfwInput(window);
  EXPECT_FALSE(PicoDesktopInput::attached());
  GLFWkeyfun restored = glfwSetKeyCallback(window, nullptr);
  EXPECT_NE(restored, installed) << "detaching gives the window its earlier callback back";
  glfwDestroyWindow(window);
  glfwTerminate();
}
