#pragma once
// The content server's records: the root document of "/api/v5/media" with everything in it, and the
// few other records that travel over the same API (device variables, error reports, the envelope).
//
// Reading rules beyond the JSON layer's: a null number or boolean fails the read, except for the
// members marked "null ignored"; a null text, array, map or object is absent. Members computed after
// reading ("derived") are not part of the field tables and are never written.
#include "content/ContentModels.hpp"
#include "content/HotspotData.hpp"
#include "content/MediaInteractionDataModel.hpp"
#include "content/MediaQualityType.hpp"
#include "content/MediaSourceData.hpp"
#include "content/OrderedContainers.hpp"
#include "content/SceneCommandModel.hpp"
#include "engine/Log.hpp"
#include "engine/json/Json.hpp"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Orvanta {
struct HubSettingModel;
}

namespace Orvanta::Model::ApiV5 {

// A number or boolean member: null fails the read.
#define ORV_API_VALUE(field) ORV_JF(field).NullError()
// A number member whose null leaves the default.
#define ORV_API_NULL_IGNORED(field) ORV_JF(field).NullKeeps()

// A document that cannot be converted. Thrown inside the conversion and caught at its boundary; the
// path names the member that failed, relative to where it was thrown (".attributes.answers") and
// widened by each enclosing level on the way out.
class ConversionFailure : public std::runtime_error {
 public:
  ConversionFailure(const std::string& message, std::string path)
      : std::runtime_error(message), path_(std::move(path)), stackTrace_(Engine::Debug::CurrentStackTrace(2)) {}
  const std::string& path() const { return path_; }
  // Where it was thrown.
  const std::string& stackTrace() const { return stackTrace_; }
  // Puts an enclosing member or element in front of the path.
  ConversionFailure& Within(std::string_view prefix) {
    path_.insert(0, prefix);
    return *this;
  }

 private:
  std::string path_;
  std::string stackTrace_;
};

using IdSet = OrderedSet<int>;
using QualitySet = OrderedSet<MediaQualityType>;
using RequiredResources = OrderedMap<int, QualitySet>;

// A text member as the enumeration readers see it: an empty text counts as absent.
inline std::optional<std::string_view> NameText(const std::string& text) {
  return text.empty() ? std::nullopt : std::optional<std::string_view>(text);
}

// Reads an object member for which null or an empty array means absent; a non-empty array fails.
// Written the ordinary way.
template <class T>
struct JsonObjectIgnoreArrayConverter {
  static bool ReadJson(const Engine::Json::Value& v, std::optional<T>& out, Engine::Json::ReadContext& ctx) {
    using Type = Engine::Json::Value::value_t;
    switch (v.type()) {
      case Type::null:
        out.reset();
        return true;
      case Type::array:
        if (!v.empty()) return ctx.Fail("Array was not empty.");
        out.reset();
        return true;
      case Type::object:
        if (!out) out.emplace();
        return ctx.Read(v, *out);
      default:
        return ctx.Fail(std::string("Unexpected token ") + TokenName(v));
    }
  }
  static void WriteJson(Engine::Json::Value& out, const std::optional<T>& value) { out = Engine::Json::ToValue(value); }

 private:
  static const char* TokenName(const Engine::Json::Value& v) {
    if (v.is_boolean()) return "Boolean";
    if (v.is_number_float()) return "Float";
    if (v.is_number()) return "Integer";
    if (v.is_string()) return "String";
    return "Undefined";
  }
};

// ---- project settings, loading texts, variables, media ----

struct APISettingModel {
  std::string cardboardProfile;
  bool enableAnalytics = false;
  std::optional<int> gazeTime;  // ms; absent keeps the project default
  int resetTimer = 5000;        // ms
  float skipTime = 0;           // ms
  bool enableWatermark = false;
  std::string googleAnalyticsID;
  bool optionAutoDownload = false;
  bool optionShowDelete = false;
  bool optionDefaultStereoView = false;
  bool enableController = false;
  bool enableStreaming = false;
  bool disableStartAnimation = false;
  int startScene = 0;
  std::string showProjectLibraryButton;  // "always", "startscene" or "never"; read from the registration only
  std::string dataPolicyString;
  std::string cookieNoticeString;
  std::string imprintString;

