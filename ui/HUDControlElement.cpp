/*
 * Ties a control's widgets to the command held in its element record. Initialize copies the
 * command out of the record, Load writes its label, and a button click goes through Execute to
 * CommandExecuter with the command's parameters. Load reads the copied command, so Initialize has
 * to run first. ResetValue drops the record and command but leaves the click subscription in place
 * until OnDestroy.
 */
#include "ui/HUDControlElement.hpp"

#include "appstate/CommandExecuter.hpp"
#include "engine/physics/Collider.hpp"
#include "content/EnumName.hpp"
#include "xr/input/RayInputReaction.hpp"

namespace Orvanta {

namespace {
constexpr const char* kCommandKey = "Command";
// elementType returns a reference, so the empty result for a control without a record needs
// storage that outlives the call.
const std::string kNoType;
}  // namespace

SceneCommandModel HUDControlElement::CommandOf(const MediaInteractionDataModel& data) {
  if (data.miAdditionalData.find(kCommandKey) == data.miAdditionalData.end()) return SceneCommandModel();
  // An entry that is present but yields no command falls back to the same default as a missing
  // one.
  return MediaInteractionDataModel::GetDataObjFromAdditionalData<SceneCommandModel>(data.miAdditionalData, kCommandKey)
      .value_or(SceneCommandModel());
}

std::string HUDControlElement::LabelOf(CommandType type) {
  switch (type) {
    case CommandType::reStart: return "Restart";
    case CommandType::backToLibrary: return "Library";
    case CommandType::previous: return "Previous";
    case CommandType::forward: return "Next";
    case CommandType::back: return "Back";
    case CommandType::home: return "Home";
    case CommandType::playPause: return "Play / Pause";
    case CommandType::play: return "Play";
    case CommandType::pause: return "Pause";
    case CommandType::none: return "";
    // Commands without a wording of their own show their enum name.
    default: return EnumName(type);
  }
}

void HUDControlElement::OnCreate() {
  // The button must be assigned before this runs, otherwise clicks are never connected.
  if (auto* b = button.Get()) clickToken_ = b->onClick.Subscribe([this] { Execute(); });
}

void HUDControlElement::OnDestroy() {
  if (auto* b = button.Get()) b->onClick.Unsubscribe(clickToken_);
}

void HUDControlElement::Initialize(std::shared_ptr<MediaInteractionDataModel> data, const Engine::Prefab* fromTemplate) {
  model_ = std::move(data);
  command_ = model_ ? CommandOf(*model_) : SceneCommandModel();
  sourceTemplate_ = fromTemplate;
  gameObject()->name = model_ ? model_->miType + "_" + EnumName(command_.type) : "HUDControl";
}

const std::string& HUDControlElement::elementType() const { return model_ ? model_->miType : kNoType; }

void HUDControlElement::Load() {
  // The stall indicator keeps the text of its template.
  if (auto* text = label.Get(); text && button) text->text = LabelOf(command_.type);
}

void HUDControlElement::Unload() {
  if (auto* text = label.Get(); text && button) text->text.clear();
}

void HUDControlElement::SetShow(bool show) { gameObject()->SetActive(show); }

void HUDControlElement::SetTransparent(float alpha) {
  // Out-of-range values are clamped: 1.3 becomes 1 and -0.2 becomes 0.
  if (auto* group = canvasGroup.Get()) group->alpha = Engine::Math::Clamp01(alpha);
}

// Switches the button, the canvas group and the box collider together, so canvas input and physics
// rays agree. Parts the control lacks are skipped.
void HUDControlElement::SetInteractable(bool interactable) {
  if (auto* b = button.Get()) b->SetInteractable(interactable);
  if (auto* group = canvasGroup.Get()) group->interactable = group->blocksRaycasts = interactable;
  if (auto* collider = GetComponent<Engine::BoxCollider>()) collider->SetEnabled(interactable);
}

void HUDControlElement::Execute() {
  if (command_.type == CommandType::none) return;
  CommandExecuter::ExecuteCommand(command_.type, command_.parameters);
}

void HUDControlElement::ResetValue() {
  model_.reset();
  command_ = SceneCommandModel();
  // Undoes fading and blocking left by the last use, so a reused control starts opaque and
  // clickable.
  SetTransparent(1.f);
  SetInteractable(true);
}

}  // namespace Orvanta
