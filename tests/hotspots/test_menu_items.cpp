// Menu items against the real scene catalogue on a temporary data folder, with media files from the
// content server: every status of the item's table, the size, progress and percent texts, cancel,
// delete online and offline, the play cool-down, and the list shaping and availability rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "appstate/DefaultMediaAssetContainer.hpp"
#include "engine/Log.hpp"
#include "foundation/util/ZemkoLibUtility.hpp"
#include "foundation/localization/LocalizeReader.hpp"
#include "hotspots/menu/MenuItemMeshView.hpp"
#include "hotspots/menu/MenuItemUIView.hpp"
#include "hotspots/menu/MenuTemplates.hpp"
#include "hotspots/menu/MenuUtility.hpp"
#include "tests/hotspots/MenuTestSupport.hpp"
#include "tests/support/LogCapture.hpp"
#include "tools/content-server/Fault.hpp"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

namespace OrvantaTest {
namespace {

// The context is the string that MakePng passes in. Appending rather than assigning keeps the
// result right however many pieces the encoder hands over.
void AppendBytes(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}
// A PNG of one colour.
std::string MakePng(int width, int height, std::uint32_t rgba) {
  // The encoder reads each pixel as the bytes R, G, B, A. On a little-endian machine 0xff0000ff is
  // therefore opaque red, with alpha in the highest byte.
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width * height), rgba);
  std::string out;
  // Four channels of one byte each, so the row stride is width * 4: a picture 40 pixels wide has
  // rows of 160 bytes.
  stbi_write_png_to_func(&AppendBytes, &out, width, height, 4, pixels.data(), width * 4);
  return out;
}

namespace fs = std::filesystem;
using Orvanta::MenuElementItemDataModel;
using Orvanta::MenuItemMeshView;
using Orvanta::MenuUtility;
using Orvanta::SceneMenuDataModel;
using Status = Orvanta::MenuItemViewBase::MenuMediaItemStatus;
using Layout = MenuItemMeshView::ActionLayout;
using Orvanta::Tools::Fault;
using ZemkoLib::LocalizeReader;

// Fixture for the mesh item tests. Bind ties an item to a catalogue scene and records what the
// item asks to play in plays, so a test can drive the buttons and compare scene id and streaming
// flag without opening a scene.
class MenuItems : public MenuCatalogueFixture {
 protected:
  MenuItemMeshView* NewItem() {
    Engine::GameObject* go = Orvanta::MenuTemplates::MeshItem()->Instantiate(nullptr);
    return go->GetComponent<MenuItemMeshView>();
  }
  // Binds an item to the scene as a menu does: the newest version while online.
  MenuItemMeshView* Bind(int sceneId, MenuItemMeshView* item = nullptr) {
    // A test may pass in an item it has used before, to check that binding again replaces the
    // earlier state; without one a new item is made from the template.
    if (!item) item = NewItem();
    MenuElementItemDataModel entry(sceneId, "Scene " + std::to_string(sceneId));
    entry.subtitle = "sub";
    auto scene = catalogue->GetSceneData(sceneId, !data().offlineMode);
    // Online this falls back to the other version when the first lookup finds nothing. Offline the
    // first lookup already passed false, so the answer stays the same and scene may still be null.
    if (!scene) scene = catalogue->GetSceneData(sceneId, false);
    // The callback captures the fixture, so an item must not start a play after the test's fixture
    // is gone.
    item->SetView(entry, scene, [this](int id, bool streaming) { plays.emplace_back(id, streaming); });
    // The status is worked out for the bound scene, so SetView has to come first.
    item->InitializeStatus();
    return item;
  }
  // Steps the host until the item has the status and gives false if the limit is reached first.
  // Callers wrap it in ASSERT_TRUE, so the checks after it don't run on an item that is still on
  // its way.
  bool StepUntilStatus(MenuItemMeshView* item, Status status) {
    return world.host.StepUntil([&] { return item->currentStatus() == status; }, 20000);
  }
  static bool Active(const Engine::Ref<Engine::GameObject>& go) { return go.Get() && go->activeSelf(); }
  static std::string Text(const Engine::Ref<Engine::TextMesh>& label) { return label.Get() ? label->text : "<none>"; }

  std::vector<std::pair<int, bool>> plays;
};

// What each status shows: groups, the action layout and the action labels.
struct ShownCase {
  Status status;
  bool loading, downloading, size, del;
  Layout layout;
  // A null label means that the action group on that side must be hidden. Otherwise it is a
  // localization key, not the text itself.
  const char* left;
  const char* right;
};

