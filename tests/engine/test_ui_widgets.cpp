// The interactive widgets driven by pointer rays: selectable states and tints, button clicks,
// toggles and groups, the dropdown's list, scroll views and masks, and the layout groups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/TestHost.hpp"
#include "engine/input/GraphicRaycaster.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Dropdown.hpp"
#include "engine/ui/Layout.hpp"
#include "engine/ui/PointerEvents.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/UIDrawList.hpp"
#include "engine/ui/Widgets.hpp"

using namespace Engine;
using namespace Engine::UI;

namespace {

// Callers use the result without a null check, so pass only objects that have a RectTransform, as
// those from CreateUIObject do here.
RectTransform* RT(GameObject* go) { return go->transformAs<RectTransform>(); }

// A world canvas of 400 x 300 units at a scale of 0.01, 10 m ahead, facing the origin; rays from
// the origin hit canvas point (x, y) in units.
struct WidgetFixture : ::testing::Test {
  // Declared first, so the host is constructed before the other members and destroyed after them.
  TestHost host;
  GameObject* canvas = nullptr;
  // One module serves the whole test: what is hovered and pressed carries over from one PointAt to
  // the next, which is how enter, exit and click come about.
  PointerInputModule pointer;

  // The 400 x 300 units become 4 x 3 m at this scale. With the pivot in the centre, canvas point
  // (0, 0) lies on the z axis and x runs from -200 to 200.
  void SetUp() override {
    canvas = CreateUIObject("Canvas");
    canvas->AddComponent<Canvas>()->SetRenderMode(RenderMode::WorldSpace);
    canvas->AddComponent<GraphicRaycaster>();
    RT(canvas)->SetPivot({0.5f, 0.5f});
    RT(canvas)->SetSizeDelta({400, 300});
    RT(canvas)->SetLocalScale({0.01f, 0.01f, 0.01f});
    RT(canvas)->SetLocalPosition({0, 0, 10});
  }

  // A null parent stands for the canvas. The position is measured from the anchor point in the
  // parent, so for the boxes used here {0, 0} means centred.
  GameObject* Box(const std::string& name, Transform* parent, Vector2 size, Vector2 at = {0, 0}) {
    GameObject* go = CreateUIObject(name, parent ? parent : canvas->transform());
    RT(go)->sizeDelta = size;
    RT(go)->SetAnchoredPosition(at);
    return go;
  }
  Image* ImageBox(const std::string& name, Transform* parent, Vector2 size, Vector2 at = {0, 0}) {
    return Box(name, parent, size, at)->AddComponent<Image>();
  }
  // One frame of a ray pointing at canvas point p (units), the button held or not.
  void PointAt(Vector2 p, bool pressed = false, Vector2 scroll = {0, 0}) {
    // Layout runs first so that the ray meets the rects as they are after the test's latest
    // changes, not those of an earlier pass.
    UI::LayoutPass::Run();
    PointerFrame f;
    f.hasRay = true;
    // Canvas point {50, 0} becomes the direction (0.5, 0, 10), which meets the canvas plane at z =
    // 10 exactly at that point.
    f.ray = Ray({0, 0, 0}, {p.x * 0.01f, p.y * 0.01f, 10.f});
    f.pressed = pressed;
    f.scrollDelta = scroll;
    // Only the pointer is processed here. Fades, gliding and the removal of destroyed objects need
    // a separate host.Step().
    pointer.Process(f);
  }
  // At 1000 units the ray passes well outside the canvas, whose edges are at 200 and 150, so it
  // hits nothing there.
  void PointAway(bool pressed = false) { PointAt({1000, 1000}, pressed); }
  // Three pointer frames are needed: hover, press and release. The press is recognised as a change
  // from the unpressed frame before it.
  void ClickAt(Vector2 p) {
    PointAt(p);
    PointAt(p, true);
    PointAt(p, false);
  }
};

// Records the pointer events an object receives.
struct Recorder : Component, IPointerEnterHandler, IPointerExitHandler, IPointerDownHandler, IPointerUpHandler, IPointerClickHandler {
  // Add uses this pointer without a check, so a test must set it before the first pointer frame
  // reaches the object.
  std::vector<std::string>* log = nullptr;
  void Add(const char* what) { log->push_back(gameObject()->name + "." + what); }
  void OnPointerEnter(PointerEventData&) override { Add("enter"); }
  void OnPointerExit(PointerEventData&) override { Add("exit"); }
  void OnPointerDown(PointerEventData&) override { Add("down"); }
  void OnPointerUp(PointerEventData&) override { Add("up"); }
  void OnPointerClick(PointerEventData&) override { Add("click"); }
};

}  // namespace

