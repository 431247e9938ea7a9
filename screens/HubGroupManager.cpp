/*
 * Builds the grid of project buttons and handles their clicks. LoadHubs compares the saved library
 * with the copy it last built from; on a difference it destroys the old buttons and makes new
 * ones. Each button fetches its icon through the cache and raises its index when its ray target
 * confirms. That index is the project's position in the list, and OnEntryClicked hands it to
 * DataContainer before the prepare screen is opened. Icon and click callbacks hold an Engine::Ref
 * and test it, because the button or the list may be gone by then.
 */
#include "screens/HubGroupManager.hpp"

#include "appstate/DataContainer.hpp"
#include "appstate/NavigationManager.hpp"
#include "engine/Log.hpp"
#include "engine/SceneManager.hpp"
#include "engine/ui/RectTransform.hpp"
#include "foundation/localization/LocalizeReader.hpp"
#include "foundation/net/CacheManager.hpp"
#include "foundation/net/FileDownloader.hpp"
#include "foundation/util/ZemkoLibUtility.hpp"
#include "xr/input/RayInputReaction.hpp"

namespace Orvanta {

namespace {

using Engine::GameObject;
using Engine::UI::CreateUIObject;

// Layout of the built-in project button, in canvas units.
constexpr const char* kEntryTemplateKey = "HubEntryItem";
constexpr Engine::Vector2 kEntrySize{160.f, 190.f};
constexpr Engine::Vector2 kIconSize{150.f, 150.f};
constexpr float kLabelHeight = 30.f;
constexpr int kLabelFontSize = 18;

// The root is inactive while it is assembled: HubEntryItem::OnCreate reads loadingObj and
// reaction, which are assigned only after the component has been added.
GameObject* BuildEntry(Engine::Transform* parent) {
  GameObject* root = CreateUIObject(kEntryTemplateKey, parent);
  root->SetActive(false);
  root->transformAs<Engine::RectTransform>()->SetSizeDelta(kEntrySize);
  auto* reaction = root->AddComponent<RayInputReaction>();
  reaction->gazeDelayClickConfirm = true;

  GameObject* icon = CreateUIObject("Icon", root->transform());
  auto* iconRect = icon->transformAs<Engine::RectTransform>();
  iconRect->SetSizeDelta(kIconSize);
  // Moves the icon up by 15 to make room for the label. Measured from the entry's centre, the icon
  // spans -60 to 90 of a height that runs from -95 to 95.
  iconRect->SetAnchoredPosition({0.f, kLabelHeight / 2.f});
  auto* image = icon->AddComponent<Engine::UI::RawImage>();

  GameObject* loading = CreateUIObject("Loading", root->transform());
  loading->AddComponent<Engine::UI::Text>()->text = "...";

  GameObject* labelObject = CreateUIObject("Label", root->transform());
  auto* labelRect = labelObject->transformAs<Engine::RectTransform>();
  labelRect->SetSizeDelta({kEntrySize.x, kLabelHeight});
  // Puts the label on the bottom edge: -(190 - 30) / 2 = -80, so it spans -95 to -65 and leaves 5
  // units below the icon.
  labelRect->SetAnchoredPosition({0.f, -(kEntrySize.y - kLabelHeight) / 2.f});
  auto* label = labelObject->AddComponent<Engine::UI::Text>();
  label->fontSize = kLabelFontSize;

  auto* entry = root->AddComponent<HubEntryItem>();
  entry->label = label;
  entry->iconImage = image;
  entry->loadingObj = loading;
  entry->reaction = reaction;
  root->SetActive(true);
  return root;
}

bool IsWebUrl(std::string_view url) {
  return url.starts_with("http://") || url.starts_with("https://");
}

}  // namespace

// ---- HubEntryItem ----

void HubEntryItem::OnCreate() {
  if (GameObject* loading = loadingObj.Get()) loading->SetActive(true);
  if (RayInputReaction* target = reaction.Get()) {
    // The handler captures a bare this, so OnDestroy must unsubscribe it. It reads index_ at the
    // time of the click, which lets SetIndex run after the subscription.
    confirmToken_ = target->onConfirmEvent.Subscribe([this] { onClick.Raise(index_); });
  }
}

void HubEntryItem::OnDestroy() {
  if (RayInputReaction* target = reaction.Get()) target->onConfirmEvent.Unsubscribe(confirmToken_);
}

void HubEntryItem::SetIndex(int newIndex, const std::string& newLabel) {
  index_ = newIndex;
  if (Engine::UI::Text* text = label.Get()) text->text = newLabel;
}

void HubEntryItem::SetImage(const std::string& imgUrl, const std::string& fileName) {
  // An address that is no URL would fail again in the cache: it fails here, once. Icons come from
  // the server, so only web addresses are fetched.
  if (!ZemkoLib::ZemkoLibUtility::IsUrlValid(imgUrl)) {
    SetImage_Fail("url is not valid");
    return;
  }
  if (!IsWebUrl(imgUrl)) {
    SetImage_Fail("url is not an http or https address");
    return;
  }
  // A rebuild of the list can destroy this button while its icon is still loading; both callbacks
  // then find the reference empty and do nothing.
  const Engine::Ref<HubEntryItem> self(this);
  ZemkoLib::CacheManager::RetrieveEngineObjAsync<Engine::Texture2D>(
      std::string(imgUrl), fileName, this,
      [self](const ZemkoLib::Loaded<Engine::Texture2D>& texture) {
        HubEntryItem* entry = self.Get();
        if (!entry) return;
        // A load that reports success but carries no texture is treated as a failure, so the
        // default icon appears instead of a blank one.
        if (!texture) return entry->SetImage_Fail("no image");
        if (Engine::UI::RawImage* image = entry->iconImage.Get()) image->texture = texture;
        entry->SetImage_Success();
      },
      [self](const std::string& error) {
        if (HubEntryItem* entry = self.Get()) entry->SetImage_Fail(error);
      });
}

void HubEntryItem::SetImage_Success() {
  if (GameObject* loading = loadingObj.Get()) loading->SetActive(false);
}

void HubEntryItem::SetImage_Fail(const std::string& failMsg) {
  Engine::Debug::LogWarningFormat("HubEntryItem.SetImage_Fail() icon not shown, msg={0}", failMsg);
  // Without a default texture there is nothing to put in the icon's place, so only the warning is
  // written and the loading marker stays.
  if (!defaultHubEntryTexture) return;
  if (GameObject* loading = loadingObj.Get()) loading->SetActive(false);
  if (Engine::UI::RawImage* image = iconImage.Get()) image->texture = defaultHubEntryTexture;
}

// ---- HubGroupManager ----

const Engine::Prefab* HubGroupManager::DefaultEntryTemplate() {
  // The template is registered on first use; later calls find it under the same key.
  const Engine::Prefab* prefab = Engine::Templates::Get(kEntryTemplateKey);
  return prefab ? prefab : Engine::Templates::Register(kEntryTemplateKey, BuildEntry);
}

std::string HubGroupManager::IconFileName(const std::string& hubName) {
  // Server names become one file name: separators and control characters are replaced.
  std::string name = Engine::Format("HubIcon_{0}", hubName);
  // The cast matters where char is signed: bytes of non-ASCII letters would be negative, count as
  // below 0x20 and be replaced. A project called "A/B" becomes "HubIcon_A_B" here.
  for (char& c : name)
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) c = '_';
  return ZemkoLib::SafePathComponent(name);
}

