/*
 * Casts a ray from the device each frame, turns the hits into a set of targets and one top target,
 * and passes the changes on to targets and cursor. OnFrame compares the new result with the last
 * one: a changed top moves the cursor, a changed set yields RayIn and RayOut. Clicks from the
 * cursor's event, a confirm key or the mouse button meet in GazeClickConfirm, which confirms the
 * top target and then binds it. Listeners run inside these calls and may destroy or switch off
 * objects, so sets are copied before they are walked and weak references are read again after a
 * call.
 */
#include "xr/input/RayInput.hpp"

#include <utility>

#include "engine/Log.hpp"
#include "engine/input/Input.hpp"
#include "xr/input/KeyInput.hpp"

namespace Orvanta {

namespace {
// Hit buffers reused across casts: the per-frame casts allocate nothing once they are warm.
std::vector<Engine::RaycastHit>& HitBuffer() {
  // The ray and sphere casts of a thread share this buffer, so the hits of one cast must be fully
  // read before the next begins.
  static thread_local std::vector<Engine::RaycastHit> hits;
  return hits;
}

// Callers skip a null result, so geometry without a reaction neither becomes a target nor blocks
// the ray.
RayInputReaction* TargetOf(const Engine::RaycastHit& hit) {
  return hit.collider ? hit.collider->GetComponent<RayInputReaction>() : nullptr;
}

}  // namespace

// ---- ray casts ----

void InputUtility::GetRaycastResult(const Engine::Ray& ray, float rayLength, int includedLayers, RayTargetSet& result,
                                    RayInputReaction*& firstGIR, Engine::Vector3& firstGIRPoint, bool) {
  // The outputs are reset before the cast, so the early return below still leaves valid values.
  result.Clear();
  firstGIR = nullptr;
  firstGIRPoint = Engine::Vector3(0, 0, 0);
  auto& hits = HitBuffer();
  if (Engine::Physics::RaycastAll(ray, rayLength, hits, includedLayers) == 0) return;
  bool blocked = false;
  for (const Engine::RaycastHit& hit : hits) {  // nearest first
    RayInputReaction* r = TargetOf(hit);
    if (!r) continue;
    // The top changes hands when there is none yet, when a high-priority target meets one that is
    // not, or when the present top is low priority. With low A, normal B, high C and normal D from
    // near to far, the top goes A, B, C and stays C.
    if (!firstGIR || (r->highPriority && !firstGIR->highPriority) || firstGIR->lowPriority) {
      firstGIR = r;
      firstGIRPoint = hit.point;
    }
    // Tested before the flag is set, so the blocker itself joins the set. With A blocking, then B,
    // then C of high priority, the set becomes A and C.
    if (!blocked || r->highPriority) result.Add(r);
    if (r->blockRay) blocked = true;
  }
}

void InputUtility::GetRaycastResult(const Engine::Ray& ray, float rayLength, int includedLayers, RayTargetSet& result,
                                    bool debugRay) {
  RayInputReaction* top = nullptr;
  Engine::Vector3 point;
  GetRaycastResult(ray, rayLength, includedLayers, result, top, point, debugRay);
}

void InputUtility::GetRayApprochResult(const Engine::Ray& ray, float rayLength, float sphereRadius, int includedLayers,
                                       RayTargetSet& result, bool) {
  result.Clear();
  auto& hits = HitBuffer();
  Engine::Physics::SphereCastAll(ray, sphereRadius, rayLength, hits, includedLayers);
  for (const Engine::RaycastHit& hit : hits)
    if (RayInputReaction* r = TargetOf(hit); r && r->rayApprochDetection) result.Add(r);
}

// The result holds raw pointers: once listeners have run, check each with IsDestroyed before using
// it.
std::vector<RayInputReaction*> InputUtility::Except(const RayTargetSet& a, const RayTargetSet& b) {
  std::vector<RayInputReaction*> out;
  for (RayInputReaction* r : a.Snapshot())
    if (!b.Contains(r)) out.push_back(r);
  return out;
}

void InputUtility::CopyInto(RayTargetSet& to, const RayTargetSet& from) {
  // The destination is emptied before the source is read, so the two must be different sets.
  to.Clear();
  for (RayInputReaction* r : from.Snapshot()) to.Add(r);
}

void InputUtility::EnterAndLeave(const RayTargetSet& now, RayTargetSet& last, int deviceId) {
  // Both differences are needed before the copy overwrites `last`, and the copy is made before
  // listeners run, so they see the new state. With last = {A, B} and now = {B, C}, C gets RayIn,
  // then A gets RayOut, and B gets nothing.
  const auto entered = Except(now, last);
  const auto left = Except(last, now);
  CopyInto(last, now);
  for (RayInputReaction* r : entered)
    if (!r->IsDestroyed()) r->RayIn(deviceId);
  for (RayInputReaction* r : left)
    if (!r->IsDestroyed()) r->RayOut(deviceId);
}

void InputUtility::BindSingle(RayTargetSet& bound, RayInputReaction* target) {
  if (!target || target->IsDestroyed()) return;
  if (!bound.Contains(target)) {
    // The old target hears Unbind before the new one hears Bind, and the new one is already in the
    // set when its own listeners run.
    UnbindAll(bound);
    bound.Add(target);
    target->Bind();
  } else if (target->duplicateBind) {
    target->Bind();
  }
}

void InputUtility::UnbindAll(RayTargetSet& bound) {
  // Emptied before the first Unbind, so listeners find nothing bound, and a target that one of
  // them binds is not wiped by this loop.
  const auto members = bound.Snapshot();
  bound.Clear();
  for (RayInputReaction* r : members)
    if (!r->IsDestroyed()) r->Unbind();
}

// ---- default cursor ----

void RayCursorDefault::EnableCursor() {
  gameObject()->SetActive(true);
  SetCursorDistance(defaultCursorDistance);
}

void RayCursorDefault::DisableCursor() { gameObject()->SetActive(false); }

void RayCursorDefault::CursorEnter(RayInputReaction* target, const Engine::Vector3& worldPoint, bool isInteractive) {
  // Without a target the earlier sorting stays, while the distance is still updated through
  // CursorStay.
  if (target) {
    cursorSortingLayer = target->SurfaceSortingLayer;
    cursorSortingOrder = target->surfaceSortingOrder + 1;
  }
  CursorStay(target, worldPoint, isInteractive);
}

void RayCursorDefault::CursorStay(RayInputReaction*, const Engine::Vector3& worldPoint, bool) {
  Engine::Transform* cone = rayCone.Get();
  const Engine::Vector3 from = cone ? cone->position() : transform()->position();
  SetCursorDistance(glm::length(worldPoint - from));
}

// The target is not read, so the null that OnFrame passes when the old top is gone does no harm
// here.
void RayCursorDefault::CursorExit(RayInputReaction*) {
  cursorSortingLayer = 0;  // the "Default" layer
  cursorSortingOrder = 0;
  SetCursorDistance(defaultCursorDistance);
}

void RayCursorDefault::SetCursorDistance(float distance) {
  Engine::Transform* end = rayEndCursor.Get();
  if (!end) return;
  // The dot stops a little short of the surface and grows with distance, which keeps its apparent
  // size about the same. With the defaults, a hit 2 units away gives z = 1.95 and a scale of 1.95
  // * 0.04 = 0.078.
  const float d = distance - HOVER_OBJECT_DISTANCE;
  Engine::Vector3 p = end->localPosition();
  p.z = d;
  end->SetLocalPosition(p);
  end->SetLocalScale(Engine::Vector3(1, 1, 1) * (d * defaultCursorEndScale));
}

// ---- device ----

void RayInputDevice::OnCreate() {
  InputDevice::OnCreate();
  if (RayCursorBase* c = cursor_.Get()) {
    // The token is kept so that SetNewCursor can later detach the device from this cursor.
    cursorToken_ = c->gazeClickConfirmEvent.SubscribeFor(Engine::Ref<RayInputDevice>(this),
                                                         [](RayInputDevice* self) { self->GazeClickConfirm(); });
    isCursorExist_ = true;
  }
}

void RayInputDevice::OnEnable() {
  InputDevice::OnEnable();
  // Readiness from before the device was switched off is dropped; with click protection on, the
  // head must turn again first.
  gazeDelayClickable_ = false;
  if (enableGazeDelayClick) SetGazeClickable(true);
}

void RayInputDevice::OnDisable() {
  InputDevice::OnDisable();
  // Without this the targets would go on counting this device's ray as resting on them.
  ClearAllReaction();
}

void RayInputDevice::SetEnableGazeClick(bool on) {
  gazeDelayClickable_ = false;
  enableGazeDelayClick = on;
  if (on) SetGazeClickable(true);
}

void RayInputDevice::SetGazeClickable(bool on) {
  if (on && enableGazeClickProtection) {
    // One re-arm per device: a new request starts the head-turn count again.
    rearmTask_.Stop();
    // An inactive device starts no task; OnEnable asks again if gaze clicks are on.
    if (isActiveAndEnabled()) rearmTask_ = StartTask(RearmGazeClickTask());
    return;
  }
  // A pending re-arm would otherwise set the flag again after the next head turn.
  if (!on) rearmTask_.Stop();
  gazeDelayClickable_ = on;
}

// Adds up the angles between the forward directions of successive frames, so a slow turn counts as
// well as a quick one: 0.4, 0.4 and 0.3 degrees make 1.1 and pass the threshold of 1.
Engine::Task RayInputDevice::RearmGazeClickTask() {
  float angle = 0;
  Engine::Vector3 last = transform()->forward();
  co_await Engine::NextFrame();
  while (true) {
    const Engine::Vector3 now = transform()->forward();
    angle += Engine::Math::Angle(last, now);
    last = now;
    if (angle >= GAZE_THREADSHOLD_DEGREE) {
      gazeDelayClickable_ = true;
      co_return;
    }
    co_await Engine::NextFrame();
  }
}

void RayInputDevice::SetConfirmButtonClick(KeyInputReaction* keyReaction) {
  if (!keyReaction) return;
  std::erase_if(confirmKeys_, [](const ConfirmKey& k) { return !k.reaction.IsAlive(); });
  // A second registration of the same reaction would make one key press act twice.
  for (const ConfirmKey& k : confirmKeys_)
    if (k.reaction == keyReaction) return;
  // The handlers hold the device weakly, because the key reaction may outlive it; a press then
  // does nothing.
  Engine::Ref<RayInputDevice> self(this);
  const auto tokens = keyReaction->AddKeyDownUpEvent(
      InputConstant::Key_Confirm, [self] { if (auto* d = self.Get()) d->GazeInputDown(); },
      [self] { if (auto* d = self.Get()) d->GazeInputUp(); });
  confirmKeys_.push_back({Engine::Ref<KeyInputReaction>(keyReaction), tokens});
}

void RayInputDevice::RemoveConfirmButtonClick(KeyInputReaction* keyReaction) {
  if (!keyReaction) return;
  std::erase_if(confirmKeys_, [keyReaction](const ConfirmKey& k) {
    if (!(k.reaction == keyReaction)) return false;
    keyReaction->RemoveKeyDownUpEvent(InputConstant::Key_Confirm, k.tokens);
    return true;
  });
}

void RayInputDevice::SetNewCursor(RayCursorBase* cursor) {
  // Setting the same cursor again changes nothing and keeps one subscription. The second test lets
  // a null through while isCursorExist_ is still true, as after the old cursor was destroyed, so
  // that the flag gets reset.
  if (cursor_ == cursor && (cursor != nullptr) == isCursorExist_) return;
  // Otherwise a countdown finishing on the old cursor would still click through this device.
  if (RayCursorBase* old = cursor_.Get()) old->gazeClickConfirmEvent.Unsubscribe(cursorToken_);
  cursorToken_ = 0;
  cursor_ = cursor;
  isCursorExist_ = cursor != nullptr;
  if (cursor)
    cursorToken_ = cursor->gazeClickConfirmEvent.SubscribeFor(Engine::Ref<RayInputDevice>(this),
                                                              [](RayInputDevice* self) { self->GazeClickConfirm(); });
  SetEnableCursor(true);
}

void RayInputDevice::SetEnableCursor(bool on) {
  if (RayCursorBase* c = cursor_.Get()) on ? c->EnableCursor() : c->DisableCursor();
}

void RayInputDevice::SetAutoHideCursor(bool on) {
  if (RayCursorBase* c = cursor_.Get()) c->SetCursorAutoHide(on);
}

void RayInputDevice::BindReaction(RayInputReaction* target) {
  // A confirm listener may switch the device off just before GazeClickConfirm binds; refusing here
  // keeps the set that OnDisable emptied from being filled again.
  if (!target || target->IsDestroyed() || !isActiveAndEnabled()) return;
  InputUtility::BindSingle(bindedReactionSet_, target);
}

void RayInputDevice::UnbindReaction(RayInputReaction* target) {
  if (!target) return;
  bindedReactionSet_.Remove(target);
  target->Unbind();
}

void RayInputDevice::ClearAllReaction() {
  const auto last = lastInputReaction_.Snapshot();
  // Emptied before the calls, so a listener that clears the device again finds nothing to report
  // twice.
  lastInputReaction_.Clear();
  for (RayInputReaction* r : last) r->RayOut(deviceID());
  ClearTopReaction();
  InputUtility::UnbindAll(bindedReactionSet_);
}

void RayInputDevice::ClearTopReaction() {
  RayInputReaction* top = activeTopReaction_.Get();
  RayCursorBase* c = cursor_.Get();
  if (top && top->isAlive() && c) {
    if (enableGazeDelayClick) c->StopGazeClickDelay();
    c->CursorExit(top);
  }
  // Reset even when the cursor was not told, so that no later press or click reaches the old
  // target.
  activeTopReaction_.Reset();
}

// The order matters: cast, near check, top change or stay, enter and leave, and last the mouse
// click, which therefore acts on the top of this frame. While paused nothing is updated, and
// targets keep the state of the last frame that ran.
void RayInputDevice::OnFrame() {
  if (isPause()) return;
  Engine::Transform* t = transform();
  const Engine::Ray ray(t->position(), t->forward());
  RayInputReaction* firstGIR = nullptr;
  Engine::Vector3 firstGIRPoint(0, 0, 0);
  InputUtility::GetRaycastResult(ray, rayLength, includedLayers, activeInputReaction_, firstGIR, firstGIRPoint,
                                 showDebugRay);
  // Held weakly because the cursor calls below may run code that destroys the target.
  const Engine::Ref<RayInputReaction> top(firstGIR);

  if (detectRayNear) {
    InputUtility::GetRayApprochResult(ray, rayLength, AREA_DETECTION_RADIUS, includedLayers, activeNearInputReaction_,
                                      showDebugRay);
    const int count = static_cast<int>(activeNearInputReaction_.Size());
    // The cursor hears only of changes in the count: 0 to 2 and also 2 to 1 give
    // CursorApproaching, 1 to 0 gives CursorDistancing.
    if (count != lastNearCount_) {
      if (RayCursorBase* c = cursor_.Get()) count > 0 ? c->CursorApproaching() : c->CursorDistancing();
    }
    lastNearCount_ = count;
  }

  if (top.Get() != activeTopReaction_.Get()) {
    RayCursorBase* c = cursor_.Get();
    if (c) {
      // The countdown belongs to the old top; left running, it would click the new one.
      if (enableGazeDelayClick) c->StopGazeClickDelay();
      c->CursorExit(activeTopReaction_.Get());
    }
    RayInputReaction* newTop = top.Get();
    activeTopReaction_ = newTop && newTop->isAlive() ? newTop : nullptr;
    newTop = activeTopReaction_.Get();
    c = cursor_.Get();  // a listener may have removed the cursor
    if (c && newTop) {
      c->CursorEnter(newTop, firstGIRPoint, newTop->gazeDelayClickConfirm);
      // The device starts a countdown only when the top changes, so a re-arm that completes while
      // the gaze already rests on a target takes effect at the next change.
      if (enableGazeDelayClick && gazeDelayClickable_ && newTop->gazeDelayClickConfirm) {
        if (newTop->gazeDelayClickConfirmUseCustomTime)
          c->StartGazeClickDelay(newTop->gazeDelayClickConfirmCustomTimeMS);
        else
          c->StartGazeClickDelay();
      }
    }
    // The press began on another target, so GazeInputUp must not turn its release into a click.
    if (isGazeInputDown_) isGazeInputDown_TopSwitched_ = true;
  } else if (RayInputReaction* current = activeTopReaction_.Get(); current && current->isAlive()) {
    if (RayCursorBase* c = cursor_.Get()) {
      c->CursorStay(current, firstGIRPoint, current->gazeDelayClickConfirm);
      current->RayStay(deviceID(), current->transform()->InverseTransformPoint(firstGIRPoint));
    }
  }

  // The first target hit is added whatever its flags, so an empty set means that no target was
  // hit. Clearing the top here therefore cannot lose one that lies behind a blocker.
  if (activeInputReaction_.Empty()) {
    const auto last = lastInputReaction_.Snapshot();
    lastInputReaction_.Clear();
    for (RayInputReaction* r : last) r->RayOut(deviceID());
    ClearTopReaction();
  } else {
    InputUtility::EnterAndLeave(activeInputReaction_, lastInputReaction_, deviceID());
  }

  if (enableExtraConfirmClick && enableGazeDelayClick && Engine::Input::GetMouseButtonUp(0)) GazeClickConfirm();
}

void RayInputDevice::GazeInputDown() {
  if (RayCursorBase* c = cursor_.Get()) c->CursorDown();
  if (RayInputReaction* top = activeTopReaction_.Get()) top->RayDown();
  isGazeInputDown_ = true;
}

void RayInputDevice::GazeInputUp() {
  if (RayCursorBase* c = cursor_.Get()) c->CursorUp();
  if (RayInputReaction* top = activeTopReaction_.Get()) top->RayUp();
  isGazeInputDown_ = false;
  // Press on A, turn to B and release: B gets RayUp but no click, and the flag is reset for the
  // next press. Turning back to A before the release does not restore the click.
  if (!isGazeInputDown_TopSwitched_)
    GazeClickConfirm();
  else
    isGazeInputDown_TopSwitched_ = false;
}

void RayInputDevice::GazeClickConfirm() {
  if (isPause()) return;
  RayInputReaction* top = activeTopReaction_.Get();
  if (!top || !top->isAlive()) return;
  // Confirm listeners may destroy the target or switch the device off, so both are looked at again
  // afterwards.
  const Engine::Ref<RayInputReaction> topRef(top);
  top->Confirm();
  if (RayInputReaction* stillThere = topRef.Get()) BindReaction(stillThere);
  if (enableGazeDelayClick && isActiveAndEnabled()) {
    if (RayCursorBase* c = cursor_.Get()) c->CursorExit(topRef.Get());
    if (enableGazeClickProtection) {
      // Under protection SetGazeClickable(true) only starts the head-turn wait, so the flag has to
      // be lowered here.
      gazeDelayClickable_ = false;
      SetGazeClickable(true);
    }
  }
}

std::string RayInputDevice::GetStatusInfo() const {
  RayInputReaction* top = activeTopReaction_.Get();
  return top ? "activeTopReaction= " + top->gameObject()->name : "activeTopReaction= null";
}

void RayInputDevice::Debug_Print() const { Engine::Debug::LogWarning(GetStatusInfo()); }

}  // namespace Orvanta
