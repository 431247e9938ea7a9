#pragma once
// The 3D-model view of the model hotspot: a model file fetched into the cache (or taken from it)
// and imported on a worker thread (Engine::ModelImport: geometry only, files above its size cap
// refused), placed under the view with the target position, rotation and scale.
//
// Each LoadModel starts a new load; a result that arrives after ResetValue or a later LoadModel is
// dropped. A load that cannot finish (invalid address, failed download, a file that does not
// import) ends with an error line: IsLoadEnded() turns true while IsModelLoaded() stays false, so
// an owner that waits for the model never waits for ever.
#include <memory>
#include <optional>
#include <string>

#include "content/MediaSourceUrlStruct.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "engine/media/ModelImport.hpp"
#include "foundation/pool/IRecyclableGameObject.hpp"

namespace ZemkoLib {
class FileDownloader;
}

namespace Orvanta {

class MeshView : public Engine::Component, public ZemkoLib::IRecyclableObject {
 public:
  // What the importer is asked for: cameras of the file are never made, no extra rotation.
  struct AssetLoaderOptions {
    bool importCameras = false;
    Engine::Vector3 rotationAngles{0, 0, 0};
  };

  Engine::Ref<Engine::GameObject> loadedObject;
  std::string localPath;
  Engine::Vector3 targetPosition{0, 0, 0};
  Engine::Vector3 targetRotation{0, 0, 0};  // Euler angles in degrees
  float targetScale = 1.f;
  MediaSourceUrlStruct usedUrlStruct;
  std::optional<AssetLoaderOptions> assetLoaderOptions;
  bool loadFinished = false;

  void LoadModel(const MediaSourceUrlStruct& urlStruct, const Engine::Vector3& position,
                 const Engine::Vector3& rotation, float scale);
  bool IsModelLoaded() const { return loadFinished; }
  // The current load has ended, with a model or with an error.
  bool IsLoadEnded() const { return loadFinished || loadFailed_; }
  bool loadFailed() const { return loadFailed_; }
  const std::string& lastError() const { return lastError_; }

  // Targets back to their defaults, the model destroyed, the load forgotten ("model loaded" cleared).
  void ResetValue() override;

  void OnCreate() override;

 private:
  void InitLoaderOption();
  static Engine::Task WaitForDownloadTask(Engine::Ref<MeshView> self, unsigned load,
                                          std::shared_ptr<ZemkoLib::FileDownloader> downloader);
  void ImportModel();
  void ModelLoaded(const Engine::ModelDataPtr& model);
  void Fail(const std::string& reason);

  unsigned load_ = 0;  // counts the loads; results of older ones are dropped
  bool loadFailed_ = false;
  std::string lastError_;
};

}  // namespace Orvanta
