/*
 * Takes an element through one use of a pooled object: placement from a record, a two-stage load,
 * showing and hiding, and unloading. InstantiateMIElement resets and fills the instance, SetShow
 * starts the load when it is needed, and Unload closes the use. These steps share the flags and
 * the use counter; NewUse stops a running load and advances the counter, so late answers can tell
 * that their use has ended.
 */
#include "scenes/elements/MIElementBase.hpp"

#include "content/AppFeatureOption.hpp"
#include "engine/Log.hpp"
#include "foundation/pool/ObjectPoolSystem.hpp"
#include "foundation/util/PlatformSpec.hpp"

namespace Orvanta {

MIElementBase* MIElementBase::InstantiateMIElement(const Engine::Prefab* elementTemplate, Engine::Transform* parent,
                                                   const MediaInteractionDataModel& miData,
                                                   std::function<void(bool)> onElementShowSetAction) {
  Engine::GameObject* go = ZemkoLib::ObjectPoolSystem::RetrieveFromPooling(elementTemplate, parent, {0, 0, 0}, false);
  if (!go) {
    Engine::Debug::LogErrorFormat("MIElementBase.InstantiateMIElement(): no template for type={0}", miData.miType);
    return nullptr;
  }
  auto* element = go->GetComponent<MIElementBase>();
  if (!element) {
    Engine::Debug::LogErrorFormat("MIElementBase.InstantiateMIElement(): the template of type={0} makes no element",
                                  miData.miType);
    Engine::Object::Destroy(go);
    return nullptr;
  }
  element->SetInitialStatus();
  element->elementTemplate_ = elementTemplate;
  const PhysicData& physic = miData.miPhysicData;
  element->SetInitData(physic.position, physic.size, physic.rotation);
  element->SetAdditionalData(miData.miAdditionalData);
  element->OnElementShowSetEvent = std::move(onElementShowSetAction);
  element->elementType_ = miData.miType;
  if (auto* panel = element->info()) {
    panel->SetInfo(true);
    std::vector<std::string> lines{"type: " + miData.miType, "Position :" + Engine::Math::ToString(physic.position),
                                   "Size: " + Engine::Math::ToString(physic.size)};
    if (miData.miTimeData)
      lines.push_back("time: (" + std::to_string(miData.miTimeData->startTimeMS) + ", " +
                      std::to_string(miData.miTimeData->endTimeMS) + ")");
    panel->SetInfo(false, lines);
  }
  // Set last, so that neither the hide in SetInitialStatus nor a SetShow made by the additional
  // data hook raises the show event before the placement is complete.
  element->initCalled_ = true;
  return element;
}

void MIElementBase::OnCreate() {
  if (ZemkoLib::PlatformSpec::IsEditor() && !AppFeatureOption::LogOptions::DISABLE_OBJECTINFO)
    info_ = GetComponent<ZemkoLib::ObjectInfo>();
}

void MIElementBase::OnDestroy() { loadTask_.Stop(); }

void MIElementBase::SetInitData(const Engine::Vector3& initPos, const Engine::Vector3& initSize,
                                const Engine::Quaternion& initRotation) {
  initialPosition_ = initPos;
  initialSize_ = initSize;
  initialRotation_ = initRotation;
  initialDistance_ = Engine::Math::Magnitude(initPos);
  ApplyInitialPhysicData();
}

void MIElementBase::AddInfo(const std::vector<std::string>& values) {
  if (auto* panel = info()) panel->SetInfo(false, values);
}

void MIElementBase::SetInitialStatus() {
  SetShow(false);
  NewUse();
}

void MIElementBase::ApplyInitialPhysicData() {
  transform()->SetLocalPosition(initialPosition_);
  transform()->SetLocalRotation(initialRotation_);
}

void MIElementBase::SetShow(bool show) {
  if (!loaded_ && show) Load();
  gameObject()->SetActive(show);
  SetShow_Impl(show);
  // Changed after the element's own show step, which therefore still finds the former state in
  // showed(); the callback on the next line finds the new one.
  showed_ = show;
  if (initCalled_ && OnElementShowSetEvent) OnElementShowSetEvent(show);
}

void MIElementBase::Load() {
  if (loaded_ || loadStarted_) return;
  loadStarted_ = true;
  // Not tied to the element's object: a hidden element loads too.
  loadTask_ = Engine::Tasks::Start(LoadTask(Engine::Ref<MIElementBase>(this), useGeneration_));
}

// Static and holding a Ref, because the element can be destroyed while the task waits. After each
// wait the Ref is read again and the use compared; without that, loaded_ could be set for a later
// placement.
Engine::Task MIElementBase::LoadTask(Engine::Ref<MIElementBase> self, unsigned use) {
  if (MIElementBase* element = self.Get()) element->Load_Step_Immediate();
  co_await Engine::NextFrame();
  MIElementBase* element = self.Get();
  if (!element || !element->IsSameUse(use)) co_return;
  co_await element->Load_Step_Async();
  element = self.Get();
  if (!element || !element->IsSameUse(use)) co_return;
  element->loaded_ = true;
}

Engine::Task MIElementBase::Load_Step_Async() { co_await Engine::NextFrame(); }

void MIElementBase::Unload() {
  // Hidden before NewUse clears initCalled_, so the show callback still hears about it.
  if (showed_) SetShow(false);
  NewUse();
}

void MIElementBase::NewUse() {
  // A load still running belongs to the use that ends here.
  loadTask_.Stop();
  loadTask_ = Engine::TaskHandle();
  // Callables from ForThisUse carry the former number: one made in use 4 does nothing once the
  // counter is 5.
  ++useGeneration_;
  loaded_ = false;
  initCalled_ = false;
  loadStarted_ = false;
}

}  // namespace Orvanta
