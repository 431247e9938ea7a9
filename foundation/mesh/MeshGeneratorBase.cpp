/*
 * Manages the mesh a derived builder generates: finds the object's mesh filter, runs GenerateMesh
 * at start, and each frame while autoUpdate is set, and hands the result to the filter. Vertex
 * helpers and meshes are drawn from a shared pool and cleared before they go back.
 */
#include "foundation/mesh/MeshGeneratorBase.hpp"

#include "foundation/pool/ObjectPoolSystem.hpp"

namespace ZemkoLib {

using Engine::Mesh;
using Engine::MeshPtr;
using Engine::VertexHelper;

std::shared_ptr<VertexHelper> MeshGeneratorBase::CreateNewVertexHelper() {
  if (auto pooled = ObjectPoolSystem::RetrieveFromPooling<VertexHelper>()) return pooled;
  return std::make_shared<VertexHelper>();
}

MeshPtr MeshGeneratorBase::CreateNewMesh() {
  MeshPtr pooled = ObjectPoolSystem::RetrieveFromPooling<Mesh>();
  // A pooled mesh may have been destroyed meanwhile; it is then dropped and a new one made.
  if (pooled && !pooled->IsDestroyed()) return pooled;
  return std::make_shared<Mesh>();
}

void MeshGeneratorBase::RecycleVertexHelper(std::shared_ptr<VertexHelper> helper) {
  if (!helper) return;
  helper->Clear();
  ObjectPoolSystem::AddToPooling<VertexHelper>(std::move(helper));
}

void MeshGeneratorBase::RecycleEmptyMesh(MeshPtr targetMesh) {
  if (!targetMesh || targetMesh->IsDestroyed()) return;
  targetMesh->Clear();
  ObjectPoolSystem::AddToPooling<Mesh>(std::move(targetMesh));
}

void MeshGeneratorBase::FindMeshFilter() {
  if (!targetMeshFilter) targetMeshFilter = GetComponent<Engine::MeshFilter>();
}

void MeshGeneratorBase::PrepareGeneratedMesh(bool fromPool) {
  if (generatedMesh && !generatedMesh->IsDestroyed()) {
    // Reusing the mesh keeps the same object, so a filter already holding it needs no new
    // assignment.
    generatedMesh->Clear();
    return;
  }
  generatedMesh = fromPool ? CreateNewMesh() : std::make_shared<Mesh>();
}

void MeshGeneratorBase::UpdateMesh() {
  FindMeshFilter();
  generatedMesh = GenerateMesh();
  if (Engine::MeshFilter* filter = targetMeshFilter.Get()) filter->sharedMesh = generatedMesh;
}

void MeshGeneratorBase::OnCreate() { FindMeshFilter(); }

void MeshGeneratorBase::OnStart() { UpdateMesh(); }

void MeshGeneratorBase::OnFrame() {
  if (autoUpdate) UpdateMesh();
}

void MeshGeneratorBase::OnDestroy() {
  if (!generatedMesh) return;
  // The filter's reference must go first, or the count below could not fall to one. A filter that
  // shows another mesh by now is left alone.
  if (Engine::MeshFilter* filter = targetMeshFilter.Get(); filter && filter->sharedMesh == generatedMesh)
    filter->sharedMesh.reset();
  // Only a mesh nobody else holds any more may be reused by another builder.
  MeshPtr mesh = std::move(generatedMesh);
  // With other holders left, the mesh is only released here, since clearing it would empty what
  // they still use.
  if (mesh.use_count() == 1) RecycleEmptyMesh(std::move(mesh));
}

}  // namespace ZemkoLib
