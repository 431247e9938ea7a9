/*
 * Builds the app's scene model from the server's root document. ConvertText() parses text and
 * hands over to Convert(), which reads the document into result.root, runs ConvertApiV5Root() on
 * it and then ConvertApiV5Root_PostProcess(). Media sources and scene variables are gathered
 * before the scenes, because building a scene looks up both. A ConversionFailure collects its JSON
 * path on the way out through WithinElement(), and Convert() turns it into a RootDocumentError
 * that Fail() logs and hands back. The conversion also writes into the document, so result.root
 * differs afterwards from what was read.
 */
#include "content/RootDocumentConverter.hpp"

#include "content/MediaQualityHelperService.hpp"
#include "engine/DateTime.hpp"
#include "engine/Format.hpp"
#include "engine/Log.hpp"

#include <algorithm>
#include <exception>
#include <unordered_map>
#include <utility>

namespace Orvanta {

using namespace Model::ApiV5;

namespace {

// At("hotspots", 2) gives ".hotspots[2]"; the leading dot lets the pieces be joined one behind the
// other, after the "$" that Convert() puts in front.
std::string At(std::string_view member, std::size_t index) {
  return std::string(".") + std::string(member) + "[" + std::to_string(index) + "]";
}

// Runs convert() for the element `index` of the array `member`; a failure inside gets the element's
// path in front of its own.
template <class F>
auto WithinElement(std::string_view member, std::size_t index, F&& convert) {
  try {
    return convert();
  } catch (ConversionFailure& failure) {
    // The exception is caught by reference and rethrown as the same object, so nested calls add
    // up: ".attributes" becomes ".hotspots[0].attributes" and then
    // ".scenes[2].hotspots[0].attributes". Other exception types pass through without a path.
    failure.Within(At(member, index));
    throw;
  }
}

// The scene's version: its last change in ticks of UTC, so that a change of the device's time zone or
// of daylight saving never makes an unchanged scene look changed; 0 when the text is no date.
std::int64_t SceneVersion(const std::string& lastUpdate) {
  const auto date = Engine::DateTime::Parse(lastUpdate);
  return date ? date->UtcTicks() : 0;
}

// Fills in missing successors in the story itself before each text is converted, so the document
// is changed too.
void ConvertLoadingTexts(std::vector<ApiLoadingMsgModel>& story, std::vector<RollingTextGroupModel>& out) {
  out.reserve(story.size());
  for (std::size_t i = 0; i < story.size(); ++i) {
    // A negative next means the entry that follows in the list, and the last one wraps to the
    // first: with three texts, index 2 gives (2 + 1) % 3 = 0. A single text follows itself.
    if (story[i].next < 0) story[i].next = story[(i + 1) % story.size()].pos;
    out.push_back(story[i].CreateRollingTextModel());
  }
}

// Converts one scene. The failure paths here start at the scene (".meta"); the caller's
// WithinElement() adds the index. The media dictionary must be complete, since ids not found in it
// count as undefined.
SceneDataModel ConvertScene(ApiSceneModel& s, const MediaSourceDict& media, MediaQualityType maxVideoType,
                            OrderedSet<int>& mediaSourceDeleteSet) {
  SceneDataModel scene(s.sceneId, s.title);
  if (!s.meta) throw ConversionFailure("a scene needs its meta", ".meta");
  scene.customData = *s.meta;
  scene.version = SceneVersion(s.lastUpdate);
  // The sign is turned: a yaw of 90 gives a default orientation of -90.
  scene.defaultOrientation = -static_cast<float>(s.yaw);

  // Without resetHiddenScenes this stays empty, and SetStartEndCommand() then keeps the scene's
  // start command or sets one of type none. That call also compares the jump target with the
  // scene's id, so the id has to be set before it.
  std::optional<SceneCommandModel> startCommand;
  if (s.GetMetaBool("resetHiddenScenes")) startCommand.emplace(CommandType::clearWatchCount);
  scene.SetStartEndCommand(
      ApiModelUtility::ApiSceneJumpActionIntToCmdModel(s.GetMetaInt(ApiSceneModel::META_KEY_ENDACTION, 0)),
      std::move(startCommand));

  scene.mediaSourceId = s.contentMedia;
  // An id that is not in the dictionary stays in mediaSourceId but adds no required resource.
  // Sources of type other are required raw; the rest get a quality chosen for maxVideoType, and
  // only they take the volume from the meta, 100 when it is not given.
  if (const auto main = media.find(s.contentMedia); main != media.end()) {
    if (main->second.sourceType == MediaSourceType::other) {
      scene.AddRequireResource(s.contentMedia, MediaQualityType::raw);
    } else {
      scene.AddRequireResource(s.contentMedia, MediaQualityHelperService::GetQuality(main->second, maxVideoType));
      scene.audioVolume = static_cast<float>(s.GetMetaInt("volume", 100));
    }
  }
  scene.mediaAudioSourceId = s.spatialAudioMedia;
  if (media.contains(s.spatialAudioMedia)) scene.AddRequireResource(s.spatialAudioMedia, MediaQualityType::raw);

  if (!s.hotspots) throw ConversionFailure("a scene needs its hotspots", ".hotspots");
  // The hotspots add their own media to requiredResourcesDict, so this must run before the check
  // for undefined media below.
  RootDocumentConverter::ConvertApiV5Root_SetMI(scene, media, *s.hotspots);
  if (!s.controls) throw ConversionFailure("a scene needs its controls", ".controls");
  RootDocumentConverter::ConvertApiV5Root_SetCMD(scene, *s.controls);

  // Media the document does not define are dropped and listed for deletion.
  std::vector<int> missing;
  // The ids are collected first because removing entries while looping over the dictionary could
  // invalidate the loop's iterators.
  for (const auto& [mediaId, qualities] : scene.requiredResourcesDict) {
    if (!media.contains(mediaId)) missing.push_back(mediaId);
  }
  for (int mediaId : missing) {
    mediaSourceDeleteSet.insert(mediaId);
    scene.RemoveRequiredResource(mediaId);
  }
  return scene;
}

// Returns nullopt so that callers can return its result directly. The failure is logged before it
// is moved into *error, and error may be null. A stack trace is taken here only when the failure
// brought none, as with read and parse errors.
std::nullopt_t Fail(RootDocumentError failure, RootDocumentError* error) {
  if (failure.stackTrace.empty()) failure.stackTrace = Engine::Debug::CurrentStackTrace(2);
  Engine::Debug::LogErrorFormat(
      "APICommunicationService.RetrieveAPIV5Root() Error at step {0}, msg=\r\n{1}, \r\npath={2}, \r\nstacktrace={3}",
      failure.step, failure.message, failure.path, failure.stackTrace);
  if (error) *error = std::move(failure);
  return std::nullopt;
}

}  // namespace

std::string RootDocumentError::TechnicalMessage() const {
  return Engine::Format("Error at step {0}, msg=\r\n{1}, \r\npath={2}", step, message, path);
}

std::optional<RootDocumentResult> RootDocumentConverter::Convert(const Engine::Json::Value& document,
                                                                 MediaQualityType maxVideoType,
                                                                 RootDocumentError* error) {
  // The step is advanced before each stage starts, so an exception is reported under the stage
  // that threw it: one from ConvertApiV5Root() carries step 4.
  RootDocumentError failure;
  failure.step = STEP_READ;
  try {
    RootDocumentResult result;
    Engine::Json::ReadError readError;
    if (Engine::Json::Read(document, result.root, &readError)) {
      failure.step = STEP_CONVERT;
      result.data = ConvertApiV5Root(result.root, maxVideoType);
      failure.step = STEP_POSTPROCESS;
      ConvertApiV5Root_PostProcess(result.root, result.data);
      return result;
    }
    // Reached only when reading failed, with the step still at STEP_READ.
    failure.message = readError.message;
    failure.path = readError.path;
  } catch (const ConversionFailure& conversion) {
    // This handler comes before the general one so that the path is kept: ".scenes[2].meta" is
    // reported as "$.scenes[2].meta".
    failure.message = conversion.what();
    failure.path = "$" + conversion.path();
    failure.stackTrace = conversion.stackTrace();
  } catch (const std::exception& unexpected) {
    // Other exceptions know no member, so the path names the whole document.
    failure.message = unexpected.what();
    failure.path = "$";
  }
  return Fail(std::move(failure), error);
}

std::optional<RootDocumentResult> RootDocumentConverter::ConvertText(std::string_view text,
                                                                     MediaQualityType maxVideoType,
                                                                     RootDocumentError* error) {
  Engine::Json::Value document;
  Engine::Json::ReadError parseError;
  if (Engine::Json::Parse(text, document, &parseError)) return Convert(document, maxVideoType, error);
  return Fail({STEP_READ, parseError.message, parseError.path, {}}, error);
}

ConvertedRootDataModel RootDocumentConverter::ConvertApiV5Root(ApiARootModel& root, MediaQualityType maxVideoType) {
  Engine::Debug::Log("APICommunicationService.ConvertApiV5Root() called.");
  ConvertedRootDataModel result;
  result.updated = root.updated;
  if (!root.settings) throw ConversionFailure("the document has no settings", ".settings");
  result.hubSetting = root.settings->CreateHubSettingModel();
  if (root.loadingStory) ConvertLoadingTexts(*root.loadingStory, result.loadingTextList);

  if (!root.variables) throw ConversionFailure("variables is null", ".variables");
  const std::vector<ApiLogicVariableModel>& variables = *root.variables;
  // Indices are kept rather than copies, so that a duplicate found later can be reported by its
  // place in the document, like ".variables[7].var". Variables of a scene id that no scene has are
  // not used.
  std::unordered_map<int, std::vector<std::size_t>> sceneVariables;  // scene id to indices in variables
  for (std::size_t i = 0; i < variables.size(); ++i) {
    const ApiLogicVariableModel& variable = variables[i];
    if (variable.scope == ApiLogicVariableModel::SCOPE_GLOBAL) {
      // try_emplace leaves an existing entry alone and reports false, which makes a repeated
      // global name fail the conversion instead of silently keeping one value.
      if (!result.logicValueDict.try_emplace(variable.var, variable.value).second) {
        throw ConversionFailure("the persistent variable \"" + variable.var + "\" is defined twice",
                                At("variables", i) + ".var");
      }
    } else if (variable.scope == ApiLogicVariableModel::SCOPE_SCENE) {
      sceneVariables[variable.scopeObjectId].push_back(i);
    }
  }
  result.startSceneId = root.settings->startScene;

  if (!root.media) throw ConversionFailure("the document has no media", ".media");
  result.mediaSourceDict.reserve(root.media->size());
  for (std::size_t i = 0; i < root.media->size(); ++i) {
    const ApiMediaFileModel& file = (*root.media)[i];
    // Checked before the insertion because emplace would quietly keep the first source for a
    // repeated id.
    if (result.mediaSourceDict.contains(file.mediaId)) {
      throw ConversionFailure("the media id " + std::to_string(file.mediaId) + " is given twice",
                              At("media", i) + ".mediaId");
    }
    result.mediaSourceDict.emplace(file.mediaId, file.CreateMediaSource());
  }

  result.sceneDataList.reserve(root.scenes.size());
  for (std::size_t i = 0; i < root.scenes.size(); ++i) {
    // Only the scene's own conversion runs inside WithinElement(). The duplicate check below stays
    // outside, since its path starts at ".variables" and must not get ".scenes[i]" in front.
    SceneDataModel scene = WithinElement("scenes", i, [&] {
      return ConvertScene(root.scenes[i], result.mediaSourceDict, maxVideoType, result.mediaSourceDeleteSet);
    });
    if (const auto own = sceneVariables.find(scene.id); own != sceneVariables.end()) {
      for (std::size_t v : own->second) {
        // Names must be unique within one scene; two scenes may use the same name, as each has its
        // own dictionary.
        if (!scene.sceneLogicVariable.try_emplace(variables[v].var, variables[v].value).second) {
          throw ConversionFailure("the variable \"" + variables[v].var + "\" of scene " + std::to_string(scene.id) +
                                      " is defined twice",
                                  At("variables", v) + ".var");
        }
      }
    }
    result.sceneDataList.push_back(std::move(scene));
  }
  return result;
}

void RootDocumentConverter::ConvertApiV5Root_SetMI(SceneDataModel& currentSceneDataModel,
                                                   const MediaSourceDict& sourceDataDict,
                                                   std::vector<ApiSceneHotspotModel>& hotspotModelArray) {
  currentSceneDataModel.mediaInteractions.reserve(hotspotModelArray.size());
  for (std::size_t i = 0; i < hotspotModelArray.size(); ++i) {
    ApiSceneHotspotModel& hotspot = hotspotModelArray[i];
    // CreateMIData() has to run first: it fills hotspot.requiredResources, which the loop after it
    // merges into the scene.
    currentSceneDataModel.mediaInteractions.push_back(
        WithinElement("hotspots", i, [&] { return hotspot.CreateMIData(sourceDataDict); }));
    for (const auto& [mediaId, qualities] : hotspot.requiredResources) {
      currentSceneDataModel.AddRequireResource(mediaId, qualities);
    }
  }
}

void RootDocumentConverter::ConvertApiV5Root_SetCMD(SceneDataModel& currentSceneDataModel,
                                                    const std::vector<ApiSceneControlElementModel>& actionModelArray) {
  // The sort goes by enum value, so the declaration order of CommandType decides the order here:
  // play, home, play becomes home, play, play. Moving an enumerator changes the result.
  std::vector<SceneCommandModel> commands;
  commands.reserve(actionModelArray.size());
  for (const ApiSceneControlElementModel& control : actionModelArray) commands.push_back(control.CreateSceneCommandModel());
  // Commands of the same type keep their order.
  std::stable_sort(commands.begin(), commands.end(),
                   [](const SceneCommandModel& a, const SceneCommandModel& b) { return a.type < b.type; });
  currentSceneDataModel.commandWithUI = std::move(commands);
}

void RootDocumentConverter::ConvertApiV5Root_PostProcess(const ApiARootModel& finalRootApiModel,
                                                         ConvertedRootDataModel& finalRootData) {
  std::unordered_map<int, std::size_t> firstSceneById;
  firstSceneById.reserve(finalRootData.sceneDataList.size());
  for (std::size_t i = 0; i < finalRootData.sceneDataList.size(); ++i) {
    // The first scene with an id wins: ids 5, 7, 5 give 5 at index 0 and 7 at index 1.
    firstSceneById.try_emplace(finalRootData.sceneDataList[i].id, i);
  }
  for (const ApiSceneModel& documentScene : finalRootApiModel.scenes) {
    const auto first = firstSceneById.find(documentScene.sceneId);
    if (first == firstSceneById.end()) continue;
    SceneDataModel& scene = finalRootData.sceneDataList[first->second];
    // The links are rebuilt in a new set from the scene's own links and the document's related
    // ids, keeping only ids of converted scenes. With scenes 3, 5 and 7, links 7 and 9 and related
    // ids 7 and 3 leave 7 and 3.
    OrderedSet<int> linked;
    linked.reserve(scene.linkedScenes.size() + documentScene.relatedSceneIds.size());
    const auto keep = [&](int id) {
      if (firstSceneById.contains(id)) linked.insert(id);
    };
    for (int id : scene.linkedScenes) keep(id);
    for (int id : documentScene.relatedSceneIds) keep(id);
    scene.linkedScenes = std::move(linked);
  }
  // ConvertScene() drops id 0 only when the document does not define it; this removes it in the
  // other case as well.
  for (SceneDataModel& scene : finalRootData.sceneDataList) scene.RemoveRequiredResource(0);
}

}  // namespace Orvanta
