#pragma once
// A rectangular grid mesh bent into a bowl around a centre, facing a target (by default the main
// camera): each grid point is pushed back by the sagitta of a sphere whose radius is the distance
// from the centre to the target. Scenes use it as a curved screen.
//
// quality is the number of vertices per row and per column; below 2 there is no grid, so 2 is
// used (with a warning). A grid point farther from the centre than the radius has no point on the
// sphere: it is clamped to the radius (pushed back by the whole radius). The mesh and its arrays
// are kept and refilled on every build, so a plane rebuilt each frame allocates nothing once its
// size is reached.
#include <vector>

#include "engine/Math.hpp"
#include "engine/Mesh.hpp"
#include "engine/Object.hpp"
#include "engine/render/Material.hpp"

namespace CurvedPlaneNS {

class CurvedPlane : public Engine::Component {
 public:
  bool UseUpdate = true;
  bool useCurving = true;
  int quality = 40;
  bool defaultCenter = true;
  Engine::Vector3 m_CustomCenter{0, 0, 0};
  float m_CurveCoeficientX = 1.f, m_CurveCoeficientY = 1.f;
  Engine::MaterialPtr CustomMaterial;
  Engine::Ref<Engine::GameObject> m_Target;
  bool TexturesSize = false;
  float Scale = 1.f;
  float width = 6.f, height = 4.f;
  std::vector<Engine::Vector3> vertices;  // the last built
  float m_Radius = 0.f;

  // The object's local position, or m_CustomCenter (cached on first use).
  Engine::Vector3 Center();
  // CustomMaterial, else the cached one, else a new white "Standard" material.
  Engine::MaterialPtr material();
  // m_Target, else the cached target, else the main camera's object.
  Engine::GameObject* Target();
  bool GetCurving() const { return useCurving; }
  void SetCurving(bool on) { useCurving = on; }
  // The mesh built last (null before the first build).
  const Engine::MeshPtr& mesh() const { return mesh_; }

  void CreatePlane();
  void UpdatePlane() { CreatePlane(); }
  void OnFrame() override;

 private:
  bool centerCached_ = false;
  Engine::Vector3 center_{0, 0, 0};
  Engine::MaterialPtr material_;
  Engine::Ref<Engine::GameObject> target_;
  Engine::MeshPtr mesh_;
  std::vector<Engine::Vector3> normals_;
  std::vector<Engine::Vector2> uvs_;
  std::vector<int> triangles_;
  bool warnedQuality_ = false;
};

}  // namespace CurvedPlaneNS