// Checks one whole row of the status table, hidden groups included, so a group left over from the
// previous status is caught too. The status number goes into each message, because failures are
// reported at these shared lines and not at the caller's.
void ExpectShows(MenuItemMeshView* item, const ShownCase& c) {
  const std::string what = "status " + std::to_string(static_cast<int>(c.status));
  EXPECT_EQ(item->currentStatus(), c.status) << what;
  EXPECT_EQ(item->loadingGroup->activeSelf(), c.loading) << what;
  EXPECT_EQ(item->downloadingGroup->activeSelf(), c.downloading) << what;
  EXPECT_EQ(item->sizeGroup->activeSelf(), c.size) << what;
  EXPECT_EQ(item->deleteGroup->activeSelf(), c.del) << what;
  EXPECT_EQ(item->actionLayout(), c.layout) << what;
  EXPECT_EQ(item->actionGroupLeft->activeSelf(), c.left != nullptr) << what;
  EXPECT_EQ(item->actionGroupRight->activeSelf(), c.right != nullptr) << what;
  // Both sides go through the localization reader, so the check doesn't depend on the wording or
  // the language of the texts.
  if (c.left) EXPECT_EQ(item->actionTextLeft->text, LocalizeReader::GetString(c.left)) << what;
  if (c.right) EXPECT_EQ(item->actionTextRight->text, LocalizeReader::GetString(c.right)) << what;
}

TEST_F(MenuItems, NotDownloadedSceneIsSizedThenDownloadsWithProgressIntoTheCatalogue) {
  // The two files of scene 1 come to 3145728 + 5000 + 400000 = 3550728 bytes, about 3.39 MB. The
  // expected size is 3, so the fraction is cut off.
  Serve(1, 3 * 1048576 + 5000);
  Serve(2, 400000);
  Merge({.scenes = {{1, {1, 2}}}});
  data().hubSetting->showDelete = true;
  // With streaming off a scene that isn't downloaded has no left action, which gives the rightOnly
  // layout. With streaming on the same status has two buttons, as the binding test below shows.
  data().userSettingData->SetEnableStreaming(false);
  MenuItemMeshView* item = Bind(1);
  // No frame is stepped between Bind and these checks, so status, size and texts must be in place
  // as soon as the item is bound.
  ExpectShows(item, {Status::NotDownloaded, false, false, true, false, Layout::rightOnly, nullptr, "Menu_Download"});
  EXPECT_EQ(item->totalFileSizeMB(), 3);
  EXPECT_EQ(Text(item->sizeText), "3 MB");
  EXPECT_EQ(item->gameObject()->name, "Scene 1");
  EXPECT_EQ(Text(item->titleText), "Scene 1");
  EXPECT_EQ(Text(item->descriptionText), "sub");
  EXPECT_EQ(Text(item->cancelText), LocalizeReader::GetString("Cancel"));
  // The right button sits alone in the centre.
  EXPECT_EQ(item->actionGroupRight->transform()->localPosition(), item->centerPosGO->transform()->localPosition());

  item->actionButtonRight->Confirm();  // download
  // The change to Downloading is expected within the button call itself. Both action groups go
  // away, so a second download can't be started from them.
  ExpectShows(item, {Status::Downloading, true, true, true, false, Layout::none, nullptr, nullptr});
  EXPECT_EQ(Text(item->percentText), "0%");
  std::vector<std::string> sizeTexts;
  ASSERT_TRUE(world.host.StepUntil(
      [&] {
        // The condition doubles as a sampler: it notes the size text each time it is evaluated.
        // Samples are taken only while downloading, because the text belongs to another status
        // afterwards.
        if (item->currentStatus() == Status::Downloading) sizeTexts.push_back(Text(item->sizeText));
        return item->currentStatus() != Status::Downloading;
      },
      20000));
  ExpectShows(item, {Status::Downloaded, false, false, false, true, Layout::leftOnly, "Menu_Play", nullptr});
  EXPECT_EQ(item->actionGroupLeft->transform()->localPosition(), item->centerPosGO->transform()->localPosition());
  // The progress texts count up to the total.
  std::erase(sizeTexts, std::string());
  // Without this check the loop below would pass on an empty list, even if no progress text had
  // ever been shown.
  ASSERT_FALSE(sizeTexts.empty());
  for (const std::string& text : sizeTexts) EXPECT_TRUE(text.ends_with(" / 3 MB")) << text;
  EXPECT_TRUE(fs::exists(ContentFile(1)));
  // The second file of the scene must arrive as well, at its full length; the first one alone
  // doesn't make the scene complete.
  EXPECT_EQ(fs::file_size(ContentFile(2)), 400000u);
  EXPECT_TRUE(catalogue->GetSceneData(1, false)->userDownloaded);
  EXPECT_FALSE(item->downloadWatcherRunning());
}

