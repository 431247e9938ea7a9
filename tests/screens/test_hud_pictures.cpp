// The HUD as a person sees it, drawn offscreen through the real UI and renderer: the world bar
// revealed below the view with three commands and the stall indicator, and a toast above it; the
// screen overlay with the command icons in its corners.
// Set ORV_RENDER_PNG_DIR to keep each picture as a PNG for a look.
#include <gtest/gtest.h>

#include "appstate/DataContainer.hpp"
#include "appstate/DefaultMediaAssetContainer.hpp"
#include "content/EnumName.hpp"
#include "engine/input/Input.hpp"
#include "offscreen_picture.hpp"
#include "tests/xr/DeviceTestSupport.hpp"
#include "scenes/elements/ControlElements.hpp"
#include "ui/UserHUDManager.hpp"
#include "ui/UserSettingPanel.hpp"
#include "xr/input/RayInput.hpp"
#include "xr/input/RayInputReaction.hpp"

namespace {

using namespace StartupTest;
using Orvanta::CommandType;
using Orvanta::DefaultMediaAssetContainer;
using Orvanta::UserHUDManager;
using Engine::Vector3;

// Wraps a command type in the HUD's element model, the form SetNewElementDataDict takes in these
// tests.
std::shared_ptr<Orvanta::MediaInteractionDataModel> Command(CommandType type) {
  return UserHUDManager::MakeCommandModel(UserHUDManager::TYPE_COMMAND, type);
}

// Scales the colour's 0 to 1 channels to 0 to 255, dropping the fraction, and needs red, green and
// blue each to lie within the tolerance, the limit included; alpha is not compared. White with
// tolerance 40 accepts channels from 215 up.
bool Near(const Pixel& p, const Engine::Color& c, int tolerance) {
  return std::abs(p.r - static_cast<int>(c.r * 255.f)) <= tolerance &&
         std::abs(p.g - static_cast<int>(c.g * 255.f)) <= tolerance &&
         std::abs(p.b - static_cast<int>(c.b * 255.f)) <= tolerance;
}

// Fixture for the HUD cases. SetUp loads the default assets before the picture starts, as the
// tests both draw with the themed colours and compare against them.
class HudPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    DefaultMediaAssetContainer::Load();
    picture.Start();
  }
  void TearDown() override { picture.Stop(); }
  // Projects a world point to a pixel. There is no view matrix, so this holds only while the head
  // is at the origin looking along +z. The point (0, 1, 2) has w = 2, so y / w is 0.5 and it lands
  // at three quarters of the height. Points must lie in front of the eye and inside the view,
  // since nothing is clamped here.
  Pixel AtWorld(const Vector3& world) const {
    const float aspect = static_cast<float>(picture.width) / static_cast<float>(picture.height);
    const Engine::Matrix4x4 vp = glm::perspectiveLH_NO(90.f * Engine::Math::Deg2Rad, aspect, 0.01f, 1000.f);
    const Engine::Vector4 clip = vp * Engine::Vector4(world, 1.f);
    return picture.At(static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * picture.width),
                      static_cast<int>((clip.y / clip.w * 0.5f + 0.5f) * picture.height));
  }

  DeviceEnvironment env;
  OffscreenPicture picture;
};

