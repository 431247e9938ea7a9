// End to end on the content server: a scripted user opens the start scene, follows its scene link,
// opens the next scene's menu, downloads a scene from it, plays it and returns with Back; the
// catalogue's files are checked on disk. The same road with the server gone during the download
// ends offline with nothing lost. The test's engine scene plays the part of the media scene: it
// builds the selected scene's hotspots from its records through the element table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "appstate/NavigationManager.hpp"
#include "engine/SceneManager.hpp"
#include "foundation/net/FileDownloader.hpp"
#include "foundation/pool/ObjectPoolSystem.hpp"
#include "hotspots/links/LinkHotspots.hpp"
#include "hotspots/links/LinkTemplates.hpp"
#include "hotspots/menu/Hotspot_MenuMeshManager.hpp"
#include "hotspots/menu/MenuMeshViews.hpp"
#include "hotspots/menu/MenuTemplates.hpp"
#include "scenes/elements/InteractiveTriggers.hpp"
#include "scenes/elements/MIDefineObject.hpp"
#include "tests/hotspots/HotspotTestSupport.hpp"
#include "tests/hotspots/MenuTestSupport.hpp"
#include "tools/content-server/Fault.hpp"

namespace OrvantaTest {
namespace {

namespace fs = std::filesystem;
using namespace Orvanta;
using Status = MenuItemViewBase::MenuMediaItemStatus;
using Orvanta::Tools::Fault;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class MenuEndToEnd : public MenuCatalogueFixture {
 protected:
  void SetUp() override {
    MenuCatalogueFixture::SetUp();
    Engine::DontDestroyOnLoad(AppManager::instance()->gameObject());
    auto* pool = Engine::GameObject::Create("Pool");
    Engine::DontDestroyOnLoad(pool);
    ZemkoLib::ObjectPoolSystem::SetPoolingParent(pool->transform());
    LinkTemplates::Install();
    MenuTemplates::Install();
    // The media scene's part: the selected scene's hotspots, shown.
    Engine::SceneManager::Register(NavigationManager::SCENE_IMAGE, [] {
      const DataContainer& d = DataContainer::instance();
      const auto scene = d.sceneDataManager()->GetSceneData(d.selectedSceneId, false);
      Engine::GameObject* root = Engine::GameObject::Create("MediaScene " + std::to_string(d.selectedSceneId));
      for (const MediaInteractionDataModel& record : scene->mediaInteractions) {
        MIElementBase* element = MIElementBase::InstantiateMIElement(
            MIDefineObject::Default().GetElementTemplate(record.miType), root->transform(), record);
        if (element) element->SetShow(true);
      }
    });
    // Scene 1 (start) links to 2; scene 2's menu offers 1, 3 and 4; 3 and 4 are only in the menu.
    Serve(1, 3000);
    Serve(2, 3000);
    Serve(3, 300000);
    Serve(4, 2 * 1048576);
    ConvertedRootDataModel doc = Doc();
    catalogue->SetNewSceneCollectionData(doc);
  }
  void TearDown() override {
    Engine::SceneManager::ResetForTests();
    MenuCatalogueFixture::TearDown();
  }
  ConvertedRootDataModel Doc() {
    DocShape shape{.scenes = {{1, {1}, {2}}, {2, {2}, {1}}, {3, {3}}, {4, {4}}}, .urlBase = server->Url("/media")};
    for (const auto& [id, size] : sizes) shape.sizes.try_emplace(id, size);
    ConvertedRootDataModel doc = MakeDoc(shape);
    HotspotData link;
    link.type = HotspotType::mediaLink;
    link.label = "Onwards";
    link.sceneEntry = {2, 0};
    doc.sceneDataList[0].mediaInteractions.push_back(HotspotTest::HotspotRecord(link));
    HotspotData menu;
    menu.type = HotspotType::menu;
    menu.label = "More scenes";
    MediaInteractionDataModel menuRecord = HotspotTest::HotspotRecord(menu);
    SceneMenuDataModel entries;
    for (const int id : {1, 3, 4}) entries.richMenuArray.emplace_back(id, "Scene " + std::to_string(id));
    menuRecord.miAdditionalData.insert_or_assign(HotspotConstant::PARAM_HOTSPOT_MENU, entries);
    doc.sceneDataList[1].mediaInteractions.push_back(menuRecord);
    return doc;
  }
  template <class T>
  T* Find() const {
    for (Engine::GameObject* root : {Engine::GameObject::Find("MediaScene 1"), Engine::GameObject::Find("MediaScene 2"),
                                     Engine::GameObject::Find("MediaScene 3")})
      if (root)
        if (T* t = root->GetComponentInChildren<T>()) return t;
    return nullptr;
  }
  bool StepUntilOpened(int sceneId) {
    return world.host.StepUntil(
        [&] {
          return Engine::GameObject::Find("MediaScene " + std::to_string(sceneId)) != nullptr &&
                 !Engine::SceneManager::isLoading();
        },
        600);
  }
  MenuItemMeshView* Item(int sceneId) const {
    auto* menu = Find<Hotspot_MenuMeshManager>();
    if (!menu || !menu->menuView) return nullptr;
    for (const auto& ref : menu->menuView->menuItemList)
      if (ref && ref->sceneObj() && ref->sceneObj()->id == sceneId) return dynamic_cast<MenuItemMeshView*>(ref.Get());
    return nullptr;
  }
  // From the start scene over the scene link into scene 2, whose menu is opened.
  Hotspot_MenuMeshManager* WalkToTheMenu() {
    DownloadDirectly(1);  // the start scene and its linked scene are on the device
    NavigationManager::StartLoadScene(1, false, 0, true, true, std::nullopt);
    EXPECT_TRUE(StepUntilOpened(1));
    auto* link = Find<Hotspot_SceneLinkMarkMesh>();
    EXPECT_TRUE(link && world.host.StepUntil([link] { return link->loaded(); }, 600));
    if (!link) return nullptr;
    link->triggerIcon->OnInteractConfirmed();  // the user confirms the marker
    EXPECT_TRUE(StepUntilOpened(2));
    auto* menu = Find<Hotspot_MenuMeshManager>();
    EXPECT_TRUE(menu && world.host.StepUntil([menu] { return menu->loaded(); }, 600));
    if (!menu) return nullptr;
    menu->triggerIcon->OnInteractConfirmed();
    world.host.Step(30);
    EXPECT_TRUE(menu->contentActivated());
    return menu;
  }
  std::vector<std::string> TempFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(world.Path("Projects/demo/Contents")))
      if (entry.path().string().ends_with(ZemkoLib::FileDownloader::TEMPFILE_SUFFIX)) names.push_back(entry.path().filename());
    return names;
  }
};

