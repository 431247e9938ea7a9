#pragma once
// The demo's hotspots as a person uses them: the player starts on the bundled demo project and
// streams the lobby; the head turns toward a hotspot (as a mouse drag turns it), the mouse's left
// button clicks along the controller ray, and the pictures drawn offscreen show what happened.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/screens/demo_project.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/Canvas.hpp"
#include "hotspots/HotspotMarks.hpp"
#include "hotspots/ImageBoxes.hpp"
#include "hotspots/TextBoxes.hpp"
#include "tests/support/OffscreenPicture.hpp"
#include "scenes/elements/AudioPointController.hpp"
#include "scenes/elements/InteractiveTriggers.hpp"
#include "scenes/elements/MIManager.hpp"
#include "tests/screens/test_startup_project.hpp"
#include "xr/input/RayInput.hpp"

namespace StartupTest {

using namespace Orvanta;

class DemoHotspots : public StartupFixture {
 protected:
  DemoHotspots() { CopyDemoProject(env.dir.path / "project"); }
  void SetUp() override { picture.Start(); }
  void TearDown() override { picture.Stop(); }

  // Starts the player, streams the lobby and waits until its hotspots of the three kinds are shown.
  void OpenLobby() {
    StartPlayer();
    ASSERT_TRUE(StepUntil([] { return CurrentDownloadDialog() != nullptr || OpenedScene() != nullptr; }, 6000));
    if (Orvanta::DownloadDialogScript* dialog = CurrentDownloadDialog()) dialog->Answer(false);
    ASSERT_TRUE(StepUntilOpened(6000));
    ASSERT_TRUE(StepUntil([this] { return Find<Hotspot_TextBoxUI>() && Find<Hotspot_ImageBoxMesh>() && Find<Hotspot_AudioMarkMesh>(); }, 3000));
    MakeHead();
  }

  // The head: the view's camera, with the controller ray along its forward (made again after a
  // scene change, which takes the objects of the scene with it).
  void MakeHead() {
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

}  // namespace StartupTest
