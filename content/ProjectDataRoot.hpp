#pragma once
// The folder that holds the active project's files ("SceneData", "MediaSourceList.json",
// "LogicSaveData.json", ...): the data root of the installed cache processor, asked each time, so the
// files follow whichever processor is active (a project's cache, or the default cache in the
// persistent data folder).
#include <string>

namespace Orvanta {

class ProjectDataRoot {
 public:
  static std::string Get();
  // A fixed folder in place of the processor's (tests of the files alone).
  static void Set(std::string folder);
  // Back to following the installed processor.
  static void Reset();
};

}  // namespace Orvanta
