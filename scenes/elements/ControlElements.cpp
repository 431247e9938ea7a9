/*
 * Turns a stored scene command into a pressable control and keeps its icon in step with the video
 * player. SetAdditionalData has to run before loading, because the load step picks the icon from
 * the command, and a press later executes that same command. The play/pause forms load like plain
 * command controls, then PlayPauseFollower replaces the icon from player events and from one
 * delayed refresh. The stall control listens to the player in the same way but only shows or hides
 * its indicator. Unloading drops the player references, so the next load looks the player up
 * afresh.
 */
#include "scenes/elements/ControlElements.hpp"

#include "appstate/CommandExecuter.hpp"
#include "appstate/DefaultMediaAssetContainer.hpp"
#include "engine/ui/RectTransform.hpp"
#include "foundation/pool/ObjectPoolSystem.hpp"
#include "scenes/VideoSceneScripts.hpp"

namespace Orvanta {

// ---- MIControlElementBase ----

void MIControlElementBase::SetAdditionalData(const AdditionalData& additionalData) {
  // Cleared first, so a control used again with a record that lacks the key doesn't keep its
  // former command. A value that can't be read also ends as the default command.
  sceneCommand = SceneCommandModel();
  if (additionalData.find(ControlElementConstant::MI_DATA_KEY) == additionalData.end()) return;
  sceneCommand = MediaInteractionDataModel::GetDataObjFromAdditionalData<SceneCommandModel>(
                     additionalData, ControlElementConstant::MI_DATA_KEY)
                     .value_or(SceneCommandModel());
}

void MIControlElementBase::OnFeatureTrigger() { CommandExecuter::ExecuteCommand(sceneCommand.type, sceneCommand.parameters); }

// ---- Control_CommandMesh ----

void Control_CommandMesh::Load_Step_Immediate() {
  auto* button =
      ZemkoLib::ObjectPoolSystem::RetrieveFromPooling<InteractiveMeshButton>(triggerIconTemplate, transform(), {0, 0, 0}, true);
  triggerIcon = button;
  // Without a button the control stays loaded but empty: the setters below test triggerIcon and do
  // nothing.
  if (!button) return;
  // A pooled button may carry settings of an earlier use, so the reset has to come before the
  // settings below, not after them.
  button->ResetValue();
  button->transform()->SetLocalPosition({0, 0, 0});
  button->SetSize({initialSize_.x, initialSize_.y});
  button->SetColliderMultiplier(COLLIDER_MULTIPLIER);
  button->SetButtonHeight(BUTTON_HEIGHT, BUTTON_DOWN_HEIGHT);
  button->SetInstantTrigger(false);
  button->SetTexture(DefaultMediaAssetContainer::GetTextureByCommand(sceneCommand.type));
  button->SetBackgroundColor(DefaultMediaAssetContainer::colorDarkShade());
  button->interactiveConfirmedEvent.Subscribe(ForThisUse([this] { OnFeatureTrigger(); }));
}

void Control_CommandMesh::Unload() {
  MIControlElementBase::Unload();
  if (InteractiveMeshButton* button = triggerIcon.Get()) {
    // The button is reset before it goes back under the same template it was fetched with.
    // Dropping the reference afterwards keeps this control from changing a button that another one
    // may already be using.
    button->ResetValue();
    ZemkoLib::ObjectPoolSystem::AddToPooling(triggerIconTemplate, button->gameObject());
  }
  triggerIcon.Reset();
}

void Control_CommandMesh::SetTransparent(float newAlpha) {
  if (InteractiveMeshButton* button = triggerIcon.Get()) button->SetViewAlpha(newAlpha);
}

void Control_CommandMesh::SetInteractable(bool interactable) {
  if (InteractiveMeshButton* button = triggerIcon.Get()) button->SetInteractable(interactable);
}

void Control_CommandMesh::SetHeight(float height, float downHeight) {
  if (InteractiveMeshButton* button = triggerIcon.Get()) button->SetButtonHeight(height, downHeight);
}

void Control_CommandMesh::SetIcon(const Engine::TexturePtr& texture) {
  if (InteractiveMeshButton* button = triggerIcon.Get()) button->SetTexture(texture);
}

// ---- Control_CommandUI ----

void Control_CommandUI::Load_Step_Immediate() {
  // The click is bound once: a binding of an earlier load is removed first.
  if (RayInputReaction* bound = boundButton_.Get()) bound->onConfirmEvent.Unsubscribe(clickToken_);
  // The token belongs to boundButton_, not to controlButton, which is a public field and may point
  // to another button by now. Both are therefore cleared together.
  clickToken_ = 0;
  boundButton_.Reset();
  if (RayInputReaction* button = controlButton.Get()) {
    button->gazeDelayClickConfirm = true;
    Engine::Ref<Control_CommandUI> self(this);
    // Whether input is taken is tested at the moment of the click, so SetInteractable works
    // without touching the subscription.
    clickToken_ = button->onConfirmEvent.Subscribe([self] {
      if (auto* control = self.Get(); control && control->buttonInteractable_) control->OnFeatureTrigger();
    });
    boundButton_ = button;
  }
  SetIcon(DefaultMediaAssetContainer::GetTextureByCommand(sceneCommand.type));
  if (Engine::UI::RawImage* plate = bottomImage.Get()) plate->color = DefaultMediaAssetContainer::colorDarkShade();
}

void Control_CommandUI::SetInteractable(bool interactable) {
  // The flag is stored even without a collider, so clicks are blocked in that case too. The
  // collider is only touched when its state really changes.
  buttonInteractable_ = interactable;
  if (Engine::BoxCollider* collider = controlButtonCollider.Get(); collider && collider->enabled() != interactable)
    collider->SetEnabled(interactable);
}

void Control_CommandUI::SetIcon(const Engine::TexturePtr& texture) {
  Engine::UI::RawImage* icon = topImage.Get();
  if (!icon) return;
  icon->texture = texture;
  // With no texture the icon is made fully transparent; white leaves the texture's own colours
  // untinted.
  icon->color = texture ? Engine::Color::white() : Engine::Color::clear();
}

void Control_CommandUI::OnDestroy() {
  if (RayInputReaction* bound = boundButton_.Get()) bound->onConfirmEvent.Unsubscribe(clickToken_);
  MIControlElementBase::OnDestroy();
}

// ---- PlayPauseFollower ----

PlaybackControllerBase* PlayPauseFollower::player() {
  // A player given through SetPlayer or found earlier wins; the open scene is asked only while the
  // reference is empty. A null result isn't final, as the next call looks again.
  if (!player_) player_ = VideoSceneScriptBase::GetCurrentPlayer();
  return player_.Get();
}

// Stopping first keeps a second Start from doubling the subscriptions or leaving two refreshes
// running. With no player nothing is followed, and the icon set by the form's own load step stays.
void PlayPauseFollower::Start(MIElementBase& element, SetIcon setIcon) {
  Stop();
  setIcon_ = std::move(setIcon);
  PlaybackControllerBase* p = player();
  if (!p) return;
  subs_.Add(p->onPlayEvent, element.ForThisUse([this] { OnStatusToPlay(); }));
  subs_.Add(p->onPauseEvent, element.ForThisUse([this] { OnStatusToPause(); }));
  subs_.Add(p->onEndEvent, element.ForThisUse([this] { OnStatusToEnd(); }));
  // The events only report changes, so a player that was already playing or paused needs this one
  // reading of its state. The player is fetched again inside, because the reference may have
  // changed during the wait.
  refreshTask_ = Engine::Tasks::Start(RefreshTask(p, element.ForThisUse([this] {
    PlaybackControllerBase* followed = player();
    if (!followed) return;
    if (followed->isPlaying())
      OnStatusToPlay();
    else if (followed->isEnd())
      OnStatusToEnd();
    else
      OnStatusToPause();
  })));
}

// The player is held as a Ref by value and fetched anew in each round, since it may disappear
// between frames; the task then ends without a refresh. There is no time limit on the wait for
// readiness.
Engine::Task PlayPauseFollower::RefreshTask(Engine::Ref<PlaybackControllerBase> player, std::function<void()> refresh) {
  co_await Engine::NextFrame();
  co_await Engine::NextFrame();
  bool ready = false;
  do {
    PlaybackControllerBase* p = player.Get();
    if (!p) co_return;
    ready = p->isPlayReady();
    // This wait also follows the round that finds the player ready, so a player ready from the
    // start is refreshed after three frame waits: two above and one here.
    co_await Engine::NextFrame();
  } while (!ready);
  refresh();
}

// Keeps the player and the icon callback; Reset clears those as well.
void PlayPauseFollower::Stop() {
  subs_.Reset();
  refreshTask_.Stop();
  refreshTask_ = Engine::TaskHandle();
}

void PlayPauseFollower::OnStatusToPlay() {
  if (setIcon_) setIcon_(DefaultMediaAssetContainer::GetTextureByCommand(CommandType::pause));
}
void PlayPauseFollower::OnStatusToPause() {
  if (setIcon_) setIcon_(DefaultMediaAssetContainer::GetTextureByCommand(CommandType::play));
}
// An ended player gets the same play icon as a paused one.
void PlayPauseFollower::OnStatusToEnd() { OnStatusToPause(); }

// ---- Control_VideoStallLoading ----

PlaybackControllerBase* Control_VideoStallLoading::player() {
  if (!player_) player_ = VideoSceneScriptBase::GetCurrentPlayer();
  return player_.Get();
}

void Control_VideoStallLoading::Load_Step_Immediate() {
  // The indicator is created once and used again by later loads, as Unload doesn't remove it.
  if (!loadingIndicator && loadingIndicatorTemplate) {
    Engine::GameObject* indicator = loadingIndicatorTemplate->Instantiate(transform());
    if (indicator) indicator->transform()->SetLocalPosition({0, 0, 0});
    loadingIndicator = indicator;
  }
  if (Engine::GameObject* indicator = loadingIndicator.Get()) {
    // Stretching needs a RectTransform on both objects; if either lacks one, the indicator is
    // scaled to the control's initial size instead.
    auto* ownRect = gameObject()->transformAs<Engine::RectTransform>();
    auto* indicatorRect = indicator->transformAs<Engine::RectTransform>();
    if (ownRect && indicatorRect)
      indicatorRect->Stretch();
    else
      indicator->transform()->SetLocalScale(initialSize_);
  }
  // A reused indicator may still be showing from the last use, so each load starts with it hidden.
  // The old subscriptions are dropped before new ones are added, which keeps one handler per
  // event.
  PlaybackUnstalled();
  subs_.Reset();
  if (PlaybackControllerBase* p = player()) {
    subs_.Add(p->onStalledEvent, ForThisUse([this] { PlaybackStalled(); }));
    subs_.Add(p->onUnstalledEvent, ForThisUse([this] { PlaybackUnstalled(); }));
  }
}

void Control_VideoStallLoading::Unload() {
  MIControlElementBase::Unload();
  subs_.Reset();
  // Also drops a player given through SetPlayer, so that choice lasts for one use only.
  player_.Reset();
}

void Control_VideoStallLoading::PlaybackStalled() {
  if (Engine::GameObject* indicator = loadingIndicator.Get()) indicator->SetActive(true);
}

void Control_VideoStallLoading::PlaybackUnstalled() {
  if (Engine::GameObject* indicator = loadingIndicator.Get()) indicator->SetActive(false);
}

// False as well when no indicator has been created.
bool Control_VideoStallLoading::isIndicatorShown() const {
  Engine::GameObject* indicator = loadingIndicator.Get();
  return indicator && indicator->activeSelf();
}

}  // namespace Orvanta