  // The project setting: the defaults with this block's values.
  std::shared_ptr<HubSettingModel> CreateHubSettingModel() const;
};
ORV_JSON_OBJECT_EX(APISettingModel, ORV_JF(cardboardProfile), ORV_API_VALUE(enableAnalytics), ORV_API_VALUE(gazeTime),
                   ORV_API_VALUE(resetTimer), ORV_API_VALUE(skipTime), ORV_API_VALUE(enableWatermark),
                   ORV_JF(googleAnalyticsID), ORV_API_VALUE(optionAutoDownload), ORV_API_VALUE(optionShowDelete),
                   ORV_API_VALUE(optionDefaultStereoView), ORV_API_VALUE(enableController),
                   ORV_API_VALUE(enableStreaming), ORV_API_VALUE(disableStartAnimation), ORV_API_VALUE(startScene),
                   ORV_JF(showProjectLibraryButton), ORV_JF(dataPolicyString), ORV_JF(cookieNoticeString),
                   ORV_JF(imprintString))

struct ApiLoadingMsgModel {
  int pos = 0;
  std::string text;
  int duration = 0;  // ms
  int next = 0;      // negative: the following text of the list

  RollingTextGroupModel CreateRollingTextModel() const { return {pos, text, duration, next}; }
};
ORV_JSON_OBJECT_EX(ApiLoadingMsgModel, ORV_API_VALUE(pos), ORV_JF(text), ORV_API_VALUE(duration), ORV_API_VALUE(next))

struct ApiLogicVariableModel {
  static constexpr std::string_view SCOPE_SCENE = "scene";
  static constexpr std::string_view SCOPE_GLOBAL = "persistent";

  std::string var;
  std::string value;
  std::string scope;
  int scopeObjectId = 0;  // the scene of a "scene" variable
};
ORV_JSON_OBJECT_EX(ApiLogicVariableModel, ORV_JF(var), ORV_JF(value), ORV_JF(scope), ORV_API_VALUE(scopeObjectId))

struct ApiMediaFileModel {
  int mediaId = 0;
  std::string name;
  std::string mime;
  std::string created;
  std::string vrType;
  std::string stereoType;  // not used
  std::optional<OrderedMap<std::string, std::string>> urls;
  std::optional<OrderedMap<std::string, std::int64_t>> filesizes;

  // The quality of a key of urls and filesizes, or none for a key outside the table.
  static std::optional<MediaQualityType> QualityOfKey(std::string_view key);

  MediaSourceData CreateMediaSource() const;
};
ORV_JSON_OBJECT_EX(ApiMediaFileModel, ORV_API_VALUE(mediaId), ORV_JF(name), ORV_JF(mime), ORV_JF(created),
                   ORV_JF(vrType), ORV_JF(stereoType), ORV_JF(urls), ORV_JF(filesizes))

// ---- scene controls ----

struct ApiControlElementParameterModel {
  int targetMediaId = 0;
};
ORV_JSON_OBJECT_EX(ApiControlElementParameterModel, ORV_API_VALUE(targetMediaId))

struct ApiSceneControlElementModel {
  std::string type;  // a CommandType name, ignoring case
  std::optional<ApiControlElementParameterModel> attr;

