/*
 * Isolates each voice test from the process-wide device folders and profile: both are saved before
 * the test, the data path is moved into a temporary folder, and both are put back afterwards.
 * Tests derive from the fixture, call MakeSystem() for a registry in the language they need and
 * find the written grammar through GrammarFile().
 */
#pragma once
// A test host, a data folder of its own and a registry with its processor, for the voice tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Application.hpp"
#include "engine/Log.hpp"
#include "engine/Object.hpp"
#include "engine/TestHost.hpp"
#include "tests/support/LogLines.hpp"
#include "tests/support/TestFiles.hpp"
#include "voice/ScriptedKeywordRecognizer.hpp"
#include "voice/VoiceRecogniseSystem.hpp"

namespace VoiceTest {


class VoiceFixture : public testing::Test {
 protected:
  void SetUp() override {
    savedFolders_ = Engine::Application::folders();
    savedProfile_ = Engine::Application::profile();
    Engine::Application::folders().persistentDataPath = (temp_.path() / "data").string();
  }
  void TearDown() override {
    // The factory is static and would outlive the test. It is cleared while the fixture's members
    // still exist, in case it refers to them.
    QuendalVoiceRecognise::VoiceProcessorAndroid::SetRecognizerFactory(nullptr);
    Engine::Application::folders() = savedFolders_;
    Engine::Application::profile() = savedProfile_;
  }

  // Makes the registry with a processor for a language.
  QuendalVoiceRecognise::VoiceRecogniseSystem* MakeSystem(
      QuendalVoiceRecognise::Language language = QuendalVoiceRecognise::Language::English) {
    auto* go = Engine::GameObject::Create("VoiceRecogniseSystem");
    auto* sys = go->AddComponent<QuendalVoiceRecognise::VoiceRecogniseSystem>();
    sys->SetLanguage(language);
    return sys;
  }

  // Built from the current data path on each call, so it follows the temporary folder.
  std::string GrammarFile() const { return Engine::Application::persistentDataPath() + "/sync/keywords.gram"; }

  OrvantaTest::TempFolder temp_;
  Engine::TestHost host_;
  OrvantaTest::LogLines log_;

 private:
  Engine::DeviceFolders savedFolders_;
  Engine::DeviceProfile savedProfile_;
};

}  // namespace VoiceTest
