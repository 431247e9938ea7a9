/*
 * Turns typed characters into the text of a focused field and ties that focus to a pause of the
 * rig's input. On a frame the field builds a candidate text and passes it to SetText, which cuts
 * it, redraws and raises the change event. The controller relays that event and answers submit,
 * deselect and ray unbind with one common release. Field and controller keep separate focus flags;
 * the controller's pairs one pause with one resume.
 */
#include "hotspots/TextInputController.hpp"

#include <vector>

#include "engine/input/Input.hpp"
#include "engine/text/TextMesh.hpp"
#include "engine/text/Utf8.hpp"
#include "xr/UserRigManager.hpp"
#include "xr/input/RayInputReaction.hpp"

namespace Orvanta {

namespace {

// Decoding makes the count one of characters, not bytes: "aé" takes three bytes and gives 2.
int CodePointCount(const std::string& text) {
  std::vector<char32_t> points;
  Engine::Utf8::Decode(text, points);
  return static_cast<int>(points.size());
}

// The start of the last UTF-8 sequence of a non-empty text.
std::size_t LastCharacterStart(const std::string& text) {
  // The text must not be empty, or size() - 1 would wrap round. The loop steps back over
  // continuation bytes (10xxxxxx): for "aé" it goes from index 2 to 1, the start of "é".
  std::size_t i = text.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
  return i;
}

// The first `limit` code points of text (all of it for limit 0).
std::string CutToLimit(const std::string& text, int limit) {
  if (limit <= 0) return text;
  std::size_t i = 0;
  int count = 0;
  while (i < text.size() && count < limit) {
    // One step over the lead byte, then over its continuation bytes, so the cut cannot split a
    // character: "aéb" with limit 2 moves i to 1, then 3, and gives "aé".
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    ++count;
  }
  return text.substr(0, i);
}

}  // namespace

// ---- the field -------------------------------------------------------------------------------

void TextMeshInputField::SetText(const std::string& newText) {
  std::string cut = CutToLimit(newText, characterLimit);
  // Compared after the cut, so a character typed into a full field changes nothing and raises
  // nothing. OnFrame also comes here on focused frames without typing.
  if (cut == text_) return;
  text_ = std::move(cut);
  caret_ = CodePointCount(text_);
  Refresh();
  onValueChanged.Raise(text_);
}

void TextMeshInputField::ActivateInputField() {
  focused_ = true;
  Refresh();
}

void TextMeshInputField::DeactivateInputField() {
  focused_ = false;
  Refresh();
}

void TextMeshInputField::MoveTextEnd() { caret_ = CodePointCount(text_); }

void TextMeshInputField::OnFrame() {
  if (!focused_) return;
  if (Engine::Input::GetKeyDown(Engine::KeyCode::Return) || Engine::Input::GetKeyDown(Engine::KeyCode::KeypadEnter)) {
    // Focus is not dropped here but by a subscriber, such as the controller. The return leaves out
    // characters typed in the same frame.
    onSubmit.Raise(text_);
    return;
  }
  if (Engine::Input::GetKeyDown(Engine::KeyCode::Escape)) {
    onDeselect.Raise(text_);
    return;
  }
  // Backspace acts before the typed characters: "ab" with Backspace and "c" in one frame becomes
  // "ac". Bytes from 0x80 up pass the filter, so multi-byte characters arrive whole.
  std::string next = text_;
  if (Engine::Input::GetKeyDown(Engine::KeyCode::Backspace) && !next.empty()) next.erase(LastCharacterStart(next));
  // Typed text without control characters (the keys above are handled by name).
  for (unsigned char c : Engine::Input::inputString())
    if (c >= 0x20 && c != 0x7F) next.push_back(static_cast<char>(c));
  SetText(next);
}

void TextMeshInputField::OnDisable() {
  // Raised while the field still counts as focused; the line below covers a field nobody listens
  // to.
  if (focused_) onDeselect.Raise(text_);
  focused_ = false;
}

// The caret bar goes into the shown copy, not into text_, so it is not part of what GetText
// returns.
void TextMeshInputField::Refresh() {
  if (Engine::TextMesh* shown = textComponent.Get()) shown->text = focused_ ? text_ + "|" : text_;
  if (Engine::TextMesh* hint = placeholder.Get()) hint->gameObject()->SetActive(text_.empty() && !focused_);
}

// ---- the controller --------------------------------------------------------------------------

void TextInputController::OnCreate() {
  Engine::Ref<TextInputController> self(this);
  if (RayInputReaction* reaction = rayInputReaction.Get()) {
    subscriptions_.AddFor(reaction->onBindEvent, self, [](TextInputController* c) { c->OnRayBind(); });
    subscriptions_.AddFor(reaction->onUnbindEvent, self, [](TextInputController* c) { c->OnRayUnbind(); });
  }
  if (TextMeshInputField* field = inputField.Get()) {
    subscriptions_.AddFor(field->onDeselect, self, [](TextInputController* c, const std::string&) { c->OnRayUnbind(); });
    subscriptions_.AddFor(field->onSubmit, self, [](TextInputController* c, const std::string&) { c->OnRayUnbind(); });
    subscriptions_.AddFor(field->onValueChanged, self,
                          [](TextInputController* c, const std::string&) { c->textChanged.Raise(); });
  }
  if (Engine::GameObject* indicator = focusIndicator.Get()) indicator->SetActive(false);
}

void TextInputController::OnRayBind() {
  if (TextMeshInputField* field = inputField.Get()) {
    field->ActivateInputField();
    field->MoveTextEnd();
  }
  if (Engine::GameObject* indicator = focusIndicator.Get()) indicator->SetActive(true);
  // A second bind while focused activates the field again but does not pause the rig twice.
  if (!focused_) {
    focused_ = true;
    UserRigManager::SetInputPause(true);
  }
}

void TextInputController::OnRayUnbind() {
  if (TextMeshInputField* field = inputField.Get()) field->DeactivateInputField();
  if (Engine::GameObject* indicator = focusIndicator.Get()) indicator->SetActive(false);
  // Escape followed by the ray's unbind runs this method twice; the flag lets the first run alone
  // resume the rig.
  if (focused_) {
    focused_ = false;
    UserRigManager::SetInputPause(false);
  }
}

void TextInputController::OnDisable() {
  if (focused_) OnRayUnbind();
}

// Undoes just the pause and leaves field and indicator alone. After a release in OnDisable the
// flag is already false and nothing happens.
void TextInputController::OnDestroy() {
  if (focused_) {
    focused_ = false;
    UserRigManager::SetInputPause(false);
  }
}

void TextInputController::SetPlaceHolderText(const std::string& text) {
  if (Engine::TextMesh* hint = placeHolderText.Get()) hint->text = text;
}

std::string TextInputController::GetText() const {
  const TextMeshInputField* field = inputField.Get();
  return field ? field->text() : std::string();
}

// Goes through SetText, so textChanged follows when there was text to clear.
void TextInputController::ClearInputText() {
  if (TextMeshInputField* field = inputField.Get()) field->SetText("");
}

}  // namespace Orvanta
