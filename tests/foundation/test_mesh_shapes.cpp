// Flat shapes: the vertex primitives, the rounded quad and the ring.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/Collider.hpp"
#include "engine/Mesh.hpp"
#include "engine/Object.hpp"
#include "engine/TestHost.hpp"
#include "engine/VertexHelper.hpp"
#include "foundation/mesh/RingQuad.hpp"
#include "foundation/mesh/RoundCornerQuad.hpp"
#include "foundation/mesh/VertexHelperUtil.hpp"
#include "foundation/pool/ObjectPoolSystem.hpp"
#include "test_mesh_support.hpp"

using Engine::Color32;
using Engine::Rect;
using Engine::Vector2;
using Engine::Vector3;
using Engine::VertexHelper;
using meshtest::AllFinite;
using meshtest::ExpectNear;
using meshtest::FlatTriangles;
using ZemkoLib::RingQuad;
using ZemkoLib::RoundCornerQuad;
using ZemkoLib::VertexHelperUtil;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
const Rect kUnit{0, 0, 1, 1};
const Rect kCentred{-0.5f, -0.5f, 1, 1};  // a 1 x 1 quad around the origin
const Color32 kRed(255, 0, 0, 255);
const Color32 kBlue(0, 0, 255, 255);

// Area of a rectangle whose listed number of corners are quarter ellipses with semi-axes (cx, cy).
double RoundedArea(double w, double h, double cx, double cy, int roundCorners = 4) {
  // Each cut corner loses its cx by cy box minus the quarter ellipse inside it, so (1 - pi/4) * cx
  // * cy. A 1 x 1 square with four 0.1 corners gives 1 - 4 * 0.2146 * 0.01, about 0.9914.
  return w * h - roundCorners * (1.0 - kPi / 4.0) * cx * cy;
}

// Starts inside out, so the first point sets both lo and hi. With no points, lo stays above hi.
struct Extent {
  Vector2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
};
// Reads only x and y, so it serves both positions and texture coordinates. T can be deduced only
// from an argument that already is a std::span<const T>; a vector would need an explicit
// conversion.
template <class T>
Extent ExtentOf(std::span<const T> points) {
  Extent e;
  for (const T& p : points) {
    e.lo = glm::min(e.lo, Vector2(p.x, p.y));
    e.hi = glm::max(e.hi, Vector2(p.x, p.y));
  }
  return e;
}

// ---------------------------------------------------------------------------------------------
// Texture-coordinate mapping

TEST(VertexHelperUtilMapping, UVCoordMapsLinearlyAndClampsPerAxis) {
  // The source spans x 10 to 110 and y 20 to 70, the uv 0.25 to 0.75 on both axes. The point (60,
  // 45) is halfway, giving 0.25 + 0.5 * 0.5 = 0.5.
  const Rect source{10, 20, 100, 50};
  const Rect uv{0.25f, 0.25f, 0.5f, 0.5f};
  struct Case {
    Vector2 point, expected;
  };
  // The first three points lie on or in the source. The next three leave it on one axis, where
  // only that coordinate stops at the edge: (0, 45) gives u 0.25 while v stays 0.5. The last
  // leaves it on both axes.
  const Case cases[] = {
      {{10, 20}, {0.25f, 0.25f}},   {{110, 70}, {0.75f, 0.75f}}, {{60, 45}, {0.5f, 0.5f}},
      {{0, 45}, {0.25f, 0.5f}},     {{200, 45}, {0.75f, 0.5f}},  {{60, -5}, {0.5f, 0.25f}},
      {{-50, 100}, {0.25f, 0.75f}},
  };
  for (const Case& c : cases)
    ExpectNear(VertexHelperUtil::GetUVCoord(c.point, source, uv), c.expected, 1e-6f,
               testing::PrintToString(std::vector<float>{c.point.x, c.point.y}));
}

