// The world-space rich menu against the real catalogue: pages of six on the grid, the pager's dots
// and slider layout, play through navigation, unloading back to the pools exactly once.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "appstate/NavigationManager.hpp"
#include "foundation/pool/ObjectPoolSystem.hpp"
#include "hotspots/menu/Hotspot_MenuMeshManager.hpp"
#include "hotspots/menu/MenuMeshViews.hpp"
#include "hotspots/menu/MenuUIViews.hpp"
#include "scenes/elements/InteractiveTriggers.hpp"
#include "tests/hotspots/HotspotTestSupport.hpp"
#include "tests/support/LogCapture.hpp"
#include "hotspots/menu/MenuTemplates.hpp"
#include "tests/foundation/test_mesh_support.hpp"
#include "tests/hotspots/MenuTestSupport.hpp"

namespace OrvantaTest {
namespace {

using Orvanta::MenuBoxMeshView;
using Orvanta::MenuElementItemDataModel;
using Orvanta::MenuItemMeshView;
using Orvanta::MenuMeshPage;
using Orvanta::SceneMenuDataModel;
using Orvanta::StandardPagingSlider;
using Status = Orvanta::MenuItemViewBase::MenuMediaItemStatus;
using Engine::Vector3;

class RichMenuMesh : public MenuCatalogueFixture {
 protected:
  void SetUp() override {
    MenuCatalogueFixture::SetUp();
    ZemkoLib::ObjectPoolSystem::SetPoolingParent(Engine::GameObject::Create("Pool")->transform());
  }
  // Scenes 1..n, each with one small file; scene 1 downloaded.
  void Catalogue(int n) {
    // The scene's id also serves as the id of its one file. A test that needs a scene downloaded
    // calls DownloadDirectly() afterwards.
    DocShape doc;
    for (int id = 1; id <= n; ++id) {
      Serve(id, 1000);
      doc.scenes.push_back({id, {id}});
    }
    Merge(doc);
  }
  static SceneMenuDataModel Menu(int n) {
    SceneMenuDataModel menu;
    for (int id = 1; id <= n; ++id) menu.richMenuArray.emplace_back(id, "Scene " + std::to_string(id));
    return menu;
  }
  // Builds a fresh view on each call and points the view member at it, which Pages() and Slider()
  // read. A test that loads twice unloads the old view first, so that its items are back in the
  // pool.
  MenuBoxMeshView* Load(const SceneMenuDataModel& menu) {
    view = Orvanta::MenuTemplates::MeshMenuView()->Instantiate(nullptr)->GetComponent<MenuBoxMeshView>();
    bool done = false;
    // The lambda captures nothing and takes what it needs as parameters: a coroutine keeps its
    // parameters in its own frame, while captures would vanish with the temporary lambda at the
    // end of this statement.
    view->StartTask([](MenuBoxMeshView* v, SceneMenuDataModel m, bool* flag) -> Engine::Task {
      co_await v->LoadMenu(std::move(m));
      *flag = true;
    }(view, menu, &done));
    EXPECT_TRUE(world.host.StepUntil([&] { return done; }, 200));
    world.host.Step(60);  // the first page settles
    return view;
  }
  // A page of another type shows up as null instead of being skipped, so the size still equals the
  // pager's page count.
  std::vector<MenuMeshPage*> Pages() const {
    std::vector<MenuMeshPage*> pages;
    for (const auto& ref : view->pagingManager->pageItemList) pages.push_back(dynamic_cast<MenuMeshPage*>(ref.Get()));
    return pages;
  }
  StandardPagingSlider* Slider() const { return dynamic_cast<StandardPagingSlider*>(view->pagingManager->slider.Get()); }
  int Parked() const { return ZemkoLib::ObjectPoolSystem::ParkedCount(Orvanta::MenuTemplates::MeshItem()); }

  MenuBoxMeshView* view = nullptr;
};

TEST_F(RichMenuMesh, ThirteenEntriesMakePagesOfSixSixAndOneWithThreeDots) {
  Catalogue(13);
  Load(Menu(13));
  ASSERT_EQ(view->menuCount(), 13);
  const auto pages = Pages();
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0]->itemCount(), 6);
  EXPECT_EQ(pages[1]->itemCount(), 6);
  EXPECT_EQ(pages[2]->itemCount(), 1);
  EXPECT_EQ(view->pagingManager->currentPage.Get(), pages[0]);
  EXPECT_EQ(pages[0]->fadeValue, 1.f);

