#pragma once
// The project library ("05ProjectLibrary"), shown in multi-project mode: registers the device at
// the built-in API address, shows the device code, the server's two texts and one button per
// project, falls back to the saved list when the server cannot be reached, and opens the prepare
// screen for the chosen project (HubGroupManager). A refresh registers again.
#include <memory>
#include <string>
#include <vector>

#include "content/HubLibraryData.hpp"
#include "content/HubSettingModel.hpp"
#include "engine/Event.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "engine/ui/Widgets.hpp"

namespace Orvanta {

class HubGroupManager;
class RayInputReaction;
class RollingTextScript;

class HubSelectorScript : public Engine::Component {
 public:
  // Set with the screen.
  Engine::Ref<HubGroupManager> manager;
  std::vector<Engine::Ref<Engine::UI::Text>> codeText;  // entries may be empty
  Engine::Ref<RayInputReaction> refreshButton;
  Engine::Ref<Engine::GameObject> settingObject;
  Engine::Ref<RollingTextScript> rollingText;
  Engine::Ref<Engine::UI::Text> aboveText;
  Engine::Ref<Engine::UI::Text> belowText;
  Engine::Ref<Engine::UI::Text> errorText;
  Engine::Ref<Engine::GameObject> loadingObj;
  bool showDeviceCodeWithoutInternet = false;

  void RetrieveDeviceCode();
  void RetrieveDeviceCode_Success(const std::string& newDeviceCode, std::shared_ptr<HubLibraryData> newLibraryData,
                                  std::shared_ptr<HubSettingModel> hubSetting);
  void RetrieveDeviceCode_Fail(const std::string& failMsg);
  void SetCodeText();
  Engine::Task SetCodeText_Delay();
  Engine::Task DelayCameraRecenter();
  void SetRollingText();

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  Engine::EventToken refreshToken_ = 0;
};

}  // namespace Orvanta
