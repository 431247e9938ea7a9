/*
 * Keeps the project's variables, as numbers or as text, and answers conditions on them. AddKey
 * picks the kind by whether the value reads as a number, and adding a key as one kind removes it
 * from the other, so a name has one value at a time. SetValue changes a variable, tells listeners,
 * and for persistent names saves the record and sends it to the server. The record holds values as
 * text and is refreshed from the live variables on each save. A lock holds back events, saving and
 * sending, as is done while stored values are loaded.
 */
#include "appstate/AppLogicCenter.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include <fmt/format.h>

#include "content/APICommunicationService.hpp"
#include "appstate/DataContainer.hpp"
#include "engine/Log.hpp"
#include "foundation/localization/LocalizeReader.hpp"

namespace Orvanta {

namespace {

// All variable state in one place. logicLocalData is the persistent record and stays null until
// something is loaded or a persistent key is added; its names decide which variables are saved.
struct LogicState {
  tsl::ordered_map<std::string, float> floatKeyDict;
  tsl::ordered_map<std::string, std::string> stringKeyDict;
  bool isTriggerLock = false;
  std::shared_ptr<LogicSaveData> logicLocalData;
  Engine::Event<const std::string&> valueChangedEvent;
};

// Created on first use and shared by all the static methods, so they work on the same state.
LogicState& State() {
  static LogicState state;
  return state;
}

enum class Comparison { Equal, NotEqual, Greater, Less, GreaterOrEqual, LessOrEqual };

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The result points into the caller's text and is valid only as long as that text is. Text made of
// blanks alone gives an empty view.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The comparison named by the first token of an operator text (blanks skipped); nothing when the
// first token is no comparison or there is none.
std::optional<Comparison> FirstComparison(std::string_view oper) {
  oper = TrimBlanks(oper);
  const auto startsWith = [oper](std::string_view token) { return oper.starts_with(token); };
  // The two-character tokens must be tested before ">" and "<", or ">=" would be read as ">". What
  // follows the token is ignored, and a single "=" is no comparison.
  if (startsWith("==")) return Comparison::Equal;
  if (startsWith("!=")) return Comparison::NotEqual;
  if (startsWith(">=")) return Comparison::GreaterOrEqual;
  if (startsWith("<=")) return Comparison::LessOrEqual;
  if (startsWith(">")) return Comparison::Greater;
  if (startsWith("<")) return Comparison::Less;
  return std::nullopt;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The text with group separators and a leading "+" removed when it has the form
// [sign] digits-and-groups [. digits] [e [sign] digits] with at least one mantissa digit.
std::optional<std::string> NormalisedNumberText(std::string_view text) {
  // Rebuilds the text in a form from_chars can read, since that accepts neither a leading "+" nor
  // group separators: "+1,234.5e2" becomes "1234.5e2".
  std::string digits;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') digits += '-';
    ++i;
  }
  bool mantissaDigit = false;
  // A comma is accepted only after a digit, so ",5" is refused. The size of the groups is not
  // checked: "1,2,3" reads as 123.
  for (; i < text.size() && (IsDigit(text[i]) || (text[i] == ',' && mantissaDigit)); ++i) {
    if (text[i] == ',') continue;
    digits += text[i];
    mantissaDigit = true;
  }
  if (i < text.size() && text[i] == '.') {
    digits += text[i++];
    for (; i < text.size() && IsDigit(text[i]); ++i) {
      digits += text[i];
      mantissaDigit = true;
    }
  }
  // Refuses texts such as "", "-" and ".", while ".5" and "5." pass.
  if (!mantissaDigit) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    digits += text[i++];
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) digits += text[i++];
    bool exponentDigit = false;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
      digits += text[i];
      exponentDigit = true;
    }
    // An exponent sign without digits, as in "1e" or "1e+", makes the whole text no number.
    if (!exponentDigit) return std::nullopt;
  }
  // Anything left over means text, so "12px" is not read as 12.
  if (i != text.size()) return std::nullopt;
  return digits;
}

}  // namespace

// ---- numbers ----

