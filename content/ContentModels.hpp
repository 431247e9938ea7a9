/*
 * Plain value records with in-class defaults, member-wise equality and a JSON mapping declared
 * right after each type. They nest: a scene menu holds its items and may hold a command, and the
 * hotspot records embed the text, audio, video, condition and action records. Pictures, sounds,
 * videos and meshes are referred to by integer ids, not held here. The mapping macros name the
 * members one by one, so a member added to a struct takes part in == at once but must also be
 * added to its macro line to be mapped.
 */
#pragma once
// The small content records that an element's content bag and the project's data hold: text, video,
// audio and 3D-model content, the settings box, scene menus, loading texts and logic actions.
#include "content/SceneCommandModel.hpp"
#include "engine/Math.hpp"
#include "engine/json/Json.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Orvanta {

// HotspotData_Quiz::AnswerStyle derives from this record, so a member added here also becomes part
// of every quiz answer style and of its equality.
struct TextContentModel {
  std::string text;
  Engine::Color textColor = Engine::Color::white();
  int textSize = 0;
  Engine::Color textBackgroundColor = Engine::Color::clear();
  int textFieldWidth = 0;

  bool operator==(const TextContentModel&) const = default;
};
ORV_JSON_OBJECT(TextContentModel, text, textColor, textSize, textBackgroundColor, textFieldWidth)

struct VideoContentModel {
  int videoSourceId = 0;
  bool videoLoop = false;
  int videoVolumePercent = 100;
  bool showControl = false;
  bool audioSpatialize = true;

  VideoContentModel() = default;
  // Explicit, so that a bare int is never turned into video content by accident. Inside the
  // initializer's parentheses the name means the parameter, outside them the member. The other
  // members keep their defaults, such as volume 100.
  explicit VideoContentModel(int videoSourceId) : videoSourceId(videoSourceId) {}

  bool operator==(const VideoContentModel&) const = default;
};
ORV_JSON_OBJECT(VideoContentModel, videoSourceId, videoLoop, videoVolumePercent, showControl, audioSpatialize)

struct AudioContentModel {
  int audioSourceId = 0;
  bool audioLoop = false;
  // A float here, while the video record keeps its volume as an int: 62.5 can be held for audio
  // but not for video.
  float audioVolumePercent = 100;
  bool audioSpatialize = true;

  AudioContentModel() = default;
  explicit AudioContentModel(int audioSourceId) : audioSourceId(audioSourceId) {}

  bool operator==(const AudioContentModel&) const = default;
};
ORV_JSON_OBJECT(AudioContentModel, audioSourceId, audioLoop, audioVolumePercent, audioSpatialize)

struct MeshContentModel {
  int meshSourceId = 0;
  // 1 leaves the size as it is, so a mesh built from an id alone is neither scaled, shifted nor
  // turned.
  float scaleFactor = 1;
  Engine::Vector3 positionOffset{0, 0, 0};
  Engine::Vector3 rotation{0, 0, 0};  // Euler angles in degrees

  MeshContentModel() = default;
  explicit MeshContentModel(int meshSourceId) : meshSourceId(meshSourceId) {}

  bool operator==(const MeshContentModel&) const = default;
};
ORV_JSON_OBJECT(MeshContentModel, meshSourceId, scaleFactor, positionOffset, rotation)

// Which options and buttons the settings box shows.
struct SettingPanelDataModel {
  bool showOptionEnableController = false;
  bool showOptionEnableDownloadAll = false;
  bool showOptionEnableAnalytic = false;
  bool showOptionEnableStreaming = false;
  bool showButtonDataPolicy = false;
  bool showButtonCookieNotice = false;
  bool showButtonImprint = false;

  bool operator==(const SettingPanelDataModel&) const = default;
};
ORV_JSON_OBJECT(SettingPanelDataModel, showOptionEnableController, showOptionEnableDownloadAll,
                showOptionEnableAnalytic, showOptionEnableStreaming, showButtonDataPolicy, showButtonCookieNotice,
                showButtonImprint)

// `default` is a C++ keyword: the value is spelled Default and named "default" in JSON.
enum class MenuTemplate { Default };
// The _EX form is needed because the JSON name differs from the C++ name; renaming the enumerator
// must leave the quoted name alone, or existing documents no longer match.
ORV_JSON_ENUM_EX(MenuTemplate, ORV_JE_NAMED(Default, "default"))

