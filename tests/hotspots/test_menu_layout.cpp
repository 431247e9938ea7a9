// The menus' layout pieces: the page grid, the soft shadow mesh, the item fade and the pager with
// its smooth page turns and indicator slider (both families).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Mesh.hpp"
#include "engine/TestHost.hpp"
#include "engine/VertexHelper.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/Widgets.hpp"
#include "hotspots/menu/GridHelper.hpp"
#include "hotspots/menu/MenuItemMeshFadeController.hpp"
#include "hotspots/menu/MenuShadowRoundQuad.hpp"
#include "hotspots/menu/StandardPaging.hpp"
#include "hotspots/menu/UIPaging.hpp"
#include "tests/foundation/test_mesh_support.hpp"
#include "tests/support/LogCapture.hpp"

namespace OrvantaTest {
namespace {

using Engine::GameObject;
using Engine::Vector2;
using Engine::Vector3;
using Orvanta::GridHelper;

// ---- grid

struct GridCase {
  int items;
  int maxRows;
  int rows;
  int columns;
};

// Without a cap the expected rows agree with the square root of the count rounded to the nearest
// whole number, and the columns with the count divided by the rows, rounded up. Six gives 2.45, so
// 2 rows of 3; seven gives 2.65, so 3 rows of 3. A max of 0 means no cap; a max of 2 holds
// thirteen items to 2 rows, which then need 7 columns.
TEST(MenuGrid, RowsAndColumnsForTheWorkedCounts) {
  const std::vector<GridCase> cases = {
      {1, 0, 1, 1}, {2, 0, 1, 2}, {3, 0, 2, 2}, {3, 1, 1, 3}, {4, 0, 2, 2},
      {5, 0, 2, 3}, {6, 0, 2, 3}, {7, 0, 3, 3}, {6, 1, 1, 6}, {13, 2, 2, 7},
  };
  for (const GridCase& c : cases) {
    GridHelper grid(1, 1.f, 1.f);
    // The cap goes in before the count because an accepted count is not cut down by a later change
    // of the caps, as the capping test below shows.
    grid.SetMaxRowColumn(c.maxRows, 0);
    grid.SetItemCount(c.items);
    EXPECT_EQ(grid.rowCount(), c.rows) << c.items << " items, max rows " << c.maxRows;
    EXPECT_EQ(grid.columnCount(), c.columns) << c.items << " items, max rows " << c.maxRows;
  }
}

// A cell's offset is its column or row minus the middle index, times the spacing. In a 2 x 3 grid
// the middle is column 1 and row 0.5, so index 4, which is row 1 and column 1, lands at x = 0 and
// y = -0.5 * 1.96 = -0.98.
TEST(MenuGrid, PositionsAreCentredRowMajorFirstRowOnTop) {
  GridHelper oneRow(1, 3.36f, 1.96f);
  oneRow.SetMaxRowColumn(1, 0);
  oneRow.SetItemCount(3);
  meshtest::ExpectNear(oneRow.GetPosition(0), Vector2(-3.36f, 0), 1e-5f);
  meshtest::ExpectNear(oneRow.GetPosition(1), Vector2(0, 0), 1e-5f);
  meshtest::ExpectNear(oneRow.GetPosition(2), Vector2(3.36f, 0), 1e-5f);

  GridHelper six(6, 3.36f, 1.96f);  // 2 x 3
  meshtest::ExpectNear(six.GetPosition(0), Vector2(-3.36f, 0.98f), 1e-5f);
  meshtest::ExpectNear(six.GetPosition(2), Vector2(3.36f, 0.98f), 1e-5f);
  meshtest::ExpectNear(six.GetPosition(4), Vector2(0, -0.98f), 1e-5f);

  GridHelper four(4, 2.f, 2.f);  // 2 x 2
  meshtest::ExpectNear(four.GetPosition(3), Vector2(1.f, -1.f), 1e-5f);
  meshtest::ExpectNear(four.centerIndexRef(), Vector2(0.5f, 0.5f), 1e-6f);
}

// The two caps together set a capacity, here 3 * 3 = 9, so the tenth item is dropped from the
// count and reported once.
TEST(MenuGrid, CapsTheCountAtMaxRowsTimesColumnsWithOneError) {
  LogCapture log;
  GridHelper grid(1, 1.f, 1.f);
  grid.SetMaxRowColumn(3, 3);
  grid.SetItemCount(10);
  EXPECT_EQ(grid.itemCount(), 9);
  EXPECT_EQ(grid.rowCount(), 3);
  EXPECT_EQ(grid.columnCount(), 3);
  EXPECT_EQ(log.Count(Engine::LogType::Error, "GridHelper: itemCount is larger than max rows and max columns."), 1);
  // Changing the caps does not cap again.
  grid.SetMaxRowColumn(2, 2);
  // Nine stays although the new caps would hold 2 * 2 = 4; a caller that lowers the caps has to
  // set the count again to have it limited.
  EXPECT_EQ(grid.itemCount(), 9);
  EXPECT_TRUE(grid.MaxRowColumnExist());
}

TEST(MenuGrid, NoItemsGiveNoCellsAndNoDivisionByZero) {
  GridHelper grid(0, 3.f, 2.f);
  EXPECT_EQ(grid.rowCount(), 0);
  EXPECT_EQ(grid.columnCount(), 0);
  // Index 0 has no cell in an empty grid, yet asking for it must give finite numbers, since a NaN
  // or infinity would spread into a transform placed there.
  const Vector2 p = grid.GetPosition(0);
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

// ---- shadow mesh

class MenuMeshFixture : public ::testing::Test {
 protected:
  Engine::TestHost host{60.0};
};

using MenuShadow = MenuMeshFixture;

// The shadow's alpha falls from 255 at the centre through 128 on the inner rectangle to 0 on the
// outline. The test sorts the vertices into these three groups by position alone, so it does not
// depend on the order in which the mesh emits them.
TEST_F(MenuShadow, CoversTheQuadFacingTheViewerWithCentreBorderAndCornerColours) {
  auto* go = GameObject::Create("Shadow");
  go->AddComponent<Engine::MeshFilter>();
  auto* shadow = go->AddComponent<Orvanta::MenuShadowRoundQuad>();
  shadow->quadSize = {4.f, 2.f};
  shadow->cornerSize = {0.5f, 0.25f};
  shadow->roundQuality = 8;
  Engine::MeshPtr mesh = shadow->GenerateMesh();
  ASSERT_TRUE(mesh);
  const Engine::VertexHelper vh(*mesh);
  // 4 centre triangles (3 vertices each), 4 border quads (4 each), 4 fans of quality + 2.
  EXPECT_EQ(vh.currentVertCount(), 4 * 3 + 4 * 4 + 4 * (8 + 2));
  EXPECT_EQ(vh.currentIndexCount(), 3 * (4 + 8 + 4 * 8));
  const meshtest::FlatStats stats = meshtest::FlatTriangles(vh);
  EXPECT_EQ(stats.backFacing, 0);
  // The corner fans are polygons inside their quarter ellipse: a little under the full rectangle.
  const double ellipseCorners = 4.0 * (0.5 * 0.25) - 3.14159265 * 0.5 * 0.25;
  // The quad covers 4 * 2 = 8 and the rounding removes 0.5 - 0.393 = 0.107. Eight equal straight
  // segments per corner would cut off about another 0.0025 in total, which the tolerance of 0.01
  // allows for.
  EXPECT_NEAR(stats.area, 8.0 - ellipseCorners, 0.01);

  const auto colors = vh.colors();
  const auto pos = vh.positions();
  for (int i = 0; i < vh.currentVertCount(); ++i) {
    const Vector3 p = pos[static_cast<size_t>(i)];
    // On the outer rectangle, or on a corner arc around the inner corner (1.5, 0.75).
    const float ex = (std::fabs(p.x) - 1.5f) / 0.5f, ey = (std::fabs(p.y) - 0.75f) / 0.25f;
    // ex and ey tell how far the vertex lies beyond the inner rectangle as a fraction of the
    // corner size, so a point on the arc has squares that add up to 1. Both must be positive,
    // which limits the test to the corner regions. The inner corner itself gives (0, 0) and falls
    // into the 128 group.
    const bool onArc = ex > 1e-4f && ey > 1e-4f && std::fabs(ex * ex + ey * ey - 1.f) < 1e-3f;
    const bool onOuterEdge =
        onArc || std::fabs(std::fabs(p.x) - 2.f) < 1e-4f || std::fabs(std::fabs(p.y) - 1.f) < 1e-4f;
    const bool atCentre = glm::length(p) < 1e-6f;
    const int alpha = colors[static_cast<size_t>(i)].a;
    if (atCentre) {
      EXPECT_EQ(alpha, 255);
    } else if (onOuterEdge) {
      EXPECT_EQ(alpha, 0) << p.x << "," << p.y;
    } else {
      EXPECT_EQ(alpha, 128) << p.x << "," << p.y;
    }
    const Vector2 uv = vh.uv0()[static_cast<size_t>(i)];
    EXPECT_NEAR(uv.x, (p.x + 2.f) / 4.f, 1e-4f);
    EXPECT_NEAR(uv.y, (p.y + 1.f) / 2.f, 1e-4f);
  }
}

TEST_F(MenuShadow, OversizedCornersCollapseTheInsideAndQualityZeroDrawsNoCorners) {
  auto* go = GameObject::Create("Shadow");
  auto* shadow = go->AddComponent<Orvanta::MenuShadowRoundQuad>();
  shadow->quadSize = {2.f, 1.f};
  shadow->cornerSize = {5.f, 5.f};  // clamped to (1, 0.5): the inner rectangle is a point
  shadow->roundQuality = 0;
  const Engine::VertexHelper vh(*shadow->GenerateMesh());
  EXPECT_EQ(vh.currentVertCount(), 4 * 3 + 4 * 4);
  const meshtest::FlatStats stats = meshtest::FlatTriangles(vh);
  EXPECT_EQ(stats.backFacing, 0);
  // Once the corners use up the whole edge, a border quad has no width left and counts as two
  // empty triangles. These must still have finite positions and must not count as back facing.
  EXPECT_EQ(stats.degenerate, 4 + 8);  // every centre triangle and every border quad
  EXPECT_TRUE(meshtest::AllFinite(vh.positions()));
}

// ---- item fade

TEST_F(MenuMeshFixture, ItemFadeReachesEveryLabelAndRenderer) {
  auto* go = GameObject::Create("Item");
  auto* fade = go->AddComponent<Orvanta::MenuItemMeshFadeController>();
  auto* label = GameObject::Create("Label", go->transform())->AddComponent<Engine::TextMesh>();
  label->color = {0.2f, 0.4f, 0.6f, 1.f};
  auto* rc = GameObject::Create("Quad", go->transform())->AddComponent<Orvanta::RendererController>();
  fade->textArray = {label};
  fade->meshRendererCtrlArray = {rc};
  fade->SetFade(0.f);
  EXPECT_EQ(label->color, Engine::Color(0.2f, 0.4f, 0.6f, 0.f));
  EXPECT_EQ(rc->alphaOverride(), 0.f);
  // Fading back up from 0 shows that the value replaces the alpha instead of multiplying the
  // current one, which would stay at 0.
  fade->SetFade(0.5f);
  EXPECT_EQ(label->color.a, 0.5f);
  EXPECT_EQ(rc->alphaOverride(), 0.5f);
}

// ---- pager

// A page whose fade is a plain value.
class TestPage : public Orvanta::PagingItemBase {
 public:
  // Starts outside the range 0 to 1, so a later 0 proves that the pager wrote it.
  float fade = -1.f;
  Engine::Transform* GetPageTransform() override { return transform(); }
  void SetFadeValue(float v) override { fade = v; }
  float GetFadeValue() override { return fade; }
};

// A slider whose indicators are bare objects with a recorded status.
class TestSlider : public Orvanta::PagingSliderBase {
 public:
  std::vector<std::pair<Engine::GameObject*, bool>> status;
  int rearranged = 0;
  void SetupLeftRightEvent() override {}
  Engine::GameObject* CreateNewIndicator() override { return GameObject::Create("Dot", transform()); }
  void RearrangePageIndicator() override { ++rearranged; }
  void SetIndicatorStatus(Engine::GameObject* indicator, bool active) override {
    for (auto& [go, on] : status)
      if (go == indicator) {
        on = active;
        return;
      }
    status.emplace_back(indicator, active);
  }
  bool Active(int index) const {
    auto* go = pageIndicatorList.at(static_cast<size_t>(index)).Get();
    for (auto& [g, on] : status)
      if (g == go) return on;
    return false;
  }
};

class MenuPager : public ::testing::Test {
 protected:
  // The root is left where it was created, so the local x of -4, 0 and 4 also serve as the
  // positions that the tests compare with GetPosition(). Going forward, a page travels from the
  // right marker through the parent to the left marker.
  void SetUp() override {
    auto* root = GameObject::Create("Pager");
    parent = GameObject::Create("Parent", root->transform())->transform();
    left = GameObject::Create("Left", root->transform())->transform();
    right = GameObject::Create("Right", root->transform())->transform();
    left->SetLocalPosition({-4, 0, 0});
    right->SetLocalPosition({4, 0, 0});
    slider = GameObject::Create("Slider", root->transform())->AddComponent<TestSlider>();
    pager = root->AddComponent<Orvanta::StandardPagingManager>();
    pager->parent = parent;
    pager->sourceLeft = left;
    pager->sourceRight = right;
    pager->pagePosDeadZone = 0.01f;
    pager->SetSlider(slider);
  }
  TestPage* NewPage() {
    auto* page = GameObject::Create("Page")->AddComponent<TestPage>();
    pages.push_back(page);
    return page;
  }
  void Settle() { host.Step(120); }
  bool Shown(int i) const { return pages[static_cast<size_t>(i)]->gameObject()->activeSelf(); }

  Engine::TestHost host{60.0};
  Engine::Transform *parent = nullptr, *left = nullptr, *right = nullptr;
  TestSlider* slider = nullptr;
  Orvanta::StandardPagingManager* pager = nullptr;
  std::vector<TestPage*> pages;
};

TEST_F(MenuPager, FirstPageSlidesInFromTheRightAndOthersWaitThere) {
  TestPage* first = NewPage();
  pager->AddPage(first);
  TestPage* second = NewPage();
  pager->AddPage(second);
  EXPECT_EQ(first->pageNumber, 1);
  EXPECT_EQ(second->pageNumber, 2);
  EXPECT_EQ(first->transform()->parent(), parent);
  EXPECT_EQ(pager->currentPage.Get(), first);
  EXPECT_FALSE(Shown(1));
  EXPECT_EQ(second->fade, 0.f);
  EXPECT_EQ(second->GetPosition(), Vector3(4, 0, 0));
  // The first page starts on the right and moves with a smooth fade.
  host.Step(3);
  EXPECT_GT(first->GetPosition().x, 0.f);
  EXPECT_LT(first->GetPosition().x, 4.f);
  EXPECT_GT(first->fade, 0.f);
  EXPECT_LT(first->fade, 1.f);
  EXPECT_TRUE(pager->isDoingAnim.contains(1));
  Settle();
  // The comparison is exact: the page has to be put on the target itself at the end, since
  // stopping somewhere within the 0.01 dead zone would fail here.
  EXPECT_EQ(first->GetPosition(), Vector3(0, 0, 0));
  EXPECT_EQ(first->fade, 1.f);
  EXPECT_TRUE(pager->isDoingAnim.empty());
}

// Pages before the current one wait at x = -4 and pages after it at x = 4. That is why the first
// page goes to the left on a forward turn and the third goes back to the right on a backward one.
TEST_F(MenuPager, TurnsPagesBothWaysAndStopsAtTheEnds) {
  for (int i = 0; i < 3; ++i) pager->AddPage(NewPage());
  Settle();
  ASSERT_EQ(slider->pageCount(), 3);
  EXPECT_TRUE(slider->gameObject()->activeSelf());
  EXPECT_TRUE(slider->Active(0));

  pager->MoveToPreviousPage();  // on the first page: nothing
  EXPECT_EQ(pager->currentPage.Get(), pages[0]);

  slider->OnNextButtonClicked();
  Settle();
  EXPECT_EQ(pager->currentPage.Get(), pages[1]);
  EXPECT_FALSE(Shown(0));
  EXPECT_EQ(pages[0]->GetPosition(), Vector3(-4, 0, 0));
  EXPECT_EQ(pages[0]->fade, 0.f);
  EXPECT_EQ(pages[1]->GetPosition(), Vector3(0, 0, 0));
  EXPECT_FALSE(slider->Active(0));
  EXPECT_TRUE(slider->Active(1));
  EXPECT_FALSE(slider->Active(2));

  pager->MoveToNextPage();
  Settle();
  const auto statusBefore = slider->status;
  pager->MoveToNextPage();  // on the last page: nothing, the slider untouched
  EXPECT_EQ(pager->currentPage.Get(), pages[2]);
  EXPECT_EQ(slider->status, statusBefore);

  slider->OnPreviousButtonClicked();
  Settle();
  EXPECT_EQ(pager->currentPage.Get(), pages[1]);
  EXPECT_FALSE(Shown(2));
  EXPECT_EQ(pages[2]->GetPosition(), Vector3(4, 0, 0));
}

TEST_F(MenuPager, OnePageHidesTheSliderAndFewerPagesDropIndicators) {
  for (int i = 0; i < 3; ++i) pager->AddPage(NewPage());
  ASSERT_EQ(slider->pageCount(), 3);
  // No frame has run since the pages were added, so the first page's slide is unfinished; clearing
  // has to forget it together with the pages and the current page.
  pager->ClearPages();
  EXPECT_EQ(pager->pageCount(), 0);
  EXPECT_FALSE(pager->currentPage);
  EXPECT_TRUE(pager->isDoingAnim.empty());
  host.Step();
  pages.clear();
  pager->AddPage(NewPage());
  EXPECT_EQ(slider->pageCount(), 1);
  EXPECT_FALSE(slider->gameObject()->activeSelf());
  EXPECT_EQ(pager->currentPage.Get(), pages[0]);  // the new first page is shown
  Settle();
  pager->MoveToNextPage();
  pager->MoveToPreviousPage();
  EXPECT_EQ(pager->currentPage.Get(), pages[0]);
}

TEST_F(MenuPager, ATurnDuringATurnOfTheSamePageContinuesFromWhereItIs) {
  pager->AddPage(NewPage());
  pager->AddPage(NewPage());
  Settle();
  pager->MoveToNextPage();
  host.Step(4);
  const Vector3 midway = pages[0]->GetPosition();
  const float midFade = pages[0]->fade;
  ASSERT_LT(midway.x, 0.f);
  ASSERT_GT(midway.x, -4.f);
  pager->MoveToPreviousPage();  // page 1 comes back from where it is
  host.Step(1);
  // These are limits on a jump, not exact values: from a midway x of -1, the page must lie between
  // -1.5 and 1.5 one frame later. A return that started over from x = -4 would break them.
  EXPECT_GT(pages[0]->GetPosition().x, midway.x - 0.5f);
  EXPECT_LT(std::fabs(pages[0]->GetPosition().x), std::fabs(midway.x) + 0.5f);
  EXPECT_GE(pages[0]->fade, midFade - 0.2f);
  Settle();
  EXPECT_EQ(pages[0]->GetPosition(), Vector3(0, 0, 0));
  EXPECT_EQ(pages[0]->fade, 1.f);
  EXPECT_FALSE(Shown(1));
}

TEST_F(MenuPager, APagerHiddenMidTurnComesBackSettled) {
  for (int i = 0; i < 3; ++i) pager->AddPage(NewPage());
  Settle();
  pager->MoveToNextPage();
  host.Step(3);
  pager->gameObject()->SetActive(false);
  host.Step(3);
  // No frame runs between this call and the checks, so enabling itself has to finish the
  // interrupted turn, for the arriving page as well as for the leaving one.
  pager->gameObject()->SetActive(true);
  EXPECT_TRUE(pager->isDoingAnim.empty());
  EXPECT_EQ(pages[1]->GetPosition(), Vector3(0, 0, 0));
  EXPECT_EQ(pages[1]->fade, 1.f);
  EXPECT_EQ(pages[0]->GetPosition(), Vector3(-4, 0, 0));
  EXPECT_FALSE(Shown(0));
}

TEST_F(MenuPager, AddingPagesToAnInactivePagerShowsTheFirstWhenEnabled) {
  pager->gameObject()->SetActive(false);
  pager->AddPage(NewPage());
  EXPECT_FALSE(pager->currentPage);
  // Enabling takes the place of the slide: the first page stands in the centre with fade 1 right
  // away, unlike a page added to an active pager, which travels in from x = 4.
  pager->gameObject()->SetActive(true);
  EXPECT_EQ(pager->currentPage.Get(), pages[0]);
  EXPECT_TRUE(Shown(0));
  EXPECT_EQ(pages[0]->GetPosition(), Vector3(0, 0, 0));
  EXPECT_EQ(pages[0]->fade, 1.f);
}

TEST_F(MenuPager, CanvasPageFadesThroughItsGroupAndTakesInputFromOneTenth) {
  auto* go = GameObject::CreateWith<Engine::RectTransform>("UIPage");
  auto* page = go->AddComponent<Orvanta::UIPageItem>();
  auto* group = go->AddComponent<Engine::CanvasGroup>();
  page->canvasGroup = group;
  page->rectTransform = go->transformAs<Engine::RectTransform>();
  EXPECT_EQ(page->GetPageTransform(), go->transform());
  page->SetFadeValue(0.09f);
  EXPECT_FLOAT_EQ(group->alpha, 0.09f);
  EXPECT_FALSE(group->interactable);
  // The limit is inclusive: 0.09 still blocks input and 0.1 lets it through, so a page that is
  // barely visible takes no clicks.
  page->SetFadeValue(0.1f);
  EXPECT_TRUE(group->interactable);
  EXPECT_FLOAT_EQ(page->GetFadeValue(), 0.1f);
}

TEST_F(MenuPager, CanvasSliderButtonsTurnPagesAndGreyTheOtherIndicators) {
  auto* sliderObject = GameObject::CreateWith<Engine::RectTransform>("UISlider");
  // Switched off while the buttons, the indicator group and the template are assigned, so that
  // nothing which runs when the slider becomes active finds them unset.
  sliderObject->SetActive(false);
  auto* next = GameObject::CreateWith<Engine::RectTransform>("Next", sliderObject->transform())
                   ->AddComponent<Engine::UI::Button>();
  auto* previous = GameObject::CreateWith<Engine::RectTransform>("Previous", sliderObject->transform())
                       ->AddComponent<Engine::UI::Button>();
  auto* uiSlider = sliderObject->AddComponent<Orvanta::UIPagingSlider>();
  uiSlider->nextButton = next;
  uiSlider->previousButton = previous;
  uiSlider->pageIndicatorGroup = sliderObject->transformAs<Engine::RectTransform>();
  uiSlider->pageIndicatorTemplate = Engine::Templates::Register("TestPageDot", [](Engine::Transform* parent) {
    auto* go = GameObject::CreateWith<Engine::RectTransform>("Dot", parent);
    go->AddComponent<Engine::UI::Image>();
    return go;
  });
  sliderObject->SetActive(true);
  pager->SetSlider(uiSlider);
  for (int i = 0; i < 3; ++i) pager->AddPage(NewPage());
  Settle();
  auto colour = [&](int i) { return uiSlider->pageIndicatorList[static_cast<size_t>(i)]->GetComponent<Engine::UI::Image>()->color; };
  EXPECT_EQ(colour(0), Engine::Color::white());
  EXPECT_EQ(colour(1), Orvanta::UIPagingSlider::kIndicatorOff);
  EXPECT_EQ(colour(2), Orvanta::UIPagingSlider::kIndicatorOff);
  next->Press();
  EXPECT_EQ(pager->currentPage.Get(), pages[1]);
  EXPECT_EQ(colour(1), Engine::Color::white());
  EXPECT_EQ(colour(0), Orvanta::UIPagingSlider::kIndicatorOff);
  Settle();
  previous->Press();
  EXPECT_EQ(pager->currentPage.Get(), pages[0]);
  // Wiring the slider again binds the page turns once.
  pager->SetupSlider();
  Settle();
  // A second binding would turn two pages, from the first to the third. Three pages are needed to
  // see that: with two, the pager would stop at the last one and hide the doubled turn.
  next->Press();
  Settle();
  EXPECT_EQ(pager->currentPage.Get(), pages[1]);
}

}  // namespace
}  // namespace OrvantaTest
