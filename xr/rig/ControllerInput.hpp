#pragma once
// Hand controllers. A controller is one template object per controller model, created by the user
// rig under the rig for each hand. Its root, a VRControllerInputCombinerBase, joins the input
// devices on its object: a key device for the buttons, a ray device for pointing and an optional
// grab device. Before its first frame it reads the button layout (key name to action name, a JSON
// object), wires "Confirm" (press and click with the ray), "Grab" (grab and release) and "Back",
// and creates its ray cursor; every frame it moves to the tracked controller pose. A held object may
// replace the button layout while it is held; releasing it, destroying it or disabling the
// controller gives the default layout back.
#include <memory>
#include <string>
#include <vector>

#include <tsl/ordered_map.h>

#include "content/XRDeviceTypes.hpp"
#include "engine/Event.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "engine/platform/XRLayer.hpp"
#include "foundation/util/SimpleSwitchAnimationBase.hpp"
#include "xr/input/AxisGrabInput.hpp"
#include "xr/input/KeyInput.hpp"
#include "xr/input/RayInput.hpp"

namespace Engine {
class MeshRenderer;
class TextMesh;
}  // namespace Engine

namespace Orvanta {

// Where a hand controller is.
class IVRControllerMovementProcessor {
 public:
  virtual ~IVRControllerMovementProcessor() = default;
  virtual Engine::Vector3 GetControllerPosition(Engine::XR::XRNode node) = 0;
  virtual Engine::Quaternion GetControllerRotation(Engine::XR::XRNode node) = 0;
};

// The engine's tracked local pose of the node (the XR layer's; the origin while it has none).
class EngineVRControllerMovementProcessor : public IVRControllerMovementProcessor {
 public:
  Engine::Vector3 GetControllerPosition(Engine::XR::XRNode node) override;
  Engine::Quaternion GetControllerRotation(Engine::XR::XRNode node) override;
};

// Controller 0 of the Pico SDK: a controller with three degrees of freedom stays at a fixed position.
class PicoControllerMovementProcessor : public IVRControllerMovementProcessor {
 public:
  bool isStaticPos = false;
  Engine::Vector3 staticPosition{0, 0, 0};
  Engine::Vector3 GetControllerPosition(Engine::XR::XRNode node) override;
  Engine::Quaternion GetControllerRotation(Engine::XR::XRNode node) override;
};

// A JSON object of key name to action name; text that does not parse logs an error and gives an
// empty layout.
KeyInputDevice::KeyActionMap ParseKeyLayout(const std::string& jsonText, const std::string& what);

// The fade of a controller's show and hide: v from 0 (hidden) to 1 (shown). Without renderers to
// fade, the mesh group is switched off below 0.3.
class VRControllerOnOffAnim : public ZemkoLib::SimpleSwitchAnimationBase {
 public:
  std::vector<Engine::Ref<Engine::MeshRenderer>> meshShaderWrapper;  // the renderers whose colour fades
  Engine::Ref<Engine::GameObject> meshGroup;
  bool useBlackColor = false;
  bool useDisableRender = true;
  bool useDisableObject = false;

  void OnCreate() override;
  bool shaderWrapperAvailable() const { return shaderWrapperAvailable_; }

 protected:
  bool defaultStatus() const override { return true; }
  void UpdateValue(float value) override;

 private:
  bool shaderWrapperAvailable_ = false;
  bool meshGroupAvailable_ = false;
};

// The cursor at the end of a controller ray: it keeps its apparent size for the user's eyes, and
// with auto-hide it shows only while a ray target is near.
class ControllerRayCursor : public RayCursorDefault {
 public:
  static constexpr float kFadeSnap = 0.04f;
  static constexpr float kFadeLerp = 0.1f;

  Engine::Ref<Engine::MeshRenderer> rayEndSpriteRenderer;  // taken from the end cursor at creation

  void OnCreate() override;
  void EnableCursor() override;
  void SetCursorAutoHide(bool on) override;
  void CursorApproaching() override { SetCursorAlpha(1.f); }
  void CursorDistancing() override;
  void SetCursorAlpha(float targetAlpha) override;
  void SetCursorDistance(float distance) override;

  float cursorAlpha() const;
  bool isFading() const { return fadingTask.IsRunning(); }

 private:
  Engine::Task FadeTask(float target);
  void WriteAlpha(float alpha);
  Engine::TaskHandle fadingTask;
};

class VRControllerInputCombinerBase : public Engine::Component {
 public:
  Engine::Ref<KeyInputDevice> controllerKeyInput;
  Engine::Ref<KeyInputReaction> controllerKeyReaction;
  Engine::Ref<RayInputDevice> controllerGazeInput;
  Engine::Ref<GrabInputDevice> controllerGrabInput;
  std::string buttonActionLayoutText;
  Engine::XR::XRNode controllerNode = Engine::XR::XRNode::RightHand;
  Engine::Ref<ZemkoLib::SimpleSwitchAnimationBase> onOffAnim;
  Engine::Ref<Engine::GameObject> defaultObjectGroup;
  std::string cursorTemplate;  // template key of the ray cursor, optional
  Engine::TransformRef<> cursorRelativeHolder;
  bool debugController = false;
  Engine::Ref<Engine::TextMesh> debugText;
  std::shared_ptr<IVRControllerMovementProcessor> movementProcessor;
  Engine::Ref<RayCursorBase> cursorInstance;
  // Shapes hidden while the controller sits at the eyes (a desktop's mouse points from there): from
  // inside they would cover the view. Optional.
  Engine::Ref<Engine::GameObject> nearEyesHiddenGroup;
  float nearEyesDistance = 0.12f;

  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;
  void OnDisable() override;
  void OnDestroy() override;

