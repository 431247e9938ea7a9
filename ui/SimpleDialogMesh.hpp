#pragma once
// The standard question dialog: a text with an OK button, or with OK and Cancel, answering true
// for OK and false for Cancel. After the answer it closes itself.
#include <functional>
#include <string>

#include "engine/Event.hpp"
#include "ui/DialogBase.hpp"

namespace Orvanta {

class SimpleDialogMesh : public DialogBase {
 public:
  using ClickAction = std::function<void(bool agree)>;

  Engine::Ref<Engine::UI::Image> dialogBackground;
  Engine::Ref<Engine::UI::Text> questionText;
  Engine::Ref<Engine::GameObject> okGroup;
  Engine::Ref<Engine::GameObject> cancelGroup;
  Engine::Ref<RayInputReaction> okReaction;
  Engine::Ref<RayInputReaction> cancelReaction;
  Engine::Ref<Engine::UI::Text> okText;
  Engine::Ref<Engine::UI::Text> cancelText;
  ClickAction onClickAction;

  // The template the HUD shows its questions with (registered on first use).
  static const Engine::Prefab* DefaultTemplate();

  // A new question from the template. Empty button texts take the localised "OK" and "Cancel".
  static SimpleDialogMesh* CreateDialog(const Engine::Prefab* dialogTemplate, const std::string& newQuestion,
                                        bool isTrueFalse, const std::string& okButtonStr,
                                        const std::string& cancelButtonStr, ClickAction clickAction,
                                        Engine::Transform* parent);

  std::string GetText() const;
  void OKClicked() { OnAnswerClicked(true); }
  void CancelClicked() { OnAnswerClicked(false); }
  // Once per opening: the answer is given to the callback and the dialog closes.
  void OnAnswerClicked(bool agree);

  void ResetValue() override;
  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  Engine::EventToken okToken_ = 0;
  Engine::EventToken cancelToken_ = 0;
};

}  // namespace Orvanta