  SceneCommandModel CreateSceneCommandModel() const;
  std::optional<SceneCommandParameterModel> CreateCommandParameter(CommandType cmdType) const;
  // The scene jumps need their parameters.
  bool OnAfterJsonRead(Engine::Json::ReadContext& ctx);
};
ORV_JSON_OBJECT(ApiSceneControlElementModel, type, attr)

// ---- elements ----

struct ApiSceneHotspotMarkerModel {
  std::string label;
  std::string labelShow;   // a HotspotLabelShowType name; default notShow
  std::string colorTheme;  // used when the attributes give none
  float startTime = 0;     // s
  float endTime = 0;       // s
  float posLon = 0;        // degrees; negated after reading
  float posLat = 0;        // degrees from straight up; a latitude after reading
  float posDis = 0;        // m
  int icon = 0;            // media id; null ignored
  float iconSize = 0;      // server units of 0.1 m
  std::string trigger;     // "instant", else gaze delay
  bool autoplay = false;
  bool hideCloseBtn = false;

  // Derived.
  int startTimeMS = 0;
  int endTimeMS = 0;
  HotspotTriggerType triggerType = HotspotTriggerType::gazeDelay;

  void OnAfterJsonRead();
};
ORV_JSON_OBJECT_EX(ApiSceneHotspotMarkerModel, ORV_JF(label), ORV_JF(labelShow), ORV_JF(colorTheme),
                   ORV_API_VALUE(startTime), ORV_API_VALUE(endTime), ORV_API_VALUE(posLon), ORV_API_VALUE(posLat),
                   ORV_API_VALUE(posDis), ORV_API_NULL_IGNORED(icon), ORV_API_VALUE(iconSize), ORV_JF(trigger),
                   ORV_API_VALUE(autoplay), ORV_API_VALUE(hideCloseBtn))

struct ApiHotspotModel_QuizAnswer {
  std::string text;
  bool correct = false;
  bool audioActive = false;  // not used
  int audioUrl = 0;          // media id; null ignored
  int volume = 100;          // percent
};
ORV_JSON_OBJECT_EX(ApiHotspotModel_QuizAnswer, ORV_JF(text), ORV_API_VALUE(correct), ORV_API_VALUE(audioActive),
                   ORV_API_NULL_IGNORED(audioUrl), ORV_API_VALUE(volume))

// A quiz result link; read and not used.
struct ApiHotspotModel_QuizSceneMediaLink {
  std::string targetMediaId;
  int startTime = 0;
};
ORV_JSON_OBJECT_EX(ApiHotspotModel_QuizSceneMediaLink, ORV_JF(targetMediaId), ORV_API_VALUE(startTime))

struct ApiSceneHotspotMenuElementModel {
  int targetMediaId = 0;
  int position = 0;  // not used
  int startTime = 0;  // ms
  bool enabled = false;  // not used
  std::string title;
  std::string subtitle;
  int coverUrl = 0;  // media id; null ignored
  bool streaming = false;  // not used
  bool download = false;   // not used

  MenuElementItemDataModel CreateMenuElement() const;
};
ORV_JSON_OBJECT_EX(ApiSceneHotspotMenuElementModel, ORV_API_VALUE(targetMediaId), ORV_API_VALUE(position),
                   ORV_API_VALUE(startTime), ORV_API_VALUE(enabled), ORV_JF(title), ORV_JF(subtitle),
                   ORV_API_NULL_IGNORED(coverUrl), ORV_API_VALUE(streaming), ORV_API_VALUE(download))

// The content settings of every element kind in one flat block.
struct ApiSceneHotspotAttributeModel {
  std::string colorTheme;
  bool pauseVideo = false;
  int targetMediaId = 0;
  float startTime = 0;  // s
  std::string title;
  std::string content;
  int audioUrl = 0;  // media ids; null ignored
  int videoUrl = 0;
  int imgUrl = 0;
  bool audioLoop = false;
  int volume = 100;
  int sizeValue = 0;
  bool dontSpatialize = false;
  bool closeAfterPlay = false;
  bool showControls = false;
  std::string url;
  std::string hotspotBackgroundColor;  // not used
  std::string questionBackgroundColor;
  std::string questionText;
  int questionTextSize = 0;
  int questionBoxSize = 0;
  std::string questionTextColor;
  std::string answerBackgroundDefaultColor;
  std::string answerBackgroundActiveColor;
  std::string answerBackgroundRightColor;
  std::string answerBackgroundWrongColor;
  std::string layout;  // not used: quizzes are laid out horizontally
  int answerTextSize = 0;
  std::string answerTextColor;
  int answerBoxSize = 0;
  int resolveTime = 0;     // ms
  int showResultTime = 0;  // ms
  bool shuffleAnswers = false;
  bool speechrecognition = false;
  std::string speechLanguage;
  std::optional<std::vector<ApiHotspotModel_QuizAnswer>> answers;
  std::optional<ApiHotspotModel_QuizSceneMediaLink> mediaLinkRight;  // not used
  std::optional<ApiHotspotModel_QuizSceneMediaLink> mediaLinkWrong;  // not used
  std::optional<std::vector<ApiSceneHotspotMenuElementModel>> elements;
  std::string menuTemplate;  // JSON "template"
  bool randomOrder = false;
  bool hideItemsAfterPlay = false;
  int maxItems = 0;
  int endActionOverride = 0;
  bool showController = false;
  bool showDownloadAll = false;
  bool showGoogleAnalytic = false;
  bool showStreaming = false;
  bool showDataPolicy = false;
  bool showCookieNotice = false;
  bool showImprint = false;
  std::string customType;
  int threeDModelContentId = 0;
  float scaleFactor = 0;
  std::string meshRotation;  // "x,y,z" Euler angles in degrees
  std::string meshPosition;  // "x,y,z"

