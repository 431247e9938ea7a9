#pragma once
// Base of the HUD's dialogs: a pooled object with an open/close switch animation and a closed
// flag. A dialog is made from its template with CreateDialogBase, shown, hidden while a newer one
// is on top (PersistantWorldHUDManager), and returned to the pool when it has closed.
#include <vector>

#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "engine/ui/Widgets.hpp"
#include "foundation/pool/IRecyclableGameObject.hpp"
#include "foundation/util/SimpleSwitchAnimationBase.hpp"

namespace Orvanta {

class RendererController;
class RayInputReaction;

class DialogBase : public Engine::Component, public ZemkoLib::IRecyclableGameObject {
 public:
  Engine::Ref<ZemkoLib::SimpleSwitchAnimationBase> onOffAnim;

  // A shown copy of the template under parent, taken from the object pool when one is parked.
  // Null when the template makes no dialog. A null parent is logged and the copy stays at the root.
  static DialogBase* CreateDialogBase(const Engine::Prefab* dialogTemplate, Engine::Transform* parent);

  bool closed() const { return closed_; }
  const Engine::Prefab* sourceTemplate() const { return sourceTemplate_; }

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
  Engine::Task CloseRoutine();

  bool closed_ = false;
  bool shown_ = false;  // the state last asked for: shown, or hidden or closing
  const Engine::Prefab* sourceTemplate_ = nullptr;
  Engine::TaskHandle closeTask_;
};

// The open/close animation of a dialog: 0 closed, 1 open. It scales the target, fades the
// renderers and texts, and lets the buttons take rays only while the dialog is open.
class DialogMeshOnOffAnim : public ZemkoLib::SimpleSwitchAnimationBase {
 public:
  Engine::TransformRef<> targetTransform;  // weak: the dialog may outlive its panel
  std::vector<Engine::Ref<RendererController>> renderControllerGroup;
  std::vector<Engine::Ref<Engine::UI::Text>> textGroup;
  std::vector<Engine::Ref<RayInputReaction>> buttonGroup;

 protected:
  void SetOnOffStatus(bool status) override;
  void UpdateValue(float value) override;
};

}  // namespace Orvanta
