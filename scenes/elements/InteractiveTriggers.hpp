#pragma once
// Triggers: what the user points at. A trigger is a box collider with a ray reaction whose
// confirmation of this target becomes one plain event, interactiveConfirmedEvent, raised only
// while the trigger is clickable. Gaze-delayed triggers are confirmed by the ray device's dwell
// timer or a confirm key; instant triggers by the ray entering them (and by a confirm key).
//
// The buttons add a visible press, a texture streamed from the content cache, a tint, a tilt
// toward the pointer; LabelTextMesh is the pooled text label placed beside triggers.
//
// The ray reaction and the collider sit on one object (the button's visual group, so the hit area
// scales with the button). Bindings to the reaction are made once, on creation or on first use,
// whichever comes first (a trigger built under an inactive parent is configured before it ever
// becomes active).
#include <functional>
#include <string>
#include <vector>

#include "content/ContentModels.hpp"
#include "engine/Event.hpp"
#include "engine/Object.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/text/TextMesh.hpp"
#include "engine/ui/Widgets.hpp"
#include "foundation/mesh/RoundCornerQuad.hpp"
#include "foundation/net/CacheKey.hpp"
#include "foundation/net/ContentStreamers.hpp"
#include "foundation/pool/IRecyclableGameObject.hpp"
#include "scenes/RendererController.hpp"
#include "scenes/elements/ElementPlacement.hpp"
#include "xr/input/RayInputReaction.hpp"

namespace Orvanta {

class InteractiveTriggerBase : public Engine::Component, public ZemkoLib::IRecyclableObject {
 public:
  using SuccessCallback = std::function<void()>;
  using FailCallback = std::function<void(const std::string&)>;

  Engine::Ref<RayInputReaction> featureButtonInputReaction;
  Engine::Ref<Engine::BoxCollider> featureButtonCollider;
  Engine::Event<> interactiveConfirmedEvent;

  bool enableTriggerClick() const { return enableTriggerClick_; }
  bool enableInstanceTrigger() const { return enableInstanceTrigger_; }

  void OnInteractConfirmed();
  virtual void SetInstantTrigger(bool instantTrigger);
  void SetClickable(bool clickable);
  void RefreshTriggerStatus();
  // Switches the collider: a non-interactable trigger is invisible to rays.
  void SetInteractable(bool interactable);
  bool interactable() const;
  // Collider size = (multi, multi, its current depth).
  void SetColliderMultiplier(float multi);
  // Back to a fresh copy: collider factor 1, no subscribers, interactable, clickable, gaze-delayed.
  void ResetValue() override;
  RayInputReaction* GetRayInputReaction() const { return featureButtonInputReaction.Get(); }

  virtual void SetSize(Engine::Vector2 newValue) = 0;
  virtual Engine::Vector2 GetSize() const = 0;

  void OnCreate() override;
  void OnDestroy() override;

 protected:
  // Binds the reaction's events once; derived triggers add theirs in BindReaction.
  void EnsureBound();
  virtual void BindReaction(RayInputReaction& reaction, Engine::Subscriptions& subs) {}
  bool enableTriggerClick_ = true;
  bool enableInstanceTrigger_ = false;

 private:
  Engine::Subscriptions reactionSubs_;
  Engine::Ref<RayInputReaction> boundReaction_;
  Engine::EventToken rayInToken_ = 0;
};

// An invisible hit area.
class InteractiveTriggerEmpty : public InteractiveTriggerBase {
 public:
  void SetSize(Engine::Vector2 size) override;
  Engine::Vector2 GetSize() const override;
  void ResetValue() override;
};

class InteractiveMeshButton : public InteractiveTriggerBase {
 public:
  Engine::TransformRef<> visualGroup;     // scaled by the size
  Engine::TransformRef<> buttonTopLayer;  // moved by the press
  Engine::Ref<ZemkoLib::StreamerMeshImage> textureStreamer;
  std::vector<Engine::Ref<RendererController>> textureHolders;
  Engine::Ref<RendererController> background;
  float buttonHeight = 0.15f;
  float buttonDownHeight = 0.05f;
  bool transparentOnNullTexture = false;
  bool enableColorTintOnHover = false;
  Engine::Color tintColor = Engine::Color::white();

