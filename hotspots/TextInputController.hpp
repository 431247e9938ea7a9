#pragma once
// The ray-bound text field: a text-mesh input field that a ray click focuses. While it is focused
// the rig's own input is paused (keys type into the field); a submit (Return), a deselect (Escape)
// or the ray's unbind releases it and resumes the rig. A field that is disabled or destroyed while
// focused resumes the rig's input too.
#include <string>

#include "engine/Event.hpp"
#include "engine/Object.hpp"

namespace Engine {
class TextMesh;
}

namespace Orvanta {

class RayInputReaction;

// A one-line text field drawn as a text mesh: typed text is appended at the caret, which stays at
// the end; Backspace removes the last character. The placeholder shows while the text is empty.
class TextMeshInputField : public Engine::Component {
 public:
  Engine::Ref<Engine::TextMesh> textComponent;
  Engine::Ref<Engine::TextMesh> placeholder;
  // Most characters the text takes (code points); 0: no limit.
  int characterLimit = 256;

  Engine::Event<const std::string&> onValueChanged;
  Engine::Event<const std::string&> onSubmit;
  Engine::Event<const std::string&> onDeselect;

  const std::string& text() const { return text_; }
  // Sets the text (cut at the limit) and raises onValueChanged when it changed.
  void SetText(const std::string& newText);
  bool isFocused() const { return focused_; }
  // The caret's place in code points.
  int caretPosition() const { return caret_; }

  void ActivateInputField();
  void DeactivateInputField();
  void MoveTextEnd();

  void OnStart() override { Refresh(); }
  void OnFrame() override;
  void OnDisable() override;

 private:
  void Refresh();
  std::string text_;
  bool focused_ = false;
  int caret_ = 0;
};

class TextInputController : public Engine::Component {
 public:
  Engine::Ref<TextMeshInputField> inputField;
  Engine::Ref<RayInputReaction> rayInputReaction;
  Engine::Ref<Engine::GameObject> focusIndicator;
  Engine::Ref<Engine::TextMesh> placeHolderText;
  Engine::Event<> textChanged;

  void SetPlaceHolderText(const std::string& text);
  std::string GetText() const;
  void ClearInputText();
  bool isFocused() const { return focused_; }

  void OnCreate() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void OnRayBind();
  void OnRayUnbind();
  bool focused_ = false;
  Engine::Subscriptions subscriptions_;
};

}  // namespace Orvanta
