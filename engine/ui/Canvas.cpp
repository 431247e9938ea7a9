#include "engine/ui/Canvas.hpp"

#include "engine/Application.hpp"
#include "engine/ui/RectTransform.hpp"

namespace Engine {

void Canvas::SetRenderMode(RenderMode mode) {
  renderMode = mode;
  FitToScreen();
}

void Canvas::OnCreate() { FitToScreen(); }

void Canvas::FitToScreen() {
  if (renderMode == RenderMode::WorldSpace) return;
  auto* rt = gameObject()->transformAs<RectTransform>();
  if (!rt) return;
  const DeviceProfile& device = Application::profile();
  rt->anchorMin = rt->anchorMax = rt->pivot = {0.f, 0.f};
  rt->anchoredPosition = {0.f, 0.f};
  rt->sizeDelta = {static_cast<float>(device.screenWidth) / scaleFactor, static_cast<float>(device.screenHeight) / scaleFactor};
}

}  // namespace Engine