TEST_F(WidgetFixture, PointerEventsEnterNestedObjectsOnceAndClickOnlyWhereReleased) {
  std::vector<std::string> log;
  Image* panel = ImageBox("Panel", nullptr, {200, 100});
  // The inner box covers x from 25 to 75, inside the panel's -100 to 100. The other box spans -175
  // to -125 and so lies clear of both.
  Image* inner = ImageBox("Inner", panel->transform(), {50, 50}, {50, 0});
  Image* other = ImageBox("Other", nullptr, {50, 50}, {-150, 0});
  for (Image* i : {panel, inner, other}) i->gameObject()->AddComponent<Recorder>()->log = &log;

  PointAt({-50, 0});  // the panel alone
  PointAt({50, 0});   // into the inner box: the panel stays entered
  EXPECT_EQ(log, (std::vector<std::string>{"Panel.enter", "Inner.enter"}));
  log.clear();
  PointAt({50, 0}, true);
  PointAt({-150, 0}, true);  // dragged off before the release: up, no click
  PointAt({-150, 0}, false);
  // The up event goes to the object that was pressed, although the ray is over the other box by
  // then. A click needs press and release on the same object. Exits run from the innermost object
  // outwards.
  EXPECT_EQ(log, (std::vector<std::string>{"Inner.down", "Inner.exit", "Panel.exit", "Other.enter", "Inner.up"}));
  log.clear();
  PointAt({50, 0});
  ClickAt({50, 0});
  EXPECT_EQ(log, (std::vector<std::string>{"Other.exit", "Panel.enter", "Inner.enter", "Inner.down", "Inner.up", "Inner.click"}));
  log.clear();
  // Releasing the pointer ends the hover without a further ray, so the objects still entered
  // receive their exits, inner one first.
  pointer.Release();
  EXPECT_EQ(log, (std::vector<std::string>{"Inner.exit", "Panel.exit"}));
}

