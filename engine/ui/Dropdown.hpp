#pragma once
// A dropdown: a caption showing the chosen option and, while expanded, a list of every option
// below it to pick from.
//
//   auto* dd = go->AddComponent<UI::Dropdown>();
//   dd->captionText = caption;                   // a Text on or below the dropdown
//   dd->AddOptions({"Low", "Medium", "High"});
//   dd->onValueChanged.Subscribe([](int i) { SetQuality(i); });
//
// The list is built when it opens (Show, or a click on the dropdown) and destroyed when it closes
// (Hide, a pick, a second click, the dropdown disabled). It is made under the dropdown's root
// canvas as its last child, so it draws over the rest of that canvas, just in front of the
// canvas plane; its top edge lies along the dropdown's bottom edge and it is as wide as the
// dropdown. Each option is an item with a Toggle (on for the chosen one), a check mark and a
// label; picking one sets the value and closes the list. A list longer than maxListHeight scrolls
// (a ScrollRect over a masked viewport). The look of the list (sizes, colours) comes from the
// fields below, in the dropdown's rect units.
#include <string>
#include <vector>

#include "engine/Event.hpp"
#include "engine/Sprite.hpp"
#include "engine/ui/Selectable.hpp"

namespace Engine::UI {

class Text;
class Image;

class Dropdown : public Selectable, public IPointerClickHandler {
 public:
  struct OptionData {
    std::string text;
    SpritePtr image;
  };

  std::vector<OptionData> options;
  Text* captionText = nullptr;
  Image* captionImage = nullptr;
  Event<int> onValueChanged;

  // The list's look.
  float itemHeight = 28.f;
  float maxListHeight = 150.f;
  float listPadding = 2.f;
  float listDepth = 1.f;  // how far in front of the canvas plane the list lies, in canvas units
  int itemFontSize = 0;   // 0: the caption's
  Color listColor{0.12f, 0.12f, 0.14f, 1.f};
  Color itemColor{0.2f, 0.2f, 0.23f, 1.f};
  Color checkColor{0.35f, 0.7f, 1.f, 1.f};
  Color labelColor = Color::white();

  int value() const { return value_; }
  // Clamped to the options; raises onValueChanged when it changes.
  void SetValue(int v);
  void SetValueWithoutNotify(int v);
  void AddOptions(const std::vector<std::string>& texts);
  void AddOptions(const std::vector<OptionData>& more);
  void ClearOptions();
  // The caption shows the chosen option again (after options changed).
  void RefreshShownValue();

  void Show();
  void Hide();
  bool IsExpanded() const { return list_.IsAlive(); }
  // The open list's root object (null while closed).
  GameObject* list() const { return list_.Get(); }
  // The item objects of the open list, in option order.
  const std::vector<Ref<GameObject>>& items() const { return items_; }

  void OnPointerClick(PointerEventData& e) override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnLateFrame() override;

 protected:
  // Builds the list (and its items) and returns its root; DestroyDropdownList takes it down.
  virtual GameObject* CreateDropdownList();
  virtual void DestroyDropdownList(GameObject* list);

 private:
  void Set(int v, bool sendCallback);
  void PlaceList(GameObject* list) const;
  GameObject* CreateItem(Transform* content, int index);
  void OnSelectItem(int index);

  int value_ = 0;
  Ref<GameObject> list_;
  std::vector<Ref<GameObject>> items_;
};

}  // namespace Engine::UI
