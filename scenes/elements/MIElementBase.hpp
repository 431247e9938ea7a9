#pragma once
// The base of every element that the interaction engine and the HUD place in a scene: hotspots,
// scene command controls and the watermark.
//
// An element is taken from the object pool under its template and placed from its record
// (InstantiateMIElement), loads in two stages exactly once per use (an immediate step, one frame,
// an asynchronous step), is shown and hidden, and is unloaded before it goes back to the pool.
//
// Uses: every placement starts a new use of the pooled object, and Unload ends it. Work that
// outlives a frame (downloads, loader callbacks, tasks) is tied to the use it was started for
// through ForThisUse(): an answer that arrives after the element was unloaded (or reused) is
// dropped, never applied to the next use. The load task of a use ends with it.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "content/MediaInteractionDataModel.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "foundation/pool/IRecyclableGameObject.hpp"
#include "foundation/util/ObjectInfo.hpp"

namespace Orvanta {

class MIElementBase : public Engine::Component, public ZemkoLib::IRecyclableObject {
 public:
  // Takes an instance of the template from the pool under parent (at the local origin, not
  // activated), resets it, places it from the record's physic data, hands it the record's
  // additional data, its show callback and its type. Null (logged) for a missing template or one
  // whose copy carries no element.
  static MIElementBase* InstantiateMIElement(const Engine::Prefab* elementTemplate, Engine::Transform* parent,
                                             const MediaInteractionDataModel& miData,
                                             std::function<void(bool)> onElementShowSetAction = nullptr);

  // Raised by SetShow with the new shown state once the element is placed.
  std::function<void(bool)> OnElementShowSetEvent;

  const Engine::Vector3& initialPosition() const { return initialPosition_; }
  const Engine::Vector3& initialSize() const { return initialSize_; }
  const Engine::Quaternion& initialRotation() const { return initialRotation_; }
  float initialDistance() const { return initialDistance_; }
  const std::string& elementType() const { return elementType_; }
  // The template this instance was taken from (for its return to the pool).
  const Engine::Prefab* elementTemplate() const { return elementTemplate_; }
  bool loaded() const { return loaded_; }
  bool showed() const { return showed_; }
  void SetShowed(bool value) { showed_ = value; }
  bool initCalled() const { return initCalled_; }
  bool loadStarted() const { return loadStarted_; }
  // The load of this use has ended: loaded, or its task stopped without finishing (a failing step).
  bool isLoadEnded() const { return loaded_ || (loadStarted_ && !loadTask_.IsRunning()); }
  // Counts the uses of this object; Unload and every new placement advance it.
  unsigned useGeneration() const { return useGeneration_; }

  // Stores the placement, its distance from the scene centre, and applies it.
  void SetInitData(const Engine::Vector3& initPos, const Engine::Vector3& initSize, const Engine::Quaternion& initRotation);
  // Appends lines to the development information panel, when there is one.
  void AddInfo(const std::vector<std::string>& values);
  ZemkoLib::ObjectInfo* info() const { return info_.Get(); }

  // Starts the load when showing an element that is not loaded, (de)activates the object, runs
  // the element's own show step and raises the show event.
  void SetShow(bool show);
  // Starts the two-stage load once per use; nothing when loaded or already loading.
  void Load();

  // A callable that runs f only while this element exists and is still in the use it was made in.
  template <class F>
  auto ForThisUse(F f) {
    return [self = Engine::Ref<MIElementBase>(this), use = useGeneration_, f = std::move(f)](auto&&... args) mutable {
      MIElementBase* element = self.Get();
      if (!element || element->useGeneration_ != use) return;
      f(std::forward<decltype(args)>(args)...);
    };
  }
  bool IsSameUse(unsigned use) const { return useGeneration_ == use; }

  // The element's hooks, in the order of its life.
  virtual void SetAdditionalData(const AdditionalData& additionalData) = 0;
  virtual void SetInitialStatus();
  void ResetValue() override {}
  virtual void ApplyInitialPhysicData();
  virtual void Load_Step_Immediate() {}
  virtual Engine::Task Load_Step_Async();
  // Hides when shown and ends the use: the flags go back to those of a fresh copy.
  virtual void Unload();
  virtual void SetShow_Impl(bool show) {}
  // The element's logic gate: whether it may be shown now.
  virtual bool SetShowAllowed() { return true; }

  void OnCreate() override;
  void OnDestroy() override;

 protected:
  Engine::Vector3 initialPosition_{0, 0, 0};
  Engine::Vector3 initialSize_{0, 0, 0};
  Engine::Quaternion initialRotation_ = Engine::Math::Identity();
  float initialDistance_ = 0;

 private:
  static Engine::Task LoadTask(Engine::Ref<MIElementBase> self, unsigned use);
  void NewUse();

  std::string elementType_;
  const Engine::Prefab* elementTemplate_ = nullptr;
  bool loaded_ = false;
  bool showed_ = false;
  bool initCalled_ = false;
  bool loadStarted_ = false;
  unsigned useGeneration_ = 0;
  Engine::TaskHandle loadTask_;
  Engine::Ref<ZemkoLib::ObjectInfo> info_;
};

}  // namespace Orvanta
