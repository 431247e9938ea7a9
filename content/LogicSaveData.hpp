#pragma once
// "LogicSaveData.json" in the active project's folder: the persistent logic variables by name, with
// the moment they were last saved (the writer sets updatedTime before each save).
#include <string>
#include <string_view>

#include <tsl/ordered_map.h>

#include "content/SavableData.hpp"
#include "engine/DateTime.hpp"

namespace Orvanta {

struct LogicSaveData : SavableData<LogicSaveData> {
  static constexpr std::string_view FILE_NAME = "LogicSaveData.json";

  Engine::DateTime updatedTime = Engine::DateTime::Now();
  tsl::ordered_map<std::string, std::string> permanentVariableDict;  // name to value text

  std::string filePath() const override;
};
ORV_JSON_OBJECT(LogicSaveData, updatedTime, permanentVariableDict)

}  // namespace Orvanta
