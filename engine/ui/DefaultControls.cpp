/*
 * Builds small object trees for common controls. Each Create function makes a root rect, hangs
 * child rects below it and adds the graphics, then adds the control component once the parts it
 * points to exist. Sizes, colours and the font size are read from one shared Look at the time of
 * the call. The caller gets the control component and reaches the other objects through it.
 */
#include "engine/ui/DefaultControls.hpp"

#include "engine/ui/Dropdown.hpp"
#include "engine/ui/Layout.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/Widgets.hpp"

namespace Engine::UI {

namespace {

// Direct writes to a rect's fields are followed by ApplyLayout, here, in Fill and wherever a
// function below changes anchors afterwards.
RectTransform* Rect(const char* name, Transform* parent, Vector2 size) {
  auto* rt = CreateUIObject(name, parent)->transformAs<RectTransform>();
  rt->sizeDelta = size;
  rt->ApplyLayout();
  return rt;
}

void Fill(RectTransform* rt, Vector2 offsetMin = {0, 0}, Vector2 offsetMax = {0, 0}) {
  rt->anchorMin = {0, 0};
  rt->anchorMax = {1, 1};
  // sizeDelta and anchoredPosition from the offsets of the lower left and upper right corners.
  rt->sizeDelta = offsetMax - offsetMin;
  // The half sum fits a pivot at the centre. Offsets {26, 0} and {0, 0} give a sizeDelta of -26
  // and a shift of 13: the left edge moves in by 26 and the right edge stays.
  rt->anchoredPosition = (offsetMin + offsetMax) * 0.5f;
  rt->ApplyLayout();
}

Text* AddLabel(RectTransform* rt, const std::string& text, TextAnchor alignment) {
  auto* label = rt->gameObject()->AddComponent<Text>();
  label->text = text;
  label->fontSize = DefaultControls::look().fontSize;
  label->color = DefaultControls::look().textColor;
  label->alignment = alignment;
  // Keeps the text from taking the pointer in place of the graphic behind it.
  label->raycastTarget = false;
  return label;
}

}  // namespace

// The Create functions copy the values out, so a later change leaves controls already made as they
// are.
DefaultControls::Look& DefaultControls::look() {
  static Look value;
  return value;
}

Button* DefaultControls::CreateButton(Transform* parent, const std::string& label) {
  RectTransform* root = Rect("Button", parent, look().buttonSize);
  auto* background = root->gameObject()->AddComponent<Image>();
  background->color = look().controlColor;
  RectTransform* text = Rect("Text", root, {0, 0});
  Fill(text);
  AddLabel(text, label, TextAnchor::MiddleCenter);
  auto* button = root->gameObject()->AddComponent<Button>();
  button->targetGraphic = background;
  return button;
}

Toggle* DefaultControls::CreateToggle(Transform* parent, const std::string& label, bool isOn) {
  const float box = look().checkBoxSize;
  RectTransform* root = Rect("Toggle", parent, look().toggleSize);
  RectTransform* background = Rect("Background", root, {box, box});
  // Anchored to the middle of the row's left edge; moving the centre in by half a box puts the box
  // flush with that edge.
  background->anchorMin = background->anchorMax = {0, 0.5f};
  background->anchoredPosition = {box * 0.5f, 0};
  background->ApplyLayout();
  auto* bgImage = background->gameObject()->AddComponent<Image>();
  bgImage->color = look().controlColor;
  RectTransform* check = Rect("Checkmark", background, {box * 0.6f, box * 0.6f});
  auto* checkImage = check->gameObject()->AddComponent<Image>();
  checkImage->color = look().checkColor;
  checkImage->raycastTarget = false;
  RectTransform* text = Rect("Label", root, {0, 0});
  Fill(text, {box + 6.f, 0}, {0, 0});
  AddLabel(text, label, TextAnchor::MiddleLeft);
  // The whole row takes the pointer: an invisible-looking image behind it.
  auto* hit = root->gameObject()->AddComponent<Image>();
  hit->color = Color::clear();
  auto* toggle = root->gameObject()->AddComponent<Toggle>();
  toggle->targetGraphic = bgImage;
  toggle->graphic = checkImage;
  // Comes after graphic is assigned, so the toggle already has its check mark when its state is
  // set.
  toggle->SetIsOnWithoutNotify(isOn);
  return toggle;
}

Dropdown* DefaultControls::CreateDropdown(Transform* parent, const std::vector<std::string>& options) {
  RectTransform* root = Rect("Dropdown", parent, look().dropdownSize);
  auto* background = root->gameObject()->AddComponent<Image>();
  background->color = look().controlColor;
  RectTransform* caption = Rect("Label", root, {0, 0});
  Fill(caption, {8, 0}, {-8, 0});
  Text* text = AddLabel(caption, "", TextAnchor::MiddleLeft);
  auto* dropdown = root->gameObject()->AddComponent<Dropdown>();
  dropdown->targetGraphic = background;
  dropdown->captionText = text;
  dropdown->itemHeight = look().dropdownSize.y;
  dropdown->listColor = look().panelColor;
  dropdown->itemColor = look().controlColor;
  dropdown->checkColor = look().checkColor;
  dropdown->labelColor = look().textColor;
  // Must follow the captionText assignment: adding options refreshes the caption, and without a
  // caption to write to the first option would not show.
  dropdown->AddOptions(options);
  return dropdown;
}

ScrollRect* DefaultControls::CreateScrollView(Transform* parent) {
  RectTransform* root = Rect("Scroll View", parent, look().scrollViewSize);
  root->gameObject()->AddComponent<Image>()->color = look().panelColor;
  RectTransform* viewport = Rect("Viewport", root, {0, 0});
  Fill(viewport);
  viewport->gameObject()->AddComponent<RectMask2D>();
  RectTransform* content = Rect("Content", viewport, {0, 0});
  // Anchors and pivot lie on the viewport's top edge, so the content grows downwards and its top
  // stays put.
  content->anchorMin = {0, 1};
  content->anchorMax = {1, 1};
  content->pivot = {0.5f, 1};
  content->anchoredPosition = {0, 0};
  content->ApplyLayout();
  auto* column = content->gameObject()->AddComponent<VerticalLayoutGroup>();
  column->childControlWidth = true;
  // Without forced expansion, rows that ask for no flexible height keep their size and spare
  // height is not shared out among them.
  column->childForceExpandHeight = false;
  // The fitter takes its preferred height from the layout group on the same object.
  content->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  auto* scroll = root->gameObject()->AddComponent<ScrollRect>();
  scroll->viewport = viewport;
  scroll->content = content;
  scroll->horizontal = false;
  scroll->movementType = ScrollRect::MovementType::Clamped;
  scroll->scrollSensitivity = 20.f;
  return scroll;
}

// Gives null for a null control and for one without an object.
Text* DefaultControls::LabelOf(const Component* control) {
  return control && control->gameObject() ? control->gameObject()->GetComponentInChildren<Text>(true) : nullptr;
}

}  // namespace Engine::UI