TEST(VertexHelperUtilMapping, UVRectIsThePartOfTheFullUV) {
  // The part begins 0 across and halfway up kCentred, and the full uv is 2 x 2, so the origin is
  // (0, 2 * 0.5) = (0, 1) and the size (2 * 0.25, 2 * 0.5) = (0.5, 1).
  const Rect r = VertexHelperUtil::GetUVRect({-0.5f, 0.f, 0.25f, 0.5f}, kCentred, {0, 0, 2, 2});
  EXPECT_FLOAT_EQ(r.x, 0.f);
  EXPECT_FLOAT_EQ(r.y, 1.f);
  EXPECT_FLOAT_EQ(r.width, 0.5f);
  EXPECT_FLOAT_EQ(r.height, 1.f);
  // A full area without width or height gives a part of no width or height, never NaN.
  const Rect flat = VertexHelperUtil::GetUVRect({0, 0, 0, 0}, {0, 0, 0, 1}, kUnit);
  // NaN compares unequal to everything, so an exact comparison with 0 also fails on a 0 / 0
  // result.
  EXPECT_EQ(flat.width, 0.f);
  EXPECT_EQ(flat.height, 0.f);
}

// ---------------------------------------------------------------------------------------------
// Triangles and squares

TEST(VertexHelperUtilPrimitives, SquaresAndTrianglesAddTheirOwnVertices) {
  // One helper collects everything up to the triangle, so each expected index below depends on the
  // calls before it: 2 loose vertices, then squares at 2 to 5, 6 to 9 and 10 to 13, and the
  // triangle at 14 to 16. Inserting a call shifts all later numbers.
  VertexHelper vh;
  // AddVert returns the index of the vertex it has just added, counted from 0.
  EXPECT_EQ(VertexHelperUtil::AddVert(1, 2, 3, {0.5f, 0.5f}, kRed, vh), 0);
  EXPECT_EQ(VertexHelperUtil::AddVert(Vector3(4, 5, 6), {1, 1}, kBlue, vh), 1);

  VertexHelperUtil::AddSquare(Rect{1, 2, 3, 4}, 0.5f, Rect{0, 0, 1, 0.5f}, kRed, vh);
  ASSERT_EQ(vh.currentVertCount(), 6);
  // The Rect is x, y, width, height, so the far corner is (1 + 3, 2 + 4) = (4, 6). Corners run
  // lower left, upper left, upper right, lower right, which is clockwise.
  const Vector3 corners[] = {{1, 2, 0.5f}, {1, 6, 0.5f}, {4, 6, 0.5f}, {4, 2, 0.5f}};
  const Vector2 uvs[] = {{0, 0}, {0, 0.5f}, {1, 0.5f}, {1, 0}};
  for (int i = 0; i < 4; ++i) {
    ExpectNear(vh.positions()[size_t(2 + i)], corners[i], 0.f);
    ExpectNear(vh.uv0()[size_t(2 + i)], uvs[i], 0.f);
  }
  // Both triangles share the diagonal from 2 to 4. The indices start at 2, not 0, because they
  // must skip the two loose vertices.
  EXPECT_EQ(std::vector<int>(vh.indices().begin(), vh.indices().end()), (std::vector<int>{2, 3, 4, 4, 5, 2}));

  VertexHelperUtil::AddSquare(Vector2(0, 0), Vector2(0, 1), Vector2(1, 1), Vector2(1, 0), 0.f, {0, 0}, {0, 1}, {1, 1},
                              {1, 0}, kRed, kBlue, kRed, kBlue, vh);
  // Index 7 is the second corner of the square that starts at 6, so this pins each colour to its
  // own corner.
  EXPECT_EQ(vh.colors()[7], kBlue);
  EXPECT_EQ(vh.colors()[8], kRed);
  VertexHelperUtil::AddSquare(Vector3(0, 0, 1), Vector3(0, 1, 2), Vector3(1, 1, 3), Vector3(1, 0, 4), {0, 0}, {0, 1},
                              {1, 1}, {1, 0}, kBlue, vh);
  ExpectNear(vh.positions()[13], {1, 0, 4}, 0.f);
  VertexHelperUtil::AddTriangle({0, 0}, {0, 1}, {1, 1}, 2.f, {0, 0}, {0, 1}, {1, 1}, kRed, kBlue, kRed, vh);
  EXPECT_EQ(vh.currentVertCount(), 17);
  EXPECT_EQ(vh.colors()[15], kBlue);
  ExpectNear(vh.positions()[16], {1, 1, 2}, 0.f);

  // The flat ones face a viewer looking along +z.
  VertexHelper flat;
  VertexHelperUtil::AddSquare(Rect{1, 2, 3, 4}, 0.f, kUnit, kRed, flat);
  VertexHelperUtil::AddTriangle({0, 0}, {0, 1}, {1, 1}, 0.f, {0, 0}, {0, 1}, {1, 1}, kRed, kRed, kRed, flat);
  // The 3 x 4 square gives 12 and the half unit square 0.5. A piece wound the other way would
  // still add to the area, so the facing has to be checked separately.
  const auto stats = FlatTriangles(flat);
  EXPECT_EQ(stats.backFacing, 0);
  EXPECT_NEAR(stats.area, 12.5, 1e-6);
}