  // Derived.
  int startTimeMS = 0;

  void OnAfterJsonRead();
  HotspotData_Quiz CreateQuizHotspotData() const;
  SceneMenuDataModel CreateMenuDataModel() const;
  SettingPanelDataModel CreateSettingPanelData() const;
};
ORV_JSON_OBJECT_EX(
    ApiSceneHotspotAttributeModel, ORV_JF(colorTheme), ORV_API_VALUE(pauseVideo), ORV_API_VALUE(targetMediaId),
    ORV_API_VALUE(startTime), ORV_JF(title), ORV_JF(content), ORV_API_NULL_IGNORED(audioUrl),
    ORV_API_NULL_IGNORED(videoUrl), ORV_API_NULL_IGNORED(imgUrl), ORV_API_VALUE(audioLoop), ORV_API_VALUE(volume),
    ORV_API_VALUE(sizeValue), ORV_API_VALUE(dontSpatialize), ORV_API_VALUE(closeAfterPlay),
    ORV_API_VALUE(showControls), ORV_JF(url), ORV_JF(hotspotBackgroundColor), ORV_JF(questionBackgroundColor),
    ORV_JF(questionText), ORV_API_VALUE(questionTextSize), ORV_API_VALUE(questionBoxSize), ORV_JF(questionTextColor),
    ORV_JF(answerBackgroundDefaultColor), ORV_JF(answerBackgroundActiveColor), ORV_JF(answerBackgroundRightColor),
    ORV_JF(answerBackgroundWrongColor), ORV_JF(layout), ORV_API_VALUE(answerTextSize), ORV_JF(answerTextColor),
    ORV_API_VALUE(answerBoxSize), ORV_API_VALUE(resolveTime), ORV_API_VALUE(showResultTime),
    ORV_API_VALUE(shuffleAnswers), ORV_API_VALUE(speechrecognition), ORV_JF(speechLanguage), ORV_JF(answers),
    ORV_JF(mediaLinkRight), ORV_JF(mediaLinkWrong), ORV_JF(elements), ORV_JF_NAMED(menuTemplate, "template"),
    ORV_API_VALUE(randomOrder), ORV_API_VALUE(hideItemsAfterPlay), ORV_API_VALUE(maxItems),
    ORV_API_VALUE(endActionOverride), ORV_API_VALUE(showController), ORV_API_VALUE(showDownloadAll),
    ORV_API_VALUE(showGoogleAnalytic), ORV_API_VALUE(showStreaming), ORV_API_VALUE(showDataPolicy),
    ORV_API_VALUE(showCookieNotice), ORV_API_VALUE(showImprint), ORV_JF(customType),
    ORV_API_VALUE(threeDModelContentId), ORV_API_VALUE(scaleFactor), ORV_JF(meshRotation), ORV_JF(meshPosition))

struct ApiLogicConditionModel {
  std::string var;
  std::string operation;
  std::string value;

