/*
 * Runs the localization reader, its culture lookup and the text label against small JSON tables,
 * then against the tables in the ordinary resource root. The fixture points the engine's resource
 * root at a temporary folder and drops the reader's shared instance, so a test must write its
 * tables before the first call that makes the reader load. Lookups go through static functions
 * that share one current language, which is why switching it in one step changes what later steps
 * read. The tests judge a lookup by the text returned and also by the captured log, since a miss
 * still returns a usable string.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/Resources.hpp"
#include "engine/Object.hpp"
#include "engine/TestHost.hpp"
#include "engine/ui/Widgets.hpp"
#include "foundation/localization/LocalizableText.hpp"
#include "foundation/localization/LocalizeReader.hpp"
#include "foundation/net/ResourceLoader.hpp"
#include "test_loader_support.hpp"

using Engine::LogType;
using ZemkoLib::LocalizeReader;

namespace {

// A resource root with a language list and tables written per test; the reader starts afresh.
class Localize : public ::testing::Test {
 protected:
  // The reader is shared by the whole process. Without the reset, tables loaded by an earlier test
  // would answer here, whatever the new root holds.
  void SetUp() override {
    savedRoot_ = Engine::Resources::Root();
    Engine::Resources::SetRoot(temp.path());
    LocalizeReader::ResetInstance();
  }
  // The instance is dropped again so that no later test reads texts that came from this temporary
  // folder.
  void TearDown() override {
    LocalizeReader::ResetInstance();
    Engine::Resources::SetRoot(savedRoot_);
  }
  void Write(const std::string& name, const std::string& json) {
    OrvantaTest::WriteFile(temp.path() / "Localization" / (name + ".json"), json);
  }
  // The tables differ where the tests need it: Only_Default and the Menu group exist in en-US
  // alone, OK has its own text in de-DE, and Echo has a text equal to its key in both.
  void WriteStandardTables() {
    Write("LocalizationList", R"({"availableLanCodeList": ["en-US", "de-DE", "fr-FR"]})");
    Write("en-US", R"({"baseText": {"OK": "OK", "Only_Default": "Default text", "Size": "Size: {0} MB of {1}",
                       "Echo": "Echo"},
                       "extraText": {"Menu": {"Play": "Play"}}})");
    Write("de-DE", R"({"baseText": {"OK": "Gut", "Size": "Größe: {0} MB von {1}", "Echo": "Echo"}})");
    Write("fr-FR", R"({"baseText": {"OK": "Bien",)");  // cut off
  }

  // Built before SetUp and destroyed after TearDown, so the root has already been set back when
  // the folder object goes away.
  OrvantaTest::TempFolder temp;
  OrvantaTest::LogCapture log;

 private:
  std::filesystem::path savedRoot_;
};

struct ListCase {
  const char* name;
  std::optional<std::string> list;  // the list resource; nothing: none
  const char* expectedDefault;
};

class LocalizeList : public Localize, public ::testing::WithParamInterface<ListCase> {};

TEST_P(LocalizeList, DefaultAndCurrentLanguageComeFromTheFirstListedCode) {
  // The NoList case skips this write, so the reader finds no list resource at all.
  if (GetParam().list) Write("LocalizationList", *GetParam().list);
  Write("en-US", R"({"baseText": {"Hello": "Hello"}})");
  Write("de-DE", R"({"baseText": {"Hello": "Hallo"}})");
  LocalizeReader& reader = LocalizeReader::instance();
  // No language was chosen before this first access, so the warning is expected even when the list
  // is valid.
  EXPECT_EQ(log.Count(LogType::Warning, "Localization not initialized. Will use DEFAULT_COUNTRY_CODE to init."), 1);
  EXPECT_EQ(LocalizeReader::DEFAULT_COUNTRY_CODE(), GetParam().expectedDefault);
  // Addresses are compared: before any switch, the current and the default language are one
  // container, not two equal copies.
  EXPECT_EQ(&reader.usedLanguageContainer(), &reader.defaultLanguageContainer());
  EXPECT_EQ(reader.usedLanguageContainer().countryCode(), GetParam().expectedDefault);
  // The code alone would not show that a table was loaded; Hallo or Hello proves which file was
  // read.
  EXPECT_EQ(LocalizeReader::GetString("Hello"), std::string(GetParam().expectedDefault) == "de-DE" ? "Hallo" : "Hello");
}

// MalformedList names de-DE as a plain string where an array belongs. The expected en-US shows
// that such a string is not taken as a list of one.
INSTANTIATE_TEST_SUITE_P(
    Lists, LocalizeList,
    ::testing::Values(ListCase{"GermanFirst", R"({"availableLanCodeList": ["de-DE", "en-US"]})", "de-DE"},
                      ListCase{"NoList", std::nullopt, "en-US"},
                      ListCase{"EmptyList", R"({"availableLanCodeList": []})", "en-US"},
                      ListCase{"MalformedList", R"({"availableLanCodeList": "de-DE"})", "en-US"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Localize, MissingKeysFallBackToTheDefaultLanguageThenToTheKey) {
  WriteStandardTables();
  LocalizeReader::SwitchLanguage("de-DE");
  // Drops what initialization and the switch logged, so the exact counts below cover the lookups
  // alone.
  log.lines.clear();

  EXPECT_EQ(LocalizeReader::GetString("OK"), "Gut");
  EXPECT_TRUE(log.lines.empty());

  // The miss in de-DE costs one error, then en-US supplies the text without adding a line.
  EXPECT_EQ(LocalizeReader::GetString("Only_Default"), "Default text");
  EXPECT_EQ(log.Count(LogType::Error, "LocalizeTableContainer GetString key not found. code=de-DE key=Only_Default"), 1);
  EXPECT_EQ(log.lines.size(), 1u);

  log.lines.clear();
  // Neither table knows this key, so each logs its own miss and the caller gets the key back as
  // the text.
  EXPECT_EQ(LocalizeReader::GetString("Nowhere"), "Nowhere");
  EXPECT_EQ(log.Count(LogType::Error, "LocalizeTableContainer GetString key not found. code=de-DE key=Nowhere"), 1);
  EXPECT_EQ(log.Count(LogType::Error, "LocalizeTableContainer GetString key not found. code=en-US key=Nowhere"), 1);

  log.lines.clear();
  // Both tables hold Echo, so neither can report a miss, and the log stays empty even if the
  // default table is asked as well.
  EXPECT_EQ(LocalizeReader::GetString("Echo"), "Echo") << "a text equal to its key is looked up again";
  EXPECT_TRUE(log.lines.empty());

  LocalizeReader::SwitchToDefaultLanguage();
  EXPECT_EQ(LocalizeReader::GetString("OK"), "OK");
}

TEST_F(Localize, PlaceholdersAreFilledOnlyWhenArgumentsAreGiven) {
  WriteStandardTables();
  // A call without arguments returns the stored text with its braces untouched. With 120 and Tour,
  // {0} and {1} are replaced by position; with the single argument 7, {1} has no partner and stays
  // as written.
  EXPECT_EQ(LocalizeReader::GetString("Size"), "Size: {0} MB of {1}");
  EXPECT_EQ(LocalizeReader::GetString("Size", 120, "Tour"), "Size: 120 MB of Tour");
  EXPECT_EQ(LocalizeReader::GetString("Size", std::vector<std::string>{"7"}), "Size: 7 MB of {1}");
  LocalizeReader::SwitchLanguage("de-DE");
  EXPECT_EQ(LocalizeReader::GetString("Size", 3, "Rundgang"), "Größe: 3 MB von Rundgang");
}

TEST_F(Localize, MalformedOrMissingTableIsLoggedAndSkipped) {
  WriteStandardTables();
  // Forces initialization first, so its log lines are gone before the broken table is loaded.
  LocalizeReader::instance();
  log.lines.clear();
  LocalizeReader::SwitchLanguage("fr-FR");
  // The cut-off JSON yields two errors: the loader rejects the resource and the table container
  // reports its country code.
  EXPECT_EQ(log.Count(LogType::Error, "LocalizeTableContainer Load String table failed!! countryCode=fr-FR"), 1);
  EXPECT_EQ(log.CountContaining(LogType::Error, "ResourceLoader: resource is not a valid"), 1);
  EXPECT_EQ(LocalizeReader::GetString("OK"), "OK") << "the default table answers";

  LocalizeReader::SwitchLanguage("xx-XX");
  EXPECT_EQ(log.Count(LogType::Error, "LocalizeTableContainer Load String table failed!! countryCode=xx-XX"), 1);
  // This text differs from its key, so the default table must have answered; a key handed back
  // would read Only_Default.
  EXPECT_EQ(LocalizeReader::GetString("Only_Default"), "Default text");
}

TEST_F(Localize, ExtraTablesAreLookedUpByGroup) {
  WriteStandardTables();
  EXPECT_EQ(LocalizeReader::GetStringExtra("Menu", "Play"), "Play");
  log.lines.clear();
  // The group is missing, so the Play returned here is the key itself. No language was switched,
  // hence the doubled error counts here and for the missing key below.
  EXPECT_EQ(LocalizeReader::GetStringExtra("Nope", "Play"), "Play");
  EXPECT_EQ(log.Count(LogType::Error, "LocalizeTableContainer GetStringExtra groupName not found. code=en-US groupName=Nope"),
            2) << "current and default table are the same one, consulted twice";
  log.lines.clear();
  EXPECT_EQ(LocalizeReader::GetStringExtra("Menu", "Stop"), "Stop");
  EXPECT_EQ(log.Count(LogType::Error, "LocalizeTableContainer GetStringExtra key not found. code=en-US key=Stop group=Menu"), 2);
}

struct LocalizableCase {
  const char* name;
  const char* key;
  const char* assetName;
  const char* format;
  const char* expected;
};

class LocalizableTextShows : public Localize, public ::testing::WithParamInterface<LocalizableCase> {};

TEST_P(LocalizableTextShows, TheTranslationOfItsKeyOnItsFirstFrame) {
  WriteStandardTables();
  LocalizeReader::SwitchLanguage("de-DE");
  Engine::TestHost host(60.0);
  Engine::GameObject* go = Engine::GameObject::Create("label");
  // The object stays inactive while the fields are filled in, so the label does not become active
  // with a key still unset.
  go->SetActive(false);
  auto* text = go->AddComponent<Engine::UI::Text>();
  text->text = "before";
  auto* label = go->AddComponent<ZemkoLib::LocalizableText>();
  label->translateKey = GetParam().key;
  label->assetName = GetParam().assetName;
  label->format = GetParam().format;
  go->SetActive(true);
  // On activation the label already knows the text component beside it, but the shown text changes
  // only with the first frame.
  EXPECT_EQ(label->text(), text);
  EXPECT_EQ(text->text, "before");
  host.Step();
  EXPECT_EQ(text->text, GetParam().expected);
}

// Every case runs with de-DE as the current language. OK comes straight from that table,
// Only_Default falls back to en-US, and a format such as "[ {0} ]" receives the finished
// translation as its argument.
INSTANTIATE_TEST_SUITE_P(
    Keys, LocalizableTextShows,
    ::testing::Values(LocalizableCase{"CurrentLanguage", "OK", "", "", "Gut"},
                      LocalizableCase{"DefaultLanguageFallback", "Only_Default", "", "", "Default text"},
                      LocalizableCase{"Formatted", "OK", "", "[ {0} ]", "[ Gut ]"},
                      LocalizableCase{"PlaceholdersStayWithoutArguments", "Size", "", "", "Größe: {0} MB von {1}"},
                      LocalizableCase{"ExtraTableGroup", "Play", "Menu", "", "Play"},
                      LocalizableCase{"MissingKeyShowsTheKey", "Nope", "", "", "Nope"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Localize, CultureFollowsTheCurrentLanguage) {
  WriteStandardTables();
  EXPECT_EQ(LocalizeReader::GetCultureInfo().name, "en-US");
  EXPECT_EQ(LocalizeReader::GetCultureInfo().decimalSeparator, '.');
  LocalizeReader::SwitchLanguage("de-DE");
  const ZemkoLib::CultureInfo german = LocalizeReader::GetCultureInfo();
  EXPECT_EQ(german.name, "de-DE");
  EXPECT_EQ(german.decimalSeparator, ',');
  EXPECT_EQ(german.groupSeparator, ".");
  EXPECT_EQ(german.shortDatePattern, "dd.MM.yyyy");
  // FromName works from the name alone, without the reader. The region counts: de-CH groups digits
  // with an apostrophe where de-DE uses a dot, and an unknown name still yields a culture with a
  // point as decimal separator.
  EXPECT_EQ(ZemkoLib::CultureInfo::FromName("en-GB").shortDatePattern, "dd/MM/yyyy");
  EXPECT_EQ(ZemkoLib::CultureInfo::FromName("de-CH").groupSeparator, "'");
  EXPECT_EQ(ZemkoLib::CultureInfo::FromName("xx-XX").decimalSeparator, '.');
  EXPECT_EQ(ZemkoLib::CultureInfo::FromName("english").shortDatePattern, "MM/dd/yyyy") << "no prefix match inside a word";
}

// This test does not use the fixture, so the resource root is left as it is. The reset at the
// start makes the reader load from that root instead of keeping an earlier test's tables.
TEST(LocalizeShippedTables, EveryLanguageLoadsAndHoldsTheKeysTheAppShows) {
  LocalizeReader::ResetInstance();
  OrvantaTest::LogCapture log;
  const auto list = ZemkoLib::ResourceLoader<ZemkoLib::LocalizationAvailableList>::Create(
                        "Localization/LocalizationList", nullptr)->loadedData();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->availableLanCodeList.front(), "en-US");
  const std::vector<std::string> keys = {
      "Error_General", "UserMessage_OfflineMode", "App_Quit_Notify", "Error_Storage_Minimal_NotEnough",
      "UserMessage_OfflineMode_ProjectLibrary", "Error_Internet_API_Retrieve_Fail", "OK", "Cancel", "Back",
      "Try_Again", "Close_App", "Language_Name", "Menu_Download", "Menu_Streaming", "Error_Storage_NotEnough",
      "Error_Internet_General", "Error_Internet_FileDownload_Fail", "Error_Internet_NotAvailable_MissingContent",
      "Error_Internet_Variable_NotSend", "MultiHubSelector_EmptyList_Tip", "PrepareScene_DownloadFile_Notify",
      "PrepareScene_DownloadFile_Notify_WithStreaming", "PrepareScene_DownloadFile_Size",
      "PrepareScene_DownloadFile_Size_Calculating"};
  for (const auto& code : list->availableLanCodeList) {
    LocalizeReader::SwitchLanguage(code);
    // The results are ignored on purpose: a key missing from one language would be hidden by the
    // fallback text, but its miss is logged as an error and caught after the loop.
    for (const auto& key : keys) LocalizeReader::GetString(key);
    EXPECT_EQ(LocalizeReader::GetString("PrepareScene_DownloadFile_Size", 5).find("{0}"), std::string::npos) << code;
  }
  // Warnings are let through, such as the one for starting without a chosen language; an error
  // from loading or from a lookup fails the test and prints its line.
  for (const auto& [type, line] : log.lines) EXPECT_NE(type, LogType::Error) << line;
  LocalizeReader::ResetInstance();
}

}  // namespace
