// The procedural mesh base (pooling, lifecycle) and the two sphere builders.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/Mesh.hpp"
#include "engine/Object.hpp"
#include "engine/TestHost.hpp"
#include "engine/VertexHelper.hpp"
#include "foundation/mesh/DynamicUVSphere.hpp"
#include "foundation/mesh/MeshGeneratorBase.hpp"
#include "foundation/mesh/SphereGenerator.hpp"
#include "foundation/pool/ObjectPoolSystem.hpp"
#include "test_mesh_support.hpp"

using Engine::Color32;
using Engine::GameObject;
using Engine::Mesh;
using Engine::MeshFilter;
using Engine::MeshPtr;
using Engine::Vector2;
using Engine::Vector3;
using Engine::VertexHelper;
using meshtest::ExpectNear;
using meshtest::FaceVector;
using meshtest::ForEachTriangle;
using meshtest::LogCapture;
using meshtest::QueuedHelpers;
using meshtest::QueuedMeshes;
using ZemkoLib::DynamicUVSphere;
using ZemkoLib::MeshGeneratorBase;
using ZemkoLib::ObjectPoolSystem;
using ZemkoLib::SphereGenerator;

namespace {

// Empties the type pool on creation and again on destruction (after the engine's teardown).
struct PoolReset {
  // The pool is static and outlives a test. Entries left by an earlier one would upset the exact
  // queue counts checked below.
  PoolReset() { ObjectPoolSystem::ClearObjectPooling(); }
  ~PoolReset() { ObjectPoolSystem::ClearObjectPooling(); }
};

class MeshGeneratorTest : public ::testing::Test {
 protected:
  // Must stay above host. Members are destroyed in reverse order, so the host goes first, and
  // whatever its teardown returns to the pool is still cleared afterwards.
  PoolReset pool;
  Engine::TestHost host;
};

// A one-triangle builder that counts its builds.
class CountingBuilder : public MeshGeneratorBase {
 public:
  // Raised once per GenerateMesh call, which lets the tests tell a rebuild from a mesh that was
  // merely left in place.
  int builds = 0;
  MeshPtr GenerateMesh() override {
    ++builds;
    // The base class supplies the buffer and turns its content into the mesh, so the builder
    // itself neither borrows nor returns anything.
    return BuildFromVertexHelper([](VertexHelper& vh) {
      vh.AddVert({0, 0, 0}, Color32::white(), {0, 0});
      vh.AddVert({0, 1, 0}, Color32::white(), {0, 1});
      vh.AddVert({1, 1, 0}, Color32::white(), {1, 1});
      vh.AddTriangle(0, 1, 2);
    });
  }
};

// ---------------------------------------------------------------------------------------------
// Pooled meshes and buffers

TEST_F(MeshGeneratorTest, VertexHelpersComeFromAndReturnToThePool) {
  std::shared_ptr<VertexHelper> vh = MeshGeneratorBase::CreateNewVertexHelper();
  ASSERT_TRUE(vh);
  vh->AddVert({1, 1, 1}, Color32::white(), {0, 0});
  vh->AddTriangle(0, 0, 0);
  // The raw address identifies the object, to prove later that the pool hands out the same buffer
  // again.
  VertexHelper* raw = vh.get();

  MeshGeneratorBase::RecycleVertexHelper(vh);
  EXPECT_EQ(QueuedHelpers(), 1);
  // The buffer is emptied when it is returned, not when it is next taken, so a waiting buffer
  // holds no old vertices.
  EXPECT_EQ(raw->currentVertCount(), 0);
  EXPECT_EQ(raw->currentIndexCount(), 0);

  EXPECT_EQ(MeshGeneratorBase::CreateNewVertexHelper().get(), raw);
  EXPECT_EQ(QueuedHelpers(), 0);
  // Returning nothing is allowed and must not queue an empty entry that a later caller would
  // receive.
  MeshGeneratorBase::RecycleVertexHelper(nullptr);
  EXPECT_EQ(QueuedHelpers(), 0);
}

TEST_F(MeshGeneratorTest, MeshesComeFromThePoolUnlessDestroyed) {
  MeshPtr mesh = MeshGeneratorBase::CreateNewMesh();
  ASSERT_TRUE(mesh);
  mesh->SetVertices(std::vector<Vector3>(3, Vector3(1)));
  mesh->SetTriangles(std::vector<int>{0, 1, 2});

  // The mesh is cleared and queued although this test still holds a pointer to it. This call does
  // not look for other holders, so callers must be sure that nobody still needs the content.
  MeshGeneratorBase::RecycleEmptyMesh(mesh);
  EXPECT_EQ(QueuedMeshes(), 1);
  EXPECT_EQ(mesh->vertexCount(), 0);
  EXPECT_TRUE(mesh->triangles().empty());
  EXPECT_EQ(MeshGeneratorBase::CreateNewMesh(), mesh);

  // A pooled mesh that was destroyed meanwhile leaves the pool; a new one takes its place.
  MeshGeneratorBase::RecycleEmptyMesh(mesh);
  mesh->Destroy();
  MeshPtr replacement = MeshGeneratorBase::CreateNewMesh();
  ASSERT_TRUE(replacement);
  EXPECT_NE(replacement, mesh);
  EXPECT_FALSE(replacement->IsDestroyed());
  // The destroyed mesh was taken out and dropped during the search, not put back, so the queue is
  // empty.
  EXPECT_EQ(QueuedMeshes(), 0);

  // No mesh, or a destroyed one, is not queued.
  MeshGeneratorBase::RecycleEmptyMesh(nullptr);
  MeshGeneratorBase::RecycleEmptyMesh(mesh);
  EXPECT_EQ(QueuedMeshes(), 0);
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

TEST_F(MeshGeneratorTest, FirstFrameBuildsAndShowsTheMesh) {
  GameObject* go = GameObject::Create("Builder");
  auto* filter = go->AddComponent<MeshFilter>();
  auto* builder = go->AddComponent<CountingBuilder>();
  // Adding the component builds nothing. The build waits for the first frame, which leaves time to
  // set fields before it.
  EXPECT_EQ(builder->builds, 0);
  EXPECT_FALSE(filter->sharedMesh);

  host.Step(1);
  EXPECT_EQ(builder->builds, 1);
  ASSERT_TRUE(builder->generatedMesh);
  EXPECT_EQ(filter->sharedMesh, builder->generatedMesh);
  EXPECT_EQ(builder->generatedMesh->vertexCount(), 3);
  // The build borrowed a buffer and gave it back.
  EXPECT_EQ(QueuedHelpers(), 1);

  // Without autoUpdate later frames leave the mesh alone; changed fields would need an explicit
  // UpdateMesh.
  host.Step(3);
  EXPECT_EQ(builder->builds, 1);
}

TEST_F(MeshGeneratorTest, AutoUpdateRebuildsEveryFrameInPlace) {
  GameObject* go = GameObject::Create("Builder");
  auto* filter = go->AddComponent<MeshFilter>();
  auto* builder = go->AddComponent<CountingBuilder>();
  builder->autoUpdate = true;

  host.Step(1);  // first frame: the start build and the frame's build
  EXPECT_EQ(builder->builds, 2);
  const MeshPtr mesh = builder->generatedMesh;
  // The address of the vertex data is noted after the first builds, when the memory has already
  // grown to its needed size.
  const Vector3* storage = mesh->vertices().data();
  const auto version = mesh->version();

  host.Step(2);
  // Two builds from the first frame plus one for each of the two further frames make four.
  EXPECT_EQ(builder->builds, 4);
  EXPECT_EQ(builder->generatedMesh, mesh);
  EXPECT_EQ(filter->sharedMesh, mesh);
  EXPECT_GT(mesh->version(), version);
  // Rebuilt in place: no new mesh, no new buffer, no new storage.
  EXPECT_EQ(mesh->vertices().data(), storage);
  EXPECT_EQ(QueuedHelpers(), 1);
  EXPECT_EQ(QueuedMeshes(), 0);
}

TEST_F(MeshGeneratorTest, MeshFilterIsFoundWhenAddedLaterAndOptional) {
  GameObject* go = GameObject::Create("Builder");
  // The builder is added before the filter, so the filter cannot be found at that moment; it has
  // to be looked up by the time of the build.
  auto* builder = go->AddComponent<CountingBuilder>();
  auto* filter = go->AddComponent<MeshFilter>();
  host.Step(1);
  EXPECT_EQ(filter->sharedMesh, builder->generatedMesh);
  EXPECT_EQ(builder->targetMeshFilter.Get(), filter);

  GameObject* bare = GameObject::Create("NoFilter");
  auto* lone = bare->AddComponent<CountingBuilder>();
  // UpdateMesh builds at once, without waiting for a frame. With no filter on the object the mesh
  // is still generated, just not shown anywhere.
  lone->UpdateMesh();
  ASSERT_TRUE(lone->generatedMesh);
  EXPECT_EQ(lone->generatedMesh->vertexCount(), 3);
}

TEST_F(MeshGeneratorTest, DestroyingTheBuilderReleasesItsMesh) {
  GameObject* go = GameObject::Create("Builder");
  auto* filter = go->AddComponent<MeshFilter>();
  auto* builder = go->AddComponent<CountingBuilder>();
  host.Step(1);
  // A raw pointer does not count as a holder of the mesh, so it does not keep the mesh from being
  // recycled. It stays valid because the pool holds the mesh after the builder is gone.
  Mesh* mesh = builder->generatedMesh.get();

  Engine::Object::Destroy(builder);
  host.Step(1);
  // The filter has to let go of the mesh, since its pointer would otherwise count as another
  // holder and leave the mesh out of the pool.
  EXPECT_FALSE(filter->sharedMesh);
  // Nobody holds the mesh any more: it waits, cleared, for the next builder.
  EXPECT_EQ(QueuedMeshes(), 1);
  EXPECT_EQ(mesh->vertexCount(), 0);
  auto* next = go->AddComponent<CountingBuilder>();
  // The pool is the one place the new builder can get this mesh from, so an equal address proves
  // the reuse.
  next->UpdateMesh();
  EXPECT_EQ(next->generatedMesh.get(), mesh);
}

TEST_F(MeshGeneratorTest, AMeshStillHeldElsewhereIsNotRecycled) {
  GameObject* go = GameObject::Create("Builder");
  go->AddComponent<MeshFilter>();
  auto* builder = go->AddComponent<CountingBuilder>();
  host.Step(1);
  // This shared pointer is a second holder. Recycling would clear the mesh under it, so the
  // builder must leave mesh and content alone.
  MeshPtr kept = builder->generatedMesh;

  Engine::Object::Destroy(builder);
  host.Step(1);
  EXPECT_EQ(QueuedMeshes(), 0);
  EXPECT_EQ(kept->vertexCount(), 3);
}

TEST_F(MeshGeneratorTest, ADestroyedMeshIsReplacedOnTheNextBuild) {
  GameObject* go = GameObject::Create("Builder");
  auto* filter = go->AddComponent<MeshFilter>();
  auto* builder = go->AddComponent<CountingBuilder>();
  builder->UpdateMesh();
  // Keeping the old mesh alive also keeps its address taken, so the replacement cannot land on the
  // same address and the comparison below is meaningful.
  MeshPtr old = builder->generatedMesh;
  old->Destroy();

  builder->UpdateMesh();
  ASSERT_TRUE(builder->generatedMesh);
  EXPECT_NE(builder->generatedMesh, old);
  EXPECT_FALSE(builder->generatedMesh->IsDestroyed());
  EXPECT_EQ(builder->generatedMesh->vertexCount(), 3);
  EXPECT_EQ(filter->sharedMesh, builder->generatedMesh);
}

// ---------------------------------------------------------------------------------------------
// DynamicUVSphere

TEST(DynamicUVSphereGrid, VertexAndTriangleCountsFollowSpanAndQuality) {
  struct Case {
    int xAngle, yAngle, quality;
    int columns, rows;  // segments; 0 when no grid is built
  };
  // A segment spans 360 / quality degrees. Quality 36 gives 10 degrees, so 90 by 60 degrees make 9
  // columns and 6 rows. Quality 0 would mean dividing by zero, and a span of 2 degrees at 4 per
  // segment rounds down to no column; such input leaves the buffer empty.
  const Case cases[] = {
      {360, 180, 90, 90, 45},  // the defaults: 4-degree segments
      {180, 180, 90, 45, 45},  // the front half
      {360, 180, 72, 72, 36},  // 5-degree segments
      {90, 60, 36, 9, 6},
      {360, 180, 0, 0, 0},     // no segment size
      {360, 180, -90, 0, 0},
      {2, 180, 90, 0, 0},      // narrower than one segment
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.xAngle << "x" << c.yAngle << " q" << c.quality);
    VertexHelper vh;
    DynamicUVSphere::ProcessVertexHelper(vh, c.xAngle, c.yAngle, 1.f, c.quality, true);
    // Each direction has one more vertex than it has segments: 90 by 45 segments need 91 * 46 =
    // 4186 vertices. Each cell adds two triangles, thus six indices.
    const int vertices = c.columns > 0 ? (c.columns + 1) * (c.rows + 1) : 0;
    EXPECT_EQ(vh.currentVertCount(), vertices);
    EXPECT_EQ(vh.currentIndexCount(), 3 * 2 * c.columns * c.rows);
    EXPECT_TRUE(meshtest::AllFinite(vh.positions()));
  }
}

TEST(DynamicUVSphereGrid, GeoCoordinatesTurnRightAndUp) {
  struct Case {
    float lon, lat, distance;
    Vector3 expected;
  };
  // This is both the sine and the cosine of 45 degrees. For longitude 45, latitude 45 and distance
  // 2, the height is 2h and the horizontal reach is 2h as well, which splits into 2h * h = 1 for x
  // and for z.
  const float h = std::sqrt(0.5f);
  const Case cases[] = {
      {0, 0, 1, {0, 0, 1}},     {90, 0, 1, {1, 0, 0}},     {-90, 0, 1, {-1, 0, 0}},
      {180, 0, 1, {0, 0, -1}},  {0, 90, 2, {0, 2, 0}},     {0, -90, 2, {0, -2, 0}},
      {45, 45, 2, {1, 2 * h, 1}}, {-45, 0, 3, {-3 * h, 0, 3 * h}},
  };
  for (const Case& c : cases)
    ExpectNear(DynamicUVSphere::GeoCoordToLocalPosCoord(c.lon, c.lat, c.distance), c.expected, 1e-5f,
               testing::PrintToString(std::vector<float>{c.lon, c.lat, c.distance}));
}

TEST(DynamicUVSphereGrid, FullSphereRunsFromSouthWestToNorthEastWithTheCentreAhead) {
  VertexHelper vh;
  DynamicUVSphere::ProcessVertexHelper(vh, 360, 180, 2.f, 90, true);
  ASSERT_EQ(vh.currentVertCount(), 4186);
  const auto pos = vh.positions();
  const auto uv = vh.uv0();
  // The whole first row lies on the south pole: its 91 vertices share this position and differ in
  // their texture coordinate.
  ExpectNear(pos[0], {0, -2, 0}, 1e-4f);
  ExpectNear(uv[0], {0, 0}, 0.f);
  ExpectNear(pos[4185], {0, 2, 0}, 1e-4f);
  ExpectNear(uv[4185], {1, 1}, 1e-6f);

  // Row 22 lies at latitude -2; column 45 straight ahead with u = 0.5, column 0 behind the viewer.
  const size_t row22 = 22 * 91;
  const float c2 = std::cos(2.f * Engine::Math::Deg2Rad), s2 = std::sin(2.f * Engine::Math::Deg2Rad);
  ExpectNear(pos[row22 + 45], {0, -2 * s2, 2 * c2}, 1e-4f);
  ExpectNear(uv[row22 + 45], {0.5f, 22.f / 45.f}, 1e-6f);
  ExpectNear(pos[row22], {0, -2 * s2, -2 * c2}, 1e-4f);
  // The last column repeats the positions of the first but has u = 1 instead of 0. Without this
  // doubled seam the last cells would run the texture backwards from nearly 1 to 0.
  ExpectNear(pos[row22 + 90], pos[row22], 1e-4f);
  ExpectNear(uv[row22 + 90], {1, 22.f / 45.f}, 1e-6f);
  for (Color32 c : vh.colors()) ASSERT_EQ(c, Color32::white());
}

TEST(DynamicUVSphereGrid, HalfSphereSpansTheFront) {
  VertexHelper vh;
  DynamicUVSphere::ProcessVertexHelper(vh, 180, 180, 1.f, 90, true);
  ASSERT_EQ(vh.currentVertCount(), 46 * 46);
  const auto pos = vh.positions();
  // Longitudes from -90 to 90 have a cosine of at least zero, so nothing lies behind the viewer;
  // the small margin absorbs rounding at the two edges.
  for (const Vector3& p : pos) ASSERT_GT(p.z, -1e-5f);
  const size_t equator = 22 * 46;  // latitude -2
  const float c2 = std::cos(2.f * Engine::Math::Deg2Rad);
  // The height is taken from the vertex itself, so this comparison tests x and z alone.
  ExpectNear(pos[equator], {-c2, pos[equator].y, 0}, 1e-4f);       // longitude -90
  ExpectNear(pos[equator + 45], {c2, pos[equator].y, 0}, 1e-4f);   // longitude +90
}

TEST(DynamicUVSphereGrid, TrianglesFaceTheCentreOrOutwards) {
  for (bool inside : {true, false}) {
    SCOPED_TRACE(inside ? "faceInside" : "outside");
    VertexHelper vh;
    DynamicUVSphere::ProcessVertexHelper(vh, 360, 180, 1.f, 36, inside);
    const int columns = 36, rows = 18;
    int facingCentre = 0, facingOut = 0, degenerate = 0, mirrored = 0;
    const auto uv = vh.uv0();
    const auto idx = vh.indices();
    for (size_t i = 0; i < idx.size(); i += 3) {
      const Vector3 a = vh.positions()[size_t(idx[i])], b = vh.positions()[size_t(idx[i + 1])],
                    c = vh.positions()[size_t(idx[i + 2])];
      // The sphere is centred on the origin, so a + b + c points outwards from it. The sign of the
      // dot product with the face direction tells which way the triangle looks.
      const Vector3 face = FaceVector(a, b, c);
      // Next to a pole two corners of a cell coincide, which leaves one of its triangles without
      // area. Its direction would be rounding noise, so it is counted and left out of the facing
      // checks.
      if (glm::length(face) < 1e-6f) {
        ++degenerate;
        continue;
      }
      (glm::dot(face, a + b + c) < 0 ? facingCentre : facingOut)++;
      // Seen from the front, the texture is not mirrored when its coordinates run clockwise too.
      const Vector2 ua = uv[size_t(idx[i])], ub = uv[size_t(idx[i + 1])], uc = uv[size_t(idx[i + 2])];
      // This is twice the signed area of the triangle in texture space; a positive value means
      // that the coordinates run counter-clockwise.
      const float uvTurn = (ub.x - ua.x) * (uc.y - ua.y) - (ub.y - ua.y) * (uc.x - ua.x);
      if (uvTurn > 0) ++mirrored;
    }
    // One triangle of each pair next to a pole collapses onto the pole.
    EXPECT_EQ(degenerate, 2 * columns);
    // The count for the unwanted side must be zero. The next check adds both counts: 2 * 36 * 18 =
    // 1296 triangles less 72 without area leaves 1224, so none went uncounted.
    EXPECT_EQ(inside ? facingOut : facingCentre, 0);
    EXPECT_EQ(facingCentre + facingOut, 2 * columns * rows - 2 * columns);
    // From the centre the texture reads the right way round; from outside it is mirrored.
    EXPECT_EQ(mirrored, inside ? 0 : facingOut);
  }
}

TEST_F(MeshGeneratorTest, DynamicUVSphereBuildsItsDefaultMesh) {
  GameObject* go = GameObject::Create("Sphere");
  auto* filter = go->AddComponent<MeshFilter>();
  auto* sphere = go->AddComponent<DynamicUVSphere>();
  // Set before the first frame, so the start build already uses it.
  sphere->radius = 5.f;
  LogCapture log;
  host.Step(1);
  ASSERT_TRUE(filter->sharedMesh);
  const Mesh& mesh = *filter->sharedMesh;
  EXPECT_EQ(mesh.vertexCount(), 4186);
  EXPECT_EQ(mesh.triangles().size(), 3u * 8100);
  ExpectNear(mesh.bounds().center, {0, 0, 0}, 1e-3f);
  // 4-degree steps from -180 and -90 miss the equator and longitude 90 by 2 degrees.
  const float c2 = std::cos(2.f * Engine::Math::Deg2Rad);
  // The height reaches the full radius at the poles. Along z, longitudes 0 and 180 are hit
  // exactly, so only the latitude costs a factor; along x the nearest longitude is 2 degrees off
  // as well, hence the squared cosine.
  ExpectNear(mesh.bounds().extents, {5 * c2 * c2, 5, 5 * c2}, 1e-4f);
  EXPECT_TRUE(log.errors.empty());
}

// ---------------------------------------------------------------------------------------------
// SphereGenerator

TEST_F(MeshGeneratorTest, SphereGeneratorCounts) {
  struct Case {
    int nbLong, nbLat, vertices, triangles;
  };
  // Each of the nbLat rings has nbLong + 1 vertices and the poles add two: 25 * 16 + 2 = 402.
  // Triangles number 2 * nbLong * nbLat. For -4 by -4 these products would be positive, so the
  // inputs themselves must be tested, not the totals.
  const Case cases[] = {{24, 16, 402, 768}, {3, 1, 6, 6}, {8, 2, 20, 32}, {0, 16, 0, 0}, {24, 0, 0, 0}, {-4, -4, 0, 0}};
  GameObject* go = GameObject::Create("Sphere");
  auto* sphere = go->AddComponent<SphereGenerator>();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.nbLong << " x " << c.nbLat);
    sphere->nbLong = c.nbLong;
    sphere->nbLat = c.nbLat;
    LogCapture log;
    // One component serves all cases, so the mesh shrinks from 402 vertices to 6. The old
    // triangles must go before the vertices do, or the mesh would log an error. Input that yields
    // no sphere leaves an empty mesh, not a null one.
    sphere->UpdateMesh();
    EXPECT_EQ(sphere->generatedMesh->vertexCount(), c.vertices);
    EXPECT_EQ(sphere->generatedMesh->triangles().size(), 3u * size_t(c.triangles));
    EXPECT_TRUE(log.errors.empty());
  }
}

