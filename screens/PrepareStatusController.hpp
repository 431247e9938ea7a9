#pragma once
// The prepare screen's status: the download progress (bars and percentage texts), the loading
// animation, the rotating loading texts and the error area.
#include <string>
#include <vector>

#include "content/ContentModels.hpp"
#include "engine/Object.hpp"
#include "engine/ui/Widgets.hpp"

namespace Orvanta {

class RollingTextScript;

class PrepareStatusController : public Engine::Component {
 public:
  std::vector<Engine::Ref<Engine::GameObject>> loadingAnimGOGroup;
  std::vector<Engine::Ref<Engine::GameObject>> rollingTextArea;
  std::vector<Engine::Ref<RollingTextScript>> rollingTexts;
  std::vector<Engine::Ref<Engine::GameObject>> progressObj;
  std::vector<Engine::Ref<Engine::UI::ProgressBar>> progressIndicator;
  std::vector<Engine::Ref<Engine::UI::Text>> progressText;
  std::vector<Engine::Ref<Engine::GameObject>> errorAreaObject;
  std::vector<Engine::Ref<Engine::UI::Text>> errorText;

  float percentFloat = 0.f;  // 0..1
  float totalSize = 0.f;     // MB
  bool errorShowed = false;

  void SetEnableProgressObject(bool shouldEnable);
  // Shows the error area with the text (once per screen), or hides it for an empty text.
  void SetShowError(const std::string& errorStr);
  void SetEnableLoadingAnim(bool shouldEnable);
  // Rolls the loading texts, or hides their area when there are none.
  void SetRollingText(const std::vector<RollingTextGroupModel>& textGroup);
  // The bars fill from the left to the percentage; the texts show it followed by "%".
  void SetProgressPercent(float progress);
  void SetTotalSize(float newTotalSize) { totalSize = newTotalSize; }
  // The value of a loading-text macro: [percent], [targetmb] and [mb].
  std::string ReplaceText(const std::string& macro) const;
};

}  // namespace Orvanta
