/*
 * Builds the object graph the application runs on, when the engine asks for the registered scene.
 * CreateApplicationObject first fills the process-wide hooks and templates, then creates the root
 * object with its key input and pool container, and adds the AppManager last. What the manager
 * needs from the scene travels in one EditorData value, which is moved into it.
 */
#include "screens/StartScene.hpp"

#include <utility>

#include "appstate/AppManager.hpp"
#include "engine/Resources.hpp"
#include "engine/SceneManager.hpp"
#include "hotspots/HotspotTemplates.hpp"
#include "hotspots/quiz/QuizTemplates.hpp"
#include "hotspots/videobox/VideoBoxTemplates.hpp"
#include "hotspots/links/LinkTemplates.hpp"
#include "hotspots/menu/MenuTemplates.hpp"
#include "scenes/SceneElements.hpp"
#include "scenes/elements/MIManager.hpp"
#include "xr/VRSystemManager.hpp"
#include "xr/input/KeyInput.hpp"

namespace Orvanta {

void StartScene::Register() {
  Engine::SceneManager::Register(NAME, [] { CreateApplicationObject(); });
}

AppManager* StartScene::CreateApplicationObject() {
  VRSystemManager::InstallAppHooks();
  // The media scenes' elements come from the interaction manager; the hotspot kinds answer their keys.
  if (!SceneElements::createManager)
    SceneElements::createManager = [] {
      // Runs when a manager is asked for, not during installation, and makes a new game object on
      // each call. The check before it keeps a creator that was set earlier.
      return Engine::GameObject::Create("SceneMediaInteractive")->AddComponent<MIManager>();
    };
  HotspotTemplates::Install();
  QuizTemplates::Install();
  VideoBoxTemplates::Install();
  LinkTemplates::Install();
  MenuTemplates::Install();
  Engine::GameObject* root = Engine::GameObject::Create("AppManager");
  AppManager::EditorData editorData;
  editorData.appSettingTextAsset = Engine::Resources::LoadText(APP_SETTING_RESOURCE);
  editorData.hubDefaultSettingTextAsset = Engine::Resources::LoadText(HUB_DEFAULT_SETTING_RESOURCE);
  Engine::Ref<KeyInputDevice> device = root->AddComponent<KeyInputDevice>();
  Engine::Ref<KeyInputReaction> reaction = root->AddComponent<KeyInputReaction>();
  // Captures references instead of raw pointers, since the manager may call this after a component
  // has gone. Key name, event and binding are then handled separately: the binding needs both
  // components.
  editorData.bindBackButton = [device, reaction](std::function<void()> onBackButtonUp) {
    KeyInputDevice* d = device.Get();
    KeyInputReaction* r = reaction.Get();
    if (d) d->AddKeyAction(AppManager::BACK_KEY_NAME, AppManager::KEY_BACK);
    if (r) r->AddKeyDownUpEvent(AppManager::KEY_BACK, nullptr, std::move(onBackButtonUp));
    if (d && r) d->BindReaction(r);
  };
  editorData.objectPoolContainer = Engine::GameObject::Create("ObjectPoolContainer", root->transform())->transform();
  return root->AddComponent<AppManager>(std::move(editorData));
}

}  // namespace Orvanta