TEST_F(HudPictures, WorldBarShowsItsControlsBelowTheViewAndTheToastAboveThem) {
  UserHUDManager* hud = UserHUDManager::CreateHUDObject();
  env.host().Step(1);
  hud->SwitchHUDShow(true);
  // Three commands and the stall indicator make the four centre elements asserted below.
  hud->SetNewElementDataDict({Command(CommandType::home), Command(CommandType::back), Command(CommandType::forward),
                              UserHUDManager::GetVideoStallIndicatorModel()});
  hud->InitializeElements();
  auto* bar = static_cast<Orvanta::UserHUDWorldGroup*>(hud->worldHUDGroup.Get());
  Orvanta::DataContainer::instance().AddUserMessage("Welcome to the tour");
  bar->ShowBottomArea();
  // The message and the reveal are both requested before these frames run, so the one picture
  // shows the bar and the toast together.
  env.host().Step(90);
  picture.Draw("hud_world_bar");

  const Engine::Color control = DefaultMediaAssetContainer::colorDarkShade();
  // Stops the test on a wrong count, as the loop below would pass without checking anything if the
  // list were empty.
  ASSERT_EQ(bar->totalCenterElements().size(), 4u);
  for (Orvanta::MIControlElementBase* element : bar->totalCenterElements()) {
    auto* mesh = dynamic_cast<Orvanta::Control_CommandMesh*>(element);
    if (!mesh) continue;  // the stall indicator shows only while the player stalls
    // The themed plate near the button's edge, the command's white icon across its middle.
    const Vector3 c = mesh->transform()->position();
    // Half the cell's width along the button's own right axis, so the probes stay on the button's
    // plane however the bar is turned.
    const Vector3 halfWidth = mesh->transform()->right() * (bar->cellSize.x * 0.5f);
    EXPECT_TRUE(Near(AtWorld(c + halfWidth * 0.85f), control, 10)) << element->gameObject()->name;
    int iconPixels = 0;
    // Samples about 25 points over the middle 60 percent of the width. An icon has gaps, so two
    // white hits are enough.
    for (float fx = -0.6f; fx <= 0.6f; fx += 0.05f) iconPixels += Near(AtWorld(c + halfWidth * fx), Engine::Color::white(), 40);
    EXPECT_GT(iconPixels, 1) << Orvanta::EnumName(mesh->sceneCommand.type) << " shows its icon";
  }
  auto* toast = static_cast<Orvanta::UserMessageController_UI*>(bar->userMessage.Get());
  ASSERT_TRUE(toast->gameObject()->activeInHierarchy());
  // The rect's y is its lower edge relative to the pivot; 4 units above it the probe meets the
  // background.
  EXPECT_TRUE(Near(AtWorld(toast->background->transform()->TransformPoint({0.f, toast->background->gameObject()->transformAs<Engine::RectTransform>()->rect().y + 4.f, 0.f})),
                   control, 10));
}

TEST_F(HudPictures, OverlayShowsTheThemedCommandIconsInItsCorners) {
  UserHUDManager* hud = UserHUDManager::CreateHUDObject();
  env.host().Step(1);
  hud->SetNewElementDataDict({Command(CommandType::home), Command(CommandType::back), Command(CommandType::forward)});
  hud->InitializeElements();
  auto* overlay = static_cast<Orvanta::UserHUDOverlayGroup*>(hud->overlayHUDGroup.Get());
  overlay->gameObject()->SetActive(true);  // as on a desktop screen
  env.host().Step(3);
  picture.Draw("hud_overlay");
  // The overlay's canvas spans the screen: canvas pixels map onto the picture by the screen's size.
  const Engine::Vector2 screen = Engine::Input::screenSize();
  // Scales by the ratio of picture to screen, so the two sizes may differ: halfway across the
  // screen is halfway across the picture. The depth is ignored.
  auto at = [&](const Vector3& p) {
    return picture.At(static_cast<int>(p.x / screen.x * picture.width), static_cast<int>(p.y / screen.y * picture.height));
  };
  const Engine::Color plate = DefaultMediaAssetContainer::colorDarkShade();
  ASSERT_EQ(overlay->createdElements().size(), 3u);
  for (Orvanta::MIControlElementBase* element : overlay->createdElements()) {
    auto* rect = element->gameObject()->transformAs<Engine::RectTransform>();
    const Engine::Rect r = rect->rect();
    // Six units in from the rect's minimum corner, where the plate shows beside the icon.
    EXPECT_TRUE(Near(at(rect->TransformPoint({r.x + 6.f, r.y + 6.f, 0.f})), plate, 10)) << element->gameObject()->name;
    int iconPixels = 0;
    for (float fx = 0.2f; fx < 0.8f; fx += 0.02f)
      iconPixels += Near(at(rect->TransformPoint({r.x + r.width * fx, r.y + r.height * 0.5f, 0.f})), Engine::Color::white(), 40);
    EXPECT_GT(iconPixels, 1) << Orvanta::EnumName(element->sceneCommand.type) << " shows its icon";
  }
  // Depends on the order of the created elements: the second of the three must hang under the top
  // centre anchor.
  EXPECT_EQ(overlay->createdElements()[1]->transform()->parent(), overlay->topCenterRT);
}

