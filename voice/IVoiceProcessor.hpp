/*
 * An abstract interface: SetUp takes the language and a callback that receives a string,
 * StartListen takes the keywords to listen for. The virtual destructor lets an implementation be
 * deleted through this type.
 */
#pragma once
// The recogniser behind the keyword registry.
#include <functional>
#include <string>
#include <vector>

#include "voice/Language.hpp"

namespace QuendalVoiceRecognise {

class IVoiceProcessor {
 public:
  virtual ~IVoiceProcessor() = default;
  virtual bool IsVoiceAvailable() = 0;
  virtual void AskPermission() = 0;
  virtual bool HasPermission() = 0;
  virtual void StartListen(const std::vector<std::string>& keywords) = 0;
  virtual void StopListen() = 0;
  virtual void SetUp(std::function<void(const std::string&)> triggerMatch, Language language) = 0;
};

}  // namespace QuendalVoiceRecognise