  // 2 rows of 3, 3.36 apart, rows 1.96 apart; the last page's single item in the centre.
  auto itemPos = [](MenuMeshPage* page, int i) { return page->menuFadeItemArray[static_cast<size_t>(i)]->transform()->localPosition(); };
  meshtest::ExpectNear(itemPos(pages[0], 0), Vector3(-3.36f, 0.98f, 0), 1e-5f);
  // Index 5 in a 2 x 3 grid is row 1, column 2, so x = (2 - 1) * 3.36 and y = -0.5 * 1.96. The
  // last page's item has a 1 x 1 grid and therefore no offset.
  meshtest::ExpectNear(itemPos(pages[0], 5), Vector3(3.36f, -0.98f, 0), 1e-5f);
  meshtest::ExpectNear(itemPos(pages[2], 0), Vector3(0, 0, 0), 1e-5f);
  // Items are bound in entry order; the first page's items are titled 1..6.
  EXPECT_EQ(pages[1]->menuFadeItemArray[0]->gameObject()->name, "Scene 7");

  StandardPagingSlider* slider = Slider();
  ASSERT_TRUE(slider);
  EXPECT_TRUE(slider->gameObject()->activeSelf());
  ASSERT_EQ(slider->pageCount(), 3);
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(slider->pageIndicatorList[static_cast<size_t>(i)]->transform()->localPosition().x, 0.25f * (i - 1), 1e-5f);
  EXPECT_NEAR(slider->indicatorBackground->quadSize.x, 2.155f, 1e-5f);
  EXPECT_NEAR(slider->nextButton->transform()->localPosition().x, 0.7575f, 1e-5f);
  EXPECT_NEAR(slider->previousButton->transform()->localPosition().x, -0.7575f, 1e-5f);

  // The slider's next button turns the page.
  slider->nextButton->OnInteractConfirmed();
  world.host.Step(90);
  EXPECT_EQ(view->pagingManager->currentPage.Get(), pages[1]);
  EXPECT_FALSE(pages[0]->gameObject()->activeSelf());
  EXPECT_EQ(pages[1]->fadeValue, 1.f);
  // The fade has to travel from the page through its item to the title's own colour; the page's
  // value alone would not show that.
  EXPECT_FLOAT_EQ(pages[1]->menuFadeItemArray[0]->GetComponent<MenuItemMeshView>()->titleText->color.a, 1.f);
}

// Three entries go in one row although the bare grid without a cap makes 2 x 2 of them, so the
// page has to limit the rows for that count. Four stand 2 x 2, half a spacing from the middle:
// 3.36 / 2 = 1.68.
TEST_F(RichMenuMesh, FourEntriesStandInTwoRowsAndThreeInOne) {
  Catalogue(4);
  Load(Menu(4));
  MenuMeshPage* page = Pages().at(0);
  ASSERT_EQ(page->itemCount(), 4);
  meshtest::ExpectNear(page->menuFadeItemArray[0]->transform()->localPosition(), Vector3(-1.68f, 0.98f, 0), 1e-5f);
  meshtest::ExpectNear(page->menuFadeItemArray[3]->transform()->localPosition(), Vector3(1.68f, -0.98f, 0), 1e-5f);
  EXPECT_FALSE(Slider()->gameObject()->activeSelf());
  view->UnloadMenu();

  Load(Menu(3));
  page = Pages().at(0);
  for (int i = 0; i < 3; ++i)
    meshtest::ExpectNear(page->menuFadeItemArray[static_cast<size_t>(i)]->transform()->localPosition(),
                         Vector3(3.36f * (i - 1), 0, 0), 1e-5f);
}