// The four ways a quarter corner can lie: startX left or right of the centre, endY below or above.
struct Corner {
  const char* name;
  Vector2 startX, endY;
};
// The two semi-axes differ, 0.3 across and 0.2 up, so a mix-up of x and y would show in the
// ellipse checks.
const Corner kCorners[] = {
    {"lower left", {-0.3f, 0.f}, {0.f, -0.2f}},
    {"lower right", {0.3f, 0.f}, {0.f, -0.2f}},
    {"upper left", {-0.3f, 0.f}, {0.f, 0.2f}},
    {"upper right", {0.3f, 0.f}, {0.f, 0.2f}},
};

// How far p lies off the ellipse around c with semi-axes a, b (0 on it).
float EllipseError(Vector2 p, Vector2 c, float a, float b) {
  // Dividing by the semi-axes turns the ellipse into a unit circle, so the result is a relative
  // error, not a distance: (0.33, 0) with a = 0.3 gives 0.1. Both semi-axes must be non-zero.
  const Vector2 d = p - c;
  return std::fabs(std::sqrt(d.x * d.x / (a * a) + d.y * d.y / (b * b)) - 1.f);
}

TEST(VertexHelperUtilPrimitives, QuarterRoundIsAFrontFacingFanOnTheEllipse) {
  const int detail = 16;
  for (const Corner& k : kCorners) {
    SCOPED_TRACE(k.name);
    VertexHelper vh;
    const Rect uvSquare{0.5f, 0.5f, 0.5f, 0.5f};
    VertexHelperUtil::AddQuarterRound({0, 0}, k.startX, k.endY, 0.f, detail, {0.1f, 0.2f}, uvSquare, kRed, kBlue, vh);
    // The fan is the centre vertex followed by detail + 1 edge points, 18 in all, with one
    // triangle between each pair of neighbouring edge points.
    ASSERT_EQ(vh.currentVertCount(), detail + 2);
    ASSERT_EQ(vh.currentIndexCount(), 3 * detail);

    const auto stats = FlatTriangles(vh);
    EXPECT_EQ(stats.backFacing, 0);
    EXPECT_EQ(stats.degenerate, 0);
    // The exact quarter ellipse is about 0.0471. Straight segments cut inside the curve and lose
    // roughly 0.00008 at 16 segments, which the tolerance has to cover.
    EXPECT_NEAR(stats.area, kPi / 4 * 0.3 * 0.2, 2e-4);

    ExpectNear(vh.uv0()[0], {0.1f, 0.2f}, 0.f);
    EXPECT_EQ(vh.colors()[0], kRed);
    // The edge runs from startX to endY for all four corners. The start must match exactly, while
    // the end may be off by rounding.
    ExpectNear(vh.positions()[1], Vector3(k.startX, 0), 0.f);
    ExpectNear(vh.positions()[size_t(detail + 1)], Vector3(k.endY, 0), 1e-6f);
    // Starts at 1 because vertex 0 is the centre, which is neither on the ellipse nor blue.
    for (int i = 1; i < vh.currentVertCount(); ++i) {
      EXPECT_LT(EllipseError(Vector2(vh.positions()[size_t(i)]), {0, 0}, 0.3f, 0.2f), 1e-5f);
      EXPECT_EQ(vh.colors()[size_t(i)], kBlue);
    }
    // The edge coordinates map the corner's box onto uvSquare: startX lies on its x edge.
    const Vector2 uvStart = vh.uv0()[1];
    // For a lower corner the box spans y from -0.2 to 0, and the start point at y = 0 is on its
    // top, so v is 1. For an upper corner the same point is on the bottom, so v is 0.5.
    EXPECT_FLOAT_EQ(uvStart.x, k.startX.x < 0 ? 0.5f : 1.f);
    EXPECT_FLOAT_EQ(uvStart.y, k.endY.y < 0 ? 1.f : 0.5f);
  }
}