// A missing list equals nothing, not even another missing list, so LoadHubs without a library
// still runs through and shows the tip. Order counts too: the same two projects swapped are a
// different list, because a button's index is its position.
bool HubGroupManager::IsListIdentical(const std::vector<HubInfoModel>* currentList,
                                      const std::vector<HubInfoModel>* newList) {
  if (!currentList || !newList || currentList->size() != newList->size()) return false;
  for (std::size_t i = 0; i < currentList->size(); ++i) {
    if ((*currentList)[i].hubName != (*newList)[i].hubName || (*currentList)[i].iconUrl != (*newList)[i].iconUrl)
      return false;
  }
  return true;
}

void HubGroupManager::OnCreate() {
  if (GameObject* tip = tipGO.Get()) tip->SetActive(false);
  // The default icon is shared by the buttons through a static member, so it has to be set before
  // one of them fails to load its own.
  HubEntryItem::defaultHubEntryTexture = defaultHubEntryTexture;
  if (Engine::UI::Text* text = tipText.Get()) text->text = ZemkoLib::LocalizeReader::GetString("MultiHubSelector_EmptyList_Tip");
}

void HubGroupManager::SetPlaceholderText(const std::string& newText) {
  // An empty text keeps the localized tip that OnCreate has set.
  if (newText.empty()) return;
  if (Engine::UI::Text* text = tipText.Get()) text->text = newText;
}

