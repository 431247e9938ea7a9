/*
 * Appends flat primitives to a vertex buffer and maps positions onto texture rectangles. Each
 * shape adds its own vertices through AddVert, which returns their indices in the whole buffer, so
 * several shapes can be stacked in one buffer. Fans and bands take their centre, directions and
 * winding from QuarterEllipse and step along it by equal angles. Their edge texture coordinates
 * come from GetUVCoord over the corner's bounding box.
 */
#include "foundation/mesh/VertexHelperUtil.hpp"

#include <algorithm>
#include <cmath>

#include "foundation/mesh/FlatShapeCommon.hpp"
#include "foundation/util/MethodExtend.hpp"

namespace ZemkoLib {

using Engine::Color32;
using Engine::Rect;
using Engine::Vector2;
using Engine::Vector3;
using Engine::VertexHelper;

Rect RectUtil::Spanned(Vector2 a, Vector2 b) {
  // The order of the points does not matter: (-0.5, -0.4) and (-0.4, -0.5) give the rectangle
  // (-0.5, -0.5, 0.1, 0.1) either way round.
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(a.x - b.x), std::fabs(a.y - b.y)};
}

namespace {

// The quarter ellipse from startX to endY around (endY.x, startX.y).
struct QuarterEllipse {
  // startX lies level with the centre and endY lies straight above or below it, so each supplies
  // one of the centre's coordinates.
  Vector2 c;
  float sx, sy;  // directions of startX and endY from the centre (zero counts as positive)
  // True for an upper-left or lower-right corner when startX is its side point. There the path
  // from startX to endY already runs clockwise with y up; in the other two corners the triangle
  // order has to be reversed.
  bool winding;  // startX and endY lie in the lower-left / upper-right relation

  QuarterEllipse(Vector2 startX, Vector2 endY)
      : c(endY.x, startX.y),
        sx(startX.x - endY.x < 0.f ? -1.f : 1.f),
        sy(endY.y - startX.y < 0.f ? -1.f : 1.f),
        winding((startX.x < endY.x && startX.y < endY.y) || (startX.x > endY.x && startX.y > endY.y)) {}

  // The point at polar angle theta (radians, from the startX direction towards endY) of the
  // ellipse with the semi-axes |a| and |b|; the centre itself when either semi-axis is zero.
  Vector2 At(float theta, float a, float b) const {
    const float ab = std::fabs(a) * std::fabs(b);
    if (ab == 0.f) return c;
    const float t = std::tan(theta);
    // This is the ellipse in polar form, so theta is the true angle seen from the centre:
    // semi-axes 0.2 and 0.1 at 45 degrees give about 0.089 in both directions. The signs of a and
    // b vanish in the squares and sx and sy restore them. Squaring also hides the sign of the
    // tangent, which may come out negative at the rounded quarter turn.
    return {c.x + sx * ab / std::sqrt(b * b + a * a * t * t), c.y + sy * ab / std::sqrt(a * a + b * b / (t * t))};
  }
};

// The angle of the i-th of detail steps over a quarter turn, in radians.
float Angle(int detail, int i) {
  // Two steps give 45 and 90 degrees. detail must be above 0, which both callers check first.
  return 90.f / static_cast<float>(detail) * static_cast<float>(i) * Engine::Math::Deg2Rad;
}

}  // namespace

int VertexHelperUtil::AddVert(float x, float y, float z, Vector2 uvCoord, Color32 color32, VertexHelper& vh) {
  return AddVert(Vector3(x, y, z), uvCoord, color32, vh);
}

int VertexHelperUtil::AddVert(Vector3 vertPos, Vector2 uvCoord, Color32 color32, VertexHelper& vh) {
  vh.AddVert(vertPos, color32, uvCoord);
  // The count is read after the append, so the result is the index of the vertex just added,
  // whatever the buffer held before.
  return vh.currentVertCount() - 1;
}

void VertexHelperUtil::AddTriangle(Vector2 a, Vector2 b, Vector2 c, float z, Vector2 aUV, Vector2 bUV, Vector2 cUV,
                                   Color32 colorA, Color32 colorB, Color32 colorC, VertexHelper& vh) {
  const int ia = AddVert(a.x, a.y, z, aUV, colorA, vh);
  const int ib = AddVert(b.x, b.y, z, bUV, colorB, vh);
  const int ic = AddVert(c.x, c.y, z, cUV, colorC, vh);
  vh.AddTriangle(ia, ib, ic);
}