std::optional<float> AppLogicCenter::ParseNumber(std::string_view text) {
  text = TrimBlanks(text);
  // These spellings are the ones FormatNumber writes, so special values survive being saved and
  // read back. They are case-sensitive.
  if (text == "NaN") return std::numeric_limits<float>::quiet_NaN();
  if (text == "Infinity" || text == "+Infinity") return std::numeric_limits<float>::infinity();
  if (text == "-Infinity") return -std::numeric_limits<float>::infinity();
  const std::optional<std::string> normalised = NormalisedNumberText(text);
  if (!normalised) return std::nullopt;
  const char* first = normalised->data();
  const char* last = first + normalised->size();
  float value = 0;
  const auto [end, ec] = std::from_chars(first, last, value);
  if (ec == std::errc() && end == last) return value;
  // Only a range error goes on to the second attempt with a double. There "1e-50" becomes 0, while
  // "1e39" is refused because it exceeds the largest float.
  if (ec != std::errc::result_out_of_range) return std::nullopt;
  // Beyond a float's range: a magnitude too small reads as the nearest float, too large is no number.
  double wide = 0;
  const auto [wideEnd, wideEc] = std::from_chars(first, last, wide);
  if (wideEc != std::errc() || wideEnd != last || std::abs(wide) > std::numeric_limits<float>::max()) {
    return std::nullopt;
  }
  return static_cast<float>(wide);
}

std::string AppLogicCenter::FormatNumber(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  // Also catches negative zero, which would otherwise be written with a minus sign.
  if (value == 0) return "0";
  // Keeps seven significant digits and may switch to an exponent: 0.1 gives "0.1" and 12345678
  // gives "1.234568E+07". Text saved this way can therefore differ slightly from the float in
  // memory.
  return fmt::format("{:.7G}", static_cast<double>(value));
}

// The tolerance grows with the larger value: around 1000 it is about 0.001, around 1 about
// 0.000001. The tiny lower bound makes 0 equal to 0, since the test is a strict less-than.
bool AppLogicCenter::Approximately(float a, float b) {
  return std::abs(b - a) <
         std::max(0.000001f * std::max(std::abs(a), std::abs(b)), std::numeric_limits<float>::denorm_min() * 8);
}

// ---- variables ----

void AppLogicCenter::AddKey(const std::string& keyName, const std::string& defaultValue, bool saveValueToLocal) {
  // The text alone decides the kind: "007" becomes the number 7, "7 days" stays text. An existing
  // variable of that name is overwritten, and no event is raised.
  if (const std::optional<float> number = ParseNumber(defaultValue)) {
    AddKeyFloat(keyName, *number);
  } else {
    AddKeyString(keyName, defaultValue);
  }
  if (!saveValueToLocal) return;
  LogicState& state = State();
  if (!state.logicLocalData) {
    Engine::Debug::LogWarningFormat(
        "AppLogicCenter.AddKey(): persistent key added before the device's variables were loaded. name={0}", keyName);
    // Without a record the name could not be marked as persistent, so an empty one is started
    // here.
    state.logicLocalData = std::make_shared<LogicSaveData>();
  }
  // The record takes the text as given; the next save replaces it with the formatted live value.
  state.logicLocalData->permanentVariableDict.insert_or_assign(keyName, defaultValue);
}

void AppLogicCenter::AddKeyFloat(const std::string& keyName, float defaultValue) {
  LogicState& state = State();
  // Keeps the name in one dictionary only. Otherwise GetValue, which looks at texts first, would
  // return the old text.
  state.stringKeyDict.erase(keyName);
  state.floatKeyDict.insert_or_assign(keyName, defaultValue);
  Engine::Debug::LogFormat("AppLogicCenter.AddKeyFloat(): key added name={0}, value={1}", keyName,
                           FormatNumber(defaultValue));
}

void AppLogicCenter::AddKeyString(const std::string& keyName, const std::string& defaultValue) {
  LogicState& state = State();
  state.floatKeyDict.erase(keyName);
  state.stringKeyDict.insert_or_assign(keyName, defaultValue);
  Engine::Debug::LogFormat("AppLogicCenter.AddKeyString(): key added name={0}, value={1}", keyName, defaultValue);
}

