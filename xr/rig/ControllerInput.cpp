/*
 * Runs a hand controller: its pose, key layout, ray cursor, visibility and the handover of its
 * buttons to a held object. OnStart of the root wires the key, ray and grab devices together, and
 * OnFrame then copies the pose from a movement processor to the transform. When the grab device
 * raises its replace event, OnReplaceController swaps the key layout for the held object's and
 * later puts the default back. PicoControllerInput installs its own processors in OnCreate, which
 * has to happen before OnStart picks a default. The cursor and fade classes handle only what the
 * user sees, and the asset classes at the end look up template names.
 */
#include "xr/rig/ControllerInput.hpp"

#include <algorithm>
#include <cmath>

#include "appstate/NavigationManager.hpp"
#include "engine/Log.hpp"
#include "engine/json/Json.hpp"
#include "engine/platform/PicoSdk.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/text/TextMesh.hpp"
#include "xr/UserRigManager.hpp"

namespace Orvanta {

using Engine::Platform::PicoSdk;
using Engine::XR::XRNode;

// ---- pose sources ----

Engine::Vector3 EngineVRControllerMovementProcessor::GetControllerPosition(XRNode node) {
  // A node the XR layer does not list yields zero, which puts the controller at its parent's
  // origin.
  for (const auto& n : Engine::XR::XRLayer::nodes())
    if (n.nodeType == node) return n.position;
  return {0, 0, 0};
}

Engine::Quaternion EngineVRControllerMovementProcessor::GetControllerRotation(XRNode node) {
  for (const auto& n : Engine::XR::XRLayer::nodes())
    if (n.nodeType == node) return n.rotation;
  return Engine::Math::Identity();
}

// The node is ignored: position and rotation both come from controller 0. With isStaticPos the
// position is fixed while the rotation still follows the device.
Engine::Vector3 PicoControllerMovementProcessor::GetControllerPosition(XRNode) {
  return isStaticPos ? staticPosition : PicoSdk::controllerPosition(0);
}

Engine::Quaternion PicoControllerMovementProcessor::GetControllerRotation(XRNode) {
  return PicoSdk::controllerRotation(0);
}

// Empty text and unreadable text both give an empty layout, but only the second is logged. Callers
// can therefore use the result without checking it.
KeyInputDevice::KeyActionMap ParseKeyLayout(const std::string& jsonText, const std::string& what) {
  KeyInputDevice::KeyActionMap layout;
  if (jsonText.empty()) return layout;  // no layout given
  Engine::Json::ReadError error;
  if (!Engine::Json::Parse(jsonText, layout, &error)) {
    Engine::Debug::LogErrorFormat("VRControllerInputCombinerBase: the key layout of {0} cannot be read, it stays empty. {1}",
                                  what, error.ToString());
    // A fresh map is returned so that entries read before the error cannot slip through.
    return {};
  }
  return layout;
}

// ---- show and hide fade ----

void VRControllerOnOffAnim::OnCreate() {
  // Dead references go first, because the emptiness test below decides the mode: with no renderer
  // left to fade, the whole group is switched on and off instead.
  std::erase_if(meshShaderWrapper, [](const Engine::Ref<Engine::MeshRenderer>& r) { return !r.IsAlive(); });
  shaderWrapperAvailable_ = !meshShaderWrapper.empty();
  meshGroupAvailable_ = meshGroup.IsAlive();
  if (!shaderWrapperAvailable_) useDisableObject = true;
}

// Applies one fade level, 0 for hidden and 1 for fully shown. At v = 0.5 the object mode simply
// shows the group, while the renderer mode draws it half transparent with alpha blending.
void VRControllerOnOffAnim::UpdateValue(float v) {
  if (useDisableObject) {
    if (Engine::GameObject* group = meshGroup.Get()) {
      const bool show = v >= 0.3f;
      if (group->activeSelf() != show) group->SetActive(show);
    }
    return;
  }
  for (const auto& ref : meshShaderWrapper) {
    Engine::MeshRenderer* r = ref.Get();
    if (!r) continue;
    // The colour is kept per renderer in its property block; where none has been set, the fade
    // starts from white.
    Engine::Color c = r->propertyBlock().GetColor("_Color").value_or(Engine::Color::white());
    // Black mode scales all four channels, so v = 0.4 darkens as well as fades; otherwise the red,
    // green and blue values stay as they are.
    if (useBlackColor) c = Engine::Color(v, v, v, v);
    else c.a = v;
    r->propertyBlock().SetColor("_Color", c);
    const bool opaque = v >= 0.95f;
    if (useDisableRender) r->SetEnabled(opaque || v >= 0.3f);
    // The blend mode belongs to the shared material, so it changes for every renderer using that
    // material, not just this one.
    if (r->sharedMaterial) r->sharedMaterial->blend = opaque ? Engine::BlendMode::Opaque : Engine::BlendMode::Alpha;
  }
}

// ---- ray cursor ----

void ControllerRayCursor::OnCreate() {
  if (!rayEndSpriteRenderer.IsAlive())
    if (Engine::Transform* end = rayEndCursor.Get()) rayEndSpriteRenderer = end->gameObject()->GetComponent<Engine::MeshRenderer>();
}

void ControllerRayCursor::EnableCursor() {
  RayCursorDefault::EnableCursor();
  if (autoHideCursor) SetCursorAlpha(0.f);
}

void ControllerRayCursor::SetCursorAutoHide(bool on) {
  RayCursorDefault::SetCursorAutoHide(on);
  // Switching auto-hide off shows the cursor again: otherwise it would stay invisible for good.
  SetCursorAlpha(on ? 0.f : 1.f);
}

void ControllerRayCursor::CursorDistancing() {
  if (autoHideCursor) SetCursorAlpha(0.f);
}

// Without a renderer, or without a colour set on it, the cursor counts as fully visible (1).
float ControllerRayCursor::cursorAlpha() const {
  Engine::MeshRenderer* r = rayEndSpriteRenderer.Get();
  return r ? r->propertyBlock().GetColor("_Color").value_or(Engine::Color::white()).a : 1.f;
}

void ControllerRayCursor::WriteAlpha(float alpha) {
  Engine::MeshRenderer* r = rayEndSpriteRenderer.Get();
  if (!r) return;
  Engine::Color c = r->propertyBlock().GetColor("_Color").value_or(Engine::Color::white());
  c.a = alpha;
  r->propertyBlock().SetColor("_Color", c);
}

void ControllerRayCursor::SetCursorAlpha(float targetAlpha) {
  // The running fade is stopped first; otherwise two tasks with different targets would write the
  // alpha in turn.
  fadingTask.Stop();
  // An inactive cursor takes the alpha at once: it has no frames to fade in.
  if (!isActiveAndEnabled()) {
    WriteAlpha(targetAlpha);
    return;
  }
  fadingTask = StartTask(FadeTask(targetAlpha));
}

// Each frame covers the fraction kFadeLerp of the remaining gap. If that were 0.5, a fade from 1
// to 0 would go 0.5, 0.25, 0.125. Such steps never quite arrive, so the loop ends within kFadeSnap
// and the last write sets the exact target. The speed depends on the frame rate, not on elapsed
// time.
Engine::Task ControllerRayCursor::FadeTask(float target) {
  float alpha = cursorAlpha();
  while (std::abs(alpha - target) > kFadeSnap) {
    alpha = Engine::Math::Lerp(alpha, target, kFadeLerp);
    WriteAlpha(alpha);
    co_await Engine::NextFrame();
  }
  WriteAlpha(target);
}

void ControllerRayCursor::SetCursorDistance(float distance) {
  Engine::Transform* end = rayEndCursor.Get();
  if (!end) return;
  Engine::Vector3 p = end->localPosition();
  // Only z changes, so a sideways offset of the cursor is kept. The move has to come before the
  // scaling below, which reads the new world position.
  p.z = distance - HOVER_OBJECT_DISTANCE;
  end->SetLocalPosition(p);
  // The apparent size for the user's eyes, not for the controller.
  const float fromEyes = glm::length(end->position() - UserRigManager::GetUserCenterPosition());
  // Scale grows in step with the distance from the eyes: a cursor 4 units away is twice as large
  // as one at 2, so both look the same size.
  end->SetLocalScale(Engine::Vector3(1, 1, 1) * (fromEyes * defaultCursorEndScale));
}

// ---- the controller root ----

void VRControllerInputCombinerBase::OnCreate() {
  if (debugController) ShowDebugLine("Controller created");
}

// Also activates the text object, so a debug text that starts hidden appears with its first
// message.
void VRControllerInputCombinerBase::ShowDebugLine(const std::string& text) {
  if (Engine::TextMesh* t = debugText.Get()) {
    t->gameObject()->SetActive(true);
    t->text = text;
  }
}

void VRControllerInputCombinerBase::OnStart() {
  KeyInputDevice* keys = controllerKeyInput.Get();
  KeyInputReaction* reaction = controllerKeyReaction.Get();
  if (keys) keys->SetDefaultKeyAction(ParseKeyLayout(buttonActionLayoutText, gameObject()->name));
  if (RayInputDevice* ray = controllerGazeInput.Get(); ray && reaction) ray->SetConfirmButtonClick(reaction);
  // The callbacks hold this checked reference instead of a raw pointer. The back-click handler is
  // not part of subscriptions_, so the check is what keeps it from calling a destroyed controller.
  const Engine::Ref<VRControllerInputCombinerBase> self(this);
  if (GrabInputDevice* grab = controllerGrabInput.Get()) {
    if (reaction) grab->SetGrabButton(reaction);
    subscriptions_.AddFor(grab->replaceControllerEvent, self,
                          [](VRControllerInputCombinerBase* c, bool replace, Engine::GameObject* grabbed,
                             const std::string& text, KeyInputReaction* r) { c->OnReplaceController(replace, grabbed, text, r); });
  }
  if (reaction) reaction->AddClickEvent(InputConstant::Key_Back, [self] {
      if (auto* c = self.Get()) c->BackClicked();
    });
  if (!cursorTemplate.empty()) {
    // Created under the controller first, then moved to the holder if there is one, with position
    // and rotation reset so it sits exactly on it.
    if (Engine::GameObject* go = Engine::Templates::Instantiate(cursorTemplate, transform())) {
      cursorInstance = go->GetComponent<RayCursorBase>();
      if (Engine::Transform* holder = cursorRelativeHolder.Get()) {
        go->transform()->SetParent(holder, false);
        go->transform()->SetLocalPosition({0, 0, 0});
        go->transform()->SetLocalRotation(Engine::Math::Identity());
      }
      if (RayInputDevice* ray = controllerGazeInput.Get()) {
        ray->SetNewCursor(cursorInstance.Get());
        // SetAutoHideCursor may have been called before this cursor existed, so the remembered
        // choice is applied again.
        if (autoHideCursor_) ray->SetAutoHideCursor(true);
      }
    }
  }
  // Used only if nothing has set a processor by now, as PicoControllerInput does in OnCreate.
  if (!movementProcessor) movementProcessor = std::make_shared<EngineVRControllerMovementProcessor>();
}

void VRControllerInputCombinerBase::OnFrame() {
  // A held object that was destroyed gives the buttons back.
  if (replacing_ && !replacedBy_.IsAlive()) OnReplaceController(false, nullptr, {}, replacedKeyReaction_.Get());
  // Comes before the distance test so that the test uses this frame's pose.
  Update_ControllerTransform();
  if (Engine::GameObject* group = nearEyesHiddenGroup.Get()) {
    const Engine::Camera* eyes = UserRigManager::GetActiveCamera();
    const Engine::Vector3 eyePosition = eyes ? eyes->transform()->position() : UserRigManager::GetUserCenterPosition();
    // The group shows only beyond nearEyesDistance: with 0.2, a controller at 0.15 hides it, and
    // so does one at exactly 0.2.
    const bool show = glm::length(transform()->position() - eyePosition) > nearEyesDistance;
    if (group->activeSelf() != show) group->SetActive(show);
  }
  Update_Debug();
}

void VRControllerInputCombinerBase::OnDisable() {
  // A disabled controller lets go of what it holds.
  if (GrabInputDevice* grab = controllerGrabInput.Get(); grab && grab->currentGrabing()) grab->GrabInputUp();
  // Tested after the release above: if that already raised the replace event, the flag is cleared
  // and the layout is not restored twice.
  if (replacing_) OnReplaceController(false, nullptr, {}, replacedKeyReaction_.Get());
}

void VRControllerInputCombinerBase::OnDestroy() { subscriptions_.Reset(); }

void VRControllerInputCombinerBase::Update_ControllerTransform() {
  if (!movementProcessor) return;
  transform()->SetLocalPosition(movementProcessor->GetControllerPosition(controllerNode));
  transform()->SetLocalRotation(movementProcessor->GetControllerRotation(controllerNode));
}

// Changes only the looks; keys, ray and grab keep working until SetInputPause stops them.
void VRControllerInputCombinerBase::SetShowController(bool show) {
  if (auto* anim = onOffAnim.Get()) anim->Switch(show, false);
  if (RayCursorBase* cursor = cursorInstance.Get()) show ? cursor->EnableCursor() : cursor->DisableCursor();
}

void VRControllerInputCombinerBase::SetInputPause(bool pause) {
  if (auto* keys = controllerKeyInput.Get()) keys->SetInputPause(pause);
  if (auto* ray = controllerGazeInput.Get()) ray->SetInputPause(pause);
  if (auto* grab = controllerGrabInput.Get()) grab->SetInputPause(pause);
}

void VRControllerInputCombinerBase::SetAutoHideCursor(bool on) {
  // Remembered because the cursor may not exist before OnStart, which reads this flag.
  autoHideCursor_ = on;
  if (auto* ray = controllerGazeInput.Get()) ray->SetAutoHideCursor(on);
}

// With replace true, the controller's own objects are hidden and the keys go to the held object;
// with false, both are undone. The caller must pass the same keyReaction again on the way back, or
// it stays bound.
void VRControllerInputCombinerBase::OnReplaceController(bool replace, Engine::GameObject* grabbed,
                                                        const std::string& layoutText, KeyInputReaction* keyReaction) {
  if (Engine::GameObject* group = defaultObjectGroup.Get()) group->SetActive(!replace);
  KeyInputDevice* keys = controllerKeyInput.Get();
  if (replace) {
    replacing_ = true;
    // OnFrame watches this reference to notice that the held object was destroyed.
    replacedBy_ = grabbed;
    replacedKeyReaction_ = keyReaction;
    if (keys) {
      // Cleared first so the held object's layout replaces the current one instead of adding to
      // it. If its text is empty or unreadable, nothing is added.
      keys->ClearAllKeys();
      keys->AddKeyActionDict(ParseKeyLayout(layoutText, grabbed ? grabbed->name : std::string("a held object")));
      if (keyReaction) keys->BindReaction(keyReaction);
    }
    return;
  }
  replacing_ = false;
  replacedBy_.Reset();
  // Callers pass replacedKeyReaction_.Get() as a plain pointer, so keyReaction is still usable
  // below after this reset.
  replacedKeyReaction_.Reset();
  if (keys) {
    if (keyReaction) keys->UnbindReaction(keyReaction);
    RestoreDefaultLayout();
  }
}

void VRControllerInputCombinerBase::RestoreDefaultLayout() {
  if (KeyInputDevice* keys = controllerKeyInput.Get()) {
    keys->RefreshAllReaction();
    keys->RestoreDefaultKeyAction();
  }
}

void VRControllerInputCombinerBase::LogKeyDefination() const {
  KeyInputDevice* keys = controllerKeyInput.Get();
  if (!keys) return;
  EngineKeyInputProcessor codes;
  std::string text = "VRControllerInputCombinerBase.LogKeyDefination() " + gameObject()->name + ":";
  // One line per key in the form name (code) = action. The codes come from
  // EngineKeyInputProcessor, even on a controller that reads its keys through another processor.
  for (const auto& [key, action] : keys->keyActionDict())
    text += "\r\n" + key + " (" + std::to_string(static_cast<int>(codes.GetKeyCodeFromStr(key))) + ") = " + action;
  Engine::Debug::Log(text);
}

// ---- Pico ----

void PicoControllerInput::OnCreate() {
  VRControllerInputCombinerBase::OnCreate();
  auto processor = std::make_unique<PicoKeyInputProcessor>();
  // The key device takes ownership of the processor, and this raw pointer only refers to it.
  // Without a key device the processor dies at the end of this method, so the pointer is cleared
  // below.
  inputProcessor_ = processor.get();
  if (KeyInputDevice* keys = controllerKeyInput.Get()) keys->SetInputProcessor(std::move(processor));
  else inputProcessor_ = nullptr;
  auto movement = std::make_shared<PicoControllerMovementProcessor>();
  // A controller without 6DoF tracking stays at rootPosition, read once here, and only turns.
  movement->isStaticPos = !is6Dof;
  movement->staticPosition = rootPosition;
  movementProcessor = std::move(movement);
}

void PicoControllerInput::OnStart() {
  VRControllerInputCombinerBase::OnStart();
  for (const auto& part : {powerIndicator, touchVisual, controllerVisual})
    if (PicoControllerVisualPart* p = part.Get()) p->controllerVariety = 0;
}

void PicoControllerInput::SetShowController(bool show) {
  VRControllerInputCombinerBase::SetShowController(show);
  // controllerVisual is left out here, though OnStart does include it; the base call above runs
  // the on/off animation.
  for (const auto& part : {powerIndicator, touchVisual})
    if (PicoControllerVisualPart* p = part.Get()) p->gameObject()->SetActive(show);
}

// Reached through the Key_Back click handler that the base registers in OnStart.
void PicoControllerInput::BackClicked() { NavigationManager::DoBackClick(); }

void PicoControllerInput::Update_Debug() {
  if (!debugController) return;
  // If both keys go down in the same frame, only the trigger is shown.
  if (PicoSdk::GetControllerKeyDown(0, PicoSdk::KeyTrigger)) ShowDebugLine("Pico Trigger down!");
  else if (PicoSdk::GetControllerKeyDown(0, PicoSdk::KeyTouchpad)) ShowDebugLine("Pico TOUCHPAD down!");
}

// ---- define assets ----

std::string NodeControllerDefineAsset::GetControllerTemplate(XRNode targetNode, XRControllerDeviceType controllerType,
                                                             XRSystemType systemType) const {
  // The first group matching both controller type and system decides, even if it does not list the
  // node; later groups are not tried.
  for (const NodeControllerGroup& group : controllerGroupList) {
    if (group.controllerType != controllerType || group.xrSystemType != systemType) continue;
    const auto it = std::find(group.nodeList.begin(), group.nodeList.end(), targetNode);
    const auto index = static_cast<std::size_t>(it - group.nodeList.begin());
    // The two lists are parallel. With two nodes but one object, the second node has index 1,
    // which is out of range, so it gets the first object. An empty object list gives an empty
    // string.
    if (it != group.nodeList.end() && index < group.nodeObjectList.size()) return group.nodeObjectList[index];
    return group.nodeObjectList.empty() ? std::string() : group.nodeObjectList.front();
  }
  return {};
}

std::string WaveVREmbedControllerAsset::GetTemplate(const std::string& name) const {
  // A prefix match in list order: the first key beginning with name wins, so the order matters
  // when several share a prefix.
  for (const std::string& key : predefinedControllerObject)
    if (key.starts_with(name)) return key;
  return {};
}

}  // namespace Orvanta