TEST_F(RichMenuMesh, EntriesNotAvailableOfflineOrMissingAreLeftOutAndDoNotCount) {
  Catalogue(8);
  DownloadDirectly(2);
  DownloadDirectly(5);
  // From here on a scene has to be downloaded to be listed, so 2 and 5 survive. Entry 99 has no
  // scene in the catalogue and is left out for that reason.
  data().SwitchToOfflineMode();
  SceneMenuDataModel menu = Menu(8);
  menu.richMenuArray.emplace_back(99, "Missing");
  Load(menu);
  ASSERT_EQ(view->menuCount(), 2);
  // Pages are cut from the entries that remain: two need one page, whereas the nine listed would
  // have needed two.
  EXPECT_EQ(Pages().size(), 1u);
  EXPECT_EQ(view->menuItemList[0]->sceneObj()->id, 2);
  EXPECT_EQ(view->menuItemList[1]->sceneObj()->id, 5);
  EXPECT_EQ(view->menuItemList[0]->currentStatus(), Status::Downloaded);

  // Nothing available: no page, the slider hidden.
  view->UnloadMenu();
  SceneMenuDataModel none;
  none.richMenuArray.emplace_back(3, "not here");
  Load(none);
  EXPECT_EQ(view->menuCount(), 0);
  EXPECT_TRUE(Pages().empty());
  EXPECT_FALSE(Slider()->gameObject()->activeSelf());
}

TEST_F(RichMenuMesh, PlayOpensTheSceneAtZeroWithTheMenusEndCommandOverride) {
  Catalogue(2);
  DownloadDirectly(1);
  SceneMenuDataModel menu = Menu(2);
  menu.richMenuArray[0].targetSceneEntry.targetSceneStartTimeMs = 5000;  // not used by menus
  menu.endSceneCommandOverride = Orvanta::SceneCommandModel(Orvanta::CommandType::home);
  Load(menu);
  MenuItemMeshView* first = dynamic_cast<MenuItemMeshView*>(view->menuItemList[0].Get());
  ASSERT_EQ(first->currentStatus(), Status::Downloaded);
  // The item is known to be downloaded at this point, so the left button plays it from the
  // download and selectedSceneStreaming stays false.
  first->actionButtonLeft->Confirm();
  EXPECT_EQ(data().selectedSceneId, 1);
  EXPECT_EQ(data().selectedSceneStartPosition, 0);
  EXPECT_TRUE(data().selectedSceneAutoPlay);
  EXPECT_FALSE(data().selectedSceneStreaming);
  // The override is set on the menu as a whole, not on the entry, and has to arrive together with
  // the selection. The assertion is fatal because the next line dereferences the value.
  ASSERT_TRUE(data().endSceneCommandOverride.has_value());
  EXPECT_EQ(data().endSceneCommandOverride->type, Orvanta::CommandType::home);
}

TEST_F(RichMenuMesh, UnloadingParksEveryItemOnceAlsoAfterAnOfflineDelete) {
  Catalogue(7);
  for (int id = 1; id <= 7; ++id) DownloadDirectly(id);
  data().SwitchToOfflineMode();
  Load(Menu(7));
  ASSERT_EQ(view->menuCount(), 7);
  // Counted after loading, when the seven items are in use, so the later counts are measured
  // against what was left in the pool.
  const int parkedBefore = Parked();
  const auto pages = Pages();
  ASSERT_EQ(pages.size(), 2u);

  // Scene 3 is deleted offline: its item leaves the menu's list and its page at once.
  Orvanta::MenuItemViewBase* third = view->menuItemList[2].Get();
  // The deleted item is parked, not destroyed, which is why third can still be read below. It goes
  // back to the pool now, so the unload that follows must not return it a second time.
  third->DeleteSceneClicked();
  EXPECT_EQ(view->menuCount(), 6);
  EXPECT_EQ(pages[0]->itemCount(), 5);
  EXPECT_EQ(Parked(), parkedBefore + 1);
  EXPECT_FALSE(third->gameObject()->activeSelf());
  // The page closes the gap: five items, 2 rows of 3 with the last cell empty.
  meshtest::ExpectNear(pages[0]->menuFadeItemArray[2]->transform()->localPosition(), Vector3(3.36f, 0.98f, 0), 1e-5f);

  view->UnloadMenu();
  EXPECT_EQ(view->menuCount(), 0);
  // One item from the delete and six from the unload make 7; an item returned twice would make 8.
  EXPECT_EQ(Parked(), parkedBefore + 7);
  world.host.Step(2);
  EXPECT_TRUE(view->pagingManager->pageItemList.empty());
  // Each parked item comes out once when a new menu is built.
  std::set<Orvanta::MenuItemViewBase*> items;
  // Scene 3 has no download any more, so the menu has to be online to list seven entries again.
  data().SwitchToOnlineMode();
  Load(Menu(7));
  for (const auto& ref : view->menuItemList) items.insert(ref.Get());
  // Seven distinct pointers show that no item was handed out twice, and the pool being back at its
  // earlier count shows that the parked items were reused instead of new ones being made.
  EXPECT_EQ(items.size(), 7u);
  EXPECT_EQ(Parked(), parkedBefore);
}