// Removes the live value only. A persistent name stays in the record, which this method does not
// touch.
void AppLogicCenter::RemoveKey(const std::string& keyName) {
  LogicState& state = State();
  state.floatKeyDict.erase(keyName);
  state.stringKeyDict.erase(keyName);
  Engine::Debug::LogFormat("AppLogicCenter.RemoveKey(): key removed name={0}", keyName);
}

bool AppLogicCenter::IsKeyExist(const std::string& keyName) {
  return State().floatKeyDict.contains(keyName) || State().stringKeyDict.contains(keyName);
}

// Gives either kind as text, and empty text for an unknown name. GetString and GetFloat each look
// at one kind only and return empty text or 0 for the other.
std::string AppLogicCenter::GetValue(const std::string& keyName) {
  const LogicState& state = State();
  if (const auto text = state.stringKeyDict.find(keyName); text != state.stringKeyDict.end()) return text->second;
  if (const auto number = state.floatKeyDict.find(keyName); number != state.floatKeyDict.end()) {
    return FormatNumber(number->second);
  }
  return {};
}

std::string AppLogicCenter::GetString(const std::string& keyName) {
  const auto& texts = State().stringKeyDict;
  const auto found = texts.find(keyName);
  return found != texts.end() ? found->second : std::string();
}

float AppLogicCenter::GetFloat(const std::string& keyName) {
  const auto& numbers = State().floatKeyDict;
  const auto found = numbers.find(keyName);
  return found != numbers.end() ? found->second : 0.f;
}

// The operand decides the kind. A number works with "+=", "-=" and "=", any other text only with
// "=". The operator must match exactly, blanks included. A name found in neither dictionary is
// logged and not created.
void AppLogicCenter::SetValue(const std::string& keyName, std::string_view oper, const std::string& operValue) {
  LogicState& state = State();
  bool changed = false;
  if (const std::optional<float> operand = ParseNumber(operValue)) {
    if (!state.floatKeyDict.contains(keyName)) {
      Engine::Debug::LogWarningFormat("AppLogicCenter.SetValue(): key not found. name={0}", keyName);
      if (state.stringKeyDict.contains(keyName)) {
        Engine::Debug::LogWarningFormat("AppLogicCenter.SetValue(): key found in other category, add one. value={0}",
                                        operValue);
        // A text variable turns into a number starting at 0 before the operator is applied, so
        // "+=" with "5" on the text "abc" gives 5.
        AddKeyFloat(keyName, 0);
      }
    }
    if (auto found = state.floatKeyDict.find(keyName); found != state.floatKeyDict.end()) {
      changed = true;
      if (oper == "+=") {
        // The map's iterators give read-only access to the pair; value() is the way to change the
        // stored value in place.
        found.value() += *operand;
      } else if (oper == "-=") {
        found.value() -= *operand;
      } else if (oper == "=") {
        found.value() = *operand;
      } else {
        changed = false;
      }
    }
  } else if (oper == "=") {
    if (!state.stringKeyDict.contains(keyName)) {
      Engine::Debug::LogWarningFormat("AppLogicCenter.SetValue(): key not found. name={0}", keyName);
      if (state.floatKeyDict.contains(keyName)) {
        Engine::Debug::LogWarningFormat("AppLogicCenter.SetValue(): key found in other category, add one. value={0}",
                                        operValue);
        // The reverse switch: the number is dropped and an empty text takes its place, which the
        // assignment below fills.
        AddKeyString(keyName, {});
      }
    }
    if (auto found = state.stringKeyDict.find(keyName); found != state.stringKeyDict.end()) {
      found.value() = operValue;
      changed = true;
    }
  }

  if (changed) {
    Engine::Debug::LogFormat("AppLogicCenter.SetValue(): key set value success, name={0}, oper= \"{1}\", value={2}",
                             keyName, oper, operValue);
    // Raised after the new value is stored, so a listener that reads the variable sees the result.
    if (!state.isTriggerLock) state.valueChangedEvent.Raise(keyName);
  }
  if (state.logicLocalData && state.logicLocalData->permanentVariableDict.contains(keyName)) {
    // The save has to come first, because it copies the live values into the record that is then
    // sent. Both calls do nothing while the lock is set.
    SaveLogicLocalData();
    SendLogicLocalDataToServer();
  }
}

