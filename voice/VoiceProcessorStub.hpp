/*
 * Both processors accept the calls of the interface without listening or ever calling the match
 * callback, so callers need no special case where voice is absent.
 */
#pragma once
// Processors that recognise nothing.
#include "engine/Object.hpp"
#include "voice/IVoiceProcessor.hpp"

namespace QuendalVoiceRecognise {

class VoiceProcessorStub : public IVoiceProcessor {
 public:
  bool isPermissionAsked = false;
  // Becomes true only once permission was asked for, although HasPermission is true from the
  // start.
  bool IsVoiceAvailable() override { return isPermissionAsked; }
  void AskPermission() override { isPermissionAsked = true; }
  bool HasPermission() override { return true; }
  void StartListen(const std::vector<std::string>&) override {}
  void StopListen() override {}
  void SetUp(std::function<void(const std::string&)>, Language) override {}
};

// Reports voice as available from the start; a callback given to the constructor or SetUp is
// dropped.
class VoiceProcessorWindows : public Engine::Component, public IVoiceProcessor {
 public:
  VoiceProcessorWindows() = default;
  explicit VoiceProcessorWindows(std::function<void(const std::string&)>) {}
  bool IsVoiceAvailable() override { return true; }
  void AskPermission() override {}
  bool HasPermission() override { return true; }
  void StartListen(const std::vector<std::string>&) override {}
  void StopListen() override {}
  void SetUp(std::function<void(const std::string&)>, Language) override {}
};

}  // namespace QuendalVoiceRecognise
