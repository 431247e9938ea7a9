#pragma once
// The store of logic variables that interactive content runs on. A variable holds a number (32-bit
// float) or a text, never both. Hotspot actions change them with "+=", "-=" or "="; display
// conditions compare them with "==", "!=", ">", "<", ">=" or "<=". Variables the project declares
// persistent are kept per device: every change of one saves "LogicSaveData.json" and sends the whole
// persistent set to the server. The lock silences events, saving and sending during bulk loads.
//
//   AppLogicCenter::AddKey("score", "0", false);
//   AppLogicCenter::SetValue("score", "+=", "2");
//   AppLogicCenter::IsConditionTrue("score", ">=", "2");   // true
//
// Numbers are read and written independent of the locale: blanks around, a sign, a decimal point,
// an exponent and "," group separators are accepted; numbers print with at most seven significant
// digits ("1.234568E+07").
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <tsl/ordered_map.h>

#include "content/ContentModels.hpp"
#include "content/LogicSaveData.hpp"
#include "engine/Event.hpp"

namespace Orvanta {

class AppLogicCenter {
 public:
  using VariableDict = tsl::ordered_map<std::string, std::string>;

  // Adds a number variable when the default is a number, else a text variable (replacing a value
  // of either kind); with saveValueToLocal the variable becomes persistent with that default. No
  // event, save or send.
  static void AddKey(const std::string& keyName, const std::string& defaultValue, bool saveValueToLocal);
  static void AddKeyFloat(const std::string& keyName, float defaultValue);
  static void AddKeyString(const std::string& keyName, const std::string& defaultValue);
  // Removes the variable (a persistent one stays in the persistent record).
  static void RemoveKey(const std::string& keyName);
  static bool IsKeyExist(const std::string& keyName);

  // The text variable, else the number as text, else "".
  static std::string GetValue(const std::string& keyName);
  static std::string GetString(const std::string& keyName);
  static float GetFloat(const std::string& keyName);

  // Applies an operator; raises ValueChangedEvent on success (unless locked), and saves and sends a
  // persistent variable after every call (unless locked).
  static void SetValue(const std::string& keyName, std::string_view oper, const std::string& operValue);

  // One comparison; false for a missing variable, a kind mismatch or an operator that is not one of
  // the six.
  static bool IsConditionTrue(const LogicConditionTokenModel& conditionModel);
  static bool IsConditionTrue(const std::string& keyName, std::string_view oper, std::string_view targetValue);

  static void SetLock(bool shouldLock);
  static bool isTriggerLock();

  // Takes the server's persistent variables (may be absent); the server's values replace the
  // device's, then the record is saved. Without server values a device that has no record in
  // memory yet takes its saved "LogicSaveData.json". sourceTime is the server's time of them, not used.
  static void LoadLogicExternData(const VariableDict* retrievedVariableDict, const Engine::DateTime& sourceTime);
  // Reads "LogicSaveData.json" (a new empty record when it is missing or unreadable) and adds its
  // variables under the lock.
  static void LoadLogicLocalData();
  static Engine::DateTime GetLogicLocalDataUpdateTime();
  static void SaveLogicLocalData();
  static void SendLogicLocalDataToServer();
  // Removes the persistent variables and drops the record (the file stays).
  static void ClearLogicLocalData();
  static void ClearAllValues();

  // The device's persistent record; null until the server's variables were loaded.
  static const std::shared_ptr<LogicSaveData>& logicLocalData();
  static const tsl::ordered_map<std::string, float>& floatKeyDict();
  static const tsl::ordered_map<std::string, std::string>& stringKeyDict();

  // Raised with the variable's name after a successful SetValue (not while locked).
  static Engine::Event<const std::string&>& ValueChangedEvent();

  // Whether the text is a value of type T: for float a number, for std::string any text.
  template <class T>
  static bool IsValueCorrectFormat(std::string_view value) {
    if constexpr (std::is_same_v<T, float>) {
      return ParseNumber(value).has_value();
    } else {
      return std::is_same_v<T, std::string>;
    }
  }

  // The number a text holds, independent of the locale; nothing when it is no number.
  static std::optional<float> ParseNumber(std::string_view text);
  // The text of a number: general format with up to seven significant digits.
  static std::string FormatNumber(float value);
  // |b - a| below one millionth of the larger magnitude (or a few of the smallest floats).
  static bool Approximately(float a, float b);
};

}  // namespace Orvanta
