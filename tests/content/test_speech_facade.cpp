// The speech facade with a keyword recogniser present: ready once the recogniser has prepared,
// registrations reach the registry and fire when the keyword is heard.
#include <gtest/gtest.h>

#include <memory>

#include "content/SpeechRecognitionService.hpp"
#include "engine/Application.hpp"
#include "engine/TestHost.hpp"
#include "tests/support/TestFiles.hpp"
#include "voice/ScriptedKeywordRecognizer.hpp"
#include "voice/VoiceRecogniseSystem.hpp"

namespace {

using Orvanta::SpeechRecognitionService;
using QuendalVoiceRecognise::Language;
using QuendalVoiceRecognise::RecognizerScript;
using QuendalVoiceRecognise::ScriptedKeywordRecognizer;
using QuendalVoiceRecognise::VoiceProcessorAndroid;
using QuendalVoiceRecognise::VoiceRecogniseSystem;

// Each test drives the speech facade with a scripted recogniser in place of a real one. The
// fixture installs a factory built around script_, so a test can set through it what is heard and
// read back what was created, called and handed over. Readiness comes only while host_ steps, so
// the tests start the preparation, step the host and then look at the facade. The folders, the
// factory and the microphone permission are process-wide and are put back after each test.
class SpeechFacadeWithRecognizer : public testing::Test {
 protected:
  void SetUp() override {
    // Copied before the path changes, so that TearDown can write the whole struct back and the
    // temporary path does not outlive the test.
    saved_ = Engine::Application::folders();
    Engine::Application::folders().persistentDataPath = temp_.path().string();
    script_->readyAfterChecks = 3;
    VoiceProcessorAndroid::SetRecognizerFactory(ScriptedKeywordRecognizer::Factory(script_));
  }
  void TearDown() override {
    VoiceProcessorAndroid::SetRecognizerFactory(nullptr);
    Engine::Application::folders() = saved_;
    // Reset here as well as in the test that withdraws it, so that a test which ends early cannot
    // pass the denied permission on to the next.
    Engine::Application::profile().microphonePermission = true;
  }
  OrvantaTest::TempFolder temp_;
  Engine::TestHost host_;
  std::shared_ptr<RecognizerScript> script_ = std::make_shared<RecognizerScript>();
  Engine::DeviceFolders saved_;
};

TEST_F(SpeechFacadeWithRecognizer, ReadyAfterPreparationThenKeywordsFire) {
  Engine::Tasks::Start(SpeechRecognitionService::InstantiateVoiceRecognition("en-US"));
  EXPECT_FALSE(SpeechRecognitionService::VoiceRecogInited());
  // A refused registration returns the token 0, the value the later successful one must differ
  // from.
  EXPECT_EQ(SpeechRecognitionService::AddKeywordEvent("Yes", [] {}), 0u);  // not ready yet
  ASSERT_TRUE(host_.StepUntil([] { return SpeechRecognitionService::VoiceRecogInited(); }, 20));

  int yes = 0;
  const Engine::EventToken token = SpeechRecognitionService::AddKeywordEvent("Yes", [&] { ++yes; });
  EXPECT_NE(token, 0u);
  host_.Step(3);
  ASSERT_EQ(script_->grammars.size(), 1u);
  // Registered as "Yes" but heard as "yes": the match must not depend on case.
  script_->heard = {"yes"};
  host_.Step(2);
  EXPECT_EQ(yes, 1);

  // A second quiz in the same language keeps the keywords; removing the last one stops listening.
  Engine::Tasks::Start(SpeechRecognitionService::InstantiateVoiceRecognition("en-GB"));
  // Checked without a step after the second start, so the keywords must not be dropped even for a
  // moment.
  EXPECT_EQ(VoiceRecogniseSystem::instance()->Keywords(), std::vector<std::string>{"Yes"});
  SpeechRecognitionService::RemoveKeywordEvent("Yes", token);
  host_.Step(2);
  EXPECT_TRUE(VoiceRecogniseSystem::instance()->Keywords().empty());
  EXPECT_FALSE(VoiceRecogniseSystem::instance()->voiceProcessor()->listening());
  // Two starts, en-US and en-GB, share one recogniser.
  EXPECT_EQ(script_->created, 1);
}

TEST_F(SpeechFacadeWithRecognizer, GermanPreparesTheGermanRecogniser) {
  Engine::Tasks::Start(SpeechRecognitionService::InstantiateVoiceRecognition("de-DE"));
  host_.Step(1);
  EXPECT_EQ(VoiceRecogniseSystem::instance()->currentLanguage(), Language::German);
  // Stops the test on an empty list, where front() would be undefined.
  ASSERT_FALSE(script_->calls.empty());
  EXPECT_EQ(script_->calls.front(), "TestPocketSphinx German");
}

TEST_F(SpeechFacadeWithRecognizer, NeverReadyWithoutMicrophonePermission) {
  Engine::Application::profile().microphonePermission = false;
  Engine::Tasks::Start(SpeechRecognitionService::InstantiateVoiceRecognition("en-US"));
  // Ten steps are well above the three checks the script asks for, so staying unready is not just
  // a matter of time.
  host_.Step(10);
  EXPECT_FALSE(SpeechRecognitionService::VoiceRecogInited());
  EXPECT_EQ(script_->created, 0);  // the microphone is not touched
  Engine::Application::profile().microphonePermission = true;
  // The refused start must leave nothing behind that blocks a later one once the permission is
  // there.
  Engine::Tasks::Start(SpeechRecognitionService::InstantiateVoiceRecognition("en-US"));
  EXPECT_TRUE(host_.StepUntil([] { return SpeechRecognitionService::VoiceRecogInited(); }, 20));
}

}  // namespace
