/*
 * Keeps a chain of handlers for each command type and executes a command by raising its parameter
 * through the matching chain. AddCommand creates the chain on first use and returns a token, which
 * RemoveCommand needs together with the same type. ExecuteCommand also has one built-in effect,
 * clearing the watch counts, which runs after the handlers.
 */
#include "appstate/CommandExecuter.hpp"

#include <map>
#include <memory>

#include "appstate/DataContainer.hpp"
#include "appstate/SceneDataManagerBase.hpp"
#include "engine/Log.hpp"
#include "engine/json/Json.hpp"

namespace Orvanta {

namespace {

using HandlerChain = Engine::Event<const CommandExecuter::CommandParameter&>;

// A function-local static is built on first call, so handlers can be added even during static
// initialisation.
std::map<CommandType, std::unique_ptr<HandlerChain>>& CommandOverride() {
  static std::map<CommandType, std::unique_ptr<HandlerChain>> chains;
  return chains;
}

std::string_view TypeName(CommandType type) { return Engine::Json::EnumValueName(type).value_or("?"); }

void ClearAllWatchCounts() {
  if (const auto& catalogue = DataContainer::instance().sceneDataManager()) catalogue->ClearAllSceneWatchCount();
}

}  // namespace

Engine::EventToken CommandExecuter::AddCommand(CommandType cmdType, CommandHandler callback) {
  std::unique_ptr<HandlerChain>& chain = CommandOverride()[cmdType];
  if (!chain) chain = std::make_unique<HandlerChain>();
  return chain->Subscribe(std::move(callback));
}

void CommandExecuter::RemoveCommand(CommandType cmdType, Engine::EventToken token) {
  if (const auto found = CommandOverride().find(cmdType); found != CommandOverride().end()) {
    found->second->Unsubscribe(token);
  }
}

void CommandExecuter::ExecuteCommand(CommandType cmdType, const CommandParameter& param) {
  Engine::Debug::LogFormat("CommandExecuter.ExecuteCommand type={0} param={1}", TypeName(cmdType),
                           param ? param->ToString(cmdType) : std::string());
  const auto found = CommandOverride().find(cmdType);
  // RemoveCommand leaves an emptied chain in the map, so finding one does not yet mean that a
  // handler exists.
  const bool handled = found != CommandOverride().end() && !found->second->Empty();
  if (handled) found->second->Raise(param);

  // Runs with or without handlers, so clearWatchCount is not logged as unassigned.
  if (cmdType == CommandType::clearWatchCount) {
    ClearAllWatchCounts();
  } else if (!handled) {
    Engine::Debug::LogFormat("CommandExecuter.ExecuteCommand() this command is not assigned, type={0}",
                             TypeName(cmdType));
  }
}

}  // namespace Orvanta
