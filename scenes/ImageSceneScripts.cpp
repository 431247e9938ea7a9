/*
 * Loads a scene's single picture and puts it on the media mesh. A task asks the loader or the
 * cache for the texture; both outcomes meet in SetImage, the good one after passing through
 * ProcessMediaImage, where mono and stereo scenes differ. A LoadingScope travels along the whole
 * way and keeps the scene's loading count raised until the picture or its replacement has been
 * set. The mesh must exist before the media load starts, and viewAngle must be read before
 * SetImage uses it.
 */
#include "scenes/ImageSceneScripts.hpp"

#include "engine/Application.hpp"
#include "engine/Log.hpp"
#include "foundation/net/CacheManager.hpp"
#include "foundation/net/DataLoader.hpp"
#include "foundation/util/PlatformSpec.hpp"

namespace Orvanta {

using ZemkoLib::DataLoader;

void ImageSceneScriptBase::LoadMediaMesh() {
  MediaSceneScript::LoadMediaMesh();
  viewAngle = ReadViewAngle();
}

void ImageSceneScriptBase::LoadSceneMedia() { StartTask(LoadMediaImageTask(std::make_shared<LoadingScope>(this))); }

Engine::Task ImageSceneScriptBase::LoadMediaImageTask(std::shared_ptr<LoadingScope> loading) {
  co_await Engine::NextFrame();
  co_await Engine::NextFrame();
  // Static because its address goes to a loader that may work on after this coroutine has ended.
  static const DataLoader::ParameterDict kOptions{{DataLoader::Parameter_Texture_FilterMode, Engine::FilterMode::Bilinear},
                                                  {DataLoader::Parameter_Texture_AnisoLevel, 4},
                                                  {DataLoader::Parameter_Texture_EnableMipmap, false}};
  Engine::Ref<ImageSceneScriptBase> self(this);
  // The loading count stays raised while a callback may still come; it is lowered when neither can.
  auto loaded = [self, loading](const std::shared_ptr<Engine::Texture2D>& texture) {
    if (auto* s = self.Get()) {
      std::vector<Engine::TexturePtr> processed = s->ProcessMediaImage(texture);
      s->SetImage(processed.empty() ? nullptr : processed.front(), {}, loading);
    }
  };
  auto failed = [self, loading](const std::string& message) {
    if (auto* s = self.Get()) {
      s->loadFailReason = message;
      s->SetImage(nullptr, {}, loading);
    }
  };
  // Run on its own (the scene test mode), the picture is the developer's local file: it is read
  // where it lies instead of through the cache.
  if (singleSceneDebug && mediaFileUrl.url.starts_with(ZemkoLib::PlatformSpec::fileProtocol())) {
    localLoader_ = DataLoader::Create<Engine::Texture2D>(mediaFileUrl.url, std::move(loaded), std::move(failed), &kOptions);
    // Both callbacks have been moved into the local loader, so control must not go on to the cache
    // call.
    co_return;
  }
  ZemkoLib::CacheManager::RetrieveEngineObjAsync<Engine::Texture2D>(mediaFileUrl, mediaFileUrl.fileName, this,
                                                                    std::move(loaded), std::move(failed), &kOptions);
}

void ImageSceneScriptBase::SetImage(Engine::TexturePtr mainTexture, const std::vector<Engine::TexturePtr>& subTextures,
                                    std::shared_ptr<LoadingScope> loading) {
  if (IsDestroyed()) return;
  MediaMeshController* mesh = meshController.Get();
  const int maxSize = Engine::Application::profile().maxTextureSize;
  // A side equal to the limit still passes: with a limit of 4096, 4096 x 2048 is shown and 4097 x
  // 2048 takes the failure path below.
  if (mainTexture && mainTexture->width() <= maxSize && mainTexture->height() <= maxSize) {
    if (mesh) {
      mesh->SetMediaRendererTexture(mainTexture, subTextures);
      mesh->SetMediaMeshParameter({static_cast<float>(mainTexture->width()), static_cast<float>(mainTexture->height())},
                                  viewAngle);
    }
    StartTask(SetImageFinished(std::move(loading)));
    return;
  }
  if (mainTexture) loadFailReason = "image size too big";
  // Only the texture changes here; the mesh keeps the shape and UVs it had. Loading then ends as
  // usual, so the scene can open on the background.
  if (mesh) mesh->SetMediaRendererTexture(defaultBackgroundTexture, {});
  if (ErrorCallback)
    ErrorCallback(510, MediaErrorUserMessage(mediaFileUrl, "Error_Image_NotPlayable"),
                  "ImageSceneScriptBase.SetImage(): image can't be show. reason=" + loadFailReason +
                      " Scene id=" + std::to_string(usedScene_ ? usedScene_->id : -1) + "\r\n url=" + mediaFileUrl.ToString(),
                  "");
  StartTask(SetImageFinished(std::move(loading)));
}

Engine::Task ImageSceneScriptBase::SetImageFinished(std::shared_ptr<LoadingScope> loading) {
  co_await Engine::NextFrame();
  // Drops this task's share; the count falls once the callbacks' copies are gone as well.
  loading.reset();
}

std::vector<Engine::TexturePtr> Image3DSceneScript::ProcessMediaImage(Engine::TexturePtr texture) {
  if (texture) texture->wrapMode = Engine::TextureWrapMode::Repeat;
  return {texture};
}

// The base call only starts a task that first waits two frames, so the stereo setter is in place
// before a texture arrives. A scene without a media source is set up as top-bottom.
void Image3DSceneScript::LoadSceneMedia() {
  ImageSceneScriptBase::LoadSceneMedia();
  auto* setter = stereoMatSetter.Get();
  if (!setter) setter = gameObject()->AddComponent<PluginStereoMaterialSetter>();
  stereoMatSetter = setter;
  if (auto* mesh = meshController.Get()) setter->SetMeshRenderer(mesh->GetMainRenderer());
  setter->SetupStereo(usedMediaSource ? usedMediaSource->stereoType : MediaStereoType::topBottom);
}

}  // namespace Orvanta