void VertexHelperUtil::AddSquare(Vector2 a, Vector2 b, Vector2 c, Vector2 d, float z, Vector2 aUV, Vector2 bUV,
                                 Vector2 cUV, Vector2 dUV, Color32 color32, VertexHelper& vh) {
  AddSquare(a, b, c, d, z, aUV, bUV, cUV, dUV, color32, color32, color32, color32, vh);
}

void VertexHelperUtil::AddSquare(Vector2 a, Vector2 b, Vector2 c, Vector2 d, float z, Vector2 aUV, Vector2 bUV,
                                 Vector2 cUV, Vector2 dUV, Color32 aColor, Color32 bColor, Color32 cColor,
                                 Color32 dColor, VertexHelper& vh) {
  const int ia = AddVert(a.x, a.y, z, aUV, aColor, vh);
  const int ib = AddVert(b.x, b.y, z, bUV, bColor, vh);
  const int ic = AddVert(c.x, c.y, z, cUV, cColor, vh);
  const int id = AddVert(d.x, d.y, z, dUV, dColor, vh);
  // The square is split along the diagonal from a to c. The corners must be given in order around
  // the outline, clockwise with y up, for both halves to face the viewer.
  vh.AddTriangle(ia, ib, ic);
  vh.AddTriangle(ic, id, ia);
}

void VertexHelperUtil::AddSquare(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector2 aUV, Vector2 bUV, Vector2 cUV,
                                 Vector2 dUV, Color32 color32, VertexHelper& vh) {
  const int ia = AddVert(a, aUV, color32, vh);
  const int ib = AddVert(b, bUV, color32, vh);
  const int ic = AddVert(c, cUV, color32, vh);
  const int id = AddVert(d, dUV, color32, vh);
  vh.AddTriangle(ia, ib, ic);
  vh.AddTriangle(ic, id, ia);
}

void VertexHelperUtil::AddSquare(const Rect& rect, float z, const Rect& uvCoord, Color32 color32, VertexHelper& vh) {
  using namespace RectUtil;
  // The corners go clockwise from the lower left, as the split into two triangles needs, and the
  // texture corners follow the same order.
  AddSquare(Vector2(xMin(rect), yMin(rect)), Vector2(xMin(rect), yMax(rect)), Vector2(xMax(rect), yMax(rect)),
            Vector2(xMax(rect), yMin(rect)), z, Vector2(xMin(uvCoord), yMin(uvCoord)),
            Vector2(xMin(uvCoord), yMax(uvCoord)), Vector2(xMax(uvCoord), yMax(uvCoord)),
            Vector2(xMax(uvCoord), yMin(uvCoord)), color32, vh);
}

void VertexHelperUtil::AddQuarterRound(Vector2 o, Vector2 startX, Vector2 endY, float z, int detail, Vector2 originUV,
                                       const Rect& uvCoordSquare, Color32 cOrigin, Color32 cEdge, VertexHelper& vh) {
  // Leaving before the first AddVert keeps unused vertices out of the buffer.
  if (detail <= 0) return;
  const QuarterEllipse e(startX, endY);
  const Rect box = RectUtil::Spanned(startX, endY);
  // The offsets keep their signs here; At uses only their size and takes the direction from sx and
  // sy.
  const float a = startX.x - e.c.x;
  const float b = endY.y - e.c.y;

  // The fan's tip sits at o, but the arc is computed around e.c, so moving o changes the tip and
  // not the edge. A cOrigin different from cEdge shades the fan from the tip outwards.
  const int centre = AddVert(o.x, o.y, z, originUV, cOrigin, vh);
  // The first edge vertex is startX itself, so the loop starts at step 1 and At is not called with
  // angle 0, where it would divide by a zero tangent.
  int prev = AddVert(startX.x, startX.y, z, GetUVCoord(startX, box, uvCoordSquare), cEdge, vh);
  for (int i = 1; i <= detail; ++i) {
    const Vector2 p = e.At(Angle(detail, i), a, b);
    const int cur = AddVert(p.x, p.y, z, GetUVCoord(p, box, uvCoordSquare), cEdge, vh);
    if (e.winding)
      vh.AddTriangle(centre, prev, cur);
    else
      vh.AddTriangle(centre, cur, prev);
    // Neighbouring triangles share an edge vertex, so each step adds just one new vertex.
    prev = cur;
  }
}

