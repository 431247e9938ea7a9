// Keyword cleaning, word lists, dictionary rewrites and the JSGF grammar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "voice/VoiceProcessorAndroid.hpp"

namespace {

using QuendalVoiceRecognise::KeywordPair;
using QuendalVoiceRecognise::VoiceProcessorAndroid;

// Keeps only the pairs and ignores the returned list of cleaned texts, which the table test below
// checks separately.
std::vector<KeywordPair> Clean(const std::vector<std::string>& keywords) {
  std::vector<KeywordPair> pairs;
  VoiceProcessorAndroid::GetCleanedKeywords(keywords, pairs);
  return pairs;
}

// Cuts off the fixed header and the closing semicolon, so the tables need to spell out only the
// part that varies. A wrong header is reported with the whole grammar, but the cut is still made.
std::string Body(const std::vector<KeywordPair>& pairs, int maxGroups = 3) {
  const std::string g = VoiceProcessorAndroid::CreateGrammar(pairs, maxGroups);
  const std::string head = "#JSGF V1.0;grammar keywords;public <keywords> =";
  EXPECT_EQ(g.rfind(head, 0), 0u) << g;
  EXPECT_EQ(g.back(), ';') << g;
  return g.substr(head.size(), g.size() - head.size() - 1);
}

struct CleanCase {
  const char* name;
  std::string keyword;
  std::string cleaned;  // empty: dropped
};

class KeywordCleaning : public testing::TestWithParam<CleanCase> {};

TEST_P(KeywordCleaning, CleansToLowerCaseWords) {
  const CleanCase& c = GetParam();
  std::vector<KeywordPair> pairs;
  // The cleaned texts come back twice, as the return value and inside the pairs. Both are checked,
  // and a keyword with nothing left must add to neither.
  const auto cleaned = VoiceProcessorAndroid::GetCleanedKeywords({c.keyword}, pairs);
  if (c.cleaned.empty()) {
    EXPECT_TRUE(cleaned.empty());
    EXPECT_TRUE(pairs.empty());
    return;
  }
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(cleaned, std::vector<std::string>{c.cleaned});
  // The original spelling is kept unchanged beside the cleaned one, because a match is reported in
  // the caller's own words.
  EXPECT_EQ(pairs[0].originalKeyword, c.keyword);
  EXPECT_EQ(pairs[0].modifiedKeyword, c.cleaned);
}

// A hyphen separates words, while other punctuation, digits and symbols vanish: "Don't stop-me
// now!" becomes four words. Only the straight apostrophe survives, so the curly one gives "dont".
// The invalid bytes stand in a literal of their own because a hex escape would otherwise swallow
// the "cd" after it.
INSTANTIATE_TEST_SUITE_P(
    Table, KeywordCleaning,
    testing::Values(CleanCase{"ApostropheKeptHyphenSplits", "Don't stop-me now!", "don't stop me now"},
                    CleanCase{"DigitsDropped", "Track 2", "track"},
                    CleanCase{"DigitsAndPunctuationOnly", "12 - 3!?", ""},
                    CleanCase{"WhiteSpaceOnly", " \t\n ", ""},
                    CleanCase{"Empty", "", ""},
                    CleanCase{"SpaceRunsBecomeOne", "  Open \t the\n\nmain   menu ", "open the main menu"},
                    CleanCase{"SymbolsDropped", "$5 + cheese = <happy> | ^~", "cheese happy"},
                    CleanCase{"NonAsciiLettersLowered", "ÄPFEL Über", "äpfel über"},
                    CleanCase{"UnicodePunctuationAndDigits", "«Hallo» — Welt… ٣", "hallo welt"},
                    CleanCase{"CurlyApostropheIsPunctuation", "Don’t", "dont"},
                    CleanCase{"InvalidUtf8Dropped", std::string("ab\xff\xfe" "cd"), "abcd"},
                    CleanCase{"EmojiDropped", "go \xF0\x9F\x98\x80 now", "go now"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeywordText, StripPunctuationKeepsExceptionsAndEmptyText) {
  EXPECT_EQ(VoiceProcessorAndroid::StripPunctuation("", {}), "");
  // The apostrophe is kept only because it is passed as an exception; the next line shows it
  // dropped without one.
  EXPECT_EQ(VoiceProcessorAndroid::StripPunctuation("rock'n'roll!", {U'\''}), "rock'n'roll");
  EXPECT_EQ(VoiceProcessorAndroid::StripPunctuation("rock'n'roll!", {}), "rocknroll");
  // Hyphens turn into spaces and a run of them into a single one, so "b--c" does not gain an empty
  // word.
  EXPECT_EQ(VoiceProcessorAndroid::StripPunctuation("a-b--c", {}), "a b c");
}

TEST(KeywordText, PairSplitsItsCleanedKeyword) {
  EXPECT_EQ(KeywordPair("X", "a b").wordArray, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(KeywordPair("X", "").wordArray.empty());
  // A word list that is passed in wins over splitting the cleaned keyword.
  EXPECT_EQ(KeywordPair("X", "a b", std::vector<std::string>{"z"}).wordArray, std::vector<std::string>{"z"});
}

TEST(KeywordText, WordsAreDistinctInFirstSeenOrder) {
  // The first keyword gives yes and no, the second adds only way, the third only maybe.
  const auto pairs = Clean({"Yes no", "No way", "way yes maybe"});
  EXPECT_EQ(VoiceProcessorAndroid::GetWordsArray(pairs), (std::vector<std::string>{"yes", "no", "way", "maybe"}));
}

TEST(KeywordText, MissingWordIsReplacedAsAWholeWordOnly) {
  auto pairs = Clean({"no way", "north no", "nope", "'tis no"});
  // "standard" is the filler put in place of a word that has to go. "north" and "nope" also
  // contain "no" but keep their text, because only whole words count.
  VoiceProcessorAndroid::RemoveWordFromKeywords("no", pairs);
  EXPECT_EQ(pairs[0].modifiedKeyword, "standard way");
  EXPECT_EQ(pairs[1].modifiedKeyword, "north standard");
  EXPECT_EQ(pairs[2].modifiedKeyword, "nope");
  EXPECT_EQ(pairs[0].wordArray, (std::vector<std::string>{"no", "way"}));  // not updated
  VoiceProcessorAndroid::RemoveWordFromKeywords("'tis", pairs);
  // Both words of this pair are fillers by now: the first call turned "'tis no" into "'tis
  // standard", the second replaced the rest.
  EXPECT_EQ(pairs[3].modifiedKeyword, "standard standard");
  // An empty word must change nothing; taken as a search text it would match everywhere.
  VoiceProcessorAndroid::RemoveWordFromKeywords("", pairs);
  EXPECT_EQ(pairs[2].modifiedKeyword, "nope");
}

TEST(KeywordText, MissingPartOfAContractionLeavesTheContraction) {
  auto pairs = Clean({"don't go"});
  // The apostrophe counts as part of the word. With a plain letter boundary the result would be
  // "standard't go".
  VoiceProcessorAndroid::RemoveWordFromKeywords("don", pairs);
  EXPECT_EQ(pairs[0].modifiedKeyword, "don't go");
}

struct GrammarCase {
  const char* name;
  std::vector<std::string> keywords;
  // Not a strict limit on the parts of the result: with 1, a word of more than ten letters can
  // still push the rest of its keyword into a second part. Zero works like 1.
  int maxGroups;
  std::string body;
};

class Grammar : public testing::TestWithParam<GrammarCase> {};

TEST_P(Grammar, BuildsTheRounds) {
  const GrammarCase& c = GetParam();
  EXPECT_EQ(Body(Clean(c.keywords), c.maxGroups), c.body);
}

// In the expected texts the round brackets must be spoken and the square ones are optional, as
// JSGF defines them. "Good morning everybody" beside "Hello" first gives one word each, then the
// remaining two words together. Ten letters do not end a group: "abcdefgh'ij" has eleven
// characters but counts as ten. "no" is skipped after "north", yet both stay when "no" comes
// first.
INSTANTIATE_TEST_SUITE_P(
    Table, Grammar,
    testing::Values(
        GrammarCase{"ThreeKeywords", {"Yes", "No way", "Paris France"}, 3,
                    " (standard | yes | no | paris) [standard | way | france]"},
        GrammarCase{"OneKeywordAllAtOnce", {"Open the main menu"}, 3, " (standard | open the main menu)"},
        GrammarCase{"LongAndShort", {"Good morning everybody", "Hello"}, 3,
                    " (standard | good | hello) [standard | morning everybody]"},
        GrammarCase{"NoKeyword", {}, 3, "(standard)"},
        GrammarCase{"AllCleanToNothing", {"123", "!!", " "}, 3, "(standard)"},
        GrammarCase{"PrefixFirstBothKept", {"no", "north"}, 3, " (standard | no | north)"},
        GrammarCase{"PrefixSecondSkipped", {"north", "no"}, 3, " (standard | north)"},
        GrammarCase{"OneGroupTakesAllWords", {"one two three", "four five"}, 1,
                    " (standard | one two three | four five)"},
        GrammarCase{"LongWordEndsGroupEarly", {"extraordinary tale here", "a b c"}, 1,
                    " (standard | extraordinary | a b c) [standard | tale here]"},
        GrammarCase{"TenLettersDoNotEndGroup", {"abcdefghij tale", "a b"}, 1, " (standard | abcdefghij tale | a b)"},
        GrammarCase{"ApostrophesNotCounted", {"abcdefgh'ij tale", "a b"}, 1,
                    " (standard | abcdefgh'ij tale | a b)"},
        GrammarCase{"LongWordAloneDoesNotEndGroup", {"extraordinary tale"}, 1, " (standard | extraordinary tale)"},
        GrammarCase{"DuplicateSegmentsOnce", {"yes", "Yes!", "YES"}, 3, " (standard | yes)"},
        GrammarCase{"ZeroGroupsMeansOne", {"a b", "c d"}, 0, " (standard | a b | c d)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Grammar, RewrittenWordAddsTheFillerAlternative) {
  auto pairs = Clean({"zyxwv", "yes"});
  VoiceProcessorAndroid::RemoveWordFromKeywords("zyxwv", pairs);
  EXPECT_EQ(pairs[0].modifiedKeyword, "standard");
  // The filler stands twice because the leading one is fixed and the second comes from the
  // rewritten keyword. This also shows that the grammar uses the modified text, since the word
  // array would still hold the old word.
  EXPECT_EQ(Body(pairs), " (standard | standard | yes)");
}

TEST(Grammar, IsOneLineWithoutLineBreaks) {
  // The line breaks inside the keywords are white space to the cleaning step and have become
  // spaces before the grammar is built.
  const std::string g = VoiceProcessorAndroid::CreateGrammar(Clean({"a\nb", "c\r\nd"}), 3);
  EXPECT_EQ(g.find('\n'), std::string::npos);
  EXPECT_EQ(g.find('\r'), std::string::npos);
}

TEST(Matching, FirstPairWhoseCleanedKeywordOccursWins) {
  const auto noFirst = Clean({"No", "North"});
  // "no" occurs inside "north", so the pair listed first wins although a later one fits exactly.
  // The order of the keywords therefore decides between overlapping ones, and the result is the
  // original spelling.
  EXPECT_EQ(VoiceProcessorAndroid::GetBestMatch("north", noFirst), "No");
  const auto northFirst = Clean({"North", "No"});
  EXPECT_EQ(VoiceProcessorAndroid::GetBestMatch("north", northFirst), "North");
  // Hearing only the filler is no match, so the caller gets an empty result instead of some
  // keyword.
  EXPECT_EQ(VoiceProcessorAndroid::GetBestMatch("standard", northFirst), std::nullopt);
  EXPECT_EQ(VoiceProcessorAndroid::GetBestMatch("NORTH", northFirst), std::nullopt);  // case-sensitive
}

}  // namespace
