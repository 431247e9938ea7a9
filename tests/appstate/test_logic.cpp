// The logic store: operators, comparisons, the lock, and persistent variables saved to
// "LogicSaveData.json" and sent to the content server.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "appstate/AppLogicCenter.hpp"
#include "tests/appstate/test_api_fixture.hpp"

namespace {

using Orvanta::AppLogicCenter;
using Orvanta::Tools::Fault;

// Tells which of the store's two dictionaries holds a name, or that neither does.
enum class Kind { None, Number, Text };

// Looks in the number dictionary first, so a name present in both would be reported as a number.
Kind KindOf(const std::string& name) {
  if (AppLogicCenter::floatKeyDict().contains(name)) return Kind::Number;
  if (AppLogicCenter::stringKeyDict().contains(name)) return Kind::Text;
  return Kind::None;
}

// Kind::None adds nothing, which is how a case describes a missing variable. For a number the
// parse result is dereferenced unchecked, so the case has to supply text that ParseNumber accepts.
void AddVariable(const std::string& name, Kind kind, const std::string& value) {
  if (kind == Kind::Number) AppLogicCenter::AddKeyFloat(name, *AppLogicCenter::ParseNumber(value));
  if (kind == Kind::Text) AppLogicCenter::AddKeyString(name, value);
}

class LogicStore : public OrvantaApiTest::ServerFixture {
 protected:
  // The store is static and shared by all tests, so it is emptied and unlocked first. Subscribing
  // comes last, so that the clearing cannot leave names in the list of changes.
  void SetUp() override {
    ServerFixture::SetUp();
    AppLogicCenter::ClearAllValues();
    AppLogicCenter::SetLock(false);
    token_ = AppLogicCenter::ValueChangedEvent().Subscribe([this](const std::string& name) { changed.push_back(name); });
  }
  // The subscriber refers to this fixture and is taken off before the store is changed again. The
  // lock is released too, in case a test ended while holding it.
  void TearDown() override {
    AppLogicCenter::ValueChangedEvent().Unsubscribe(token_);
    AppLogicCenter::SetLock(false);
    AppLogicCenter::ClearAllValues();
    ServerFixture::TearDown();
  }

  std::filesystem::path SaveFile() const { return Orvanta::LogicSaveData().filePath(); }
  // The saved record, read back from disk.
  nlohmann::json SavedRecord() const {
    // Saving may still be pending when a setter returns. Without the flush the file could be
    // missing or hold the previous state.
    ZemkoLib::FileManager::Flush();
    return nlohmann::json::parse(OrvantaApiTest::ReadText(SaveFile()));
  }
  // Counts the variable posts in the server's request list afresh on each call. Requests answered
  // with an injected error count as well, which the failed-send test relies on.
  std::size_t VariableWrites() const {
    std::size_t writes = 0;
    for (const auto& request : server->Requests())
      if (request.method == "POST" && request.path == "/api/device/variables") ++writes;
    return writes;
  }
  // A registered device whose persistent variables came from the server.
  std::string LoadServerVariables(const AppLogicCenter::VariableDict& variables) {
    // The device code is installed before the values are loaded, so later changes are sent for
    // this device. The code is returned to let a test look up what the server stored.
    const std::string code = server->CreateDevice();
    Orvanta::DataContainer::instance().SetRegistryCode(code);
    AppLogicCenter::LoadLogicExternData(&variables, Engine::DateTime::UtcNow());
    return code;
  }
  // Returns as soon as at least this many writes have arrived, so it cannot show that there were
  // no more. Tests that need an exact number call Settle() afterwards and count again.
  bool WaitForVariableWrites(std::size_t writes) {
    return FinishWhen([&] { return VariableWrites() >= writes; });
  }

  // Names in the order in which their change events arrived; a name changed twice appears twice.
  std::vector<std::string> changed;

