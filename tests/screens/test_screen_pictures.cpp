// The start-up screens as a person sees them: each screen of the main road (splash, prepare screen,
// start scene) drawn offscreen through the real UI and renderer, probed where its widgets stand.
// Set ORV_RENDER_PNG_DIR to keep each picture as a PNG for a look.
#include <gtest/gtest.h>

#include <cstdlib>

#include "appstate/DefaultMediaAssetContainer.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
#include "scenes/MediaMesh.hpp"
#include "screens/PrepareStatusController.hpp"
#include "screens/RollingTextScript.hpp"
#include "offscreen_picture.hpp"
#include "test_startup_project.hpp"

namespace {

using namespace StartupTest;
using Engine::Vector2;
using Engine::Vector3;
using Orvanta::DefaultMediaAssetContainer;
using Orvanta::NavigationManager;

bool Near(const Pixel& p, const Engine::Color& c, int tolerance = 12) {
  return std::abs(p.r - static_cast<int>(c.r * 255.f)) <= tolerance && std::abs(p.g - static_cast<int>(c.g * 255.f)) <= tolerance &&
         std::abs(p.b - static_cast<int>(c.b * 255.f)) <= tolerance;
}

class ScreenPictures : public StartupFixture {
 protected:
  void SetUp() override { picture_.Start(); }
  void TearDown() override { picture_.Stop(); }

  // Draws the frame as the player does and reads it back; keeps it as screen_<name>.png on request.
  void Draw(const std::string& name) {
    picture_.Draw("screen_" + name);
    width_ = picture_.width;
    height_ = picture_.height;
  }
  Pixel At(int x, int y) const { return picture_.At(x, y); }

  // Where a world point lands in the picture (pixels from the bottom left): through the main
  // camera, or the head camera the renderer uses without one.
  Vector2 Project(const Vector3& world) const {
    const float aspect = static_cast<float>(width_) / static_cast<float>(height_);
    Engine::Matrix4x4 vp;
    if (const Engine::Camera* camera = Engine::Camera::main())
      vp = camera->ProjectionMatrix(aspect) * camera->WorldToCameraMatrix();
    else
      vp = glm::perspectiveLH_NO(90.f * Engine::Math::Deg2Rad, aspect, 0.01f, 1000.f);
    const Engine::Vector4 clip = vp * Engine::Vector4(world, 1.f);
    return {(clip.x / clip.w * 0.5f + 0.5f) * static_cast<float>(width_), (clip.y / clip.w * 0.5f + 0.5f) * static_cast<float>(height_)};
  }

  // The picture's box around a rectangle given in a transform's local units.
  struct Box {
    int x0, y0, x1, y1;
  };
  Box Frame(const Engine::Transform* t, const Engine::Rect& local) const {
    const Engine::Matrix4x4 m = t->localToWorldMatrix();
    const Vector2 a = Project(Vector3(m * Engine::Vector4(local.x, local.y, 0.f, 1.f)));
    const Vector2 b = Project(Vector3(m * Engine::Vector4(local.x + local.width, local.y + local.height, 0.f, 1.f)));
    return {static_cast<int>(std::min(a.x, b.x)), static_cast<int>(std::min(a.y, b.y)), static_cast<int>(std::max(a.x, b.x)),
            static_cast<int>(std::max(a.y, b.y))};
  }
  // Pixels inside the box near the colour.
  int CountNear(const Box& box, const Engine::Color& color, int tolerance = 40) const {
    int n = 0;
    for (int y = box.y0; y <= box.y1; ++y)
      for (int x = box.x0; x <= box.x1; ++x) n += Near(At(x, y), color, tolerance);
    return n;
  }
  // The rows of the box that hold at least one pixel near the colour.
  int RowsWith(const Box& box, const Engine::Color& color, int tolerance = 40) const {
    int rows = 0;
    for (int y = box.y0; y <= box.y1; ++y) {
      bool found = false;
      for (int x = box.x0; x <= box.x1 && !found; ++x) found = Near(At(x, y), color, tolerance);
      rows += found;
    }
    return rows;
  }
  // The text is drawn inside its measured bounds: some of its rows carry its colour, the band just
  // outside the bounds carries none of it.
  void ExpectTextDrawn(Engine::UI::Text* text) {
    ASSERT_NE(text, nullptr);
    ASSERT_FALSE(text->text.empty());
    const Box inside = Frame(text->transform(), text->textBounds());
    EXPECT_GT(inside.y1 - inside.y0, 4) << "\"" << text->text << "\" is too small to read";
    EXPECT_GE(RowsWith(inside, text->color), (inside.y1 - inside.y0) / 2) << "\"" << text->text << "\"";
    const Box above{inside.x0, inside.y1 + 3, inside.x1, inside.y1 + 8};
    const Box below{inside.x0, inside.y0 - 8, inside.x1, inside.y0 - 3};
    EXPECT_EQ(CountNear(above, text->color, 20) + CountNear(below, text->color, 20), 0) << "\"" << text->text << "\"";
  }
  // The view's corners show the backdrop: not black, the theme's dark colours.
  void ExpectBackdrop() {
    for (const auto& [x, y] : {std::pair{4, 4}, std::pair{width_ - 5, height_ - 5}, std::pair{width_ / 2, 4}}) {
      const Pixel p = At(x, y);
      EXPECT_GT(p.r + p.g + p.b, 3 * 25) << "at " << x << ", " << y;
      EXPECT_LT(p.r + p.g + p.b, 3 * 100) << "at " << x << ", " << y;
    }
  }

