// The scene command controls: a ray confirm on a mesh command button reaches the command
// executer (gaze-delayed and by the confirm key), the play/pause icon follows the player, the stall
// indicator follows stall events, pooled buttons come back clean.
#include <gtest/gtest.h>

#include "appstate/CommandExecuter.hpp"
#include "appstate/DefaultMediaAssetContainer.hpp"
#include "foundation/pool/ObjectPoolSystem.hpp"
#include "scenes/elements/ControlElements.hpp"
#include "scenes/elements/ElementTemplates.hpp"
#include "scenes/elements/MIDefineObject.hpp"
#include "tests/scenes/elements/ElementsTestSupport.hpp"

namespace {

using namespace Orvanta;
using OrvantaTest::AppWorld;
using OrvantaTest::GazeHead;

// The public fields hold the whole playback state, so a test can change it silently by writing
// them. Play, Pause and End go through the base's event hooks instead, and set the fields first,
// so a handler that reads the player already finds the new state.
class ScriptedPlayer : public PlaybackControllerBase {
 public:
  ScriptedPlayer() : PlaybackControllerBase(false) {}
  bool ready = false, playing = false, ended = false;
  bool isPlayReady() const override { return ready; }
  int currentTime() const override { return 0; }
  void Play(int) override {
    playing = true;
    OnPlay();
  }
  void Pause() override {
    playing = false;
    OnPause();
  }
  bool isPlaying() const override { return playing; }
  bool isEnd() const override { return ended; }
  float currentPlayProgress() const override { return 0; }
  void SeekTo(int) override {}
  void SeekToPercent(float) override {}
  void SetAudioVolume(float) override {}
  void SetMute(bool) override {}
  Engine::TexturePtr GetCurrentTexture() const override { return nullptr; }
  const Engine::VideoPlaneTextures& planes() const override { return planes_; }
  void End() {
    playing = false;
    ended = true;
    OnEnd();
  }
  // Stall and Unstall raise their events alone; playing, ready and ended keep their values.
  void Stall() { OnStalled(); }
  void Unstall() { OnUnstalled(); }

 private:
  Engine::VideoPlaneTextures planes_;
};

// The command goes under MI_DATA_KEY, from where the element takes it as its sceneCommand. The
// size of 0.4 by 0.4 comes back in the tests as the button's size and as the stall indicator's
// scale, and the default position is the point the gaze tests look at.
MediaInteractionDataModel ControlRecord(const std::string& key, CommandType type, Engine::Vector3 at = {0, 0, 3}) {
  MediaInteractionDataModel record(key);
  record.SetPhysicData(at, Engine::Math::Identity(), {0.4f, 0.4f, 0});
  record.miAdditionalData[ControlElementConstant::MI_DATA_KEY] = SceneCommandModel(type);
  return record;
}

// The world is the first member, so it exists before the constructor body creates any object and
// is destroyed after the other members. A control returned by Make is neither shown nor loaded
// yet; the test calls SetShow and then steps frames.
class ControlTest : public ::testing::Test {
 protected:
  ControlTest() {
    DefaultMediaAssetContainer::Load();
    container = Engine::GameObject::Create("HUD");
    player = Engine::GameObject::Create("Player")->AddComponent<ScriptedPlayer>();
  }
  ~ControlTest() override {
    // The handlers capture this fixture while CommandExecuter is reached statically, so a handler
    // left behind would write into a destroyed vector when a later test runs the same command.
    for (auto token : tokens) CommandExecuter::RemoveCommand(token.first, token.second);
  }
  // Takes the template from the default type-key table, so the tests also cover the key they pass.
  // The dynamic_cast gives null when the key leads to an element of another class, which the tests
  // check with ASSERT_NE.
  template <class T>
  T* Make(const std::string& key, CommandType type) {
    const Engine::Prefab* t = MIDefineObject::Default().GetElementTemplate(key);
    auto* element = MIElementBase::InstantiateMIElement(t, container->transform(), ControlRecord(key, type));
    return dynamic_cast<T*>(element);
  }
  // Stores the type itself and not a number, so a test that counts several commands sees which of
  // them ran and in what order.
  void Count(CommandType type) {
    tokens.emplace_back(type, CommandExecuter::AddCommand(type, [this, type](const auto&) { executed.push_back(type); }));
  }
  AppWorld world;
  GazeHead gaze;
  Engine::GameObject* container;
  ScriptedPlayer* player;
  std::vector<CommandType> executed;
  // RemoveCommand needs the type along with its token, hence the pairs.
  std::vector<std::pair<CommandType, Engine::EventToken>> tokens;
};

TEST_F(ControlTest, AMeshCommandButtonHandsItsCommandToTheExecuterByDwellAndByKey) {
  Count(CommandType::home);
  auto* control = Make<Control_CommandMesh>("Command", CommandType::home);
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->sceneCommand.type, CommandType::home);
  control->SetShow(true);
  // SetShow starts the load, which is over after two frames; triggerIcon is read after that.
  world.host.Step(2);
  ASSERT_TRUE(control->loaded());
  InteractiveMeshButton* button = control->triggerIcon.Get();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->GetSize(), Engine::Vector2(0.4f, 0.4f));
  EXPECT_FLOAT_EQ(button->featureButtonCollider->size.x, 1.3f);
  EXPECT_FLOAT_EQ(button->buttonHeight, 0.06f);
  EXPECT_FALSE(button->enableInstanceTrigger());
  EXPECT_EQ(button->textureHolders.front()->targetTexture, DefaultMediaAssetContainer::GetTextureByCommand(CommandType::home));
  EXPECT_EQ(button->background->textureColor, DefaultMediaAssetContainer::colorDarkShade());

  gaze.LookAt({0, 0, 3});
  // The dwell has to be longer than these 30 frames and to end within the 100 that follow. The
  // gaze stays on the button throughout, so the single entry expected then also shows that one
  // stay confirms once.
  world.host.Step(30);
  EXPECT_TRUE(executed.empty()) << "entering confirms nothing";
  world.host.Step(100);
  EXPECT_EQ(executed, (std::vector<CommandType>{CommandType::home})) << "the gaze dwell";
  // No frame is stepped between the key and the check: the key confirms within the call, without a
  // second dwell.
  gaze.ConfirmKey();
  EXPECT_EQ(executed.size(), 2u) << "the confirm key";

  control->SetInteractable(false);
  world.host.Step(2);
  gaze.ConfirmKey();
  EXPECT_EQ(executed.size(), 2u) << "the HUD's fade made it non-interactable";
  // Interaction is switched on again so that the next check depends on SetClickable alone.
  control->SetInteractable(true);
  button->SetClickable(false);
  world.host.Step(2);
  gaze.ConfirmKey();
  EXPECT_EQ(executed.size(), 2u) << "an unclickable trigger executes nothing";
}

