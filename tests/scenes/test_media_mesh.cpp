// The media mesh: the sphere choice by view angle, the cube's geometry and its two UV layouts with
// the seam inset, the controller's material, open/close tint, textures and overlays, and the weak
// instance handle.
#include <gtest/gtest.h>

#include "scenes/MediaMesh.hpp"
#include "tests/scenes/ScenesTestSupport.hpp"

namespace {

using namespace Orvanta;
using Engine::Vector2;
using OrvantaTest::AppWorld;

TEST(SphereMeshCreator, HorizontalAngleChoosesTheSphere) {
  AppWorld world;
  auto* go = Engine::GameObject::Create("Sphere");
  auto* filter = go->AddComponent<Engine::MeshFilter>();
  auto* sphere = go->AddComponent<SphereMeshCreator>();
  sphere->sphere360 = std::make_shared<Engine::Mesh>();
  sphere->sphere180 = std::make_shared<Engine::Mesh>();
  for (auto [angle, is180] : {std::pair{180.f, true}, {179.5f, true}, {180.9f, true}, {179.f, false}, {181.f, false},
                              {360.f, false}, {0.f, false}}) {
    sphere->SetMeshParameter({1024, 512}, {angle, 90});
    EXPECT_EQ(filter->sharedMesh, is180 ? sphere->sphere180 : sphere->sphere360) << angle;
  }
}

struct CubeFixture {
  AppWorld world;
  CubeMeshCreator* cube = nullptr;
  explicit CubeFixture(CubeMeshCreator::Layout layout) {
    auto* go = Engine::GameObject::Create("Cube");
    go->AddComponent<Engine::MeshFilter>();
    cube = go->AddComponent<CubeMeshCreator>();
    cube->_layout = layout;
    world.host.Step();  // the mesh is generated before the first frame
  }
  const std::vector<Vector2>& uv() const { return cube->generatedMesh->uv(); }
  // The grid cell (column 0-2, row 0 lower / 1 upper) of a face from its UV centre.
  std::pair<int, int> Cell(int face) const {
    Vector2 c(0);
    for (int i = 0; i < 4; ++i) c += uv()[4 * face + i] / 4.f;
    return {static_cast<int>(c.x * 3), static_cast<int>(c.y * 2)};
  }
};

TEST(CubeMeshCreator, GeometryIsARotatedCubeGeneratedOnce) {
  CubeFixture f(CubeMeshCreator::Layout::FacebookTransform32);
  const auto& mesh = *f.cube->generatedMesh;
  ASSERT_EQ(mesh.vertexCount(), 24);
  ASSERT_EQ(mesh.triangles().size(), 36u);
  EXPECT_EQ(mesh.vertices()[0], Engine::Vector3(2, 2, -2));    // (1, 1, 1) -> (2x, 2z, -2y)
  EXPECT_EQ(mesh.vertices()[2], Engine::Vector3(2, -2, 2));    // (1, -1, -1)
  EXPECT_EQ(mesh.normals()[4], Engine::Vector3(0, -1, 0));
  EXPECT_EQ(std::vector<int>(mesh.triangles().begin(), mesh.triangles().begin() + 6), (std::vector<int>{0, 1, 2, 0, 2, 3}));
  Engine::MeshPtr first = f.cube->generatedMesh;
  f.cube->UpdateMesh();
  f.world.host.Step(2);
  EXPECT_EQ(f.cube->generatedMesh, first);
  EXPECT_EQ(f.cube->GetComponent<Engine::MeshFilter>()->sharedMesh, first);
}

TEST(CubeMeshCreator, LayoutsPlaceTheFacesOnTheirGridCells) {
  using Cells = std::vector<std::pair<int, int>>;
  struct Case {
    CubeMeshCreator::Layout layout;
    Cells cells;  // faces x+, z-, x-, z+, y-, y+
  };
  for (const Case& c : {Case{CubeMeshCreator::Layout::FacebookTransform32, {{1, 1}, {1, 0}, {0, 1}, {2, 0}, {0, 0}, {2, 1}}},
                        Case{CubeMeshCreator::Layout::Facebook360Capture, {{1, 0}, {1, 1}, {0, 0}, {2, 1}, {2, 0}, {0, 1}}}}) {
    CubeFixture f(c.layout);
    Cells got;
    for (int face = 0; face < 6; ++face) got.push_back(f.Cell(face));
    EXPECT_EQ(got, c.cells) << static_cast<int>(c.layout);
  }
}

TEST(CubeMeshCreator, SeamInsetFollowsTheTextureSize) {
  CubeFixture f(CubeMeshCreator::Layout::FacebookTransform32);
  EXPECT_FLOAT_EQ(f.uv()[0].x, 1.f / 3.f);  // 512 pixels: no inset
  f.cube->SetMeshParameter({3072, 2048}, {0, 0});
  EXPECT_FLOAT_EQ(f.uv()[0].x, 1.f / 3.f + 5.f / 3072.f);
  EXPECT_FLOAT_EQ(f.uv()[0].y, 1.f - 5.f / 2048.f);
  f.cube->UpdateMeshUV(3072, 2048, true);
  EXPECT_FLOAT_EQ(f.uv()[0].y, 5.f / 2048.f);
  f.cube->SetMeshParameter({0, 0}, {0, 0});  // no size: no inset, no division by zero
  EXPECT_FLOAT_EQ(f.uv()[0].x, 1.f / 3.f);
  // A layout value other than the two named ones leaves the UVs as they are.
  auto before = f.uv();
  f.cube->_layout = static_cast<CubeMeshCreator::Layout>(7);
  f.cube->SetMeshParameter({3072, 2048}, {0, 0});
  EXPECT_EQ(f.uv(), before);
}

TEST(MediaMeshController, BuiltInTemplatesOpenCloseAndTakeTextures) {
  AppWorld world;
  MediaMeshAsset asset = MediaMeshAsset::Default();
  ASSERT_NE(asset.GetTemplate(MediaViewType::cube), asset.GetTemplate(MediaViewType::sphere));
  EXPECT_EQ(asset.GetTemplate(MediaViewType::none), asset.GetTemplate(MediaViewType::sphere));
  auto* c = asset.GetTemplate(MediaViewType::sphere)->Instantiate()->GetComponent<MediaMeshController>();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(MediaMeshController::instance(), c);

  c->SetMediaMaterial(true);
  EXPECT_EQ(c->GetMainRenderer()->sharedMaterial, c->material3D);
  c->SetMediaMaterial(false);
  EXPECT_EQ(c->GetMainRenderer()->sharedMaterial, c->material2D);
  c->SetMediaOpen(true);
  EXPECT_EQ(c->material2D->GetColor("_Color"), Engine::Color(1, 1, 1, 1));
  c->SetMediaOpen(false);
  EXPECT_EQ(c->material2D->GetColor("_Color"), Engine::Color(0, 0, 0, 1));

  // Sub-textures: only as many as there are sub renderers, null entries skipped.
  auto* sub = Engine::GameObject::Create("Sub")->AddComponent<MediaRenderer>();
  sub->sharedMaterial = std::make_shared<Engine::Material>();
  c->subMediaMeshRendererArray = {sub};
  auto main = std::make_shared<Engine::Texture2D>(4, 4);
  auto extra = std::make_shared<Engine::Texture2D>(2, 2);
  c->SetMediaRendererTexture(main, {nullptr, extra});
  EXPECT_EQ(c->material2D->GetTexture("_MainTex"), main);
  EXPECT_EQ(sub->sharedMaterial->GetTexture("_MainTex"), nullptr);
  c->SetMediaRendererTexture(main, {extra, extra});
  EXPECT_EQ(sub->sharedMaterial->GetTexture("_MainTex"), extra);
  c->SetMediaOpen(false);
  EXPECT_FALSE(sub->enabled());

  // The sphere modifier receives the view angle through the controller.
  c->SetMediaMeshParameter({2048, 1024}, {180, 180});
  auto* main180 = c->mediaMeshModifierObject.Get()->GetComponent<SphereMeshCreator>();
  EXPECT_EQ(main180->targetMeshFilter.Get()->sharedMesh, main180->sphere180);

  Engine::Object::Destroy(c->gameObject());
  EXPECT_EQ(MediaMeshController::instance(), nullptr);
}

TEST(MediaMeshController, ViewOverlayFadesAndBlocksRaysWhileOn) {
  AppWorld world;
  auto* c = MediaMeshAsset::Default().GetTemplate(MediaViewType::sphere)->Instantiate()->GetComponent<MediaMeshController>();
  world.host.Step();
  auto* overlay = c->viewOverlayRenderer.Get();
  auto* blocker = overlay->gameObject()->GetComponent<Engine::Collider>();
  c->SetOverlayOpen(true);
  world.host.Step();
  EXPECT_TRUE(blocker->enabled());  // from the first step of the fade-in
  world.host.Step(60);
  EXPECT_NEAR(overlay->sharedMaterial->GetColor("_Color")->a, 0.85f, 1e-4f);
  c->SetOverlayOpen(false);
  world.host.Step(2);
  EXPECT_TRUE(blocker->enabled());  // still fading out
  world.host.Step(60);
  EXPECT_FALSE(blocker->enabled());
  EXPECT_NEAR(overlay->sharedMaterial->GetColor("_Color")->a, 0.f, 1e-4f);

  // Without a fade the renderer is switched and painted black at once.
  c->viewOverlaySphereOnOffAnim.Reset();
  c->SetOverlayOpen(true);
  EXPECT_TRUE(overlay->enabled());
  EXPECT_EQ(overlay->sharedMaterial->GetColor("_Color"), Engine::Color(0, 0, 0, 100));
  c->SetOverlayOpen(false);
  EXPECT_FALSE(overlay->enabled());
}

}  // namespace
