/*
 * Keeps a chosen index into the options, mirrors it in the caption, and builds a temporary list of
 * toggles to pick from. A click opens or closes the list; an item's toggle reports to
 * OnSelectItem, which sets the value through the same path as SetValue and then closes the list.
 * The reference list_ is the open state: it is filled by Show and emptied by Hide, and disabling
 * or destroying the dropdown goes through Hide too. While the list is open, it is placed again
 * each late frame, since it usually hangs under the root canvas and does not move with the
 * dropdown.
 */
#include "engine/ui/Dropdown.hpp"

#include <algorithm>
#include <cmath>

#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/Widgets.hpp"

namespace Engine::UI {

namespace {

RectTransform* NewRect(const char* name, Transform* parent) {
  return CreateUIObject(name, parent)->transformAs<RectTransform>();
}

}  // namespace

void Dropdown::SetValue(int v) { Set(v, true); }
void Dropdown::SetValueWithoutNotify(int v) { Set(v, false); }

// Clamps first: with three options 7 becomes 2, and with none the result is 0. An unchanged value
// still refreshes the caption but raises nothing. The value and caption are updated before the
// event, so handlers see the new state.
void Dropdown::Set(int v, bool sendCallback) {
  v = options.empty() ? 0 : std::clamp(v, 0, static_cast<int>(options.size()) - 1);
  if (v == value_) {
    RefreshShownValue();
    return;
  }
  value_ = v;
  RefreshShownValue();
  if (sendCallback) onValueChanged.Raise(value_);
}

// The value stays as it is, so a dropdown that was empty at value 0 now shows its first option.
void Dropdown::AddOptions(const std::vector<std::string>& texts) {
  for (const std::string& t : texts) options.push_back({t, nullptr});
  RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<OptionData>& more) {
  options.insert(options.end(), more.begin(), more.end());
  RefreshShownValue();
}

void Dropdown::ClearOptions() {
  options.clear();
  value_ = 0;
  RefreshShownValue();
}

// An index without an option, as when the options are empty, clears the text and disables the
// caption image.
void Dropdown::RefreshShownValue() {
  const OptionData* shown = value_ >= 0 && value_ < static_cast<int>(options.size()) ? &options[static_cast<size_t>(value_)] : nullptr;
  if (captionText && !captionText->IsDestroyed()) captionText->text = shown ? shown->text : std::string();
  if (captionImage && !captionImage->IsDestroyed()) {
    captionImage->sprite = shown ? shown->image : nullptr;
    captionImage->SetEnabled(captionImage->sprite != nullptr);
  }
}

void Dropdown::Show() {
  // Having no options does not stop the list: it opens as an empty box, twice listPadding high.
  if (!IsInteractable() || IsExpanded() || !gameObject()->activeInHierarchy()) return;
  list_ = CreateDropdownList();
}

void Dropdown::Hide() {
  GameObject* list = list_.Get();
  if (!list) return;
  // Emptied before the list is destroyed, so IsExpanded is already false and a nested Hide returns
  // at once.
  list_.Reset();
  DestroyDropdownList(list);
}

void Dropdown::OnPointerClick(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  if (IsExpanded()) Hide();
  else Show();
}

void Dropdown::OnDisable() {
  Hide();
  Selectable::OnDisable();
}

// A list under the root canvas is not a child of the dropdown and would outlive it without this.
void Dropdown::OnDestroy() { Hide(); }

void Dropdown::OnLateFrame() {
  Selectable::OnLateFrame();
  if (GameObject* list = list_.Get()) PlaceList(list);  // follows the dropdown while open
}

void Dropdown::PlaceList(GameObject* list) const {
  auto* own = gameObject()->transformAs<RectTransform>();
  auto* lr = list->transformAs<RectTransform>();
  auto* parent = dynamic_cast<RectTransform*>(lr->parent());
  if (!own || !lr) return;
  if (!parent || parent == own) {  // not under a canvas: hangs below the dropdown itself
    lr->anchorMin = lr->anchorMax = {0.5f, 0.f};
    lr->pivot = {0.5f, 1.f};
    lr->SetAnchoredPosition({0.f, 0.f});
    return;
  }
  // The list is built in the dropdown's own units, so it is scaled by how large the dropdown
  // appears in the parent: 160 units wide but covering 80 there gives a scale of 0.5.
  const auto corners = own->GetCornersIn(parent);  // bottom-left, top-left, top-right, bottom-right
  const float ownWidth = own->rect().width;
  const float width = glm::length(Vector2(corners[3]) - Vector2(corners[0]));
  const float scale = ownWidth > 0.f ? width / ownWidth : 1.f;
  const Rect pr = parent->rect();
  lr->anchorMin = lr->anchorMax = {0.5f, 0.5f};
  lr->pivot = {0.f, 1.f};
  // Anchored positions count from the anchor, here the parent's centre, while the corners are in
  // the parent's own coordinates. With a parent spanning 0 to 800, a corner at x = 100 becomes
  // -300.
  const Vector2 reference{pr.x + pr.width * 0.5f, pr.y + pr.height * 0.5f};
  const Vector3 s = lr->localScale();
  if (s.x != scale || s.y != scale) lr->SetLocalScale({scale, scale, 1.f});
  lr->SetAnchoredPosition(Vector2(corners[0]) - reference);
}

GameObject* Dropdown::CreateDropdownList() {
  Canvas* canvas = gameObject()->GetComponentInParent<Canvas>();
  Transform* parent = canvas ? canvas->rootCanvas()->transform() : transform();
  auto* own = gameObject()->transformAs<RectTransform>();
  const float width = own ? own->rect().width : 100.f;
  const int count = static_cast<int>(options.size());
  const float contentHeight = static_cast<float>(count) * itemHeight;
  // With the default sizes, three options give 84 + 4 = 88, while ten would need 280 and are cut
  // to 150 + 4 = 154. The viewport takes the padding off again, so a list that fits has nothing to
  // scroll.
  const float listHeight = std::min(maxListHeight, contentHeight) + 2.f * listPadding;

  RectTransform* list = NewRect("Dropdown List", parent);
  list->sizeDelta = {width, listHeight};
  list->gameObject()->AddComponent<Image>()->color = listColor;
  PlaceList(list->gameObject());
  // Keeps the x and y that PlaceList has just set and changes only the depth.
  list->SetLocalPosition({list->localPosition().x, list->localPosition().y, -listDepth});

  RectTransform* viewport = NewRect("Viewport", list);
  viewport->anchorMin = {0, 0};
  viewport->anchorMax = {1, 1};
  viewport->sizeDelta = {-2.f * listPadding, -2.f * listPadding};
  viewport->anchoredPosition = {0, 0};
  viewport->gameObject()->AddComponent<RectMask2D>();
  RectTransform* content = NewRect("Content", viewport);
  content->anchorMin = {0, 1};
  content->anchorMax = {1, 1};
  content->pivot = {0.5f, 1.f};
  content->sizeDelta = {0, contentHeight};
  content->anchoredPosition = {0, 0};
  auto* scroll = list->gameObject()->AddComponent<ScrollRect>();
  scroll->viewport = viewport;
  scroll->content = content;
  scroll->horizontal = false;
  scroll->movementType = ScrollRect::MovementType::Clamped;
  scroll->scrollSensitivity = itemHeight * 0.5f;

  items_.clear();
  for (int i = 0; i < count; ++i) items_.emplace_back(CreateItem(content, i));
  list->ApplyLayout();
  return list->gameObject();
}

GameObject* Dropdown::CreateItem(Transform* content, int index) {
  const OptionData& option = options[static_cast<size_t>(index)];
  RectTransform* item = NewRect("Item", content);
  item->gameObject()->name = "Item " + std::to_string(index) + ": " + option.text;
  item->anchorMin = {0, 1};
  item->anchorMax = {1, 1};
  item->pivot = {0.5f, 1.f};
  // One unit less than the row step leaves a thin gap between items.
  item->sizeDelta = {0, itemHeight - 1.f};
  item->anchoredPosition = {0, -static_cast<float>(index) * itemHeight};
  auto* background = item->gameObject()->AddComponent<Image>();
  background->color = itemColor;

  const float checkSize = std::max(4.f, itemHeight * 0.4f);
  RectTransform* check = NewRect("Item Checkmark", item);
  check->anchorMin = check->anchorMax = {0, 0.5f};
  check->sizeDelta = {checkSize, checkSize};
  check->anchoredPosition = {itemHeight * 0.5f, 0};
  auto* checkImage = check->gameObject()->AddComponent<Image>();
  checkImage->color = checkColor;
  checkImage->raycastTarget = false;

  RectTransform* label = NewRect("Item Label", item);
  label->anchorMin = {0, 0};
  label->anchorMax = {1, 1};
  // Leaves room for the check mark: at an item height of 28 the label runs from 30 units right of
  // the item's left edge to 2 short of its right edge, for a centred pivot.
  label->sizeDelta = {-itemHeight - 4.f, 0};
  label->anchoredPosition = {itemHeight * 0.5f, 0};
  auto* text = label->gameObject()->AddComponent<Text>();
  text->text = option.text;
  text->color = labelColor;
  text->alignment = TextAnchor::MiddleLeft;
  text->fontSize = itemFontSize > 0 ? itemFontSize : (captionText ? captionText->fontSize : 14);
  text->raycastTarget = false;

  auto* toggle = item->gameObject()->AddComponent<Toggle>();
  toggle->targetGraphic = background;
  toggle->graphic = checkImage;
  toggle->colors = colors;
  // Set before the subscription below, so showing the current choice cannot count as a pick. The
  // handler ignores the toggle's new state, so clicking the option already chosen also closes the
  // list, without a change event.
  toggle->SetIsOnWithoutNotify(index == value_);
  toggle->onValueChanged.SubscribeFor(Ref<Dropdown>(this), [index](Dropdown* self, bool) { self->OnSelectItem(index); });
  return item->gameObject();
}

void Dropdown::OnSelectItem(int index) {
  if (!IsExpanded()) return;
  SetValue(index);
  // A change handler may already have closed the list; Hide then finds none and returns.
  Hide();
}

void Dropdown::DestroyDropdownList(GameObject* list) {
  items_.clear();
  if (list) Object::Destroy(list);
}

}  // namespace Engine::UI
