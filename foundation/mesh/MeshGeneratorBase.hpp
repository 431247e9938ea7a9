#pragma once
// Base of the components whose mesh is built in code. The component owns the mesh it built, shows
// it through the mesh filter of its object and rebuilds it in place on request (UpdateMesh) or,
// with autoUpdate, every frame. Meshes and mesh-building buffers are taken from the type pool and
// given back to it, so steady rebuilding does not allocate.
//
//   auto* quad = go->AddComponent<RoundCornerQuad>();   // next to a MeshFilter
//   quad->quadSize = {2.f, 0.5f};
//   quad->UpdateMesh();
#include <memory>

#include "engine/Mesh.hpp"
#include "engine/Object.hpp"
#include "engine/VertexHelper.hpp"

namespace ZemkoLib {

class MeshGeneratorBase : public Engine::Component {
 public:
  // Rebuild the mesh every frame.
  bool autoUpdate = false;
  // The mesh filter of the same object, looked up on first need.
  Engine::Ref<Engine::MeshFilter> targetMeshFilter;
  // The mesh built last.
  Engine::MeshPtr generatedMesh;

  // Builds or rebuilds generatedMesh and returns it.
  virtual Engine::MeshPtr GenerateMesh() = 0;
  // Rebuilds the mesh and shows it through the mesh filter (when the object has one).
  virtual void UpdateMesh();

  // A buffer from the type pool, or a new one when the pool holds none.
  static std::shared_ptr<Engine::VertexHelper> CreateNewVertexHelper();
  // A mesh from the type pool, or a new empty one when the pool holds none or the pooled mesh
  // was destroyed meanwhile (that one leaves the pool).
  static Engine::MeshPtr CreateNewMesh();
  // Clears the buffer and queues it in the type pool; a null buffer is ignored.
  static void RecycleVertexHelper(std::shared_ptr<Engine::VertexHelper> helper);
  // Clears the mesh and queues it in the type pool; nothing for no mesh or a destroyed one.
  static void RecycleEmptyMesh(Engine::MeshPtr targetMesh);

  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;
  void OnDestroy() override;

 protected:
  // The common build: a pooled buffer, generatedMesh created or cleared, addGeometry(buffer),
  // the mesh filled from the buffer and the buffer returned to the pool.
  template <class AddGeometry>
  Engine::MeshPtr BuildFromVertexHelper(AddGeometry&& addGeometry) {
    std::shared_ptr<Engine::VertexHelper> vh = CreateNewVertexHelper();
    PrepareGeneratedMesh(true);
    addGeometry(*vh);
    vh->FillMesh(*generatedMesh);
    RecycleVertexHelper(std::move(vh));
    return generatedMesh;
  }
  // Makes generatedMesh a usable empty mesh: cleared when there is one, else a new one (from the
  // pool when fromPool is set).
  void PrepareGeneratedMesh(bool fromPool);
  void FindMeshFilter();
};

}  // namespace ZemkoLib
