/*
 * Builds a flat rounded rectangle whose colour runs from centerColor in the middle through
 * edgeInsideColor on an inner rectangle to edgeOutsideColor at the rim. GenerateMesh lays it out
 * as four centre triangles, four border bands and four quarter rounds, which meet along the edges
 * and corners of the inner rectangle.
 */
#include "hotspots/menu/MenuShadowRoundQuad.hpp"

#include "foundation/mesh/FlatShapeCommon.hpp"
#include "foundation/mesh/VertexHelperUtil.hpp"

namespace Orvanta {

using Engine::Color32;
using Engine::Rect;
using Engine::Vector2;
using ZemkoLib::VertexHelperUtil;
using namespace ZemkoLib::RectUtil;

Engine::MeshPtr MenuShadowRoundQuad::GenerateMesh() {
  return BuildFromVertexHelper([this](Engine::VertexHelper& vh) {
    const Rect R = Centered(quadSize);
    const Rect unit{0, 0, 1, 1};
    const Color32 centre(centerColor), inside(edgeInsideColor), outside(edgeOutsideColor);
    const Vector2 c = ZemkoLib::FlatShape::ClampCornerSize(cornerSize, R);
    // The inner rectangle is inset by the corner size: a 4 by 2 quad with corners of 0.5 gives x
    // from -1.5 to 1.5 and y from -0.5 to 0.5.
    const Rect I = MinMaxRect(xMin(R) + c.x, yMin(R) + c.y, xMax(R) - c.x, yMax(R) - c.y);
    // Texture coordinates come from the position within the whole quad, so the picture runs on
    // unbroken across the parts.
    auto uv = [&](Vector2 p) { return VertexHelperUtil::GetUVCoord(p, R, unit); };

    // Centre: one triangle from the origin to each edge of the inner rectangle.
    const Vector2 o(0, 0);
    const Vector2 iUL(xMin(I), yMax(I)), iUR(xMax(I), yMax(I)), iLR(xMax(I), yMin(I)), iLL(xMin(I), yMin(I));
    auto fan = [&](Vector2 a, Vector2 b) {
      VertexHelperUtil::AddTriangle(o, a, b, 0.f, uv(o), uv(a), uv(b), centre, inside, inside, vh);
    };
    fan(iUL, iUR);
    fan(iUR, iLR);
    fan(iLR, iLL);
    fan(iLL, iUL);

    // Border: a quad between each outer edge (clear) and the matching inner edge.
    auto band = [&](Vector2 a, Vector2 b, Vector2 cc, Vector2 d) {
      // The two outer points come first and the two inner ones last, to match the colours; they
      // run clockwise like the centre triangles.
      VertexHelperUtil::AddSquare(a, b, cc, d, 0.f, uv(a), uv(b), uv(cc), uv(d), outside, outside, inside, inside, vh);
    };
    band({xMax(I), yMin(R)}, {xMin(I), yMin(R)}, iLL, iLR);  // bottom
    band({xMin(I), yMax(R)}, {xMax(I), yMax(R)}, iUR, iUL);  // top
    band({xMin(R), yMin(I)}, {xMin(R), yMax(I)}, iUL, iLL);  // left
    band({xMax(R), yMax(I)}, {xMax(R), yMin(I)}, iLR, iUR);  // right

    // Corners: elliptic quarter fans around the inner corners.
    auto corner = [&](Vector2 centreAt, Vector2 startX, Vector2 endY) {
      // startX lies on the outer side edge and endY on the outer top or bottom edge; the box
      // between them gives the corner its share of the texture.
      const Rect uvSquare = VertexHelperUtil::GetUVRect(Spanned(startX, endY), R, unit);
      VertexHelperUtil::AddQuarterRound(centreAt, startX, endY, 0.f, roundQuality, uv(centreAt), uvSquare, inside,
                                        outside, vh);
    };
    corner(iLL, {xMin(R), yMin(I)}, {xMin(I), yMin(R)});
    corner(iLR, {xMax(R), yMin(I)}, {xMax(I), yMin(R)});
    corner(iUL, {xMin(R), yMax(I)}, {xMin(I), yMax(R)});
    corner(iUR, {xMax(R), yMax(I)}, {xMax(I), yMax(R)});
  });
}

}  // namespace Orvanta
