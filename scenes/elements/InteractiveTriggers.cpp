/*
 * Turns events of a RayInputReaction into trigger callbacks and visual feedback. The base class
 * binds itself to the reaction in EnsureBound, adds the handlers of a derived class through
 * BindReaction, and raises interactiveConfirmedEvent on a confirm, or on entry of the ray in
 * instant mode. Whether a trigger can be hit rests on its collider being enabled. Buttons add a
 * moving top layer, a tilt or a streamed picture, and ResetValue readies an object for its next
 * owner. Reaction handlers hold references that they check first, so an event that arrives after
 * destruction does nothing.
 */
#include "scenes/elements/InteractiveTriggers.hpp"

#include "engine/ui/RectTransform.hpp"

namespace Orvanta {

namespace {
// Moves a button's top layer along its depth (toward the viewer for negative z).
void SetLayerDepth(Engine::Transform* layer, float z) {
  if (!layer) return;
  const Engine::Vector3 p = layer->localPosition();
  layer->SetLocalPosition({p.x, p.y, z});
}
}  // namespace

// ---- InteractiveTriggerBase ----

void InteractiveTriggerBase::OnCreate() { EnsureBound(); }

void InteractiveTriggerBase::OnDestroy() { reactionSubs_.Reset(); }

// Can be called repeatedly: a reaction that is already bound returns at once, so no handler is
// added twice. A reaction assigned after creation is picked up by the next RefreshTriggerStatus,
// and a replacement first drops the subscriptions to its predecessor.
void InteractiveTriggerBase::EnsureBound() {
  RayInputReaction* reaction = featureButtonInputReaction.Get();
  if (!reaction || boundReaction_ == reaction) return;
  reactionSubs_.Reset();
  rayInToken_ = 0;
  boundReaction_ = reaction;
  Engine::Ref<InteractiveTriggerBase> self(this);
  reactionSubs_.Add(reaction->onConfirmEvent, [self] {
    if (auto* trigger = self.Get()) trigger->OnInteractConfirmed();
  });
  BindReaction(*reaction, reactionSubs_);
}

void InteractiveTriggerBase::OnInteractConfirmed() {
  // Instant triggers arrive here too, so SetClickable(false) silences both ways of confirming.
  if (enableTriggerClick_ && !interactiveConfirmedEvent.Empty()) interactiveConfirmedEvent.Raise();
}

void InteractiveTriggerBase::SetInstantTrigger(bool instantTrigger) {
  enableInstanceTrigger_ = instantTrigger;
  RefreshTriggerStatus();
}

void InteractiveTriggerBase::SetClickable(bool clickable) {
  enableTriggerClick_ = clickable;
  RefreshTriggerStatus();
}

void InteractiveTriggerBase::RefreshTriggerStatus() {
  EnsureBound();
  RayInputReaction* reaction = featureButtonInputReaction.Get();
  if (!reaction) return;
  // Removing the old handler first leaves at most one, however often the status is refreshed.
  reaction->onRayInEvent.Unsubscribe(rayInToken_);
  rayInToken_ = 0;
  if (enableInstanceTrigger_) {
    // Entering already confirms in this mode; a gaze confirm after a delay would fire a second
    // time for one visit.
    reaction->gazeDelayClickConfirm = false;
    Engine::Ref<InteractiveTriggerBase> self(this);
    rayInToken_ = reaction->onRayInEvent.Subscribe([self] {
      if (auto* trigger = self.Get()) trigger->OnInteractConfirmed();
    });
  } else {
    reaction->gazeDelayClickConfirm = enableTriggerClick_;
  }
}

void InteractiveTriggerBase::SetInteractable(bool interactable) {
  Engine::BoxCollider* collider = featureButtonCollider.Get();
  if (collider && collider->enabled() != interactable) collider->SetEnabled(interactable);
}

// The collider is the only record of this state, so a trigger without one reports false.
bool InteractiveTriggerBase::interactable() const {
  Engine::BoxCollider* collider = featureButtonCollider.Get();
  return collider && collider->enabled();
}

// The value replaces width and height and does not scale them: 2 gives a 2 x 2 area whatever the
// size was before. The depth stays.
void InteractiveTriggerBase::SetColliderMultiplier(float multi) {
  if (Engine::BoxCollider* collider = featureButtonCollider.Get()) collider->size = {multi, multi, collider->size.z};
}

void InteractiveTriggerBase::ResetValue() {
  SetColliderMultiplier(1);
  interactiveConfirmedEvent.Clear();
  SetInteractable(true);
  enableTriggerClick_ = true;
  RefreshTriggerStatus();
  // Called through the virtual method, so InteractiveTriggerUIView sets its buttonInteractable_
  // back as well. The refresh inside runs with clicks on and instant mode off, and leaves no
  // ray-in handler.
  SetInstantTrigger(false);
}

// ---- InteractiveTriggerEmpty ----

void InteractiveTriggerEmpty::SetSize(Engine::Vector2 size) {
  if (Engine::BoxCollider* collider = featureButtonCollider.Get()) collider->size = {size.x, size.y, 0};
}

Engine::Vector2 InteractiveTriggerEmpty::GetSize() const {
  Engine::BoxCollider* collider = featureButtonCollider.Get();
  return collider ? Engine::Vector2(collider->size.x, collider->size.y) : Engine::Vector2(0, 0);
}

void InteractiveTriggerEmpty::ResetValue() {
  InteractiveTriggerBase::ResetValue();
  SetSize({1, 1});
}

// ---- InteractiveMeshButton ----

void InteractiveMeshButton::BindReaction(RayInputReaction& reaction, Engine::Subscriptions& subs) {
  Engine::Ref<InteractiveMeshButton> self(this);
  subs.Add(reaction.onRayDownEvent, [self] {
    if (auto* button = self.Get()) button->ButtonDown();
  });
  subs.Add(reaction.onRayUpEvent, [self] {
    if (auto* button = self.Get()) button->ButtonUp();
  });
}

void InteractiveMeshButton::ResetPosition() {
  if (Engine::BoxCollider* collider = featureButtonCollider.Get()) {
    collider->size = {collider->size.x, collider->size.y, buttonHeight};
    // The collider spans the gap between plate and raised layer: for a height of 0.1 the centre is
    // at -0.05 and it reaches from 0 to -0.1.
    collider->center = {collider->center.x, collider->center.y, -buttonHeight * 0.5f};
  }
  ButtonUp();
}

void InteractiveMeshButton::ButtonUp() {
  SetLayerDepth(buttonTopLayer.Get(), -buttonHeight);
}

void InteractiveMeshButton::ButtonDown() {
  SetLayerDepth(buttonTopLayer.Get(), -buttonDownHeight);
}

void InteractiveMeshButton::SetButtonHeight(float height, float downHeight) {
  buttonHeight = height;
  buttonDownHeight = downHeight;
  ResetPosition();
}

void InteractiveMeshButton::SetSize(Engine::Vector2 size) {
  // Depth keeps its scale, so a resize does not change how far the top layer stands out.
  if (Engine::Transform* group = visualGroup.Get()) group->SetLocalScale({size.x, size.y, group->localScale().z});
}

Engine::Vector2 InteractiveMeshButton::GetSize() const {
  Engine::Transform* group = visualGroup.Get();
  return group ? Engine::Vector2(group->localScale().x, group->localScale().y) : Engine::Vector2(0, 0);
}

void InteractiveMeshButton::SetScale(float scale) { transform()->SetLocalScale({scale, scale, 1}); }

void InteractiveMeshButton::SetTexture(const Engine::TexturePtr& newTex) {
  for (const auto& ref : textureHolders) {
    RendererController* holder = ref.Get();
    if (!holder) continue;
    holder->SetTexture(newTex);
    // A quad with no picture would show as a plain block, so its colour goes clear; white brings
    // back the picture's own colours.
    if (transparentOnNullTexture) holder->SetColor(newTex ? Engine::Color::white() : Engine::Color::clear());
  }
}

void InteractiveMeshButton::SetViewAlpha(float overrideAlpha) {
  for (const auto& ref : textureHolders)
    if (RendererController* holder = ref.Get()) holder->SetAlphaOverride(overrideAlpha);
  if (RendererController* plate = background.Get()) plate->SetAlphaOverride(overrideAlpha);
}

void InteractiveMeshButton::SetBackgroundColor(const Engine::Color& newColor) {
  if (RendererController* plate = background.Get()) plate->SetColor(newColor);
}

void InteractiveMeshButton::SetEnableTint(bool enableTint) {
  for (const auto& ref : textureHolders)
    if (RendererController* holder = ref.Get()) holder->SetNewColorTint(enableTint ? tintColor : Engine::Color::white());
}

// Loads a picture through the streamer, then copies it to the holders and fits the button to it.
// Without a streamer the call returns and neither callback runs.
void InteractiveMeshButton::StreamImageFromUrl(const ZemkoLib::CacheKey& iconKey, const std::string& fileName,
                                               SuccessCallback successCallback, FailCallback failCallback,
                                               Engine::Component* context) {
  ZemkoLib::StreamerMeshImage* streamer = textureStreamer.Get();
  if (!streamer) return;
  if (context) streamer->SetContext(context);
  Engine::Ref<InteractiveMeshButton> self(this);
  streamer->StartRetrieveImage(
      iconKey, fileName,
      [self, successCallback = std::move(successCallback)] {
        InteractiveMeshButton* button = self.Get();
        // Once the button is gone, the success callback is skipped too.
        if (!button) return;
        ZemkoLib::StreamerMeshImage* s = button->textureStreamer.Get();
        const Engine::TexturePtr texture = s ? s->GetTexture() : nullptr;
        button->SetTexture(texture);
        if (texture && texture->width() > 0) {
          const float width = button->GetSize().x;
          // Width stays and height follows the picture: width 0.4 with a 512 x 256 picture gives
          // 0.4 x 256 / 512 = 0.2. The width check before it prevents a division by zero.
          button->SetSize({width, width * static_cast<float>(texture->height()) / static_cast<float>(texture->width())});
        }
        if (successCallback) successCallback();
      },
      [failCallback = std::move(failCallback)](const std::string& message) {
        if (failCallback) failCallback(message);
      });
}

void InteractiveMeshButton::ResetValue() {
  // A picture still on its way belongs to the earlier owner.
  if (ZemkoLib::StreamerMeshImage* streamer = textureStreamer.Get()) {
    streamer->ClearContent();
    streamer->successEvent.Clear();
  }
  InteractiveTriggerBase::ResetValue();
  // Scale, background colour and tint are not reset here, so a next owner that needs its own has
  // to set them.
  SetTexture(nullptr);
  SetViewAlpha(1);
}

// ---- InteractiveTextMeshButton ----

void InteractiveTextMeshButton::BindReaction(RayInputReaction& reaction, Engine::Subscriptions& subs) {
  Engine::Ref<InteractiveTextMeshButton> self(this);
  // Each stay event moves the tilt's goal to the pointer, and leaving sets it level again;
  // RotateThroughPointer does the motion in its own frames.
  subs.Add(reaction.onRayStayEvent, [self](const Engine::Vector3& point) {
    if (auto* button = self.Get())
      if (auto* tilt = button->rotater.Get()) tilt->ApplyRotate(point);
  });
  subs.Add(reaction.onRayOutEvent, [self] {
    if (auto* button = self.Get())
      if (auto* tilt = button->rotater.Get()) tilt->Revert();
  });
  subs.Add(reaction.onRayDownEvent, [self] {
    if (auto* button = self.Get()) button->ButtonDown();
  });
  subs.Add(reaction.onRayUpEvent, [self] {
    if (auto* button = self.Get()) button->ButtonUp();
  });
  // A subscription of its own, beside the base's: clickEffect runs on a confirm even when
  // SetClickable(false) holds back interactiveConfirmedEvent, and an instant entry does not run
  // it.
  subs.Add(reaction.onConfirmEvent, [self] {
    if (auto* button = self.Get()) button->ButtonConfirmed();
  });
}

void InteractiveTextMeshButton::ButtonUp() {
  // Here the two heights add up, unlike in InteractiveMeshButton: with 0.01 down and 0.03 high the
  // layer rests at -0.04 and goes to -0.01 when pressed, so buttonHeight is the travel.
  SetLayerDepth(buttonTopLayer.Get(), -(buttonDownHeight + buttonHeight));
}

void InteractiveTextMeshButton::ButtonDown() {
  SetLayerDepth(buttonTopLayer.Get(), -buttonDownHeight);
}

void InteractiveTextMeshButton::ButtonConfirmed() {
  if (clickEffect) clickEffect();
}

void InteractiveTextMeshButton::SetText(const std::string& text) {
  if (Engine::TextMesh* label = buttonText.Get()) label->text = text;
}

void InteractiveTextMeshButton::SetSize(Engine::Vector2 size) {
  if (ZemkoLib::RoundCornerQuad* quad = bottomQuad.Get()) {
    quad->quadSize = size;
    quad->UpdateMesh();
  }
  if (Engine::BoxCollider* collider = featureButtonCollider.Get()) collider->size = {size.x, size.y, collider->size.z};
}

Engine::Vector2 InteractiveTextMeshButton::GetSize() const {
  ZemkoLib::RoundCornerQuad* quad = bottomQuad.Get();
  return quad ? quad->quadSize : Engine::Vector2(0, 0);
}

// ---- InteractiveTriggerUIView ----

void InteractiveTriggerUIView::SetInstantTrigger(bool instantTrigger) {
  InteractiveTriggerBase::SetInstantTrigger(instantTrigger);
  buttonInteractable_ = !instantTrigger;
}

void InteractiveTriggerUIView::SetSize(Engine::Vector2 size) {
  // The height passed in is not used; SetIconSize derives it from the picture.
  iconWidth = size.x;
  SetIconSize();
}

void InteractiveTriggerUIView::SetIconSize() {
  const float w = iconWidth;
  float h = w;
  Engine::UI::RawImage* image = featureButtonGraphic.Get();
  // With w = 100 a 200 x 50 picture gives h = 25. No picture, or one of zero width, keeps the
  // square.
  if (image && image->texture && image->texture->width() > 0)
    h = w * static_cast<float>(image->texture->height()) / static_cast<float>(image->texture->width());
  if (auto* rect = gameObject()->transformAs<Engine::RectTransform>()) rect->SetSizeWithCurrentAnchors({w, h});
  // In the built template the image is on the root, which is sized already; this covers an image
  // on an object of its own.
  if (image && image->gameObject() != gameObject())
    if (auto* iconRect = image->rectTransform()) iconRect->SetSizeWithCurrentAnchors({w, h});
  if (Engine::BoxCollider* collider = featureButtonCollider.Get()) collider->size = {w, h, 1};
}

void InteractiveTriggerUIView::SetLabelText(const std::string& newText) {
  if (Engine::UI::Text* label = labelText.Get()) label->text = newText;
}

void InteractiveTriggerUIView::SetLabelColor(const Engine::Color& newColor) {
  if (Engine::UI::Text* label = labelText.Get()) label->color = newColor;
}

void InteractiveTriggerUIView::EnableLabel() {
  if (Engine::UI::Text* label = labelText.Get()) label->SetEnabled(true);
}

void InteractiveTriggerUIView::DisableLabel() {
  if (Engine::UI::Text* label = labelText.Get()) label->SetEnabled(false);
}

void InteractiveTriggerUIView::SetLabelShow(LabelShowType labelType) {
  // Handlers of an earlier hover mode must go first, or they would still switch the label after a
  // change to show or notShow.
  hoverSubs_.Reset();
  switch (labelType) {
    case LabelShowType::show: EnableLabel(); return;
    case LabelShowType::notShow: DisableLabel(); return;
    case LabelShowType::onHover: break;
  }
  DisableLabel();
  RayInputReaction* reaction = featureButtonInputReaction.Get();
  if (!reaction) return;
  Engine::Ref<InteractiveTriggerUIView> self(this);
  auto on = [self] {
    if (auto* view = self.Get()) view->EnableLabel();
  };
  auto off = [self] {
    if (auto* view = self.Get()) view->DisableLabel();
  };
  // Entry and press both show the label, exit and release both hide it, so a release inside the
  // trigger hides it until the next entry or press. The handlers belong to the reaction present
  // now; a replaced one needs another call.
  hoverSubs_.Add(reaction->onRayDownEvent, on);
  hoverSubs_.Add(reaction->onRayInEvent, on);
  hoverSubs_.Add(reaction->onRayUpEvent, off);
  hoverSubs_.Add(reaction->onRayOutEvent, off);
}

void InteractiveTriggerUIView::StreamImageFromUrl(const ZemkoLib::CacheKey& keyObj, const std::string& fileName,
                                                  SuccessCallback successCallback, FailCallback failCallback,
                                                  Engine::Component* context) {
  ZemkoLib::StreamerUIRawImage* streamer = featureButtonImageStreamer.Get();
  if (!streamer) return;
  if (context) streamer->SetContext(context);
  Engine::Ref<InteractiveTriggerUIView> self(this);
  streamer->StartRetrieveImage(
      keyObj, fileName,
      [self, successCallback = std::move(successCallback)] {
        // The picture's proportions are known from here on. Unlike with the mesh button, the
        // success callback runs even if the view is gone.
        if (auto* view = self.Get()) view->SetIconSize();
        if (successCallback) successCallback();
      },
      [failCallback = std::move(failCallback)](const std::string& message) {
        if (failCallback) failCallback(message);
      });
}

void InteractiveTriggerUIView::ResetValue() {
  SetLabelText("");
  if (ZemkoLib::StreamerUIRawImage* streamer = featureButtonImageStreamer.Get()) streamer->successEvent.Clear();
  if (Engine::UI::RawImage* image = featureButtonGraphic.Get(); image && defaultTexture) image->texture = defaultTexture;
  InteractiveTriggerBase::ResetValue();
}

// ---- LabelTextMesh ----

void LabelTextMesh::SetText(const TextContentModel& textContent) {
  Engine::TextMesh* label = textRenderer.Get();
  if (!label) return;
  label->text = textContent.text;
  label->color = textContent.textColor;
  // A size of 0 or less means that the content names none, and the present font size stays.
  if (textContent.textSize > 0) label->fontSize = textContent.textSize;
}

void LabelTextMesh::SetText(const std::string& newText) {
  if (Engine::TextMesh* label = textRenderer.Get()) label->text = newText;
}

void LabelTextMesh::SetSize(int newSize) {
  if (Engine::TextMesh* label = textRenderer.Get()) label->fontSize = newSize;
}

void LabelTextMesh::ResetValue() {
  Engine::TextMesh* label = textRenderer.Get();
  if (!label) return;
  label->text.clear();
  label->color = defaultTextColor;
  label->fontSize = defaultFontSize;
}

}  // namespace Orvanta
