#include "engine/ui/Canvas.hpp"

#include <algorithm>

#include "engine/Application.hpp"
#include "engine/Loop.hpp"
#include "engine/ui/RectTransform.hpp"

namespace Engine {

namespace {
std::vector<Canvas*>& Registry() {
  static auto* all = new std::vector<Canvas*>();  // never destroyed, like the canvases' owners may be
  return *all;
}
}  // namespace

Canvas::Canvas() {
  // From the first canvas on, every frame lays the UI out before drawing, with a renderer or
  // without one (the draw lists run the pass again; it finds nothing left to do).
  static const bool pumpAdded = [] {
    Loop::AddPump(LoopPhase::Draw, [] { UI::LayoutPass::Run(); });
    return true;
  }();
  (void)pumpAdded;
  Registry().push_back(this);
}

Canvas::~Canvas() {
  auto& all = Registry();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

const std::vector<Canvas*>& Canvas::all() { return Registry(); }

void Canvas::SetRenderMode(RenderMode mode) {
  renderMode = mode;
  FitToScreen();
}

void Canvas::OnCreate() { FitToScreen(); }

Canvas* Canvas::rootCanvas() const {
  Canvas* root = const_cast<Canvas*>(this);
  if (!gameObject()) return root;
  for (Transform* t = gameObject()->transform()->parent(); t; t = t->parent())
    if (auto* c = t->gameObject()->GetComponent<Canvas>()) root = c;
  return root;
}

void Canvas::ForceUpdateCanvases() { UI::LayoutPass::Run(); }

void Canvas::FitScreenCanvases() {
  for (Canvas* c : Registry())
    if (c->gameObject() && !c->IsDestroyed() && c->renderMode != RenderMode::WorldSpace && c->isRootCanvas())
      c->FitToScreen();
}

void Canvas::FitToScreen() {
  if (renderMode == RenderMode::WorldSpace || !gameObject()) return;
  auto* rt = gameObject()->transformAs<RectTransform>();
  if (!rt) return;
  const DeviceProfile& device = Application::profile();
  const float scale = scaleFactor > 0.f ? scaleFactor : 1.f;
  rt->anchorMin = rt->anchorMax = rt->pivot = {0.f, 0.f};
  rt->anchoredPosition = {0.f, 0.f};
  rt->sizeDelta = {static_cast<float>(device.screenWidth) / scale, static_cast<float>(device.screenHeight) / scale};
}

}  // namespace Engine
