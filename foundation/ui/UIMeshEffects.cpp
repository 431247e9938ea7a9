/*
 * Rewrites a graphic's vertex buffer, either with a new shape or with new colours. The shape
 * effects share one path: ModifyMesh clears the buffer and RecreateMesh fills it from the
 * graphic's rectangle. The gradient effects keep the vertices: they build a matrix from the
 * rectangle and a direction, map each vertex position through it, and multiply the vertex colour
 * by the gradient found there.
 */
#include "foundation/ui/UIMeshEffects.hpp"

#include <algorithm>
#include <cmath>

#include "engine/ui/RectTransform.hpp"
#include "foundation/mesh/RingQuad.hpp"
#include "foundation/mesh/RoundCornerQuad.hpp"
#include "foundation/mesh/VertexHelperUtil.hpp"

namespace ZemkoLib {

using Engine::Color;
using Engine::Color32;
using Engine::Rect;
using Engine::Vector2;
using Engine::VertexHelper;

Rect GraphicRect(const Engine::UI::BaseMeshEffect& effect) {
  const Engine::UI::Graphic* g = effect.graphic();
  const Engine::RectTransform* rt = g ? g->rectTransform() : nullptr;
  return rt ? rt->rect() : Rect{};
}

namespace {

Color32 GraphicColor32(const Engine::UI::BaseMeshEffect& effect) {
  const Engine::UI::Graphic* g = effect.graphic();
  return Color32(g ? g->color : Color::white());
}

Color LerpUnclamped(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

// ---- shapes -------------------------------------------------------------------------------------

void CornerCutEffect::ModifyMesh(VertexHelper& vh) {
  if (!isActiveAndEnabled()) return;
  // RecreateMesh does not clear the buffer itself, so the graphic's own geometry has to go first.
  // The early return above leaves that geometry as it was.
  vh.Clear();
  RecreateMesh(vh);
}

void CornerCutEffect::RecreateMesh(VertexHelper& vh) {
  RoundCornerQuad::ProcessVertexHelper(vh, GraphicRect(*this), Vector2(uvScaleX, uvScaleY), cornerSize, roundQuality,
                                       GraphicColor32(*this), cutUL, cutUR, cutLL, cutLR);
}

void RingMeshEffect::ModifyMesh(VertexHelper& vh) {
  if (!isActiveAndEnabled()) return;
  vh.Clear();
  RecreateMesh(vh);
}

void RingMeshEffect::RecreateMesh(VertexHelper& vh) {
  RingQuad::ProcessVertexHelper(vh, GraphicRect(*this), cornerSize, roundQuality, ringWidth, Color32::white());
}

void UIFakeSoftShadow::ModifyMesh(VertexHelper& vh) {
  if (!isActiveAndEnabled()) return;
  vh.Clear();
  RecreateMesh(vh);
}

void UIFakeSoftShadow::RecreateMesh(VertexHelper& vh) {
  const Rect R = GraphicRect(*this);
  float cx = cornerSize.x, cy = cornerSize.y;
  // Tests for a non-zero size, so negative sizes get in as well and are clamped to 0. In a 100 by
  // 40 rectangle (16, 30) becomes (16, 20), and since that is written back, a rectangle that grows
  // later does not bring the 30 back.
  if (cx * cx + cy * cy > 0.f) {
    cx = std::clamp(cx, 0.f, std::max(0.f, R.width / 2.f));
    cy = std::clamp(cy, 0.f, std::max(0.f, R.height / 2.f));
    cornerSize = {cx, cy};
  }
  const float xMin = R.x, yMin = R.y, xMax = R.x + R.width, yMax = R.y + R.height;
  const Vector2 C(R.x + R.width / 2.f, R.y + R.height / 2.f);
  // Each side gets two end points. At a cut corner they part: with the lower left at (0, 0) and a
  // size of 16, the left side starts at (0, 16) and the bottom ends at (16, 0), and the wedge
  // between them stays undrawn. At an uncut corner both points fall on the corner itself.
  const Vector2 leftLower(xMin, cutLL ? yMin + cy : yMin), leftUpper(xMin, cutUL ? yMax - cy : yMax);
  const Vector2 topLeft(cutUL ? xMin + cx : xMin, yMax), topRight(cutUR ? xMax - cx : xMax, yMax);
  const Vector2 rightUpper(xMax, cutUR ? yMax - cy : yMax), rightLower(xMax, cutLR ? yMin + cy : yMin);
  const Vector2 bottomRight(cutLR ? xMax - cx : xMax, yMin), bottomLeft(cutLL ? xMin + cx : xMin, yMin);
  const Rect unit{0, 0, 1, 1};
  const auto uv = [&](Vector2 p) { return VertexHelperUtil::GetUVCoord(p, R, unit); };
  const Color32 centre(centerColor), outside(outsideColor);
  const auto triangle = [&](Vector2 a, Vector2 b) {
    VertexHelperUtil::AddTriangle(C, a, b, 0.f, uv(C), uv(a), uv(b), centre, outside, outside, vh);
  };
  // The sides are walked clockwise with y up; keep the argument order so that the four triangles
  // wind the same way.
  triangle(leftLower, leftUpper);
  triangle(topLeft, topRight);
  triangle(rightUpper, rightLower);
  triangle(bottomRight, bottomLeft);
}

// ---- gradients ----------------------------------------------------------------------------------

UIGradientBase::Matrix2x3 UIGradientBase::LocalPositionMatrix(const Rect& rect, Vector2 dir) {
  const float w = rect.width, h = rect.height;
  // ax and ay are the rectangle's centre in units of its size; the offsets m02 and m12 use them so
  // that the centre lands on (0.5, 0.5) whatever dir is. For x = -50 and width 100, ax is 0, and
  // with dir (1, 0) the position -50 maps to 0 and 50 maps to 1.
  const float ax = rect.x / w + 0.5f, ay = rect.y / h + 0.5f;
  Matrix2x3 m;
  m.m00 = dir.x / w;
  m.m01 = dir.y / h;
  m.m02 = -(ax * dir.x - ay * dir.y - 0.5f);
  m.m10 = dir.y / w;
  m.m11 = dir.x / h;
  m.m12 = -(ax * dir.y + ay * dir.x - 0.5f);
  return m;
}

Vector2 UIGradientBase::RotationDir(float angle) {
  const float r = angle * Engine::Math::Deg2Rad;
  return {std::cos(r), std::sin(r)};
}

Vector2 UIGradientBase::CompensateAspectRatio(const Rect& rect, Vector2 dir) {
  // A 200 by 100 rectangle turns (0.707, 0.707) into (0.354, 0.707), which is about (0.447, 0.894)
  // once normalised. A zero width gives x = 0, and a vector of no length comes back as (0, 0)
  // instead of being divided.
  const Vector2 v(rect.width != 0.f ? dir.x * rect.height / rect.width : 0.f, dir.y);
  const float len = glm::length(v);
  return len > 0.f ? v / len : Vector2(0, 0);
}

float UIGradientBase::InverseLerp(float a, float b, float v) { return a != b ? (v - a) / (b - a) : 0.f; }

Color UIGradientBase::Bilerp(const Color& a1, const Color& a2, const Color& b1, const Color& b2, Vector2 t) {
  return LerpUnclamped(LerpUnclamped(a1, a2, t.x), LerpUnclamped(b1, b2, t.x), t.y);
}

void UIGradientBase::Lerp(const Engine::UIVertex& a, const Engine::UIVertex& b, float t, Engine::UIVertex& c) {
  c.position = a.position + (b.position - a.position) * t;
  c.normal = a.normal + (b.normal - a.normal) * t;
  c.color = Color32::LerpUnclamped(a.color, b.color, t);
  const Engine::Vector3 ta(a.tangent), tb(b.tangent);
  c.tangent = Engine::Vector4(ta + (tb - ta) * t, 0.f);
  c.uv0 = a.uv0 + (b.uv0 - a.uv0) * t;
  c.uv1 = a.uv1 + (b.uv1 - a.uv1) * t;
}

// The template body is here and not in the header, so only code in this source file can
// instantiate it with a new gradient. A white gradient leaves the vertex colours as they are.
template <class F>
void UIGradientBase::Recolour(VertexHelper& vh, F&& gradient) {
  Engine::UIVertex v;
  for (int i = 0; i < vh.currentVertCount(); ++i) {
    vh.PopulateUIVertex(v, i);
    v.color = Color32(v.color.ToColor() * gradient(Vector2(v.position)));
    vh.SetUIVertex(v, i);
  }
}

void UIGradientSimple::ModifyMesh(VertexHelper& vh) {
  if (!enabled()) return;
  const Rect rect = GraphicRect(*this);
  Vector2 dir = RotationDir(m_angle);
  if (!m_ignoreRatio) dir = CompensateAspectRatio(rect, dir);
  const Matrix2x3 m = LocalPositionMatrix(rect, dir);
  Recolour(vh, [&](Vector2 p) { return Color::Lerp(m_color2, m_color1, (m * p).y); });
}

void UIGradientCorner::ModifyMesh(VertexHelper& vh) {
  if (!enabled()) return;
  const Matrix2x3 m = LocalPositionMatrix(GraphicRect(*this), {1.f, 0.f});
  // With the frame not turned, the mapped point serves directly as the blend factors: (0, 0) is
  // the bottom left, (1, 1) the top right, and (0.5, 0.5) gives the mean of the four colours.
  Recolour(vh, [&](Vector2 p) { return Bilerp(m_bottomLeftColor, m_bottomRightColor, m_topLeftColor, m_topRightColor, m * p); });
}

}  // namespace ZemkoLib
