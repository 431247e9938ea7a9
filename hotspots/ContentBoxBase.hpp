#pragma once
// The bases of the views that hotspot contents are made of: canvas boxes (a sized UI rectangle
// with a close button) and mesh boxes (a rounded panel in the world). Boxes are 16:9 unless their
// content gives another aspect. Every view is pooled: its owner takes it from the pool, fills it,
// and on unload calls ResetValue and gives it back.
#include "engine/Event.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "foundation/mesh/RoundCornerQuad.hpp"
#include "foundation/pool/IRecyclableGameObject.hpp"

namespace Engine {
class RectTransform;
namespace UI {
class Graphic;
}
}  // namespace Engine

namespace Orvanta {

class RayInputReaction;

class ContentBoxBase : public Engine::Component, public ZemkoLib::IRecyclableObject {
 public:
  virtual void SetBoxSize(float sizeX, float sizeY) = 0;
  virtual Engine::Vector2 GetBoxSize() const = 0;
  void ResetValue() override = 0;
};

// The canvas box: its rectangle is sized in canvas pixels, its close button asks to close.
class BaseBoxUIView : public ContentBoxBase {
 public:
  // What SetShowCloseButton turns on and off, and the graphic that SetCloseButtonColor colours.
  Engine::Ref<Engine::GameObject> closeObject;
  Engine::Ref<Engine::UI::Graphic> closeButtonGraphic;
  // The close button's ray target: its confirmation asks to close.
  Engine::Ref<RayInputReaction> closeButton;
  // The rectangle that is sized.
  Engine::TransformRef<Engine::RectTransform> boxRectTransform;
  // Raised when the close button is clicked.
  Engine::Event<> CloseRequestEvent;

  // Width sizeX, height (sizeX x 9) / 16 in whole pixels.
  virtual void SetBoxSize(int sizeX);
  void SetBoxSize(float sizeX, float sizeY) override;
  Engine::Vector2 GetBoxSize() const override { return currentBoxSize_; }
  // Drops every close-request subscriber.
  void ResetValue() override;

  void SetShowCloseButton(bool show);
  void SetCloseButtonColor(const Engine::Color& color);
  // What the close button's click calls.
  void OnCloseRequestTriggered() { CloseRequestEvent.Raise(); }

  // The close object defaults to the close button's own; the button's confirmation is wired.
  void OnCreate() override;

 protected:
  Engine::Vector2 currentBoxSize_{0, 0};

 private:
  Engine::Subscriptions closeSubscription_;
};

// The mesh box: a rounded panel whose quad is the box.
class ContentRoundMeshBoxBase : public ContentBoxBase {
 public:
  Engine::Ref<ZemkoLib::RoundCornerQuad> bottomPanel;
  // Where the template puts a close button; nothing reads it.
  Engine::TransformRef<> closeObjectHolder;

  // Width sizeX, height sizeX x 9 / 16.
  void SetBoxSize(float sizeX);
  void SetBoxSize(float sizeX, float sizeY) override;
  Engine::Vector2 GetBoxSize() const override;
  void ResetValue() override {}
};

// Box heights of the 16:9 rule: whole pixels on canvases, exact on meshes.
inline int BoxHeight16x9(int width) { return static_cast<int>((static_cast<long long>(width) * 9) / 16); }
inline float BoxHeight16x9(float width) { return width * 9.f * 0.0625f; }

}  // namespace Orvanta
