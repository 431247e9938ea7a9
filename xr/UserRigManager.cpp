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
  subscriptions_.Add(DataContainer::instance().OnSettingChangedEvent, [this] { ReadSettings(); });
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

CustomMainCameraBehaviour* UserRigManager::GetActiveCameraBehaviour() {
  UserRigManager* rig = instance();
  CameraContainer* container = rig ? rig->activeCameraInstance.Get() : nullptr;
  return container ? container->GetCustomBehaviour() : nullptr;
}

Engine::Quaternion UserRigManager::GetActiveCameraQuaternion() {
  UserRigManager* rig = instance();
  CameraContainer* container = rig ? rig->activeCameraInstance.Get() : nullptr;
  Engine::Transform* tracker = container ? container->GetHeadTrackerTransform() : nullptr;
  return tracker ? tracker->rotation() : Engine::Math::Identity();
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
