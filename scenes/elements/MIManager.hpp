#pragma once
// The interaction manager of the open scene and its two processors: the timeline
// (MIProcessorSimpleTimeRef), which shows each timed element while the player's clock lies in its
// window and its logic gate allows it, and the still processor (MIProcessorStatic), which follows
// only the logic gates.
//
// Times are whole milliseconds throughout. The timeline keeps every timed element under its start
// and its end key; each frame it looks only at the elements whose keys lie between the previous
// and the current time (both inclusive), or at all of them during a forced refresh (show start,
// pause and resume, logic changes).
//
// Tasks of a processor end with it: a new processor or a clearing stops the preload, the time
// adjustments and the forced refresh of the scene before.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include <tsl/ordered_map.h>

#include "engine/Event.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "foundation/util/SimpleSwitchAnimationBase.hpp"
#include "scenes/SceneElements.hpp"
#include "scenes/TimeRef.hpp"
#include "scenes/elements/MIDefineObject.hpp"
#include "scenes/elements/MIElementBase.hpp"

namespace Orvanta {

using MIProcessorType = MediaInteractionManagerBase::ProcessorType;
class MIManager;

class MIManagerProcesserBase {
 public:
  MIManagerProcesserBase(const MIDefineObject* table, Engine::Transform* parentContainer, TimeRef* timeRef,
                         MIManager* owner);
  virtual ~MIManagerProcesserBase();
  MIManagerProcesserBase(const MIManagerProcesserBase&) = delete;
  MIManagerProcesserBase& operator=(const MIManagerProcesserBase&) = delete;

  std::vector<MediaInteractionDataModel> interactiveDataCollection;

  virtual void Dispose();
  virtual void CreateMIElements();
  virtual Engine::Task CreateMIElements_PostProcess();
  virtual void ClearMIElements();
  virtual MIElementBase* CreateMIElement(const MediaInteractionDataModel& record, Engine::Transform* container, int index);
  virtual std::vector<MIElementBase*> GetSortedElementList() const;
  virtual void OnAppPause(bool pause);
  virtual void StartShowMediaInteraction() = 0;
  virtual void StopShowMediaInteraction();
  virtual void UpdateMediaInteraction() {}

  // The created elements that still exist, in creation order.
  std::vector<MIElementBase*> generatedElements() const;
  TimeRef* timeRef() const { return timeRef_.Get(); }

 protected:
  void LogicValueChangedSubscribe();
  virtual void LogicValueChanged(const std::string& key) {}

  const MIDefineObject* preDefinedElementsObject_;
  Engine::TransformRef<> parentContainer_;
  Engine::Ref<TimeRef> timeRef_;
  Engine::Ref<MIManager> owner_;
  std::vector<Engine::Ref<MIElementBase>> generatedElements_;

 private:
  Engine::EventToken logicToken_ = 0;
};

class MIProcessorSimpleTimeRef : public MIManagerProcesserBase {
 public:
  struct TimeWindow {
    int start = 0;  // ms
    int end = 0;    // ms
  };

  MIProcessorSimpleTimeRef(const MIDefineObject* table, Engine::Transform* parentContainer, TimeRef* timeRef,
                           MIManager* owner);
  ~MIProcessorSimpleTimeRef() override;

  void Dispose() override;
  Engine::Task CreateMIElements_PostProcess() override;
  void ClearMIElements() override;
  MIElementBase* CreateMIElement(const MediaInteractionDataModel& record, Engine::Transform* container, int index) override;
  std::vector<MIElementBase*> GetSortedElementList() const override;
  void OnAppPause(bool pause) override;
  void StartShowMediaInteraction() override;
  void StopShowMediaInteraction() override;
  void UpdateMediaInteraction() override;

  // Forces every timed element to be looked at in each processed frame until 10 frames after the
  // player is ready again.
  void RequestForceRefresh();
  // Adds every element with a start or end key in [timeLeft, timeRight] to the target.
  void SelectMIElementWithinTime(std::vector<MIElementBase*>& target, int timeLeft, int timeRight);
  void ReCalculateTimeLine();

