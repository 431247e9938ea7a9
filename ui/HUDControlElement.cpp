#include "ui/HUDControlElement.hpp"

#include "content/EnumName.hpp"
#include "appstate/CommandExecuter.hpp"
#include "xr/input/RayInputReaction.hpp"

namespace Orvanta {

namespace {
constexpr const char* kCommandKey = "Command";
}

const Engine::Prefab* HUDControlElement::RegisterTemplate(const std::string& key) {
  return Engine::Templates::Register(key, [](Engine::Transform* parent) {
    Engine::GameObject* root = Engine::UI::CreateUIObject("HUDControl", parent);
    root->SetActive(false);
    auto* text = Engine::UI::CreateUIObject("Label", root->transform())->AddComponent<Engine::UI::Text>();
    auto* target = root->AddComponent<RayInputReaction>();
    target->gazeDelayClickConfirm = true;
    auto* element = root->AddComponent<HUDControlElement>();
    element->label = text;
    element->reaction = target;
    root->SetActive(true);
    return root;
  });
}

SceneCommandModel HUDControlElement::CommandOf(const MediaInteractionDataModel& data) {
  if (data.miAdditionalData.find(kCommandKey) == data.miAdditionalData.end()) return SceneCommandModel();
  return MediaInteractionDataModel::GetDataObjFromAdditionalData<SceneCommandModel>(data.miAdditionalData, kCommandKey)
      .value_or(SceneCommandModel());
}

void HUDControlElement::OnCreate() {
  if (auto* target = reaction.Get()) confirmToken_ = target->onConfirmEvent.Subscribe([this] { Execute(); });
}

void HUDControlElement::OnDestroy() {
  if (auto* target = reaction.Get()) target->onConfirmEvent.Unsubscribe(confirmToken_);
}

void HUDControlElement::Initialize(std::shared_ptr<MediaInteractionDataModel> data, const Engine::Prefab* fromTemplate) {
  model_ = std::move(data);
  command_ = model_ ? CommandOf(*model_) : SceneCommandModel();
  sourceTemplate_ = fromTemplate;
  gameObject()->name = model_ ? model_->miType + "_" + EnumName(command_.type) : "HUDControl";
}

void HUDControlElement::Load() {
  if (auto* text = label.Get()) text->text = EnumName(command_.type);
}

void HUDControlElement::Unload() {
  if (auto* text = label.Get()) text->text.clear();
}

void HUDControlElement::SetShow(bool show) { gameObject()->SetActive(show); }

void HUDControlElement::Execute() {
  if (command_.type == CommandType::none) return;
  CommandExecuter::ExecuteCommand(command_.type, command_.parameters);
}

void HUDControlElement::ResetValue() {
  model_.reset();
  command_ = SceneCommandModel();
}

}  // namespace Orvanta