TEST_F(HudPictures, SettingsPanelShowsItsRowsAndItsTogglesAnswerTheRayThroughTheCursor) {
  UserHUDManager::CreateHUDObject();
  env.host().Step(1);
  Engine::GameObject* canvas = Engine::UI::CreateUIObject("SettingsCanvas");
  canvas->AddComponent<Engine::Canvas>()->SetRenderMode(Engine::RenderMode::WorldSpace);
  auto* canvasRect = canvas->transformAs<Engine::RectTransform>();
  // Anchors and pivot in the middle centre the canvas on its position.
  canvasRect->anchorMin = canvasRect->anchorMax = canvasRect->pivot = {0.5f, 0.5f};
  canvasRect->sizeDelta = {700.f, 600.f};
  canvas->transform()->SetLocalPosition({0.f, 0.f, 2.f});
  // At this scale 700 by 600 units become 2.45 by 2.1 world units. Two units away the 90 degree
  // view reaches 2 up and down, so the canvas's half height of 1.05 fits.
  canvas->transform()->SetLocalScale({0.0035f, 0.0035f, 0.0035f});
  auto* panel = Orvanta::UserSettingPanel::DefaultTemplate()->Instantiate(canvas->transform())->GetComponent<Orvanta::UserSettingPanel>();
  Orvanta::SettingPanelDataModel data;
  data.showOptionEnableController = data.showOptionEnableDownloadAll = data.showOptionEnableStreaming = true;
  data.showButtonImprint = true;
  panel->SetSettingPanelData(data);
  Orvanta::DataContainer::instance().userSettingData->SetEnableStreaming(true);
  // Reloaded after both the panel data and the streaming setting are in place, so that the picture
  // shows the toggles in their current state.
  panel->ReloadContent();
  env.host().Step(3);
  picture.Draw("settings_panel");

  // In the panel's own units; with the panel centred on the canvas this is 50 units in from the
  // left and lower edges, clear of the rows.
  EXPECT_TRUE(Near(AtWorld(panel->transform()->TransformPoint({-300.f, -250.f, 0.f})), DefaultMediaAssetContainer::colorDarkShade(), 8));
  // The streaming toggle is on: its check mark shows; the download-all toggle is off: its plate shows.
  auto centre = [](Engine::Component* c) { return c->transform()->position(); };
  EXPECT_TRUE(Near(AtWorld(centre(panel->streamingToggle.Get())), DefaultMediaAssetContainer::colorPrimary(), 12));
  // Also fixes the starting state, so the last check shows that confirming changed the setting.
  EXPECT_TRUE(Near(AtWorld(centre(panel->downloadAllToggle.Get())), DefaultMediaAssetContainer::colorDarkAccent(), 12));
  EXPECT_TRUE(panel->streamQualityGroup->activeInHierarchy());

  // A ray from the eye through the download-all toggle meets its target first; confirming it (the
  // mouse's click) turns the setting on.
  Orvanta::RayTargetSet hits;
  Orvanta::RayInputReaction* top = nullptr;
  Vector3 point;
  // The eye is at the origin, so the toggle's position serves as the ray's direction. The mask ~0
  // admits every layer, and the range of 100 reaches far beyond the canvas.
  Orvanta::InputUtility::GetRaycastResult(Engine::Ray({0, 0, 0}, centre(panel->downloadAllToggle.Get())), 100.f, ~0,
                                          hits, top, point);
  ASSERT_NE(top, nullptr);
  // Compares game objects because the toggle and the ray target are separate components on the
  // same object.
  EXPECT_EQ(top->gameObject(), panel->downloadAllToggle->gameObject());
  top->Confirm();
  EXPECT_TRUE(Orvanta::DataContainer::instance().userSettingData->enableDownloadAllMediaAtStart());
}

}  // namespace
