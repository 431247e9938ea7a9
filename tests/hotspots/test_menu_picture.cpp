// The mesh menu drawn offscreen by the real renderer: a page of six covers in two rows of three
// with their texts and buttons, and the slider's dots below them. Set ORV_RENDER_PNG_DIR to keep
// the picture as menu_page.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Camera.hpp"
#include "engine/render/Offscreen.hpp"
#include "engine/render/RenderHost.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/ui/UIDrawList.hpp"
#include "hotspots/menu/MenuMeshViews.hpp"
#include "hotspots/menu/MenuTemplates.hpp"
#include "tests/hotspots/MenuTestSupport.hpp"

namespace OrvantaTest {
namespace {

using Orvanta::MenuBoxMeshView;
using Orvanta::SceneMenuDataModel;

class MenuPicture : public MenuCatalogueFixture {
 protected:
  static constexpr int kWidth = 640, kHeight = 360;
  void SetUp() override {
    MenuCatalogueFixture::SetUp();
    ::setenv("LP_NUM_THREADS", "0", 0);
    std::string error;
    context = Engine::OffscreenContext::Create(kWidth, kHeight, &error);
    ASSERT_TRUE(context) << error;
    context->MakeCurrent();
    renderer = std::make_unique<Engine::Renderer>();
  }
  void TearDown() override {
    if (context) context->MakeCurrent();
    renderer.reset();
    context.reset();
    MenuCatalogueFixture::TearDown();
  }
  void Draw(const std::string& name) {
    context->MakeCurrent();
    int w = 0, h = 0;
    context->BindTarget(w, h);
    std::vector<Engine::UICanvasDrawList> canvases;
    Engine::BuildUIDrawLists(canvases);
    renderer->DrawFrame(w, h, canvases);
    ASSERT_TRUE(context->ReadPixels(pixels, width, height));
    if (const char* dir = std::getenv("ORV_RENDER_PNG_DIR")) Engine::WritePng(std::string(dir) + "/" + name + ".png", pixels, width, height);
  }
  // The pixel at (x, y) counted from the top left (the read-back rows run bottom up).
  std::array<int, 3> At(int x, int y) const {
    const std::uint8_t* p = &pixels[(static_cast<std::size_t>(height - 1 - y) * width + x) * 4];
    return {p[0], p[1], p[2]};
  }

  std::unique_ptr<Engine::OffscreenContext> context;
  std::unique_ptr<Engine::Renderer> renderer;
  std::vector<std::uint8_t> pixels;
  int width = 0, height = 0;
};

TEST_F(MenuPicture, APageShowsTwoRowsOfCoversAboveTheSlider) {
  DocShape doc;
  SceneMenuDataModel menu;
  for (int id = 1; id <= 8; ++id) {
    Serve(id, 1000);
    doc.scenes.push_back({id, {id}});
    menu.richMenuArray.emplace_back(id, "Scene " + std::to_string(id));
    menu.richMenuArray.back().subtitle = "A place";
  }
  Merge(doc);
  data().userSettingData->SetEnableStreaming(true);
  auto* camera = Engine::GameObject::Create("Camera")->AddComponent<Engine::Camera>();
  camera->backgroundColor = {0.3f, 0.5f, 0.7f, 1.f};
  camera->fieldOfView = 60.f;
  auto* view = Orvanta::MenuTemplates::MeshMenuView()->Instantiate(nullptr)->GetComponent<MenuBoxMeshView>();
  view->transform()->SetLocalPosition({0, 0.6f, 9.f});
  bool done = false;
  view->StartTask([](MenuBoxMeshView* v, SceneMenuDataModel m, bool* flag) -> Engine::Task {
    co_await v->LoadMenu(std::move(m));
    *flag = true;
  }(view, menu, &done));
  ASSERT_TRUE(world.host.StepUntil([&] { return done; }, 200));
  world.host.Step(60);
  Draw("menu_page");
  // The covers' dark shade where the cells are, the background between the rows and around them.
  const auto background = At(5, 5);
  EXPECT_NEAR(background[2], 179, 2);  // the camera's background
  // Each cover's upper part (above its buttons) in the theme's dark shade, not the background.
  for (const int column : {-1, 0, 1}) {
    for (const int row : {0, 1}) {
      const auto cover = At(kWidth / 2 + column * 117, row == 0 ? 100 : 168);
      EXPECT_LT(cover[2], 60) << column << "," << row;
    }
  }
  // Between the rows: the background.
  EXPECT_NEAR(At(kWidth / 2, 158)[2], 179, 2);
}

}  // namespace
}  // namespace OrvantaTest