TEST_F(MenuItems, ProgressFillsTheBarFromTheLeftWithWholePercentAndTruncatedMegabytes) {
  Serve(1, 3 * 1048576);
  Serve(2, 1000);
  Merge({.scenes = {{1, {1}}, {2, {2}}}});
  MenuItemMeshView* item = Bind(1);
  ASSERT_EQ(item->totalFileSizeMB(), 3);
  const float W = item->progressBarBottom->quadSize.x;
  struct ProgressCase {
    int percent;
    const char* percentText;
    const char* sizeText;
  };
  // Both texts cut off fractions. With a total of 3 MB, 42 percent is 1.26 and 50 percent is 1.5,
  // and both show as 1; 3 appears at 100 percent.
  for (const ProgressCase& c : {ProgressCase{0, "0%", "0 / 3 MB"},
                                {42, "42%", "1 / 3 MB"},
                                {50, "50%", "1 / 3 MB"},
                                {100, "100%", "3 / 3 MB"}}) {
    item->SetDownloadProgress(c.percent);
    EXPECT_EQ(Text(item->percentText), c.percentText);
    EXPECT_EQ(Text(item->sizeText), c.sizeText);
    const float w = W * 0.01f * static_cast<float>(c.percent);
    EXPECT_NEAR(item->progressBarTop->quadSize.x, w, 1e-5f);
    // The filled part's left end stays at the track's left end.
    const float left = item->progressBarTop->transform()->localPosition().x - w / 2.f;
    // A quad's position is its centre, so half the width is taken off to find its left end. At 50
    // percent the filled part is W / 2 wide and its centre must sit W / 4 left of the track's
    // centre.
    EXPECT_NEAR(left, item->progressBarBottom->transform()->localPosition().x - W / 2.f, 1e-5f) << c.percent;
  }
  // Below 1 MB counts and shows as 1 MB; a failed query shows no size.
  MenuItemMeshView* small = Bind(2);
  EXPECT_EQ(small->totalFileSizeMB(), 1);
  EXPECT_EQ(Text(small->sizeText), "1 MB");
  // -1 stands for an unknown size. It has to blank the label, and later progress must not bring
  // back a text such as "0 / -1 MB".
  small->SetFullFileSize(-1);
  EXPECT_EQ(small->totalFileSizeMB(), -1);
  EXPECT_EQ(Text(small->sizeText), "");
  small->SetDownloadProgress(50);
  EXPECT_EQ(Text(small->sizeText), "");
}

TEST_F(MenuItems, StatusOnBindingFollowsTheCatalogueOnlineAndOffline) {
  Serve(1, 2000);
  Serve(2, 2000);
  Serve(3, 2000);
  Merge({.scenes = {{1, {1}}, {2, {2}}, {3, {3}}}});
  // Scenes 1 and 2 are downloaded before the second Merge, so that the device holds the older
  // version of scene 2 when the newer one arrives.
  DownloadDirectly(1);
  DownloadDirectly(2);
  data().hubSetting->showDelete = true;
  data().userSettingData->SetEnableStreaming(true);
  // Scene 2 gets a newer version that needs one more file; scene 3 was never downloaded.
  Serve(4, 2000);
  Merge({.scenes = {{1, {1}}, {2, {2, 4}}, {3, {3}}}});
  // Makes sure the catalogue sees the update at all; otherwise the NeedUpdate row below would fail
  // for a reason outside the item.
  ASSERT_TRUE(catalogue->HasSceneUpdate(2));

  MenuItemMeshView* downloaded = Bind(1);
  ExpectShows(downloaded, {Status::Downloaded, false, false, false, true, Layout::leftOnly, "Menu_Play", nullptr});
  MenuItemMeshView* update = Bind(2);
  // The older copy stays playable, so Play is offered beside Update and the two buttons take the
  // left and right places instead of the centre.
  ExpectShows(update, {Status::NeedUpdate, false, false, false, true, Layout::half, "Menu_Play", "Menu_Update"});
  EXPECT_EQ(update->actionGroupLeft->transform()->localPosition(), update->leftPosGO->transform()->localPosition());
  EXPECT_EQ(update->actionGroupRight->transform()->localPosition(), update->rightPosGO->transform()->localPosition());
  MenuItemMeshView* streamable = Bind(3);
  ExpectShows(streamable,
              {Status::NotDownloaded, false, false, true, false, Layout::half, "Menu_Streaming", "Menu_Download"});
  // The left button serves both ways of playing. On a scene that isn't downloaded it passes true
  // for streaming, while the cool-down test gets false for a downloaded one.
  streamable->actionButtonLeft->Confirm();
  EXPECT_EQ(plays, (std::vector<std::pair<int, bool>>{{3, true}}));

  // Offline: an update is not offered and a scene not on the device stays unprepared.
  data().SwitchToOfflineMode();
  // Offline, Bind asks for the scene with false instead of true, so the item is judged by the
  // version on the device, which is complete.
  ExpectShows(Bind(2), {Status::Downloaded, false, false, false, true, Layout::leftOnly, "Menu_Play", nullptr});
  ExpectShows(Bind(3), {Status::NotPrepared, true, false, false, false, Layout::none, nullptr, nullptr});
  // Without the project's delete switch no delete button is offered.
  data().hubSetting->showDelete = false;
  ExpectShows(Bind(1), {Status::Downloaded, false, false, false, false, Layout::leftOnly, "Menu_Play", nullptr});
}

