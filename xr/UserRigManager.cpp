#include "xr/UserRigManager.hpp"

#include "appstate/DataContainer.hpp"
#include "appstate/NavigationManager.hpp"
#include "engine/Log.hpp"

namespace Orvanta {

void CustomMainCameraBehaviour::SetInputPause(bool pause) {
  Engine::Debug::LogFormat("CustomMainCameraBehaviour.SetInputPause() set SetInputPause={0}", pause);
}

void UserRigManager::OnCreate() {
  instance_ = this;
  // Navigation turns the user through these; like the static calls they cope with a missing rig.
  NavigationManager::rigActions = {.rotateUserHorizontal = [](float angleDegree) { RotateUserHorizontal(angleDegree); },
                                   .resetUserRotation = [](bool horizontal, bool vertical) {
                                     ResetUserRotation(horizontal, vertical);
                                   }};
}

void UserRigManager::OnStart() {
  ReadSettings();
  subscriptions_.AddFor(DataContainer::instance().OnSettingChangedEvent, Engine::Ref<UserRigManager>(this),
                        [](UserRigManager* rig) { rig->ReadSettings(); });
}

void UserRigManager::OnDestroy() {
  subscriptions_.Reset();
  if (instance_ == this) instance_.Reset();
}

void UserRigManager::ReadSettings() {
  const auto& settings = DataContainer::instance().userSettingData;
  useController_ = settings && settings->enableController();
}

template <class F>
void UserRigManager::ForEachController(F&& f) {
  UserRigManager* rig = instance();
  for (auto* controller : {rig->rightHandControllerInstance.Get(), rig->leftHandControllerInstance.Get()})
    if (controller) f(*controller);
}

Engine::Vector3 UserRigManager::GetUserCenterPosition() {
  UserRigManager* rig = instance();
  return rig ? rig->transform()->position() : Engine::Vector3(0, 0, 0);
}

void UserRigManager::ShowVisualObjects(bool shouldShow) {
  if (!instance()) return;
  ForEachController([&](VRControllerInputCombinerBase& c) { c.SetShowController(shouldShow); });
  if (auto* behaviour = GetActiveCameraBehaviour()) behaviour->SetVisualElementVisible(shouldShow);
}

void UserRigManager::SetInputPause(bool shouldPause) {
  if (!instance()) return;
  ForEachController([&](VRControllerInputCombinerBase& c) { c.SetInputPause(shouldPause); });
  if (auto* behaviour = GetActiveCameraBehaviour()) behaviour->SetInputPause(shouldPause);
}

namespace {
CameraContainer* ActiveContainer() {
  UserRigManager* rig = UserRigManager::instance();
  return rig ? rig->activeCameraInstance.Get() : nullptr;
}
Engine::Transform* ActiveHeadTracker() {
  CameraContainer* container = ActiveContainer();
  return container ? container->GetHeadTrackerTransform() : nullptr;
}
}  // namespace

void UserRigManager::SetEnableStereoCamera(bool isStereo) {
  if (auto* behaviour = GetActiveCameraBehaviour()) behaviour->SwitchStereoContentMode(isStereo);
}

Engine::Component* UserRigManager::GetActiveCamera() {
  CameraContainer* container = ActiveContainer();
  return container ? container->GetCamera() : nullptr;
}

CustomMainCameraBehaviour* UserRigManager::GetActiveCameraBehaviour() {
  CameraContainer* container = ActiveContainer();
  return container ? container->GetCustomBehaviour() : nullptr;
}

Engine::Quaternion UserRigManager::GetActiveCameraQuaternion() {
  Engine::Transform* tracker = ActiveHeadTracker();
  return tracker ? tracker->rotation() : Engine::Math::Identity();
}

Engine::Vector3 UserRigManager::GetActiveCameraRotation() {
  Engine::Transform* tracker = ActiveHeadTracker();
  return tracker ? tracker->eulerAngles() : Engine::Vector3(0, 0, 0);
}

Engine::Transform* UserRigManager::GetNodeTransform(Engine::XR::XRNode node) {
  UserRigManager* rig = instance();
  if (!rig) return nullptr;
  switch (node) {
    case Engine::XR::XRNode::Head: return rig->headTransform;
    case Engine::XR::XRNode::LeftHand: return rig->leftHandTransform;
    case Engine::XR::XRNode::RightHand: return rig->rightHandTransform;
    default: return nullptr;
  }
}

void UserRigManager::RotateUserHorizontal(float angleDegree) {
  UserRigManager* rig = instance();
  if (!rig || angleDegree == 0) return;
  Engine::Debug::Log("UserRigManager.RotateUserHorizontal(), Rotate requested, angle=" + Engine::ToText(angleDegree));
  rig->transform()->Rotate(Engine::Vector3(0, angleDegree, 0));
}

void UserRigManager::ResetUserRotation(bool horizontal, bool vertical) {
  UserRigManager* rig = instance();
  if (!rig) return;
  Engine::Vector3 euler = rig->transform()->localEulerAngles();
  if (vertical) euler.x = 0;
  if (horizontal) euler.y = 0;
  rig->transform()->SetLocalEulerAngles(euler);
}

}  // namespace Orvanta