  virtual void Update_ControllerTransform();
  virtual void Update_Debug() {}
  virtual void SetShowController(bool show);
  virtual void BackClicked() {}

  void SetControllerNode(Engine::XR::XRNode node) { controllerNode = node; }
  virtual void SetInputPause(bool pause);
  void SetAutoHideCursor(bool on);
  // A held object takes over the buttons (replace true) or gives them back.
  void OnReplaceController(bool replace, Engine::GameObject* grabbed, const std::string& layoutText,
                           KeyInputReaction* keyReaction);
  void LogKeyDefination() const;

  bool isReplaced() const { return replacedBy_.IsAlive() || replacedKeyReaction_.IsAlive(); }

 protected:
  void ShowDebugLine(const std::string& text);

 private:
  void RestoreDefaultLayout();

  bool autoHideCursor_ = false;  // kept for a cursor created later
  Engine::Ref<Engine::GameObject> replacedBy_;
  Engine::Ref<KeyInputReaction> replacedKeyReaction_;
  bool replacing_ = false;
  Engine::Subscriptions subscriptions_;
};

// A stand-in for one of the Pico SDK's controller visual parts (model, power indicator, touch dot):
// which controller it shows.
class PicoControllerVisualPart : public Engine::Component {
 public:
  int controllerVariety = -1;
};

class PicoControllerInput : public VRControllerInputCombinerBase {
 public:
  bool is6Dof = true;
  Engine::Vector3 rootPosition{0, 0, 0};
  Engine::Ref<PicoControllerVisualPart> controllerVisual, powerIndicator, touchVisual;

  void OnCreate() override;
  void OnStart() override;
  void SetShowController(bool show) override;
  // The controller's back action is the app's back button.
  void BackClicked() override;
  void Update_Debug() override;
  PicoKeyInputProcessor* inputProcessor() const { return inputProcessor_; }

 private:
  PicoKeyInputProcessor* inputProcessor_ = nullptr;
};

// The roots of the other families are plain combiners over the engine's key codes and node tracking.
class OculusControllerInput : public VRControllerInputCombinerBase {};
class SteamVRControllerInput : public VRControllerInputCombinerBase {
 public:
  Engine::Ref<Engine::GameObject> renderModelObject;
};
class WaveVRControllerInput : public VRControllerInputCombinerBase {
 public:
  Engine::Ref<Engine::GameObject> renderModelObject;
};

// Key processors of the other families: named keys, none of which ever reads as pressed.
class NoKeyInputProcessor : public IKeyInputProcessor {
 public:
  bool GetKeyDown(std::string_view) override { return false; }
  bool GetKeyUp(std::string_view) override { return false; }
  bool GetKeyHold(std::string_view) override { return false; }
};
class OculusVRInputProcessor : public NoKeyInputProcessor {
 public:
  static constexpr const char* Key_IndexTrigger = "PrimaryIndexTrigger";
  static constexpr const char* Key_One = "One";
  static constexpr const char* Key_Two = "Two";
  static constexpr const char* Key_Back = "Back";
};
class SteamVRInputProcessor : public NoKeyInputProcessor {
 public:
  static constexpr const char* Key_InteractUI = "InteractUI";
  static constexpr const char* Key_Teleport = "Teleport";
  static constexpr const char* Key_GrabGrip = "GrabGrip";
};
class WaveVRInputProcessor : public NoKeyInputProcessor {
 public:
  static constexpr const char* Key_Menu = "Menu";
  static constexpr const char* Key_Grip = "Grip";
  static constexpr const char* Key_Trigger = "Trigger";
};

// Which controller template the rig creates for a hand.
struct NodeControllerGroup {
  XRSystemType xrSystemType = XRSystemType::NoneVR;
  XRControllerDeviceType controllerType = XRControllerDeviceType::None;
  std::vector<Engine::XR::XRNode> nodeList;
  std::vector<std::string> nodeObjectList;  // template keys, parallel to nodeList
};

class NodeControllerDefineAsset {
 public:
  std::vector<NodeControllerGroup> controllerGroupList;
  // Of the first group of that controller and system: the template of the node, or the group's
  // first template when the node is not listed; empty when there is none.
  std::string GetControllerTemplate(Engine::XR::XRNode targetNode, XRControllerDeviceType controllerType,
                                    XRSystemType systemType) const;
};

class WaveVREmbedControllerAsset {
 public:
  std::vector<std::string> predefinedControllerObject;  // template keys
  // The first template whose object name starts with the text; empty when none does.
  std::string GetTemplate(const std::string& name) const;
};

}  // namespace Orvanta