TEST_F(MenuItems, FailedSizeQueryMarksASceneThatCannotPlayNotValidAndReportsIt) {
  // Scene 2 has no media, so there is no size to find and nothing to play. That is what separates
  // NotValid from NotDownloaded.
  Merge({.scenes = {{2, {}}}});
  // The capture has to exist before Bind, because the error is logged while the item is being
  // bound.
  LogCapture log;
  MenuItemMeshView* invalid = Bind(2);
  ExpectShows(invalid, {Status::NotValid, false, false, false, false, Layout::none, nullptr, nullptr});
  EXPECT_EQ(invalid->totalFileSizeMB(), -1);
  EXPECT_EQ(Text(invalid->sizeText), "");
  EXPECT_EQ(log.Count(Engine::LogType::Error, "MenuMediaItem scene id=2\r\nMsg="), 1);
}

TEST_F(MenuItems, ItemTakesOverADownloadAlreadyRunningAndCancelGoesBackToNotDownloaded) {
  Serve(1, 200000);
  Merge({.scenes = {{1, {1}}}});
  // The stall holds the transfer open, so the download is certain to be running when the item is
  // bound and again when it is cancelled.
  server->InjectFault("/media/m1", Fault::Stall());
  // Started on the catalogue directly, with no item involved. The item has to find out about the
  // download from the catalogue while it is being bound.
  catalogue->DownloadScene(1, nullptr, nullptr);
  LogCapture log;
  MenuItemMeshView* item = Bind(1);
  EXPECT_EQ(item->currentStatus(), Status::Downloading);
  EXPECT_TRUE(item->downloadWatcherRunning());
  EXPECT_EQ(log.Count(Engine::LogType::Log, "MenuMediaItem.RefreshStatus() DownloadingMark detected, continue download id=1"),
            1);
  world.host.Step(5);
  EXPECT_EQ(item->currentStatus(), Status::Downloading);

  item->cancelDownloadButton->Confirm();
  // Cancel is expected to work at once: catalogue, watcher and status are all checked before
  // another frame runs.
  EXPECT_FALSE(catalogue->IsSceneDownloading(1, false));
  EXPECT_FALSE(item->downloadWatcherRunning());
  EXPECT_EQ(item->currentStatus(), Status::NotDownloaded);
  // A few more frames give a late answer from the cancelled transfer the chance to show up; it
  // must not change the status.
  world.host.Step(5);
  EXPECT_EQ(item->currentStatus(), Status::NotDownloaded);
  EXPECT_FALSE(fs::exists(ContentFile(1)));
  EXPECT_FALSE(catalogue->GetSceneData(1, false)->userDownloaded);
}

TEST_F(MenuItems, FailedDownloadIsReportedAndTheWatcherFallsBackToNotDownloaded) {
  Serve(1, 2000);
  Merge({.scenes = {{1, {1}}}});
  server->InjectFault("/media/m1", Fault::Status(404));
  LogCapture log;
  MenuItemMeshView* item = Bind(1);
  item->OnDownloadButtonClicked();
  ASSERT_TRUE(StepUntilStatus(item, Status::NotDownloaded));
  // At least one report is asked for rather than an exact number, so the test doesn't fix how many
  // messages a failed download writes.
  EXPECT_GE(log.Count(Engine::LogType::Error, "MenuMediaItem scene id=1"), 1);
  EXPECT_FALSE(catalogue->IsScenePlayable(*catalogue->GetSceneData(1, false), false));
}