  template <class T>
  static T* Find(const char* objectName) {
    Engine::GameObject* go = Engine::GameObject::Find(objectName);
    return go ? go->GetComponent<T>() : nullptr;
  }

  OffscreenPicture picture_;
  int width_ = 0, height_ = 0;
};

TEST_F(ScreenPictures, SplashShowsTheLogoOverItsBarOnTheBackdrop) {
  StartPlayer();
  env.host().Step(20);
  ASSERT_EQ(Engine::SceneManager::activeSceneName(), NavigationManager::SCENE_SPLASH);
  Draw("splash");
  ExpectBackdrop();
  // The headset shows the logo in the world (the screen overlay is for phones).
  Engine::UI::Text* logo = nullptr;
  for (Engine::Transform* child : Engine::GameObject::Find("SplashCanvas")->transform()->children())
    if (auto* text = child->gameObject()->GetComponent<Engine::UI::Text>()) logo = text;
  ExpectTextDrawn(logo);
  EXPECT_EQ(logo->text, "Orvanta");
  auto* bar = Engine::GameObject::Find("LogoBar")->transformAs<Engine::RectTransform>();
  const Box barBox = Frame(bar, bar->rect());
  EXPECT_GT(CountNear(barBox, DefaultMediaAssetContainer::colorPrimary(), 30), (barBox.x1 - barBox.x0) / 2);

  // Phones show the screen overlay over everything: the theme's dark background, the logo in the
  // middle of the screen.
  Engine::GameObject* overlay = Find<Orvanta::SplashScript>("Splash")->overlayCanvasGO.Get();
  ASSERT_NE(overlay, nullptr);
  overlay->SetActive(true);
  Draw("splash_overlay");
  EXPECT_TRUE(Near(At(4, 4), DefaultMediaAssetContainer::colorDarkShade(), 3));
  EXPECT_TRUE(Near(At(width_ - 5, height_ - 5), DefaultMediaAssetContainer::colorDarkShade(), 3));
  const Box middle{width_ * 3 / 8, height_ * 3 / 8, width_ * 5 / 8, height_ * 5 / 8};
  EXPECT_GT(RowsWith(middle, DefaultMediaAssetContainer::colorLightShade()), height_ / 16) << "the logo's text";
  EXPECT_GT(CountNear(middle, DefaultMediaAssetContainer::colorPrimary(), 30), 20) << "the logo's bar";
}

TEST_F(ScreenPictures, PrepareScreenShowsItsLoadingTextAndTheProgressFill) {
  StartPlayer();
  ASSERT_TRUE(StepUntil([] { return Engine::SceneManager::activeSceneName() == NavigationManager::SCENE_PREPARE; }));
  auto* rolling = Find<Orvanta::RollingTextScript>("RollingText");
  ASSERT_NE(rolling, nullptr);
  // The loading story's text has slid in.
  ASSERT_TRUE(StepUntil([&] {
    const auto* group = rolling->gameObject()->GetComponent<Engine::CanvasGroup>();
    return group->alpha >= 1.f && !rolling->textComponent->text.empty();
  }, 600));
  auto* controller = Find<Orvanta::PrepareStatusController>("PrepareCanvas");
  ASSERT_NE(controller, nullptr);
  controller->SetEnableProgressObject(true);
  controller->SetProgressPercent(40.f);
  Draw("prepare");
  ExpectBackdrop();
  ExpectTextDrawn(rolling->textComponent.Get());
  EXPECT_NE(rolling->textComponent->text.find("Loading"), std::string::npos);
  ExpectTextDrawn(Find<Engine::UI::Text>("ProgressText"));
  EXPECT_EQ(Find<Engine::UI::Text>("ProgressText")->text, "40%");
  // The bar is filled from its left edge to 40 %; the rest shows its track.
  auto* bar = Engine::GameObject::Find("Progress")->transformAs<Engine::RectTransform>();
  const Box box = Frame(bar, bar->rect());
  const int y = (box.y0 + box.y1) / 2;
  const auto along = [&](float f) { return At(box.x0 + static_cast<int>(f * static_cast<float>(box.x1 - box.x0)), y); };
  EXPECT_TRUE(Near(along(0.1f), DefaultMediaAssetContainer::colorPrimary()));
  EXPECT_TRUE(Near(along(0.35f), DefaultMediaAssetContainer::colorPrimary()));
  EXPECT_TRUE(Near(along(0.45f), DefaultMediaAssetContainer::colorDarkShade()));
  EXPECT_TRUE(Near(along(0.9f), DefaultMediaAssetContainer::colorDarkShade()));
}

// The start project's media are stand-in files that do not decode, so the scene has its media mesh
// ready to draw but no picture on it.
TEST_F(ScreenPictures, StartSceneBuildsItsMediaMeshForTheRenderer) {
  StartPlayer();
  ASSERT_TRUE(StepUntilOpened());
  env.host().Step(2);
  const Orvanta::MediaMeshController* mesh = Orvanta::MediaMeshController::instance();
  ASSERT_NE(mesh, nullptr);
  const Orvanta::MediaRenderer* renderer = mesh->GetMainRenderer();
  ASSERT_NE(renderer, nullptr);
  ASSERT_TRUE(renderer->sharedMaterial);
  EXPECT_TRUE(renderer->isActiveAndEnabled());
  const auto* filter = renderer->gameObject()->GetComponent<Engine::MeshFilter>();
  ASSERT_NE(filter, nullptr);
  ASSERT_TRUE(filter->sharedMesh);
  EXPECT_GT(filter->sharedMesh->vertexCount(), 0);
  Draw("start");
}

}  // namespace