TEST_F(MenuEndToEnd, LinkMenuDownloadPlayAndBack) {
  data().userSettingData->SetEnableStreaming(false);
  Hotspot_MenuMeshManager* menu = WalkToTheMenu();
  ASSERT_TRUE(menu);
  EXPECT_EQ(data().selectedSceneId, 2);
  ASSERT_EQ(menu->menuView->menuCount(), 3);
  EXPECT_EQ(Item(1)->currentStatus(), Status::Downloaded);
  MenuItemMeshView* third = Item(3);
  ASSERT_TRUE(third);
  EXPECT_EQ(third->currentStatus(), Status::NotDownloaded);

  third->actionButtonRight->Confirm();  // download
  EXPECT_EQ(third->currentStatus(), Status::Downloading);
  ASSERT_TRUE(world.host.StepUntil([&] { return third->currentStatus() == Status::Downloaded; }, 20000));
  third->actionButtonLeft->Confirm();  // play
  ASSERT_TRUE(StepUntilOpened(3));
  EXPECT_EQ(data().selectedSceneId, 3);
  EXPECT_EQ(data().selectedSceneStartPosition, 0);

  NavigationManager::DoBackClick();
  ASSERT_TRUE(world.host.StepUntil([&] { return data().selectedSceneId == 2; }, 600));
  ASSERT_TRUE(StepUntilOpened(2));

  // The catalogue on disk: the downloaded file whole, the scene marked, the cache index.
  ZemkoLib::FileManager::Flush();
  const fs::path project = world.Path("Projects/demo");
  EXPECT_EQ(fs::file_size(ContentFile(3)), 300000u);
  EXPECT_TRUE(nlohmann::json::parse(ReadText(project / "SceneData/Scene_3_True.json")).at("userDownloaded"));
  EXPECT_FALSE(nlohmann::json::parse(ReadText(project / "SceneData/Scene_4_True.json")).at("userDownloaded"));
  const auto index = nlohmann::json::parse(ReadText(project / "CachedList.json"));
  EXPECT_TRUE(index.contains("3"));
  EXPECT_FALSE(index.contains("4"));
  EXPECT_TRUE(TempFiles().empty());
  EXPECT_FALSE(fs::exists(ContentFile(4)));
}

TEST_F(MenuEndToEnd, ServerGoneDuringTheDownloadEndsOfflineWithNothingLost) {
  data().userSettingData->SetEnableStreaming(false);
  server->InjectFault("/media/m4", Fault::Stall());
  Hotspot_MenuMeshManager* menu = WalkToTheMenu();
  ASSERT_TRUE(menu);
  MenuItemMeshView* fourth = Item(4);
  ASSERT_TRUE(fourth);
  fourth->OnDownloadButtonClicked();
  world.host.Step(10);
  ASSERT_EQ(fourth->currentStatus(), Status::Downloading);
  server->Stop();  // the server goes away mid-download
  ASSERT_TRUE(world.host.StepUntil([&] { return fourth->currentStatus() != Status::Downloading; }, 20000));
  EXPECT_EQ(fourth->currentStatus(), Status::NotDownloaded);
  EXPECT_FALSE(catalogue->IsScenePlayable(*catalogue->GetSceneData(4, false), false));

  // The app goes offline; the scene's menu is built again when the scene opens again.
  data().SwitchToOfflineMode();
  NavigationManager::StartLoadScene(1, false, 0, true, true, std::nullopt);
  ASSERT_TRUE(StepUntilOpened(1));
  NavigationManager::StartLoadScene(2, false, 0, true, true, std::nullopt);
  ASSERT_TRUE(StepUntilOpened(2));
  menu = Find<Hotspot_MenuMeshManager>();
  ASSERT_TRUE(menu && world.host.StepUntil([menu] { return menu->loaded(); }, 600));
  // Only what is on the device is offered: scene 1; scenes 3 and 4 are left out.
  ASSERT_EQ(menu->menuView->menuCount(), 1);
  EXPECT_EQ(menu->menuView->menuItemList[0]->sceneObj()->id, 1);
  EXPECT_EQ(menu->menuView->menuItemList[0]->currentStatus(), Status::Downloaded);

  // Nothing lost: the start scene's files and records, no half files.
  ZemkoLib::FileManager::Flush();
  EXPECT_EQ(fs::file_size(ContentFile(1)), 3000u);
  EXPECT_EQ(fs::file_size(ContentFile(2)), 3000u);
  EXPECT_TRUE(nlohmann::json::parse(ReadText(world.Path("Projects/demo/SceneData/Scene_1_True.json"))).at("userDownloaded"));
  EXPECT_TRUE(TempFiles().empty());
  EXPECT_FALSE(fs::exists(ContentFile(4)));
}

}  // namespace
}  // namespace OrvantaTest