bool AppLogicCenter::IsConditionTrue(const LogicConditionTokenModel& conditionModel) {
  return IsConditionTrue(conditionModel.valName, conditionModel.operString, conditionModel.targetValue);
}

// The target decides where to look: a numeric target is compared with number variables only, any
// other with text variables only. An unknown name or an unreadable operator makes the condition
// false, even for "!=".
bool AppLogicCenter::IsConditionTrue(const std::string& keyName, std::string_view oper, std::string_view targetValue) {
  const std::optional<Comparison> comparison = FirstComparison(oper);
  if (!comparison) return false;
  const LogicState& state = State();
  if (const std::optional<float> target = ParseNumber(targetValue)) {
    const auto found = state.floatKeyDict.find(keyName);
    if (found == state.floatKeyDict.end()) return false;
    const float current = found->second;
    switch (*comparison) {
      // Equality uses the tolerance, the four order comparisons are exact. A value of 0.9999999
      // equals 1 here but is not greater than or equal to 1.
      case Comparison::Equal: return Approximately(current, *target);
      case Comparison::NotEqual: return !Approximately(current, *target);
      case Comparison::Greater: return current > *target;
      case Comparison::Less: return current < *target;
      case Comparison::GreaterOrEqual: return current >= *target;
      case Comparison::LessOrEqual: return current <= *target;
    }
    return false;
  }
  // Text knows only "==", and the match is exact, with case and blanks counting.
  if (*comparison != Comparison::Equal) return false;
  const auto found = state.stringKeyDict.find(keyName);
  return found != state.stringKeyDict.end() && found->second == targetValue;
}

void AppLogicCenter::SetLock(bool shouldLock) { State().isTriggerLock = shouldLock; }

bool AppLogicCenter::isTriggerLock() { return State().isTriggerLock; }

// ---- persistence ----

void AppLogicCenter::LoadLogicExternData(const VariableDict* retrievedVariableDict, const Engine::DateTime&) {
  LogicState& state = State();
  // A null dictionary and an empty one are treated alike, as no values from the server.
  const bool fromServer = retrievedVariableDict && !retrievedVariableDict->empty();
  if (!state.logicLocalData && !fromServer) {
    // Without the server's values (offline, no device code, none stored yet) the device's own saved
    // values hold; the save below must not replace them with the project's defaults.
    if (std::shared_ptr<LogicSaveData> saved = LogicSaveData::LoadData(false)) {
      Engine::Debug::LogFormat("AppLogicCenter.LoadLogicExternData(): no server values, {0} saved values of the device are used.",
                               saved->permanentVariableDict.size());
      // Starts from an empty record and adds each saved value as persistent, which fills the live
      // variables and the record together.
      state.logicLocalData = std::make_shared<LogicSaveData>();
      SetLock(true);
      for (const auto& [name, value] : saved->permanentVariableDict) AddKey(name, value, true);
      SetLock(false);
    }
  }
  // Reached without a record when the server sent values, or when the device had none saved
  // either.
  if (!state.logicLocalData) state.logicLocalData = std::make_shared<LogicSaveData>();
  if (fromServer) {
    SetLock(true);
    // Server values overwrite variables of the same name. Names the server does not mention keep
    // what they had.
    for (const auto& [name, value] : *retrievedVariableDict) AddKey(name, value, true);
    // The lock must be off before the save below, which does nothing while it is set.
    SetLock(false);
  }
  SaveLogicLocalData();
}

