// The HUD manager: its model list, the two groups it builds them in, which group shows for the
// view, the fixed models, and the one instance that survives scene loads.
#include <gtest/gtest.h>

#include "appstate/NavigationManager.hpp"
#include "scenes/UserHUDManager.hpp"
#include "tests/scenes/ScenesTestSupport.hpp"

namespace {

using namespace Orvanta;
using OrvantaTest::AppWorld;

class RecordingGroup : public UserHUDGroup {
 public:
  std::vector<std::string> built;
  int removed = 0;
  std::vector<bool> vrModes;
  void InitializeElements(const std::vector<MediaInteractionDataModelPtr>& list) override {
    // Each entry is dereferenced without a check, so the manager has to drop null models before it
    // hands over the list.
    for (const auto& m : list) built.push_back(m->miType);
  }
  void RemoveAllElements() override { ++removed; }
  void OnVRModeChanged(bool vr) override { vrModes.push_back(vr); }
};

struct HudFixture {
  AppWorld world;
  UserHUDManager* hud = nullptr;
  RecordingGroup* overlay = nullptr;
  RecordingGroup* worldGroup = nullptr;
  HudFixture() {
    auto* go = Engine::GameObject::Create("HUD");
    hud = go->AddComponent<UserHUDManager>();
    overlay = Engine::GameObject::Create("Overlay", go->transform())->AddComponent<RecordingGroup>();
    worldGroup = Engine::GameObject::Create("World", go->transform())->AddComponent<RecordingGroup>();
    // Both groups are assigned before the first step, so the manager already has them when its
    // frame work begins.
    hud->overlayHUDGroup = overlay;
    hud->worldHUDGroup = worldGroup;
    world.host.Step();
  }
};

TEST(UserHUDManager, BuildsTheNonNullModelsInBothGroupsAndClearsThem) {
  HudFixture f;
  f.hud->SetNewElementDataDict({std::make_shared<MediaInteractionDataModel>("Command"), nullptr,
                                UserHUDManager::GetVideoStallIndicatorModel()});
  // Three entries go in and the null one is dropped, leaving two in their original order.
  ASSERT_EQ(f.hud->dynamicEleDataList.size(), 2u);
  f.hud->InitializeElements();
  EXPECT_EQ(f.overlay->built, (std::vector<std::string>{"Command", "Stream_Stall"}));
  EXPECT_EQ(f.worldGroup->built, f.overlay->built);
  f.hud->ClearElements();
  EXPECT_TRUE(f.hud->dynamicEleDataList.empty());
  EXPECT_EQ(f.overlay->removed, 1);
  EXPECT_EQ(f.worldGroup->removed, 1);
}

TEST(UserHUDManager, OneGroupShowsForTheViewAndNoneWhenHidden) {
  HudFixture f;
  // The current view is read, not assumed, so the expectations hold whether the tests start in VR
  // or not.
  bool vr = VRSystemManager::vrViewEnabled();
  f.hud->SwitchHUDShow(true);
  EXPECT_EQ(f.overlay->gameObject()->activeSelf(), !vr);
  EXPECT_EQ(f.worldGroup->gameObject()->activeSelf(), vr);
  f.hud->SwitchHUDShow(false);
  f.hud->OnVRModeChanged(!vr);  // a view switch keeps a hidden HUD hidden
  EXPECT_FALSE(f.overlay->gameObject()->activeSelf());
  EXPECT_FALSE(f.worldGroup->gameObject()->activeSelf());
  EXPECT_FALSE(f.overlay->vrModes.empty());  // told at registration and on the switch
}

TEST(UserHUDManager, FixedModelsAreMadeOnceWithTheirCommands) {
  auto library = UserHUDManager::GetReturnToLibraryButtonModel();
  // Equal pointers mean that callers share one model, so a change made through one of them is seen
  // by the others.
  EXPECT_EQ(library, UserHUDManager::GetReturnToLibraryButtonModel());
  EXPECT_EQ(library->miType, "Command");
  EXPECT_EQ(std::get<SceneCommandModel>(library->miAdditionalData.at("Command")).type, CommandType::backToLibrary);
  // The stall indicator has its own type name but still carries a command entry, set to none.
  // Reading it with at and std::get throws if the entry is absent or holds another type.
  EXPECT_EQ(std::get<SceneCommandModel>(UserHUDManager::GetVideoStallIndicatorModel()->miAdditionalData.at("Command")).type,
            CommandType::none);
  EXPECT_EQ(std::get<SceneCommandModel>(UserHUDManager::GetDebugButtonModel()->miAdditionalData.at("Command")).type,
            CommandType::reStart);
}

TEST(UserHUDManager, ASecondManagerDestroysItselfAndTheFirstKeepsItsModels) {
  HudFixture f;
  f.hud->AddElementData(UserHUDManager::GetReturnToLibraryButtonModel());
  auto* second = Engine::GameObject::Create("HUD2")->AddComponent<UserHUDManager>();
  // No step has run since AddComponent, so the second manager must give up its object while it is
  // being added.
  EXPECT_TRUE(second->gameObject()->IsDestroyed());
  EXPECT_EQ(UserHUDManager::instance(), f.hud);
  EXPECT_EQ(f.hud->dynamicEleDataList.size(), 1u);
  EXPECT_TRUE(f.hud->gameObject()->persistent());
  // Navigation clears the HUD through its hook.
  ASSERT_TRUE(NavigationManager::hudActions.clearElements);
  // The hook is called the way navigation would call it, and it must act on the surviving first
  // manager, whose single model is then gone.
  NavigationManager::hudActions.clearElements();
  EXPECT_TRUE(f.hud->dynamicEleDataList.empty());
}

}  // namespace