struct MenuElementItemDataModel {
  TargetSceneEntryModel targetSceneEntry;
  std::string title;
  std::string subtitle;
  int coverImageMediaId = 0;

  MenuElementItemDataModel() = default;
  // Sets the scene id, with 0 as the entry's second value, and the title. The subtitle stays empty
  // and the cover image id stays 0.
  MenuElementItemDataModel(int targetSceneId, std::string menuTitle)
      : targetSceneEntry{targetSceneId, 0}, title(std::move(menuTitle)) {}

  // The target scene id.
  std::string ToString() const { return std::to_string(targetSceneEntry.targetSceneId); }

  bool operator==(const MenuElementItemDataModel&) const = default;
};
ORV_JSON_OBJECT(MenuElementItemDataModel, targetSceneEntry, title, subtitle, coverImageMediaId)

struct SceneMenuDataModel {
  MenuTemplate menuTemplate = MenuTemplate::Default;  // JSON "template"
  std::vector<MenuElementItemDataModel> richMenuArray;
  int menuMaxEntry = 0;
  bool isMenuRandom = false;
  // Replaces the end command of a scene opened from this menu.
  std::optional<SceneCommandModel> endSceneCommandOverride;
  bool menuHideWatched = false;

  SceneMenuDataModel() = default;
  // The parameter order is not the member order: the random flag comes before the maximum count
  // here, but after it in the struct. A bool and an int convert into each other silently, so
  // swapped arguments would still compile.
  SceneMenuDataModel(std::vector<MenuElementItemDataModel> newMenuArray, MenuTemplate menuTemplate, bool isRandom,
                     int maxCount, bool hideWhenWatched, std::optional<SceneCommandModel> endSceneCommandOverride)
      : menuTemplate(menuTemplate),
        richMenuArray(std::move(newMenuArray)),
        menuMaxEntry(maxCount),
        isMenuRandom(isRandom),
        endSceneCommandOverride(std::move(endSceneCommandOverride)),
        menuHideWatched(hideWhenWatched) {}

  bool operator==(const SceneMenuDataModel&) const = default;
};
ORV_JSON_OBJECT_EX(SceneMenuDataModel, ORV_JF_NAMED(menuTemplate, "template"), ORV_JF(richMenuArray),
                   ORV_JF(menuMaxEntry), ORV_JF(isMenuRandom), ORV_JF(endSceneCommandOverride),
                   ORV_JF(menuHideWatched))

// One loading text: shown for milliSeconds, then the text nextId follows.
struct RollingTextGroupModel {
  // In milliseconds, thus 5 seconds. A default-constructed record does not use it: its
  // milliSeconds starts at 0, and a caller has to pass this value itself.
  static constexpr int TIME_DEFAULT_TEXT_STAY = 5000;

  int id = 0;
  std::string textContent;
  int milliSeconds = 0;
  int nextId = 0;

  RollingTextGroupModel() = default;
  RollingTextGroupModel(int id, std::string content, int timeMS, int nextId)
      : id(id), textContent(std::move(content)), milliSeconds(timeMS), nextId(nextId) {}

  bool operator==(const RollingTextGroupModel&) const = default;
};
ORV_JSON_OBJECT(RollingTextGroupModel, id, textContent, milliSeconds, nextId)

enum class ActionType { intern, setVar, httpRequest, command };
// The enumerators' spelling is their JSON spelling, so renaming one changes the document format.
ORV_JSON_ENUM(ActionType, intern, setVar, httpRequest, command)

// For setVar: idStr is the variable, parameters[0] the operator, parameters[1] the value.
struct LogicActionModel {
  ActionType type = ActionType::intern;
  std::string idStr;
  std::vector<std::string> parameters;

  bool operator==(const LogicActionModel&) const = default;
};
ORV_JSON_OBJECT(LogicActionModel, type, idStr, parameters)

struct LogicConditionTokenModel {
  // All three parts are text, and equality compares them as text: conditions with the target
  // values "1" and "1.0" are different records.
  std::string valName;
  std::string operString;
  std::string targetValue;

  bool operator==(const LogicConditionTokenModel&) const = default;
};
ORV_JSON_OBJECT(LogicConditionTokenModel, valName, operString, targetValue)

}  // namespace Orvanta
