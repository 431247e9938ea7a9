// The UI widgets answering the input library's rays: buttons, toggles and dropdowns worked by a
// ray device through their trigger boxes and wrappers, the box over a rect for any pivot, the
// scroll wrapper, and the curved plane's grid.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/Collider.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Widgets.hpp"
#include "foundation/ui/ModifiedDropdownUI.hpp"
#include "tests/support/LogCapture.hpp"
#include "tests/xr/XRTestSupport.hpp"
#include "xr/input/RayInput.hpp"
#include "xr/ui/CurvedPlane.hpp"
#include "xr/ui/UIWrappers.hpp"

using namespace Orvanta;
using namespace OrvantaTest;
using Engine::Vector2;
using Engine::Vector3;
namespace UI = Engine::UI;

namespace {

Engine::RectTransform* RT(Engine::GameObject* go) { return go->transformAs<Engine::RectTransform>(); }

// A world canvas of 400 x 300 units at a scale of 0.01, 5 m ahead of a head with a ray device.
struct RayUi {
  AppWorld world;
  Engine::GameObject* head = nullptr;
  RayInputDevice* device = nullptr;
  Engine::GameObject* canvas = nullptr;

  RayUi() {
    head = Engine::GameObject::Create("Head");
    device = head->AddComponent<RayInputDevice>();
    canvas = UI::CreateUIObject("Canvas");
    canvas->AddComponent<Engine::Canvas>()->SetRenderMode(Engine::RenderMode::WorldSpace);
    RT(canvas)->SetPivot({0.5f, 0.5f});
    RT(canvas)->SetSizeDelta({400, 300});
    RT(canvas)->SetLocalScale({0.01f, 0.01f, 0.01f});
    RT(canvas)->SetLocalPosition({0, 0, 5});
  }
  UI::Image* Widget(const std::string& name, Vector2 size, Vector2 at, Engine::Transform* parent = nullptr) {
    Engine::GameObject* go = UI::CreateUIObject(name, parent ? parent : canvas->transform());
    RT(go)->sizeDelta = size;
    RT(go)->SetAnchoredPosition(at);
    return go->AddComponent<UI::Image>();
  }
  // The ray towards canvas point p (units), then a frame.
  void LookAt(Vector2 p) {
    head->transform()->LookAt({p.x * 0.01f, p.y * 0.01f, 5.f});
    world.host.Step();
  }
  void Confirm() {
    device->GazeInputDown();
    device->GazeInputUp();
  }
};

}  // namespace

TEST(UIRayWrappers, ButtonHighlightsPressesAndClicksUnderTheRayUnlessNotInteractable) {
  RayUi ui;
  UI::Image* image = ui.Widget("Button", {100, 50}, {0, 0});
  auto* button = image->gameObject()->AddComponent<UI::Button>();
  int clicks = 0;
  button->onClick.Subscribe([&] { ++clicks; });
  ASSERT_NE(dynamic_cast<ButtonWrapper*>(UIRayTargets::Attach(image->gameObject())), nullptr);
  ui.LookAt({0, 100});
  ui.LookAt({0, 0});
  EXPECT_EQ(button->currentSelectionState(), UI::SelectionState::Highlighted);
  ui.device->GazeInputDown();
  EXPECT_EQ(button->currentSelectionState(), UI::SelectionState::Pressed);
  ui.device->GazeInputUp();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(button->currentSelectionState(), UI::SelectionState::Highlighted);

  button->SetInteractable(false);
  ui.Confirm();
  EXPECT_EQ(clicks, 1) << "not interactable: the confirm does nothing";
  ui.LookAt({0, 100});
  EXPECT_FALSE(button->isPointerInside());
  ui.LookAt({0, 0});
  EXPECT_TRUE(button->isPointerInside()) << "the highlight still follows the ray";
  button->SetInteractable(true);
  ui.Confirm();
  EXPECT_EQ(clicks, 2);
}

