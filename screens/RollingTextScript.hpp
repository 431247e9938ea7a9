#pragma once
// Rotating loading texts: each entry is shown for its time, slides in from the left while it fades
// in and slides on to the right while it fades out; then its follower (nextId) comes. Macros in
// square brackets ("[percent]") are replaced through a translation function every frame while an
// entry that holds one is shown.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "content/ContentModels.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Widgets.hpp"

namespace Orvanta {

class RollingTextScript : public Engine::Component {
 public:
  using TranslationFunc = std::function<std::string(const std::string& macro)>;

  static constexpr float ANIM_SPEED = 0.3f;
  static constexpr const char* MACRO_MATCH_PATTERN = R"(\[([^\]]+)\])";

  Engine::Ref<Engine::UI::Text> textComponent;

  // Replaces the entries and starts rolling; an empty list shows nothing.
  void SetTextList(const std::vector<RollingTextGroupModel>& textGroup, TranslationFunc translationFunc);
  void StartRolling();
  static bool HasMacro(const std::string& fullText);
  // Every macro, brackets included, in order of appearance.
  static std::vector<std::string> GetMacro(const std::string& fullText);
  void GetNextText();

  int currentId() const { return currentId_; }
  bool isRolling() const { return rollingTask_.IsRunning(); }

  void OnCreate() override;

 private:
  Engine::Task RollingTask();
  Engine::Task AnimateIn();
  Engine::Task AnimateOut();
  void SetText();
  void SetPivotX(float x);
  float PivotX() const;
  void SetAlpha(float alpha);
  float Alpha() const;

  Engine::RectTransform* textTransform_ = nullptr;
  Engine::Ref<Engine::CanvasGroup> textCanvasGroup_;
  int currentId_ = -1;
  std::map<int, RollingTextGroupModel> rollingTextDict_;
  TranslationFunc macroTranslationFunc_;
  Engine::TaskHandle rollingTask_;
};

}  // namespace Orvanta
