#pragma once
// The watermark elements and the builders of their records: a picture or a text laid over the
// scene's medium (sorting layer "BackgroundMedia").
#include <string>
#include <vector>

#include "content/MediaInteractionDataModel.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/text/TextMesh.hpp"
#include "scenes/SimpleMarkerType.hpp"
#include "scenes/elements/MIElementBase.hpp"

namespace Orvanta {

struct SimpleMarkerConstant {
  static constexpr const char* PARAM_NAME_SHOWTEXT = "showText";
  static constexpr const char* PARAM_VALUE_WATERMARKTEXT = "LUMORA";
};

// The sorting layer of what lies on the scene's medium.
inline constexpr const char* kBackgroundMediaSortingLayer = "BackgroundMedia";

class WatermarkSprite : public MIElementBase {
 public:
  Engine::Ref<Engine::MeshRenderer> mRenderer;

  void OnCreate() override;
  void ApplyInitialPhysicData() override;
  void SetAdditionalData(const AdditionalData&) override {}
};

class WatermarkText : public MIElementBase {
 public:
  Engine::Ref<Engine::TextMesh> text;
  Engine::Ref<Engine::MeshRenderer> mRenderer;

  void OnCreate() override;
  void ApplyInitialPhysicData() override;
  void SetAdditionalData(const AdditionalData& additionalData) override;
};

class SimpleMarkerUtility {
 public:
  // A "watermarkSprite" record at (pos.x longitude, pos.y latitude) and the distance, facing the
  // scene centre's default rotation, of the given size; no time and no additional data.
  static MediaInteractionDataModel CreateWatermarkMeshDataModel(Engine::Vector2 pos, float distance, Engine::Vector3 meshSize);
  // A "watermarkText" record showing "LUMORA" in the given font size.
  static MediaInteractionDataModel CreateWatermarkTextDataModel(Engine::Vector2 pos, float distance, float textFontSize);
};

}  // namespace Orvanta