TEST_F(MenuItems, DeleteOnlineOffersTheDownloadAgainAndOfflineAsksToLeaveTheMenu) {
  Serve(1, 2000);
  Serve(2, 2000);
  Merge({.scenes = {{1, {1}}, {2, {2}}}});
  DownloadDirectly(1);
  DownloadDirectly(2);
  data().hubSetting->showDelete = true;
  data().userSettingData->SetEnableStreaming(false);

  MenuItemMeshView* online = Bind(1);
  int recycleRequests = 0;
  // Online the scene can be downloaded again, so the item stays in the menu and this counter must
  // remain 0.
  online->recycleRequestEvent.Subscribe([&](Orvanta::MenuItemViewBase*) { ++recycleRequests; });
  online->deleteButton->OnInteractConfirmed();
  ExpectShows(online, {Status::NotDownloaded, false, false, true, false, Layout::rightOnly, nullptr, "Menu_Download"});
  EXPECT_EQ(recycleRequests, 0);
  // The status changes at once, but the file operations may still be pending. The frames and the
  // Flush let them finish before the disk is looked at.
  world.host.Step(2);
  ZemkoLib::FileManager::Flush();
  EXPECT_FALSE(fs::exists(ContentFile(1)));
  ASSERT_TRUE(catalogue->GetSceneData(1, false));  // the record stays
  EXPECT_FALSE(catalogue->GetSceneData(1, false)->userDownloaded);

  data().SwitchToOfflineMode();
  MenuItemMeshView* offline = Bind(2);
  std::vector<Orvanta::MenuItemViewBase*> requests;
  offline->recycleRequestEvent.Subscribe([&](Orvanta::MenuItemViewBase* item) { requests.push_back(item); });
  offline->DeleteSceneClicked();
  // Offline the deleted scene can't be fetched again, so the item asks its owner to take it away:
  // exactly one request, carrying the item itself.
  EXPECT_EQ(requests, std::vector<Orvanta::MenuItemViewBase*>{offline});
  EXPECT_FALSE(catalogue->GetSceneData(2, false)->userDownloaded);
}

TEST_F(MenuItems, SecondPlayWithinThirtyFramesDoesNothing) {
  Serve(1, 2000);
  Merge({.scenes = {{1, {1}}}});
  DownloadDirectly(1);
  MenuItemMeshView* item = Bind(1);
  ASSERT_EQ(item->currentStatus(), Status::Downloaded);
  item->actionButtonLeft->Confirm();
  // The second press comes 29 frames after the first and must be ignored. One more frame makes 30
  // and ends the cool-down, which also shows that the ignored press doesn't start the count again.
  world.host.Step(29);
  item->actionButtonLeft->Confirm();
  EXPECT_EQ(plays.size(), 1u);
  world.host.Step(1);
  EXPECT_FALSE(item->playActionCooldown());
  item->OnPlayButtonClicked();
  EXPECT_EQ(plays, (std::vector<std::pair<int, bool>>{{1, false}, {1, false}}));
}

TEST_F(MenuItems, RecycledItemStopsWatchingWhileTheDownloadRunsOnForTheNextItem) {
  Serve(1, 200000);
  Merge({.scenes = {{1, {1}}}});
  // The delay applies to one request and keeps the download running long enough for the item to be
  // recycled and bound again; the transfer then completes normally.
  server->InjectFault("/media/m1", Fault::Delay(std::chrono::milliseconds(200)).Times(1));
  MenuItemMeshView* first = Bind(1);
  first->OnDownloadButtonClicked();
  world.host.Step(2);
  // ResetValue before the off and on switch copies what happens to a pooled item. It forgets the
  // scene, so enabling the object has nothing to resume, while the catalogue carries on with the
  // download.
  first->ResetValue();
  first->gameObject()->SetActive(false);
  first->gameObject()->SetActive(true);  // a pooled item enabled again resumes nothing
  EXPECT_FALSE(first->downloadWatcherRunning());
  EXPECT_EQ(first->currentStatus(), Status::NotPrepared);
  EXPECT_TRUE(catalogue->IsSceneDownloading(1, false));

  // The same object is bound again and must pick up the running download, just as a new item
  // would.
  MenuItemMeshView* next = Bind(1, first);
  EXPECT_EQ(next->currentStatus(), Status::Downloading);
  ASSERT_TRUE(StepUntilStatus(next, Status::Downloaded));
  EXPECT_TRUE(fs::exists(ContentFile(1)));
}

TEST_F(MenuItems, HiddenItemResumesItsWatcherWhenShownAgain) {
  Serve(1, 200000);
  Merge({.scenes = {{1, {1}}}});
  server->InjectFault("/media/m1", Fault::Delay(std::chrono::milliseconds(200)).Times(1));
  MenuItemMeshView* item = Bind(1);
  item->OnDownloadButtonClicked();
  // Hidden without ResetValue, so the item keeps its scene and its Downloading status. That is the
  // difference from the recycled item above, and the reason the watcher comes back when it is
  // shown.
  item->gameObject()->SetActive(false);
  EXPECT_FALSE(item->downloadWatcherRunning());
  item->gameObject()->SetActive(true);
  EXPECT_TRUE(item->downloadWatcherRunning());
  ASSERT_TRUE(StepUntilStatus(item, Status::Downloaded));
}