TEST(VertexHelperUtilPrimitives, QuarterRingIsAFrontFacingBandInsideTheEllipse) {
  const int detail = 16;
  const float width = 0.05f;
  for (const Corner& k : kCorners) {
    SCOPED_TRACE(k.name);
    VertexHelper vh;
    VertexHelperUtil::AddQuarterRing(k.startX, k.endY, 0.f, detail, width, {0, 0}, kUnit, kRed, kBlue, vh);
    // There are detail + 1 pairs of outer and inner points, 34 vertices, and two triangles between
    // neighbouring pairs, 32 in all.
    ASSERT_EQ(vh.currentVertCount(), 2 * detail + 2);
    ASSERT_EQ(vh.currentIndexCount(), 3 * 2 * detail);

    const auto stats = FlatTriangles(vh);
    EXPECT_EQ(stats.backFacing, 0);
    EXPECT_EQ(stats.degenerate, 0);
    // The width comes off both semi-axes, leaving an inner ellipse of 0.25 by 0.15.
    EXPECT_NEAR(stats.area, kPi / 4 * (0.3 * 0.2 - 0.25 * 0.15), 2e-4);
    for (int i = 0; i < vh.currentVertCount(); ++i) {
      const Vector2 p(vh.positions()[size_t(i)]);
      // Outer and inner points alternate.
      if (i % 2 == 0)
        EXPECT_LT(EllipseError(p, {0, 0}, 0.3f, 0.2f), 1e-5f) << i;
      else
        EXPECT_LT(EllipseError(p, {0, 0}, 0.25f, 0.15f), 1e-5f) << i;
      // A band has no centre vertex, so the first colour, red, appears nowhere.
      EXPECT_EQ(vh.colors()[size_t(i)], kBlue);
    }
  }
}

