/*
 * Spreads the state of a download over lists of interface objects, skipping references that no
 * longer resolve. The progress setter stores a fraction, and ReplaceText combines it with the
 * total size in MB whenever a rolling text asks for a macro's value. New progress therefore
 * reaches a rolling entry when that entry next asks, without a push from here. Nothing here clears
 * errorShowed, so the first error stays.
 */
#include "screens/PrepareStatusController.hpp"

#include "content/AppUtility.hpp"
#include "screens/RollingTextScript.hpp"

namespace Orvanta {

namespace {
void SetActiveAll(const std::vector<Engine::Ref<Engine::GameObject>>& objects, bool active) {
  for (const auto& ref : objects)
    if (Engine::GameObject* go = ref.Get()) go->SetActive(active);
}

// "[percent]" becomes "percent". Text made of brackets alone gives an empty string; without that
// check substr would throw on npos.
std::string TrimBrackets(const std::string& macro) {
  const std::size_t first = macro.find_first_not_of("[]");
  if (first == std::string::npos) return {};
  return macro.substr(first, macro.find_last_not_of("[]") - first + 1);
}
}  // namespace

void PrepareStatusController::SetEnableProgressObject(bool shouldEnable) {
  SetActiveAll(progressObj, shouldEnable);
  for (const auto& ref : progressText)
    if (Engine::UI::Text* text = ref.Get()) text->SetEnabled(shouldEnable);
}

void PrepareStatusController::SetShowError(const std::string& errorStr) {
  // After the first non-empty error, both later errors and the empty text that would hide the area
  // are ignored.
  if (errorShowed) return;
  SetActiveAll(errorAreaObject, !errorStr.empty());
  if (errorStr.empty()) return;
  // The rolling texts give way only when there is an error area to take their place.
  if (!errorAreaObject.empty()) SetActiveAll(rollingTextArea, false);
  for (const auto& ref : errorText)
    if (Engine::UI::Text* text = ref.Get()) text->text = errorStr;
  errorShowed = true;
}

void PrepareStatusController::SetEnableLoadingAnim(bool shouldEnable) { SetActiveAll(loadingAnimGOGroup, shouldEnable); }

void PrepareStatusController::SetRollingText(const std::vector<RollingTextGroupModel>& textGroup) {
  if (textGroup.empty() || rollingTexts.empty()) {
    SetActiveAll(rollingTextArea, false);
    return;
  }
  SetActiveAll(rollingTextArea, true);
  for (const auto& ref : rollingTexts)
    if (RollingTextScript* view = ref.Get())
      view->SetTextList(textGroup, [self = Engine::Ref<PrepareStatusController>(this)](const std::string& macro) {
        // The callback is kept by the view beyond this call, so it holds a Ref instead of a bare
        // this; with the controller gone, the macro stays as written.
        const PrepareStatusController* controller = self.Get();
        return controller ? controller->ReplaceText(macro) : macro;
      });
}

void PrepareStatusController::SetProgressPercent(float progress) {
  // Takes 0 to 100. The cast for the label cuts decimals: 42.9 is stored as 0.429 and shown as
  // "42%".
  percentFloat = progress / 100.f;
  for (const auto& ref : progressIndicator)
    if (Engine::UI::ProgressBar* bar = ref.Get()) bar->SetValue(percentFloat);
  const std::string label = Engine::ToText(static_cast<int>(progress)) + "%";
  for (const auto& ref : progressText)
    if (Engine::UI::Text* text = ref.Get()) text->text = label;
}

std::string PrepareStatusController::ReplaceText(const std::string& macro) const {
  const std::string name = TrimBrackets(macro);
  if (name == "percent") return Engine::ToText(static_cast<int>(percentFloat * 100.f));
  if (name == "targetmb") return totalSize > 0 ? Engine::ToText(AppUtility::GetMBIntFromFloat(totalSize)) + " MB" : "... MB";
  // With a total of 80 MB and a fraction of 0.25 this gives "20 MB".
  if (name == "mb") return Engine::ToText(static_cast<int>(totalSize * percentFloat)) + " MB";
  // An unknown name is shown as plain text without its brackets.
  return name;
}

}  // namespace Orvanta
