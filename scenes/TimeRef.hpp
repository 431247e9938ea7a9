#pragma once
// The clock of a scene: what the interaction timeline reads. A video scene's player is one; image
// and native scenes have none.
#include <string>

#include "engine/Object.hpp"

namespace Orvanta {

class TimeRef : public Engine::Component {
 public:
  int totalDuration = 0;     // ms; 0 until known
  bool isDataReady = false;  // length and metadata are known
  bool hasError = false;     // the player failed; terminal for this medium
  std::string errorMessage;

  virtual bool isPlayReady() const = 0;
  virtual int currentTime() const = 0;  // ms
  // From position ms; a negative position plays on from where it is.
  virtual void Play(int position) = 0;
  virtual void Pause() = 0;
};

}  // namespace Orvanta