TEST_F(ControlTest, AnInstantMeshButtonConfirmsOnEntry) {
  Count(CommandType::forward);
  auto* control = Make<Control_CommandMesh>("Command", CommandType::forward);
  // The gaze is turned away before the button appears. Otherwise the ray could enter it before the
  // instant trigger is set, and the entry under test would already be over.
  gaze.LookAway();
  control->SetShow(true);
  world.host.Step(2);
  control->triggerIcon->SetInstantTrigger(true);
  gaze.LookAt({0, 0, 3});
  // Two frames are far below the more than 30 that the dwell takes in the test above, so this
  // confirm can come from the entry alone.
  world.host.Step(2);
  EXPECT_EQ(executed, (std::vector<CommandType>{CommandType::forward}));
}

TEST_F(ControlTest, UnloadingReturnsACleanButtonToThePool) {
  auto* control = Make<Control_CommandMesh>("Command", CommandType::back);
  control->SetShow(true);
  world.host.Step(2);
  // The plain pointer is kept because Unload empties the control's triggerIcon, while the button
  // itself lives on in the pool and can still be examined.
  InteractiveMeshButton* button = control->triggerIcon.Get();
  // These three changes put the button into a state that the next user must not inherit; the
  // checks after Unload look for the defaults again.
  button->SetInstantTrigger(true);
  button->SetInteractable(false);
  control->SetTransparent(0.3f);
  control->Unload();
  EXPECT_EQ(control->triggerIcon.Get(), nullptr);
  EXPECT_EQ(ZemkoLib::ObjectPoolSystem::ParkedCount(ElementTemplates::MeshButton()), 1);
  EXPECT_TRUE(button->interactiveConfirmedEvent.Empty());
  EXPECT_TRUE(button->interactable());
  EXPECT_FALSE(button->enableInstanceTrigger());
  EXPECT_TRUE(button->GetRayInputReaction()->gazeDelayClickConfirm);
  EXPECT_FLOAT_EQ(button->textureHolders.front()->alphaOverride(), 1.f);

  // The next control gets the same button, with nothing of the first one's command.
  Count(CommandType::home);
  // Both commands are counted, so a handler left over from the first control would show up as an
  // extra back entry.
  Count(CommandType::back);
  auto* next = Make<Control_CommandMesh>("Command", CommandType::home);
  next->SetShow(true);
  world.host.Step(2);
  EXPECT_EQ(next->triggerIcon.Get(), button);
  // Confirming on the reaction directly leaves gaze and dwell out, so the result depends on the
  // subscribed handlers alone.
  button->GetRayInputReaction()->Confirm();
  EXPECT_EQ(executed, (std::vector<CommandType>{CommandType::home}));
}