TEST_F(MeshGeneratorTest, SphereGeneratorFacesOutwardsWithAClosedSeam) {
  GameObject* go = GameObject::Create("Sphere");
  auto* sphere = go->AddComponent<SphereGenerator>();
  sphere->radius = 2.f;
  sphere->UpdateMesh();
  const Mesh& mesh = *sphere->generatedMesh;
  ASSERT_EQ(mesh.vertexCount(), 402);

  int outwards = 0, other = 0;
  ForEachTriangle(mesh.vertices(), mesh.triangles(), [&](const Vector3& a, const Vector3& b, const Vector3& c) {
    const Vector3 face = FaceVector(a, b, c);
    (glm::length(face) > 1e-6f && glm::dot(face, a + b + c) > 0 ? outwards : other)++;
  });
  // All 768 triangles count as outward, so none is without area: each pole is a single vertex
  // joined to its ring by one triangle per segment.
  EXPECT_EQ(outwards, 768);
  EXPECT_EQ(other, 0);

  for (int i = 0; i < mesh.vertexCount(); ++i) {
    const Vector3 p = mesh.vertices()[size_t(i)];
    ASSERT_NEAR(glm::length(p), 2.f, 1e-5f);
    // On a sphere around the origin the outward normal is the position divided by the radius, here
    // 2.
    ExpectNear(mesh.normals()[size_t(i)], p / 2.f, 1e-5f);
  }
  ExpectNear(mesh.vertices()[0], {0, 2, 0}, 0.f);
  ExpectNear(mesh.vertices()[401], {0, -2, 0}, 0.f);
  ExpectNear(mesh.uv()[0], {0, 1}, 0.f);
  ExpectNear(mesh.uv()[401], {0, 0}, 0.f);
  // Vertex 0 is the north pole, so ring r starts at r * 25 + 1 and its seam lies 24 further on.
  // Sixteen rings split the way between the poles into 17 steps: ring 0 runs from vertex 1 to 25
  // at v = 16/17.
  for (int r = 0; r < 16; ++r) {
    const size_t first = size_t(r * 25 + 1), seam = first + 24;
    ExpectNear(mesh.vertices()[seam], mesh.vertices()[first], 1e-6f);
    ExpectNear(mesh.uv()[first], {0, 1.f - (r + 1) / 17.f}, 1e-6f);
    ExpectNear(mesh.uv()[seam], {1, 1.f - (r + 1) / 17.f}, 1e-6f);
  }
}

