#pragma once
// The conversion of the server's root document into the app's scene model: scenes with their
// versions, elements, commands and required media, the media sources, the media to delete, the
// persistent variable defaults, the loading texts, the project setting and the start scene.
//
// Convert() (and ConvertText()) run steps 3 to 5 of handling a root answer (read, convert, post-process) and never
// throws: any failure is error 102 with the step number, a message and the JSON path of the member
// that failed, logged and returned.
#include "content/ApiV5Model.hpp"
#include "content/ConvertedRootDataModel.hpp"
#include "content/MediaQualityType.hpp"
#include "engine/json/Json.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Orvanta {

struct RootDocumentError {
  static constexpr int ERROR_ID = 102;

  int step = 0;  // 3 reading, 4 conversion, 5 post-process
  std::string message;
  std::string path;  // like "$.scenes[2].hotspots[0].attributes"; "$" for the whole document
  std::string stackTrace;  // where the failure was thrown or found

  // "Error at step {0}, msg=\r\n{1}, \r\npath={2}"
  std::string TechnicalMessage() const;
};

struct RootDocumentResult {
  Model::ApiV5::ApiARootModel root;
  ConvertedRootDataModel data;
};

class RootDocumentConverter {
 public:
  static constexpr int STEP_READ = 3;
  static constexpr int STEP_CONVERT = 4;
  static constexpr int STEP_POSTPROCESS = 5;

  // Reads, converts and links a parsed root document. maxVideoType is the highest video quality the
  // device plays (the user settings' maxVideoType).
  static std::optional<RootDocumentResult> Convert(const Engine::Json::Value& document, MediaQualityType maxVideoType,
                                                   RootDocumentError* error = nullptr);
  // The same from the document's text; malformed text fails at step 3.
  static std::optional<RootDocumentResult> ConvertText(std::string_view text, MediaQualityType maxVideoType,
                                                   RootDocumentError* error = nullptr);

  // The steps; they throw Model::ApiV5::ConversionFailure. ConvertApiV5Root fills each element's
  // requiredResources in the document.
  static ConvertedRootDataModel ConvertApiV5Root(Model::ApiV5::ApiARootModel& rootApiModel,
                                                 MediaQualityType maxVideoType);
  // Links the converted scenes to the scenes they reach and drops media id 0 from every scene.
  static void ConvertApiV5Root_PostProcess(const Model::ApiV5::ApiARootModel& finalRootApiModel,
                                           ConvertedRootDataModel& finalRootData);
  static void ConvertApiV5Root_SetMI(SceneDataModel& currentSceneDataModel, const MediaSourceDict& sourceDataDict,
                                     std::vector<Model::ApiV5::ApiSceneHotspotModel>& hotspotModelArray);
  static void ConvertApiV5Root_SetCMD(SceneDataModel& currentSceneDataModel,
                                      const std::vector<Model::ApiV5::ApiSceneControlElementModel>& actionModelArray);
};

}  // namespace Orvanta