  bool CanProcessElementUpdate() const;
  // The window of a timed element; none for an untimed one.
  std::optional<TimeWindow> GetTimeWindow(const MIElementBase* element) const;
  bool miShowStarted() const { return miShowStarted_; }
  bool forceRefreshAll() const { return forceRefreshAll_; }
  int lastProcessTime() const { return lastProcessTime_; }
  // The keys of the timeline in ascending order.
  const std::vector<int>& timelineList();

 protected:
  void LogicValueChanged(const std::string& key) override { RequestForceRefresh(); }

 private:
  struct Entry {
    Engine::Ref<MIElementBase> element;
    TimeWindow window;
  };
  static Engine::Task RequestForceRefresh_Task(MIProcessorSimpleTimeRef* self, int frameCount);
  void AddToTimeline(int key, const Engine::Ref<MIElementBase>& element);
  void Evaluate(MIElementBase* element, const TimeWindow& window, int t);

  tsl::ordered_map<Engine::InstanceId, Entry> elementTimeDict_;
  std::map<int, std::vector<Engine::Ref<MIElementBase>>> elementTimeline_;
  std::vector<int> timelineList_;
  bool timelineDirty_ = true;
  bool miShowStarted_ = false;
  bool forceRefreshAll_ = false;
  Engine::TaskHandle forceRefreshTask_;
  int lastProcessTime_ = 0;
  std::vector<MIElementBase*> affectedElements_;
};

class MIProcessorStatic : public MIManagerProcesserBase {
 public:
  MIProcessorStatic(const MIDefineObject* table, Engine::Transform* parentContainer, MIManager* owner);
  void StartShowMediaInteraction() override;
  void OnAppPause(bool) override {}
  void UpdateMediaInteraction() override;
  bool refreshSignal() const { return refreshSignal_; }

 protected:
  void LogicValueChanged(const std::string&) override { refreshSignal_ = true; }

 private:
  bool refreshSignal_ = false;
};

class MIManager : public MediaInteractionManagerBase {
 public:
  // The manager of the open scene; elements and content views use it as the owner of their
  // downloads (they end with the manager's object).
  static MIManager* instance() { return instance_.Get(); }
  // The 12 watermark records, built once.
  static const std::vector<MediaInteractionDataModel>& GetWatermarkerModelList();

  const MIDefineObject* preDefinedElementsObject = nullptr;  // none: the default table
  Engine::TransformRef<> parentContainer;                    // none: the manager's own transform
  Engine::Ref<ZemkoLib::SimpleSwitchAnimationBase> simpleSwitchAnim;

  bool isAllMILoaded() const override { return isAllMILoaded_; }
  bool isAllMICreated() const { return isAllMICreated_; }
  MIProcessorType processorType() const { return processorType_; }
  MIManagerProcesserBase* managerProcessor() const { return managerProcessor_.get(); }

  void CreateProcessor(MIProcessorType pType, TimeRef* newTimeRef);
  void InitProcessor(ProcessorType type, TimeRef* clock) override { CreateProcessor(type, clock); }
  void SetMIData(const std::vector<MediaInteractionDataModel>& dataCollection) override;
  void CreateMIElements() override;
  void LoadMIElements() override;
  void StartShowMediaInteraction() override;
  void StopShowMediaInteraction();
  void ClearMIElements() override;

  void OnCreate() override;
  void OnFrame() override;
  void OnPause(bool paused) override;
  void OnDestroy() override;

 private:
  static Engine::Task LoadMIElements_Task(Engine::Ref<MIManager> self, std::vector<Engine::Ref<MIElementBase>> list);
  // Stops the preload and the time adjustments of the scene before.
  void StopSceneTasks();

  inline static Engine::Ref<MIManager> instance_;
  bool isAllMILoaded_ = false;
  bool isAllMICreated_ = false;
  MIProcessorType processorType_ = MIProcessorType::still;
  std::unique_ptr<MIManagerProcesserBase> managerProcessor_;
  Engine::Ref<TimeRef> timeRef_;
  Engine::TaskHandle preloadTask_;
  Engine::TaskHandle postProcessTask_;
};

}  // namespace Orvanta