TEST(UIRayWrappers, ToggleFlipsAndDropdownOpensClosesAndPicksByRay) {
  RayUi ui;
  UI::Image* toggleBg = ui.Widget("Toggle", {40, 40}, {-150, 0});
  auto* toggle = toggleBg->gameObject()->AddComponent<UI::Toggle>();
  std::vector<bool> toggled;
  toggle->onValueChanged.Subscribe([&](bool on) { toggled.push_back(on); });
  UIRayTargets::Attach(toggleBg->gameObject());

  UI::Image* ddBg = ui.Widget("Dropdown", {120, 30}, {0, 100});
  auto* dd = ddBg->gameObject()->AddComponent<ZemkoLib::ModifiedDropdownUI>();
  dd->itemHeight = 30.f;
  dd->listPadding = 0.f;
  dd->AddOptions(std::vector<std::string>{"Low", "Medium", "High"});
  std::vector<bool> shown;
  dd->OnDropdownShowEvent.Subscribe([&](bool on) { shown.push_back(on); });
  auto* wrapper = dynamic_cast<DropdownWrapper*>(UIRayTargets::Attach(ddBg->gameObject()));
  ASSERT_NE(wrapper, nullptr);

  ui.LookAt({-150, 0});
  ui.Confirm();
  ui.Confirm();
  EXPECT_EQ(toggled, (std::vector<bool>{true, false}));

  ui.LookAt({0, 100});
  ui.Confirm();
  EXPECT_TRUE(wrapper->dropdownShowing());
  EXPECT_TRUE(dd->IsExpanded());
  ui.Confirm();
  EXPECT_FALSE(wrapper->dropdownShowing());
  EXPECT_FALSE(dd->IsExpanded());
  ui.world.host.Step();
  ui.Confirm();
  ASSERT_TRUE(dd->IsExpanded());
  // The items answer rays: the third lies at 85 - 75.
  ui.LookAt({0, 10});
  ui.Confirm();
  EXPECT_EQ(dd->value(), 2);
  EXPECT_FALSE(dd->IsExpanded());
  EXPECT_FALSE(wrapper->dropdownShowing());
  ui.world.host.Step();
  ui.LookAt({0, 100});
  ui.Confirm();
  EXPECT_TRUE(wrapper->dropdownShowing()) << "a later confirm opens it again";
  dd->Hide();  // closed by other means
  EXPECT_FALSE(wrapper->dropdownShowing());
  EXPECT_EQ(shown, (std::vector<bool>{true, false, true, false, true, false}));
}

TEST(UIRayWrappers, ColliderCoversTheRectForAnyPivotAndFollowsItsSize) {
  RayUi ui;
  UI::Image* image = ui.Widget("Panel", {200, 100}, {0, 0});
  RT(image->gameObject())->SetPivot({0, 1});
  image->gameObject()->AddComponent<Engine::BoxCollider>();
  auto* setter = image->gameObject()->AddComponent<UIColliderSetter>();
  ui.world.host.Step();
  auto* box = image->gameObject()->GetComponent<Engine::BoxCollider>();
  EXPECT_TRUE(box->isTrigger);
  EXPECT_EQ(box->size, Vector3(200, 100, 1));
  EXPECT_EQ(box->center, Vector3(100, -50, 0));
  RT(image->gameObject())->SetSizeDelta({300, 40});  // a new size is followed at once
  EXPECT_EQ(box->size, Vector3(300, 40, 1));
  EXPECT_EQ(box->center, Vector3(150, -20, 0));
  RT(image->gameObject())->pivot = {0.5f, 0.5f};
  setter->AdjustBoxCollider();
  EXPECT_EQ(box->center, Vector3(0, 0, 0));

  // Under a mask, a box whose rect scrolled out of view is off.
  UI::Image* view = ui.Widget("View", {100, 100}, {0, 0});
  view->gameObject()->AddComponent<UI::RectMask2D>();
  UI::Image* inside = ui.Widget("Inside", {20, 20}, {0, 0}, view->transform());
  UI::Image* outside = ui.Widget("Outside", {20, 20}, {0, 80}, view->transform());
  for (UI::Image* i : {inside, outside}) {
    i->gameObject()->AddComponent<Engine::BoxCollider>();
    i->gameObject()->AddComponent<UIColliderSetter>();
  }
  ui.world.host.Step();
  EXPECT_TRUE(inside->GetComponent<Engine::BoxCollider>()->enabled());
  EXPECT_FALSE(outside->GetComponent<Engine::BoxCollider>()->enabled());
}