  LogicConditionTokenModel CreateConditionTokenModel() const { return {var, operation, value}; }
};
ORV_JSON_OBJECT(ApiLogicConditionModel, var, operation, value)

struct ApiLogicActionModel {
  std::string var;
  std::string operation;
  std::string value;

  // A setVar action: the variable, then the operator and the value.
  LogicActionModel CreateLogicActionModel() const { return {ActionType::setVar, var, {operation, value}}; }
};
ORV_JSON_OBJECT(ApiLogicActionModel, var, operation, value)

struct ApiSceneHotspotLogicConditionModel {
  std::optional<std::vector<ApiLogicConditionModel>> showIf;
};
ORV_JSON_OBJECT(ApiSceneHotspotLogicConditionModel, showIf)

struct ApiSceneHotspotLogicEventsModel {
  std::optional<std::vector<ApiLogicActionModel>> onActivate;
  std::optional<std::vector<ApiLogicActionModel>> onFinish;   // not used
  std::optional<std::vector<ApiLogicActionModel>> onCorrect;  // not used
  std::optional<std::vector<ApiLogicActionModel>> onFalse;    // not used
};
ORV_JSON_OBJECT(ApiSceneHotspotLogicEventsModel, onActivate, onFinish, onCorrect, onFalse)

struct ApiSceneHotspotLogicModel {
  std::optional<ApiSceneHotspotLogicConditionModel> conditions;
  std::optional<ApiSceneHotspotLogicEventsModel> events;
};
ORV_JSON_OBJECT_EX(ApiSceneHotspotLogicModel,
                   ORV_JF_WITH(conditions, JsonObjectIgnoreArrayConverter<ApiSceneHotspotLogicConditionModel>),
                   ORV_JF_WITH(events, JsonObjectIgnoreArrayConverter<ApiSceneHotspotLogicEventsModel>))

struct ApiSceneHotspotModel {
  std::string type;  // a HotspotType name or "custom"; also the element's type key
  std::optional<ApiSceneHotspotAttributeModel> attributes;
  std::optional<ApiSceneHotspotMarkerModel> marker;
  std::optional<ApiSceneHotspotLogicModel> logic;

  // Derived: the media files and qualities the element needs, filled by the conversion.
  RequiredResources requiredResources;

  void AddRequiredResource(int mediaId, std::initializer_list<MediaQualityType> qualities);
  // The element with its placement, time window, hotspot record and content; fills requiredResources.
  // Throws ConversionFailure.
  MediaInteractionDataModel CreateMIData(const MediaSourceDict& sourceDataDict);
  HotspotData CreateHotspotData() const;
  // Scene links and menus need their attributes.
  bool OnAfterJsonRead(Engine::Json::ReadContext& ctx);
};
ORV_JSON_OBJECT_EX(ApiSceneHotspotModel, ORV_JF_REQUIRED(type).NullError(),
                   ORV_JF_WITH(attributes, JsonObjectIgnoreArrayConverter<ApiSceneHotspotAttributeModel>),
                   ORV_JF(marker), ORV_JF(logic))

// ---- scenes and the root ----

struct ApiSceneModel {
  static constexpr std::string_view META_KEY_ENDACTION = "endAction";

  int sceneId = 0;
  std::string title;
  std::string lastUpdate;  // the scene's version
  int contentMedia = 0;
  int spatialAudioMedia = 0;
  int yaw = 0;  // degrees
  std::optional<std::vector<ApiSceneHotspotModel>> hotspots;
  std::optional<std::vector<ApiSceneControlElementModel>> controls;
  std::optional<OrderedMap<std::string, std::string>> meta;

  // Derived: the scenes reachable from this one.
  IdSet relatedSceneIds;

