#include "screens/StartScene.hpp"

#include "appstate/AppManager.hpp"
#include "engine/Resources.hpp"
#include "engine/SceneManager.hpp"

namespace Orvanta {

void StartScene::Register() {
  Engine::SceneManager::Register(NAME, [] { CreateApplicationObject(); });
}

AppManager* StartScene::CreateApplicationObject() {
  Engine::GameObject* root = Engine::GameObject::Create("AppManager");
  AppManager::EditorData editorData;
  editorData.appSettingTextAsset = Engine::Resources::LoadText(APP_SETTING_RESOURCE);
  editorData.hubDefaultSettingTextAsset = Engine::Resources::LoadText(HUB_DEFAULT_SETTING_RESOURCE);
  editorData.backButtonInputDevice = root->AddComponent<KeyInputDevice>();
  editorData.backButtonInputReaction = root->AddComponent<KeyInputReaction>();
  editorData.objectPoolContainer = Engine::GameObject::Create("ObjectPoolContainer", root->transform())->transform();
  return root->AddComponent<AppManager>(std::move(editorData));
}

}  // namespace Orvanta