TEST(VertexHelperUtilPrimitives, CornersWithoutDetailOrWidthAddNothing) {
  struct Case {
    const char* name;
    int detail;
    float width;
    Vector2 startX, endY;
  };
  // Each case breaks just one condition, so a failure names the guard that let it through.
  const Case cases[] = {
      {"no detail", 0, 0.05f, {-0.3f, 0}, {0, -0.2f}},
      {"negative detail", -3, 0.05f, {-0.3f, 0}, {0, -0.2f}},
      {"no width", 8, 0.f, {-0.3f, 0}, {0, -0.2f}},
      {"negative width", 8, -1.f, {-0.3f, 0}, {0, -0.2f}},
      {"corner without extent", 8, 0.05f, {0, 0}, {0, -0.2f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VertexHelper vh;
    VertexHelperUtil::AddQuarterRing(c.startX, c.endY, 0.f, c.detail, c.width, {0, 0}, kUnit, kRed, kRed, vh);
    EXPECT_EQ(vh.currentVertCount(), 0);
    // The round takes no width, so only the detail cases apply to it. It draws into the same
    // helper, which must still be empty afterwards.
    if (c.detail <= 0) {
      VertexHelperUtil::AddQuarterRound({0, 0}, c.startX, c.endY, 0.f, c.detail, {0, 0}, kUnit, kRed, kRed, vh);
      EXPECT_EQ(vh.currentVertCount(), 0);
    }
  }
}

TEST(VertexHelperUtilPrimitives, QuarterRingWiderThanTheCornerFillsIt) {
  // Semi-axes 0.1 and 0.3 with a width of 0.5: the band narrows to 0.1, the inner edge collapses
  // onto the centre along x, and the band becomes the whole quarter ellipse.
  VertexHelper vh;
  VertexHelperUtil::AddQuarterRing({-0.1f, 0}, {0, -0.3f}, 0.f, 16, 0.5f, {0, 0}, kUnit, kRed, kRed, vh);
  // Narrowing the band changes positions but not counts: 16 segments still give 2 * 16 + 2
  // vertices.
  ASSERT_EQ(vh.currentVertCount(), 34);
  EXPECT_TRUE(AllFinite(vh.positions()));
  for (int i = 1; i < vh.currentVertCount(); i += 2) ExpectNear(vh.positions()[size_t(i)], {0, 0, 0}, 0.f);
  EXPECT_NEAR(FlatTriangles(vh).area, kPi / 4 * 0.1 * 0.3, 2e-4);
  EXPECT_EQ(FlatTriangles(vh).backFacing, 0);
}

// ---------------------------------------------------------------------------------------------
// RoundCornerQuad

TEST(RoundCornerQuadShape, CutCornersDecideTheParts) {
  struct Case {
    const char* name;
    bool ul, ur, ll, lr;
    int vertices, triangles;
  };
  // A cut corner costs 34 vertices and 32 triangles, a band 4 and 2. The middle band is always
  // there; a bottom or top band is added when either corner on that side is cut. So "lower
  // corners" is 2 * 34 + 2 * 4 = 76, while "diagonal" needs all three bands: 2 * 34 + 3 * 4 = 80.
  const Case cases[] = {
      {"all corners", true, true, true, true, 148, 134},
      {"no corner", false, false, false, false, 4, 2},
      {"upper left", true, false, false, false, 42, 36},
      {"upper right", false, true, false, false, 42, 36},
      {"lower corners", false, false, true, true, 76, 68},
      {"diagonal", true, false, false, true, 80, 70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VertexHelper vh;
    RoundCornerQuad::ProcessVertexHelper(vh, kCentred, {1, 1}, {0.1f, 0.1f}, 32, kRed, c.ul, c.ur, c.ll, c.lr);
    EXPECT_EQ(vh.currentVertCount(), c.vertices);
    EXPECT_EQ(vh.currentIndexCount(), 3 * c.triangles);
    // The bools add up as ints, giving the number of corners whose area is missing.
    const int cut = c.ul + c.ur + c.ll + c.lr;
    const auto stats = FlatTriangles(vh);
    EXPECT_EQ(stats.backFacing, 0);
    // Front-facing pieces that add up to the shape's area cover it without overlap.
    EXPECT_NEAR(stats.area, RoundedArea(1, 1, 0.1, 0.1, cut), 1e-4);
    // Cutting corners still leaves part of every side in place, so the extent is the full
    // rectangle in each case.
    const Extent e = ExtentOf(vh.positions());
    ExpectNear(e.lo, {-0.5f, -0.5f}, 1e-6f);
    ExpectNear(e.hi, {0.5f, 0.5f}, 1e-6f);
    for (const Vector3& p : vh.positions()) ASSERT_EQ(p.z, 0.f);
    for (Color32 col : vh.colors()) ASSERT_EQ(col, kRed);
  }
}

TEST(RoundCornerQuadShape, PartsComeInTheirOrder) {
  VertexHelper vh;
  // With all corners cut, the vertices are laid out as middle band 0 to 3, bottom band 4 to 7,
  // lower left 8 to 41, lower right 42 to 75, top band 76 to 79, upper left 80 to 113 and upper
  // right 114 to 147. A change in detail moves everything after the first round.
  RoundCornerQuad::ProcessVertexHelper(vh, kCentred, {1, 1}, {0.1f, 0.1f}, 32, kRed, true, true, true, true);
  const auto pos = vh.positions();
  // Middle band over the full width between the cut corners.
  ExpectNear(pos[0], {-0.5f, -0.4f, 0}, 1e-6f);
  ExpectNear(pos[2], {0.5f, 0.4f, 0}, 1e-6f);
  // Bottom band from the lower-right corner's end to the lower-left one's.
  ExpectNear(pos[4], {0.4f, -0.5f, 0}, 1e-6f);
  ExpectNear(pos[5], {-0.4f, -0.5f, 0}, 1e-6f);
  // The round centres: lower left, lower right, then (after the top band) upper left, upper right.
  ExpectNear(pos[8], {-0.4f, -0.4f, 0}, 1e-6f);
  ExpectNear(pos[42], {0.4f, -0.4f, 0}, 1e-6f);
  ExpectNear(pos[76], {-0.4f, 0.5f, 0}, 1e-6f);
  ExpectNear(pos[80], {-0.4f, 0.4f, 0}, 1e-6f);
  ExpectNear(pos[114], {0.4f, 0.4f, 0}, 1e-6f);

  // Only the upper-left corner cut: the middle band reaches the bottom, the top band the right edge.
  VertexHelper one;
  // No lower corner is cut, so there is no bottom band and the top band follows the middle one
  // directly at index 4.
  RoundCornerQuad::ProcessVertexHelper(one, kCentred, {1, 1}, {0.1f, 0.1f}, 32, kRed, true, false, false, false);
  ExpectNear(one.positions()[0], {-0.5f, -0.5f, 0}, 1e-6f);
  ExpectNear(one.positions()[1], {-0.5f, 0.4f, 0}, 1e-6f);
  ExpectNear(one.positions()[4], {-0.4f, 0.5f, 0}, 1e-6f);
  ExpectNear(one.positions()[5], {0.5f, 0.5f, 0}, 1e-6f);
}

TEST(RoundCornerQuadShape, CornerSizesAreClampedToTheRectangle) {
  struct Case {
    const char* name;
    Vector2 corner;
    double area;
  };
  // Each component is limited to between 0 and half the side. So 0.8 becomes 0.5, and four 0.5
  // corners make a circle of area pi / 4. A component of 0 removes nothing, whatever the other one
  // is, because the loss is proportional to their product.
  const Case cases[] = {
      {"larger than half: a circle", {0.8f, 0.8f}, kPi / 4},
      {"one axis larger than half", {0.3f, 0.8f}, RoundedArea(1, 1, 0.3, 0.5)},
      {"negative component becomes 0", {-0.1f, 0.1f}, 1.0},
      {"no corner size", {0, 0}, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VertexHelper vh;
    RoundCornerQuad::ProcessVertexHelper(vh, kCentred, {1, 1}, c.corner, 32, kRed, true, true, true, true);
    // Corners of no size still emit their vertices, so the count stays at 148 and some triangles
    // have no area. That is why only the facing is checked here, not the degenerate count.
    EXPECT_EQ(vh.currentVertCount(), 148);
    EXPECT_TRUE(AllFinite(vh.positions()));
    const auto stats = FlatTriangles(vh);
    EXPECT_EQ(stats.backFacing, 0);
    // 32 segments per quarter fall short of the true curve by about 0.05 %.
    EXPECT_NEAR(stats.area, c.area, 5e-4);
  }
  // The circle's middle band has no height.
  VertexHelper circle;
  RoundCornerQuad::ProcessVertexHelper(circle, kCentred, {1, 1}, {0.8f, 0.8f}, 32, kRed, true, true, true, true);
  // The corner height is limited to 0.5, so the band runs from -0.5 + 0.5 to 0.5 - 0.5, both 0.
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(circle.positions()[size_t(i)].y, 0.f, 1e-6f);
}

TEST(RoundCornerQuadShape, TextureCoordinatesFollowPositionsAtTheScale) {
  const Rect target{10, 20, 100, 50};
  struct Case {
    Vector2 scale;
    Rect frame;  // where the target lies in texture space
  };
  // The frame is 1 / scale in size. At a scale of 1 or more it is centred: 1.5 gives a width of
  // 2/3 and an offset of (1 - 2/3) / 2 = 1/6. Below 1 it starts at 0 instead, so 0.5 gives 0 to 2.
  // The last case shows that each axis chooses for itself.
  const Case cases[] = {
      {{1, 1}, {0, 0, 1, 1}},
      {{2, 2}, {0.25f, 0.25f, 0.5f, 0.5f}},            // the centre half of the texture
      {{0.5f, 0.5f}, {0, 0, 2, 2}},                      // the texture twice each way
      {{1.5f, 1}, {1.f / 6.f, 0, 2.f / 3.f, 1}},        // the middle two thirds across
      {{2, 0.5f}, {0.25f, 0, 0.5f, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale.x << ", " << c.scale.y);
    VertexHelper vh;
    RoundCornerQuad::ProcessVertexHelper(vh, target, c.scale, {16, 16}, 8, kRed, true, true, true, true);
    for (int i = 0; i < vh.currentVertCount(); ++i) {
      const Vector3 p = vh.positions()[size_t(i)];
      // Undoes the target's offset and size, then places the fraction in the frame. At scale 2 the
      // point (60, 45) is halfway on both axes and gives 0.25 + 0.5 * 0.5 = 0.5.
      const Vector2 expected(c.frame.x + (p.x - 10) / 100 * c.frame.width,
                             c.frame.y + (p.y - 20) / 50 * c.frame.height);
      ExpectNear(vh.uv0()[size_t(i)], expected, 1e-5f, std::to_string(i));
    }
    const Extent e = ExtentOf(vh.uv0());
    ExpectNear(e.lo, {c.frame.x, c.frame.y}, 1e-6f);
    ExpectNear(e.hi, {c.frame.x + c.frame.width, c.frame.y + c.frame.height}, 1e-6f);
  }
}

// ---------------------------------------------------------------------------------------------
// RingQuad

TEST(RingQuadShape, DefaultRingIsABandAlongTheEdge) {
  VertexHelper vh;
  RingQuad::ProcessVertexHelper(vh, kCentred, {0.1f, 0.1f}, 32, 0.01f, kRed);
  // Four strips of 4 vertices and four corner bands of 2 * 32 + 2 = 66 make 280. The triangles are
  // 4 * 2 + 4 * 64 = 264.
  EXPECT_EQ(vh.currentVertCount(), 280);
  EXPECT_EQ(vh.currentIndexCount(), 3 * 264);
  const auto stats = FlatTriangles(vh);
  EXPECT_EQ(stats.backFacing, 0);
  EXPECT_EQ(stats.degenerate, 0);
  // The hole is the rectangle shrunk by 0.01 on each side, and its corner radius shrinks by the
  // same amount, so 0.98 and 0.09.
  EXPECT_NEAR(stats.area, RoundedArea(1, 1, 0.1, 0.1) - RoundedArea(0.98, 0.98, 0.09, 0.09), 1e-4);
  const Extent e = ExtentOf(vh.positions());
  ExpectNear(e.lo, {-0.5f, -0.5f}, 1e-6f);
  ExpectNear(e.hi, {0.5f, 0.5f}, 1e-6f);
  for (int i = 0; i < vh.currentVertCount(); ++i) {
    const Vector3 p = vh.positions()[size_t(i)];
    ExpectNear(vh.uv0()[size_t(i)], {p.x + 0.5f, p.y + 0.5f}, 1e-6f);
    ASSERT_EQ(vh.colors()[size_t(i)], kRed);
  }
}

TEST(RingQuadShape, WidthsAreClampedToTheRectangleAndTheCorners) {
  struct Case {
    const char* name;
    Rect target;
    Vector2 corner;
    float width;
    int vertices;
    double area;
    float bottomInnerY;  // the inner edge of the bottom strip
  };
  // In the first case the corner bands are solid and the strips 0.1 thick, leaving a sharp 0.8 x
  // 0.8 hole of 0.64. With a width of 0 the corners add nothing, so only the strips' 16 vertices
  // remain, flat on the edge. The outline's hole is (200 - 2 * 5) by (100 - 2 * 5).
  const Case cases[] = {
      // The width becomes 0.5; strips and corners narrow to the corner size 0.1.
      {"wider than half", kCentred, {0.1f, 0.1f}, 0.6f, 280, RoundedArea(1, 1, 0.1, 0.1) - 0.64, -0.4f},
      {"negative width", kCentred, {0.1f, 0.1f}, -1.f, 16, 0.0, -0.5f},
      {"no corner size", kCentred, {0, 0}, 0.01f, 16, 0.0, -0.5f},
      // A UI outline: 200 x 100 with 5-unit corners and a width of 10 is a 5-unit band.
      {"ui outline", {0, 0, 200, 100}, {5, 5}, 10.f, 280, RoundedArea(200, 100, 5, 5) - 190.0 * 90.0, 5.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VertexHelper vh;
    RingQuad::ProcessVertexHelper(vh, c.target, c.corner, 32, c.width, kRed);
    EXPECT_EQ(vh.currentVertCount(), c.vertices);
    EXPECT_TRUE(AllFinite(vh.positions()));
    const auto stats = FlatTriangles(vh);
    EXPECT_EQ(stats.backFacing, 0);
    // The tolerance grows with the area, since the outline covers about 2878 square units and a
    // fixed 1e-4 would be too strict. The small shapes keep 1e-4 as the floor.
    EXPECT_NEAR(stats.area, c.area, std::max(1e-4, c.area * 1e-4));
    // The bottom strip comes first, and its vertices 2 and 3 are the inner edge.
    EXPECT_NEAR(vh.positions()[2].y, c.bottomInnerY, 1e-5f);
    EXPECT_NEAR(vh.positions()[3].y, c.bottomInnerY, 1e-5f);
  }
}

// ---------------------------------------------------------------------------------------------
// The components

class FlatShapeComponentTest : public ::testing::Test {
 protected:
  // The pool is static and outlives a test, so it is emptied on both sides to make the queued
  // counts start from 0. As a member, host is built before this body runs and destroyed after the
  // destructor's body, so both clears happen while it exists.
  FlatShapeComponentTest() { ZemkoLib::ObjectPoolSystem::ClearObjectPooling(); }
  ~FlatShapeComponentTest() override { ZemkoLib::ObjectPoolSystem::ClearObjectPooling(); }
  Engine::TestHost host;
};

TEST_F(FlatShapeComponentTest, RoundCornerQuadRebuildsToItsSizeInPlace) {
  Engine::GameObject* go = Engine::GameObject::Create("Panel");
  auto* filter = go->AddComponent<Engine::MeshFilter>();
  auto* quad = go->AddComponent<RoundCornerQuad>();
  // The test has not called UpdateMesh yet; stepping the host is what brings about the first
  // build.
  host.Step(1);
  ASSERT_TRUE(filter->sharedMesh);
  // Kept to show below that a rebuild refills the same mesh object, so whoever holds the pointer
  // sees the new shape.
  const Engine::MeshPtr mesh = filter->sharedMesh;
  EXPECT_EQ(mesh->vertexCount(), 148);
  EXPECT_EQ(mesh->triangles().size(), 3u * 134);
  ExpectNear(mesh->bounds().extents, {0.5f, 0.5f, 0}, 1e-6f);
  EXPECT_EQ(mesh->colors32().front(), Color32::white());

  quad->quadSize = {3, 0.5f};
  quad->cutLL = quad->cutLR = false;
  quad->UpdateMesh();
  EXPECT_EQ(quad->generatedMesh, mesh);
  // Without the lower corners there are the middle and top bands at 4 each and the two upper
  // rounds at 34 each.
  EXPECT_EQ(mesh->vertexCount(), 4 + 4 + 34 + 34);
  ExpectNear(mesh->bounds().center, {0, 0, 0}, 1e-6f);
  // Extents are half sizes, so 3 by 0.5 gives 1.5 by 0.25.
  ExpectNear(mesh->bounds().extents, {1.5f, 0.25f, 0}, 1e-6f);
  // Two builds leave exactly one helper in the pool, so a rebuild does not add another each time.
  EXPECT_EQ(meshtest::QueuedHelpers(), 1);
}

TEST_F(FlatShapeComponentTest, ShapesFitTheBoxCollider) {
  struct Case {
    const char* name;
    bool ring, autoApply, hasCollider;
  };
  const Case cases[] = {
      {"quad", false, true, true},
      {"quad, not applied", false, false, true},
      {"quad without collider", false, true, false},
      {"ring", true, true, true},
      {"ring, not applied", true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine::GameObject* go = Engine::GameObject::Create("Shape");
    go->AddComponent<Engine::MeshFilter>();
    // Stays null in the case without a collider, where UpdateMesh must still build the mesh.
    Engine::BoxCollider* box = nullptr;
    if (c.hasCollider) {
      box = go->AddComponent<Engine::BoxCollider>();
      // The depth differs from anything in quadSize, so overwriting it would be noticed.
      box->size = {1, 1, 0.2f};
    }
    if (c.ring) {
      auto* ring = go->AddComponent<RingQuad>();
      // Must be set before UpdateMesh, which is the call that resizes the collider.
      ring->AutoApplyColliderSize = c.autoApply;
      ring->quadSize = {2, 3};
      ring->UpdateMesh();
      EXPECT_EQ(ring->generatedMesh->vertexCount(), 280);
    } else {
      auto* quad = go->AddComponent<RoundCornerQuad>();
      quad->AutoApplyColliderSize = c.autoApply;
      quad->quadSize = {2, 3};
      quad->UpdateMesh();
      EXPECT_EQ(quad->generatedMesh->vertexCount(), 148);
    }
    // Fitting replaces x and y but keeps the depth of 0.2, since the shape is flat.
    if (box) ExpectNear(box->size, c.autoApply ? Vector3(2, 3, 0.2f) : Vector3(1, 1, 0.2f), 0.f);
  }
}

}  // namespace
