/*
 * Builds a hollow rounded frame from four straight strips and four quarter-ellipse corner bands.
 * GenerateMesh passes the component's own fields to the static ProcessVertexHelper through the
 * base class's buffer build, while UpdateMesh also fits the box collider to quadSize. Each piece
 * takes its texture coordinates from one mapping of the whole target rectangle, so the texture
 * runs on across the joins.
 */
#include "foundation/mesh/RingQuad.hpp"

#include <algorithm>

#include "foundation/mesh/FlatShapeCommon.hpp"
#include "foundation/mesh/VertexHelperUtil.hpp"

namespace ZemkoLib {

using Engine::Color32;
using Engine::Rect;
using Engine::Vector2;
using namespace RectUtil;

Engine::MeshPtr RingQuad::GenerateMesh() {
  return BuildFromVertexHelper([this](Engine::VertexHelper& vh) {
    ProcessVertexHelper(vh, Centered(quadSize), cornerSize, roundQuality, ringWidth, Color32::white());
  });
}

void RingQuad::UpdateMesh() {
  MeshGeneratorBase::UpdateMesh();
  FlatShape::ApplyColliderSize(*this, m_Collider, AutoApplyColliderSize, quadSize);
}

void RingQuad::ProcessVertexHelper(Engine::VertexHelper& vh, const Rect& T, Vector2 cornerSize, int q, float ringWidth,
                                   Color32 color) {
  const Rect F{0, 0, 1, 1};
  auto uv = [&](Vector2 p) { return VertexHelperUtil::GetUVCoord(p, T, F); };

  const Vector2 corner = FlatShape::ClampCornerSize(cornerSize, T);
  const float cx = corner.x, cy = corner.y;

  // A negative width becomes 0, and a width above half of either side is cut to half the shorter
  // one: in a 2 x 0.5 rectangle, 0.4 becomes 0.25.
  float w = ringWidth;
  if (w < 0.f)
    w = 0.f;
  else if (w > T.height / 2.f || w > T.width / 2.f)
    w = std::min(T.width / 2.f, T.height / 2.f);

  // The four inset points are the centres of the corner ellipses. A centred 1 x 1 rectangle with
  // corners of 0.1 has them at -0.4 and 0.4.
  const float iXMin = xMin(T) + cx, iYMin = yMin(T) + cy, iXMax = xMax(T) - cx, iYMax = yMax(T) - cy;
  const Vector2 cLL(iXMin, iYMin), cLR(iXMax, iYMin), cUL(iXMin, iYMax), cUR(iXMax, iYMax);

  const Vector2 bL(iXMin, yMin(T)), bR(iXMax, yMin(T));
  const Vector2 tL(iXMin, yMax(T)), tR(iXMax, yMax(T));
  const Vector2 lL(xMin(T), iYMin), lU(xMin(T), iYMax);
  const Vector2 rL(xMax(T), iYMin), rU(xMax(T), iYMax);

  auto strip = [&](Vector2 a, Vector2 b, Vector2 c, Vector2 d) {
    VertexHelperUtil::AddSquare(a, b, c, d, 0.f, uv(a), uv(b), uv(c), uv(d), color, vh);
  };
  // Each strip lists its outer edge first and then its inner edge, going clockwise with y up,
  // which keeps the triangles facing the viewer.
  strip(bR, bL, FlatShape::MoveTowards(bL, cLL, w), FlatShape::MoveTowards(bR, cLR, w));
  strip(tL, tR, FlatShape::MoveTowards(tR, cUR, w), FlatShape::MoveTowards(tL, cUL, w));
  strip(lL, lU, FlatShape::MoveTowards(lU, cUL, w), FlatShape::MoveTowards(lL, cLL, w));
  strip(rU, rL, FlatShape::MoveTowards(rL, cLR, w), FlatShape::MoveTowards(rU, cUR, w));

  auto ring = [&](Vector2 startX, Vector2 endY, Vector2 centre) {
    // The band's texture area is the share of F under the corner's bounding box, not a texture
    // bent along the arc.
    const Rect uvSquare = VertexHelperUtil::GetUVRect(Spanned(startX, endY), T, F);
    VertexHelperUtil::AddQuarterRing(startX, endY, 0.f, q, w, uv(centre), uvSquare, color, color, vh);
  };
  ring(lL, bL, cLL);
  ring(rL, bR, cLR);
  ring(lU, tL, cUL);
  ring(rU, tR, cUR);
}

}  // namespace ZemkoLib
