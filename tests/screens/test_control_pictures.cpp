// The interaction engine's command controls as a person sees and uses them: drawn offscreen by the
// real renderer (the theme's plate, the icon of what a press does on its raised layer), and the
// play/pause button pressed with the window's mouse through the Pico stand-in's controller ray.
#include <gtest/gtest.h>

#include "appstate/DefaultMediaAssetContainer.hpp"
#include "engine/input/ScriptedInput.hpp"
#include "engine/platform/PicoDesktopInput.hpp"
#include "engine/platform/PicoSdk.hpp"
#include "engine/Time.hpp"
#include "engine/render/Camera.hpp"
#include "scenes/elements/ControlElements.hpp"
#include "scenes/elements/ElementTemplates.hpp"
#include "scenes/elements/MIDefineObject.hpp"
#include "tests/scenes/elements/ElementsTestSupport.hpp"
#include "tests/screens/offscreen_picture.hpp"
#include "xr/input/KeyInput.hpp"

namespace {

using namespace Orvanta;
using OrvantaTest::AppWorld;

// Stands in for a real player by holding only a playing flag. It starts out playing, so a control
// bound to it first offers pause. Time, progress, seek and sound are stubs, because the controls
// here are tested on play state and stalls alone.
class TogglingPlayer : public PlaybackControllerBase {
 public:
  TogglingPlayer() : PlaybackControllerBase(true) { shouldPlaying = true; }  // takes the playPause command
  bool playing = true;
  bool isPlayReady() const override { return true; }
  int currentTime() const override { return 0; }
  void Play(int) override {
    // Both flags change before OnPlay() runs, so whatever that call reaches already reads the new
    // state through isPlaying(). Pause() keeps the same order.
    playing = shouldPlaying = true;
    OnPlay();
  }
  void Pause() override {
    playing = shouldPlaying = false;
    OnPause();
  }
  bool isPlaying() const override { return playing; }
  bool isEnd() const override { return false; }
  float currentPlayProgress() const override { return 0; }
  void SeekTo(int) override {}
  void SeekToPercent(float) override {}
  void SetAudioVolume(float) override {}
  void SetMute(bool) override {}
  Engine::TexturePtr GetCurrentTexture() const override { return nullptr; }
  const Engine::VideoPlaneTextures& planes() const override { return planes_; }
  // Lets a test start a stall by hand. The playing flag stays as it was, so a stall is not the
  // same as a pause.
  void Stall() { OnStalled(); }

 private:
  // planes() returns a reference, so the empty planes must live as long as the player.
  Engine::VideoPlaneTextures planes_;
};

MediaInteractionDataModel PlayPauseRecord(Engine::Vector3 at, float size) {
  MediaInteractionDataModel record(ControlElementConstant::MI_TYPE_COMMAND_PLAYPAUSE);
  record.SetPhysicData(at, Engine::Math::Identity(), {size, size, 0});
  // The command travels in the record's additional data under MI_DATA_KEY, next to the element
  // type given to the constructor.
  record.miAdditionalData[ControlElementConstant::MI_DATA_KEY] = SceneCommandModel(CommandType::playPause);
  return record;
}

Control_MainMediaPlayPauseMesh* MakePlayPause(Engine::Transform* parent, Engine::Vector3 at, float size,
                                               PlaybackControllerBase* player) {
  // The cast is unchecked: the template name must stay one whose element is a
  // Control_MainMediaPlayPauseMesh. The player is set before the control is shown, so it is never
  // shown without one.
  auto* control = static_cast<Control_MainMediaPlayPauseMesh*>(MIElementBase::InstantiateMIElement(
      MIDefineObject::Default().GetElementTemplate("Command_PlayPause"), parent, PlayPauseRecord(at, size)));
  control->SetPlayer(player);
  control->SetShow(true);
  return control;
}

class ControlPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Loaded before any control is made, since the tests compare pixels and icons with this
    // container's colours and textures.
    DefaultMediaAssetContainer::Load();
    picture.Start();
    auto* camera = Engine::GameObject::Create("Camera")->AddComponent<Engine::Camera>();
    // The pixel offsets in the tests rest on this angle. At 2 m the view is 2 x 2 x tan 30deg =
    // 2.31 m high; with 0.6 m covering about 93 pixels, one metre is about 156 pixels.
    camera->fieldOfView = 60.f;
  }
  void TearDown() override { picture.Stop(); }
  // Compares each colour channel in steps of 0 to 255 and ignores alpha. A float channel is
  // rounded first, so 0.5 becomes 128, and with the default tolerance 116 to 140 pass.
  static bool Near(StartupTest::Pixel p, Engine::Color c, int tolerance = 12) {
    auto near = [&](int v, float f) { return std::abs(v - static_cast<int>(f * 255.f + 0.5f)) <= tolerance; };
    return near(p.r, c.r) && near(p.g, c.g) && near(p.b, c.b);
  }
  // Declared before the picture, so the world is built first and destroyed last.
  AppWorld world;
  StartupTest::OffscreenPicture picture;
};

