#pragma once
// A target of the gaze and controller rays. Ray devices raise onConfirmEvent when the target is
// clicked: a gaze kept on it until the countdown ends, a confirm key, or a click.
#include "engine/Event.hpp"
#include "engine/Object.hpp"

namespace Orvanta {

class RayInputReaction : public Engine::Component {
 public:
  bool gazeDelayClickConfirm = false;  // a gaze resting on the target clicks it after the countdown

  Engine::Event<> onConfirmEvent;
};

}  // namespace Orvanta
