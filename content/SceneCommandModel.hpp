#pragma once
// Commands that elements, controls and scenes run: a type and its parameters.
#include "engine/json/Json.hpp"

#include <optional>
#include <string>

namespace Orvanta {

enum class CommandType {
  none,
  clearWatchCount,
  reStart,
  backToLibrary,
  previous,
  forward,
  back,
  home,
  audioVolume,
  playPause,
  play,
  pause,
  playContinue,
  fastForward,
  fastBackward,
  playbackSpeed,
  playbackPosition,
};
ORV_JSON_ENUM(CommandType, none, clearWatchCount, reStart, backToLibrary, previous, forward, back, home, audioVolume,
              playPause, play, pause, playContinue, fastForward, fastBackward, playbackSpeed, playbackPosition)

// The scene commands that jump to a target scene.
constexpr bool IsSceneJumpCommand(CommandType type) {
  return type == CommandType::previous || type == CommandType::forward || type == CommandType::back ||
         type == CommandType::home;
}

struct TargetSceneEntryModel {
  int targetSceneId = 0;
  int targetSceneStartTimeMs = 0;

  bool operator==(const TargetSceneEntryModel&) const = default;
};
ORV_JSON_OBJECT(TargetSceneEntryModel, targetSceneId, targetSceneStartTimeMs)

struct SceneCommandParameterModel {
  TargetSceneEntryModel targetSceneEntry;
  int audioVolume = 0;

  // For the scene jumps "id={target} targetSceneStartTimeMs={start}", for other types "".
  std::string ToString(CommandType type) const;

  bool operator==(const SceneCommandParameterModel&) const = default;
};
ORV_JSON_OBJECT(SceneCommandParameterModel, targetSceneEntry, audioVolume)

struct SceneCommandModel {
  CommandType type = CommandType::none;
  // Created with the command; a control whose type takes no parameters has none.
  std::optional<SceneCommandParameterModel> parameters;

  SceneCommandModel() = default;
  explicit SceneCommandModel(CommandType type) : type(type), parameters(std::in_place) {}

  std::string GetReadableParameter() const { return parameters ? parameters->ToString(type) : std::string(); }
  // The target scene of a jump, 0 without parameters.
  int TargetSceneId() const { return parameters ? parameters->targetSceneEntry.targetSceneId : 0; }

  bool operator==(const SceneCommandModel&) const = default;
};
ORV_JSON_OBJECT(SceneCommandModel, type, parameters)

}  // namespace Orvanta
