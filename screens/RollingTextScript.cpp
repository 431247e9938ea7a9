/*
 * Runs one endless coroutine that slides an entry in, holds it, slides it out and moves on to its
 * follower. The entries sit in a map by id, and currentId_ is the only link between the coroutine
 * and the methods that change the list. SetText rebuilds the visible string from the stored entry
 * on each call, which lets macro values change while the entry stays on screen. Position and
 * opacity are read back from the widget itself, so the animation keeps no progress of its own.
 */
#include "screens/RollingTextScript.hpp"

#include <regex>

#include "engine/Log.hpp"
#include "engine/Math.hpp"
#include "engine/Time.hpp"

namespace Orvanta {

namespace {
const std::regex& MacroPattern() {
  static const std::regex pattern(RollingTextScript::MACRO_MATCH_PATTERN);
  return pattern;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  // The search resumes behind the inserted text. A translation that returns the macro unchanged
  // would otherwise be found again forever.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}
}  // namespace

void RollingTextScript::OnCreate() {
  if (Engine::UI::Text* text = textComponent.Get()) {
    text->text.clear();
    textTransform_ = text->rectTransform();
    textCanvasGroup_ = text->gameObject()->GetComponent<Engine::CanvasGroup>();
  }
}

void RollingTextScript::SetTextList(const std::vector<RollingTextGroupModel>& textGroup, TranslationFunc translationFunc) {
  macroTranslationFunc_ = std::move(translationFunc);
  rollingTextDict_.clear();
  // If an id occurs twice, the later entry wins.
  for (const RollingTextGroupModel& entry : textGroup) rollingTextDict_.insert_or_assign(entry.id, entry);
  StartRolling();
}

void RollingTextScript::StartRolling() {
  // Rolling begins at the lowest id, not at the first entry passed in. For an empty list the id is
  // -1 and no task starts. A task that already runs is kept, so two loops never move the same
  // text.
  currentId_ = rollingTextDict_.empty() ? -1 : rollingTextDict_.begin()->first;
  if (rollingTextDict_.contains(currentId_) && !rollingTask_.IsRunning()) rollingTask_ = StartTask(RollingTask());
}

bool RollingTextScript::HasMacro(const std::string& fullText) { return std::regex_search(fullText, MacroPattern()); }

std::vector<std::string> RollingTextScript::GetMacro(const std::string& fullText) {
  std::vector<std::string> macros;
  for (auto it = std::sregex_iterator(fullText.begin(), fullText.end(), MacroPattern()); it != std::sregex_iterator(); ++it)
    macros.push_back(it->str());
  return macros;
}

void RollingTextScript::GetNextText() {
  const auto current = rollingTextDict_.find(currentId_);
  if (current != rollingTextDict_.end()) currentId_ = current->second.nextId;
  // A nextId without an entry is logged and wraps to the lowest id: with entries 1 and 2, where 2
  // names 9, entry 1 follows 2.
  if (!rollingTextDict_.contains(currentId_)) {
    Engine::Debug::LogError("RollingTextScript.GetNextText(), id not exist! currentId=" + std::to_string(currentId_));
    currentId_ = rollingTextDict_.empty() ? -1 : rollingTextDict_.begin()->first;
  }
}

void RollingTextScript::SetText() {
  const auto entry = rollingTextDict_.find(currentId_);
  Engine::UI::Text* text = textComponent.Get();
  if (entry == rollingTextDict_.end() || !text) return;
  // Works on a copy, so the stored text keeps its macros for the next frame's replacement.
  std::string content = entry->second.textContent;
  if (macroTranslationFunc_)
    for (const std::string& macro : GetMacro(content)) ReplaceAll(content, macro, macroTranslationFunc_(macro));
  text->text = std::move(content);
}

Engine::Task RollingTextScript::RollingTask() {
  while (true) {
    co_await AnimateIn();
    const auto entry = rollingTextDict_.find(currentId_);
    // Milliseconds become seconds, so 2500 gives 2.5. The entry is not used after the waits below,
    // because SetTextList may clear the map while the coroutine is suspended.
    const float showSeconds = entry == rollingTextDict_.end() ? 0.f : entry->second.milliSeconds / 1000.f;
    if (entry != rollingTextDict_.end() && HasMacro(entry->second.textContent)) {
      // Macro values change while the entry is shown.
      const float shownSince = Engine::Time::time();
      while (Engine::Time::time() - shownSince < showSeconds) {
        SetText();
        co_await Engine::NextFrame();
      }
    } else {
      co_await Engine::WaitSeconds(showSeconds);
    }
    co_await AnimateOut();
    GetNextText();
  }
}

Engine::Task RollingTextScript::AnimateIn() {
  // Gives up at least one frame per round. Without a text transform PivotX() is 0 and both slide
  // loops are skipped, so the endless loop needs this wait.
  co_await Engine::NextFrame();
  SetText();
  SetPivotX(1.f);
  SetAlpha(0.f);
  // Each frame covers 30% of the remaining way: 1, 0.85, 0.745 and so on, about ten frames. Such
  // steps only approach 0.5, hence the stop at 0.52 and the exact values set afterwards. The speed
  // follows the frame rate, not the clock.
  while (PivotX() > 0.52f) {
    SetPivotX(Engine::Math::Lerp(PivotX(), 0.5f, ANIM_SPEED));
    SetAlpha(Engine::Math::Lerp(Alpha(), 1.f, ANIM_SPEED));
    co_await Engine::NextFrame();
  }
  SetPivotX(0.5f);
  SetAlpha(1.f);
}

Engine::Task RollingTextScript::AnimateOut() {
  // Continues from the 0.5 that AnimateIn left and closes in on 0 in the same way, ending with a
  // snap from 0.02.
  while (PivotX() > 0.02f) {
    SetPivotX(Engine::Math::Lerp(PivotX(), 0.f, ANIM_SPEED));
    SetAlpha(Engine::Math::Lerp(Alpha(), 0.f, ANIM_SPEED));
    co_await Engine::NextFrame();
  }
  SetPivotX(0.f);
  SetAlpha(0.f);
}

void RollingTextScript::SetPivotX(float x) {
  if (!textTransform_) return;
  textTransform_->pivot.x = x;
}

float RollingTextScript::PivotX() const { return textTransform_ ? textTransform_->pivot.x : 0.f; }

void RollingTextScript::SetAlpha(float alpha) {
  if (Engine::CanvasGroup* group = textCanvasGroup_.Get()) group->alpha = alpha;
}

float RollingTextScript::Alpha() const {
  const Engine::CanvasGroup* group = textCanvasGroup_.Get();
  return group ? group->alpha : 0.f;
}

}  // namespace Orvanta