Orvanta::MediaInteractionDataModel MenuRecord(const std::optional<SceneMenuDataModel>& menu) {
  Orvanta::HotspotData model;
  model.type = Orvanta::HotspotType::menu;
  model.label = "All scenes";
  Orvanta::MediaInteractionDataModel record = HotspotTest::HotspotRecord(model);
  if (menu) record.miAdditionalData.insert_or_assign(Orvanta::HotspotConstant::PARAM_HOTSPOT_MENU, *menu);
  return record;
}

TEST_F(RichMenuMesh, MenuHotspotBuildsWhileLoadingAndSetsTheCloseButtonByTheItemCount) {
  Catalogue(13);
  struct CloseCase {
    int entries;
    float y;
    std::size_t pages;
  };
  auto* container = Engine::GameObject::Create("Container");
  // The cases cover three layouts: 13 entries give two rows with the slider, 4 give two rows
  // without it and 3 give a single row. The button's z is a tenth of its y, so -3.08 goes with
  // -0.308.
  for (const CloseCase& c : {CloseCase{13, -3.08f, 3}, {4, -2.28f, 1}, {3, -1.38f, 1}}) {
    auto* menu = HotspotTest::Place<Orvanta::Hotspot_MenuMeshManager>(Orvanta::MenuTemplates::MenuMeshHotspot(),
                                                                      container->transform(), MenuRecord(Menu(c.entries)));
    ASSERT_TRUE(menu);
    menu->SetShow(true);
    ASSERT_TRUE(world.host.StepUntil([menu] { return menu->loaded(); }, 600));
    view = menu->menuView.Get();
    EXPECT_EQ(view->menuCount(), c.entries);
    EXPECT_EQ(Pages().size(), c.pages);
    ASSERT_TRUE(menu->closeButton);
    meshtest::ExpectNear(menu->closeButton->transform()->localPosition(), Vector3(0, c.y, c.y / 10.f), 1e-5f);
    EXPECT_FALSE(menu->contentActivated());
    // Opened by the marker, the menu shows; the close button closes it.
    menu->OnFeatureTrigger();
    world.host.Step(60);
    EXPECT_TRUE(menu->contentActivated());
    menu->closeButton->OnInteractConfirmed();
    EXPECT_FALSE(menu->contentActivated());
    // Counted while the menu still holds its items, so the difference after giving it back is the
    // number of entries. The view can still be read after that and reports an empty menu.
    const int parked = Parked();
    HotspotTest::GiveBack(menu);
    EXPECT_EQ(Parked(), parked + c.entries);
    EXPECT_EQ(view->menuCount(), 0);
  }
}

TEST_F(RichMenuMesh, MenuHotspotWithoutItsMenuRecordStaysEmpty) {
  Catalogue(2);
  // Has to exist before the hotspot is placed, so that the message is caught at whatever point of
  // the load it is raised.
  LogCapture log;
  auto* container = Engine::GameObject::Create("Container");
  auto* menu = HotspotTest::Place<Orvanta::Hotspot_MenuMeshManager>(Orvanta::MenuTemplates::MenuMeshHotspot(),
                                                                    container->transform(), MenuRecord(std::nullopt));
  ASSERT_TRUE(menu);
  menu->SetShow(true);
  // A missing menu must not stall the loading: the hotspot still reports loaded, and its close
  // button takes the same place as under a single row.
  ASSERT_TRUE(world.host.StepUntil([menu] { return menu->loaded(); }, 600));
  EXPECT_EQ(log.Count(Engine::LogType::Error, "Hotspot_MenuMeshManager.SetAdditionalData(): no MenuModel"), 1);
  EXPECT_EQ(menu->menuView->menuCount(), 0);
  view = menu->menuView.Get();
  EXPECT_TRUE(Pages().empty());
  meshtest::ExpectNear(menu->closeButton->transform()->localPosition(), Vector3(0, -1.38f, -0.138f), 1e-5f);
}

