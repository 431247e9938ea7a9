/*
 * Creates the interactive elements of a scene from data records and decides on each frame which of
 * them are shown. MIManager owns one processor and forwards to it: CreateProcessor comes first,
 * then SetMIData, CreateMIElements, LoadMIElements and StartShowMediaInteraction, after which
 * OnFrame drives the updates. The timed processor files each element under the start and end of
 * its time window and re-evaluates those whose edges the clock has passed since the last processed
 * frame. The static processor has no clock and goes by the elements' own gate. ClearMIElements
 * stops the manager's tasks and returns the elements to the pool.
 */
#include "scenes/elements/MIManager.hpp"

#include <algorithm>

#include "appstate/AppFeatureAsset.hpp"
#include "appstate/AppLogicCenter.hpp"
#include "appstate/AppManager.hpp"
#include "content/AppUtility.hpp"
#include "engine/Log.hpp"
#include "foundation/pool/ObjectPoolSystem.hpp"
#include "foundation/util/PlatformSpec.hpp"
#include "scenes/elements/ElementTemplates.hpp"
#include "scenes/elements/MISpecification.hpp"
#include "scenes/elements/Watermark.hpp"

namespace Orvanta {

using Engine::Debug;

namespace {

// Counted only from the moment updates can be processed, see RequestForceRefresh_Task.
constexpr int kForceRefreshFrames = 10;
// Time adjustments near the ends of the video (ms).
constexpr int kNearEndMargin = 2000;
constexpr int kNearStartMargin = 400;
// Windows widened with these two values reach past both ends of the video, so a clock standing
// exactly at 0 or at the full length is still inside them.
constexpr int kBeyondEnd = 10000;
constexpr int kBeforeStart = -1000;

// Watermark records: distance, size and the (longitude, latitude) places.
constexpr float kWatermarkDistance = 6.f;
constexpr Engine::Vector3 kWatermarkSize{0.25f, 0.25f, 0};
// Four places each at latitude 45, -45 and 0. Neighbours in a row are 90 degrees apart, and the
// row at latitude 0 is shifted by 45 degrees against the other two.
constexpr Engine::Vector2 kWatermarkPlaces[] = {{0, 45},   {90, 45},  {-90, 45},  {180, 45}, {0, -45},   {90, -45},
                                                {-90, -45}, {180, -45}, {-45, 0}, {45, 0},   {-135, 0}, {135, 0}};

}  // namespace

// Null when neither the feature asset nor the template gives an object with a MIManager, so
// callers have to check the result.
MediaInteractionManagerBase* CreateInteractionManager() {
  ElementTemplates::SceneMediaInteractive();  // the feature asset names it
  MIManager* manager = AppFeatureAsset::CreateObjectInstance<MIManager>(ElementTemplates::kSceneMediaInteractive, nullptr,
                                                                        {0, 0, 0}, "MIManager");
  if (manager) return manager;
  // Without the feature asset (a scene run on its own) the template is used directly.
  Engine::GameObject* go = ElementTemplates::SceneMediaInteractive()->Instantiate();
  return go ? go->GetComponent<MIManager>() : nullptr;
}

std::vector<MediaInteractionDataModel> InteractionWatermarkModels() { return MIManager::GetWatermarkerModelList(); }

// ---- MIManagerProcesserBase ----

MIManagerProcesserBase::MIManagerProcesserBase(const MIDefineObject* table, Engine::Transform* parentContainer,
                                               TimeRef* timeRef, MIManager* owner)
    : preDefinedElementsObject_(table), parentContainer_(parentContainer), timeRef_(timeRef), owner_(owner) {}

// The subscribed lambda holds a bare this, so the subscription must not outlive the processor.
MIManagerProcesserBase::~MIManagerProcesserBase() { AppLogicCenter::ValueChangedEvent().Unsubscribe(logicToken_); }

void MIManagerProcesserBase::LogicValueChangedSubscribe() {
  logicToken_ = AppLogicCenter::ValueChangedEvent().Subscribe([this](const std::string& key) { LogicValueChanged(key); });
}

void MIManagerProcesserBase::Dispose() {}

// Returns a snapshot in creation order, without elements destroyed in the meantime. Callers can
// loop over it while element code changes the set itself.
std::vector<MIElementBase*> MIManagerProcesserBase::generatedElements() const {
  std::vector<MIElementBase*> out;
  out.reserve(generatedElements_.size());
  for (const auto& ref : generatedElements_)
    if (MIElementBase* element = ref.Get()) out.push_back(element);
  return out;
}

void MIManagerProcesserBase::CreateMIElements() {
  if (interactiveDataCollection.empty()) return;
  Debug::LogFormat("MIManagerProcesserBase.CreateMIElements(): Start creating media interactive elements. count={0}",
                   interactiveDataCollection.size());
  for (size_t i = 0; i < interactiveDataCollection.size(); ++i)
    CreateMIElement(interactiveDataCollection[i], parentContainer_.Get(), static_cast<int>(i));
}

Engine::Task MIManagerProcesserBase::CreateMIElements_PostProcess() { co_return; }

// A record that may not be created, has no template or yields no element gives null and is left
// out; the loop in CreateMIElements goes on with the next one. The index is the record's place in
// the data, so if record 1 is skipped the editor names run 0_, 2_.
MIElementBase* MIManagerProcesserBase::CreateMIElement(const MediaInteractionDataModel& record,
                                                       Engine::Transform* container, int index) {
  if (!MISpecification::CanCreateMIElement(record)) return nullptr;
  const Engine::Prefab* elementTemplate =
      preDefinedElementsObject_ ? preDefinedElementsObject_->GetElementTemplate(record.miType) : nullptr;
  if (!elementTemplate) {
    Debug::LogErrorFormat("MIManager.LoadMIElements: type not defined! type={0}", record.miType);
    return nullptr;
  }
  MIElementBase* element = MIElementBase::InstantiateMIElement(elementTemplate, container, record);
  if (!element) return nullptr;
  if (ZemkoLib::PlatformSpec::IsEditor()) element->gameObject()->name = std::to_string(index) + "_" + record.miType;
  generatedElements_.emplace_back(element);
  return element;
}

std::vector<MIElementBase*> MIManagerProcesserBase::GetSortedElementList() const { return generatedElements(); }

void MIManagerProcesserBase::ClearMIElements() {
  if (generatedElements_.empty()) return;
  for (const auto& ref : generatedElements_) {
    MIElementBase* element = ref.Get();
    if (!element) continue;
    const Engine::Prefab* elementTemplate =
        preDefinedElementsObject_ ? preDefinedElementsObject_->GetElementTemplate(element->elementType()) : nullptr;
    if (!elementTemplate) {
      Debug::LogError("ClearMIElements(): Shouldn't happen, check code.");
      elementTemplate = element->elementTemplate();
    }
    // Has to come before pooling: it hides the element, stops a load still running and ends the
    // use, so nothing started for this scene acts on the object when it is taken out again.
    element->Unload();
    if (elementTemplate) {
      ZemkoLib::ObjectPoolSystem::AddToPooling(elementTemplate, element->gameObject());
    } else {
      Engine::Object::Destroy(element->gameObject());
    }
  }
  generatedElements_.clear();
}

// The plain rule, hide on pause and show on resume. The timed processor replaces it, since there
// the clock decides what is visible.
void MIManagerProcesserBase::OnAppPause(bool pause) {
  if (pause)
    StopShowMediaInteraction();
  else
    StartShowMediaInteraction();
}

void MIManagerProcesserBase::StopShowMediaInteraction() {
  for (MIElementBase* element : generatedElements()) element->SetShow(false);
}

// ---- MIProcessorSimpleTimeRef ----

MIProcessorSimpleTimeRef::MIProcessorSimpleTimeRef(const MIDefineObject* table, Engine::Transform* parentContainer,
                                                   TimeRef* timeRef, MIManager* owner)
    : MIManagerProcesserBase(table, parentContainer, timeRef, owner) {
  timelineList_.reserve(16);
  LogicValueChangedSubscribe();
}

MIProcessorSimpleTimeRef::~MIProcessorSimpleTimeRef() { forceRefreshTask_.Stop(); }

void MIProcessorSimpleTimeRef::Dispose() {
  forceRefreshTask_.Stop();
  forceRefreshTask_ = Engine::TaskHandle();
}

// Adds the time registration to the base creation. A window of 2000 to 5000 files the element
// under both keys, 2000 and 5000. An element whose record has no time data is kept out of
// elementTimeDict_, and that absence is what marks it as untimed in the other methods.
MIElementBase* MIProcessorSimpleTimeRef::CreateMIElement(const MediaInteractionDataModel& record,
                                                         Engine::Transform* container, int index) {
  MIElementBase* element = MIManagerProcesserBase::CreateMIElement(record, container, index);
  if (!element || !record.miTimeData) return element;
  const TimeWindow window{record.miTimeData->startTimeMS, record.miTimeData->endTimeMS};
  Engine::Ref<MIElementBase> ref(element);
  elementTimeDict_.insert_or_assign(element->GetInstanceID(), Entry{ref, window});
  AddToTimeline(window.start, ref);
  AddToTimeline(window.end, ref);
  return element;
}

void MIProcessorSimpleTimeRef::AddToTimeline(int key, const Engine::Ref<MIElementBase>& element) {
  elementTimeline_[key].push_back(element);
  timelineDirty_ = true;
}

// Empty for null and for untimed elements. Once CreateMIElements_PostProcess has run, the window
// returned is the adjusted one, which can differ from the record.
std::optional<MIProcessorSimpleTimeRef::TimeWindow> MIProcessorSimpleTimeRef::GetTimeWindow(
    const MIElementBase* element) const {
  if (!element) return std::nullopt;
  auto it = elementTimeDict_.find(element->GetInstanceID());
  if (it == elementTimeDict_.end()) return std::nullopt;
  return it->second.window;
}

// Waits until the clock exists and reports its data ready, because the adjustments below depend on
// the video length. Until then the windows are those of the records.
Engine::Task MIProcessorSimpleTimeRef::CreateMIElements_PostProcess() {
  while (!timeRef()) co_await Engine::NextFrame();
  bool ready = false;
  do {
    TimeRef* clock = timeRef();
    ready = clock && clock->isDataReady;
    co_await Engine::NextFrame();
  } while (!ready);
  bool needRedoTimeline = false;
  const int D = timeRef() ? timeRef()->totalDuration : 0;
  const std::string lengthText = std::to_string(D);
  for (MIElementBase* element : generatedElements()) {
    auto it = elementTimeDict_.find(element->GetInstanceID());
    if (it == elementTimeDict_.end()) continue;
    TimeWindow& window = it.value().window;
    // The three tests use these original values, not the window as already changed, so more than
    // one can apply. With a length of 60000, a window of 0 to 60000 becomes -1000 to 70000.
    const int s = window.start, e = window.end;
    // With a length of 60000 the limit is 58000: an end at 58500 moves to 70000, so the element
    // stays up to the very end instead of vanishing just before it.
    if (D - kNearEndMargin < e) {
      element->AddInfo({"end time is nearly or beyond the end of video, video length=" + lengthText});
      window = {window.start, D + kBeyondEnd};
      needRedoTimeline = true;
    }
    if (s < kNearStartMargin) {
      element->AddInfo({"start time is nearly start of video, video length=" + lengthText});
      window = {kBeforeStart, window.end};
      needRedoTimeline = true;
    }
    // Here the start moves earlier. With a length of 60000, a window of 59700 to 59900 ends up as
    // 59600 to 70000, which leaves 400 ms of video in which to show the element.
    if (D - kNearStartMargin < s) {
      element->AddInfo({"start time is nearly end of video, video length=" + lengthText});
      window = {D - kNearStartMargin, D + kBeyondEnd};
      needRedoTimeline = true;
    }
  }
  co_await Engine::NextFrame();
  // The timeline is still keyed by the old edges; without the rebuild, a clock passing a new edge
  // would find nothing there.
  if (needRedoTimeline) ReCalculateTimeLine();
}

// elementTimeDict_ holds the valid windows and the timeline is derived from it, so any change to a
// window must be followed by this call.
void MIProcessorSimpleTimeRef::ReCalculateTimeLine() {
  elementTimeline_.clear();
  timelineDirty_ = true;
  for (const auto& [id, entry] : elementTimeDict_) {
    AddToTimeline(entry.window.start, entry.element);
    AddToTimeline(entry.window.end, entry.element);
  }
}

// Rebuilt only after a change to the timeline. SelectMIElementWithinTime runs a binary search on
// the result, so elementTimeline_ has to iterate in ascending key order.
const std::vector<int>& MIProcessorSimpleTimeRef::timelineList() {
  if (timelineDirty_) {
    timelineList_.clear();
    for (const auto& [key, list] : elementTimeline_) timelineList_.push_back(key);
    timelineDirty_ = false;
  }
  return timelineList_;
}

// Appends the elements with an edge between timeLeft and timeRight, both included. The set of ids
// keeps out those already in target and those with both edges in the range: a jump from 1000 to
// 6000 over a window of 2000 to 5000 adds the element once.
void MIProcessorSimpleTimeRef::SelectMIElementWithinTime(std::vector<MIElementBase*>& target, int timeLeft,
                                                         int timeRight) {
  const std::vector<int>& keys = timelineList();
  std::unordered_set<Engine::InstanceId> added;
  for (MIElementBase* element : target) added.insert(element->GetInstanceID());
  for (auto it = std::lower_bound(keys.begin(), keys.end(), timeLeft); it != keys.end() && *it <= timeRight; ++it) {
    auto listed = elementTimeline_.find(*it);
    if (listed == elementTimeline_.end()) continue;
    for (const auto& ref : listed->second)
      if (MIElementBase* element = ref.Get(); element && added.insert(element->GetInstanceID()).second)
        target.push_back(element);
  }
}

// Gives the load order for LoadMIElements: by window start, and by creation among equal starts.
// Elements A, B and C with starts 5000, 0 and 5000 come out as B, A, C. Untimed elements are not
// in the result.
std::vector<MIElementBase*> MIProcessorSimpleTimeRef::GetSortedElementList() const {
  std::vector<std::pair<int, MIElementBase*>> timed;
  for (const auto& [id, entry] : elementTimeDict_)
    if (MIElementBase* element = entry.element.Get()) timed.emplace_back(entry.window.start, element);
  // In creation order first, so that equal starts keep it.
  std::vector<MIElementBase*> created = generatedElements();
  auto order = [&](MIElementBase* e) { return std::find(created.begin(), created.end(), e) - created.begin(); };
  std::stable_sort(timed.begin(), timed.end(), [&](const auto& a, const auto& b) { return order(a.second) < order(b.second); });
  std::stable_sort(timed.begin(), timed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<MIElementBase*> out;
  for (const auto& [start, element] : timed) out.push_back(element);
  return out;
}

void MIProcessorSimpleTimeRef::ClearMIElements() {
  // Runs first, so element code called during the unload can still look up its window.
  MIManagerProcesserBase::ClearMIElements();
  elementTimeline_.clear();
  elementTimeDict_.clear();
  timelineDirty_ = true;
  affectedElements_.clear();
}

// Pausing and resuming are treated alike: nothing is hidden here, and every timed element is
// checked against the clock again.
void MIProcessorSimpleTimeRef::OnAppPause(bool) { RequestForceRefresh(); }

bool MIProcessorSimpleTimeRef::CanProcessElementUpdate() const {
  TimeRef* clock = timeRef();
  return clock && clock->isPlayReady() && !clock->hasError && miShowStarted_;
}

void MIProcessorSimpleTimeRef::RequestForceRefresh() {
  // A request made while a refresh is running is covered by that one; it neither restarts nor
  // lengthens the count.
  if (forceRefreshTask_.IsRunning()) return;
  TimeRef* clock = timeRef();
  if (!clock) return;
  forceRefreshTask_ = clock->StartTask(RequestForceRefresh_Task(this, kForceRefreshFrames));
}

Engine::Task MIProcessorSimpleTimeRef::RequestForceRefresh_Task(MIProcessorSimpleTimeRef* self, int frameCount) {
  // The processor stops this task before it goes.
  self->forceRefreshAll_ = true;
  co_await Engine::NextFrame();
  co_await Engine::NextFrame();
  while (!self->CanProcessElementUpdate()) co_await Engine::NextFrame();
  // Counting starts only after updates have become possible. Otherwise the frames could run out
  // while UpdateMediaInteraction still returns early, and the full pass would never take place.
  for (int i = 0; i < frameCount; ++i) co_await Engine::NextFrame();
  self->forceRefreshAll_ = false;
  self->forceRefreshTask_ = Engine::TaskHandle();
}

// Untimed elements are shown at once. For the timed ones the forced refresh is essential: if
// showing starts at 3000, a window of 2000 to 5000 has no edge close by, and the normal search
// would not find the element.
void MIProcessorSimpleTimeRef::StartShowMediaInteraction() {
  for (MIElementBase* element : generatedElements())
    if (!elementTimeDict_.contains(element->GetInstanceID())) element->SetShow(true);
  miShowStarted_ = true;
  RequestForceRefresh();
}

void MIProcessorSimpleTimeRef::StopShowMediaInteraction() {
  MIManagerProcesserBase::StopShowMediaInteraction();
  // Makes CanProcessElementUpdate fail, so the next frame does not show the elements again.
  miShowStarted_ = false;
  forceRefreshAll_ = false;
  forceRefreshTask_.Stop();
  forceRefreshTask_ = Engine::TaskHandle();
}

void MIProcessorSimpleTimeRef::UpdateMediaInteraction() {
  if (!CanProcessElementUpdate()) return;
  if (elementTimeline_.empty()) return;
  const int t = timeRef()->currentTime();
  affectedElements_.clear();
  if (forceRefreshAll_) {
    for (const auto& [id, entry] : elementTimeDict_)
      if (MIElementBase* element = entry.element.Get()) affectedElements_.push_back(element);
  } else {
    // Ordering the two times lets seeking back work like playing on. Going from 8000 to 3000
    // searches 3000 to 8000, finds the end edge at 5000 of a window of 2000 to 5000, and Evaluate
    // shows the element again.
    SelectMIElementWithinTime(affectedElements_, std::min(t, lastProcessTime_), std::max(t, lastProcessTime_));
  }
  // Showing or hiding may run element code that changes the set: work on a copy of the handles.
  std::vector<Engine::Ref<MIElementBase>> affected(affectedElements_.begin(), affectedElements_.end());
  for (const auto& ref : affected) {
    MIElementBase* element = ref.Get();
    if (!element) continue;
    // Looked up anew for each element, because code run for an earlier one may have cleared the
    // set; an element no longer listed is left as it is.
    auto it = elementTimeDict_.find(element->GetInstanceID());
    if (it != elementTimeDict_.end()) Evaluate(element, it->second.window, t);
  }
  affectedElements_.clear();
  // Stored only after a processed pass. Frames that returned early leave the old time in place, so
  // edges passed during them fall into the next search range.
  lastProcessTime_ = t;
}

// Both ends of the window count as inside. SetShow is called only when the state has to change, so
// the repeated passes of a forced refresh raise no extra show events. Inside the window, the
// element's gate can also hide one that is already showing.
void MIProcessorSimpleTimeRef::Evaluate(MIElementBase* element, const TimeWindow& window, int t) {
  const std::string& name = element->gameObject()->name;
  if (window.start <= t && t <= window.end) {
    const bool allowed = element->SetShowAllowed();
    if (allowed && !element->showed()) {
      Debug::LogFormat("MIManager.UpdateMediaInteraction() Show MI, currentTime={0} gameObject={1}", t, name);
      element->SetShow(true);
    } else if (!allowed && element->showed()) {
      Debug::LogFormat("MIManager.UpdateMediaInteraction() Hide MI due to not allow, currentTime={0} gameObject={1}", t,
                       name);
      element->SetShow(false);
    }
  } else if (element->showed()) {
    Debug::LogFormat("MIManager.UpdateMediaInteraction() Hide MI, currentTime={0} gameObject={1}", t, name);
    element->SetShow(false);
  }
}

// ---- MIProcessorStatic ----

MIProcessorStatic::MIProcessorStatic(const MIDefineObject* table, Engine::Transform* parentContainer, MIManager* owner)
    : MIManagerProcesserBase(table, parentContainer, nullptr, owner) {
  LogicValueChangedSubscribe();
}

// Serves both as the start and as the later refresh: it compares each element's gate with its
// present state and touches only those that differ.
void MIProcessorStatic::StartShowMediaInteraction() {
  for (MIElementBase* element : generatedElements()) {
    const bool allowed = element->SetShowAllowed();
    if (allowed && !element->showed())
      element->SetShow(true);
    else if (!allowed && element->showed())
      element->SetShow(false);
  }
}

void MIProcessorStatic::UpdateMediaInteraction() {
  if (!refreshSignal_) return;
  // Cleared before the pass, so that a signal raised by element code during the pass is kept for
  // the next frame.
  refreshSignal_ = false;
  StartShowMediaInteraction();
}

// ---- MIManager ----

const std::vector<MediaInteractionDataModel>& MIManager::GetWatermarkerModelList() {
  // Built on the first call and then shared, so every caller gets a reference to the same records.
  static const std::vector<MediaInteractionDataModel> list = [] {
    std::vector<MediaInteractionDataModel> records;
    for (const Engine::Vector2& place : kWatermarkPlaces)
      records.push_back(SimpleMarkerUtility::CreateWatermarkMeshDataModel(place, kWatermarkDistance, kWatermarkSize));
    return records;
  }();
  return list;
}

void MIManager::OnCreate() {
  instance_ = this;
  if (!parentContainer) parentContainer = transform();
}

// Replaces the processor; its elements are not unloaded here, so ClearMIElements has to run while
// the old one still exists. For a type without a case no processor remains, and the manager's
// other methods then do nothing or log an error.
void MIManager::CreateProcessor(MIProcessorType pType, TimeRef* newTimeRef) {
  processorType_ = pType;
  timeRef_ = newTimeRef;
  // The post-process task runs inside a method of the processor, so it must be stopped before the
  // reset below frees that object.
  StopSceneTasks();
  if (managerProcessor_) managerProcessor_->Dispose();
  managerProcessor_.reset();
  const MIDefineObject* table = preDefinedElementsObject ? preDefinedElementsObject : &MIDefineObject::Default();
  Engine::Transform* container = parentContainer ? parentContainer.Get() : transform();
  switch (pType) {
    case MIProcessorType::simpleTimer:
      managerProcessor_ = std::make_unique<MIProcessorSimpleTimeRef>(table, container, newTimeRef, this);
      break;
    case MIProcessorType::still:
      managerProcessor_ = std::make_unique<MIProcessorStatic>(table, container, this);
      break;
    default:
      Debug::LogErrorFormat("MIManager type not implemented! type={0}", static_cast<int>(pType));
      break;
  }
}

void MIManager::SetMIData(const std::vector<MediaInteractionDataModel>& dataCollection) {
  if (!managerProcessor_) {
    Debug::LogError("MIManager.SetMIData() managerProcessor is empty!");
    return;
  }
  managerProcessor_->interactiveDataCollection = dataCollection;
}

void MIManager::CreateMIElements() {
  if (!managerProcessor_) return;
  managerProcessor_->CreateMIElements();
  postProcessTask_ = StartTask(managerProcessor_->CreateMIElements_PostProcess());
  // Says that the elements exist, not that their windows are final: the post-process task may
  // still be waiting for the clock.
  isAllMICreated_ = true;
}

// Works on the elements present at this moment; those created later need another call. The list
// holds Refs, because elements can be destroyed while the loads are running.
void MIManager::LoadMIElements() {
  isAllMILoaded_ = false;
  std::vector<Engine::Ref<MIElementBase>> list;
  if (managerProcessor_)
    for (MIElementBase* element : managerProcessor_->GetSortedElementList()) list.emplace_back(element);
  preloadTask_.Stop();
  // On the scheduler, stopped with the manager's object (OnDestroy) and with its scene.
  preloadTask_ = Engine::Tasks::Start(LoadMIElements_Task(Engine::Ref<MIManager>(this), std::move(list)));
}

// Loads one element after another, starting the next only when the one before has finished, failed
// or gone.
Engine::Task MIManager::LoadMIElements_Task(Engine::Ref<MIManager> self, std::vector<Engine::Ref<MIElementBase>> list) {
  for (const auto& ref : list) {
    MIElementBase* element = ref.Get();
    if (!element) continue;
    element->Load();
    while (true) {
      element = ref.Get();
      if (!element || element->loaded()) break;
      // Without this exit, a load that stopped on a failing step would hold up all the elements
      // after it.
      if (element->isLoadEnded()) {
        Debug::LogWarningFormat("MIManager.LoadMIElements_Task(): element {0} ended its load unfinished",
                                element->gameObject()->name);
        break;
      }
      co_await Engine::NextFrame();
    }
  }
  // Reached also when some loads ended unfinished, so the flag means that the pass is over, not
  // that each element is loaded.
  if (MIManager* manager = self.Get()) manager->isAllMILoaded_ = true;
}

void MIManager::StartShowMediaInteraction() {
  if (managerProcessor_) managerProcessor_->StartShowMediaInteraction();
  if (auto* anim = simpleSwitchAnim.Get()) anim->Switch(true, false);
}

void MIManager::StopShowMediaInteraction() {
  if (managerProcessor_) managerProcessor_->StopShowMediaInteraction();
  if (auto* anim = simpleSwitchAnim.Get()) anim->Switch(false, false);
}

void MIManager::ClearMIElements() {
  // Must come before the elements are unloaded. An unloaded element counts neither as loaded nor
  // as ended, so a preload waiting for it would go on waiting.
  StopSceneTasks();
  if (managerProcessor_) managerProcessor_->ClearMIElements();
}

void MIManager::StopSceneTasks() {
  preloadTask_.Stop();
  preloadTask_ = Engine::TaskHandle();
  postProcessTask_.Stop();
  postProcessTask_ = Engine::TaskHandle();
}

void MIManager::OnFrame() {
  if (managerProcessor_) managerProcessor_->UpdateMediaInteraction();
}

void MIManager::OnPause(bool paused) {
  // In scene test mode, pausing the app leaves the elements as they are.
  if (AppManager::IsSceneTestMode()) return;
  if (managerProcessor_) managerProcessor_->OnAppPause(paused);
}

void MIManager::OnDestroy() {
  // Same order as in CreateProcessor: the tasks end before the processor they work on is freed.
  StopSceneTasks();
  if (managerProcessor_) managerProcessor_->Dispose();
  managerProcessor_.reset();
}

}  // namespace Orvanta
