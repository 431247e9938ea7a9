// What the renderer draws, probed at known view directions: the media sphere from inside, the 3x2
// layout cube, stereo halves per eye, sorting layers and orders, texture and mesh changes.
#include "RenderTestSupport.hpp"
#include "engine/World.hpp"
#include "engine/render/Primitives.hpp"
#include "foundation/mesh/DynamicUVSphere.hpp"

namespace OrvantaTest {
namespace {

using Engine::Color;
using Engine::Texture2D;
using Engine::TextureFormat;
using Engine::Vector3;

// An equirectangular texture whose red channel is the column and green channel twice the row:
// at texture coordinate (u, v) it reads (256 u, 256 v).
Engine::TexturePtr CoordinateTexture() {
  auto t = std::make_shared<Texture2D>(256, 128);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 256; ++x) {
      std::uint8_t* p = &t->pixels()[(static_cast<std::size_t>(y) * 256 + x) * 4];
      p[0] = static_cast<std::uint8_t>(x);
      p[1] = static_cast<std::uint8_t>(y * 2);
      p[2] = 0;
      p[3] = 255;
    }
  t->filterMode = Engine::FilterMode::Point;
  t->MarkChanged();
  return t;
}

class SphereTest : public RenderTest {};

TEST_F(SphereTest, InsideViewShowsTheLongitudeAndLatitudeTheCameraFaces) {
  auto* sphereObject = Engine::GameObject::Create("Sphere");
  auto* generator = sphereObject->AddComponent<ZemkoLib::DynamicUVSphere>();
  generator->radius = 5.f;
  auto mesh = generator->GenerateMesh();
  ASSERT_GT(mesh->vertexCount(), 0);
  AddRenderer(mesh, TextureMaterial(CoordinateTexture()));
  Engine::Camera* camera = AddCamera(60.f);

  struct Case {
    Vector3 euler;      // camera rotation
    float longitude;    // degrees, positive to the right
    float latitude;     // degrees, positive up
  };
  // Left-handed, y up: a positive yaw turns right (towards +x, positive longitude); a negative
  // pitch about x looks up.
  const Case cases[] = {{{0, 0, 0}, 0, 0}, {{0, 90, 0}, 90, 0}, {{0, -90, 0}, -90, 0},
                        {{0, 180, 0}, 180, 0}, {{-45, 0, 0}, 0, 45}, {{30, 0, 0}, 0, -30}};
  for (const Case& c : cases) {
    camera->transform()->SetLocalEulerAngles(c.euler);
    Draw();
    float u = (c.longitude + 180.f) / 360.f;
    if (u >= 1.f) u -= 1.f;
    const float v = (c.latitude + 90.f) / 180.f;
    const Rgba centre = Probe(0.5f, 0.5f);
    // At longitude 180 the seam lies at the centre: either side of it is right.
    const int r = centre.r > 200 && u < 0.05f ? centre.r - 256 : centre.r;
    EXPECT_NEAR(r, 256.f * u, 4.f) << "yaw " << c.euler.y << " pitch " << c.euler.x;
    EXPECT_NEAR(centre.g, 256.f * v, 4.f) << "yaw " << c.euler.y << " pitch " << c.euler.x;
  }
  // Seen from inside, longitude grows to the right and latitude upwards (the picture is not mirrored).
  camera->transform()->SetLocalEulerAngles({0, 0, 0});
  Draw();
  EXPECT_GT(Probe(0.8f, 0.5f).r, Probe(0.2f, 0.5f).r);
  EXPECT_GT(Probe(0.5f, 0.8f).g, Probe(0.5f, 0.2f).g);
}

// A 3x2 layout: tile i has green 40 i + 20; red marks each tile's right half and blue its top half.
Engine::TexturePtr LayoutTexture() {
  const int tile = 16;
  auto t = std::make_shared<Texture2D>(3 * tile, 2 * tile);
  for (int y = 0; y < 2 * tile; ++y)
    for (int x = 0; x < 3 * tile; ++x) {
      const int column = x / tile, row = y / tile;
      const int index = (1 - row) * 3 + column;  // top row first
      std::uint8_t* p = &t->pixels()[(static_cast<std::size_t>(y) * 3 * tile + x) * 4];
      p[0] = (x % tile) >= tile / 2 ? 255 : 0;
      p[1] = static_cast<std::uint8_t>(40 * index + 20);
      p[2] = (y % tile) >= tile / 2 ? 255 : 0;
      p[3] = 255;
    }
  t->filterMode = Engine::FilterMode::Point;
  t->wrapMode = Engine::TextureWrapMode::Clamp;
  t->MarkChanged();
  return t;
}

TEST_F(SphereTest, LayoutCubeShowsEachFaceWhereItBelongsAndUpright) {
  AddRenderer(Engine::Primitives::CreateLayoutCube(4.f), TextureMaterial(LayoutTexture()));
  Engine::Camera* camera = AddCamera(90.f);
  struct Case {
    const char* face;
    Vector3 euler;
    int tile;  // top row: left, front, right; bottom row: down, back, up
  };
  const Case cases[] = {{"left", {0, -90, 0}, 0}, {"front", {0, 0, 0}, 1}, {"right", {0, 90, 0}, 2},
                        {"down", {90, 0, 0}, 3},  {"back", {0, 180, 0}, 4}, {"up", {-90, 0, 0}, 5}};
  for (const Case& c : cases) {
    camera->transform()->SetLocalEulerAngles(c.euler);
    Draw();
    const int green = 40 * c.tile + 20;
    EXPECT_TRUE(Near(Probe(0.7f, 0.7f), {255, green, 255, 255})) << c.face << ", upper right";
    EXPECT_TRUE(Near(Probe(0.3f, 0.3f), {0, green, 0, 255})) << c.face << ", lower left";
    EXPECT_TRUE(Near(Probe(0.3f, 0.7f), {0, green, 255, 255})) << c.face << ", upper left";
  }
}

// Top half red, bottom half blue; left half of each row more green than the right.
Engine::TexturePtr StereoTexture(bool topBottom) {
  auto t = std::make_shared<Texture2D>(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool first = topBottom ? y >= 4 : x < 4;  // the left eye's half
      t->SetPixel(x, y, first ? Color(1, 0, 0) : Color(0, 0, 1));
    }
  t->filterMode = Engine::FilterMode::Point;
  t->wrapMode = Engine::TextureWrapMode::Clamp;
  return t;
}

class StereoTest : public RenderTest {};

TEST_F(StereoTest, EachEyeSeesItsHalfOfTopBottomAndLeftRightMedia) {
  struct Case {
    const char* name;
    int mode;
  };
  for (const Case& c : {Case{"top-bottom", 1}, Case{"left-right", 2}}) {
    Engine::World::Get().Reset();  // the objects of the last case go
    auto material = TextureMaterial(StereoTexture(c.mode == 1));
    material->SetInt("_StereoMode", c.mode);
    AddRenderer(Engine::Primitives::CreateQuad(20.f, 20.f), material, {0, 0, 2});
    AddCamera(90.f);

    renderer->settings.stereo = true;
    Draw();
    EXPECT_TRUE(Near(Probe(0.25f, 0.5f), {255, 0, 0, 255})) << c.name << ": left eye";
    EXPECT_TRUE(Near(Probe(0.75f, 0.5f), {0, 0, 255, 255})) << c.name << ": right eye";
    EXPECT_TRUE(Near(Probe(0.05f, 0.5f), {255, 0, 0, 255})) << c.name << ": left eye, near its edge";
    EXPECT_TRUE(Near(Probe(0.95f, 0.5f), {0, 0, 255, 255})) << c.name << ": right eye, near its edge";

    renderer->settings.stereo = false;
    Draw();
    EXPECT_TRUE(Near(Probe(0.5f, 0.5f), {255, 0, 0, 255})) << c.name << ": a mono view shows the left eye's half";
    EXPECT_TRUE(Near(Probe(0.9f, 0.5f), {255, 0, 0, 255})) << c.name << ": a mono view shows the left eye's half";
  }
}

class SortingTest : public RenderTest {};

TEST_F(SortingTest, LaterLayersAndHigherOrdersDrawInFrontOfTransparentObjects) {
  Engine::SortingLayer::SetLayers({"Background", "Default", "Foreground"});
  auto transparent = [](const Color& c) {
    auto m = ColorMaterial(c);
    m->renderQueue = Engine::RenderQueue::Transparent;
    m->blend = Engine::BlendMode::Alpha;
    m->depthWrite = false;
    return m;
  };
  AddCamera(90.f);
  // Red is nearer but in an earlier layer; green is farther in a later one.
  auto* red = AddRenderer(Engine::Primitives::CreateQuad(10, 10), transparent({1, 0, 0, 1}), {0, 0, 2});
  auto* green = AddRenderer(Engine::Primitives::CreateQuad(10, 10), transparent({0, 1, 0, 1}), {0, 0, 3});
  red->sortingLayerName = "Background";
  green->sortingLayerName = "Foreground";
  Draw();
  EXPECT_TRUE(Near(Probe(0.5f, 0.5f), {0, 255, 0, 255})) << "the layer named later is in front";

  red->sortingLayerName = green->sortingLayerName = "Default";
  red->sortingOrder = 0;
  green->sortingOrder = 1;
  Draw();
  EXPECT_TRUE(Near(Probe(0.5f, 0.5f), {0, 255, 0, 255})) << "a higher order in one layer is in front";

  green->sortingOrder = 0;
  Draw();
  EXPECT_TRUE(Near(Probe(0.5f, 0.5f), {255, 0, 0, 255})) << "same layer and order: back to front by distance";

  // An opaque object drawn after the transparent ones would hide them; opaque ones go first and
  // the depth test keeps the nearer transparent one in front.
  AddRenderer(Engine::Primitives::CreateQuad(10, 10), ColorMaterial({0, 0, 1, 1}), {0, 0, 4})->sortingLayerName = "Foreground";
  Draw();
  EXPECT_TRUE(Near(Probe(0.5f, 0.5f), {255, 0, 0, 255}));
  Engine::SortingLayer::SetLayers({});
}

class UploadTest : public RenderTest {};

TEST_F(UploadTest, ChangedTexturesAndMeshesAreUploadedAgainAndOnlyThen) {
  auto texture = std::make_shared<Texture2D>(2, 2);
  for (int i = 0; i < 4; ++i) texture->SetPixel(i % 2, i / 2, {1, 0, 0});
  auto mesh = Engine::Primitives::CreateQuad(10, 10);
  AddRenderer(mesh, TextureMaterial(texture), {0, 0, 2});
  AddCamera(90.f);
  Draw();
  Draw();
  EXPECT_TRUE(Near(Probe(0.5f, 0.5f), {255, 0, 0, 255}));
  EXPECT_EQ(renderer->stats().textureUploads, 1);
  EXPECT_EQ(renderer->stats().meshUploads, 1);

  for (int i = 0; i < 4; ++i) texture->SetPixel(i % 2, i / 2, {0, 1, 0});
  Draw();
  EXPECT_TRUE(Near(Probe(0.5f, 0.5f), {255, 0, 0, 255})) << "pixels edited without MarkChanged are not uploaded";
  texture->MarkChanged();
  Draw();
  EXPECT_TRUE(Near(Probe(0.5f, 0.5f), {0, 255, 0, 255}));
  EXPECT_EQ(renderer->stats().textureUploads, 2);

  // A dynamic mesh: moved to the right half.
  std::vector<Vector3> v(mesh->vertices());
  for (auto& p : v) p.x = p.x > 0 ? 10.f : 0.5f;
  mesh->SetVertices(v);
  Draw();
  EXPECT_EQ(renderer->stats().meshUploads, 2);
  EXPECT_TRUE(Near(Probe(0.25f, 0.5f), {0, 0, 0, 255}));
  EXPECT_TRUE(Near(Probe(0.75f, 0.5f), {0, 255, 0, 255}));

  // The renderer's property block overrides the shared material for this renderer only.
  auto* blue = AddRenderer(Engine::Primitives::CreateQuad(1, 10), TextureMaterial(texture), {-0.5f, 0, 2});
  blue->propertyBlock().SetColor("_Color", {0, 0, 1, 1});
  auto white = std::make_shared<Texture2D>(1, 1);
  white->SetPixel(0, 0, Color::white());
  blue->propertyBlock().SetTexture("_MainTex", white);
  Draw();
  EXPECT_TRUE(Near(Probe(0.4f, 0.5f), {0, 0, 255, 255}));
  EXPECT_TRUE(Near(Probe(0.75f, 0.5f), {0, 255, 0, 255}));
}

}  // namespace
}  // namespace OrvantaTest