TEST_F(MenuItems, CoverComesFromTheThumbRecordAndFillsTheSixteenByNineQuad) {
  Serve(1, 2000);
  Merge({.scenes = {{1, {1}}}});
  // The stream is a temporary, so the file is closed at the end of this statement and is complete
  // before the server is asked for it.
  std::ofstream(world.Path("server/media/cover.png"), std::ios::binary) << MakePng(40, 10, 0xff0000ffu);
  Orvanta::MediaSourceData cover(50, Orvanta::MediaSourceType::image, "cover.png", Orvanta::MediaViewType::sphere,
                                 Orvanta::MediaStereoType::none);
  cover.urls[Orvanta::MediaQualityType::thumb] = server->Url("/media/cover.png");
  // The record must be in the catalogue before SetView, since the menu entry refers to the cover
  // only by its id, 50.
  catalogue->AddMediaSourceData(cover);

  MenuItemMeshView* item = NewItem();
  MenuElementItemDataModel entry(1, "Covered");
  entry.coverImageMediaId = 50;
  item->SetView(entry, catalogue->GetSceneData(1, false), nullptr);
  // Until the picture has arrived the item reports that it isn't ready and shows the dark shade in
  // place of a texture.
  EXPECT_FALSE(item->isReadyToShow());
  EXPECT_EQ(item->imageRenderController->targetColor(), Orvanta::DefaultMediaAssetContainer::colorDarkShade());
  ASSERT_TRUE(world.host.StepUntil([&] { return item->isReadyToShow(); }, 20000));
  Orvanta::RendererController* rc = item->imageRenderController.Get();
  ASSERT_TRUE(rc->targetTexture);
  EXPECT_EQ(rc->targetTexture->width(), 40);
  EXPECT_EQ(rc->targetColor(), Engine::Color::white());
  const Engine::Vector2 scale =
      ZemkoLib::ZemkoLibUtility::ScaleContainerToTargetAspectRatio(16.f / 9.f, 4.f, ZemkoLib::ScreenMatchMode::Expand);
  // The picture is 40 by 10, an aspect ratio of 4, on a 16:9 quad. The texture scale must match
  // the utility's Expand result for those two ratios.
  EXPECT_EQ(rc->textureScale, scale);

  // Rebound without a cover: the dark shade again, ready at once.
  item->SetView(MenuElementItemDataModel(1, "Plain"), catalogue->GetSceneData(1, false), nullptr);
  EXPECT_TRUE(item->isReadyToShow());
  EXPECT_EQ(rc->targetColor(), Orvanta::DefaultMediaAssetContainer::colorDarkShade());
  EXPECT_FALSE(rc->targetTexture);
}

// ---- the canvas item

class CanvasMenuItems : public MenuItems {
 protected:
  // Does for the canvas item what Bind does for the mesh item, with the same version lookup and
  // the same plays list, but makes a new item on each call.
  Orvanta::MenuMediaItemUIView* BindUI(int sceneId) {
    auto* item = Orvanta::MenuTemplates::UIItem()->Instantiate(nullptr)->GetComponent<Orvanta::MenuMediaItemUIView>();
    auto scene = catalogue->GetSceneData(sceneId, !data().offlineMode);
    if (!scene) scene = catalogue->GetSceneData(sceneId, false);
    item->SetView(MenuElementItemDataModel(sceneId, "Scene " + std::to_string(sceneId)), scene,
                  [this](int id, bool streaming) {
                    plays.emplace_back(id, streaming);
                  });
    item->InitializeStatus();
    return item;
  }
  static bool On(const Engine::Ref<Engine::GameObject>& go) { return go.Get() && go->activeSelf(); }
};

