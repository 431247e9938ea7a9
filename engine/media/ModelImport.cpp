/*
 * Imports a model file with assimp and copies it into the engine's own meshes and node tree, so
 * the result does not refer to the assimp scene. ModelImport::Load checks the file size, parses,
 * converts the meshes with ReadMesh and then the nodes with ReadNode. LoadAsync runs Load on a
 * detached thread and posts the outcome to the main thread.
 */
#include "engine/media/ModelImport.hpp"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <filesystem>
#include <thread>

#include "engine/Loop.hpp"

namespace Engine {

const ModelNode* ModelNode::Find(const std::string& nodeName) const {
  if (name == nodeName) return this;
  for (const ModelNode& c : children)
    if (const ModelNode* found = c.Find(nodeName)) return found;
  return nullptr;
}

namespace {

void ReadNode(const aiNode* src, ModelNode& dst) {
  dst.name = src->mName.C_Str();
  aiVector3D scale, position;
  aiQuaternion rotation;
  src->mTransformation.Decompose(scale, rotation, position);
  dst.localPosition = {position.x, position.y, position.z};
  // w goes first, as in the identity {1, 0, 0, 0} that a ModelNode starts with.
  dst.localRotation = Quaternion(rotation.w, rotation.x, rotation.y, rotation.z);
  dst.localScale = {scale.x, scale.y, scale.z};
  for (unsigned i = 0; i < src->mNumMeshes; ++i) dst.meshes.push_back(static_cast<int>(src->mMeshes[i]));
  // Sized once before the recursion, so the references passed down stay valid while the children
  // are filled.
  dst.children.resize(src->mNumChildren);
  for (unsigned i = 0; i < src->mNumChildren; ++i) ReadNode(src->mChildren[i], dst.children[i]);
}

MeshPtr ReadMesh(const aiMesh* src) {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = src->mName.C_Str();
  std::vector<Vector3> v(src->mNumVertices), n;
  std::vector<Vector2> uv;
  for (unsigned i = 0; i < src->mNumVertices; ++i) v[i] = {src->mVertices[i].x, src->mVertices[i].y, src->mVertices[i].z};
  if (src->HasNormals()) {
    n.resize(src->mNumVertices);
    for (unsigned i = 0; i < src->mNumVertices; ++i) n[i] = {src->mNormals[i].x, src->mNormals[i].y, src->mNormals[i].z};
  }
  if (src->HasTextureCoords(0)) {
    uv.resize(src->mNumVertices);
    for (unsigned i = 0; i < src->mNumVertices; ++i) uv[i] = {src->mTextureCoords[0][i].x, src->mTextureCoords[0][i].y};
  }
  std::vector<int> triangles;
  for (unsigned f = 0; f < src->mNumFaces; ++f) {
    const aiFace& face = src->mFaces[f];
    // Triangulation leaves points and lines as faces of one or two indices; they are skipped here.
    if (face.mNumIndices != 3) continue;
    for (int k = 0; k < 3; ++k) triangles.push_back(static_cast<int>(face.mIndices[k]));
  }
  mesh->SetVertices(v);
  mesh->SetTriangles(triangles);
  if (!n.empty()) mesh->SetNormals(n);
  if (!uv.empty()) mesh->SetUVs(uv);
  return mesh;
}

}  // namespace

ModelDataPtr ModelImport::Load(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& why) -> ModelDataPtr {
    if (error) *error = why;
    return nullptr;
  };
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return fail("cannot read " + path + ": " + ec.message());
  if (static_cast<std::int64_t>(size) > kMaxFileBytes) return fail("the model file is larger than the limit: " + path);
  // The importer owns the scene, so all copying must finish before Load returns.
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(path, aiProcess_Triangulate | aiProcess_JoinIdenticalVertices |
                                                     aiProcess_GenSmoothNormals | aiProcess_ValidateDataStructure);
  if (!scene || !scene->mRootNode || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE))
    return fail("the model file does not parse: " + path + ": " + importer.GetErrorString());
  auto model = std::make_shared<ModelData>();
  // Meshes keep their scene order, and none may be skipped, because the nodes refer to them by
  // index.
  for (unsigned i = 0; i < scene->mNumMeshes; ++i) model->meshes.push_back(ReadMesh(scene->mMeshes[i]));
  ReadNode(scene->mRootNode, model->root);
  return model;
}

void ModelImport::LoadAsync(const std::string& path, std::function<void(ModelDataPtr, const std::string&)> done) {
  // path and done are held by value because the detached thread can outlive the caller's
  // arguments. The lambda is mutable so that done can be moved onward.
  std::thread([path, done = std::move(done)]() mutable {
    std::string error;
    ModelDataPtr model = Load(path, &error);
    Loop::PostToMainThread([model, error, done = std::move(done)] { done(model, error); });
  }).detach();
}

}  // namespace Engine