TEST_F(WidgetFixture, ButtonStatesTintItsGraphicAndOnlyAnInteractableButtonClicks) {
  Image* image = ImageBox("Button", nullptr, {100, 50});
  image->color = {0.5f, 0.5f, 1.f, 1.f};
  auto* button = image->gameObject()->AddComponent<Button>();
  button->colors.highlightedColor = {1, 0, 0, 1};
  button->colors.pressedColor = {0, 1, 0, 1};
  button->colors.disabledColor = {0, 0, 1, 0.5f};
  // With no fade, the tint changes within the pointer frame itself and can be checked without
  // stepping the host.
  button->colors.fadeDuration = 0.f;
  int clicks = 0;
  button->onClick.Subscribe([&] { ++clicks; });
  host.Step();
  EXPECT_EQ(image->tintColor(), Color::white());

  PointAt({0, 0});
  EXPECT_EQ(button->currentSelectionState(), SelectionState::Highlighted);
  EXPECT_EQ(image->tintColor(), Color(1, 0, 0, 1));
  EXPECT_EQ(image->color, Color(0.5f, 0.5f, 1.f, 1.f)) << "the graphic's own colour is left alone";
  PointAt({0, 0}, true);
  EXPECT_EQ(image->tintColor(), Color(0, 1, 0, 1));
  PointAt({0, 0}, false);
  EXPECT_EQ(clicks, 1);
  // The ray is still over the button after the release, so it returns to the highlighted tint and
  // not to white.
  EXPECT_EQ(image->tintColor(), Color(1, 0, 0, 1));
  PointAway();
  EXPECT_EQ(image->tintColor(), Color::white());

  // Not interactable: by its flag, or by a canvas group above; the highlight still follows.
  struct Case {
    const char* name;
    std::function<void(bool)> off;
  };
  // The group sits on the canvas, an ancestor of the button, so the button has to look up its
  // parents to find out that it is blocked.
  auto* group = canvas->AddComponent<CanvasGroup>();
  const Case cases[] = {
      {"own flag", [&](bool off) { button->SetInteractable(!off); }},
      {"canvas group", [&](bool off) { group->interactable = !off; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.off(true);
    host.Step();
    EXPECT_EQ(image->tintColor(), Color(0, 0, 1, 0.5f));
    ClickAt({0, 0});
    // The count stays at 1, from the click before the loop, in both cases.
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(button->isPointerInside());
    c.off(false);
    host.Step();
    // The pointer was tracked while the button was disabled, so it comes back highlighted without
    // a new pointer frame.
    EXPECT_EQ(button->currentSelectionState(), SelectionState::Highlighted);
    // Moving away resets the button to its normal state, so the next case starts like the first.
    PointAway();
  }
}

TEST_F(WidgetFixture, StateTintsFadeOverTheirDurationAndReachTheDrawnColours) {
  Image* image = ImageBox("Button", nullptr, {100, 50});
  auto* button = image->gameObject()->AddComponent<Button>();
  button->colors.highlightedColor = {0, 0, 0, 1};
  button->colors.fadeDuration = 0.1f;
  host.Step();
  PointAt({0, 0});
  // The pointer frame only starts the fade; the tint moves when the host steps.
  EXPECT_EQ(image->tintColor(), Color::white());
  host.Step(3);  // 50 ms of 100
  EXPECT_NEAR(image->tintColor().r, 0.5f, 0.02f);
  // Seven steps make about 117 ms, past the 100 ms fade, so the tint must equal the target
  // exactly.
  host.Step(4);
  EXPECT_EQ(image->tintColor(), Color(0, 0, 0, 1));
  std::vector<UICanvasDrawList> lists;
  BuildUIDrawLists(lists);
  ASSERT_EQ(lists.size(), 1u);
  ASSERT_EQ(lists[0].items.size(), 1u);
  EXPECT_EQ(lists[0].items[0].mesh->colors32()[0], Color32(0, 0, 0, 255));
}

TEST_F(WidgetFixture, TogglesFlipOnClickAndAGroupKeepsOneOn) {
  std::vector<Toggle*> toggles;
  std::vector<std::vector<bool>> changes(3);
  auto* group = canvas->AddComponent<ToggleGroup>();
  for (int i = 0; i < 3; ++i) {
    Image* bg = ImageBox("Toggle" + std::to_string(i), nullptr, {40, 40}, {-100.f + 100.f * static_cast<float>(i), 0});
    Image* check = ImageBox("Check", bg->transform(), {20, 20});
    // The check mark lies over the background. Leaving it out of raycasts keeps the ray on the
    // background object that carries the Toggle.
    check->raycastTarget = false;
    auto* t = bg->gameObject()->AddComponent<Toggle>();
    t->graphic = check;
    // Without a transition the check mark's alpha jumps between 0 and 1, so it can be checked
    // right after a click.
    t->toggleTransition = Toggle::ToggleTransition::None;
    // The index is captured by value because the loop variable changes and is gone by the time the
    // callback runs. The vector is captured by reference to collect the results.
    t->onValueChanged.Subscribe([&changes, i](bool on) { changes[static_cast<size_t>(i)].push_back(on); });
    toggles.push_back(t);
  }
  host.Step();
  EXPECT_EQ(toggles[0]->graphic->tintColor().a, 0.f) << "off: the check mark is hidden";

  ClickAt({-100, 0});
  EXPECT_TRUE(toggles[0]->isOn());
  EXPECT_EQ(toggles[0]->graphic->tintColor().a, 1.f);
  ClickAt({-100, 0});
  EXPECT_FALSE(toggles[0]->isOn()) << "without a group a toggle switches off";
  EXPECT_EQ(changes[0], (std::vector<bool>{true, false}));

  // All three toggles are off when they join the group, so the next click turns on the first
  // member.
  for (Toggle* t : toggles) t->SetGroup(group);
  ClickAt({0, 0});
  ClickAt({100, 0});
  EXPECT_FALSE(toggles[1]->isOn());
  EXPECT_TRUE(toggles[2]->isOn());
  // Toggle 1 was turned off by the click on toggle 2, and its listeners are told about that as
  // well.
  EXPECT_EQ(changes[1], (std::vector<bool>{true, false}));
  ClickAt({100, 0});
  EXPECT_TRUE(toggles[2]->isOn()) << "the group keeps its last toggle on";
  group->allowSwitchOff = true;
  ClickAt({100, 0});
  EXPECT_FALSE(toggles[2]->isOn());
  // Setting the value this way skips the listeners, so the list keeps its two entries from the
  // clicks.
  toggles[1]->SetIsOnWithoutNotify(true);
  EXPECT_EQ(changes[1].size(), 2u);
}

TEST_F(WidgetFixture, DropdownOpensAListPicksByRayAndCloses) {
  Image* bg = ImageBox("Dropdown", nullptr, {120, 30}, {0, 100});
  auto* caption = Box("Caption", bg->transform(), {120, 30})->AddComponent<Text>();
  auto* dd = bg->gameObject()->AddComponent<Dropdown>();
  dd->captionText = caption;
  dd->itemHeight = 30.f;
  // Without padding, item k is centred at 85 - 30 * k - 15, which is where the click heights in
  // this test come from.
  dd->listPadding = 0.f;
  dd->AddOptions(std::vector<std::string>{"Low", "Medium", "High"});
  std::vector<int> values;
  dd->onValueChanged.Subscribe([&](int v) { values.push_back(v); });
  ImageBox("Below", nullptr, {400, 100}, {0, 0});  // drawn after the dropdown, under where the list opens
  host.Step();
  EXPECT_EQ(caption->text, "Low");

  ClickAt({0, 100});
  ASSERT_TRUE(dd->IsExpanded());
  ASSERT_EQ(dd->items().size(), 3u);
  // The list is moved directly under the canvas as its last child, so it draws over its siblings
  // and takes the ray before the image that lies below it.
  EXPECT_EQ(dd->list()->transform()->parent(), canvas->transform());
  EXPECT_EQ(dd->list()->transform()->GetSiblingIndex(), canvas->transform()->childCount() - 1);
  EXPECT_TRUE(dd->items()[0].Get()->GetComponent<Toggle>()->isOn());
  // The list hangs below the dropdown (bottom edge at y = 85): item 2 centres at 85 - 75.
  ClickAt({0, 10});
  EXPECT_EQ(values, (std::vector<int>{2}));
  EXPECT_EQ(caption->text, "High");
  EXPECT_FALSE(dd->IsExpanded());
  host.Step();  // the list is gone at the end of the frame

  ClickAt({0, 100});
  ClickAt({0, 100});
  EXPECT_FALSE(dd->IsExpanded()) << "a second click closes the list";
  dd->Show();
  // Disabling the component while the list is open must close it, otherwise the list would stay
  // without a working owner.
  dd->SetEnabled(false);
  EXPECT_FALSE(dd->IsExpanded());
  dd->SetEnabled(true);

  // Three options allow 0 to 2, so 7 becomes 2. That is already the value, and no change is
  // reported.
  dd->SetValue(7);
  EXPECT_EQ(dd->value(), 2) << "clamped to the options";
  dd->ClearOptions();
  EXPECT_EQ(dd->value(), 0);
  EXPECT_EQ(caption->text, "");
  // Only the pick by ray was reported: neither the clamped value nor the reset to 0 by
  // ClearOptions reached the listeners.
  EXPECT_EQ(values, (std::vector<int>{2}));
}

TEST_F(WidgetFixture, LongDropdownListScrollsAndMasksHiddenItemsFromRays) {
  Image* bg = ImageBox("Dropdown", nullptr, {120, 30}, {0, 100});
  auto* dd = bg->gameObject()->AddComponent<Dropdown>();
  dd->itemHeight = 30.f;
  dd->listPadding = 0.f;
  // The list hangs from y = 85 down to -5, so items 0 to 2 fill it before scrolling.
  dd->maxListHeight = 90.f;  // three of ten items show
  for (int i = 0; i < 10; ++i) dd->options.push_back({"Option " + std::to_string(i), nullptr});
  host.Step();
  dd->Show();
  host.Step();
  // The raycast below is called directly and not through PointAt, so the layout pass has to be run
  // by hand for the new list.
  UI::LayoutPass::Run();
  std::vector<GraphicHit> hits;
  // Item 4 would lie at 85 - 135 = -50 below the list's bottom at -5: masked away.
  GraphicRaycaster::RaycastAll(Ray({0, 0, 0}, {0, -0.5f, 10.f}), 100.f, hits);
  for (const GraphicHit& h : hits) EXPECT_EQ(h.graphic->gameObject()->name.find("Item 4"), std::string::npos);
  // Six steps of the wheel down, 15 units each, bring it up to y = 40.
  for (int i = 0; i < 6; ++i) PointAt({0, 40}, false, {0, -1});
  host.Step();
  ClickAt({0, 40});
  // Item 4 started at -50 and moved up by 6 * 15 = 90, so the click at 40 lands on its centre.
  EXPECT_EQ(dd->value(), 4);
}

TEST_F(WidgetFixture, ScrollViewScrollsDragsStopsAndClamps) {
  GameObject* view = Box("View", nullptr, {200, 100});
  view->AddComponent<Image>();
  view->AddComponent<RectMask2D>();
  GameObject* content = Box("Content", view->transform(), {200, 400});
  // With anchors and pivot at the top centre, anchoredPosition.y is the distance scrolled: 0 at
  // the top and 400 - 100 = 300 at the bottom.
  RT(content)->anchorMin = RT(content)->anchorMax = {0.5f, 1.f};
  RT(content)->pivot = {0.5f, 1.f};
  RT(content)->SetAnchoredPosition({0, 0});
  auto* scroll = view->AddComponent<ScrollRect>();
  scroll->content = RT(content);
  scroll->horizontal = false;
  scroll->movementType = ScrollRect::MovementType::Clamped;
  scroll->scrollSensitivity = 10.f;
  std::vector<Vector2> positions;
  scroll->onValueChanged.Subscribe([&](Vector2 p) { positions.push_back(p); });
  host.Step();
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.f) << "at the top";

  PointAt({0, 0}, false, {0, -3});  // the wheel down: the content moves up by 30
  EXPECT_FLOAT_EQ(RT(content)->anchoredPosition.y, 30.f);
  // Five wheel steps up would take the content from 30 to -20, so the clamped mode stops it at 0.
  PointAt({0, 0}, false, {0, 5});
  EXPECT_FLOAT_EQ(RT(content)->anchoredPosition.y, 0.f) << "clamped at the top";
  // Changes are reported when the host steps, by comparing with the last reported place. Moving to
  // 30 and back within one frame therefore reports nothing.
  host.Step();
  EXPECT_EQ(positions.size(), 0u) << "back where it was: no change to report";

  // A drag of the ray 40 units up pulls the content along from where the drag began (past the
  // threshold, 10 units up); released, it glides on until stopped.
  scroll->movementType = ScrollRect::MovementType::Elastic;
  PointAt({0, -20});
  PointAt({0, -20}, true);
  // The ray climbs from -20 to 20 in four steps of 10. The first step is used up by the drag
  // threshold, so the content follows only the remaining 30.
  for (int i = 1; i <= 4; ++i) {
    PointAt({0, -20.f + 10.f * static_cast<float>(i)}, true);
    host.Step();
  }
  EXPECT_FLOAT_EQ(RT(content)->anchoredPosition.y, 30.f);
  PointAt({0, 20}, false);
  // Ten units in a frame of 1/60 s is a speed of 600 units a second. The low limit of 100 leaves
  // room for smoothing.
  EXPECT_GT(scroll->velocity().y, 100.f);
  host.Step(2);
  const float glided = RT(content)->anchoredPosition.y;
  EXPECT_GT(glided, 30.f);
  scroll->StopMovement();
  host.Step(5);
  EXPECT_FLOAT_EQ(RT(content)->anchoredPosition.y, glided);
  ASSERT_FALSE(positions.empty());
  // The normalized position is 1 at the top and 0 at the bottom: 30 of 300 units scrolled gives
  // 0.9.
  EXPECT_LT(positions.back().y, 1.f);

  // Pulled past the bottom, the elastic stop brings it back to the end.
  scroll->SetVerticalNormalizedPosition(0.f);
  EXPECT_FLOAT_EQ(RT(content)->anchoredPosition.y, 300.f);
  // This places the content 50 units past its end. One second of frames is given for the elastic
  // pull to bring it back.
  RT(content)->SetAnchoredPosition({0, 350});
  host.Step(60);
  EXPECT_NEAR(RT(content)->anchoredPosition.y, 300.f, 0.5f);
}

struct RowCase {
  const char* name;
  TextAnchor alignment;
  bool forceExpand;
  std::vector<float> lefts;  // of the three children, from the group's left edge
};

TEST_F(WidgetFixture, HorizontalGroupPlacesChildrenByAlignmentAndExpansion) {
  // The children and gaps take 50 + 5 + 70 + 5 + 60 = 190 of the 380 inside the padding, leaving
  // 190. Aligned right, the first starts at 10 + 190 = 200; centred, at 10 + 95 = 105. Expanded,
  // each cell gains 63.33, so the second starts at 10 + 113.33 + 5 = 128.33.
  const RowCase cases[] = {
      {"packed left", TextAnchor::UpperLeft, false, {10, 65, 140}},
      {"packed right", TextAnchor::UpperRight, false, {200, 255, 330}},
      {"centred", TextAnchor::MiddleCenter, false, {105, 160, 235}},
      {"expanded cells", TextAnchor::UpperLeft, true, {10, 128.33f, 266.67f}},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* row = Box("Row", nullptr, {400, 60});
    auto* group = row->AddComponent<HorizontalLayoutGroup>();
    group->padding = {10, 10, 5, 5};
    group->spacing = 5;
    group->childAlignment = c.alignment;
    group->childForceExpandWidth = c.forceExpand;
    std::vector<GameObject*> kids;
    for (float w : {50.f, 70.f, 60.f}) kids.push_back(Box("Child", row->transform(), {w, 20}));
    UI::LayoutPass::Run();
    for (size_t i = 0; i < kids.size(); ++i) {
      // Corners are relative to the row's centre, so adding half its width of 400 gives the
      // distance from its left edge.
      const auto corners = RT(kids[i])->GetCornersIn(row->transform());
      EXPECT_NEAR(corners[0].x + 200.f, c.lefts[i], 0.02f) << "child " << i;
    }
    // Axis 0 is the width. The sum is 210 in each case, as neither alignment nor expansion changes
    // what the group asks for.
    EXPECT_FLOAT_EQ(group->preferredSize(0), 10 + 50 + 5 + 70 + 5 + 60 + 10);
    // The row is removed at once so that the next case starts on a canvas without it.
    Object::DestroyImmediate(row);
  }
}

TEST_F(WidgetFixture, VerticalGroupWithFitterSizesTextRowsAndGridFillsRows) {
  // A column that controls its children's heights from their layout elements and texts, sized
  // by a fitter to what it holds.
  GameObject* column = Box("Column", nullptr, {200, 10});
  auto* v = column->AddComponent<VerticalLayoutGroup>();
  v->childControlHeight = true;
  v->childControlWidth = true;
  // Without forced expansion each child gets exactly its preferred height, which the sums below
  // rely on.
  v->childForceExpandHeight = false;
  v->spacing = 4;
  v->padding = {0, 0, 6, 6};
  column->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  GameObject* a = Box("A", column->transform(), {10, 10});
  a->AddComponent<LayoutElement>()->preferredHeight = 30;
  GameObject* b = Box("B", column->transform(), {10, 10});
  auto* text = b->AddComponent<Text>();
  text->text = "one line";
  text->fontSize = 16;
  // An inactive child must take neither height nor spacing. At 500 units it would show at once in
  // the column's height.
  GameObject* hidden = Box("Hidden", column->transform(), {10, 500});
  hidden->SetActive(false);
  UI::LayoutPass::Run();
  const float textHeight = text->preferredHeight();
  ASSERT_GT(textHeight, 10.f);
  EXPECT_FLOAT_EQ(RT(a)->rect().height, 30.f);
  EXPECT_FLOAT_EQ(RT(a)->rect().width, 200.f);
  EXPECT_FLOAT_EQ(RT(b)->rect().height, textHeight);
  EXPECT_FLOAT_EQ(RT(column)->rect().height, 6 + 30 + 4 + textHeight + 6);
  // Corner 1 is the upper left one. Measured from the column's centre, the top edge is at half its
  // height, and below it come the padding of 6, child A with 30 and the spacing of 4.
  EXPECT_FLOAT_EQ(RT(b)->GetCornersIn(column->transform())[1].y, RT(column)->rect().height / 2 - 6 - 30 - 4);

  // A grid of three columns from the upper left: the fifth cell opens the second row.
  GameObject* grid = Box("Grid", nullptr, {330, 200});
  auto* g = grid->AddComponent<GridLayoutGroup>();
  // The cell size replaces the size of the children, which are created as 1 x 1 so that the
  // difference shows.
  g->cellSize = {100, 50};
  g->spacing = {10, 10};
  g->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
  g->constraintCount = 3;
  std::vector<GameObject*> cells;
  for (int i = 0; i < 5; ++i) cells.push_back(Box("Cell", grid->transform(), {1, 1}));
  UI::LayoutPass::Run();
  // Index 4 falls in the second row and second column: one step right is 100 + 10 from the left
  // edge at -165, and one step down is 50 + 10 from the top at 100.
  const auto c4 = RT(cells[4])->GetCornersIn(grid->transform());
  EXPECT_FLOAT_EQ(c4[1].x, -165 + 110);
  EXPECT_FLOAT_EQ(c4[1].y, 100 - 60);
  EXPECT_FLOAT_EQ(RT(cells[4])->rect().width, 100);
  // Axis 1 is the height: five cells in three columns need two rows with one gap, 110 in all.
  EXPECT_FLOAT_EQ(g->preferredSize(1), 50 + 10 + 50);
}
