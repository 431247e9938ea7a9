#pragma once
// The pieces the world dialogs are built of: a world canvas standing in front of its parent with a
// panel that the open/close animation scales, texts, and buttons that take the gaze, controller
// and mouse rays (the widget button with the UI ray wrapper: a trigger box over it, its ray target,
// tinted while a ray is on it).
// The HUD's question dialog and the screens' own dialogs (the prepare screen's download question)
// share them, so every dialog looks and answers alike.
#include <string>

#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/Widgets.hpp"

namespace Orvanta {

class RayInputReaction;
class DialogMeshOnOffAnim;

namespace DialogParts {

struct Panel {
  Engine::GameObject* root = nullptr;      // the dialog object (inactive while it is being built)
  Engine::Canvas* canvas = nullptr;
  Engine::CanvasGroup* canvasGroup = nullptr;
  Engine::Transform* panel = nullptr;       // what the animation scales
  Engine::UI::Image* background = nullptr;
};

struct Button {
  Engine::GameObject* group = nullptr;
  Engine::UI::Image* background = nullptr;
  Engine::UI::Button* button = nullptr;
  Engine::UI::Text* label = nullptr;
  RayInputReaction* reaction = nullptr;
  Engine::BoxCollider* collider = nullptr;
};

// The canvas size of a question dialog, in canvas units.
Engine::Vector2 QuestionSize();

// A dialog root named name under parent, built inactive (the caller adds its components and then
// activates it), with a background panel of size canvas units.
Panel MakePanel(const char* name, Engine::Transform* parent, Engine::Vector2 size);
// A text of the panel: centre at position (canvas units from the panel's centre), wrapped in size.
Engine::UI::Text* AddText(const Panel& panel, const char* name, Engine::Vector2 position, Engine::Vector2 size,
                          int fontSize);
// A button of the standard size at position.
Button AddButton(const Panel& panel, const char* name, Engine::Vector2 position);
// The animation of the panel: scales the panel, fades the canvas, and lets the buttons take rays
// only while the dialog is open.
DialogMeshOnOffAnim* AddOnOffAnim(const Panel& panel, std::initializer_list<const Button*> buttons);

}  // namespace DialogParts
}  // namespace Orvanta
