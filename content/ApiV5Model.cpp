/*
 * Finishes the records read from the server's JSON and converts them into the app's own settings,
 * media, command, quiz and menu models. The OnAfterJsonRead hooks derive values such as
 * milliseconds, or fail the read when a needed member is absent. Scene links come in two steps:
 * each scene first gathers its direct links, then the root indexes the scenes by id and widens
 * those links to everything reachable. The second step needs both the gathered links and the
 * finished index. The Create methods leave the records as they are, and the quiz and menu ones
 * throw ConversionFailure when their list is absent.
 */
#include "content/ApiV5Model.hpp"

#include "content/HubSettingModel.hpp"
#include "content/AppFeatureOption.hpp"
#include "content/AppUtility.hpp"
#include "foundation/util/MethodExtend.hpp"
#include "foundation/util/ZemkoLibUtility.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>

namespace Orvanta::Model::ApiV5 {

namespace {

// Seconds to whole milliseconds, truncated towards zero; saturates at the int range, NaN gives 0.
int SecondsToMs(float seconds) {
  const float ms = seconds * 1000.f;
  // NaN must go first: both comparisons below are false for it, and converting it to int is
  // undefined.
  if (std::isnan(ms)) return 0;
  if (ms <= static_cast<float>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  // INT_MAX has no exact float and rounds up to 2147483648, which no longer fits an int. The
  // comparison therefore has to include equality, or that very value would reach the cast below.
  if (ms >= static_cast<float>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  return static_cast<int>(ms);
}

// A fixed character list keeps the result independent of the locale and takes negative char
// values, which std::isspace does not allow.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// A decimal integer with optional white space around it and a sign.
std::optional<int> ParseInt(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  // std::from_chars accepts a leading minus but no plus, so the plus is taken off here.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be consumed: " 12 " gives 12, while "12a", an empty text and a number
  // outside the int range give no value.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

Engine::Color HtmlColor(const std::string& text) { return ZemkoLib::ZemkoLibUtility::ParseHtmlString(text); }

}  // namespace

// ---- settings ----

std::shared_ptr<HubSettingModel> APISettingModel::CreateHubSettingModel() const {
  // Starts from the defaults, so whatever is not assigned below keeps its default value.
  // startScene and showProjectLibraryButton are not carried over; the start scene is read from
  // this block by ApiARootModel::GetStartMedia.
  std::shared_ptr<HubSettingModel> setting = HubSettingModel::CreateDefault();
  setting->debugMode = false;
  setting->cardboardProfile = cardboardProfile;
  setting->disableStartAnimation = disableStartAnimation;
  setting->appResetTimerMS = resetTimer;
  setting->showDelete = optionShowDelete;
  // Without a gaze time the default delay stays: 0 would click whatever the gaze touches.
  if (gazeTime) setting->gazeClickDelayMS = *gazeTime;
  setting->videoFastSkipTimeMS = skipTime;
  setting->showWatermark = enableWatermark;
  setting->dataPolicy = dataPolicyString;
  setting->cookieNotice = cookieNoticeString;
  setting->imprint = imprintString;
  setting->analyticID = googleAnalyticsID;

  // Dereferenced without a check, so CreateDefault has to deliver a setting that already holds its
  // user defaults.
  UserSettingData& defaults = *setting->defaultUserSettingData;
  defaults.SetEnableController(enableController);
  defaults.SetEnableAnalytic(enableAnalytics);
  defaults.SetEnableStreaming(enableStreaming);
  defaults.SetEnableDownloadAllMediaAtStart(optionAutoDownload);
  defaults.SetVrModeEnableAtStart(optionDefaultStereoView);
  // The streaming quality is an app constant; the server's block has no member for it.
  defaults.SetStreamingQuality(AppFeatureOption::DefaultBehaviourOptions::DEFAULT_STREAMING_QUALITY);
  return setting;
}

// ---- media ----

std::optional<MediaQualityType> ApiMediaFileModel::QualityOfKey(std::string_view key) {
  using Q = MediaQualityType;
  // Built once, on the first call. The views point to string literals, which live as long as the
  // program. Keys match by exact case, so "HD" is found and "hd" is not.
  static const std::unordered_map<std::string_view, Q> qualityTypeDict{
      {"raw", Q::raw},     {"thumb", Q::thumb}, {"originalRes", Q::resOrigin}, {"4k", Q::res4k},
      {"3k", Q::res3k},    {"2k", Q::res2k},    {"fullHD", Q::resFullHD},      {"HD", Q::resHD},
      {"ogg", Q::typeOgg}, {"mp3", Q::typeMp3}, {"wav", Q::typeWav},           {"aac", Q::typeAac}};
  const auto it = qualityTypeDict.find(key);
  if (it == qualityTypeDict.end()) return std::nullopt;
  return it->second;
}

MediaSourceData ApiMediaFileModel::CreateMediaSource() const {
  // "type/subtype": the type decides the kind of medium.
  std::string_view mainType, subType;
  // "video/mp4" splits into "video" and "mp4". Without a slash both parts stay empty and the
  // medium ends up as MediaSourceType::other. The views point into mime, so nothing is copied
  // until the source is built.
  if (const auto slash = mime.find('/'); slash != std::string::npos) {
    mainType = std::string_view(mime).substr(0, slash);
    subType = std::string_view(mime).substr(slash + 1);
    // Drops anything from a second slash on: "a/b/c" gives the subtype "b". Without one, find
    // returns npos and the text stays whole.
    subType = subType.substr(0, subType.find('/'));
  }
  MediaSourceType sourceType = MediaSourceType::other;
  if (mainType == "image") {
    sourceType = MediaSourceType::image;
  } else if (mainType == "audio") {
    sourceType = MediaSourceType::audio;
  } else if (mainType == "video") {
    sourceType = MediaSourceType::video;
  }

  struct Projection {
    std::string_view code;
    MediaViewType view;
    MediaStereoType stereo;
    const char* xAngle;  // nullptr: no view parameters
  };
  // One row for each known vrType, matched by exact text. "1803DLR", for example, gives a sphere,
  // left-right stereo and an xAngle of "180". A new projection needs only a new row here.
  static constexpr Projection projections[] = {
      {"360", MediaViewType::sphere, MediaStereoType::none, "360"},
      {"180", MediaViewType::sphere, MediaStereoType::none, "180"},
      {"3DTB", MediaViewType::sphere, MediaStereoType::topBottom, "360"},
      {"3DLR", MediaViewType::sphere, MediaStereoType::leftRight, "360"},
      {"1803DTB", MediaViewType::sphere, MediaStereoType::topBottom, "180"},
      {"1803DLR", MediaViewType::sphere, MediaStereoType::leftRight, "180"},
      {"CUBE32", MediaViewType::cube, MediaStereoType::none, nullptr},
  };
  // This is the result for an empty or unknown vrType: no view, no stereo and no view parameters.
  Projection projection{{}, MediaViewType::none, MediaStereoType::none, nullptr};
  for (const Projection& p : projections) {
    if (p.code == vrType) projection = p;
  }
  // A "360" file that is no image, video or audio has the parameters but no sphere view.
  if (projection.code == "360" && sourceType == MediaSourceType::other) projection.view = MediaViewType::none;

  // A creation date that cannot be parsed does not fail the conversion; a default DateTime takes
  // its place.
  const auto createDate = Engine::DateTime::Parse(created);
  MediaSourceData source(mediaId, sourceType, name, createDate.value_or(Engine::DateTime()), std::string(subType),
                         projection.view, projection.stereo);
  // Skipped for the cube and for an unknown vrType, whose xAngle is null. The map is created only
  // if the source has none yet, and existing entries under other keys are kept.
  if (projection.xAngle) {
    if (!source.viewParameter) source.viewParameter.emplace();
    source.viewParameter->insert_or_assign("xAngle", projection.xAngle);
    source.viewParameter->insert_or_assign("yAngle", "180");
  }
  // Addresses and sizes are filled independently, so a quality can have one without the other.
  // Keys that QualityOfKey does not know are passed over.
  if (urls) {
    for (const auto& [key, url] : *urls) {
      if (const auto quality = QualityOfKey(key)) source.urls.insert_or_assign(*quality, url);
    }
  }
  if (filesizes) {
    for (const auto& [key, size] : *filesizes) {
      if (const auto quality = QualityOfKey(key)) source.fileSizes.insert_or_assign(*quality, size);
    }
  }
  return source;
}

// ---- controls ----

bool ApiSceneControlElementModel::OnAfterJsonRead(Engine::Json::ReadContext& ctx) {
  // The failure is raised inside AtMember so that it is reported against "attr" and not against
  // the control as a whole.
  const bool isJump = type == "previous" || type == "forward" || type == "back" || type == "home";
  if (isJump && !attr) return ctx.AtMember("attr", [&] { return ctx.Fail("required member is missing"); });
  return true;
}

SceneCommandModel ApiSceneControlElementModel::CreateSceneCommandModel() const {
  SceneCommandModel command(AppUtility::ParseStringToEnum(NameText(type), CommandType::none));
  // With attributes present, this replaces whatever parameters the constructor set, and clears
  // them if the command is no scene jump or its target is negative. Without attributes the
  // constructor's parameters stay.
  if (attr) command.parameters = CreateCommandParameter(command.type);
  return command;
}

// A target of 0 is accepted here, whereas GatherRelatedSceneIds records only positive control
// targets.
std::optional<SceneCommandParameterModel> ApiSceneControlElementModel::CreateCommandParameter(CommandType cmdType) const {
  if (!IsSceneJumpCommand(cmdType) || !attr || attr->targetMediaId < 0) return std::nullopt;
  SceneCommandParameterModel parameters;
  parameters.targetSceneEntry = {attr->targetMediaId, 0};
  return parameters;
}

std::optional<SceneCommandModel> ApiModelUtility::ApiSceneJumpActionIntToCmdModel(int apiCommandInt) {
  if (apiCommandInt == 0) return std::nullopt;
  if (apiCommandInt == -1) return SceneCommandModel(CommandType::back);
  SceneCommandModel command(CommandType::forward);
  // Relies on the SceneCommandModel constructor creating the parameters for a forward command;
  // they are not checked before use. For example, 42 becomes a forward jump to scene 42.
  command.parameters->targetSceneEntry.targetSceneId = apiCommandInt;
  return command;
}

// ---- elements ----

void ApiSceneHotspotMarkerModel::OnAfterJsonRead() {
  startTimeMS = SecondsToMs(startTime);
  endTimeMS = SecondsToMs(endTime);
  // Longitude and latitude are converted in place, so this hook must run exactly once for each
  // read: a second run would turn the longitude back and map the latitude again.
  posLon = -posLon;
  // Maps the angle from straight up to a latitude: 0 becomes 90, 90 becomes 0 and 120 becomes -30.
  posLat = ZemkoLib::MethodExtend::Mapping(posLat, 0, 180, 90, -90);
  triggerType = trigger == "instant" ? HotspotTriggerType::instant : HotspotTriggerType::gazeDelay;
}

// startTime keeps its seconds and startTimeMS holds the converted value: 2.5 gives 2500.
void ApiSceneHotspotAttributeModel::OnAfterJsonRead() { startTimeMS = SecondsToMs(startTime); }

HotspotData_Quiz ApiSceneHotspotAttributeModel::CreateQuizHotspotData() const {
  // Only an absent list throws; an empty one gives a quiz without answers. The path is relative to
  // the attributes, and callers put their own level in front with Within.
  if (!answers) throw ConversionFailure("a quiz needs its answers", ".answers");
  HotspotData_Quiz quiz;
  quiz.speechRecognition = speechrecognition;
  quiz.speechLanguage = speechLanguage;
  quiz.layout = UILayoutMode::Horizontal;
  quiz.resolveTimeMs = resolveTime;
  quiz.showResultTimeMs = showResultTime;
  quiz.shuffleAnswers = shuffleAnswers;

  quiz.questionText.text = questionText;
  quiz.questionText.textColor = HtmlColor(questionTextColor);
  quiz.questionText.textFieldWidth = questionBoxSize;
  quiz.questionText.textSize = questionTextSize;
  quiz.questionText.textBackgroundColor = HtmlColor(questionBackgroundColor);

  quiz.answerStyle.textColor = HtmlColor(answerTextColor);
  quiz.answerStyle.textSize = answerTextSize;
  quiz.answerStyle.textFieldWidth = answerBoxSize;
  quiz.answerStyle.activeBackgroundColor = HtmlColor(answerBackgroundActiveColor);
  quiz.answerStyle.textBackgroundColor = HtmlColor(answerBackgroundDefaultColor);
  quiz.answerStyle.rightBackgroundColor = HtmlColor(answerBackgroundRightColor);
  quiz.answerStyle.wrongBackgroundColor = HtmlColor(answerBackgroundWrongColor);

  quiz.answers.reserve(answers->size());
  for (const ApiHotspotModel_QuizAnswer& answer : *answers) {
    // Only the text and the correct flag are taken over; the answer's audio and volume are not,
    // and the last member stays empty.
    quiz.answers.push_back({answer.text, answer.correct, std::nullopt});
  }
  return quiz;
}

SceneMenuDataModel ApiSceneHotspotAttributeModel::CreateMenuDataModel() const {
  if (!elements) throw ConversionFailure("a menu needs its elements", ".elements");
  std::vector<MenuElementItemDataModel> entries;
  entries.reserve(elements->size());
  for (const ApiSceneHotspotMenuElementModel& element : *elements) entries.push_back(element.CreateMenuElement());
  // An empty template name is passed on as absent, with Default as the fallback. An
  // endActionOverride of 0 yields no command, so the menu then carries no end action of its own.
  return SceneMenuDataModel(std::move(entries), AppUtility::ParseStringToEnum(NameText(menuTemplate), MenuTemplate::Default),
                            randomOrder, maxItems, hideItemsAfterPlay,
                            ApiModelUtility::ApiSceneJumpActionIntToCmdModel(endActionOverride));
}

SettingPanelDataModel ApiSceneHotspotAttributeModel::CreateSettingPanelData() const {
  // The flags are passed by position and all are bool, so swapping two of them would still
  // compile. Keep the order in step with SettingPanelDataModel.
  return {showController, showDownloadAll, showGoogleAnalytic, showStreaming,
          showDataPolicy, showCookieNotice, showImprint};
}

MenuElementItemDataModel ApiSceneHotspotMenuElementModel::CreateMenuElement() const {
  MenuElementItemDataModel item(targetMediaId, title);
  // A menu entry's start time is already in milliseconds, unlike the attributes' startTime, which
  // is in seconds.
  item.targetSceneEntry.targetSceneStartTimeMs = startTime;
  item.subtitle = subtitle;
  item.coverImageMediaId = coverUrl;
  return item;
}

bool ApiSceneHotspotModel::OnAfterJsonRead(Engine::Json::ReadContext& ctx) {
  // An empty JSON array for the attributes is read as absent, so it fails here for these two types
  // as well.
  if ((type == "mediaLink" || type == "menu") && !attributes) {
    return ctx.AtMember("attributes", [&] { return ctx.Fail("required member is missing"); });
  }
  return true;
}

void ApiSceneHotspotModel::AddRequiredResource(int mediaId, std::initializer_list<MediaQualityType> qualities) {
  // The first call for an id creates its entry and later calls add to the same set, so several
  // uses of one file merge their qualities.
  QualitySet& set = requiredResources[mediaId];
  for (MediaQualityType quality : qualities) set.insert(quality);
}

// ---- scenes ----

int ApiSceneModel::GetMetaInt(std::string_view key, int defaultValue) const {
  // Absent meta, a missing key and a text that is no whole number all end in defaultValue: "90"
  // gives 90, "90deg" gives the default.
  if (!meta) return defaultValue;
  const auto it = meta->find(std::string(key));
  if (it == meta->end()) return defaultValue;
  return ParseInt(it->second).value_or(defaultValue);
}

bool ApiSceneModel::GetMetaBool(std::string_view key) const {
  if (!meta) return false;
  const auto it = meta->find(std::string(key));
  return it != meta->end() && (it->second == "true" || it->second == "True" || it->second == "1");
}

void ApiSceneModel::GatherRelatedSceneIds() {
  // Only the direct links are collected here. Calling this again after
  // ApiARootModel::ScanRelatedId discards the widened list until the scan is repeated.
  relatedSceneIds.clear();
  if (hotspots) {
    for (const ApiSceneHotspotModel& hotspot : *hotspots) {
      if (!hotspot.attributes) continue;
      if (hotspot.type == "mediaLink" && hotspot.attributes->targetMediaId >= 0) {
        relatedSceneIds.insert(hotspot.attributes->targetMediaId);
      } else if (hotspot.type == "menu" && hotspot.attributes->endActionOverride > 0) {
        // Only a positive number names a scene here: 0 means no action and -1 means back.
        relatedSceneIds.insert(hotspot.attributes->endActionOverride);
      }
    }
  }
  if (controls) {
    for (const ApiSceneControlElementModel& control : *controls) {
      const bool isJump =
          control.type == "back" || control.type == "forward" || control.type == "home" || control.type == "previous";
      if (isJump && control.attr && control.attr->targetMediaId > 0) relatedSceneIds.insert(control.attr->targetMediaId);
    }
  }
  if (meta) {
    if (const auto it = meta->find(std::string(META_KEY_ENDACTION)); it != meta->end() && !it->second.empty()) {
      // Uses the same numbering as a menu's end action: "17" adds scene 17, while "0", "-1" or a
      // text that is no number adds nothing.
      if (const auto endAction = ParseInt(it->second); endAction && *endAction > 0) relatedSceneIds.insert(*endAction);
    }
  }
}

// ---- root ----

void ApiARootModel::OnAfterJsonRead() {
  // Clearing first lets the same object be read into again without stale ids.
  mediaDict.clear();
  mediaIdNotFoundSet.clear();
  mediaDict.reserve(scenes.size());
  // Stores indexes, not pointers, so the table stays right when the root is moved or copied. It
  // must be rebuilt if scenes are added, removed or reordered, and it must be complete before
  // ScanRelatedId, which looks scenes up through it.
  for (std::size_t i = 0; i < scenes.size(); ++i) mediaDict.insert_or_assign(scenes[i].sceneId, i);
  ScanRelatedId();
}

// The pointer leads into the scenes vector and is lost once that vector reallocates.
ApiSceneModel* ApiARootModel::GetMedia(int id) {
  if (const auto it = mediaDict.find(id); it != mediaDict.end()) return &scenes[it->second];
  // insert reports true only for an id not missed before, which keeps repeated lookups from
  // logging again. A failed lookup therefore changes the object, and this method cannot be const.
  if (mediaIdNotFoundSet.insert(id).second) {
    Engine::Debug::LogWarningFormat("RootModel: media not found! full list={0}",
                                    ZemkoLib::MethodExtend::EnumerableToString(mediaIdNotFoundSet, false));
  }
  return nullptr;
}

ApiSceneModel* ApiARootModel::GetStartMedia() { return settings ? GetMedia(settings->startScene) : nullptr; }

std::vector<ApiSceneModel*> ApiARootModel::GetMedias(const IdSet& ids) {
  std::vector<ApiSceneModel*> found;
  for (int id : ids) {
    if (ApiSceneModel* scene = GetMedia(id)) found.push_back(scene);
  }
  return found;
}

IdSet ApiARootModel::RetrieveAllRelatedIds(const IdSet& initIds) {
  // Each round expands only the ids that the round before added. With links 1 to 2, 2 to 3 and 3
  // to 1, starting from 1 adds 2, then 3, then nothing, so a cycle ends the loop. An id without a
  // scene stays in the result but leads no further.
  IdSet result = initIds;
  IdSet frontier = initIds;
  while (!frontier.empty()) {
    IdSet next = result;
    for (int id : frontier) {
      if (const ApiSceneModel* scene = GetMedia(id)) {
        for (int related : scene->relatedSceneIds) next.insert(related);
      }
    }
    frontier.clear();
    for (int id : next) {
      if (!result.contains(id)) frontier.insert(id);
    }
    result = std::move(next);
  }
  return result;
}

void ApiARootModel::ScanRelatedId() {
  // Scene by scene in document order, each scene's links gain, breadth first, every id reachable
  // from them (RetrieveAllRelatedIds over the lists as they stand, so a scene already done lends its
  // whole list), its own id left out. The order of the ids is what this walk gives.
  //
  // The same walk without the repeated work: a list of a scene already done is that scene's whole
  // reach, so the ids it brings in reach nothing new and need no expanding of their own; only ids
  // that came from a scene's own links (a scene not done yet) are expanded. Each walk then costs
  // the ids it adds plus the lists of the done scenes it meets.
  const std::size_t n = scenes.size();
  // Marks a linked id that has no scene; it can never be mistaken for an index.
  constexpr std::uint32_t NoScene = std::numeric_limits<std::uint32_t>::max();

  // Every linked id gets a slot; its scene is looked up once, in the order of the links.
  std::unordered_map<int, std::uint32_t> slotOfId;
  std::vector<int> idOfSlot;
  // Runs parallel to idOfSlot: both grow together, and the slot number indexes either one.
  std::vector<std::uint32_t> sceneOfSlot;
  std::vector<std::vector<std::uint32_t>> lists(n);  // a scene's links, then (once done) its whole list
  for (std::size_t i = 0; i < n; ++i) {
    lists[i].reserve(scenes[i].relatedSceneIds.size());
    for (int id : scenes[i].relatedSceneIds) {
      // The next free slot is the current length of idOfSlot, so slots are numbered from 0 without
      // gaps and can index plain vectors.
      const auto [slot, added] = slotOfId.try_emplace(id, static_cast<std::uint32_t>(idOfSlot.size()));
      if (added) {
        idOfSlot.push_back(id);
        const ApiSceneModel* target = GetMedia(id);
        // GetMedia returns a pointer into scenes, so the distance from its start is the scene's
        // index. This holds because the vector is not resized during the scan.
        sceneOfSlot.push_back(target ? static_cast<std::uint32_t>(target - scenes.data()) : NoScene);
      }
      lists[i].push_back(slot->second);
    }
  }
  if (idOfSlot.empty()) return;

  std::vector<bool> done(n, false);
  std::vector<std::uint32_t> seenIn(idOfSlot.size(), 0);  // the walk that last took the slot
  std::vector<std::uint32_t> result, frontier, next;
  for (std::size_t i = 0; i < n; ++i) {
    // Walks count from 1 because 0 in seenIn means never taken. A new number for each scene makes
    // all older marks stale, so the vector needs no clearing between walks.
    const auto walk = static_cast<std::uint32_t>(i + 1);
    result.clear();
    frontier.clear();
    // The scene's own links are marked as seen up front, which keeps them out of result; they are
    // already in both the list and the set.
    for (std::uint32_t slot : lists[i]) {
      seenIn[slot] = walk;
      frontier.push_back(slot);
    }
    const std::size_t ownLinks = lists[i].size();
    while (!frontier.empty()) {
      next.clear();
      for (std::uint32_t slot : frontier) {
        const std::uint32_t scene = sceneOfSlot[slot];
        // An id without a scene remains listed as a link but has no links of its own to follow.
        if (scene == NoScene) continue;
        for (std::uint32_t reached : lists[scene]) {
          if (seenIn[reached] == walk) continue;
          seenIn[reached] = walk;
          result.push_back(reached);
          // Take links 1 to 2, 2 to 3 and 3 to 1. Scene 1 is done first, with the list 2, 3. The
          // walk for scene 2 starts at 3, reaches 1 and expands it; since scene 1 is done, its
          // list is taken as it stands and nothing from it is queued. A done list lacks its own
          // scene's id, but that id is already marked, as it led here.
          if (!done[scene]) next.push_back(reached);
        }
      }
      std::swap(frontier, next);
    }
    // The scene keeps its links (itself too when it links to itself) and gains the rest but itself.
    std::vector<std::uint32_t>& list = lists[i];
    list.resize(ownLinks);
    for (std::uint32_t slot : result) {
      const int id = idOfSlot[slot];
      // A cycle leads back to the scene itself; that id is dropped here, so only a direct
      // self-link keeps it.
      if (id == scenes[i].sceneId) continue;
      // The set and the slot list grow in step: the set is the lasting result, while the list is
      // what later walks read.
      scenes[i].relatedSceneIds.insert(id);
      list.push_back(slot);
    }
    // Set only after the list is complete, because later walks do not expand what they take from a
    // done scene.
    done[i] = true;
  }
}

}  // namespace Orvanta::Model::ApiV5