TEST(UIRayWrappers, ScrollWrapperScrollsEachPhysicsStepAndStopScrollHaltsAtOnce) {
  RayUi ui;
  UI::Image* view = ui.Widget("View", {200, 100}, {0, 0});
  Engine::GameObject* content = UI::CreateUIObject("Content", view->transform());
  RT(content)->anchorMin = RT(content)->anchorMax = {0.5f, 1.f};
  RT(content)->pivot = {0.5f, 1.f};
  RT(content)->sizeDelta = {200, 1000};
  RT(content)->SetAnchoredPosition({0, 0});
  auto* scroll = view->gameObject()->AddComponent<UI::ScrollRect>();
  scroll->content = RT(content);
  scroll->horizontal = false;
  auto* wrapper = view->gameObject()->AddComponent<ScrollRectWrapper>();
  wrapper->defaultSpeed = {0, 2};
  ui.world.host.Step();
  const float start = RT(content)->anchoredPosition.y;
  wrapper->AutoScrollDown();
  ui.world.host.Step(30);
  const float moved = RT(content)->anchoredPosition.y - start;
  EXPECT_GT(moved, 30.f) << "two units a physics step, towards the content's end";
  wrapper->StopScroll();
  const float stopped = RT(content)->anchoredPosition.y;
  ui.world.host.Step(5);
  EXPECT_FLOAT_EQ(RT(content)->anchoredPosition.y, stopped);
  EXPECT_EQ(scroll->velocity(), Vector2(0, 0));

  // An inertial glide (a fling) is halted by StopScroll at once.
  scroll->SetVelocity({0, -500});
  ui.world.host.Step(2);
  wrapper->StopScroll();
  const float halted = RT(content)->anchoredPosition.y;
  ui.world.host.Step(5);
  EXPECT_FLOAT_EQ(RT(content)->anchoredPosition.y, halted);
}

TEST(CurvedPlaneGrid, QualityRadiusClampAndOneReusedMesh) {
  AppWorld world;
  Engine::GameObject* target = Engine::GameObject::Create("Viewer");
  target->transform()->SetLocalPosition({0, 0, -2});
  Engine::GameObject* go = Engine::GameObject::Create("Screen");
  auto* plane = go->AddComponent<CurvedPlaneNS::CurvedPlane>();
  plane->m_Target = target;
  plane->UseUpdate = false;

  struct Case {
    int quality;
    int vertices, indices;
  };
  for (const Case& c : {Case{2, 4, 6}, Case{1, 4, 6}, Case{-3, 4, 6}, Case{40, 1600, 9126}}) {
    SCOPED_TRACE(c.quality);
    plane->quality = c.quality;
    plane->CreatePlane();
    EXPECT_EQ(static_cast<int>(plane->mesh()->vertices().size()), c.vertices);
    EXPECT_EQ(static_cast<int>(plane->mesh()->triangles().size()), c.indices);
  }

  // The radius is the distance to the viewer in the plane's space (2); the plane's centre stays,
  // a point at distance d is pushed back by R - sqrt(R^2 - d^2), and the corners of a 6 x 4
  // plane (distance 3.6) are clamped to the rim.
  plane->quality = 3;
  plane->CreatePlane();
  EXPECT_FLOAT_EQ(plane->m_Radius, 2.f);
  const auto& v = plane->vertices;
  EXPECT_EQ(v[4], Vector3(0, 0, 0)) << "the middle of a 3 x 3 grid";
  const float d = 2.f;  // the middle of the top row: (0, 2)
  EXPECT_FLOAT_EQ(v[7].z, -(2.f - std::sqrt(4.f - d * d)));
  EXPECT_EQ(v[8], Vector3(3, 2, -2)) << "beyond the radius: clamped";
  for (const Vector3& p : v) EXPECT_TRUE(std::isfinite(p.z));
  plane->SetCurving(false);
  plane->CreatePlane();
  for (const Vector3& p : plane->vertices) EXPECT_EQ(p.z, 0.f);

  // Rebuilt every frame, the plane keeps its one mesh and that mesh's buffers.
  plane->UseUpdate = true;
  plane->quality = 40;
  world.host.Step();
  const Engine::Mesh* mesh = plane->mesh().get();
  const Vector3* buffer = mesh->vertices().data();
  world.host.Step(3);
  EXPECT_EQ(plane->mesh().get(), mesh);
  EXPECT_EQ(plane->mesh()->vertices().data(), buffer);
  EXPECT_EQ(go->GetComponent<Engine::MeshFilter>()->sharedMesh.get(), mesh);

  // Sized by a texture it does not have: an error, no mesh built, the sizing switched off.
  LogCapture log;
  plane->UseUpdate = false;
  plane->TexturesSize = true;
  plane->quality = 2;
  plane->CreatePlane();
  EXPECT_EQ(log.Count(Engine::LogType::Error, "No Texture Assigned To The Material -> switching \"SizeByMaterial\" OFF"), 1);
  EXPECT_FALSE(plane->TexturesSize);
  EXPECT_EQ(plane->mesh()->vertices().size(), 1600u) << "the last mesh is left as it was";
}
