#pragma once
// Shared pieces of the hotspot tests: the app world (with the XR facade reset), hotspot records
// and elements made from them, and recorders of the commands and analytics lines hotspots send.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appstate/AppAnalytic.hpp"
#include "appstate/CommandExecuter.hpp"
#include "content/EnumName.hpp"
#include "content/HotspotData.hpp"
#include "content/MediaInteractionDataModel.hpp"
#include "engine/Event.hpp"
#include "foundation/pool/ObjectPoolSystem.hpp"
#include "scenes/elements/MIElementBase.hpp"
#include "tests/xr/XRTestSupport.hpp"

namespace HotspotTest {

// The element record of a hotspot: its model under "HotspotModel", placed ahead of the user.
inline Orvanta::MediaInteractionDataModel HotspotRecord(const Orvanta::HotspotData& model,
                                                         Engine::Vector3 position = {0, 0, 6},
                                                         Engine::Vector3 size = {0.5f, 0.5f, 0.5f}) {
  Orvanta::MediaInteractionDataModel record(Orvanta::EnumName(model.type));
  record.SetPhysicData(position, Engine::Math::Identity(), size);
  record.miAdditionalData.insert_or_assign(Orvanta::HotspotConstant::PARAM_HOTSPOT, model);
  return record;
}

// Every pause and playContinue command, in order ("pause", "playContinue").
class CommandRecorder {
 public:
  CommandRecorder() {
    pause_ = Orvanta::CommandExecuter::AddCommand(Orvanta::CommandType::pause, [this](auto&) { sent.push_back("pause"); });
    resume_ = Orvanta::CommandExecuter::AddCommand(Orvanta::CommandType::playContinue,
                                                   [this](auto&) { sent.push_back("playContinue"); });
  }
  ~CommandRecorder() {
    Orvanta::CommandExecuter::RemoveCommand(Orvanta::CommandType::pause, pause_);
    Orvanta::CommandExecuter::RemoveCommand(Orvanta::CommandType::playContinue, resume_);
  }
  std::vector<std::string> sent;

 private:
  Engine::EventToken pause_ = 0, resume_ = 0;
};

// The analytics lines as "category|action|label|value".
class AnalyticsRecorder : public Orvanta::AnalyticComponentBase {
 public:
  void LogEvent(const std::string& category, const std::string& action, const std::string& label,
                std::int64_t value) override {
    lines.push_back(category + "|" + action + "|" + label + "|" + std::to_string(value));
  }
  std::vector<std::string> lines;

  static AnalyticsRecorder* Install() {
    auto* recorder = Engine::GameObject::Create("Analytics")->AddComponent<AnalyticsRecorder>();
    Orvanta::AppAnalytic::analyticInstance = recorder;
    Orvanta::AppAnalytic::Initialize();
    return recorder;
  }
};

// Places an element of the template from the record under parent; null when that fails.
template <class T>
T* Place(const Engine::Prefab* prefab, Engine::Transform* parent, const Orvanta::MediaInteractionDataModel& record) {
  return dynamic_cast<T*>(Orvanta::MIElementBase::InstantiateMIElement(prefab, parent, record));
}

// Unloads the element and gives it back to the pool, as the interaction manager does.
inline void GiveBack(Orvanta::MIElementBase* element) {
  const Engine::Prefab* prefab = element->elementTemplate();
  element->Unload();
  element->ResetValue();
  ZemkoLib::ObjectPoolSystem::AddToPooling(prefab, element->gameObject());
}

}  // namespace HotspotTest