void HubGroupManager::LoadHubs() {
  const DataContainer& data = DataContainer::instance();
  const std::vector<HubInfoModel>* newList = data.hubLibraryData ? &data.hubLibraryData->hubList : nullptr;
  if (IsListIdentical(currentHubInfoList(), newList)) return;
  Engine::Debug::Log("HubGroupManager.LoadHubs() ready to init Hub Lists");
  // A copy is kept so that the next call compares with what is on screen, even after DataContainer
  // has received a new library.
  currentHubInfoList_ = newList ? *newList : std::vector<HubInfoModel>{};
  // Tells a library that is empty from one that was never there; currentHubInfoList returns null
  // only for the latter.
  hasList_ = newList != nullptr;

  for (const Engine::Ref<HubEntryItem>& entry : generatedList_)
    if (HubEntryItem* item = entry.Get()) Engine::Object::Destroy(item->gameObject());
  generatedList_.clear();

  Engine::Transform* container = parent ? parent->transform() : transform();
  const Engine::Ref<HubGroupManager> self(this);
  for (std::size_t i = 0; i < currentHubInfoList_.size(); ++i) {
    const HubInfoModel& hub = currentHubInfoList_[i];
    GameObject* go = entryTemplate ? entryTemplate->Instantiate(container) : nullptr;
    HubEntryItem* item = go ? go->GetComponent<HubEntryItem>() : nullptr;
    if (!item) {
      Engine::Debug::LogError("HubGroupManager.LoadHubs() the button template makes no HubEntryItem");
      if (go) Engine::Object::Destroy(go);
      // The skipped project leaves its cell empty. The following buttons keep their own list
      // positions, so their indices still select the right projects.
      continue;
    }
    PlaceInGrid(go, i);
    item->SetIndex(static_cast<int>(i), hub.hubName);
    item->SetImage(hub.iconUrl, IconFileName(hub.hubName));
    item->onClick.Subscribe([self](int index) {
      if (HubGroupManager* manager = self.Get()) manager->OnEntryClicked(index);
    });
    generatedList_.emplace_back(item);
  }
  if (GameObject* tip = tipGO.Get()) tip->SetActive(currentHubInfoList_.empty());
}

// Centres the columns around x = 0 and lets rows grow downwards. With 5 columns and cells of 180
// by 200, left is -360; position 7 falls in column 2 of row 1 and lands at x = -360 + 360 = 0, y =
// 100 - 200 = -100.
void HubGroupManager::PlaceInGrid(GameObject* go, std::size_t position) const {
  auto* rect = go->transformAs<Engine::RectTransform>();
  if (!rect || columns <= 0) return;
  const auto column = static_cast<float>(position % static_cast<std::size_t>(columns));
  const auto row = static_cast<float>(position / static_cast<std::size_t>(columns));
  const float left = -cellSize.x * (static_cast<float>(columns) - 1.f) / 2.f;
  rect->SetAnchoredPosition({left + column * cellSize.x, cellSize.y / 2.f - row * cellSize.y});
}

void HubGroupManager::OnEntryClicked(int index) {
  DataContainer& data = DataContainer::instance();
  data.SetHubEntry(index);
  // The scene changes only if DataContainer took the index over; otherwise the prepare screen
  // would start with another project's selection.
  if (data.selectedHubIndex != index) return;
  Engine::SceneManager::LoadSceneAsync(NavigationManager::SCENE_PREPARE);
}

}  // namespace Orvanta
