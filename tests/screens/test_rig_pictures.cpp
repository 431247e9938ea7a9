// The user rig as a person at the window sees it: on the Pico profile the mouse (with Alt held)
// turns the view and the controller's cursor sits where the mouse points; on the no-VR profile a
// drag turns the view the other way, as a finger moves the picture. Drawn offscreen and probed; set
// ORV_RENDER_PNG_DIR to keep the pictures.
#include <gtest/gtest.h>

#include "appstate/DefaultMediaAssetContainer.hpp"
#include "engine/input/ScriptedInput.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/platform/PicoDesktopInput.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/Primitives.hpp"
#include "offscreen_picture.hpp"
#include "test_startup_project.hpp"
#include "xr/UserRigManager.hpp"
#include "xr/VRSystemManager.hpp"
#include "xr/input/RayInputReaction.hpp"
#include "xr/rig/RigMeshes.hpp"
#include "xr/tracking/Rotations.hpp"

namespace {

using namespace StartupTest;
using Engine::Vector2;
using Engine::Vector3;
using Orvanta::NavigationManager;

constexpr float kW = OffscreenPicture::kWidth, kH = OffscreenPicture::kHeight;
constexpr Engine::Color kMarker{0.f, 1.f, 0.f, 1.f};

class RigPictures : public StartupFixture {
 protected:
  void SetUp() override {
    picture_.Start();
    Engine::Input::PushEvent(Engine::InputEvent::ScreenResize({kW, kH}));
  }
  void TearDown() override {
    Engine::Platform::PicoDesktopInput::Detach();
    Engine::Input::SetMouseAsTouch(false);
    picture_.Stop();
  }

  // The mean column of the marker's pixels, -1 without any.
  float MarkerColumn() const {
    double sum = 0;
    int n = 0;
    for (int y = 0; y < picture_.height; ++y)
      for (int x = 0; x < picture_.width; ++x) {
        const Pixel p = picture_.At(x, y);
        if (p.g > 200 && p.r < 60 && p.b < 60) {
          sum += x;
          ++n;
        }
      }
    return n > 20 ? static_cast<float>(sum / n) : -1.f;
  }

  // The mean column of the logo's pixels (the splash's light text), -1 without any.
  float LogoColumn() const {
    const Engine::Color c = Orvanta::DefaultMediaAssetContainer::colorLightShade();
    double sum = 0;
    int n = 0;
    for (int y = 0; y < picture_.height; ++y)
      for (int x = 0; x < picture_.width; ++x) {
        const Pixel p = picture_.At(x, y);
        if (std::abs(p.r - c.r * 255) < 20 && std::abs(p.g - c.g * 255) < 20 && std::abs(p.b - c.b * 255) < 20) {
          sum += x;
          ++n;
        }
      }
    return n > 50 ? static_cast<float>(sum / n) : -1.f;
  }

