/*
 * Lays controls side by side on a rounded strip and makes the strip as wide as their row.
 * AddElement records a control and starts one delayed task; that task, OnStart or a direct call
 * runs RefreshElements, which does the placing and drops a relayout still waiting. ResetValue
 * empties the row for the next use.
 */
#include "hotspots/ControlSlideBehaviour.hpp"

#include <algorithm>

#include "engine/Log.hpp"
#include "scenes/RendererController.hpp"

namespace Orvanta {

void ControlSlideBehaviour::AddElement(Engine::GameObject* element, float width, float leftPadding, float rightPadding) {
  if (!element) return;
  const Engine::InstanceId id = element->GetInstanceID();
  if (std::any_of(slideElements_.begin(), slideElements_.end(), [id](const Entry& e) { return e.id == id; })) {
    Engine::Debug::LogErrorFormat("ControlSlideBehaviour.AddElement(): {0} was added before", element->name);
    return;
  }
  slideElements_.push_back({id, element, {width, leftPadding, rightPadding}});
  element->transform()->SetParent(transform(), true);
  if (!refreshTask_.IsRunning()) refreshTask_ = StartTask(RefreshSoonTask());
}

Engine::Task ControlSlideBehaviour::RefreshSoonTask() {
  co_await Engine::WaitSeconds(kRefreshDelaySeconds);
  refreshTask_ = {};  // this task ends here: the relayout below must not stop it
  RefreshElements();
}

void ControlSlideBehaviour::RefreshElements() {
  // An empty row leaves the strip at its last width.
  if (!slideElements_.empty()) {
    float total = 0;
    for (const Entry& e : slideElements_) total += e.size.total();
    if (ZemkoLib::RoundCornerQuad* quad = panelQuad.Get()) {
      quad->quadSize.x = total;
      quad->UpdateMesh();
    }
    // Two controls 0.4 wide with 0.1 padding on both sides make a total of 1.2 and get their
    // centres at -0.3 and 0.3.
    float running = 0;
    for (const Entry& e : slideElements_) {
      // A control destroyed meanwhile is skipped, but its entry still takes up its room in the
      // row.
      if (Engine::GameObject* element = e.element.Get())
        element->transform()->SetLocalPosition(
            {running - total * 0.5f + e.size.leftPadding + e.size.width * 0.5f, 0.f, -elementFloatHeight});
      running += e.size.total();
    }
  }
  // A relayout done now makes the pending one unneeded.
  refreshTask_.Stop();
  refreshTask_ = {};
}

void ControlSlideBehaviour::SetPanelHeight(float height) {
  panelHeight = height;
  if (ZemkoLib::RoundCornerQuad* quad = panelQuad.Get()) {
    quad->quadSize = {quad->quadSize.x, height};
    quad->cornerSize = {height * 0.5f, height * 0.5f};
    quad->UpdateMesh();
  }
}

void ControlSlideBehaviour::SetPanelColor(const Engine::Color& color) {
  if (RendererController* controller = panelRenderController.Get()) controller->SetColor(color);
}

void ControlSlideBehaviour::ResetValue() {
  slideElements_.clear();
  refreshTask_.Stop();
  refreshTask_ = {};
}

}  // namespace Orvanta