  // The meta value read as a decimal integer, or defaultValue.
  int GetMetaInt(std::string_view key, int defaultValue) const;
  // True only for "true", "True" or "1".
  bool GetMetaBool(std::string_view key) const;
  // The scenes this scene's elements, controls and end action link to.
  void GatherRelatedSceneIds();

  void OnAfterJsonRead() { GatherRelatedSceneIds(); }
};
ORV_JSON_OBJECT_EX(ApiSceneModel, ORV_API_VALUE(sceneId), ORV_JF(title), ORV_JF(lastUpdate),
                   ORV_API_VALUE(contentMedia), ORV_API_VALUE(spatialAudioMedia), ORV_API_VALUE(yaw), ORV_JF(hotspots),
                   ORV_JF(controls), ORV_JF(meta))

struct ApiARootModel {
  std::int64_t updated = 0;
  std::optional<std::vector<ApiLoadingMsgModel>> loadingStory;
  std::optional<APISettingModel> settings;
  std::vector<ApiSceneModel> scenes;
  std::optional<std::vector<ApiMediaFileModel>> media;
  std::optional<std::vector<ApiLogicVariableModel>> variables = std::vector<ApiLogicVariableModel>{};

  // Derived: scene id to index in scenes (a later duplicate wins), and the ids looked up in vain.
  std::unordered_map<int, std::size_t> mediaDict;
  IdSet mediaIdNotFoundSet;

  // The scene of that id, or none (the first miss of an id is logged).
  ApiSceneModel* GetMedia(int id);
  ApiSceneModel* GetStartMedia();
  // The scenes of the ids that exist, in the order of the ids.
  std::vector<ApiSceneModel*> GetMedias(const IdSet& ids);
  // Widens every scene's related scenes to all scenes reachable from it (not the scene itself,
  // unless it links to itself).
  void ScanRelatedId();
  // initIds with every scene id reachable from them.
  IdSet RetrieveAllRelatedIds(const IdSet& initIds);

  void OnAfterJsonRead();
};
ORV_JSON_OBJECT_EX(ApiARootModel, ORV_API_VALUE(updated), ORV_JF(loadingStory), ORV_JF(settings),
                   ORV_JF_REQUIRED(scenes).NullError(), ORV_JF(media), ORV_JF(variables))

// The jump-action numbers of a scene's "endAction" and a menu's "endActionOverride": 0 none, -1 back,
// any other number a jump forward to that scene.
struct ApiModelUtility {
  static std::optional<SceneCommandModel> ApiSceneJumpActionIntToCmdModel(int apiCommandInt);
};

// ---- other records of the API ----

struct StandardResponseCheckModel {
  bool success = false;
  int code = 0;
  std::string reason;
};
ORV_JSON_OBJECT_EX(StandardResponseCheckModel, ORV_API_VALUE(success), ORV_API_VALUE(code), ORV_JF(reason))

struct ApiDeviceVariableResponse {
  bool success = false;
  std::vector<ApiLogicVariableModel> items;
  std::string timestamp;
};
ORV_JSON_OBJECT_EX(ApiDeviceVariableResponse, ORV_API_VALUE(success), ORV_JF(items), ORV_JF(timestamp))

struct ApiErrorReportModel {
  std::string deviceCode;
  std::string deviceName;
  std::string deviceOS;
  std::string appVersion;
  std::string apiUrl;
  int errorCode = 0;
  std::string userMsg;
  std::string techMsg;
  std::string stackTrace;
};
ORV_JSON_OBJECT_EX(ApiErrorReportModel, ORV_JF(deviceCode), ORV_JF(deviceName), ORV_JF(deviceOS), ORV_JF(appVersion),
                   ORV_JF(apiUrl), ORV_API_VALUE(errorCode), ORV_JF(userMsg), ORV_JF(techMsg), ORV_JF(stackTrace))

#undef ORV_API_VALUE
#undef ORV_API_NULL_IGNORED

}  // namespace Orvanta::Model::ApiV5