TEST_F(ControlPictureTest, APlayPauseButtonShowsTheThemedPlateAndTheIconOfWhatAPressDoes) {
  auto* player = Engine::GameObject::Create("Player")->AddComponent<TogglingPlayer>();
  auto* control = MakePlayPause(nullptr, {0, 0, 2}, 0.6f, player);
  world.host.Step(5);
  picture.Draw("control_pause_icon");
  const int cx = picture.width / 2, cy = picture.height / 2;
  // The plate spans about 0.6 m at 2 m: 0.6 / (2 x 2 tan 30deg) of the height, about 93 pixels.
  const Engine::Color dark = DefaultMediaAssetContainer::colorDarkShade();
  EXPECT_TRUE(Near(picture.At(cx - 11, cy), Engine::Color::white())) << "the pause icon's left bar";
  EXPECT_TRUE(Near(picture.At(cx + 11, cy), Engine::Color::white())) << "its right bar";
  EXPECT_TRUE(Near(picture.At(cx, cy), dark)) << "the plate shows between the bars";
  // Half the plate is about 46 pixels, so 40 pixels out on both axes is still on it, while the 120
  // pixels used at the end of this test are well outside.
  EXPECT_TRUE(Near(picture.At(cx - 40, cy + 40), dark)) << "the plate's corner, outside the icon";
  // Pauses the player directly instead of pressing the button: the icon has to follow the player's
  // state, whoever changed it.
  player->Pause();
  world.host.Step();
  picture.Draw("control_play_icon");
  EXPECT_TRUE(Near(picture.At(cx, cy), Engine::Color::white())) << "the play triangle covers the centre";
  // A white centre alone would not tell which icon is drawn, so the texture is compared as well.
  EXPECT_EQ(control->triggerIcon->textureHolders.front()->targetTexture,
            DefaultMediaAssetContainer::GetTextureByCommand(CommandType::play));
  EXPECT_TRUE(Near(picture.At(cx - 120, cy), {0, 0, 0, 1})) << "nothing beside the button";
}

TEST_F(ControlPictureTest, TheStallIndicatorIsAPrimaryRingAndATextButtonAPlateWithItsText) {
  auto* player = Engine::GameObject::Create("Player")->AddComponent<TogglingPlayer>();
  MediaInteractionDataModel record(ControlElementConstant::MI_TYPE_STREAM_STALL);
  record.SetPhysicData({-0.5f, 0, 2}, Engine::Math::Identity(), {0.6f, 0.6f, 1});
  auto* stall = static_cast<Control_VideoStallLoading*>(
      MIElementBase::InstantiateMIElement(MIDefineObject::Default().GetElementTemplate("Stream_Stall"), nullptr, record));
  stall->SetPlayer(player);
  stall->SetShow(true);
  auto* text = ElementTemplates::TextMeshButton()->Instantiate()->GetComponent<InteractiveTextMeshButton>();
  // Placed opposite the ring, each about 78 pixels from the centre (0.5 x 156), so both fit in one
  // picture without covering each other's sample points.
  text->transform()->SetPosition({0.5f, 0, 2});
  text->SetText("Start");
  world.host.Step(2);
  picture.Draw("control_stall_hidden");
  const int cx = picture.width / 2, cy = picture.height / 2;
  // The ring's left edge: 0.5 m left of the centre at 2 m, minus the ring's radius (0.18 m).
  const int ringLeft = cx - static_cast<int>((0.5f + 0.18f - 0.012f) * 156.f);
  // The control has been told to show, yet it must draw nothing until the player stalls. The
  // sample is 104 pixels left of the centre: 0.668 x 156, cut to a whole number.
  EXPECT_TRUE(Near(picture.At(ringLeft, cy), {0, 0, 0, 1})) << "hidden until a stall";
  player->Stall();
  world.host.Step(1);
  picture.Draw("control_stall_shown");
  EXPECT_TRUE(Near(picture.At(ringLeft, cy), DefaultMediaAssetContainer::colorPrimary(), 30)) << "the ring";
  const int plateX = cx + static_cast<int>(0.5f * 156.f);
  // This point may fall on a letter or between two, so either colour passes; the wide tolerance
  // for white also takes in a letter's blended edge.
  EXPECT_TRUE(Near(picture.At(plateX, cy - 7), DefaultMediaAssetContainer::colorDarkShade()) ||
              Near(picture.At(plateX, cy - 7), Engine::Color::white(), 60))
      << "the text button's plate or its text";
  EXPECT_TRUE(Near(picture.At(plateX + 25, cy + 8), DefaultMediaAssetContainer::colorDarkShade()))
      << "the plate below the text";
}

