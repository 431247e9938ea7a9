#pragma once
// Small UI parts: a button that reports an index and a label (list entries), an invisible area
// that takes pointer rays, and a report of a rect's size changes.
#include <string>

#include "engine/Event.hpp"
#include "engine/Object.hpp"
#include "engine/VertexHelper.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/Widgets.hpp"

namespace ZemkoLib {

// Beside a Button: a click raises OnClickWithIndex(index), then OnClickWithInfo(index, info).
// Until SetIndex, index is -1 and info empty.
class IndexButton : public Engine::Component {
 public:
  Engine::UI::Text* infoTextbox = nullptr;  // optional: shows info
  Engine::UI::Button* button = nullptr;
  int index = -1;
  std::string info;
  Engine::Event<int> OnClickWithIndex;
  Engine::Event<int, std::string> OnClickWithInfo;

  void SetIndex(int newIndex, const std::string& newInfo);

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  void Hook();
  void OnClick();
  Engine::Ref<Engine::UI::Button> hooked_;
  Engine::EventToken token_ = 0;
};

// Draws nothing (its mesh is always empty) but takes part in the pointer ray casts over its rect.
class RaycastGraphic : public Engine::UI::Graphic {
 public:
  void OnPopulateMesh(Engine::VertexHelper& vh) override { vh.Clear(); }
};

// Raises rectTransformChangedEvent with its rect whenever the rect's size changes.
class RectTransformEvent : public Engine::UI::UIBehaviour {
 public:
  using RectTransformChangedEvent = Engine::Event<Engine::RectTransform*>;
  RectTransformChangedEvent rectTransformChangedEvent;
  Engine::RectTransform* rectTransform = nullptr;

  void TriggerTransformEvent();
  void OnCreate() override;
  void OnRectTransformDimensionsChange() override { TriggerTransformEvent(); }
};

}  // namespace ZemkoLib
