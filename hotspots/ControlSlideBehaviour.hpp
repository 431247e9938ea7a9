#pragma once
// The horizontal control strip (the video box's buttons): a rounded bar with half-circle ends and
// a row of controls standing a little in front of it, centred on the strip. Controls are laid out
// again a moment after they are added, so that several added together cost one layout.
#include <vector>

#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "foundation/mesh/RoundCornerQuad.hpp"
#include "foundation/pool/IRecyclableGameObject.hpp"

namespace Orvanta {

class RendererController;

class ControlSlideBehaviour : public Engine::Component, public ZemkoLib::IRecyclableObject {
 public:
  static constexpr float kRefreshDelaySeconds = 0.03f;

  struct ElementSize {
    float width = 0, leftPadding = 0, rightPadding = 0;
    float total() const { return width + leftPadding + rightPadding; }
  };

  Engine::Ref<ZemkoLib::RoundCornerQuad> panelQuad;
  Engine::Ref<RendererController> panelRenderController;
  // How far the controls stand in front of the strip, and the strip's height.
  float elementFloatHeight = 0.05f;
  float panelHeight = 0.64f;

  // Makes the strip the object's parent (its world placement kept) and lays the row out again soon.
  // Adding the same object twice is a mistake of the caller: the second is ignored and logged.
  void AddElement(Engine::GameObject* element, float width, float leftPadding, float rightPadding);
  // Sizes the strip to the row and places each control (now).
  void RefreshElements();
  void SetPanelHeight(float height);
  void SetPanelColor(const Engine::Color& color);
  // Forgets every control (their objects are left as they are).
  void ResetValue() override;

  int elementCount() const { return static_cast<int>(slideElements_.size()); }
  bool isRefreshPending() const { return refreshTask_.IsRunning(); }

  void OnStart() override { RefreshElements(); }

 private:
  Engine::Task RefreshSoonTask();
  struct Entry {
    Engine::InstanceId id = 0;
    Engine::Ref<Engine::GameObject> element;
    ElementSize size;
  };
  std::vector<Entry> slideElements_;  // in the order added
  Engine::TaskHandle refreshTask_;
};

}  // namespace Orvanta
