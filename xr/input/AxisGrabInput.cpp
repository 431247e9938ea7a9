/*
 * Turns polled axis values into events per action, and lets a device carry a touched object. Each
 * frame the axis device reads its mapped axes and passes changes and threshold crossings to the
 * bound reactions. For grabbing, contact remembers a candidate, the grab key attaches it, and the
 * reaction then follows the device each frame. Release gives the body the velocities last stored
 * by SetVelocity, so those must be set before the key goes up.
 */
#include "xr/input/AxisGrabInput.hpp"

#include "engine/physics/Collider.hpp"

namespace Orvanta {

std::vector<InputManagerAxesItem> InputManagerAxesItem::GetAllInputAxesItems() {
  std::vector<InputManagerAxesItem> items;
  // Both bounds are included.
  for (int i = InputConstant::Axis_Count_Min; i <= InputConstant::Axis_Count_Max; ++i)
    items.emplace_back(InputConstant::Axis_Name_ID(i), i);
  return items;
}

// ---- axes ----

Engine::EventToken AxisInputReaction::AddAxisValueChangeEvent(const std::string& action, ValueListener listener) {
  auto& ev = ActionEventIn(axisValueChangedEventDict_, action);
  // Without a listener nothing is subscribed and the token is 0.
  return listener ? ev.Subscribe(std::move(listener)) : 0;
}

Engine::EventToken AxisInputReaction::AddAxisActionEvent(const std::string& action, Listener listener) {
  auto& ev = ActionEventIn(axisActionEventDict_, action);
  return listener ? ev.Subscribe(std::move(listener)) : 0;
}

void AxisInputReaction::RemoveAxisValueChangedEvent(const std::string& action, Engine::EventToken token) {
  // Uses find, so removing from an unknown action does not create an entry for it.
  if (auto it = axisValueChangedEventDict_.find(action); it != axisValueChangedEventDict_.end())
    it->second->Unsubscribe(token);
}

void AxisInputReaction::RemoveAxisActionEvent(const std::string& action, Engine::EventToken token) {
  if (auto it = axisActionEventDict_.find(action); it != axisActionEventDict_.end()) it->second->Unsubscribe(token);
}

void AxisInputReaction::AxisValueChanged(const std::string& action, float value) {
  RaiseActionEvent(axisValueChangedEventDict_, action, value);
}

void AxisInputReaction::AxisActionTrigger(const std::string& action) { RaiseActionEvent(axisActionEventDict_, action); }

void AxisInputReaction::AutoBind(Engine::GameObject* source) { AutoBindTo<AxisInputReaction>(source, this); }

// An axis has one action; mapping it again replaces the action and clears its value and trigger
// state. An axis held above the threshold at that moment therefore fires again on the next frame.
void AxisInputDevice::AddAxisAction(int axisId, const std::string& actionName) {
  axisIdActionDict_[axisId] = actionName;
  axisIdNameDict_[axisId] = InputConstant::Axis_Name_ID(axisId);
  axisIdCurrentValueDict_[axisId] = 0;
  axisIdActionTriggerStatDict_[axisId] = false;
}

void AxisInputDevice::AddAxisActionDict(const tsl::ordered_map<int, std::string>& map) {
  for (const auto& [id, action] : map) AddAxisAction(id, action);
}

void AxisInputDevice::OnFrame() {
  if (!reader_) return;
  // Actions and reactions are copied first, so a handler may remap axes or unbind reactions during
  // the loop. The weak references skip a reaction destroyed by an earlier handler.
  const auto actions = axisIdActionDict_;
  const auto reactions = bindedAxisReactionSet_.Snapshot();
  std::vector<Engine::Ref<AxisInputReaction>> refs(reactions.begin(), reactions.end());
  for (const auto& [id, action] : actions) {
    const float value = reader_(axisIdNameDict_[id]);
    float& stored = axisIdCurrentValueDict_[id];
    // An exact comparison without a dead zone: the smallest change is reported, while a newly
    // mapped axis resting at 0 reports nothing.
    if (value != stored) {
      stored = value;
      for (const auto& ref : refs)
        if (auto* r = ref.Get()) r->AxisValueChanged(action, value);
    }
    bool& triggered = axisIdActionTriggerStatDict_[id];
    // Fires once per rise above the threshold. With a threshold of 0.5, the values 0.2, 0.6, 0.9,
    // 0.5, 0.7 fire at 0.6 and 0.7, since 0.5 is not above it and re-arms the trigger.
    if (axisIdCurrentValueDict_[id] > actionTriggerThreshold) {
      if (!triggered) {
        triggered = true;
        for (const auto& ref : refs)
          if (auto* r = ref.Get()) r->AxisActionTrigger(action);
      }
    } else {
      axisIdActionTriggerStatDict_[id] = false;
    }
  }
}

// ---- grabbing ----

void GrabInputReaction::OnStart() {
  InputReaction::OnStart();
  // Targets that are already set are kept. The transform is settled first because the body is
  // looked up on its object.
  if (!targetGrabTransform.IsAlive()) targetGrabTransform = transform();
  if (!targetRigidbody.IsAlive())
    if (Engine::Transform* t = targetGrabTransform.Get()) targetRigidbody = t->gameObject()->GetComponent<GrabBody>();
}

void GrabInputReaction::OnFrame() {
  if (!isGrabing_) return;
  Update_GrabPosition();
  Update_GrabRotation();
}

void GrabInputReaction::GrabOn(Engine::Transform* sourceTransform) {
  grabSourceTransform_ = sourceTransform;
  // A null source ends the grab instead of starting one.
  isGrabing_ = sourceTransform != nullptr;
}

void GrabInputReaction::GrabRelease() {
  grabSourceTransform_.Reset();
  isGrabing_ = false;
}

void GrabInputReaction::Update_GrabPosition() {
  Engine::Transform* target = targetGrabTransform.Get();
  Engine::Transform* source = grabSourceTransform_.Get();
  // No offset is kept, so the object jumps to the source's position. If either transform is gone,
  // it stays where it is.
  if (target && source) target->SetPosition(source->position());
}

void GrabInputReaction::Update_GrabRotation() {
  Engine::Transform* target = targetGrabTransform.Get();
  Engine::Transform* source = grabSourceTransform_.Get();
  if (target && source) target->SetRotation(source->rotation());
}

void GrabInputDevice::SetGrabButton(KeyInputReaction* keyReaction) {
  if (!keyReaction) return;
  // The key handlers hold the device weakly and do nothing once it is destroyed.
  const Engine::Ref<GrabInputDevice> self(this);
  keyReaction->AddKeyDownUpEvent(
      InputConstant::Key_Grab, [self] { if (auto* d = self.Get()) d->GrabInputDown(); },
      [self] { if (auto* d = self.Get()) d->GrabInputUp(); });
}

void GrabInputDevice::SetVelocity(const Engine::Vector3& velocity, const Engine::Vector3& angularVelocity) {
  currentVelocity_ = velocity;
  currentAngularVelocity_ = angularVelocity;
}

void GrabInputDevice::GrabInputDown() {
  GrabInputReaction* detected = grabDetected_.Get();
  if (!detected) return;
  detected->GrabOn(transform());
  currentGrabing_ = detected;
  // The same reaction data goes out with true here and with false on release, so a subscriber can
  // pair the two.
  if (detected->overrideKeyInput)
    replaceControllerEvent.Raise(true, detected->gameObject(), detected->newKeyInputDictText,
                                 detected->newKeyReaction.Get());
}

void GrabInputDevice::GrabInputUp() {
  // Goes by the held object, not the touched one, so release works even if contact ended during
  // the grab.
  GrabInputReaction* held = currentGrabing_.Get();
  if (!held) return;
  if (GrabBody* body = held->targetRigidbody.Get()) {
    body->velocity = currentVelocity_;
    body->angularVelocity = currentAngularVelocity_;
  }
  held->GrabRelease();
  // Cleared before the event, so its handlers already find the device empty; the local pointer
  // still serves the call.
  currentGrabing_.Reset();
  if (held->overrideKeyInput)
    replaceControllerEvent.Raise(false, held->gameObject(), held->newKeyInputDictText, held->newKeyReaction.Get());
}

void GrabInputDevice::OnContactEnter(Engine::Collider* other) {
  // The latest contact wins; a collider without a reaction leaves no candidate.
  grabDetected_ = other ? other->GetComponent<GrabInputReaction>() : nullptr;
}

void GrabInputDevice::OnContactExit(Engine::Collider* other) {
  // Leaving some other collider does not clear the candidate.
  if (other && grabDetected_.Get() && grabDetected_.Get() == other->GetComponent<GrabInputReaction>())
    grabDetected_.Reset();
}

void GrabInputDevice::ClearAllReaction() {
  // Released first, or the object would keep following this device after its bindings are gone.
  if (GrabInputReaction* held = currentGrabing_.Get()) held->GrabRelease();
  currentGrabing_.Reset();
  bindedReactionSet_.Clear();
}

}  // namespace Orvanta
