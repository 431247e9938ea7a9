#pragma once
// Ready-made widgets with a plain look, for templates that need a working control and do not
// bring parts of their own: a button with a label, a toggle with a box, check mark and label, a
// dropdown with its caption, a vertical scroll view. Each is made under parent (null: none) with
// a rect of the look's size, centred on the parent's centre.
//
//   auto* ok = UI::DefaultControls::CreateButton(panel, "OK");
//   ok->onClick.Subscribe([] { Close(); });
//   auto* quality = UI::DefaultControls::CreateDropdown(panel, {"Low", "High"});
#include <string>
#include <vector>

#include "engine/Math.hpp"
#include "engine/Object.hpp"

namespace Engine {
class RectTransform;
}

namespace Engine::UI {

class Button;
class Toggle;
class Dropdown;
class ScrollRect;
class Text;

struct DefaultControls {
  // The look of what the functions make (rect units, colours); change it before making controls.
  struct Look {
    Vector2 buttonSize{160, 30};
    Vector2 toggleSize{160, 20};
    Vector2 dropdownSize{160, 30};
    Vector2 scrollViewSize{200, 200};
    float checkBoxSize = 20.f;
    int fontSize = 14;
    Color controlColor{0.25f, 0.25f, 0.28f, 1.f};
    Color panelColor{0.12f, 0.12f, 0.14f, 1.f};
    Color textColor = Color::white();
    Color checkColor{0.35f, 0.7f, 1.f, 1.f};
  };
  static Look& look();

  // Its background image is the target graphic; its label the child "Text".
  static Button* CreateButton(Transform* parent, const std::string& label);
  // The child "Background" (the target graphic) holds the check mark "Checkmark"; the label
  // "Label" lies right of the box.
  static Toggle* CreateToggle(Transform* parent, const std::string& label, bool isOn = false);
  // The caption is the child "Label"; the first option is chosen.
  static Dropdown* CreateDropdown(Transform* parent, const std::vector<std::string>& options);
  // A masked "Viewport" whose "Content" stacks its children from the top (a vertical layout
  // group) and grows with them (a content size fitter); scrolls vertically.
  static ScrollRect* CreateScrollView(Transform* parent);

  // The label text of a control made here (the first Text below it), or null.
  static Text* LabelOf(const Component* control);
};

}  // namespace Engine::UI
