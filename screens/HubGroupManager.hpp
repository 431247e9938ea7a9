#pragma once
// The project list of the project library: one button per project of the saved library, each with
// its icon fetched through the cache (the default icon when it cannot be loaded), and a tip when the
// list is empty. The list is rebuilt only when a project's name or icon address changed.
#include <string>
#include <vector>

#include "content/HubLibraryData.hpp"
#include "engine/Event.hpp"
#include "engine/Object.hpp"
#include "engine/Texture.hpp"
#include "engine/ui/Widgets.hpp"

namespace Orvanta {

class RayInputReaction;

// One project button: reports its index when confirmed, shows its label and its icon.
class HubEntryItem : public Engine::Component {
 public:
  // The icon of projects whose own icon cannot be shown.
  static inline Engine::TexturePtr defaultHubEntryTexture;

  Engine::Ref<Engine::UI::Text> label;
  Engine::Ref<Engine::UI::RawImage> iconImage;  // the image the icon streams into
  Engine::Ref<Engine::GameObject> loadingObj;
  Engine::Ref<RayInputReaction> reaction;       // the button's ray target

  int index() const { return index_; }
  // Gives the button its index and label.
  void SetIndex(int newIndex, const std::string& newLabel);
  Engine::Event<int> onClick;  // the button's index

  // Fetches the icon into the image, keeping the file under fileName in the cache; an address that
  // is not a valid URL fails at once.
  void SetImage(const std::string& imgUrl, const std::string& fileName);
  void SetImage_Success();
  void SetImage_Fail(const std::string& failMsg);

  void OnCreate() override;
  void OnDestroy() override;

 private:
  int index_ = -1;
  Engine::EventToken confirmToken_ = 0;
};

class HubGroupManager : public Engine::Component {
 public:
  Engine::Ref<Engine::GameObject> parent;            // container of the buttons
  const Engine::Prefab* entryTemplate = nullptr;     // makes one project button (a HubEntryItem)
  Engine::Ref<Engine::GameObject> tipGO;
  Engine::Ref<Engine::UI::Text> tipText;
  Engine::TexturePtr defaultHubEntryTexture;
  // The buttons fill rows of this many cells, from the top left of the container.
  int columns = 5;
  Engine::Vector2 cellSize{180.f, 200.f};

  // The icon's cache file name for a project: "HubIcon_" and the name, as one safe file name.
  static std::string IconFileName(const std::string& hubName);
  static bool IsListIdentical(const std::vector<HubInfoModel>* currentList, const std::vector<HubInfoModel>* newList);
  // The template of the built-in project button.
  static const Engine::Prefab* DefaultEntryTemplate();

  void SetPlaceholderText(const std::string& newText);
  void LoadHubs();
  void OnEntryClicked(int index);

  const std::vector<HubInfoModel>* currentHubInfoList() const { return hasList_ ? &currentHubInfoList_ : nullptr; }
  const std::vector<Engine::Ref<HubEntryItem>>& generatedList() const { return generatedList_; }

  void OnCreate() override;

 private:
  void PlaceInGrid(Engine::GameObject* go, std::size_t position) const;

  bool hasList_ = false;
  std::vector<HubInfoModel> currentHubInfoList_;
  std::vector<Engine::Ref<HubEntryItem>> generatedList_;
};

}  // namespace Orvanta
