#pragma once
// The mesh a scene's main medium is shown on, from the inside: a sphere (360 or 180 degrees, by
// the medium's horizontal view angle) or a cube with a 3x2 cube-map layout. The controller
// switches between the mono and the stereo material, opens and closes the medium (white or black
// tint), takes its texture and passes texture size and view angle to the mesh modifier. It also
// carries the media overlay that the scene fade darkens and a view overlay that dims everything
// while a content box is open.
#include <vector>

#include "engine/Mesh.hpp"
#include "engine/Object.hpp"
#include "engine/Texture.hpp"
#include "engine/physics/Collider.hpp"
#include "content/MediaQualityType.hpp"
#include "foundation/mesh/MeshGeneratorBase.hpp"
#include "foundation/util/SimpleSwitchAnimationBase.hpp"
#include "scenes/MediaRenderer.hpp"

namespace Orvanta {

class IMediaMeshModifier {
 public:
  virtual ~IMediaMeshModifier() = default;
  // textureSize in pixels (width, height); sightFieldAngle in degrees (horizontal, vertical).
  virtual void SetMeshParameter(Engine::Vector2 textureSize, Engine::Vector2 sightFieldAngle) = 0;
};

class SphereMeshCreator : public Engine::Component, public IMediaMeshModifier {
 public:
  Engine::Ref<Engine::MeshFilter> targetMeshFilter;
  Engine::MeshPtr sphere360;
  Engine::MeshPtr sphere180;

  void OnCreate() override;
  // sphere180 for a horizontal angle strictly between 179 and 181 degrees, else sphere360.
  void SetMeshParameter(Engine::Vector2 textureSize, Engine::Vector2 sightFieldAngle) override;
};

class CubeMeshCreator : public ZemkoLib::MeshGeneratorBase, public IMediaMeshModifier {
 public:
  enum class Layout { FacebookTransform32 = 0, Facebook360Capture = 1 };
  Layout _layout = Layout::FacebookTransform32;

  Engine::MeshPtr GenerateMesh() override;
  // Generates only when there is no mesh yet: later updates never rebuild it.
  void UpdateMesh() override;
  void SetMeshParameter(Engine::Vector2 textureSize, Engine::Vector2 sightFieldAngle) override;
  void UpdateMeshUV(int textureWidth, int textureHeight, bool flipY);

 private:
  void WriteUVs(const Engine::Vector2 (&uv)[24], bool flipY);
  void UpdateMeshUV_FacebookTransform32(int w, int h, bool flipY);
  void UpdateMeshUV_Facebook360Capture(int w, int h, bool flipY);
};

// The dimming overlay's fade: black with alpha rising to overlayMaxAlpha; while on, its collider
// blocks gaze and controller rays (on from the first step of the fade-in, off only at 0).
class OverlaySphereOnOffAnim : public ZemkoLib::SimpleSwitchAnimationBase {
 public:
  Engine::Ref<MediaRenderer> overlayRenderer;
  Engine::Ref<Engine::Collider> blockCollider;
  float overlayMaxAlpha = 0.85f;

 protected:
  float valueSpeed() const override { return 12.f; }
  float thresholdStatusOn() const override { return 0.f; }
  float thresholdStatusOff() const override { return 0.f; }
  void SetOnOffStatus(bool status) override;
  void UpdateValue(float value) override;
};

class MediaMeshController : public Engine::Component {
 public:
  // The controller created last; cleared when its object goes.
  static MediaMeshController* instance() { return instance_.Get(); }

  Engine::Ref<MediaRenderer> mainMediaMeshRenderer;
  std::vector<Engine::Ref<MediaRenderer>> subMediaMeshRendererArray;
  Engine::Ref<Engine::GameObject> mediaMeshModifierObject;
  Engine::Ref<MediaRenderer> mediaOverlayRenderer;
  Engine::Ref<MediaRenderer> viewOverlayRenderer;
  Engine::Ref<ZemkoLib::SimpleSwitchAnimationBase> viewOverlaySphereOnOffAnim;
  Engine::MaterialPtr material2D;
  Engine::MaterialPtr material3D;

  MediaRenderer* GetMainRenderer() const { return mainMediaMeshRenderer.Get(); }
  MediaRenderer* GetMediaBlockerRenderer() const { return mediaOverlayRenderer.Get(); }
  void SetMediaMaterial(bool isStereo);
  void SetMediaOpen(bool open);
  void SetMediaRendererTexture(Engine::TexturePtr mainTexture, const std::vector<Engine::TexturePtr>& subTexture);
  void SetMediaMeshParameter(Engine::Vector2 textureSize, Engine::Vector2 sightFieldAngle);
  void SetOverlayOpen(bool open);

  void OnCreate() override { instance_ = this; }
  void OnDestroy() override {
    if (instance_ == this) instance_.Reset();
  }

 private:
  inline static Engine::Ref<MediaMeshController> instance_;
};

// The templates of the two mesh controllers.
struct MediaMeshAsset {
  Engine::Prefab* sphereMeshControllerTemplate = nullptr;
  Engine::Prefab* cubemapMeshControllerTemplate = nullptr;
  Engine::Prefab* GetTemplate(MediaViewType viewType) const {
    return viewType == MediaViewType::cube ? cubemapMeshControllerTemplate : sphereMeshControllerTemplate;
  }
  // The built-in templates ("MediaMesh/Sphere", "MediaMesh/Cube"), registered on first use.
  static MediaMeshAsset Default();
};

}  // namespace Orvanta
