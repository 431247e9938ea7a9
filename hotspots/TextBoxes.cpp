/*
 * Fills and lays out the text boxes: a mesh panel, a plain canvas box and a scrolling canvas box.
 * The mesh panel places its texts again whenever its text or size changes. The scrolling box
 * splits its content into one text object per line, stacks them in contentParent and moves that
 * parent behind the viewport. Its scroll position is kept as a fraction from 1 (top) to 0 (bottom)
 * and applied again after a layout, because the scrollable distance depends on the height of the
 * lines.
 */
#include "hotspots/TextBoxes.hpp"

#include <algorithm>

#include "engine/input/Input.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/text/TextMesh.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Widgets.hpp"
#include "hotspots/HotspotTextSize.hpp"
#include "scenes/RendererController.hpp"
#include "xr/input/RayInputReaction.hpp"

namespace Orvanta {

namespace {

void SetActiveOf(Engine::Component* c, bool active) {
  if (c) c->gameObject()->SetActive(active);
}

// The colour field is written directly, so the graphic has to be told that its vertices need
// rebuilding.
void Recolor(Engine::UI::Graphic* graphic, const Engine::Color& color) {
  if (!graphic) return;
  graphic->color = color;
  graphic->SetVerticesDirty();
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

// Trims blanks at both ends of the whole content, then cuts at each line feed. Empty lines in the
// middle are kept: " a\n\nb\n" gives "a", "" and "b". Empty content gives one empty part, so the
// result always has a first element.
std::vector<std::string> SplitTextLines(const std::string& content) {
  std::size_t begin = 0, end = content.size();
  while (begin < end && IsBlank(content[begin])) ++begin;
  while (end > begin && IsBlank(content[end - 1])) --end;
  std::vector<std::string> parts;
  std::size_t start = begin;
  for (std::size_t i = begin; i < end; ++i) {
    if (content[i] != '\n') continue;
    parts.emplace_back(content, start, i - start);
    start = i + 1;
  }
  parts.emplace_back(content, start, end - start);
  return parts;
}

// ---- mesh text box ---------------------------------------------------------------------------

void TextBoxMeshPanel::SetText(const std::string& title, const std::string& content) {
  if (auto* t = titleText.Get()) t->text = title;
  if (auto* c = contentText.Get()) c->text = content;
  // Without a title the content moves to its own offset; the choice is stored because PlaceTexts
  // runs again on each size change, when the title is no longer at hand.
  contentTopOffset_ = title.empty() ? contentTextTopOffsetWithoutTitle : contentTextTopOffsetWithTitle;
  PlaceTexts();
}

void TextBoxMeshPanel::SetText(const std::string& title, const TextContentModel& content) {
  SetText(title, content.text);
  const float width = static_cast<float>(content.textFieldWidth);
  SetBoxSize(width, BoxHeight16x9(width));
  // Keeps the text's own raster size and changes only the character size: a text size of 30 at
  // font size 60 gives 30 x 0.04 / 60 = 0.02.
  if (auto* c = contentText.Get()) ApplyMeshTextSize(c, content.textSize, c->fontSize);
  SetTitleTextColor(content.textColor);
  SetContentTextColor(content.textColor);
  SetBackgroundColor(content.textBackgroundColor);
}

void TextBoxMeshPanel::SetEnableTitle(bool enable) { SetActiveOf(titleText.Get(), enable); }

void TextBoxMeshPanel::SetBackgroundColor(const Engine::Color& color) {
  if (auto* background = textBackground.Get()) background->SetColor(color);
}

void TextBoxMeshPanel::SetTitleTextColor(const Engine::Color& color) {
  if (auto* t = titleText.Get()) t->color = color;
}

void TextBoxMeshPanel::SetContentTextColor(const Engine::Color& color) {
  if (auto* c = contentText.Get()) c->color = color;
}

void TextBoxMeshPanel::SetBoxSize(float sizeX, float sizeY) {
  ContentRoundMeshBoxBase::SetBoxSize(sizeX, sizeY);
  PlaceTexts();
}

void TextBoxMeshPanel::ResetValue() {
  ContentRoundMeshBoxBase::ResetValue();
  SetText("", "");
  SetEnableTitle(true);
}

// Positions are measured from the panel's centre, so a box of 4 x 2 has its upper left corner at
// (-2, 1). Widths and heights are held at 0 or above when margins or the offset exceed the box.
// The z values of the texts are kept, so their depth against the panel does not change.
void TextBoxMeshPanel::PlaceTexts() {
  const Engine::Vector2 box = GetBoxSize();
  const float left = -box.x * 0.5f, top = box.y * 0.5f;
  const float textWidth = std::max(0.f, box.x - 2.f * textSideMargin);
  if (auto* t = titleText.Get()) {
    t->anchor = Engine::TextAnchor::UpperLeft;
    t->rectWidth = textWidth;
    Engine::Vector3 p = t->transform()->localPosition();
    t->transform()->SetLocalPosition({left + textSideMargin, top - textSideMargin, p.z});
  }
  // The content rectangle: the panel's width, from contentTopOffset below the top to the bottom,
  // its pivot at its upper left corner, where the content text hangs from.
  if (auto* rect = contentRectTransform.Get()) {
    rect->pivot = {0.f, 1.f};
    rect->anchoredPosition = {left, top - contentTopOffset_};
    rect->SetSizeWithCurrentAnchors({box.x, std::max(0.f, box.y - contentTopOffset_)});
  }
  if (auto* c = contentText.Get()) {
    c->anchor = Engine::TextAnchor::UpperLeft;
    c->rectWidth = textWidth;
    Engine::Vector3 p = c->transform()->localPosition();
    // Measured from the content rectangle's upper left pivot, so only the side margin is added
    // here.
    c->transform()->SetLocalPosition({textSideMargin, 0.f, p.z});
  }
}

// ---- canvas text box -------------------------------------------------------------------------

void TextBoxUIView::SetText(const std::string& title, const std::string& content) {
  if (auto* t = titleText.Get()) t->text = title;
  if (auto* c = contentText.Get()) c->text = content;
}

void TextBoxUIView::SetEnableTitle(bool enable) { SetActiveOf(titleText.Get(), enable); }
void TextBoxUIView::SetBackgroundColor(const Engine::Color& color) { Recolor(textBackground.Get(), color); }
void TextBoxUIView::SetTitleTextColor(const Engine::Color& color) { Recolor(titleText.Get(), color); }
void TextBoxUIView::SetContentTextColor(const Engine::Color& color) { Recolor(contentText.Get(), color); }

void TextBoxUIView::ResetValue() {
  BaseBoxUIView::ResetValue();
  SetText("", "");
  SetEnableTitle(true);
}

// ---- scrolling canvas text box ---------------------------------------------------------------

void TextBoxScrollUIView::SetText(const std::string& title, const std::string& content) {
  // Lines of the previous text go first, otherwise the new ones would be stacked below them.
  ClearContent();
  if (auto* t = titleText.Get()) t->text = title;
  Engine::UI::Text* first = contentTextInitInstance.Get();
  Engine::RectTransform* parent = contentParent.Get();
  const std::vector<std::string> parts = SplitTextLines(content);
  // The first line reuses the box's own text object, which also serves as the pattern for the
  // style of the further lines.
  if (first) first->text = parts.front();
  for (std::size_t i = 1; i < parts.size() && first && parent; ++i) {
    Engine::GameObject* copy = Engine::UI::CreateUIObject("ContentLine", parent);
    auto* line = copy->AddComponent<Engine::UI::Text>();
    line->text = parts[i];
    line->color = first->color;
    line->fontSize = first->fontSize;
    line->alignment = first->alignment;
    line->lineSpacing = first->lineSpacing;
    line->horizontalOverflow = first->horizontalOverflow;
    line->verticalOverflow = first->verticalOverflow;
    line->font = first->font;
    line->raycastTarget = first->raycastTarget;
    contentTextList.emplace_back(line);
  }
  LayoutLines();
}

void TextBoxScrollUIView::SetEnableTitle(bool enable) { SetActiveOf(titleText.Get(), enable); }
void TextBoxScrollUIView::SetBackgroundColor(const Engine::Color& color) { Recolor(textBackground.Get(), color); }
void TextBoxScrollUIView::SetTitleTextColor(const Engine::Color& color) { Recolor(titleText.Get(), color); }

void TextBoxScrollUIView::SetContentTextColor(const Engine::Color& color) {
  for (Engine::UI::Text* line : lines()) Recolor(line, color);
}

void TextBoxScrollUIView::ResetScrollbar() { SetVerticalNormalizedPosition(1.f); }

void TextBoxScrollUIView::ClearContent() {
  for (const auto& line : contentTextList)
    if (Engine::UI::Text* text = line.Get()) Engine::Object::Destroy(text->gameObject());
  // Emptied at once, so the layout no longer counts lines that have been destroyed. The first line
  // is not in this list and survives.
  contentTextList.clear();
}

void TextBoxScrollUIView::ResetValue() {
  BaseBoxUIView::ResetValue();
  ResetScrollbar();
  ClearContent();
  if (auto* t = titleText.Get()) t->text.clear();
  SetEnableTitle(true);
  LayoutLines();
}

std::vector<Engine::UI::Text*> TextBoxScrollUIView::lines() const {
  std::vector<Engine::UI::Text*> out;
  if (auto* first = contentTextInitInstance.Get()) out.push_back(first);
  for (const auto& line : contentTextList)
    if (Engine::UI::Text* text = line.Get()) out.push_back(text);
  return out;
}

float TextBoxScrollUIView::scrollRange() {
  Engine::RectTransform* parent = contentParent.Get();
  Engine::RectTransform* view = viewport.Get();
  if (!parent || !view) return 0.f;
  // The height of the content that does not fit: 500 of content in a viewport of 300 leaves 200,
  // and content that fits gives 0.
  return std::max(0.f, parent->sizeDelta.y - view->rect().height);
}

void TextBoxScrollUIView::SetVerticalNormalizedPosition(float position) {
  verticalPosition_ = std::clamp(position, 0.f, 1.f);
  if (Engine::RectTransform* parent = contentParent.Get())
    parent->SetAnchoredPosition({parent->anchoredPosition.x, (1.f - verticalPosition_) * scrollRange()});
}

void TextBoxScrollUIView::ScrollBy(float wheelDelta) {
  const float range = scrollRange();
  if (range <= 0.f) return;
  // Dividing by the range makes a wheel step move the same distance in short and long texts: a
  // step of 20 over a range of 200 changes the position by 0.1. A positive wheel value moves
  // towards the top.
  SetVerticalNormalizedPosition(verticalPosition_ + wheelDelta * scrollStep / range);
}

// Lines stack from the top of contentParent (anchored to the viewport's top edge) downwards, each
// as tall as its wrapped text; contentParent is as tall as all of them.
void TextBoxScrollUIView::LayoutLines() {
  Engine::RectTransform* parent = contentParent.Get();
  if (!parent) return;
  float y = 0.f;
  for (Engine::UI::Text* line : lines()) {
    auto* rt = line->rectTransform();
    if (!rt) continue;
    rt->anchorMin = {0.f, 1.f};
    rt->anchorMax = {1.f, 1.f};
    rt->pivot = {0.5f, 1.f};
    rt->sizeDelta = {0.f, rt->sizeDelta.y};
    rt->anchoredPosition = {0.f, -y};
    // The line gets its parent's width first, because the preferred height depends on where the
    // text wraps.
    rt->ApplyLayout();
    // At least one font size tall, so an empty line still takes up room. Heights of 20, 40 and 20
    // put the lines at 0, -20 and -60 and make the parent 80 tall.
    const float height = std::max(line->preferredHeight(), static_cast<float>(line->fontSize));
    rt->SetSizeDelta({0.f, height});
    y += height;
  }
  parent->SetSizeDelta({parent->sizeDelta.x, y});
  // The new height changes the scroll range, so the same fraction has to be turned into a new
  // shift.
  SetVerticalNormalizedPosition(verticalPosition_);
}

void TextBoxScrollUIView::OnFrame() {
  RayInputReaction* area = scrollArea.Get();
  // The wheel counts only while a ray is on the scroll area, so other boxes do not scroll along.
  if (!area || area->activeRayCount() == 0) return;
  const float wheel = Engine::Input::mouseScrollDelta().y;
  if (wheel != 0.f) ScrollBy(wheel);
}

void TextBoxScrollUIView::OnLateFrame() {
  // The scroll area covers the viewport whatever size the box was given.
  if (RayInputReaction* area = scrollArea.Get())
    if (Engine::RectTransform* view = viewport.Get())
      if (auto* collider = area->GetComponent<Engine::BoxCollider>())
        collider->size = {view->rect().width, view->rect().height, collider->size.z};
  // Wrapped heights change with the width the box was given; the lines follow.
  Engine::RectTransform* parent = contentParent.Get();
  if (!parent) return;
  float y = 0.f;
  for (Engine::UI::Text* line : lines())
    y += std::max(line->preferredHeight(), static_cast<float>(line->fontSize));
  // LayoutLines adds up the same heights in the same order, so the exact comparison holds still
  // once the layout fits, and the lines are not laid out again in each frame.
  if (y != parent->sizeDelta.y) LayoutLines();
}

}  // namespace Orvanta