TEST_F(MeshGeneratorTest, SphereGeneratorInversions) {
  GameObject* go = GameObject::Create("Sphere");
  auto* sphere = go->AddComponent<SphereGenerator>();
  sphere->UpdateMesh();
  // Triangles and normals are copied because later builds write into the same mesh; references
  // would show the new content and compare it with itself.
  const std::vector<int> triangles = sphere->generatedMesh->triangles();
  const std::vector<Vector3> normals = sphere->generatedMesh->normals();

  // Normals turn inwards; the winding stays.
  sphere->invertNormal = true;
  sphere->UpdateMesh();
  EXPECT_EQ(sphere->generatedMesh->triangles(), triangles);
  // The zero tolerance asks for an exact change of sign, with no recalculation that could round
  // differently.
  for (size_t i = 0; i < normals.size(); ++i) ExpectNear(sphere->generatedMesh->normals()[i], -normals[i], 0.f);

  // Without invertTexture the texture is flipped: v rises from the north pole to the south pole.
  sphere->invertNormal = false;
  sphere->invertTexture = false;
  sphere->UpdateMesh();
  const auto& uv = sphere->generatedMesh->uv();
  ExpectNear(uv[0], {0, 0}, 0.f);
  ExpectNear(uv[401], {0, 1}, 0.f);
  for (int r = 0; r < 16; ++r) ExpectNear(uv[size_t(r * 25 + 1)], {0, (r + 1) / 17.f}, 1e-6f);
}

