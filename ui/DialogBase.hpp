#pragma once
// Base of the HUD's dialogs: a pooled object with an open/close switch animation and a closed
// flag. A dialog is made from its template with CreateDialogBase, shown, hidden while a newer one
// is on top (PersistantWorldHUDManager), and returned to the pool when it has closed.
//
// Pooled dialogs are reused, so a caller that keeps one beyond its answer holds a DialogHandle:
// the object and the opening it was given for (a generation that every opening raises). A dialog
// closed before it was answered (a scene change, a replacement by the same question) calls its
// closed-without-answer callback, so that no caller waits for an answer that never comes.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Widgets.hpp"
#include "foundation/pool/IRecyclableGameObject.hpp"
#include "foundation/util/SimpleSwitchAnimationBase.hpp"

namespace Orvanta {

class RendererController;
class RayInputReaction;
class DialogBase;

// What became of a question: answered yes (OK), no (Cancel), or closed without an answer.
enum class DialogOutcome { Disagree = 0, Agree = 1, ClosedWithoutAnswer = 2 };

// One opening of a pooled dialog.
class DialogHandle {
 public:
  DialogHandle() = default;
  explicit DialogHandle(DialogBase* dialog);

  // The dialog while this opening of it has not closed; null afterwards (also once the pool has
  // handed the object out again).
  DialogBase* Get() const;
  bool IsOpen() const { return Get() != nullptr; }
  std::uint64_t generation() const { return generation_; }

 private:
  Engine::Ref<DialogBase> dialog_;
  std::uint64_t generation_ = 0;
};

class DialogBase : public Engine::Component, public ZemkoLib::IRecyclableGameObject {
 public:
  Engine::Ref<ZemkoLib::SimpleSwitchAnimationBase> onOffAnim;

  // A shown copy of the template under parent, taken from the object pool when one is parked.
  // Null when the template makes no dialog. A null parent is logged and the copy stays at the root.
  static DialogBase* CreateDialogBase(const Engine::Prefab* dialogTemplate, Engine::Transform* parent);

  bool closed() const { return closed_; }
  const Engine::Prefab* sourceTemplate() const { return sourceTemplate_; }
  // Raised by every opening; a handle compares it.
  std::uint64_t openingGeneration() const { return openingGeneration_; }
  DialogHandle handle() { return DialogHandle(this); }

  // Called once when this opening closes before it was answered. Cleared at every opening.
  void SetClosedWithoutAnswer(std::function<void()> callback) { onClosedWithoutAnswer_ = std::move(callback); }
  // The answer has been given: closing no longer counts as closed without answer.
  void MarkAnswered() { answered_ = true; }
  bool answered() const { return answered_; }

  // Animates the dialog out (hide) or in.
  void SetHide(bool hide);
  // Runs the close animation, then closes at once unless somebody opened it again meanwhile.
  // Nothing for a dialog that is closed already.
  void CloseDialog();
  // Finishes any animation in the closed state, marks the dialog closed and parks it in the pool,
  // once per opening.
  void CloseDialogImmediate();

  void ResetValue() override { closed_ = true; }
  void OnStart() override;

 private:
  Engine::Task CloseTask();

  bool closed_ = false;
  bool shown_ = false;  // the state last asked for: shown, or hidden or closing
  bool answered_ = false;
  std::uint64_t openingGeneration_ = 0;
  const Engine::Prefab* sourceTemplate_ = nullptr;
  std::function<void()> onClosedWithoutAnswer_;
  Engine::TaskHandle closeTask_;
};

// The open/close animation of a dialog: 0 closed, 1 open. It scales the target, fades the
// renderers, texts and the canvas, and lets the buttons' colliders take rays only while the dialog
// is open.
class DialogMeshOnOffAnim : public ZemkoLib::SimpleSwitchAnimationBase {
 public:
  Engine::TransformRef<> targetTransform;  // weak: the dialog may outlive its panel
  std::vector<Engine::Ref<RendererController>> renderControllerGroup;
  std::vector<Engine::Ref<Engine::BoxCollider>> colliderGroup;
  std::vector<Engine::Ref<Engine::UI::Text>> textGroup;
  Engine::Ref<Engine::CanvasGroup> canvasGroup;  // a dialog drawn on a canvas fades as a whole

 protected:
  void SetOnOffStatus(bool status) override;
  void UpdateValue(float value) override;
};

// A dialog component with no behaviour of its own (kept for templates that name it).
class SimpleDialogMeshOnOffAnim : public Engine::Component {};

}  // namespace Orvanta