  void ResetPosition();
  void ButtonUp();
  void ButtonDown();
  void SetButtonHeight(float height, float downHeight);
  void SetSize(Engine::Vector2 size) override;
  Engine::Vector2 GetSize() const override;
  void SetScale(float scale);
  void SetTexture(const Engine::TexturePtr& newTex);
  void SetViewAlpha(float overrideAlpha);
  void SetBackgroundColor(const Engine::Color& newColor);
  void SetEnableTint(bool enableTint);
  // Streams the icon through the content cache; the button then keeps its width and takes the
  // picture's aspect. Without a streamer neither callback runs. context: the owner whose end
  // cancels the download.
  void StreamImageFromUrl(const ZemkoLib::CacheKey& iconKey, const std::string& fileName, SuccessCallback successCallback,
                          FailCallback failCallback, Engine::Component* context);
  void ResetValue() override;

  void OnStart() override { ResetPosition(); }

 protected:
  void BindReaction(RayInputReaction& reaction, Engine::Subscriptions& subs) override;
};

class InteractiveTextMeshButton : public InteractiveTriggerBase {
 public:
  Engine::TransformRef<> visualGroup;
  Engine::Ref<ZemkoLib::RoundCornerQuad> bottomQuad;
  Engine::Ref<Engine::TextMesh> buttonText;
  Engine::TransformRef<> buttonTopLayer;
  Engine::Ref<RotateThroughPointer> rotater;
  std::function<void()> clickEffect;  // played on confirmation; none by default
  float buttonHeight = 0.15f;
  float buttonDownHeight = 0.05f;

  void ButtonUp();
  void ButtonDown();
  void ButtonConfirmed();
  void SetText(const std::string& text);
  void SetSize(Engine::Vector2 size) override;
  Engine::Vector2 GetSize() const override;

  void OnStart() override { ButtonUp(); }

 protected:
  void BindReaction(RayInputReaction& reaction, Engine::Subscriptions& subs) override;
};

// The canvas variant: a raw image as the icon, an optional label, the hit area over the icon.
class InteractiveTriggerUIView : public InteractiveTriggerBase {
 public:
  enum class LabelShowType { show = 0, notShow = 1, onHover = 2 };

  Engine::Ref<Engine::UI::Text> labelText;
  Engine::TexturePtr defaultTexture;
  Engine::Ref<Engine::UI::RawImage> featureButtonGraphic;
  Engine::Ref<ZemkoLib::StreamerUIRawImage> featureButtonImageStreamer;
  float iconWidth = 100.f;

  // Instant triggers take no click of their own (the ray's entry is the confirmation).
  void SetInstantTrigger(bool instantTrigger) override;
  bool buttonInteractable() const { return buttonInteractable_; }
  void SetSize(Engine::Vector2 size) override;
  Engine::Vector2 GetSize() const override { return {iconWidth, iconWidth}; }
  void SetIconSize();
  void SetLabelText(const std::string& newText);
  void SetLabelColor(const Engine::Color& newColor);
  void EnableLabel();
  void DisableLabel();
  void SetLabelShow(LabelShowType labelType);
  void StreamImageFromUrl(const ZemkoLib::CacheKey& keyObj, const std::string& fileName, SuccessCallback successCallback,
                          FailCallback failCallback, Engine::Component* context);
  void ResetValue() override;

 private:
  Engine::Subscriptions hoverSubs_;
  bool buttonInteractable_ = true;
};

class LabelTextMesh : public Engine::Component, public ZemkoLib::IRecyclableObject {
 public:
  static constexpr const char* RECYCLE_KEY = "MediaInteractive_BasicElement_LabelTextMesh";
  static const char* GetRecycleKey() { return RECYCLE_KEY; }

  Engine::Ref<Engine::TextMesh> textRenderer;
  int defaultFontSize = 36;
  Engine::Color defaultTextColor = Engine::Color::white();

  void SetText(const TextContentModel& textContent);
  void SetText(const std::string& newText);
  void SetSize(int newSize);
  void ResetValue() override;
};

}  // namespace Orvanta
