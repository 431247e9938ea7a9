/*
 * Brings a model from its address into the scene in steps spread over several frames. LoadModel
 * takes the file from the cache or starts a download that a task waits for; both ways lead to
 * ImportModel, and its result to ModelLoaded or Fail. The steps share the load number load_: a
 * step that resumes later compares the number it was started with and gives up when they differ.
 */
#include "hotspots/MeshView.hpp"

#include "engine/Log.hpp"
#include "foundation/net/CacheManager.hpp"
#include "foundation/net/FileDownloader.hpp"
#include "foundation/util/ZemkoLibUtility.hpp"
#include "scenes/ModelObjects.hpp"
#include "scenes/elements/MIManager.hpp"

namespace Orvanta {

void MeshView::OnCreate() {
  if (!assetLoaderOptions) InitLoaderOption();
}

void MeshView::InitLoaderOption() { assetLoaderOptions = AssetLoaderOptions{}; }

void MeshView::LoadModel(const MediaSourceUrlStruct& urlStruct, const Engine::Vector3& position,
                         const Engine::Vector3& rotation, float scale) {
  // Raised before anything else, so steps of an earlier load that are still waiting no longer
  // match, even if this load fails at once.
  ++load_;
  loadFinished = false;
  loadFailed_ = false;
  lastError_.clear();
  usedUrlStruct = urlStruct;
  // The targets are only stored here; ModelLoaded applies them once the import is done.
  targetPosition = position;
  targetRotation = rotation;
  targetScale = scale;
  if (!ZemkoLib::ZemkoLibUtility::IsUrlValid(urlStruct.url)) {
    Fail("the model's address is not valid (" + urlStruct.ToString() + ")");
    return;
  }
  localPath = ZemkoLib::CacheManager::GetCachedFilePath(urlStruct, false);
  if (!localPath.empty()) {
    ImportModel();
    return;
  }
  // The interaction manager stays active while contents open and close; its end cancels the download.
  Engine::Component* context = MIManager::instance();
  if (!context) context = this;
  // The record's file name comes from the server: it reaches the cache as one safe component.
  std::shared_ptr<ZemkoLib::FileDownloader> downloader =
      ZemkoLib::CacheManager::CacheContent(urlStruct, ZemkoLib::SafeFileName(urlStruct.fileName), context);
  if (!downloader) {
    Fail("the model's download could not start (" + urlStruct.ToString() + ")");
    return;
  }
  context->StartTask(WaitForDownloadTask(Engine::Ref<MeshView>(this), load_, std::move(downloader)));
}

// Static and given a reference, because the task runs on the context, which may outlive the view.
// The view is looked up again after each wait, since it can be destroyed or given a new load in
// between.
Engine::Task MeshView::WaitForDownloadTask(Engine::Ref<MeshView> self, unsigned load,
                                           std::shared_ptr<ZemkoLib::FileDownloader> downloader) {
  while (!downloader->finished()) {
    co_await Engine::NextFrame();
    MeshView* view = self.Get();
    if (!view || view->load_ != load) co_return;
  }
  co_await Engine::NextFrame();
  MeshView* view = self.Get();
  if (!view || view->load_ != load) co_return;
  // A failed download only warns here. ImportModel looks in the cache once more, and a path that
  // is still empty ends the load through Fail.
  if (!downloader->success())
    Engine::Debug::LogWarningFormat("MeshView.LoadModel(): the model's download failed ({0}): {1}",
                                    view->usedUrlStruct.ToString(), downloader->errorMessage());
  view->ImportModel();
}

void MeshView::ImportModel() {
  if (localPath.empty()) localPath = ZemkoLib::CacheManager::GetCachedFilePath(usedUrlStruct, false);
  if (!assetLoaderOptions) InitLoaderOption();
  if (localPath.empty()) {
    Fail("the model is not in the cache (" + usedUrlStruct.ToString() + ")");
    return;
  }
  Engine::ModelImport::LoadAsync(localPath, [self = Engine::Ref<MeshView>(this), load = load_](
                                                Engine::ModelDataPtr model, const std::string& error) {
    MeshView* view = self.Get();
    if (!view || view->load_ != load) return;
    if (!model) {
      view->Fail(error);
      return;
    }
    view->ModelLoaded(model);
  });
}

void MeshView::ModelLoaded(const Engine::ModelDataPtr& model) {
  // A model from an earlier load stays in place until this point, where the new one replaces it.
  if (Engine::GameObject* old = loadedObject.Get()) Engine::Object::Destroy(old);
  Engine::GameObject* go = InstantiateModelNode(model->root, *model, transform());
  Engine::Transform* t = go->transform();
  t->SetLocalScale({targetScale, targetScale, targetScale});
  t->SetLocalEulerAngles(targetRotation);
  t->SetLocalPosition(targetPosition);
  loadFinished = true;
  loadedObject = go;
}

void MeshView::Fail(const std::string& reason) {
  loadFailed_ = true;
  lastError_ = reason;
  Engine::Debug::LogErrorFormat("MeshView.LoadModel(): {0}", reason);
}

void MeshView::ResetValue() {
  // With load 3 under way this makes the number 4, so the result carrying 3 is dropped on arrival.
  ++load_;
  targetScale = 1.f;
  targetPosition = {0, 0, 0};
  targetRotation = {0, 0, 0};
  if (Engine::GameObject* model = loadedObject.Get()) Engine::Object::Destroy(model);
  loadedObject.Reset();
  loadFinished = false;
  loadFailed_ = false;
  lastError_.clear();
  localPath.clear();
  usedUrlStruct = {};
}

}  // namespace Orvanta
