/*
 * Translates the window's mouse and keyboard into PicoSdk calls each time Input raises
 * frameProcessed. Attach copies the SDK's current head angles and subscribes Feed; Feed compares
 * the inputs with the values remembered in one shared FeedState and writes the differences; Detach
 * unsubscribes and releases what is still held. Yaw and pitch are kept here and not read back
 * while attached, so a head rotation set directly on the SDK is replaced at the next mouse turn
 * unless it goes through SetYawPitch.
 */
#include "engine/platform/PicoDesktopInput.hpp"

#include <algorithm>
#include <cmath>

#include "engine/input/Input.hpp"
#include "engine/platform/PicoSdk.hpp"

namespace Engine::Platform {
namespace {

// Short of 90 degrees, where yaw and roll turn about the same axis and the angles Attach reads
// back would be ambiguous.
constexpr float kPitchLimit = 89.f;
constexpr const char* kBackKey = "Escape";

struct FeedState {
  PicoDesktopInputSettings settings;
  EventToken token = 0;
  float yaw = 0, pitch = 0;
  bool turning = false;  // the turn gesture was on last frame
  bool back = false;
  bool trigger = false;
  Vector2 lastCursor{-1, -1};
  Vector2 lastScreen{0, 0};
  Quaternion lastHead{1, 0, 0, 0};
};

FeedState& F() {
  static FeedState* s = new FeedState();
  return *s;
}

void WriteHead(FeedState& f) {
  // The position is read and passed back unchanged, so only the rotation is replaced, with roll 0.
  PicoSdk::SetHeadPose(PicoSdk::headPosition(), Math::Euler(f.pitch, f.yaw, 0.f));
}

void Feed() {
  FeedState& f = F();
  // Head: the view follows the mouse while the turn gesture lasts (not in the frame it starts,
  // whose movement brought the cursor to where the gesture began).
  const bool turning = Input::GetMouseButton(1) || Input::GetKey(KeyCode::LeftAlt) || Input::GetKey(KeyCode::RightAlt);
  const Vector2 screen = Input::screenSize();
  const Vector2 delta = Input::mousePositionDelta();
  if (turning && f.turning && (delta.x != 0 || delta.y != 0)) {
    // With a 90 degree view on a screen 900 pixels high, one pixel is 0.1 degrees, so 50 pixels
    // turn the head by 5. The max avoids a division by zero while the screen has no height.
    const float perPixel = f.settings.degreesPerPixel > 0 ? f.settings.degreesPerPixel
                                                          : f.settings.verticalFovDegrees / std::max(1.f, screen.y);
    // fmod keeps the sign: 350 + 20 gives 10, and -350 - 20 gives -10.
    f.yaw = std::fmod(f.yaw + delta.x * perPixel, 360.f);
    f.pitch = Math::Clamp(f.pitch - delta.y * perPixel, -kPitchLimit, kPitchLimit);
    WriteHead(f);
  }
  f.turning = turning;

  // Trigger of controller 0.
  const bool trigger = Input::GetMouseButton(0);
  // Compared with the last mouse state, not with the SDK, so a trigger set by a script stays until
  // the button changes.
  if (trigger != f.trigger) {
    f.trigger = trigger;
    PicoSdk::SetControllerKey(0, PicoSdk::KeyTrigger, trigger);
  }

  // Back.
  const bool back = Input::GetKey(KeyCode::Escape) || Input::GetKey(KeyCode::Backspace);
  if (back != f.back) {
    f.back = back;
    PicoSdk::SetKey(kBackKey, back);
  }

  // Controller ray through the cursor, when the cursor, the screen or the head moved.
  const Vector2 cursor(Input::mousePosition());
  const Quaternion head = PicoSdk::headRotation();
  // The ray starts in the head's frame, so a turned head moves it even under a resting cursor.
  // This runs after the head step and picks up a turn made in the same frame.
  if (cursor != f.lastCursor || screen != f.lastScreen || head != f.lastHead) {
    f.lastCursor = cursor;
    f.lastScreen = screen;
    f.lastHead = head;
    PicoSdk::SetControllerRayFromScreen(0, cursor, screen, f.settings.verticalFovDegrees);
  }
}

}  // namespace

void PicoDesktopInput::Attach(const PicoDesktopInputSettings& settings) {
  FeedState& f = F();
  f.settings = settings;
  // When already attached, a second call replaces the settings and leaves the subscription, the
  // angles and the controller connection alone.
  if (f.token) return;
  f.turning = f.back = f.trigger = false;
  f.lastCursor = {-1, -1};
  const Vector3 e = Math::EulerAngles(PicoSdk::headRotation());
  f.yaw = e.y;
  // Brings an angle above 180 to its negative equal first: 350 becomes -10, where the clamp alone
  // would make it 89.
  f.pitch = Math::Clamp(e.x > 180.f ? e.x - 360.f : e.x, -kPitchLimit, kPitchLimit);
  f.token = Input::frameProcessed().Subscribe(Feed);
  if (settings.connectController) PicoSdk::SetControllerConnectionState(0, PicoSdk::ControllerConnected);
}

void PicoDesktopInput::Detach() {
  FeedState& f = F();
  if (!f.token) return;
  Input::frameProcessed().Unsubscribe(f.token);
  f.token = 0;
  // Nothing stays pressed.
  if (f.trigger) PicoSdk::SetControllerKey(0, PicoSdk::KeyTrigger, false);
  if (f.back) PicoSdk::SetKey(kBackKey, false);
  f.trigger = f.back = f.turning = false;
}

bool PicoDesktopInput::attached() { return F().token != 0; }

void PicoDesktopInput::SetVerticalFov(float degrees) {
  // Values outside the open range 0 to 180 are ignored and the former angle stays.
  if (degrees > 0 && degrees < 180) F().settings.verticalFovDegrees = degrees;
}

const PicoDesktopInputSettings& PicoDesktopInput::settings() { return F().settings; }

float PicoDesktopInput::yaw() { return F().yaw; }
float PicoDesktopInput::pitch() { return F().pitch; }

void PicoDesktopInput::SetYawPitch(float yawDegrees, float pitchDegrees) {
  FeedState& f = F();
  f.yaw = std::fmod(yawDegrees, 360.f);
  f.pitch = Math::Clamp(pitchDegrees, -kPitchLimit, kPitchLimit);
  WriteHead(f);
}

}  // namespace Engine::Platform
