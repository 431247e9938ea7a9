// Each element of the root document becomes one MediaInteractionDataModel with its placement, time
// window, hotspot record, content by kind, and the media it needs.
#include "content/ApiV5Model.hpp"
#include "content/MediaQualityHelperService.hpp"
#include "content/AppUtility.hpp"
#include "content/HotspotHelper.hpp"
#include "content/ThreeDimConstant.hpp"

#include <charconv>
#include <string_view>

namespace Orvanta::Model::ApiV5 {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// "x,y,z" as three floats in invariant notation; more parts are logged and ignored. Fewer parts or a
// part that is no number fail the element at the attribute `member`.
Engine::Vector3 ParseMeshVector(const std::string& text, const char* member) {
  // Only builds the exception; the throw stands at the place of use. The path names just the
  // attribute, and CreateMIData extends it with ".attributes" as the exception passes.
  const auto fail = [&] {
    return ConversionFailure("\"" + text + "\" is not three numbers separated by \",\"", std::string(".") + member);
  };
  Engine::Vector3 v{0, 0, 0};
  std::string_view rest = text;
  int parts = 0;
  while (true) {
    const auto comma = rest.find(',');
    // For the last part comma is npos and substr takes all of rest, so it needs no case of its
    // own.
    std::string_view part = rest.substr(0, comma);
    // Parts behind the third are counted but not read: "1,2,3,x" gives 1, 2, 3 and a log line,
    // while "1,x,3" throws.
    if (parts < 3) {
      while (!part.empty() && IsSpace(part.front())) part.remove_prefix(1);
      while (!part.empty() && IsSpace(part.back())) part.remove_suffix(1);
      // from_chars accepts a leading minus but no plus, so "+1.5" is cut to "1.5". A lone "+"
      // becomes empty and fails below.
      if (!part.empty() && part.front() == '+') part.remove_prefix(1);
      float value = 0;
      const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
      // Without the comparison of end, "1.5m" would be read as 1.5.
      if (part.empty() || ec != std::errc() || end != part.data() + part.size()) throw fail();
      v[parts] = value;
    }
    ++parts;
    // The part is counted before this test, so a trailing comma adds an empty one: "1,2," fails at
    // its third part, "1,2,3," is only logged.
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  if (parts < 3) throw fail();
  if (parts > 3) Engine::Debug::LogError("AppUtility.ParseVector3() target string split count is not 3 !!");
  return v;
}

}  // namespace

// Needs marker to be set, which CreateMIData checks before it calls this. The source ids of icon,
// image, audio and video are not filled in here, because that depends on the source dictionary
// CreateMIData holds.
HotspotData ApiSceneHotspotModel::CreateHotspotData() const {
  HotspotData data;
  data.type = AppUtility::ParseStringToEnum(NameText(type), HotspotType::unspecified);
  data.label = marker->label;
  data.labelShow = AppUtility::ParseStringToEnum(NameText(marker->labelShow), HotspotLabelShowType::notShow);
  data.markerTrigger = marker->triggerType;
  data.autoplay = marker->autoplay;
  data.hideCloseButton = marker->hideCloseBtn;

  if (attributes) {
    const ApiSceneHotspotAttributeModel& a = *attributes;
    data.closeAfterPlay = a.closeAfterPlay;
    data.webUrl = a.url;
    // The element's own theme wins, and an empty one falls back to the marker's.
    data.colorTheme =
        AppUtility::ParseStringToEnum(NameText(a.colorTheme.empty() ? marker->colorTheme : a.colorTheme), HotspotColorTheme::Light);
    data.sceneEntry = {a.targetMediaId, a.startTimeMS};
    data.textTitle = a.title;
    data.textContent = a.content;
    data.audioContent.audioLoop = a.audioLoop;
    data.audioContent.audioVolumePercent = static_cast<float>(a.volume);
    // The document stores the opposite flag, so it is inverted, for audio and video alike.
    data.audioContent.audioSpatialize = !a.dontSpatialize;
    data.videoContent.audioSpatialize = !a.dontSpatialize;
    data.videoContent.videoVolumePercent = a.volume;
    data.videoContent.showControl = a.showControls;
    data.contentSize = a.sizeValue;
    data.pauseVideo = a.pauseVideo;
  }
  // Each level is optional and tested before the next is followed. The dictionary entry is created
  // only when showIf is present: an empty list leaves an empty entry, an absent one leaves none.
  if (logic && logic->conditions && logic->conditions->showIf) {
    auto& conditions = data.logicConditionDict[HotspotConstant::LOGIC_PARAM_CONDITION_SHOWIF];
    for (const ApiLogicConditionModel& condition : *logic->conditions->showIf) {
      conditions.push_back(condition.CreateConditionTokenModel());
    }
  }
  if (logic && logic->events && logic->events->onActivate) {
    // Created under the same rule as the conditions; the actions keep the order of the document.
    auto& actions = data.logicActionEventDict[HotspotConstant::LOGIC_PARAM_ACTION_ONACTIVATE];
    for (const ApiLogicActionModel& action : *logic->events->onActivate) actions.push_back(action.CreateLogicActionModel());
  }
  return data;
}

// Checks the required blocks, then sets placement and time, the common hotspot record and finally
// the record of the kind. Media are required only when sourceDataDict knows them, except the
// marker icon and the 3D model, which are added without that lookup.
MediaInteractionDataModel ApiSceneHotspotModel::CreateMIData(const MediaSourceDict& sourceDataDict) {
  if (!marker) throw ConversionFailure("an element needs its marker", ".marker");
  const bool isVideoBox = type == "videoBox";
  // These kinds use attributes further down without another test. "custom" is not listed because
  // its branch tests for itself.
  if (!attributes && (isVideoBox || type == "menu" || type == "quiz" || type == "settings")) {
    throw ConversionFailure("a " + type + " element needs its attributes", ".attributes");
  }
  // The pointer leads into sourceDataDict and is owned by it. Null means the id is unknown; the
  // medium is then skipped and the element is kept.
  const auto known = [&](int mediaId) -> const MediaSourceData* {
    const auto it = sourceDataDict.find(mediaId);
    return it == sourceDataDict.end() ? nullptr : &it->second;
  };

  MediaInteractionDataModel element(type);
  const float size = HotspotHelper::CalculateMeshSize(marker->iconSize);
  element.SetPhysicData({marker->posLon, marker->posLat}, {size, size, 0}, marker->posDis, Engine::Quaternion(0, 0, 0, 0));
  element.CreateTimeData(marker->startTimeMS, marker->endTimeMS, false);
  AddRequiredResource(marker->icon, {MediaQualityType::thumb});

  HotspotData hotspot = CreateHotspotData();
  hotspot.markerIconSourceId = marker->icon;
  // Refers to hotspot, so contentSize must already be filled in by CreateHotspotData when this is
  // called.
  const auto contentQuality = [&](const MediaSourceData& file, HotspotType kind) {
    const MediaQualityType wanted = MediaQualityHelperService::GetTargetQuality_Hotspot(
        kind, hotspot.contentSize, hotspot.contentSize, marker->posDis);
    return MediaQualityHelperService::GetQuality(file, wanted);
  };
  // A video box takes only its video, and image or audio ids in its attributes are ignored. Other
  // kinds may get an image, an audio, both or neither.
  if (isVideoBox) {
    if (const MediaSourceData* video = known(attributes->videoUrl)) {
      hotspot.videoContent.videoSourceId = attributes->videoUrl;
      AddRequiredResource(attributes->videoUrl, {contentQuality(*video, HotspotType::videoBox)});
    }
  } else if (attributes) {
    if (const MediaSourceData* image = known(attributes->imgUrl)) {
      hotspot.imgSourceId = attributes->imgUrl;
      AddRequiredResource(attributes->imgUrl, {contentQuality(*image, HotspotType::imageBox)});
    }
    if (known(attributes->audioUrl)) {
      hotspot.audioContent.audioSourceId = attributes->audioUrl;
      AddRequiredResource(attributes->audioUrl, {MediaQualityHelperService::GetQuality_Audio()});
    }
  }
  // hotspot is moved away here, so contentQuality must not be called below this line.
  element.miAdditionalData.insert_or_assign(HotspotConstant::PARAM_HOTSPOT, std::move(hotspot));

  // The records made here are stored beside the hotspot record under keys of their own, not in
  // place of it.
  try {
    if (type == "menu") {
      SceneMenuDataModel menu = attributes->CreateMenuDataModel();
      for (const MenuElementItemDataModel& item : menu.richMenuArray) {
        if (known(item.coverImageMediaId)) AddRequiredResource(item.coverImageMediaId, {MediaQualityType::thumb});
      }
      element.miAdditionalData.insert_or_assign(HotspotConstant::PARAM_HOTSPOT_MENU, std::move(menu));
    } else if (type == "quiz") {
      HotspotData_Quiz quiz = attributes->CreateQuizHotspotData();
      for (std::size_t i = 0; i < quiz.answers.size(); ++i) {
        // Answers are paired by index, so CreateQuizHotspotData must keep their number and order.
        const ApiHotspotModel_QuizAnswer& answer = (*attributes->answers)[i];
        if (!known(answer.audioUrl)) continue;
        AudioContentModel audio(answer.audioUrl);
        audio.audioLoop = false;
        audio.audioVolumePercent = static_cast<float>(answer.volume);
        // Volume belongs to the single answer, but spatialization is taken from the whole element.
        audio.audioSpatialize = !attributes->dontSpatialize;
        quiz.answers[i].audioContent = audio;
        AddRequiredResource(answer.audioUrl, {MediaQualityHelperService::GetQuality_Audio()});
      }
      element.miAdditionalData.insert_or_assign(HotspotConstant::PARAM_HOTSPOT_QUIZ, std::move(quiz));
    } else if (type == "settings") {
      element.miAdditionalData.insert_or_assign(HotspotConstant::PARAM_HOTSPOT_SETTING,
                                                attributes->CreateSettingPanelData());
    } else if (type == "custom" && attributes && attributes->customType == ThreeDimConstant::KEY_HSType_ThreeDBox) {
      // Only this customType changes the element's type; other custom elements keep theirs and get
      // no further record.
      element.SetNewType(ThreeDimConstant::KEY_HSType_ThreeDBox);
      MeshContentModel mesh(attributes->threeDModelContentId);
      mesh.scaleFactor = attributes->scaleFactor;
      // Both vectors are parsed before the model is added as a resource, so a malformed one throws
      // before the model is required.
      mesh.positionOffset = ParseMeshVector(attributes->meshPosition, "meshPosition");
      mesh.rotation = ParseMeshVector(attributes->meshRotation, "meshRotation");
      element.miAdditionalData.insert_or_assign(ThreeDimConstant::KEY_ThreeDModelData, mesh);
      AddRequiredResource(attributes->threeDModelContentId, {MediaQualityType::raw});
    }
  } catch (ConversionFailure& failure) {
    // The content records fail at a member of the attribute block.
    failure.Within(".attributes");
    // Rethrows the object that was caught by reference, so the extended path travels on with it.
    throw;
  }
  return element;
}

}  // namespace Orvanta::Model::ApiV5
