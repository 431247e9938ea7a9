#pragma once
// The text boxes: a rounded mesh panel with a title and a content text in the world, a canvas box
// with the same two texts, and a scrolling canvas box whose content is one text line per line of
// the text (the settings panel shows its long texts in one).
#include <string>
#include <vector>

#include "content/ContentModels.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "hotspots/ContentBoxBase.hpp"

namespace Engine {
class TextMesh;
namespace UI {
class Image;
class Text;
}  // namespace UI
}  // namespace Engine

namespace Orvanta {

class RayInputReaction;
class RendererController;

// The text on a mesh panel. The content text hangs from the top edge of its rectangle, which
// starts contentTextTopOffsetWithTitle below the panel's top edge when there is a title and
// contentTextTopOffsetWithoutTitle below it when there is none.
class TextBoxMeshPanel : public ContentRoundMeshBoxBase {
 public:
  Engine::Ref<RendererController> textBackground;
  Engine::TransformRef<Engine::RectTransform> contentRectTransform;
  Engine::Ref<Engine::TextMesh> titleText;
  Engine::Ref<Engine::TextMesh> contentText;
  float contentTextTopOffsetWithoutTitle = 0.23f;
  float contentTextTopOffsetWithTitle = 0.68f;
  // Space between the panel's edges and its texts, left and right (editor data).
  float textSideMargin = 0.1f;

  void SetText(const std::string& title, const std::string& content);
  // Text, width (16:9), colours and size from the model.
  void SetText(const std::string& title, const TextContentModel& content);
  void SetEnableTitle(bool enable);
  void SetBackgroundColor(const Engine::Color& color);
  void SetTitleTextColor(const Engine::Color& color);
  void SetContentTextColor(const Engine::Color& color);

  // Sizes the panel, then the content rectangle.
  void SetBoxSize(float sizeX, float sizeY) override;
  using ContentRoundMeshBoxBase::SetBoxSize;
  // Both texts empty, the title shown.
  void ResetValue() override;

  // How far the content rectangle's top edge lies below the panel's top edge.
  float contentTopOffset() const { return contentTopOffset_; }

 private:
  void PlaceTexts();
  float contentTopOffset_ = 0.23f;
};

// The canvas text box.
class TextBoxUIView : public BaseBoxUIView {
 public:
  Engine::Ref<Engine::UI::Image> textBackground;
  Engine::Ref<Engine::UI::Text> titleText;
  Engine::Ref<Engine::UI::Text> contentText;

  void SetText(const std::string& title, const std::string& content);
  void SetEnableTitle(bool enable);
  void SetBackgroundColor(const Engine::Color& color);
  void SetTitleTextColor(const Engine::Color& color);
  void SetContentTextColor(const Engine::Color& color);
  // Close-request subscribers dropped, both texts empty, the title shown.
  void ResetValue() override;
};

// The scrolling canvas text box: the content's lines stack downwards from the top of contentParent,
// which moves up and down inside the box's viewport.
class TextBoxScrollUIView : public BaseBoxUIView {
 public:
  Engine::Ref<Engine::UI::Image> textBackground;
  Engine::Ref<Engine::UI::Text> titleText;
  // Holds the lines; its height follows them.
  Engine::TransformRef<Engine::RectTransform> contentParent;
  // The first line, and the template of the others.
  Engine::Ref<Engine::UI::Text> contentTextInitInstance;
  // The rectangle contentParent is seen through.
  Engine::TransformRef<Engine::RectTransform> viewport;
  // The ray target over the viewport: the scroll wheel moves the text while a ray rests on it.
  Engine::Ref<RayInputReaction> scrollArea;
  // The lines made beyond the first.
  std::vector<Engine::Ref<Engine::UI::Text>> contentTextList;
  // Canvas pixels one step of the scroll wheel moves the text (editor data).
  float scrollStep = 40.f;

  // Content trimmed at both ends and split at every line feed, one line object per part.
  void SetText(const std::string& title, const std::string& content);
  void SetEnableTitle(bool enable);
  void SetBackgroundColor(const Engine::Color& color);
  void SetTitleTextColor(const Engine::Color& color);
  void SetContentTextColor(const Engine::Color& color);
  // Back to the top.
  void ResetScrollbar();
  // Destroys the made lines.
  void ClearContent();
  // Close-request subscribers dropped, at the top, made lines destroyed, title empty and shown.
  void ResetValue() override;

  // 1 at the top, 0 at the bottom; clamped.
  float verticalNormalizedPosition() const { return verticalPosition_; }
  void SetVerticalNormalizedPosition(float position);
  // Scrolls by a wheel's delta (positive: towards the top).
  void ScrollBy(float wheelDelta);
  // How far the content reaches beyond the viewport (0 when it fits).
  float scrollRange();
  // The lines in order, the first line included.
  std::vector<Engine::UI::Text*> lines() const;

  void OnFrame() override;
  void OnLateFrame() override;

 private:
  void LayoutLines();
  float verticalPosition_ = 1.f;
};

// Splits a text at every line feed after trimming blanks at both ends; an empty text gives one
// empty part.
std::vector<std::string> SplitTextLines(const std::string& content);

}  // namespace Orvanta
