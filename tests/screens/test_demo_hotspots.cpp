// The demo's hotspots as a person uses them: the player starts on the bundled demo project and
// streams the lobby; the head turns toward a hotspot (as a mouse drag turns it), the mouse's left
// button clicks along the controller ray, and the pictures drawn offscreen show the content open
// and closed again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "demo_project.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/Canvas.hpp"
#include "hotspots/HotspotMarks.hpp"
#include "hotspots/ImageBoxes.hpp"
#include "hotspots/TextBoxes.hpp"
#include "offscreen_picture.hpp"
#include "scenes/elements/AudioPointController.hpp"
#include "scenes/elements/InteractiveTriggers.hpp"
#include "scenes/elements/MIManager.hpp"
#include "test_startup_project.hpp"
#include "xr/input/RayInput.hpp"

namespace {

using namespace StartupTest;
using namespace Orvanta;

class DemoHotspots : public StartupFixture {
 protected:
  DemoHotspots() { WriteDemoProject(env.dir.path / "project"); }
  void SetUp() override { picture.Start(); }
  void TearDown() override { picture.Stop(); }

  // Starts the player, streams the lobby and waits until its hotspots of the three kinds are shown.
  void OpenLobby() {
    StartPlayer();
    ASSERT_TRUE(StepUntil([] { return CurrentDownloadDialog() != nullptr || OpenedScene() != nullptr; }, 6000));
    if (Orvanta::DownloadDialogScript* dialog = CurrentDownloadDialog()) dialog->Answer(false);
    ASSERT_TRUE(StepUntilOpened(6000));
    ASSERT_TRUE(StepUntil([this] { return Find<Hotspot_TextBoxUI>() && Find<Hotspot_ImageBoxMesh>() && Find<Hotspot_AudioMarkMesh>(); }, 3000));
    // The head: the view's camera, with the controller ray along its forward.
    head = Engine::GameObject::Create("Head");
    head->AddComponent<Engine::Camera>();
    pointer = head->AddComponent<RayInputDevice>();
    pointer->SetEnableGazeClick(true);
    pointer->SetEnableGazeClickDefaultConfirmButton(true);
  }

  // The shown and loaded hotspot of the kind, or null.
  template <class T>
  static T* Find() {
    MIManager* manager = MIManager::instance();
    MIManagerProcesserBase* processor = manager ? manager->managerProcessor() : nullptr;
    if (!processor) return nullptr;
    for (MIElementBase* element : processor->generatedElements())
      if (auto* hotspot = dynamic_cast<T*>(element); hotspot && hotspot->showed() && hotspot->loaded()) return hotspot;
    return nullptr;
  }

  // Turns the head toward a point and lets a few frames pass.
  void LookAt(const Engine::Vector3& point) {
    head->transform()->LookAt(point);
    env.host().Step(3);
  }
  void Click() {
    Engine::Input::PushEvent(Engine::InputEvent::Button(0, true));
    env.host().Step();
    Engine::Input::PushEvent(Engine::InputEvent::Button(0, false));
    env.host().Step();
  }
  // Lets the content switch finish, then draws. The world HUD's command labels are left out of
  // the picture: they are drawn at the HUD canvas' own scale, far too large, across the view.
  void Settle(const std::string& name) {
    env.host().Step(45);
    for (Engine::Canvas* canvas : Engine::Canvas::all())
      if (canvas->gameObject()->name == "WorldHUD") canvas->gameObject()->SetActive(false);
    picture.Draw("demo_hotspot_" + name);
  }
  // How much of a square patch around the pixel is near the colour.
  double Share(int cx, int cy, Pixel colour, int tolerance = 40, int half = 6) const {
    int hits = 0, all = 0;
    for (int y = cy - half; y <= cy + half; ++y)
      for (int x = cx - half; x <= cx + half; ++x) {
        const Pixel p = picture.At(x, y);
        ++all;
        if (std::abs(p.r - colour.r) <= tolerance && std::abs(p.g - colour.g) <= tolerance &&
            std::abs(p.b - colour.b) <= tolerance)
          ++hits;
      }
    return static_cast<double>(hits) / all;
  }

  OffscreenPicture picture;
  Engine::GameObject* head = nullptr;
  RayInputDevice* pointer = nullptr;
};

TEST_F(DemoHotspots, TheTextBoxOpensOnTheRayAndClosesWithItsButton) {
  OpenLobby();
  Hotspot_TextBoxUI* text = Find<Hotspot_TextBoxUI>();
  ASSERT_NE(text, nullptr);
  LookAt(text->triggerIcon->transform()->position());
  Settle("text_open");
  EXPECT_TRUE(text->contentActivated()) << "an instant marker opens when the ray enters it";
  const int w = picture.width, h = picture.height;
  // The box is the Dark theme's: black, nearly opaque, around the view centre.
  EXPECT_GT(Share(w / 2 + 40, h / 2, {0, 0, 0}, 30), 0.9);

  LookAt(text->textBoxUI->closeObject->transform()->position());
  Click();
  Settle("text_closed");
  EXPECT_FALSE(text->contentActivated());
  EXPECT_LT(Share(w / 2 + 40, h / 2, {0, 0, 0}, 30), 0.1) << "the box is gone";
}

TEST_F(DemoHotspots, TheImageBoxOpensOnAClickAndClosesWithItsButton) {
  OpenLobby();
  Hotspot_ImageBoxMesh* image = Find<Hotspot_ImageBoxMesh>();
  ASSERT_NE(image, nullptr);
  LookAt(image->triggerIcon->transform()->position());
  Settle("image_marker");
  EXPECT_FALSE(image->contentActivated()) << "a gaze-delayed marker waits for the click";
  Click();
  Settle("image_open");
  ASSERT_TRUE(image->contentActivated());
  ASSERT_TRUE(image->imageBox && image->imageBox->imageStreamer->GetTexture()) << "the poster arrived";
  // The poster's first colour bar (light grey) left of the view centre.
  const int w = picture.width, h = picture.height;
  EXPECT_GT(Share(w / 2 - 76, h / 2, {192, 192, 192}, 30, 4), 0.9);
  LookAt(image->closeButton->transform()->position());
  Click();
  Settle("image_closed");
  EXPECT_FALSE(image->contentActivated());
  EXPECT_LT(Share(w / 2 - 76, h / 2, {192, 192, 192}, 30, 4), 0.1) << "the poster is gone";
}

TEST_F(DemoHotspots, TheAudioMarkPlaysOnAClickAndStopsOnTheNext) {
  OpenLobby();
  Hotspot_AudioMarkMesh* mark = Find<Hotspot_AudioMarkMesh>();
  ASSERT_NE(mark, nullptr);
  LookAt(mark->triggerIcon->transform()->position());
  Click();
  ASSERT_TRUE(StepUntil([mark] { return mark->audioPoint->IsAudioPlaying(); }, 120));
  EXPECT_TRUE(StepUntil([mark] { return mark->currentScale > 1.01f; }, 120)) << "the icon pulses with the sound";
  Settle("audio_playing");
  Click();
  env.host().Step(2);
  EXPECT_FALSE(mark->audioPoint->IsAudioPlaying());
  EXPECT_FALSE(mark->contentActivated());
}

}  // namespace
