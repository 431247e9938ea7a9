#pragma once
// The folder that holds the active project's files ("SceneData", "MediaSourceList.json", ...): the
// data root of the installed cache processor, which sets it when a project is prepared. Until then it
// is the persistent data folder.
#include <string>

namespace Orvanta {

class ProjectDataRoot {
 public:
  static const std::string& Get();
  static void Set(std::string folder);
  // Back to the persistent data folder (whatever it is when asked).
  static void Reset();
};

}  // namespace Orvanta
