/*
 * Builds watermark records and applies them to sprite and text elements. The builders turn
 * longitude, latitude and distance into a local position and store a size, which the sprite takes
 * as its scale and the text as its font size. The shown string travels separately, in the record's
 * additional data.
 */
#include "scenes/elements/Watermark.hpp"

#include "content/AppUtility.hpp"
#include "content/EnumName.hpp"

namespace Orvanta {

void WatermarkSprite::OnCreate() {
  mRenderer = GetComponent<Engine::MeshRenderer>();
  if (auto* renderer = mRenderer.Get()) {
    renderer->sortingLayerName = kBackgroundMediaSortingLayer;
    renderer->sortingOrder = 1;
  }
  MIElementBase::OnCreate();
}

void WatermarkSprite::ApplyInitialPhysicData() {
  MIElementBase::ApplyInitialPhysicData();
  // Runs after the base step, so this scale is the one that remains.
  transform()->SetLocalScale(initialSize_);
}

void WatermarkText::OnCreate() {
  // A text component assigned beforehand is kept; the lookup only fills an empty reference.
  if (!text) text = GetComponent<Engine::TextMesh>();
  mRenderer = GetComponent<Engine::MeshRenderer>();
  if (auto* renderer = mRenderer.Get()) renderer->sortingLayerName = kBackgroundMediaSortingLayer;
  MIElementBase::OnCreate();
}

void WatermarkText::ApplyInitialPhysicData() {
  MIElementBase::ApplyInitialPhysicData();
  // Only x is read, and the cast drops the fraction: 12.9 becomes 12.
  if (auto* label = text.Get()) label->fontSize = static_cast<int>(initialSize_.x);
}

// Accepts the text as a plain string or as a JSON value; a missing key or another type leaves the
// label unchanged.
void WatermarkText::SetAdditionalData(const AdditionalData& additionalData) {
  auto* label = text.Get();
  if (!label) return;
  auto it = additionalData.find(SimpleMarkerConstant::PARAM_NAME_SHOWTEXT);
  if (it == additionalData.end()) return;
  if (const auto* shown = std::get_if<std::string>(&it->second)) {
    label->text = *shown;
  } else if (const auto* json = std::get_if<Engine::Json::Value>(&it->second)) {
    label->text = AppUtility::JObjectToObject<std::string>(*json, std::string());
  }
}

MediaInteractionDataModel SimpleMarkerUtility::CreateWatermarkMeshDataModel(Engine::Vector2 pos, float distance,
                                                                            Engine::Vector3 meshSize) {
  MediaInteractionDataModel model(EnumName(SimpleMarkerType::watermarkSprite));
  model.SetPhysicData(AppUtility::GeoCoordToLocalPosCoord(pos.x, pos.y, distance), Engine::Math::Identity(), meshSize);
  return model;
}

MediaInteractionDataModel SimpleMarkerUtility::CreateWatermarkTextDataModel(Engine::Vector2 pos, float distance,
                                                                            float textFontSize) {
  MediaInteractionDataModel model(EnumName(SimpleMarkerType::watermarkText));
  // The font size fills all three components of the size, including the x that WatermarkText reads
  // back.
  model.SetPhysicData(AppUtility::GeoCoordToLocalPosCoord(pos.x, pos.y, distance), Engine::Math::Identity(),
                      {textFontSize, textFontSize, textFontSize});
  // Stored explicitly as std::string so that SetAdditionalData finds it in its string branch.
  model.miAdditionalData[SimpleMarkerConstant::PARAM_NAME_SHOWTEXT] = std::string(SimpleMarkerConstant::PARAM_VALUE_WATERMARKTEXT);
  return model;
}

}  // namespace Orvanta
