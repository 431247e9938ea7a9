#pragma once
// The prepare screen's error dialog, shown at most once per screen: "Try_Again" (when offered)
// restarts the project; the other button returns to the project library (multi-project mode) or
// quits the app.
#include <string>

#include "engine/Object.hpp"

namespace Orvanta {

class PrepareSceneDialogProcessor : public Engine::Component {
 public:
  bool errorDialogShowed = false;

  void SpawnErrorDialog(const std::string& errorUserMsg, bool showRestart);
  // The "no" answer: back to the library in multi-project mode, else quit.
  static void QuitOrLeave();
};

}  // namespace Orvanta