TEST_F(RichMenuMesh, CanvasMenuBuildsPagesOfSixPlaysThroughNavigationAndHidesAfterItsFade) {
  Catalogue(13);
  DownloadDirectly(2);
  SceneMenuDataModel entries = Menu(13);
  entries.endSceneCommandOverride = Orvanta::SceneCommandModel(Orvanta::CommandType::home);
  auto* container = Engine::GameObject::Create("Container");
  auto* menu = HotspotTest::Place<Orvanta::Hotspot_MenuUIManager>(Orvanta::MenuTemplates::MenuUIHotspot(),
                                                                  container->transform(), MenuRecord(entries));
  ASSERT_TRUE(menu);
  menu->SetShow(true);
  ASSERT_TRUE(world.host.StepUntil([menu] { return menu->loaded(); }, 600));
  Orvanta::MenuBoxUIView* box = menu->menuBoxUI.Get();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->menuCount(), 13);
  ASSERT_EQ(box->contentPagingManager->pageCount(), 3);
  ASSERT_TRUE(box->pagingSlider);
  EXPECT_EQ(box->pagingSlider->pageCount(), 3);
  EXPECT_FALSE(menu->contentActivated());

  // Opened at once after loading: the hide that ended the load does not hide it afterwards.
  menu->OnFeatureTrigger();
  world.host.Step(60);
  EXPECT_TRUE(box->gameObject()->activeSelf());
  EXPECT_FLOAT_EQ(box->GetComponent<Engine::CanvasGroup>()->alpha, 1.f);
  // Playing an item: the scene opens at 0 ms with the menu's override.
  Orvanta::MenuMediaItemUIView* second = box->menuItemList[1].Get();
  ASSERT_EQ(second->currentStatus(), Status::Downloaded);
  EXPECT_TRUE(second->playButton->gameObject()->activeInHierarchy());
  EXPECT_TRUE(second->playButton->interactable());
  second->playButton->Press();
  EXPECT_EQ(data().selectedSceneId, 2);
  EXPECT_EQ(data().selectedSceneStartPosition, 0);
  ASSERT_TRUE(data().endSceneCommandOverride);
  EXPECT_EQ(data().endSceneCommandOverride->type, Orvanta::CommandType::home);

  // Closing: the box stays while the switch fades it, then goes one frame after.
  menu->OnFeatureClose();
  // Two frames after closing, the box has to be active still; hiding it at once would cut the fade
  // off.
  world.host.Step(2);
  EXPECT_TRUE(box->gameObject()->activeSelf());
  ASSERT_TRUE(world.host.StepUntil([&] { return !box->gameObject()->activeSelf(); }, 200));
  EXPECT_FALSE(menu->contentSwitcher->isDoingAnim());

  // Canvas items come from their own template, so the Parked() helper, which counts mesh items,
  // does not serve here.
  const int parked = ZemkoLib::ObjectPoolSystem::ParkedCount(Orvanta::MenuTemplates::UIItem());
  // Taken beforehand, because the box it is reached through is gone after the hotspot is given
  // back. The Ref then reads false, which shows that the slider went with the box, while the
  // thirteen items live on in the pool.
  Engine::Ref<Orvanta::UIPagingSlider> slider = box->pagingSlider;
  HotspotTest::GiveBack(menu);
  EXPECT_EQ(ZemkoLib::ObjectPoolSystem::ParkedCount(Orvanta::MenuTemplates::UIItem()), parked + 13);
  EXPECT_FALSE(slider);
  EXPECT_FALSE(menu->menuBoxUI);
}

}  // namespace
}  // namespace OrvantaTest