  OffscreenPicture picture_;
};

TEST_F(RigPictures, OnThePicoProfileTheMouseTurnsTheViewAndTheControllerCursorSitsUnderIt) {
  Engine::Platform::PicoDesktopInput::Attach({});
  StartPlayer();
  env.host().Step(20);
  ASSERT_EQ(Engine::SceneManager::activeSceneName(), NavigationManager::SCENE_SPLASH);
  ASSERT_NE(Orvanta::UserRigManager::GetActiveCamera(), nullptr);
  picture_.Draw("rig_pico_ahead");
  const float ahead = LogoColumn();
  EXPECT_NEAR(ahead, kW / 2, 10);

  // Alt held, the mouse 100 pixels to the right: the view turns right, the logo moves left.
  Engine::ScriptedInput script;
  const std::int64_t f = Engine::Time::frameCount();
  script.MoveMouse(f + 1, {kW / 2, kH / 2}).KeyDown(f + 2, Engine::KeyCode::LeftAlt).MoveMouse(f + 3, {kW / 2 + 100, kH / 2});
  script.KeyUp(f + 4, Engine::KeyCode::LeftAlt);
  env.host().Step(6);
  picture_.Draw("rig_pico_turned");
  const float turned = LogoColumn();
  EXPECT_LT(turned, ahead - 60) << "the logo moved left";
  const float fov = Orvanta::UserRigManager::GetActiveCamera()->fieldOfView;
  EXPECT_NEAR(Orvanta::UserRigManager::GetActiveCameraRotation().y, 100 * fov / kH, 0.05) << "a pixel turns by fov / height";

  // A target to the lower left of the view's centre: with the mouse on it the controller's cursor
  // shows there (auto-hide lets it show near a target).
  Engine::GameObject* board = Engine::GameObject::Create("Board");
  Engine::Camera* camera = Orvanta::UserRigManager::GetActiveCamera();
  const Vector3 at = camera->transform()->position() + camera->transform()->rotation() * Vector3(-0.5f, -0.3f, 2.f);
  board->transform()->SetPosition(at);
  board->transform()->SetRotation(camera->transform()->rotation());
  board->AddComponent<Engine::MeshFilter>()->sharedMesh = Engine::Primitives::CreateQuad(0.6f, 0.6f);
  auto* renderer = board->AddComponent<Engine::MeshRenderer>();
  renderer->sharedMaterial = std::make_shared<Engine::Material>("Unlit/Color");
  renderer->sharedMaterial->SetColor("_Color", Engine::Color(0.6f, 0.1f, 0.1f));
  renderer->sharedMaterial->cull = Engine::CullMode::Off;
  board->AddComponent<Engine::BoxCollider>()->size = {0.6f, 0.6f, 0.02f};
  board->AddComponent<Orvanta::RayInputReaction>();
  const Engine::Vector4 clip = camera->ProjectionMatrix(kW / kH) * camera->WorldToCameraMatrix() * Engine::Vector4(at, 1.f);
  const Vector2 mouse((clip.x / clip.w * 0.5f + 0.5f) * kW, (clip.y / clip.w * 0.5f + 0.5f) * kH);
  script.MoveMouse(Engine::Time::frameCount() + 1, mouse);
  env.host().Step(45);
  picture_.Draw("rig_pico_cursor");
  const Pixel dot = picture_.At(static_cast<int>(mouse.x), static_cast<int>(mouse.y));
  EXPECT_GT(dot.r + dot.g + dot.b, 3 * 200) << "the cursor's white dot under the mouse";
  const Pixel beside = picture_.At(static_cast<int>(mouse.x) + 20, static_cast<int>(mouse.y));
  EXPECT_LT(beside.r + beside.g + beside.b, 3 * 100) << "the board beside it";
}

TEST_F(RigPictures, OnTheNoVRProfileADragToTheRightTurnsTheViewLeft) {
  Engine::Application::profile().xrSystem = "NoneVR";
  Engine::Application::profile().dpi = 160;
  Orvanta::VRSystemManager::ResetForTests();
  Engine::Input::SetMouseAsTouch(true);
  StartPlayer();
  ASSERT_TRUE(StepUntil([] { return Engine::SceneManager::activeSceneName() == NavigationManager::SCENE_PREPARE; }));
  env.host().Step(2);
  // A green marker ahead and above the prepare screen's texts.
  Engine::GameObject* marker = Engine::GameObject::Create("Marker");
  marker->transform()->SetPosition({0.f, 0.8f, 3.f});
  marker->AddComponent<Engine::MeshFilter>()->sharedMesh = Orvanta::RigMeshes::Box({0.3f, 0.3f, 0.3f});
  marker->AddComponent<Engine::MeshRenderer>()->sharedMaterial = Orvanta::RigMeshes::ColorMaterial(kMarker, true);
  env.host().Step(1);
  picture_.Draw("rig_novr_ahead");
  const float ahead = MarkerColumn();
  EXPECT_NEAR(ahead, kW / 2, 3);

  Engine::ScriptedInput script;
  script.Drag(Engine::Time::frameCount() + 1, {kW / 2, kH / 2}, {kW / 2 + 120, kH / 2}, 8);
  env.host().Step(12);
  picture_.Draw("rig_novr_dragged");
  const float dragged = MarkerColumn();
  EXPECT_GT(dragged, ahead + 40) << "the picture follows the finger: the view turned left";
  EXPECT_LT(Orvanta::Rotations::Signed(Orvanta::UserRigManager::GetActiveCameraRotation().y), -5.f);
}

}  // namespace