TEST_F(MeshGeneratorTest, SphereGeneratorRebuildsInPlaceWithoutThePool) {
  // A mesh is placed in the pool as bait: had the sphere taken its mesh from there, the count
  // below would drop to zero.
  MeshGeneratorBase::RecycleEmptyMesh(std::make_shared<Mesh>());
  GameObject* go = GameObject::Create("Sphere");
  auto* filter = go->AddComponent<MeshFilter>();
  auto* sphere = go->AddComponent<SphereGenerator>();
  host.Step(1);
  EXPECT_EQ(QueuedMeshes(), 1);
  // The pool was emptied before the test, so a borrowed and returned buffer would show up as one
  // entry. Zero means that the sphere is built without a vertex helper from the pool.
  EXPECT_EQ(QueuedHelpers(), 0);
  const MeshPtr mesh = sphere->generatedMesh;
  const Vector3* storage = mesh->vertices().data();
  EXPECT_EQ(filter->sharedMesh, mesh);

  sphere->UpdateMesh();
  EXPECT_EQ(sphere->generatedMesh, mesh);
  // A rebuild with unchanged settings needs the same amount of memory, so the vertex data must
  // stay at its address.
  EXPECT_EQ(mesh->vertices().data(), storage);
  EXPECT_EQ(mesh->vertexCount(), 402);
}

}  // namespace
