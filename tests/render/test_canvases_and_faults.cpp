// Canvases as the renderer draws them (world canvases among transparent objects, screen overlays
// on top, clip rectangles, glyph coverage, vertex alpha) and bad input that must not stop a frame.
#include <cstdlib>

#include "RenderTestSupport.hpp"
#include "engine/Application.hpp"
#include "engine/Loop.hpp"
#include "engine/media/ImageDecode.hpp"
#include "engine/render/Primitives.hpp"
#include "tests/support/TestFiles.hpp"

namespace OrvantaTest {
namespace {

using Engine::Color;
using Engine::Color32;
using Engine::Texture2D;
using Engine::UICanvasDrawList;
using Engine::UIDrawItem;
using Engine::Vector3;

// A rectangle in canvas units with one vertex colour and uv over the whole rectangle.
std::shared_ptr<Engine::Mesh> RectMesh(float x0, float y0, float x1, float y1, Color32 color) {
  auto mesh = std::make_shared<Engine::Mesh>();
  const Vector3 v[] = {{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}};
  const Engine::Vector2 uv[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  const Color32 c[] = {color, color, color, color};
  const int t[] = {0, 1, 2, 0, 2, 3};
  mesh->SetVertices(v);
  mesh->SetUVs(uv);
  mesh->SetColors(c);
  mesh->SetTriangles(t);
  return mesh;
}

Engine::MaterialPtr UIMaterial(const char* shader = "UI/Default") { return std::make_shared<Engine::Material>(shader); }

// A world canvas of 100 x 100 units, one metre wide, centred 1 m ahead (it fills the middle of a
// 90-degree view: canvas x 0..100 spans the target from 1/4 to 3/4).
UICanvasDrawList WorldCanvas() {
  UICanvasDrawList list;
  list.screenOverlay = false;
  list.canvasToWorld = glm::translate(Engine::Matrix4x4(1.f), Vector3(-0.5f, -0.5f, 1.f)) *
                       glm::scale(Engine::Matrix4x4(1.f), Vector3(0.01f));
  return list;
}

class CanvasTest : public RenderTest {};

TEST_F(CanvasTest, WorldCanvasDrawsItsItemsClippedAndSortedWithTransparentObjects) {
  AddCamera(90.f)->backgroundColor = {0, 0, 0, 1};
  std::vector<UICanvasDrawList> canvases{WorldCanvas()};
  UIDrawItem item;
  item.mesh = RectMesh(0, 0, 100, 100, {255, 255, 0, 255});
  item.material = UIMaterial();
  item.clip = true;
  item.clipRect = {0, 0, 50, 100};  // the left half only
  canvases[0].items.push_back(item);
  Draw(canvases);
  EXPECT_TRUE(Near(Probe(0.4f, 0.5f), {255, 255, 0, 255})) << "inside the clip rectangle";
  EXPECT_TRUE(Near(Probe(0.6f, 0.5f), {0, 0, 0, 255})) << "outside the clip rectangle";
  EXPECT_TRUE(Near(Probe(0.1f, 0.5f), {0, 0, 0, 255})) << "outside the canvas";

  // A transparent quad nearer the camera, in an earlier sorting layer: the canvas (in a later
  // layer) is drawn after it, so it shows in front.
  Engine::SortingLayer::SetLayers({"Default", "UI"});
  auto glass = std::make_shared<Engine::Material>("Unlit/Color");
  glass->SetColor("_Color", {0, 0, 1, 1});
  glass->renderQueue = Engine::RenderQueue::Transparent;
  glass->blend = Engine::BlendMode::Alpha;
  glass->depthWrite = false;
  AddRenderer(Engine::Primitives::CreateQuad(4, 4), glass, {0, 0, 0.5f});
  canvases[0].sortingLayer = Engine::SortingLayer::NameToValue("UI");
  Draw(canvases);
  EXPECT_TRUE(Near(Probe(0.4f, 0.5f), {255, 255, 0, 255}));
  EXPECT_TRUE(Near(Probe(0.6f, 0.5f), {0, 0, 255, 255}));
  canvases[0].sortingLayer = 0;
  Engine::SortingLayer::SetLayers({});
}

TEST_F(CanvasTest, OverlaysDrawOnTopInDevicePixelsAndTextTakesCoverageFromItsAtlas) {
  AddCamera(90.f);
  AddRenderer(Engine::Primitives::CreateQuad(10, 10), ColorMaterial({0, 0, 1, 1}), {0, 0, 0.5f});
  const auto& device = Engine::Application::profile();
  const float w = static_cast<float>(device.screenWidth), h = static_cast<float>(device.screenHeight);

  // Glyph atlas: full coverage in its left half, none in the right.
  auto atlas = std::make_shared<Texture2D>(8, 8, Engine::TextureFormat::R8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) atlas->pixels()[y * 8 + x] = x < 4 ? 255 : 0;
  atlas->filterMode = Engine::FilterMode::Point;
  atlas->MarkChanged();

  UICanvasDrawList overlay;  // screen pixels of the device
  UIDrawItem image;
  image.mesh = RectMesh(0, 0, w / 2, h / 2, {255, 0, 0, 255});  // the lower left quarter
  image.material = UIMaterial();
  overlay.items.push_back(image);
  UIDrawItem text;
  text.mesh = RectMesh(w / 2, h / 2, w, h, {0, 255, 0, 255});  // the upper right quarter
  text.material = UIMaterial("UI/Text");
  text.texture = atlas;
  overlay.items.push_back(text);
  UIDrawItem faded;  // what a canvas group at alpha 0 leaves: vertex alpha 0
  faded.mesh = RectMesh(0, h / 2, w / 2, h, {255, 255, 255, 0});
  faded.material = UIMaterial();
  overlay.items.push_back(faded);

  Draw({overlay});
  EXPECT_TRUE(Near(Probe(0.25f, 0.25f), {255, 0, 0, 255})) << "an overlay is drawn over the nearer object";
  EXPECT_TRUE(Near(Probe(0.6f, 0.75f), {0, 255, 0, 255})) << "glyph coverage";
  EXPECT_TRUE(Near(Probe(0.9f, 0.75f), {0, 0, 255, 255})) << "no coverage: the scene shows through";
  EXPECT_TRUE(Near(Probe(0.25f, 0.75f), {0, 0, 255, 255})) << "alpha 0 draws nothing";
}

class FaultTest : public RenderTest {};

TEST_F(FaultTest, MissingShadersAndRefusedTexturesSkipTheirItemsWithOneErrorEach) {
  ErrorLog log;
  AddCamera(90.f);
  AddRenderer(Engine::Primitives::CreateQuad(1, 10), std::make_shared<Engine::Material>("Nope/Missing"), {-0.5f, 0, 1});
  auto big = std::make_shared<Texture2D>(64, 8);
  big->name = "big";
  AddRenderer(Engine::Primitives::CreateQuad(1, 10), TextureMaterial(big), {0.5f, 0, 1});
  auto broken = std::make_shared<Texture2D>(4, 4);
  broken->name = "broken";
  broken->pixels().resize(5);  // not what 4 x 4 RGBA needs
  AddRenderer(Engine::Primitives::CreateQuad(0.2f, 0.2f), TextureMaterial(broken), {0, 0.8f, 1});
  AddRenderer(Engine::Primitives::CreateQuad(0.2f, 0.2f), ColorMaterial({0, 1, 0, 1}), {0, -0.5f, 1});

  const int previous = Engine::Application::profile().maxTextureSize;
  Engine::Application::profile().maxTextureSize = 32;
  for (int i = 0; i < 3; ++i) Draw();
  Engine::Application::profile().maxTextureSize = previous;

  EXPECT_EQ(log.Count("\"Nope/Missing\" not found"), 1);
  EXPECT_EQ(log.Count("\"big\" (64x8) is larger than the device's largest texture size 32"), 1);
  EXPECT_EQ(log.Count("\"broken\""), 1);
  EXPECT_EQ(log.errors.size(), 3u);
  EXPECT_EQ(renderer->stats().textureUploads, 0) << "refused textures are never uploaded";
  EXPECT_EQ(renderer->stats().skippedItems, 9);
  EXPECT_TRUE(Near(Probe(0.5f, 0.25f), {0, 255, 0, 255})) << "the frame goes on";
  EXPECT_TRUE(Near(Probe(0.25f, 0.5f), {0, 0, 0, 255}));
  EXPECT_TRUE(Near(Probe(0.75f, 0.5f), {0, 0, 0, 255}));

  // Within the limit, the same texture is uploaded once it changes.
  Engine::Application::profile().maxTextureSize = 64;
  for (int x = 0; x < 64; ++x)
    for (int y = 0; y < 8; ++y) big->SetPixel(x, y, {1, 1, 1, 1});
  big->MarkChanged();
  Draw();
  Engine::Application::profile().maxTextureSize = previous;
  EXPECT_EQ(renderer->stats().textureUploads, 1);
  EXPECT_TRUE(Near(Probe(0.75f, 0.5f), {255, 255, 255, 255}));
}

// The host in the frame loop: screenshots at a frame, and a window without a display.
class HostTest : public ::testing::Test {
 protected:
  void TearDown() override { Engine::RenderHost::Stop(); }
  Engine::TestHost host;
};

TEST_F(HostTest, ScreenshotOfTheFrameAskedForIsWrittenAsPng) {
  TempFolder folder;
  std::string error;
  ASSERT_TRUE(Engine::RenderHost::Start({.window = false, .width = 40, .height = 30}, &error)) << error;
  auto* cameraObject = Engine::GameObject::Create("Camera");
  cameraObject->AddComponent<Engine::Camera>()->backgroundColor = {1, 0, 0, 1};
  std::vector<std::string> written;
  auto token = Engine::RenderHost::screenshotWritten().Subscribe([&](const std::string& p, bool ok) {
    if (ok) written.push_back(p);
  });
  const std::string file = (folder / "shot.png").string();
  Engine::RenderHost::RequestScreenshot(file, 3);
  host.Step(2);
  EXPECT_TRUE(written.empty());
  cameraObject->GetComponent<Engine::Camera>()->backgroundColor = {0, 0, 1, 1};
  host.Step(2);
  Engine::RenderHost::screenshotWritten().Unsubscribe(token);
  ASSERT_EQ(written, std::vector<std::string>{file});
  Engine::TexturePtr image = Engine::DecodeImageFile(file);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width(), 40);
  EXPECT_EQ(image->height(), 30);
  EXPECT_EQ(image->GetPixel(5, 5), Color(0, 0, 1, 1));
}

TEST_F(HostTest, WindowWithoutDisplayFailsWithAReasonAndOffscreenStillWorks) {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const std::string savedDisplay = display ? display : "", savedWayland = wayland ? wayland : "";
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  std::string error;
  EXPECT_FALSE(Engine::RenderHost::Start({.window = true}, &error));
  EXPECT_NE(error.find("no display"), std::string::npos) << error;
  EXPECT_FALSE(Engine::RenderHost::running());
  EXPECT_TRUE(Engine::RenderHost::Start({.window = false, .width = 8, .height = 8}, &error)) << error;
  if (display) setenv("DISPLAY", savedDisplay.c_str(), 1);
  if (wayland) setenv("WAYLAND_DISPLAY", savedWayland.c_str(), 1);
}

}  // namespace
}  // namespace OrvantaTest