void VertexHelperUtil::AddQuarterRing(Vector2 startX, Vector2 endY, float z, int detail, float ringWidth,
                                      Vector2 originUV, const Rect& uvCoordSquare, Color32 cOrigin, Color32 cEdge,
                                      VertexHelper& vh) {
  if (detail <= 0 || ringWidth <= 0.f) return;
  const QuarterEllipse e(startX, endY);
  const float toStart = glm::distance(e.c, startX);
  const float toEnd = glm::distance(e.c, endY);
  // Without this limit the inner edge would have to pass the centre. Semi-axes 0.1 and 0.2 with a
  // width of 0.15 give a band of 0.1.
  if (toStart < ringWidth || toEnd < ringWidth) ringWidth = std::min(toStart, toEnd);
  // A corner without extent has no band.
  if (ringWidth <= 0.f) return;

  const Vector2 innerStart = FlatShape::MoveTowards(startX, e.c, ringWidth);
  const Vector2 innerEnd = FlatShape::MoveTowards(endY, e.c, ringWidth);
  const Rect box = RectUtil::Spanned(startX, endY);
  const float a = startX.x - e.c.x, b = endY.y - e.c.y;
  // The inner edge is an ellipse around the same centre with both semi-axes shortened by the
  // width: 0.2 and 0.1 with a width of 0.05 leave 0.15 and 0.05. If either becomes 0, At returns
  // the centre for each inner point and the band closes into a fan.
  const float ai = innerStart.x - e.c.x, bi = innerEnd.y - e.c.y;

  int outerPrev = AddVert(startX.x, startX.y, z, GetUVCoord(startX, box, uvCoordSquare), cEdge, vh);
  int innerPrev = AddVert(innerStart.x, innerStart.y, z, GetUVCoord(innerStart, box, uvCoordSquare), cEdge, vh);
  for (int i = 1; i <= detail; ++i) {
    const float theta = Angle(detail, i);
    // Both edges use the same angle, so each outer and inner pair lies on one ray from the centre.
    const Vector2 po = e.At(theta, a, b);
    const Vector2 pi = e.At(theta, ai, bi);
    const int outer = AddVert(po.x, po.y, z, GetUVCoord(po, box, uvCoordSquare), cEdge, vh);
    const int inner = AddVert(pi.x, pi.y, z, GetUVCoord(pi, box, uvCoordSquare), cEdge, vh);
    // Both branches split the same four-sided piece along the line from innerPrev to outer and
    // differ only in direction, so mirrored corners face the same way.
    if (e.winding) {
      vh.AddTriangle(innerPrev, outerPrev, outer);
      vh.AddTriangle(outer, inner, innerPrev);
    } else {
      vh.AddTriangle(innerPrev, inner, outer);
      vh.AddTriangle(outer, outerPrev, innerPrev);
    }
    outerPrev = outer;
    innerPrev = inner;
  }
}

Vector2 VertexHelperUtil::GetUVCoord(Vector2 sourcePoint, const Rect& sourceRect, const Rect& uvRect) {
  using namespace RectUtil;
  // The axes are mapped independently: in a source rectangle from -1 to 1 and a texture rectangle
  // from 0 to 1, the coordinate 0.5 becomes 0.75.
  return {MethodExtend::Mapping(sourcePoint.x, xMin(sourceRect), xMax(sourceRect), xMin(uvRect), xMax(uvRect)),
          MethodExtend::Mapping(sourcePoint.y, yMin(sourceRect), yMax(sourceRect), yMin(uvRect), yMax(uvRect))};
}

Rect VertexHelperUtil::GetUVRect(const Rect& sourceArea, const Rect& sourceFullArea, const Rect& sourceFullUV) {
  using namespace RectUtil;
  // The size is scaled by its share of the full area, so a width of 0.5 out of 2 on a texture
  // width of 1 gives 0.25. The zero test avoids a division by zero for a flat full area.
  auto part = [](float size, float fullSize, float uvSize) { return fullSize == 0.f ? 0.f : size / fullSize * uvSize; };
  return {MethodExtend::Mapping(xMin(sourceArea), xMin(sourceFullArea), xMax(sourceFullArea), xMin(sourceFullUV),
                                xMax(sourceFullUV)),
          MethodExtend::Mapping(yMin(sourceArea), yMin(sourceFullArea), yMax(sourceFullArea), yMin(sourceFullUV),
                                yMax(sourceFullUV)),
          part(sourceArea.width, sourceFullArea.width, sourceFullUV.width),
          part(sourceArea.height, sourceFullArea.height, sourceFullUV.height)};
}

}  // namespace ZemkoLib