TEST_F(CanvasMenuItems, GroupsFollowTheStatusTable) {
  Serve(1, 3 * 1048576);
  Serve(2, 2000);
  Serve(3, 2000);
  Merge({.scenes = {{1, {1}}, {2, {2}}, {3, {}}}});
  DownloadDirectly(2);
  data().hubSetting->showDelete = true;
  data().userSettingData->SetEnableStreaming(false);
  struct Row {
    Orvanta::MenuMediaItemUIView* item;
    Status status;
    bool size, playReady, downloadReady, downloading, loading, sizeText, del;
  };
  auto* notDownloaded = BindUI(1);
  auto* downloaded = BindUI(2);
  auto* invalid = BindUI(3);
  // One row per item, in the order of the fields of Row. All three items are bound before the
  // checks, so one item's status must not leak into another's groups.
  for (const Row& r : {Row{notDownloaded, Status::NotDownloaded, true, false, true, false, false, false, false},
                       Row{downloaded, Status::Downloaded, false, true, false, false, false, false, true},
                       Row{invalid, Status::NotValid, false, false, false, false, false, false, false}}) {
    const std::string what = "status " + std::to_string(static_cast<int>(r.status));
    EXPECT_EQ(r.item->currentStatus(), r.status) << what;
    EXPECT_EQ(On(r.item->fileSizeGroup), r.size) << what;
    EXPECT_EQ(On(r.item->playReadyGroup), r.playReady) << what;
    EXPECT_EQ(On(r.item->downloadReadyGroup), r.downloadReady) << what;
    EXPECT_EQ(On(r.item->downloadingGroup), r.downloading) << what;
    EXPECT_EQ(On(r.item->loadingGroup), r.loading) << what;
    EXPECT_EQ(r.item->downloadedDataSizeText->enabled(), r.sizeText) << what;
    EXPECT_EQ(On(r.item->deleteGroup), r.del) << what;
  }
  EXPECT_EQ(notDownloaded->downloadButtonText->text, LocalizeReader::GetString("Menu_Download"));
  EXPECT_EQ(notDownloaded->totalDataSizeText->text, "3 MB");
  EXPECT_FALSE(notDownloaded->streamingButtonGO->activeSelf());  // streaming not allowed

  // Downloading: the progress texts and the bar's right anchor.
  server->InjectFault("/media/m1", Fault::Stall());
  notDownloaded->downloadButton->Press();
  EXPECT_EQ(notDownloaded->currentStatus(), Status::Downloading);
  EXPECT_TRUE(On(notDownloaded->downloadingGroup) && On(notDownloaded->loadingGroup));
  EXPECT_TRUE(notDownloaded->downloadedDataSizeText->enabled());
  // The transfer is stalled, so the progress is set by hand and the texts can be checked against
  // exact values.
  notDownloaded->SetDownloadProgress(50);
  EXPECT_EQ(notDownloaded->percentText->text, "50%");
  // Half of 3 MB is 1.5 and shows as 1. The text ends after the slash because the canvas item
  // keeps the total in a label of its own, totalDataSizeText.
  EXPECT_EQ(notDownloaded->downloadedDataSizeText->text, "1 / ");
  EXPECT_EQ(notDownloaded->progressBarPercent->anchorMax, Engine::Vector2(0.5f, 1.f));
  notDownloaded->cancalLoadButton->Press();
  EXPECT_EQ(notDownloaded->currentStatus(), Status::NotDownloaded);

  // Play: the button rests for 30 frames and a second play does nothing meanwhile.
  downloaded->playButton->Press();
  EXPECT_FALSE(downloaded->playButton->interactable());
  // Calls the handler directly, past the disabled button, to show that the handler keeps its own
  // guard against a second play.
  downloaded->OnPlayButtonClicked();
  EXPECT_EQ(plays.size(), 1u);
  world.host.Step(30);
  EXPECT_TRUE(downloaded->playButton->interactable());
}

TEST_F(CanvasMenuItems, WithoutTheDeleteSwitchTheDeleteGroupIsGoneAndStreamingShowsWhenAllowed) {
  Serve(1, 2000);
  Merge({.scenes = {{1, {1}}}});
  DownloadDirectly(1);
  data().hubSetting->showDelete = false;
  data().userSettingData->SetEnableStreaming(true);
  auto* item = BindUI(1);
  // One frame is let through before the check, so that the removal of the group has taken effect.
  world.host.Step();
  EXPECT_FALSE(item->deleteGroup);
  EXPECT_EQ(item->currentStatus(), Status::Downloaded);  // no delete group to show, nothing fails
  auto* other = BindUI(1);
  EXPECT_TRUE(other->streamingButtonGO->activeSelf());
}

// ---- list shaping and availability

class MenuLists : public MenuCatalogueFixture {
 protected:
  static SceneMenuDataModel Menu(const std::vector<int>& ids) {
    SceneMenuDataModel menu;
    for (const int id : ids) menu.richMenuArray.emplace_back(id, "t" + std::to_string(id));
    return menu;
  }
  static std::vector<int> Ids(const std::vector<MenuElementItemDataModel>& list) {
    std::vector<int> ids;
    for (const auto& entry : list) ids.push_back(entry.targetSceneEntry.targetSceneId);
    return ids;
  }
  // Writes to the catalogue's own record, so the count outlives a single case. The scene must
  // exist in the catalogue, as the pointer isn't checked.
  void Watch(int sceneId) { catalogue->GetSceneData(sceneId, false)->watchCount = 1; }
};

