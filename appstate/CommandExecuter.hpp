#pragma once
// The global table from command type to handler chains. Scene controls, hotspots, scene start and
// end commands, dialogs and the settings panel execute commands; navigation and the open scene's
// player register the handlers. Handlers of a type run in the order they were added, each with the
// same parameters (which may be absent). clearWatchCount is built in and runs in addition to any
// handler; a type without handlers is logged and ignored.
//
//   auto token = CommandExecuter::AddCommand(CommandType::pause, [](const auto&) { player.Pause(); });
//   CommandExecuter::ExecuteCommand(CommandType::pause, std::nullopt);
//   CommandExecuter::RemoveCommand(CommandType::pause, token);
#include <functional>
#include <optional>

#include "content/SceneCommandModel.hpp"
#include "engine/Event.hpp"

namespace Orvanta {

class CommandExecuter {
 public:
  using CommandParameter = std::optional<SceneCommandParameterModel>;
  using CommandHandler = std::function<void(const CommandParameter& param)>;

  // Appends the handler to the type's chain; the token removes it again.
  static Engine::EventToken AddCommand(CommandType cmdType, CommandHandler callback);
  static void RemoveCommand(CommandType cmdType, Engine::EventToken token);
  static void ExecuteCommand(CommandType cmdType, const CommandParameter& param);
};

}  // namespace Orvanta
