// The keyword registry and its processor against the scripted recogniser: restarts after registry
// changes, one set-up for a burst of changes, the grammar file, matching and the failure paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "VoiceTestFixture.hpp"

namespace {

using QuendalVoiceRecognise::Language;
using QuendalVoiceRecognise::RecognizerScript;
using QuendalVoiceRecognise::ScriptedKeywordRecognizer;
using QuendalVoiceRecognise::VoiceProcessorAndroid;
using QuendalVoiceRecognise::VoiceRecogniseSystem;

// Checks the keyword registry and its processor without a real decoder. A test changes keywords,
// steps host frames so that the processor acts on them, and then reads the shared script_. That
// script works both ways: the test sets in it when the recogniser is ready, which words it knows,
// what it hears and which call fails, and the recognisers record their calls, their grammars and
// how many were created and are alive. Log lines and the grammar file give the remaining evidence.
// The factory is installed before a system is made, so a test that needs another one replaces it
// before MakeSystem.
class Registry : public VoiceTest::VoiceFixture {
 protected:
  void SetUp() override {
    VoiceFixture::SetUp();
    script_ = std::make_shared<RecognizerScript>();
    VoiceProcessorAndroid::SetRecognizerFactory(ScriptedKeywordRecognizer::Factory(script_));
  }
  // Compares only the start of each recorded call, because some are recorded with their argument:
  // "TestPocketSphinx" would also count "TestPocketSphinx English".
  int CountCalls(const std::string& prefix) const {
    return static_cast<int>(std::count_if(script_->calls.begin(), script_->calls.end(),
                                          [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
  }
  // A callback that records the keywords it gets.
  VoiceRecogniseSystem::KeywordCallback Record(std::vector<std::string>& into) {
    // Keeps a reference, so the vector has to live as long as the callback can still be run.
    return [&into](const std::string& k) { into.push_back(k); };
  }
  // Shared with the recognisers through the factory, so the record can still be read after a
  // recogniser has been destroyed.
  std::shared_ptr<RecognizerScript> script_;
};

TEST_F(Registry, KeywordsBeforeAProcessorAreRefused) {
  // The component is added by hand instead of through MakeSystem, so it has no processor yet.
  auto* go = Engine::GameObject::Create("VoiceRecogniseSystem");
  auto* sys = go->AddComponent<VoiceRecogniseSystem>();
  // A token of 0 means that the keyword was refused.
  EXPECT_EQ(sys->AddListeningKeywordEvent("yes", [](const std::string&) {}), 0u);
  EXPECT_EQ(log_.Containing("You need to initialize the voice recognise system before adding keywords"), 1);
  EXPECT_TRUE(sys->Keywords().empty());
}

TEST_F(Registry, SecondInstanceDestroysItselfAndTheFirstSurvivesSceneLoads) {
  auto* sys = MakeSystem();
  auto* other = Engine::GameObject::Create("Other")->AddComponent<VoiceRecogniseSystem>();
  EXPECT_EQ(VoiceRecogniseSystem::instance(), sys);
  EXPECT_TRUE(other->gameObject()->IsDestroyed());
  EXPECT_TRUE(sys->gameObject()->persistent());
}

// Both registrations fall before the first frame and so share one start. Removing one leaves the
// other callback in place: the list of keywords stays the same, yet the removal still causes a
// stop and a second, identical grammar.
TEST_F(Registry, SameKeywordTwiceStartsOnceAndRemovingOneRestartsWithTheSameKeywords) {
  auto* sys = MakeSystem();
  std::vector<std::string> a, b;
  sys->AddListeningKeywordEvent("Yes", Record(a));
  const auto tb = sys->AddListeningKeywordEvent("Yes", Record(b));
  host_.Step(3);
  ASSERT_EQ(script_->grammars.size(), 1u);
  EXPECT_EQ(script_->created, 1);
  EXPECT_TRUE(sys->voiceProcessor()->listening());

  sys->RemoveListeningKeywordEvent("Yes", tb);
  host_.Step(3);
  ASSERT_EQ(script_->grammars.size(), 2u);
  EXPECT_EQ(script_->grammars[1], script_->grammars[0]);
  EXPECT_EQ(script_->created, 1);  // the recogniser is kept and restarted
  EXPECT_EQ(CountCalls("stopRecognizer"), 1);
}

TEST_F(Registry, GrammarFileHoldsTheGrammarAndALineBreak) {
  auto* sys = MakeSystem();
  sys->AddListeningKeywordEvent("Yes", [](const std::string&) {});
  sys->AddListeningKeywordEvent("No way", [](const std::string&) {});
  sys->AddListeningKeywordEvent("Paris France", [](const std::string&) {});
  host_.Step(3);
  std::ifstream in(GrammarFile(), std::ios::binary);
  ASSERT_TRUE(in) << GrammarFile();
  std::stringstream ss;
  ss << in.rdbuf();
  // Keywords are put in lower case and split: first words go into the required group, the
  // remaining words into the optional one, and each group starts with the filler "standard". "No
  // way" therefore gives "no" on the left and "way" on the right, while "Yes" adds nothing on the
  // right.
  const std::string expected =
      "#JSGF V1.0;grammar keywords;public <keywords> = (standard | yes | no | paris) [standard | way | france];\n";
  EXPECT_EQ(ss.str(), expected);
  // Resetting the speech comes after the grammar was added and is the last recorded step of a
  // start.
  EXPECT_EQ(script_->calls.back(), "resetSpeech");
  EXPECT_EQ(CountCalls("addGrammar " + GrammarFile()), 1);
  EXPECT_EQ(log_.Containing("Initializing english decoder"), 1);
  EXPECT_EQ(log_.Containing("English decoder initialized in "), 1);
  EXPECT_EQ(log_.Containing("Recognition started in "), 1);
}

TEST_F(Registry, KeywordListIsWrittenOnePerLine) {
  auto* processor = MakeSystem()->voiceProcessor();
  // The list goes to the same file as the grammar but keeps the spelling of the keywords, and a
  // line break follows the last one too.
  ASSERT_TRUE(processor->CreateKeywordList({"Yes", "No way"}));
  std::ifstream in(GrammarFile(), std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_EQ(ss.str(), "Yes\nNo way\n");
}

TEST_F(Registry, RemovingTheLastKeywordStopsRecognition) {
  auto* sys = MakeSystem();
  const auto t = sys->AddListeningKeywordEvent("yes", [](const std::string&) {});
  host_.Step(3);
  ASSERT_EQ(script_->alive, 1);
  // With no keyword left the recogniser is released, unlike a removal that leaves keywords, where
  // it is kept and restarted.
  sys->RemoveListeningKeywordEvent("yes", t);
  host_.Step(1);
  EXPECT_EQ(script_->alive, 0);
  EXPECT_FALSE(sys->voiceProcessor()->listening());
  EXPECT_EQ(log_.Containing("Recognition stopped"), 1);
}

TEST_F(Registry, BurstOfChangesWhilePreparingEndsInOneGrammarWithTheNewestKeywords) {
  // Five readiness checks stretch the set-up over several frames, so the second and third keywords
  // arrive while it is still waiting.
  script_->readyAfterChecks = 5;
  auto* sys = MakeSystem();
  sys->AddListeningKeywordEvent("one", [](const std::string&) {});
  host_.Step(1);  // set-up starts and waits for the recogniser
  sys->AddListeningKeywordEvent("two", [](const std::string&) {});
  host_.Step(1);
  sys->AddListeningKeywordEvent("three", [](const std::string&) {});
  host_.Step(10);
  EXPECT_EQ(script_->created, 1);
  // The grammar is built once the recogniser is ready, from the keywords registered by then, so
  // the burst needs neither a second grammar nor a second recogniser.
  ASSERT_EQ(script_->grammars.size(), 1u);
  EXPECT_EQ(script_->grammars[0], "#JSGF V1.0;grammar keywords;public <keywords> = (standard | one | two | three);\n");
  EXPECT_EQ(CountCalls("TestPocketSphinx English"), 1);
}

// Removing "b" from a, b, c frees the middle place, and "d" takes it instead of going to the end.
// The order matters because the first matching keyword wins.
TEST_F(Registry, KeywordOrderReusesTheFreedPlace) {
  auto* sys = MakeSystem();
  sys->AddListeningKeywordEvent("a", [](const std::string&) {});
  const auto tb = sys->AddListeningKeywordEvent("b", [](const std::string&) {});
  sys->AddListeningKeywordEvent("c", [](const std::string&) {});
  sys->RemoveListeningKeywordEvent("b", tb);
  sys->AddListeningKeywordEvent("d", [](const std::string&) {});
  EXPECT_EQ(sys->Keywords(), (std::vector<std::string>{"a", "d", "c"}));
}

// One row of the matching table: keywords in the order of registration, the text the recogniser
// hears, and the keyword expected to fire.
struct MatchCase {
  const char* name;
  std::vector<std::string> keywords;
  std::string heard;
  std::string fired;  // empty: none
};

class Matching : public Registry, public testing::WithParamInterface<MatchCase> {};

TEST_P(Matching, FiresTheFirstKeywordTheHeardTextContains) {
  const MatchCase& c = GetParam();
  // Words outside this set are replaced by the filler. The tests that leave the dictionary unset
  // get their words into the grammar unchanged.
  script_->dictionary = std::set<std::string>{"no", "north", "yes", "standard"};
  auto* sys = MakeSystem();
  std::vector<std::string> fired;
  for (const auto& k : c.keywords) sys->AddListeningKeywordEvent(k, Record(fired));
  host_.Step(3);
  // Set only after the first frames, when the processor is already listening and polls for text.
  script_->heard = {c.heard};
  host_.Step(2);
  if (c.fired.empty()) EXPECT_TRUE(fired.empty());
  else EXPECT_EQ(fired, std::vector<std::string>{c.fired});
  // The rows' texts all start with a letter, so the condition picks the text itself, such as
  // "Listened: north".
  EXPECT_EQ(log_.Containing("Listened: " + std::string(c.heard.find_first_not_of(' ') == 0 ? c.heard : "")), 1)
      << "the heard text is logged trimmed";
}

// A keyword matches when the heard text contains it, and "north" contains "no", so the first two
// rows differ only in the order of registration. "Zyxwv" is not in the dictionary and is rewritten
// to "standard", which is why hearing the filler fires it; where no keyword was rewritten, the
// filler belongs to none.
INSTANTIATE_TEST_SUITE_P(
    Table, Matching,
    testing::Values(MatchCase{"NoBeforeNorth", {"No", "North"}, "north", "No"},
                    MatchCase{"NorthBeforeNo", {"North", "No"}, "north", "North"},
                    MatchCase{"FillerAloneMatchesNothing", {"Yes", "No"}, "standard", ""},
                    MatchCase{"RewrittenKeywordMatchesTheFiller", {"Yes", "Zyxwv"}, "standard", "Zyxwv"},
                    MatchCase{"OtherTextMatchesNothing", {"Yes"}, "north", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Registry, MissingDictionaryWordIsLoggedAndBecomesTheFiller) {
  script_->dictionary = std::set<std::string>{"yes"};
  auto* sys = MakeSystem();
  sys->AddListeningKeywordEvent("Yes", [](const std::string&) {});
  sys->AddListeningKeywordEvent("Zyxwv", [](const std::string&) {});
  host_.Step(3);
  EXPECT_EQ(log_.Containing("zyxwv doesn't exist in the language dictionary, this word will be ignored and the word "
                       "standard will take its place during recognition"),
            1);
  ASSERT_EQ(script_->grammars.size(), 1u);
  // The first "standard" is the filler that leads the group, the second one stands in the place of
  // "zyxwv".
  EXPECT_EQ(script_->grammars[0], "#JSGF V1.0;grammar keywords;public <keywords> = (standard | yes | standard);\n");
}

TEST_F(Registry, MaxWordGroupOfOneTakesEffectAtTheNextGrammar) {
  auto* sys = MakeSystem();
  sys->AddListeningKeywordEvent("Good morning everybody", [](const std::string&) {});
  sys->AddListeningKeywordEvent("Hello", [](const std::string&) {});
  host_.Step(3);
  sys->SetMaxWordGroup(1);
  // Adding and removing a keyword forces a new grammar with the old keywords. Both changes fall
  // before the next frame, so they cost one restart.
  const auto t = sys->AddListeningKeywordEvent("x", [](const std::string&) {});
  sys->RemoveListeningKeywordEvent("x", t);
  host_.Step(3);
  ASSERT_EQ(script_->grammars.size(), 2u);
  // Under the earlier setting the long keyword is split after its first word; with a group of one
  // it stays whole and the optional part is gone.
  EXPECT_NE(script_->grammars[0].find("(standard | good | hello) [standard | morning everybody]"), std::string::npos);
  EXPECT_NE(script_->grammars[1].find("(standard | good morning everybody | hello);"), std::string::npos);
}

TEST_F(Registry, CallbacksRunForTheExactKeywordAndMayRemoveThemselves) {
  auto* sys = MakeSystem();
  int first = 0, second = 0;
  Engine::EventToken self = 0;
  // The token is known only after the call returns, so the lambda reads it by reference when it
  // runs. It then removes its own entry while the callbacks are being run, which must not keep the
  // second callback from its turn.
  self = sys->AddListeningKeywordEvent("yes", [&](const std::string&) {
    ++first;
    sys->RemoveListeningKeywordEvent("yes", self);
  });
  sys->AddListeningKeywordEvent("yes", [&](const std::string& k) { second += k == "yes"; });
  // Neither another capital nor extra words may match: TriggerMatch wants the exact keyword,
  // unlike the search in heard text.
  sys->TriggerMatch("Yes");
  sys->TriggerMatch("yes please");
  EXPECT_EQ(first + second, 0);
  sys->TriggerMatch("yes");
  sys->TriggerMatch("yes");
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  // The test entry point takes its keyword from this field and reaches the same callbacks, so the
  // second count goes from 2 to 3.
  sys->testSuccessString = "yes";
  sys->TriggerMatchTest();
  EXPECT_EQ(second, 3);
}

TEST_F(Registry, WithoutMicrophonePermissionTheRestartWaits) {
  Engine::Application::profile().microphonePermission = false;
  auto* sys = MakeSystem();
  sys->AddListeningKeywordEvent("yes", [](const std::string&) {});
  host_.Step(5);
  EXPECT_EQ(script_->created, 0);
  // The request stays pending while permission is missing. Once it is granted, the later frames
  // start the recogniser without another change of keywords.
  EXPECT_TRUE(sys->startListeningOnFrameEnd());
  Engine::Application::profile().microphonePermission = true;
  host_.Step(3);
  EXPECT_EQ(script_->grammars.size(), 1u);
  EXPECT_FALSE(sys->startListeningOnFrameEnd());
}

TEST_F(Registry, PermissionComesFromTheDeviceProfile) {
  std::string error;
  ASSERT_TRUE(Engine::Application::ApplyProfileJson(R"({"microphonePermission": false})", &error)) << error;
  EXPECT_FALSE(MakeSystem()->voiceProcessor()->HasPermission());
  // The processor made above must see the new value, so permission is read from the profile at
  // each question and not kept from its creation.
  ASSERT_TRUE(Engine::Application::SetProfileField("microphonePermission", "true", &error)) << error;
  EXPECT_TRUE(VoiceRecogniseSystem::instance()->voiceProcessor()->HasPermission());
}

// One row of the failure table: the scripted call that fails and the log line expected for it.
struct FailureCase {
  const char* name;
  std::string failingCall;
  std::string logged;
};

class SetupFailure : public Registry, public testing::WithParamInterface<FailureCase> {};

// A failure at any of the listed steps has to release the recogniser. Clearing the failure is not
// enough to start again; the next keyword change triggers it, and with a new recogniser, hence two
// created.
TEST_P(SetupFailure, IsLoggedDropsTheRecogniserAndTheNextChangeTriesAgain) {
  const FailureCase& c = GetParam();
  script_->failingCall = c.failingCall;
  auto* sys = MakeSystem();
  sys->AddListeningKeywordEvent("yes", [](const std::string&) {});
  host_.Step(3);
  EXPECT_EQ(log_.Containing(c.logged), 1);
  EXPECT_FALSE(sys->voiceProcessor()->listening());
  EXPECT_EQ(script_->alive, 0);
  script_->failingCall.clear();
  sys->AddListeningKeywordEvent("no", [](const std::string&) {});
  host_.Step(3);
  EXPECT_EQ(script_->created, 2);
  EXPECT_TRUE(sys->voiceProcessor()->listening());
}

INSTANTIATE_TEST_SUITE_P(
    Table, SetupFailure,
    testing::Values(FailureCase{"Prepare", "TestPocketSphinx", "Preparing the recogniser failed: scripted failure"},
                    FailureCase{"Ready", "checkRecognizer", "Preparing the recogniser failed: scripted failure"},
                    FailureCase{"Dictionary", "checkWordOnDict", "Asking the dictionary about yes failed"},
                    FailureCase{"Grammar", "addGrammar", "Starting recognition failed: scripted failure"},
                    FailureCase{"Reset", "resetSpeech", "Starting recognition failed: scripted failure"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Registry, UnwritableGrammarFolderIsASetupFailure) {
  // A plain file takes the name of the folder the grammar belongs in, so the folder cannot be made
  // and writing fails.
  OrvantaTest::WriteFile(temp_.path() / "data" / "sync", "a file where the folder belongs");
  auto* sys = MakeSystem();
  sys->AddListeningKeywordEvent("yes", [](const std::string&) {});
  host_.Step(3);
  EXPECT_EQ(log_.Containing("Writing the keyword grammar failed"), 1);
  EXPECT_FALSE(sys->voiceProcessor()->listening());
  EXPECT_EQ(script_->alive, 0);
}

TEST_F(Registry, FailingPollIsLoggedAndPollingGoesOn) {
  auto* sys = MakeSystem();
  std::vector<std::string> fired;
  sys->AddListeningKeywordEvent("yes", Record(fired));
  host_.Step(3);
  // The failure is switched on only after listening has begun, so it hits the polling and not the
  // set-up.
  script_->failingCall = "getSpeech";
  script_->heard = {"yes"};
  host_.Step(2);
  // One poll a frame gives two log lines for two frames. The heard text is not lost, and the first
  // poll that works delivers it.
  EXPECT_EQ(log_.Containing("Reading the heard text failed: scripted failure"), 2);
  script_->failingCall.clear();
  host_.Step(1);
  EXPECT_EQ(fired, std::vector<std::string>{"yes"});
}

TEST_F(Registry, StopWhileStopFailsStillReleasesTheRecogniser) {
  auto* sys = MakeSystem();
  sys->AddListeningKeywordEvent("yes", [](const std::string&) {});
  host_.Step(3);
  script_->failingCall = "stopRecognizer";
  // Clearing stops at once, without a frame being stepped, and the recogniser is released even
  // though its stop call reports an error.
  sys->ClearListeningKeywordEvents();
  EXPECT_EQ(script_->alive, 0);
  EXPECT_EQ(log_.Containing("Stopping the recogniser failed"), 1);
}

TEST_F(Registry, RecogniserThatNeverGetsReadyIsGivenUpOnceAfterTheTimeOut) {
  script_->neverReady = true;
  auto* sys = MakeSystem(Language::German);
  sys->AddListeningKeywordEvent("ja", [](const std::string&) {});
  // The time-out is turned into frames at 60 a second, with 10 more as a margin.
  const int timeoutFrames = static_cast<int>(VoiceProcessorAndroid::kReadyTimeoutSeconds * 60) + 10;
  host_.Step(timeoutFrames);
  EXPECT_EQ(log_.Containing("The german decoder did not get ready within"), 1);
  EXPECT_FALSE(sys->voiceProcessor()->setupRunning());
  EXPECT_EQ(script_->alive, 0);
  const int checks = CountCalls("checkRecognizer");
  // After a time-out, unlike after a failed call, a new keyword does not start another attempt:
  // the number of recognisers, readiness checks and log lines stays as it was.
  sys->AddListeningKeywordEvent("nein", [](const std::string&) {});
  host_.Step(timeoutFrames);
  EXPECT_EQ(script_->created, 1);
  EXPECT_EQ(CountCalls("checkRecognizer"), checks);
  EXPECT_EQ(log_.Containing("The german decoder did not get ready within"), 1);
}

TEST_F(Registry, WithoutARecogniserNothingGetsReady) {
  VoiceProcessorAndroid::SetRecognizerFactory(nullptr);
  auto* sys = MakeSystem();
  sys->AddListeningKeywordEvent("yes", [](const std::string&) {});
  host_.Step(5);
  sys->AddListeningKeywordEvent("no", [](const std::string&) {});
  host_.Step(5);
  EXPECT_FALSE(sys->voiceProcessor()->IsRecognizerReady());
  // Two separate changes were made, but the missing recogniser is reported only once.
  EXPECT_EQ(log_.Containing("No keyword recogniser is present"), 1);
}

TEST_F(Registry, PreparingWithoutKeywordsThenListening) {
  script_->readyAfterChecks = 3;
  auto* sys = MakeSystem();
  // Starts the set-up with no keyword registered, so the recogniser is under way before there is
  // anything to listen for.
  sys->voiceProcessor()->PrepareRecognizer();
  host_.Step(2);
  // Keywords arriving while the recogniser prepares wait for it instead of using it unready.
  sys->AddListeningKeywordEvent("yes", [](const std::string&) {});
  host_.Step(1);
  // The recogniser is not ready yet, so the keyword must not have produced a grammar. The later
  // frames produce exactly one, on the recogniser already created.
  EXPECT_TRUE(script_->grammars.empty());
  host_.Step(5);
  EXPECT_TRUE(sys->voiceProcessor()->IsRecognizerReady());
  EXPECT_EQ(script_->created, 1);
  ASSERT_EQ(script_->grammars.size(), 1u);
}

TEST_F(Registry, SetLanguageClearsTheKeywordsAndStops) {
  auto* sys = MakeSystem();
  sys->AddListeningKeywordEvent("yes", [](const std::string&) {});
  host_.Step(3);
  // Takes effect without a frame being stepped: the keywords are gone and the recogniser is
  // released. The next keyword then prepares one for the new language.
  sys->SetLanguage(Language::German);
  EXPECT_TRUE(sys->Keywords().empty());
  EXPECT_EQ(script_->alive, 0);
  sys->AddListeningKeywordEvent("ja", [](const std::string&) {});
  host_.Step(3);
  EXPECT_EQ(CountCalls("TestPocketSphinx German"), 1);
}

}  // namespace
