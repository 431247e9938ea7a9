/*
 * Fills a rectangle with a full-width middle band and, on a side with a cut corner, a narrower
 * band flanked by quarter-ellipse fans. GenerateMesh hands the component's fields to the static
 * ProcessVertexHelper, which settles the texture frame first, then the inset edges, and then
 * appends the pieces. The pieces meet without overlapping, and they share one position-to-texture
 * mapping.
 */
#include "foundation/mesh/RoundCornerQuad.hpp"

#include "foundation/mesh/FlatShapeCommon.hpp"
#include "foundation/mesh/VertexHelperUtil.hpp"

namespace ZemkoLib {

using Engine::Color32;
using Engine::Rect;
using Engine::Vector2;
using namespace RectUtil;

Engine::MeshPtr RoundCornerQuad::GenerateMesh() {
  return BuildFromVertexHelper([this](Engine::VertexHelper& vh) {
    ProcessVertexHelper(vh, Centered(quadSize), Vector2(uvScaleX, uvScaleY), cornerSize, roundQuality,
                        Color32::white(), cutUL, cutUR, cutLL, cutLR);
  });
}

void RoundCornerQuad::UpdateMesh() {
  MeshGeneratorBase::UpdateMesh();
  FlatShape::ApplyColliderSize(*this, m_Collider, AutoApplyColliderSize, quadSize);
}

void RoundCornerQuad::ProcessVertexHelper(Engine::VertexHelper& vh, const Rect& T, Vector2 uvScale, Vector2 cornerSize,
                                          int q, Color32 color, bool cutUL, bool cutUR, bool cutLL, bool cutLR) {
  // Texture frame F: where T lies on the texture. A scale above 1 widens the source frame S around
  // T, so T covers only the centre part of the texture.
  Rect S = T;
  // With both scales at 2 and T running from -0.5 to 0.5, S runs from -1 to 1, so F starts at 0.25
  // and is 0.5 wide. With both scales at 1 or below, S stays equal to T and F starts at 0; a scale
  // of 0.5 then gives a frame 2 wide.
  if (uvScale.x > 1.f || uvScale.y > 1.f) {
    const Vector2 c = center(T);
    S.width *= uvScale.x;
    S.height *= uvScale.y;
    S.x = c.x - S.width / 2.f;
    S.y = c.y - S.height / 2.f;
  }
  const Rect F{Engine::Math::InverseLerp(xMin(S), xMax(S), xMin(T)),
               Engine::Math::InverseLerp(yMin(S), yMax(S), yMin(T)), 1.f / uvScale.x, 1.f / uvScale.y};
  auto uv = [&](Vector2 p) { return VertexHelperUtil::GetUVCoord(p, T, F); };

  const Vector2 corner = FlatShape::ClampCornerSize(cornerSize, T);
  const float cx = corner.x, cy = corner.y;

  // The inner rectangle I, between the cut corners.
  float iXMin = xMin(T), iYMin = yMin(T), iXMax = xMax(T), iYMax = yMax(T);
  // One cut corner insets both sides it touches. With only cutLL on a centred 1 x 1 rectangle and
  // corners of 0.1, iXMin and iYMin become -0.4 while iXMax and iYMax stay at 0.5.
  if (cutUL || cutLL) iXMin += cx;
  if (cutLL || cutLR) iYMin += cy;
  if (cutUL || cutUR) iYMax -= cy;
  if (cutUR || cutLR) iXMax -= cx;

  // Where the corners meet the top and bottom edges.
  const Vector2 UL(cutUL ? iXMin : xMin(T), yMax(T));
  // An uncut corner keeps the full edge of T even when the other corner on that side is cut, so
  // the band reaches into it and leaves no gap.
  const Vector2 UR(cutUR ? iXMax : xMax(T), yMax(T));
  const Vector2 LL(cutLL ? iXMin : xMin(T), yMin(T));
  const Vector2 LR(cutLR ? iXMax : xMax(T), yMin(T));

  auto square = [&](Vector2 a, Vector2 b, Vector2 c, Vector2 d) {
    VertexHelperUtil::AddSquare(a, b, c, d, 0.f, uv(a), uv(b), uv(c), uv(d), color, vh);
  };
  auto round = [&](Vector2 o, Vector2 startX, Vector2 endY) {
    // The fan origin passed in is also the ellipse centre that AddQuarterRound derives from startX
    // and endY.
    const Rect uvSquare = VertexHelperUtil::GetUVRect(Spanned(startX, endY), T, F);
    VertexHelperUtil::AddQuarterRound(o, startX, endY, 0.f, q, uv(o), uvSquare, color, color, vh);
  };

  // This band is added even when the insets meet and its height is 0, so its four vertices come
  // first in every case.
  const Rect middle = MinMaxRect(xMin(T), iYMin, xMax(T), iYMax);
  VertexHelperUtil::AddSquare(middle, 0.f, VertexHelperUtil::GetUVRect(middle, T, F), color, vh);

  if (cutLL || cutLR) {
    square(LR, LL, Vector2(LL.x, iYMin), Vector2(LR.x, iYMin));
    if (cutLL) round(Vector2(LL.x, iYMin), Vector2(xMin(T), iYMin), LL);
    if (cutLR) round(Vector2(LR.x, iYMin), Vector2(xMax(T), iYMin), LR);
  }
  if (cutUL || cutUR) {
    square(UL, UR, Vector2(UR.x, iYMax), Vector2(UL.x, iYMax));
    if (cutUL) round(Vector2(UL.x, iYMax), Vector2(xMin(T), iYMax), UL);
    if (cutUR) round(Vector2(UR.x, iYMax), Vector2(xMax(T), iYMax), UR);
  }
}

}  // namespace ZemkoLib