TEST_F(MenuLists, HideWatchedRandomAndMaximumShapeTheListInThatOrder) {
  Merge({.scenes = {{1, {}}, {2, {}}, {3, {}}, {4, {}}, {5, {}}}});
  struct ShapeCase {
    std::vector<int> entries;
    std::vector<int> watched;
    bool hideWatched;
    int maxEntry;
    std::vector<int> expected;
  };
  // Each row gives entries, watched scenes, the hide switch, the maximum and the expected ids. A
  // maximum of 0 or -1 means no limit. The third row proves the order: hiding 2 first leaves 1, 3,
  // 4, 5, which is cut to 1, 3; cutting first would leave just 1.
  const std::vector<ShapeCase> cases = {
      {{1, 2, 3}, {1, 2, 3}, true, 0, {}},
      {{1, 2, 3, 4, 5}, {4, 5}, true, 0, {1, 2, 3}},
      {{1, 2, 3, 4, 5}, {2}, true, 2, {1, 3}},
      {{1, 2, 3}, {2}, false, 0, {1, 2, 3}},
      {{1, 2, 3}, {}, false, -1, {1, 2, 3}},
      {{1, 2, 3}, {}, false, 3, {1, 2, 3}},
      {{1, 2, 3, 9}, {}, true, 0, {1, 2, 3, 9}},  // an unknown scene is not "watched"
  };
  for (const ShapeCase& c : cases) {
    // The cases share one catalogue, so the watch counts of the previous case are cleared first.
    for (const auto& [id, scene] : catalogue->sceneDataDict()) scene->watchCount = 0;
    for (const int id : c.watched) Watch(id);
    SceneMenuDataModel menu = Menu(c.entries);
    menu.menuHideWatched = c.hideWatched;
    menu.menuMaxEntry = c.maxEntry;
    std::vector<MenuElementItemDataModel> list = menu.richMenuArray;
    // The list is shaped in place, while menu supplies the settings; hence the fresh copy for each
    // case.
    MenuUtility::ProcessMenuList(list, menu);
    EXPECT_EQ(Ids(list), c.expected) << "max " << c.maxEntry;
  }
}

TEST_F(MenuLists, RandomOrderKeepsTheEntriesAndTheMaximumTakesTheFirstAfterShuffling) {
  Merge({.scenes = {{1, {}}}});
  SceneMenuDataModel menu = Menu({1, 2, 3, 4, 5, 6, 7, 8});
  menu.isMenuRandom = true;
  LogCapture log;
  bool orderChanged = false;
  // A shuffle may by chance return the original order, 1 time in 40320 for eight entries if all
  // orders are equally likely. Up to 20 tries keep that from failing the test.
  for (int run = 0; run < 20 && !orderChanged; ++run) {
    std::vector<MenuElementItemDataModel> list = menu.richMenuArray;
    MenuUtility::ProcessMenuList(list, menu);
    std::vector<int> ids = Ids(list);
    orderChanged = ids != std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8};
    // Sorting takes the order out of the comparison, so this checks that the shuffle neither loses
    // nor doubles an entry.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  }
  EXPECT_TRUE(orderChanged);
  EXPECT_GE(log.Count(Engine::LogType::Log, "MenuUtility.SortMenuItem(): randomize menu enabled."), 1);

  menu.menuMaxEntry = 3;
  std::vector<MenuElementItemDataModel> list = menu.richMenuArray;
  MenuUtility::ProcessMenuList(list, menu);
  // Which three entries remain is left to chance, so only their number can be checked.
  EXPECT_EQ(list.size(), 3u);
  // An empty menu is left alone, whatever the caller's list holds.
  SceneMenuDataModel empty;
  // The list still holds three entries from above, so a maximum of 1 would visibly shorten it if
  // it were applied.
  empty.menuMaxEntry = 1;
  MenuUtility::ProcessMenuList(list, empty);
  EXPECT_EQ(list.size(), 3u);
}

TEST_F(MenuLists, AvailabilityOnlineOfflineAndForMissingScenes) {
  Serve(1, 2000);
  Serve(2, 2000);
  Merge({.scenes = {{1, {1}}, {2, {2}}, {3, {}}}});
  DownloadDirectly(1);
  DownloadDirectly(2);
  // Only the mark is cleared; the files stay on the device. This separates being playable from
  // having been downloaded by the user.
  catalogue->GetSceneData(2, false)->userDownloaded = false;  // playable, not chosen by the user
  EXPECT_FALSE(MenuUtility::IsMenuItemAvailable(nullptr));
  EXPECT_TRUE(MenuUtility::IsMenuItemAvailable(catalogue->GetSceneData(1, false).get()));
  EXPECT_TRUE(MenuUtility::IsMenuItemAvailable(catalogue->GetSceneData(2, false).get()));
  // Online even a scene without media counts as available; the list rule asks for a scene record
  // and leaves the closer check to the item's status.
  EXPECT_TRUE(MenuUtility::IsMenuItemAvailable(catalogue->GetSceneData(3, false).get()));
  data().SwitchToOfflineMode();
  EXPECT_TRUE(MenuUtility::IsMenuItemAvailable(catalogue->GetSceneData(1, false).get()));
  // Offline the user's mark decides: scene 2 has its files but no mark and is left out, while
  // scene 1 with its mark stays.
  EXPECT_FALSE(MenuUtility::IsMenuItemAvailable(catalogue->GetSceneData(2, false).get()));
  EXPECT_FALSE(MenuUtility::IsMenuItemAvailable(catalogue->GetSceneData(3, false).get()));
}

}  // namespace
}  // namespace OrvantaTest
