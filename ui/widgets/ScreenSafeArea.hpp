#pragma once
// Grows the rectangles in the corners of a screen overlay into the screen's unsafe margins (a
// notch, rounded corners), so that what they hold stays visible: each rectangle keeps the size it
// had when first seen, plus none, half or all of the padding on its corner's sides.
#include <cstdint>
#include <map>
#include <vector>

#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/ui/RectTransform.hpp"

namespace Orvanta::UI {

enum class SafeAreaMode { none = 0, middle = 1, full = 2 };

class ScreenSafeArea : public Engine::Component {
 public:
  using RectRef = Engine::TransformRef<Engine::RectTransform>;

  SafeAreaMode mode = SafeAreaMode::none;
  std::vector<RectRef> topLeftRT, topRightRT, bottomLeftRT, bottomRightRT;
  // The size (sizeDelta) of each rectangle when first recorded, by its object's id.
  std::map<Engine::InstanceId, Engine::Vector2> rtSizeDict;
  Engine::RectTransform* rectTransform = nullptr;
  // Screen pixels outside the safe area on each side.
  float leftPadding = 0, rightPadding = 0, topPadding = 0, bottomPadding = 0;

  // Sizes every rectangle for the mode; nothing without a rect of its own.
  void ApplySafeArea();
  // Records the size of every rectangle of the four lists that is not recorded yet.
  void RegisterRTSizeDict();

  void OnCreate() override;
  // Rectangles listed after creation (templates fill the lists then) are recorded first.
  void OnStart() override;
};

}  // namespace Orvanta::UI
