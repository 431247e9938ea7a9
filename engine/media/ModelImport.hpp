#pragma once
// 3D model files (OBJ, glTF/GLB, FBX, ...) imported with assimp on a worker thread: meshes and the
// node tree, handed to the main thread. Only geometry is read: nothing in a file runs, and files
// larger than the cap are refused.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.hpp"
#include "engine/Mesh.hpp"

namespace Engine {

struct ModelNode {
  std::string name;
  Vector3 localPosition{0, 0, 0};
  Quaternion localRotation{1, 0, 0, 0};
  Vector3 localScale{1, 1, 1};
  std::vector<int> meshes;  // indices into ModelData::meshes
  std::vector<ModelNode> children;

  // This node or the first node below it with the name (depth first); null when none.
  const ModelNode* Find(const std::string& nodeName) const;
};

struct ModelData {
  std::vector<MeshPtr> meshes;
  ModelNode root;
};
using ModelDataPtr = std::shared_ptr<const ModelData>;

class ModelImport {
 public:
  static constexpr std::int64_t kMaxFileBytes = 64ll * 1024 * 1024;

  // Reads the file on the calling thread; null and the reason in *error when it cannot.
  static ModelDataPtr Load(const std::string& path, std::string* error);
  // Reads on a worker thread; done(model, error) runs on the main thread.
  static void LoadAsync(const std::string& path, std::function<void(ModelDataPtr, const std::string&)> done);
};

}  // namespace Engine
