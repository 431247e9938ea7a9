/*
 * Turns one root document into a list of readable findings. A confirm on the start button runs
 * StartTest, and the request ends in CommunicationResponse or OutputInternetError, both of which
 * raise onTestFinished. The document is kept in two forms, as parsed and as converted; the two are
 * cleared and set together, and the checks need both. CheckRootModels only collects lines, and
 * OutputResult brings them into the text area, so TestRootJsonObj can repeat the check without
 * another request.
 */
#include "screens/ApiV5TestScript.hpp"

#include <algorithm>

#include "content/APICommunicationService.hpp"
#include "content/EnumName.hpp"
#include "content/HotspotData.hpp"
#include "content/MediaInteractionDataModel.hpp"
#include "engine/Format.hpp"
#include "engine/Log.hpp"
#include "foundation/net/TrimBlanks.hpp"
#include "foundation/util/ZemkoLibUtility.hpp"
#include "xr/input/RayInputReaction.hpp"

namespace Orvanta {

namespace {

using Model::ApiV5::ApiARootModel;
using ZemkoLib::ZemkoLibUtility;

// Scans the scenes of the parsed document, not the converted list, so a target id counts as found
// when the document itself names it.
bool RootHoldsScene(const ApiARootModel& root, int sceneId) {
  return std::any_of(root.scenes.begin(), root.scenes.end(),
                     [sceneId](const Model::ApiV5::ApiSceneModel& scene) { return scene.sceneId == sceneId; });
}

}  // namespace

void ApiV5TestScript::OnCreate() {
  // The callback holds a Ref and tests it on every call, instead of relying on a bare this that
  // may no longer exist when the button is confirmed.
  const Engine::Ref<ApiV5TestScript> self(this);
  if (RayInputReaction* start = startButton.Get())
    startToken_ = start->onConfirmEvent.Subscribe([self] {
      if (ApiV5TestScript* screen = self.Get()) screen->StartTest();
    });
}

void ApiV5TestScript::OnDestroy() {
  if (RayInputReaction* start = startButton.Get()) start->onConfirmEvent.Unsubscribe(startToken_);
}

std::string ApiV5TestScript::findings() const {
  const Engine::UI::Text* out = apiDeserializeOutput.Get();
  return out ? out->text : std::string();
}

void ApiV5TestScript::StartTest() {
  // Both models go before the request starts. A fetch that fails then leaves none behind, and a
  // caller can tell by the empty apiRootModel that no document arrived.
  apiRootModel.reset();
  convertedRootModel.reset();
  const std::string url = apiInput ? ZemkoLib::detail::TrimBlanks(apiInput->text) : std::string();
  const Engine::Ref<ApiV5TestScript> self(this);
  APICommunicationService::RetrieveAPIV5Root(
      url,
      [self](const std::string& rootText, const ApiARootModel& root, const ConvertedRootDataModel& converted) {
        if (ApiV5TestScript* screen = self.Get()) screen->CommunicationResponse(rootText, root, converted);
      },
      [self](int errorId, const std::string& userMsg, const std::string& techMsg, const std::string& stackTrace) {
        if (ApiV5TestScript* screen = self.Get()) screen->OutputInternetError(errorId, userMsg, techMsg, stackTrace);
      });
}

void ApiV5TestScript::CommunicationResponse(const std::string& resp, const ApiARootModel& newApiModel,
                                            const ConvertedRootDataModel& newConvertedModel) {
  if (Engine::UI::Text* raw = apiResponseOutput.Get())
    raw->text = resp.size() > RESPONSE_SHOW_LIMIT ? std::string(RESPONSE_TOO_LONG) : resp;
  apiRootModel = newApiModel;
  convertedRootModel = newConvertedModel;
  // The checks run on every answer; "looks good" is written only when they found nothing and the
  // findings area holds nothing from before.
  const std::vector<std::string> found = CheckRootModels();
  // Findings are appended without clearing, so text already in the area stays above them.
  for (const std::string& finding : found) OutputResult(finding, false);
  if (found.empty() && ZemkoLib::detail::TrimBlanks(findings()).empty()) OutputResult(LOOKS_GOOD, true);
  // Raised last, so that a listener finds the models stored and the findings written.
  onTestFinished.Raise();
}

// Replaces the whole findings text, unlike the checks, which append. Only the technical message
// and the stack trace are shown; the error id and the user message are not used. The models stay
// empty after StartTest cleared them.
void ApiV5TestScript::OutputInternetError(int, const std::string&, const std::string& techMessage,
                                          const std::string& stackTrace) {
  if (Engine::UI::Text* out = apiDeserializeOutput.Get())
    out->text = "Internet or Server failed \r\n msg=" + techMessage + "\r\n" + stackTrace;
  onTestFinished.Raise();
}

// With clear set the message replaces the text, otherwise it becomes a further line. Each message
// brings its own line end, so callers pass it without one.
void ApiV5TestScript::OutputResult(const std::string& message, bool clear) {
  Engine::UI::Text* out = apiDeserializeOutput.Get();
  if (!out) return;
  if (clear) out->text.clear();
  out->text += message + "\r\n";
}

// Works on the stored models and returns without touching the text when there are none. It does
// not raise onTestFinished, and a check without findings leaves the area empty.
void ApiV5TestScript::TestRootJsonObj() {
  if (!apiRootModel || !convertedRootModel) return;
  if (Engine::UI::Text* out = apiDeserializeOutput.Get()) out->text.clear();
  for (const std::string& finding : CheckRootModels()) OutputResult(finding, false);
}

// Walks the converted scenes but looks up scene ids in the parsed document. Lines about the whole
// document come first, then for each scene its jump commands, its hotspots and its main medium.
std::vector<std::string> ApiV5TestScript::CheckRootModels() {
  std::vector<std::string> out;
  if (!apiRootModel || !convertedRootModel) return out;
  const ApiARootModel& root = *apiRootModel;
  const ConvertedRootDataModel& converted = *convertedRootModel;

  if (converted.sceneDataList.empty()) out.emplace_back("Scene is empty!");
  // A document without settings is checked with start scene 0, which is reported unless a scene
  // has that id.
  const int startScene = root.settings ? root.settings->startScene : 0;
  if (!RootHoldsScene(root, startScene)) out.push_back(Engine::Format("start media not found,  startMedia={0}", startScene));

  for (const SceneDataModel& scene : converted.sceneDataList) {
    // Gathers the UI commands and the optional start and end commands, so that one loop checks
    // them all. The pointers lead into the converted model, which must not change during the walk.
    std::vector<const SceneCommandModel*> commands;
    for (const SceneCommandModel& command : scene.commandWithUI) commands.push_back(&command);
    if (scene.startSceneCommand) commands.push_back(&*scene.startSceneCommand);
    if (scene.endSceneCommand) commands.push_back(&*scene.endSceneCommand);
    for (const SceneCommandModel* command : commands) {
      if (!IsSceneJumpCommand(command->type) || !command->parameters) continue;
      const int target = command->parameters->targetSceneEntry.targetSceneId;
      // Targets below 1 are passed over: 0 gives no line, while 7 gives one if no scene has id 7.
      // The media link check further down has no such lower bound and looks up 0 as well.
      if (target >= 1 && !RootHoldsScene(root, target))
        out.push_back(Engine::Format("controls jump targetMediaId not found, attr.targetMediaId={0} scene id={1}", target,
                                     scene.id));
    }

    for (const MediaInteractionDataModel& element : scene.mediaInteractions) {
      const std::optional<HotspotData> hotspot = MediaInteractionDataModel::GetDataObjFromAdditionalData<HotspotData>(
          element.miAdditionalData, HotspotConstant::PARAM_HOTSPOT);
      if (!hotspot) continue;
      const std::string type = EnumName(hotspot->type);
      if (hotspot->markerTrigger != HotspotTriggerType::instant && hotspot->markerTrigger != HotspotTriggerType::gazeDelay)
        out.push_back(Engine::Format("hotspots trigger type is obsolete, trigger={0}, type={1}, scene id={2}",
                                     static_cast<int>(hotspot->markerTrigger), type, scene.id));
      if (hotspot->type == HotspotType::externalLink && !ZemkoLibUtility::IsUrlValid(hotspot->webUrl))
        out.push_back(Engine::Format("hotspots attributes url not valid, attributes.url={0}, type={1}, scene id={2}",
                                     hotspot->webUrl, type, scene.id));
      if (hotspot->type == HotspotType::mediaLink && !RootHoldsScene(root, hotspot->sceneEntry.targetSceneId))
        out.push_back(Engine::Format(
            "hotspots attributes targetMediaId not found, attributes.targetMediaId={0}, type={1}, scene id={2}",
            hotspot->sceneEntry.targetSceneId, type, scene.id));
    }

    // Id 0 is reported without a lookup. For any other id TestMediaSource first adds a line that
    // names only the medium, and the line after it adds the scene; "showed above" relies on this
    // order.
    if (scene.mediaSourceId == 0) {
      out.push_back(Engine::Format("media source is 0!!!, scene id={0}", scene.id));
    } else if (!TestMediaSource(scene.mediaSourceId, true, out)) {
      out.push_back(Engine::Format("media source showed above is not valid, scene id={0}", scene.id));
    }
  }
  return out;
}

// Runs the private check and writes its lines to the findings area at once, whereas
// CheckRootModels passes its own list and leaves the output to its caller.
bool ApiV5TestScript::TestMediaSource(int targetId, bool requireTranscoding) {
  std::vector<std::string> out;
  const bool valid = TestMediaSource(targetId, requireTranscoding, out);
  for (const std::string& finding : out) OutputResult(finding, false);
  return valid;
}

// Stops at the first failure, so a call adds at most one line. Without a converted model it
// returns false and adds none.
bool ApiV5TestScript::TestMediaSource(int targetId, bool requireTranscoding, std::vector<std::string>& out) const {
  if (!convertedRootModel) return false;
  const auto it = convertedRootModel->mediaSourceDict.find(targetId);
  if (it == convertedRootModel->mediaSourceDict.end()) {
    out.push_back(Engine::Format("media source not found, target media Id={0}", targetId));
    return false;
  }
  const MediaSourceData& source = it->second;
  const auto url = [&source](MediaQualityType quality) {
    const auto found = source.urls.find(quality);
    return found == source.urls.end() ? std::string() : found->second;
  };
  if (!ZemkoLibUtility::IsUrlValid(url(MediaQualityType::raw))) {
    out.push_back(Engine::Format("media source raw not valid, media source id={0}", targetId));
    return false;
  }
  // HD, Full HD and 4K must each have a valid address; 3K is not asked for. The first failing
  // quality ends the check, so the line does not say which one it was.
  if (requireTranscoding) {
    for (const MediaQualityType quality : {MediaQualityType::resHD, MediaQualityType::resFullHD, MediaQualityType::res4k}) {
      if (!ZemkoLibUtility::IsUrlValid(url(quality))) {
        out.push_back(Engine::Format("media source video transcoding not work!!!, media source id={0}", targetId));
        return false;
      }
    }
  }
  return true;
}

}  // namespace Orvanta