void AppLogicCenter::LoadLogicLocalData() {
  LogicState& state = State();
  std::shared_ptr<LogicSaveData> loaded = LogicSaveData::LoadData(false);
  if (!loaded) {
    // An empty record lets persistent keys be added afterwards without the warning in AddKey.
    state.logicLocalData = std::make_shared<LogicSaveData>();
    return;
  }
  state.logicLocalData = std::move(loaded);
  const VariableDict saved = state.logicLocalData->permanentVariableDict;
  SetLock(true);
  // The values come from the record itself, so they are added as live variables only and not
  // written back to it.
  for (const auto& [name, value] : saved) AddKey(name, value, false);
  SetLock(false);
}

// Without a record the result is a default DateTime.
Engine::DateTime AppLogicCenter::GetLogicLocalDataUpdateTime() {
  const auto& record = State().logicLocalData;
  return record ? record->updatedTime : Engine::DateTime();
}

// Brings the record up to date with the live variables, stamps it with the current time and stores
// it. Does nothing without a record or while the lock is set.
void AppLogicCenter::SaveLogicLocalData() {
  LogicState& state = State();
  if (!state.logicLocalData || state.isTriggerLock) return;
  VariableDict& persistent = state.logicLocalData->permanentVariableDict;
  // The names are collected first so that the dictionary is not written to while it is being
  // walked through.
  std::vector<std::string> names;
  names.reserve(persistent.size());
  for (const auto& entry : persistent) names.push_back(entry.first);
  // Values are stored as GetValue formats them, so a number such as 0.1234567891 is kept as
  // "0.1234568".
  for (const std::string& name : names) persistent.insert_or_assign(name, GetValue(name));
  state.logicLocalData->updatedTime = Engine::DateTime::Now();
  state.logicLocalData->SaveData();
}

void AppLogicCenter::SendLogicLocalDataToServer() {
  const LogicState& state = State();
  if (state.isTriggerLock) return;
  const DataContainer& data = DataContainer::instance();
  // Without registration data the code is empty. The request is still handed on, but the callback
  // below then stays silent.
  const std::string deviceCode = data.registryData ? data.registryData->registrationCode : std::string();
  APICommunicationService::SendVariable(
      APICommunicationService::GetUrl_DeviceVariable(APICommunicationService::GetRootUrl()), deviceCode,
      state.logicLocalData.get(), {},
      [hasDeviceCode = !deviceCode.empty()](int, const std::string&, const std::string&, const std::string&) {
        if (!hasDeviceCode) return;
        DataContainer::instance().AddUserMessage(ZemkoLib::LocalizeReader::GetString("Error_Internet_Variable_NotSend"));
      });
}

// Removes the persistent variables and drops the record from memory. Variables that are not
// persistent stay, and what the device has stored is not deleted here.
void AppLogicCenter::ClearLogicLocalData() {
  LogicState& state = State();
  if (state.logicLocalData) {
    // The names are copied before the variables are removed, so the loop does not depend on the
    // record while it runs.
    std::vector<std::string> names;
    for (const auto& entry : state.logicLocalData->permanentVariableDict) names.push_back(entry.first);
    for (const std::string& name : names) RemoveKey(name);
  }
  state.logicLocalData.reset();
}

// Also clears the variables that are not persistent. The lock and the event's subscribers are left
// as they are, and no event is raised.
void AppLogicCenter::ClearAllValues() {
  ClearLogicLocalData();
  State().floatKeyDict.clear();
  State().stringKeyDict.clear();
}

// Refers to the live pointer, which is null before loading and after clearing, so callers need to
// check it.
const std::shared_ptr<LogicSaveData>& AppLogicCenter::logicLocalData() { return State().logicLocalData; }

const tsl::ordered_map<std::string, float>& AppLogicCenter::floatKeyDict() { return State().floatKeyDict; }

const tsl::ordered_map<std::string, std::string>& AppLogicCenter::stringKeyDict() { return State().stringKeyDict; }

// The event lives in the static state, so the reference stays valid. It carries the variable's
// name, and the listener reads the value itself.
Engine::Event<const std::string&>& AppLogicCenter::ValueChangedEvent() { return State().valueChangedEvent; }

}  // namespace Orvanta