TEST(ControlMouse, AClickOfTheWindowsMouseOnThePlayPauseButtonTogglesThePlayer) {
  AppWorld world;
  DefaultMediaAssetContainer::Load();
  Engine::Platform::PicoDesktopInput::Attach({.verticalFovDegrees = 60.f});
  auto* player = Engine::GameObject::Create("Player")->AddComponent<TogglingPlayer>();

  // The controller's ray device with the trigger as its confirm key, as the rig sets it up.
  class FollowController : public Engine::Component {
   public:
    // Copies controller 0's pose on each frame. Without it the ray would stay where the object was
    // created and ignore the mouse.
    void OnFrame() override {
      transform()->SetPosition(Engine::Platform::PicoSdk::controllerPosition(0));
      transform()->SetRotation(Engine::Platform::PicoSdk::controllerRotation(0));
    }
  };
  auto* hand = Engine::GameObject::Create("Controller");
  hand->AddComponent<FollowController>();
  auto* keys = hand->AddComponent<KeyInputDevice>();
  auto* keyReaction = hand->AddComponent<KeyInputReaction>();
  keys->SetInputProcessor(std::make_unique<PicoKeyInputProcessor>());
  keys->AddKeyAction(PicoKeyInputProcessor::Key_Trigger, InputConstant::Key_Confirm);
  // The same reaction is bound to the keys here and given to the ray device below; that link is
  // what lets a trigger press confirm whatever the ray points at.
  keys->BindReaction(keyReaction);
  hand->AddComponent<RayInputDevice>(hand->AddComponent<RayCursorDefault>())->SetConfirmButtonClick(keyReaction);

  // At 5 m one metre is about 333 of the screen's pixels (960 / (5 tan 30deg)), so the button
  // reaches about 100 pixels either side of its centre and a click at 330 lands well inside.
  auto* control = MakePlayPause(nullptr, {1, 0, 5}, 0.6f, player);
  world.host.Step(5);
  const auto icon = [&] { return control->triggerIcon->textureHolders.front()->targetTexture; };
  EXPECT_EQ(icon(), DefaultMediaAssetContainer::GetTextureByCommand(CommandType::pause));
  // The device's screen is 1832 x 1920; the button lies right of the centre, about 330 pixels.
  Engine::ScriptedInput script;
  const std::int64_t now = Engine::Time::frameCount();
  // Script times are absolute frame numbers, hence the offset from now. The mouse moves three
  // frames before the click, so the ray can reach the button first; the eight steps below run past
  // both.
  script.MoveMouse(now + 1, {916 + 330, 960}).Click(now + 4, {916 + 330, 960});
  world.host.Step(8);
  EXPECT_FALSE(player->playing) << "the click paused the player";
  EXPECT_EQ(icon(), DefaultMediaAssetContainer::GetTextureByCommand(CommandType::play));
  // The frame count is read again because eight frames have passed since the first script.
  script.Click(Engine::Time::frameCount() + 2, {916 + 330, 960});
  world.host.Step(8);
  // The checks above are all EXPECT, which do not end the test, so a failed one cannot skip this
  // detach.
  Engine::Platform::PicoDesktopInput::Detach();
  EXPECT_TRUE(player->playing) << "and the next one plays it again";
  EXPECT_EQ(icon(), DefaultMediaAssetContainer::GetTextureByCommand(CommandType::pause));
}

}  // namespace