TEST_F(ControlTest, PlayPauseIconFollowsThePlayer) {
  const auto play = DefaultMediaAssetContainer::GetTextureByCommand(CommandType::play);
  const auto pause = DefaultMediaAssetContainer::GetTextureByCommand(CommandType::pause);
  auto* control = Make<Control_MainMediaPlayPauseMesh>("Command_PlayPause", CommandType::playPause);
  ASSERT_NE(control, nullptr);
  control->SetPlayer(player);
  control->SetShow(true);
  auto icon = [&] { return control->triggerIcon->textureHolders.front()->targetTexture; };
  world.host.Step(10);
  EXPECT_EQ(icon(), play) << "the command's icon while the player prepares";
  // Both fields are written without raising an event, so the control can learn of the change only
  // by reading the player during the next frames.
  player->ready = true;
  player->playing = true;  // auto-play started without an event seen
  world.host.Step(3);
  EXPECT_EQ(icon(), pause) << "the actual state once ready";
  // From here on no frame is stepped before the checks, so the icon has to change inside the
  // player's event itself.
  player->Pause();
  EXPECT_EQ(icon(), play);
  player->Play(-1);
  EXPECT_EQ(icon(), pause);
  player->End();
  EXPECT_EQ(icon(), play) << "the end sets the play icon";

  control->Unload();
  player->Play(-1);
  EXPECT_EQ(player->onPlayEvent.Count(), 0u) << "the subscriptions went with the unload";
}

TEST_F(ControlTest, PlayPauseWithoutAPlayerKeepsItsCommandIcon) {
  auto* control = Make<Control_MainMediaPlayPauseMesh>("Command_PlayPause", CommandType::playPause);
  control->SetShow(true);
  world.host.Step(10);
  EXPECT_EQ(control->player(), nullptr);
  EXPECT_EQ(control->triggerIcon->textureHolders.front()->targetTexture,
            DefaultMediaAssetContainer::GetTextureByCommand(CommandType::playPause));
}

TEST_F(ControlTest, TheCanvasPlayPauseFollowsThePlayerAndClicksOnce) {
  Count(CommandType::playPause);
  const Engine::Prefab* t = ElementTemplates::PlayPauseUI();
  auto* control = static_cast<Control_MainMediaPlayPauseUIButton*>(
      MIElementBase::InstantiateMIElement(t, container->transform(), ControlRecord("Command_PlayPause", CommandType::playPause)));
  control->SetPlayer(player);
  control->SetShow(true);
  world.host.Step(2);
  EXPECT_EQ(control->topImage->texture, DefaultMediaAssetContainer::GetTextureByCommand(CommandType::play));
  EXPECT_EQ(control->bottomImage->color, DefaultMediaAssetContainer::colorDarkShade());
  player->Play(-1);
  EXPECT_EQ(control->topImage->texture, DefaultMediaAssetContainer::GetTextureByCommand(CommandType::pause));
  // With a second binding, the one Confirm below would execute the command twice.
  control->Load_Step_Immediate();  // loading again binds the click once
  control->controlButton->Confirm();
  EXPECT_EQ(executed.size(), 1u);
  control->SetInteractable(false);
  // Confirm is called on the button directly, so the refusal has to come from the button and not
  // from the ray input.
  control->controlButton->Confirm();
  EXPECT_EQ(executed.size(), 1u);
}

TEST_F(ControlTest, TheStallIndicatorShowsAndHidesWithStallEvents) {
  auto* stall = Make<Control_VideoStallLoading>("Stream_Stall", CommandType::none);
  ASSERT_NE(stall, nullptr);
  stall->SetPlayer(player);
  player->Stall();
  EXPECT_FALSE(stall->isIndicatorShown()) << "a stall before the indicator loaded is not shown";
  // No frame passes before the checks, so the indicator must be created within this call. The
  // stall raised earlier is not made up for: the indicator still starts hidden.
  stall->SetShow(true);
  EXPECT_FALSE(stall->isIndicatorShown()) << "it starts hidden";
  EXPECT_EQ(stall->loadingIndicator->transform()->localScale(), Engine::Vector3(0.4f, 0.4f, 0));
  player->Stall();
  EXPECT_TRUE(stall->isIndicatorShown());
  player->Unstall();
  EXPECT_FALSE(stall->isIndicatorShown());
  stall->Unload();
  player->Stall();
  EXPECT_FALSE(stall->isIndicatorShown());
}

}  // namespace
