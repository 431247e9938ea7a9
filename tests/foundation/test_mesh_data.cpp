// The engine's mesh data and the mesh-building buffer.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "engine/Mesh.hpp"
#include "engine/VertexHelper.hpp"
#include "test_mesh_support.hpp"

using Engine::Color;
using Engine::Color32;
using Engine::Mesh;
using Engine::UIVertex;
using Engine::Vector2;
using Engine::Vector3;
using Engine::Vector4;
using Engine::VertexHelper;
using meshtest::ExpectNear;
using meshtest::LogCapture;

namespace {

// The corners run clockwise as seen along +z, starting at the origin. Both triangles below share
// the diagonal from vertex 0 to vertex 2 and keep that turn.
const std::vector<Vector3> kQuad{{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
const std::vector<int> kQuadTriangles{0, 1, 2, 2, 3, 0};

// ---------------------------------------------------------------------------------------------
// Mesh

TEST(MeshData, TrianglesAreCheckedAgainstTheVertices) {
  struct Case {
    const char* name;
    std::vector<int> indices;
    bool accepted;
  };
  // The quad has vertices 0 to 3, so 4 is the first index out of range. The list 0, 1, 2, 3 has
  // valid indices but leaves one over after the first triangle.
  const Case cases[] = {
      {"whole triangles in range", {0, 1, 2, 2, 3, 0}, true},
      {"no triangles", {}, true},
      {"not a multiple of three", {0, 1, 2, 3}, false},
      {"index past the last vertex", {0, 1, 4}, false},
      {"negative index", {0, -1, 2}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mesh mesh;
    mesh.SetVertices(kQuad);
    // A valid triangle is set first, so the check below can tell a refused list that empties the
    // triangles from one that leaves the old ones in place.
    mesh.SetTriangles(std::vector<int>{0, 1, 2});
    // Created after the setup calls, so the count covers the one SetTriangles call under test.
    LogCapture log;
    EXPECT_EQ(mesh.SetTriangles(c.indices), c.accepted);
    EXPECT_EQ(mesh.triangles(), c.accepted ? c.indices : std::vector<int>{});
    EXPECT_EQ(log.errors.size(), c.accepted ? 0u : 1u);
  }
}

TEST(MeshData, VerticesReferencedByTrianglesCannotBeDropped) {
  Mesh mesh;
  mesh.SetVertices(kQuad);
  mesh.SetTriangles(kQuadTriangles);
  {
    LogCapture log;
    // The triangles use index 3, so three vertices would leave it dangling. The call is refused
    // and logs one error.
    EXPECT_FALSE(mesh.SetVertices(std::vector<Vector3>(kQuad.begin(), kQuad.begin() + 3)));
    EXPECT_EQ(log.errors.size(), 1u);
  }
  // A refused vertex list changes nothing, unlike a refused triangle list, which leaves the mesh
  // without triangles.
  EXPECT_EQ(mesh.vertexCount(), 4);
  EXPECT_EQ(mesh.triangles(), kQuadTriangles);
  // More vertices are fine, and after Clear any count is.
  EXPECT_TRUE(mesh.SetVertices(std::vector<Vector3>(6, Vector3(0))));
  // Clear removes the triangles too, so no index is left that could demand more than one vertex.
  mesh.Clear();
  EXPECT_TRUE(mesh.SetVertices(std::vector<Vector3>(1, Vector3(0))));
}

TEST(MeshData, ChannelsHoldOneEntryPerVertexOrNone) {
  Mesh mesh;
  mesh.SetVertices(kQuad);
  {
    LogCapture log;
    // Three normals are too few for four vertices and five texture coordinates too many; each call
    // is refused with an error of its own.
    EXPECT_FALSE(mesh.SetNormals(std::vector<Vector3>(3, Vector3(0, 0, -1))));
    EXPECT_FALSE(mesh.SetUVs(std::vector<Vector2>(5, Vector2(0))));
    EXPECT_EQ(log.errors.size(), 2u);
  }
  // The refused entries are not kept in part: the channel is as empty as before.
  EXPECT_TRUE(mesh.normals().empty());
  EXPECT_TRUE(mesh.SetNormals(std::vector<Vector3>(4, Vector3(0, 0, -1))));
  EXPECT_TRUE(mesh.SetColors(std::vector<Color32>(4, Color32::white())));
  EXPECT_TRUE(mesh.SetUVs(std::vector<Vector2>(4, Vector2(0))));
  EXPECT_TRUE(mesh.SetTangents(std::vector<Vector4>(4, Vector4(1, 0, 0, -1))));

  // Same vertex count: the channels stay; another count: they no longer fit and are emptied.
  mesh.SetVertices(std::vector<Vector3>(4, Vector3(1)));
  EXPECT_EQ(mesh.normals().size(), 4u);
  mesh.SetVertices(std::vector<Vector3>(5, Vector3(1)));
  EXPECT_TRUE(mesh.normals().empty());
  EXPECT_TRUE(mesh.colors32().empty());
  EXPECT_TRUE(mesh.uv().empty());
  EXPECT_TRUE(mesh.tangents().empty());
}

TEST(MeshData, BoundsEncloseTheVertices) {
  Mesh mesh;
  mesh.SetVertices(std::vector<Vector3>{{-1, 2, 0}, {3, -1, 5}, {0, 0, 1}});
  // Extents are half sizes. Along x the vertices run from -1 to 3, giving centre 1 and extent 2;
  // along y from -1 to 2, giving 0.5 and 1.5. Setting the vertices is enough, with no separate
  // call to update the bounds.
  ExpectNear(mesh.bounds().center, {1, 0.5f, 2.5f}, 1e-6f);
  ExpectNear(mesh.bounds().extents, {2, 1.5f, 2.5f}, 1e-6f);
  ExpectNear(mesh.bounds().min(), {-1, -1, 0}, 1e-6f);
  ExpectNear(mesh.bounds().max(), {3, 2, 5}, 1e-6f);
  mesh.Clear();
  EXPECT_EQ(mesh.bounds(), Engine::Bounds{});
}

TEST(MeshData, RecalculatedNormalsFaceTheFrontAndWeighByArea) {
  Mesh mesh;
  // A flat quad, clockwise as seen along +z: its front faces -z.
  mesh.SetVertices(kQuad);
  mesh.SetTriangles(kQuadTriangles);
  mesh.RecalculateNormals();
  for (const Vector3& n : mesh.normals()) ExpectNear(n, {0, 0, -1}, 1e-6f);

  // Vertex 0 is shared by a large face towards -z (area 2) and a small one towards -x (area 0.5);
  // vertex 5 belongs to no triangle.
  mesh.Clear();
  mesh.SetVertices(std::vector<Vector3>{{0, 0, 0}, {0, 2, 0}, {2, 0, 0}, {0, 0, 1}, {0, 1, 0}, {5, 5, 5}});
  mesh.SetTriangles(std::vector<int>{0, 1, 2, 0, 3, 4});
  mesh.RecalculateNormals();
  // The edge cross products are (0, 0, -4) and (-1, 0, 0), each as long as twice its triangle's
  // area. Their plain sum, normalized, is the expected direction; normalizing each face first
  // would give both equal weight.
  ExpectNear(mesh.normals()[0], glm::normalize(Vector3(-1, 0, -4)), 1e-5f);
  ExpectNear(mesh.normals()[1], {0, 0, -1}, 1e-6f);
  ExpectNear(mesh.normals()[3], {-1, 0, 0}, 1e-6f);
  // No face adds to this vertex, so its sum is zero. Dividing that by its own length would give
  // NaN, so the zero vector has to be left as it is.
  ExpectNear(mesh.normals()[5], {0, 0, 0}, 0.f);
}

TEST(MeshData, ClearKeepsStorageAndDestroyReleasesIt) {
  Mesh mesh;
  mesh.SetVertices(kQuad);
  mesh.SetTriangles(kQuadTriangles);
  // Raw addresses are kept to show later that refilling the mesh with the same amount of data did
  // not allocate again.
  const Vector3* vertexStorage = mesh.vertices().data();
  const int* indexStorage = mesh.triangles().data();
  const auto version = mesh.version();

  mesh.Clear();
  EXPECT_EQ(mesh.vertexCount(), 0);
  EXPECT_TRUE(mesh.triangles().empty());
  // Clearing counts as a change, so code that compares versions can notice a mesh that became
  // empty.
  EXPECT_GT(mesh.version(), version);
  mesh.SetVertices(kQuad);
  mesh.SetTriangles(kQuadTriangles);
  EXPECT_EQ(mesh.vertices().data(), vertexStorage);
  EXPECT_EQ(mesh.triangles().data(), indexStorage);

  EXPECT_FALSE(mesh.IsDestroyed());
  mesh.Destroy();
  EXPECT_TRUE(mesh.IsDestroyed());
  EXPECT_EQ(mesh.vertexCount(), 0);
  // The capacity tells the two calls apart: Clear empties the vectors but keeps their memory,
  // while Destroy gives the memory back.
  EXPECT_EQ(mesh.vertices().capacity(), 0u);
}

TEST(MeshData, Color32ConvertsAndInterpolatesPerByte) {
  // Each channel is scaled by 255 and rounded, so 0.5 becomes 127.5 and then 128. Values outside 0
  // to 1 are clamped first: 2 gives 255 and -1 gives 0.
  EXPECT_EQ(Color32(Color(1.f, 0.5f, 0.f, 1.f)), Color32(255, 128, 0, 255));
  EXPECT_EQ(Color32(Color(2.f, -1.f, 0.2f, 0.f)), Color32(255, 0, 51, 0));
  const Color back = Color32(255, 0, 51, 255).ToColor();
  EXPECT_FLOAT_EQ(back.b, 0.2f);

  const Color32 a(0, 100, 200, 255), b(200, 200, 0, 255);
  // Each byte moves on its own: halfway, 0 to 200 gives 100, 100 to 200 gives 150, and 200 to 0
  // gives 100. With a factor of 2 the same channels reach 400, 300 and -200, which is where the
  // limits of a byte matter.
  EXPECT_EQ(Color32::LerpUnclamped(a, b, 0.5f), Color32(100, 150, 100, 255));
  // Beyond the ends the bytes saturate instead of wrapping.
  EXPECT_EQ(Color32::LerpUnclamped(a, b, 2.f), Color32(255, 255, 0, 255));
  EXPECT_EQ(Color32::LerpUnclamped(a, b, -1.f), Color32(0, 0, 255, 255));
}

// ---------------------------------------------------------------------------------------------
// VertexHelper

UIVertex Vert(float x, float y) {
  UIVertex v;
  v.position = {x, y, 0};
  // The texture coordinate repeats the position, while the fields not set here keep the defaults
  // of UIVertex.
  v.uv0 = {x, y, 0, 0};
  return v;
}

TEST(VertexHelperBuffer, AddedVerticesGetTheDefaultNormalAndTangent) {
  VertexHelper vh;
  // The short form leaves out normal and tangent, and the buffer fills in a normal towards -z and
  // a tangent along +x with w = -1. The longer form in the next call stores what it is given.
  // Neither adds an index.
  vh.AddVert({1, 2, 3}, Color32(1, 2, 3, 4), {0.5f, 0.25f});
  vh.AddVert({0, 0, 0}, Color32::white(), {0, 0}, {1, 0, 0}, {0, 1, 0, 1});
  ASSERT_EQ(vh.currentVertCount(), 2);
  EXPECT_EQ(vh.currentIndexCount(), 0);
  ExpectNear(vh.normals()[0], {0, 0, -1}, 0.f);
  EXPECT_EQ(vh.tangents()[0], Vector4(1, 0, 0, -1));
  EXPECT_EQ(vh.colors()[0], Color32(1, 2, 3, 4));
  ExpectNear(vh.uv0()[0], {0.5f, 0.25f}, 0.f);
  ExpectNear(vh.normals()[1], {1, 0, 0}, 0.f);
  EXPECT_EQ(vh.tangents()[1], Vector4(0, 1, 0, 1));
}

TEST(VertexHelperBuffer, VertexGroupsAreIndexedFromTheirFirstVertex) {
  VertexHelper vh;
  // Two vertices go in first, so a group that wrongly counted from zero would show up in the
  // indices.
  vh.AddVert(Vert(9, 9));
  vh.AddVert(Vert(9, 9));
  const UIVertex quad[4] = {Vert(0, 0), Vert(0, 1), Vert(1, 1), Vert(1, 0)};
  vh.AddUIVertexQuad(quad);
  const UIVertex tri[3] = {Vert(0, 0), Vert(0, 1), Vert(1, 1)};
  const int triIndices[3] = {2, 1, 0};
  // The indices passed in are relative to the group. Six vertices are already present, so 2, 1, 0
  // is stored as 8, 7, 6.
  vh.AddUIVertexStream(tri, triIndices);
  // Seven vertices: two whole triangles, the last vertex is left out.
  const UIVertex stream[7] = {Vert(0, 0), Vert(0, 1), Vert(1, 1), Vert(1, 1), Vert(1, 0), Vert(0, 0), Vert(5, 5)};
  vh.AddUIVertexTriangleStream(stream);

  EXPECT_EQ(vh.currentVertCount(), 2 + 4 + 3 + 6);
  const std::vector<int> expected{2, 3, 4, 4, 5, 2, 8, 7, 6, 9, 10, 11, 12, 13, 14};
  EXPECT_EQ(std::vector<int>(vh.indices().begin(), vh.indices().end()), expected);

  // The list starts with one element to show that the call replaces its content; appending would
  // make it one longer than the indices.
  std::vector<UIVertex> flat(1);
  vh.GetUIVertexStream(flat);
  ASSERT_EQ(flat.size(), expected.size());
  // The stream holds one vertex per index, with shared vertices repeated. Entry 0 is therefore
  // vertex 2 of the buffer, because the first stored index is 2.
  for (size_t k = 0; k < flat.size(); ++k)
    ExpectNear(flat[k].position, vh.positions()[static_cast<size_t>(expected[k])], 0.f);
}

TEST(VertexHelperBuffer, VerticesAreReadAndWrittenInPlace) {
  VertexHelper vh;
  vh.AddVert({0, 0, 0}, Color32::white(), {0, 0});
  vh.AddVert({1, 0, 0}, Color32::white(), {1, 0});

  UIVertex v;
  // The vertex is copied out. Changing v has no effect on the buffer until SetUIVertex writes it
  // back.
  vh.PopulateUIVertex(v, 1);
  ExpectNear(v.position, {1, 0, 0}, 0.f);
  EXPECT_EQ(v.uv0, Vector4(1, 0, 0, 0));
  v.color = Color32(10, 20, 30, 40);
  v.position = {2, 3, 4};
  v.uv0 = {0.5f, 0.5f, 7, 7};
  v.uv1 = {1, 1, 1, 1};
  vh.SetUIVertex(v, 1);

  UIVertex back;
  vh.PopulateUIVertex(back, 1);
  EXPECT_EQ(back.color, Color32(10, 20, 30, 40));
  ExpectNear(back.position, {2, 3, 4}, 0.f);
  // The buffer keeps the first texture coordinate's x and y only.
  EXPECT_EQ(back.uv0, Vector4(0.5f, 0.5f, 0, 0));
  EXPECT_EQ(back.uv1, Vector4(0, 0, 0, 0));
  ExpectNear(vh.positions()[0], {0, 0, 0}, 0.f);

  // With two vertices, index 2 is one past the end. Both bad indices must throw instead of
  // touching memory outside the buffer.
  EXPECT_THROW(vh.PopulateUIVertex(back, 2), std::out_of_range);
  EXPECT_THROW(vh.SetUIVertex(back, -1), std::out_of_range);
}

TEST(VertexHelperBuffer, FillMeshReplacesTheMeshContent) {
  Mesh mesh;
  mesh.SetVertices(std::vector<Vector3>(10, Vector3(7)));
  // These indices lie beyond the four vertices that follow. FillMesh has to remove the old
  // triangles before setting the vertices, or the mesh would refuse the shorter list.
  mesh.SetTriangles(std::vector<int>{7, 8, 9});

  VertexHelper vh;
  // Converting the position to Vector2 drops z, so each texture coordinate equals its corner; that
  // is why entry 2 is expected to be (1, 1).
  for (const Vector3& p : kQuad) vh.AddVert(p, Color32(0, 0, 255, 255), Vector2(p));
  vh.AddTriangle(0, 1, 2);
  vh.AddTriangle(2, 3, 0);
  vh.FillMesh(mesh);

  EXPECT_EQ(mesh.vertexCount(), 4);
  EXPECT_EQ(mesh.triangles(), kQuadTriangles);
  EXPECT_EQ(mesh.colors32(), std::vector<Color32>(4, Color32(0, 0, 255, 255)));
  ExpectNear(mesh.uv()[2], {1, 1}, 0.f);
  ExpectNear(mesh.normals()[3], {0, 0, -1}, 0.f);
  EXPECT_EQ(mesh.tangents().size(), 4u);
  ExpectNear(mesh.bounds().center, {0.5f, 0.5f, 0}, 1e-6f);

  // A buffer with an index past its vertices leaves the mesh without triangles, and says so.
  vh.AddTriangle(0, 1, 4);
  LogCapture log;
  vh.FillMesh(mesh);
  EXPECT_TRUE(mesh.triangles().empty());
  EXPECT_EQ(log.errors.size(), 1u);

  // And back: a buffer made from a mesh holds the same vertices and triangles.
  mesh.SetTriangles(kQuadTriangles);
  // The triangles were put back just before this, because the failed fill had left the mesh with
  // none to copy.
  VertexHelper copy(mesh);
  EXPECT_EQ(copy.currentVertCount(), 4);
  EXPECT_EQ(std::vector<int>(copy.indices().begin(), copy.indices().end()), kQuadTriangles);
  EXPECT_EQ(copy.colors()[1], Color32(0, 0, 255, 255));
}

TEST(VertexHelperBuffer, ClearKeepsTheStorage) {
  VertexHelper vh;
  for (int i = 0; i < 100; ++i) vh.AddVert({float(i), 0, 0}, Color32::white(), {0, 0});
  vh.AddTriangle(0, 1, 2);
  const Vector3* positions = vh.positions().data();
  const int* indices = vh.indices().data();
  vh.Clear();
  EXPECT_EQ(vh.currentVertCount(), 0);
  EXPECT_EQ(vh.currentIndexCount(), 0);
  // The same number of vertices is added again, so it fits in the memory kept from the first round
  // and the addresses must match. A buffer that gave up its memory on Clear would have to grow
  // anew for each build.
  for (int i = 0; i < 100; ++i) vh.AddVert({float(i), 0, 0}, Color32::white(), {0, 0});
  vh.AddTriangle(0, 1, 2);
  EXPECT_EQ(vh.positions().data(), positions);
  EXPECT_EQ(vh.indices().data(), indices);
}

}  // namespace