 private:
  Engine::EventToken token_ = 0;
};

// ---- operators ----

struct SetValueCase {
  const char* name;
  Kind initialKind;
  const char* initial;
  const char* oper;
  const char* operValue;
  Kind expectedKind;
  const char* expectedValue;  // GetValue afterwards
  bool raisesEvent;
};

// Combines the store fixture with the table of cases, so each case starts with an empty, unlocked
// store.
class LogicSetValue : public LogicStore, public ::testing::WithParamInterface<SetValueCase> {};

// Checks three results of one call: the dictionary the variable ends up in, its printed value, and
// whether the event was raised.
TEST_P(LogicSetValue, AppliesTheOperator) {
  const SetValueCase& c = GetParam();
  AddVariable("v", c.initialKind, c.initial);
  AppLogicCenter::SetValue("v", c.oper, c.operValue);
  EXPECT_EQ(KindOf("v"), c.expectedKind);
  EXPECT_EQ(AppLogicCenter::GetValue("v"), c.expectedValue);
  EXPECT_EQ(changed, c.raisesEvent ? std::vector<std::string>{"v"} : std::vector<std::string>{});
}

// A number applied to a text variable turns it into a number counted from zero, so "a" -= 2 gives
// -2. Text can be assigned to a number but not added. Assigning the same value still raises the
// event, and an unknown operator or a missing name does not. 12345678 is printed with seven
// digits, rounded to 1.234568E+07.
INSTANTIATE_TEST_SUITE_P(
    Operators, LogicSetValue,
    ::testing::Values(SetValueCase{"Add", Kind::Number, "1", "+=", "2", Kind::Number, "3", true},
                      SetValueCase{"Subtract", Kind::Number, "1", "-=", "2.5", Kind::Number, "-1.5", true},
                      SetValueCase{"Assign", Kind::Number, "1", "=", "4", Kind::Number, "4", true},
                      SetValueCase{"AssignSameValue", Kind::Number, "4", "=", "4", Kind::Number, "4", true},
                      SetValueCase{"UnknownOperator", Kind::Number, "1", "*=", "2", Kind::Number, "1", false},
                      SetValueCase{"MissingNameCreatesNothing", Kind::None, "", "+=", "2", Kind::None, "", false},
                      SetValueCase{"TextAssignedNumber", Kind::Text, "a", "=", "5", Kind::Number, "5", true},
                      SetValueCase{"TextAddedNumber", Kind::Text, "a", "+=", "2", Kind::Number, "2", true},
                      SetValueCase{"TextSubtractedNumber", Kind::Text, "a", "-=", "2", Kind::Number, "-2", true},
                      SetValueCase{"NumberAssignedText", Kind::Number, "1", "=", "hello", Kind::Text, "hello", true},
                      SetValueCase{"NumberAddedText", Kind::Number, "1", "+=", "hello", Kind::Number, "1", false},
                      SetValueCase{"TextAssignedText", Kind::Text, "a", "=", "b", Kind::Text, "b", true},
                      SetValueCase{"MissingNameText", Kind::None, "", "=", "b", Kind::None, "", false},
                      SetValueCase{"GroupedDecimal", Kind::Number, "0", "=", " 1,000.5 ", Kind::Number, "1000.5", true},
                      SetValueCase{"SevenDigits", Kind::Number, "0", "=", "12345678", Kind::Number, "1.234568E+07",
                                   true}),
    [](const auto& info) { return std::string(info.param.name); });

// Adding text to a number is ignored silently: there is no event, as the table above shows, and no
// log line either. The log is captured after the variable is created so that just SetValue is
// observed.
TEST_F(LogicStore, NumberAddedTextLogsNothing) {
  AppLogicCenter::AddKeyFloat("v", 1);
  OrvantaApiTest::LogLines log;
  AppLogicCenter::SetValue("v", "+=", "hello");
  EXPECT_TRUE(log.lines.empty());
}

// ---- comparisons ----

struct ConditionCase {
  const char* name;
  Kind kind;
  const char* value;
  const char* oper;
  const char* target;
  bool expected;
};

class LogicCondition : public LogicStore, public ::testing::WithParamInterface<ConditionCase> {};

TEST_P(LogicCondition, Compares) {
  const ConditionCase& c = GetParam();
  AddVariable("v", c.kind, c.value);
  EXPECT_EQ(AppLogicCenter::IsConditionTrue("v", c.oper, c.target), c.expected);
  // The overload taking a token has to give the same answer as the one taking three strings.
  EXPECT_EQ(AppLogicCenter::IsConditionTrue(Orvanta::LogicConditionTokenModel{"v", c.oper, c.target}), c.expected);
}

// Equality allows a relative difference of a millionth: 1000000 and 1000000.5 differ by 0.5 where
// about 1 is allowed, but 1 and 1.00001 differ by ten times the allowance. Ordering has no
// tolerance, so >= is false for a pair that == accepts. Text supports just ==, and mixed kinds or
// a missing variable give false.
INSTANTIATE_TEST_SUITE_P(
    Comparisons, LogicCondition,
    ::testing::Values(ConditionCase{"Equal", Kind::Number, "3", "==", "3", true},
                      ConditionCase{"NotEqual", Kind::Number, "3", "!=", "3", false},
                      ConditionCase{"Greater", Kind::Number, "3", ">", "2", true},
                      ConditionCase{"Less", Kind::Number, "3", "<", "2", false},
                      ConditionCase{"GreaterOrEqual", Kind::Number, "3", ">=", "3", true},
                      ConditionCase{"LessOrEqual", Kind::Number, "3", "<=", "2.9", false},
                      ConditionCase{"EqualWithinAMillionth", Kind::Number, "1000000", "==", "1000000.5", true},
                      ConditionCase{"NotEqualWithinAMillionth", Kind::Number, "1000000", "!=", "1000000.5", false},
                      ConditionCase{"OrderingIsExact", Kind::Number, "1000000", ">=", "1000000.5", false},
                      ConditionCase{"EqualBeyondAMillionth", Kind::Number, "1", "==", "1.00001", false},
                      ConditionCase{"BlanksAroundOperator", Kind::Number, "3", "  >=  ", "3", true},
                      ConditionCase{"AssignmentIsNoComparison", Kind::Number, "3", "=", "3", false},
                      ConditionCase{"ArrowIsNoComparison", Kind::Number, "3", "=>", "3", false},
                      ConditionCase{"EmptyOperator", Kind::Number, "3", "", "3", false},
                      ConditionCase{"TextEqual", Kind::Text, "gold", "==", "gold", true},
                      ConditionCase{"TextIsCaseSensitive", Kind::Text, "gold", "==", "Gold", false},
                      ConditionCase{"TextNotEqualIsNeverTrue", Kind::Text, "gold", "!=", "silver", false},
                      ConditionCase{"TextOrderingIsNeverTrue", Kind::Text, "b", ">", "a", false},
                      ConditionCase{"NumberAgainstText", Kind::Number, "5", "==", "five", false},
                      ConditionCase{"TextAgainstNumber", Kind::Text, "5", "==", "5", false},
                      ConditionCase{"MissingVariable", Kind::None, "", "==", "1", false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- numbers ----

TEST(LogicNumbers, ParseIndependentOfTheLocale) {
  struct Case {
    const char* text;
    std::optional<float> expected;
  };
  // Blanks around the number, a leading plus and grouping commas are accepted, but not a comma in
  // front or a blank inside. A value too small becomes 0, whereas 1e400 is too large and gives no
  // number.
  for (const Case& c : {Case{"1", 1.f}, Case{" -2.5e3 ", -2500.f}, Case{"+4", 4.f}, Case{"1,000", 1000.f},
                        Case{".5", 0.5f}, Case{"5.", 5.f}, Case{"1E-2", 0.01f}, Case{"1e-50", 0.f}, Case{"1e", {}},
                        Case{"abc", {}}, Case{"", {}}, Case{"   ", {}}, Case{"1 2", {}}, Case{",5", {}},
                        Case{"0x10", {}}, Case{"1e400", {}}, Case{"1.2.3", {}}, Case{"5-", {}}}) {
    EXPECT_EQ(AppLogicCenter::ParseNumber(c.text), c.expected) << '"' << c.text << '"';
    // The format check has to agree with the parser: text is correct exactly when a number comes
    // out.
    EXPECT_EQ(AppLogicCenter::IsValueCorrectFormat<float>(c.text), c.expected.has_value()) << c.text;
  }
  // Tested apart from the table because NaN compares unequal to itself, so the equality check used
  // there would fail.
  EXPECT_TRUE(std::isnan(*AppLogicCenter::ParseNumber("NaN")));
  EXPECT_TRUE(AppLogicCenter::IsValueCorrectFormat<std::string>("anything"));
  // int is not a type the store keeps, so the answer is false even for text that is a valid
  // integer.
  EXPECT_FALSE(AppLogicCenter::IsValueCorrectFormat<int>("1"));
}

TEST(LogicNumbers, PrintWithSevenSignificantDigits) {
  struct Case {
    float value;
    const char* expected;
  };
  // 1234567 just fits seven digits and stays plain, while 12345678 needs an exponent. At the small
  // end 0.0001 is still plain and 0.00001 becomes 1E-05. Negative zero loses its sign.
  for (const Case& c : {Case{12345678.f, "1.234568E+07"}, Case{1234567.f, "1234567"}, Case{0.5f, "0.5"},
                        Case{-1.5f, "-1.5"}, Case{0.1f, "0.1"}, Case{0.0001f, "0.0001"}, Case{0.00001f, "1E-05"},
                        Case{100.f, "100"}, Case{-0.f, "0"}}) {
    EXPECT_EQ(AppLogicCenter::FormatNumber(c.value), c.expected) << c.value;
  }
}

// ---- lock and persistence ----

TEST_F(LogicStore, LockSilencesEventsSavingAndSending) {
  LoadServerVariables({{"score", "5"}});
  // Loading has already saved a record. It is completed on disk and then deleted, so that a file
  // found later can only come from the change made under the lock.
  ZemkoLib::FileManager::Flush();
  std::filesystem::remove(SaveFile());

  AppLogicCenter::SetLock(true);
  AppLogicCenter::SetValue("score", "+=", "1");
  AppLogicCenter::SetLock(false);

  // The lock holds back the side effects, not the change itself: 5 + 1 gives 6. Releasing it does
  // not make up for them afterwards.
  EXPECT_EQ(AppLogicCenter::GetFloat("score"), 6.f);
  EXPECT_TRUE(changed.empty());
  // Gives a wrongly started send time to arrive, and the flush does the same for a pending save.
  // Without these two steps the checks for absence could pass too early.
  Settle();
  ZemkoLib::FileManager::Flush();
  EXPECT_FALSE(std::filesystem::exists(SaveFile()));
  EXPECT_EQ(VariableWrites(), 0u);
}

TEST_F(LogicStore, PersistentChangeIsSavedAndSentOnce) {
  const std::string code = LoadServerVariables({{"score", "5"}, {"badge", "none"}});
  // The last argument decides about persistence. With false the variable lives in the store alone.
  AppLogicCenter::AddKey("local", "1", false);
  EXPECT_EQ(VariableWrites(), 0u);  // loading sends nothing

  // Changing the local variable raises an event but sends nothing; the change of score accounts
  // for the single write expected below.
  AppLogicCenter::SetValue("local", "+=", "1");
  AppLogicCenter::SetValue("score", "+=", "2");
  ASSERT_TRUE(WaitForVariableWrites(1));
  // Waits beyond the first write so that a second one would be seen by the exact count.
  Settle();
  EXPECT_EQ(VariableWrites(), 1u);
  EXPECT_EQ(changed, (std::vector<std::string>{"local", "score"}));

  const nlohmann::json saved = SavedRecord();
  // The whole set of persistent variables is saved, including the untouched badge, and numbers are
  // stored as text. The local variable is absent.
  EXPECT_EQ(saved["permanentVariableDict"], (nlohmann::json{{"score", "7"}, {"badge", "none"}}));
  const auto stored = server->DeviceVariables(code);
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->items.size(), 2u);
  EXPECT_EQ(stored->items[0].var, "score");
  EXPECT_EQ(stored->items[0].value, "7");
  EXPECT_EQ(stored->items[1].value, "none");
}

// The unknown operator leaves the value at 5 and raises no event, yet the call still reaches the
// save and send step for a persistent variable.
TEST_F(LogicStore, UnchangedPersistentVariableIsStillSavedAndSent) {
  LoadServerVariables({{"score", "5"}});
  AppLogicCenter::SetValue("score", "*=", "2");
  EXPECT_TRUE(changed.empty());
  EXPECT_TRUE(WaitForVariableWrites(1));
  EXPECT_EQ(AppLogicCenter::GetFloat("score"), 5.f);
}

TEST_F(LogicStore, ServerValuesReplaceTheDevicesAndAreSaved) {
  // A variable of the same name that exists before loading: the server's 9 has to win over the
  // device's 1.
  AppLogicCenter::AddKey("score", "1", false);
  LoadServerVariables({{"score", "9"}, {"badge", "gold"}});

  EXPECT_EQ(AppLogicCenter::GetFloat("score"), 9.f);
  EXPECT_EQ(AppLogicCenter::GetString("badge"), "gold");
  // Loading replaces values without raising events, and the lock is found released afterwards.
  EXPECT_TRUE(changed.empty());
  EXPECT_FALSE(AppLogicCenter::isTriggerLock());
  EXPECT_EQ(SavedRecord()["permanentVariableDict"], (nlohmann::json{{"score", "9"}, {"badge", "gold"}}));
}

TEST_F(LogicStore, FailedVariablesReadStillCreatesTheRecord) {
  // A null pointer stands for variables that could not be read. The store then begins an empty
  // record, so that later persistent changes have a place to be saved.
  AppLogicCenter::LoadLogicExternData(nullptr, Engine::DateTime());
  ASSERT_TRUE(AppLogicCenter::logicLocalData());
  EXPECT_TRUE(SavedRecord()["permanentVariableDict"].empty());

  // The project's declared defaults then become persistent.
  AppLogicCenter::AddKey("score", "0", true);
  AppLogicCenter::SetValue("score", "+=", "3");
  EXPECT_EQ(SavedRecord()["permanentVariableDict"]["score"], "3");
}

TEST_F(LogicStore, FailedSendTellsTheUserOnlyWithADeviceCode) {
  // The server now answers variable writes with status 500. The first half runs without a device
  // code and the second with one, so the code alone decides whether the user hears of the failure.
  server->InjectFault("/api/device/variables", Fault::Status(500));
  const std::string notSent = Text("Error_Internet_Variable_NotSend");
  auto& data = Orvanta::DataContainer::instance();

  AppLogicCenter::LoadLogicExternData(nullptr, Engine::DateTime());
  AppLogicCenter::AddKey("score", "0", true);
  AppLogicCenter::SetValue("score", "=", "1");
  // The write is attempted even without a code. Waiting for it and then settling makes sure the
  // failure has been handled before the message queue is checked.
  ASSERT_TRUE(WaitForVariableWrites(1));
  Settle();
  EXPECT_TRUE(data.appToUserMessage.empty());

  data.SetRegistryCode(server->CreateDevice());
  AppLogicCenter::SetValue("score", "=", "2");
  ASSERT_TRUE(FinishWhen([&] { return !data.appToUserMessage.empty(); }));
  EXPECT_EQ(data.appToUserMessage, (std::deque<std::string>{notSent}));
  // A failed send does not roll the value back; the device keeps 2.
  EXPECT_EQ(AppLogicCenter::GetFloat("score"), 2.f);
}

TEST_F(LogicStore, LocalRecordIsReadUnderTheLock) {
  // The record has to be on disk before it is loaded. Its time carries an offset of one hour, so
  // 10:20:30+01:00 is expected below as 09:20:30 UTC.
  OrvantaApiTest::WriteText(SaveFile(), R"({"updatedTime": "2024-03-05T10:20:30+01:00",
                                            "permanentVariableDict": {"score": "3", "badge": "gold"}})");
  AppLogicCenter::LoadLogicLocalData();
  EXPECT_EQ(AppLogicCenter::GetFloat("score"), 3.f);
  EXPECT_EQ(AppLogicCenter::GetString("badge"), "gold");
  EXPECT_EQ(AppLogicCenter::GetLogicLocalDataUpdateTime(), *Engine::DateTime::Parse("2024-03-05T09:20:30Z"));
  // Restoring the saved values is not reported as a change, and the lock is open again for later
  // ones.
  EXPECT_TRUE(changed.empty());
  EXPECT_FALSE(AppLogicCenter::isTriggerLock());
}

TEST_F(LogicStore, ClearingDropsPersistentVariablesButKeepsTheFile) {
  LoadServerVariables({{"score", "5"}});
  AppLogicCenter::AddKey("local", "x", false);
  // Completes the save from loading, so the file exists for certain before the clearing whose
  // effect on it is checked.
  ZemkoLib::FileManager::Flush();

  // Removes score and the record in memory, while the non-persistent variable survives. The file
  // remains on disk.
  AppLogicCenter::ClearLogicLocalData();
  EXPECT_FALSE(AppLogicCenter::IsKeyExist("score"));
  EXPECT_TRUE(AppLogicCenter::IsKeyExist("local"));
  EXPECT_FALSE(AppLogicCenter::logicLocalData());
  EXPECT_TRUE(std::filesystem::exists(SaveFile()));

  // The wider clearing also takes the variable that the call above left in place.
  AppLogicCenter::ClearAllValues();
  EXPECT_FALSE(AppLogicCenter::IsKeyExist("local"));
}

}  // namespace
