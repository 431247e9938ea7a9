#pragma once
// The web-link boxes: a canvas box with an "open" button, and the mesh container with its two
// buttons. Opening hands the address to the system browser. An address the browser opener refuses
// (empty, not http or https, too long, with blanks) opens nothing: it is logged, and no "opened"
// event follows, so nothing reports a visit that did not happen.
#include <string>

#include "engine/Event.hpp"
#include "engine/Object.hpp"
#include "foundation/pool/IRecyclableGameObject.hpp"
#include "hotspots/ContentBoxBase.hpp"

namespace Engine {
class Canvas;
namespace UI {
class Text;
}
}  // namespace Engine

namespace Orvanta {

class InteractiveTextMeshButton;
class RayInputReaction;

class WeblinkBoxUIView : public BaseBoxUIView {
 public:
  Engine::Ref<RayInputReaction> openLinkButton;
  Engine::Ref<Engine::Canvas> subCanvas;
  // Shows the address to the user.
  Engine::Ref<Engine::UI::Text> addressText;
  std::string targetUrl;
  Engine::Event<> OnWeblinkOpenedEvent;
  // The sorting order the sub-canvas takes.
  int subCanvasSortingOrder = 1;

  void SetUrl(const std::string& url);
  // Opens the address; when the browser took it, "opened" and then a close request.
  void OpenLink();
  // Close-request and opened subscribers dropped, no address.
  void ResetValue() override;

  void OnCreate() override;

 private:
  Engine::Subscriptions openSubscription_;
};

class WeblinkContainerView : public Engine::Component, public ZemkoLib::IRecyclableObject {
 public:
  static constexpr const char* RECYCLE_KEY = "MediaInteractive_BasicElement_WeblinkContainerView";
  static const char* GetRecycleKey() { return RECYCLE_KEY; }
  static constexpr const char* Text_Key_OpenLink = "Open_Link";
  static constexpr const char* Text_Key_Back = "Back";

  // The buttons are copies of this template; their texts and confirmations are the owner's.
  const Engine::Prefab* buttonTemplate = nullptr;
  Engine::TransformRef<> positionBack;
  Engine::TransformRef<> positionOpen;
  Engine::Event<> OnWeblinkOpenedEvent;
  std::string targetUrl;
  Engine::Ref<InteractiveTextMeshButton> closeButton;
  Engine::Ref<InteractiveTextMeshButton> openButton;

  void SetUrl(const std::string& url) { targetUrl = url; }
  // Opens the address; "opened" when the browser took it.
  void OpenLink();
  void ResetValue() override { targetUrl.clear(); }

  void OnCreate() override { InitButton(); }

 private:
  // Makes the missing buttons at their anchors, unrotated, under the container.
  void InitButton();
};

}  // namespace Orvanta
