#pragma once
// Mesh effects placed beside a UI graphic (image, raw image, text): each time the graphic builds
// its geometry the effect rewrites the vertex buffer. CornerCutEffect, RingMeshEffect and
// UIFakeSoftShadow replace the graphic's rectangle by a shape of their own (when active: enabled,
// on an active object); UIGradientSimple and UIGradientCorner recolour the vertices the graphic
// made (when enabled), multiplying each vertex colour by the gradient there.
//
//   image->gameObject()->AddComponent<ZemkoLib::CornerCutEffect>()->cornerSize = {12, 12};
#include "engine/Math.hpp"
#include "engine/Mesh.hpp"
#include "engine/VertexHelper.hpp"
#include "engine/ui/Widgets.hpp"

namespace ZemkoLib {

// The graphic's rectangle in its local units (empty without a graphic or rect).
Engine::Rect GraphicRect(const Engine::UI::BaseMeshEffect& effect);

// A rectangle whose corners are cut into quarter ellipses, in the graphic's colour, its texture
// coordinates over the unit square (uvScale above 1 shows the middle 1/scale of the texture).
class CornerCutEffect : public Engine::UI::BaseMeshEffect {
 public:
  Engine::Vector2 cornerSize{16, 16};
  int roundQuality = 32;
  float uvScaleX = 1.f, uvScaleY = 1.f;
  bool cutUL = true, cutUR = true, cutLL = true, cutLR = true;

  void ModifyMesh(Engine::VertexHelper& vh) override;
  void RecreateMesh(Engine::VertexHelper& vh);
};

// A white band along the inside of the rectangle with rounded corners.
class RingMeshEffect : public Engine::UI::BaseMeshEffect {
 public:
  Engine::Vector2 cornerSize{5, 5};
  int roundQuality = 32;
  float ringWidth = 10.f;

  void ModifyMesh(Engine::VertexHelper& vh) override;
  void RecreateMesh(Engine::VertexHelper& vh);
};

// A cheap soft shadow: four triangles from the rectangle's centre (centerColor) to its sides
// (outsideColor), the sides shortened by the corner size at cut corners. The corner size is
// clamped to half the rectangle and kept clamped.
class UIFakeSoftShadow : public Engine::UI::BaseMeshEffect {
 public:
  Engine::Vector2 cornerSize{16, 16};
  int roundQuality = 32;  // not used by the shape
  bool cutUL = true, cutUR = true, cutLL = true, cutLR = true;
  Engine::Color outsideColor{0, 0, 0, 0};
  Engine::Color centerColor{0, 0, 0, 0.5f};

  void ModifyMesh(Engine::VertexHelper& vh) override;
  void RecreateMesh(Engine::VertexHelper& vh);
};

class UIGradientBase : public Engine::UI::BaseMeshEffect {
 public:
  // (m00·x − m01·y + m02, m10·x + m11·y + m12)
  struct Matrix2x3 {
    float m00 = 0, m01 = 0, m02 = 0, m10 = 0, m11 = 0, m12 = 0;
    Engine::Vector2 operator*(Engine::Vector2 v) const { return {m00 * v.x - m01 * v.y + m02, m10 * v.x + m11 * v.y + m12}; }
  };

  // Maps the rectangle onto the unit square for dir (1, 0); other directions turn that frame
  // about the rectangle's centre.
  static Matrix2x3 LocalPositionMatrix(const Engine::Rect& rect, Engine::Vector2 dir);
  // (cos, sin) of an angle in degrees.
  static Engine::Vector2 RotationDir(float angle);
  // (dir.x × height / width, dir.y), normalised.
  static Engine::Vector2 CompensateAspectRatio(const Engine::Rect& rect, Engine::Vector2 dir);
  // (v − a) / (b − a), not clamped; 0 when a equals b.
  static float InverseLerp(float a, float b, float v);
  // a1 towards a2 and b1 towards b2 by t.x, then the first towards the second by t.y; unclamped.
  static Engine::Color Bilerp(const Engine::Color& a1, const Engine::Color& a2, const Engine::Color& b1,
                              const Engine::Color& b2, Engine::Vector2 t);
  // c's position, normal, colour, tangent (w set to 0) and first two texture coordinates from a
  // towards b by t, unclamped; c's other texture coordinates stay.
  static void Lerp(const Engine::UIVertex& a, const Engine::UIVertex& b, float t, Engine::UIVertex& c);

 protected:
  // Each vertex colour times gradient(its position).
  template <class F>
  static void Recolour(Engine::VertexHelper& vh, F&& gradient);
};

// Two colours along a direction at m_angle degrees: m_color2 where the gradient starts (the
// bottom edge at 0 degrees, the left edge at 90), m_color1 where it ends.
class UIGradientSimple : public UIGradientBase {
 public:
  Engine::Color m_color1 = Engine::Color::white();
  Engine::Color m_color2 = Engine::Color::white();
  float m_angle = 0.f;
  bool m_ignoreRatio = true;

  void ModifyMesh(Engine::VertexHelper& vh) override;
};

// A colour at each corner, blended across the rectangle (and extrapolated beyond it).
class UIGradientCorner : public UIGradientBase {
 public:
  Engine::Color m_topLeftColor = Engine::Color::white();
  Engine::Color m_topRightColor = Engine::Color::white();
  Engine::Color m_bottomRightColor = Engine::Color::white();
  Engine::Color m_bottomLeftColor = Engine::Color::white();

  void ModifyMesh(Engine::VertexHelper& vh) override;
};

}  // namespace ZemkoLib
