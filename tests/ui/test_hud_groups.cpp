// The HUD's two groups as a scene's commands build them (overlay corners, the curved world bar and
// its reveal), the switch-VR button's decision, and the user-message toasts' bad input.
#include <cmath>

#include <gtest/gtest.h>

#include <algorithm>

#include "appstate/CommandExecuter.hpp"
#include "appstate/DataContainer.hpp"
#include "appstate/DefaultMediaAssetContainer.hpp"
#include "content/AppFeatureOption.hpp"
#include "engine/input/Input.hpp"
#include "tests/xr/DeviceTestSupport.hpp"
#include "ui/PersistantOverlayUIManager.hpp"
#include "ui/UserHUDManager.hpp"
#include "xr/VRSystemManager.hpp"
#include "xr/input/RayInputReaction.hpp"

namespace {

using namespace StartupTest;
using Orvanta::CommandType;
using Orvanta::MIControlElementBase;
using Orvanta::UserHUDManager;
using Engine::Vector3;

// Builds a fresh record at each call, in contrast to the shared stall indicator record, so tests
// may change or compare these freely.
std::shared_ptr<Orvanta::MediaInteractionDataModel> Command(CommandType type) {
  return UserHUDManager::MakeCommandModel(UserHUDManager::TYPE_COMMAND, type);
}

// Gives each test a HUD with typed access to its two groups. Build turns a list of records into
// controls in both groups, and the two lookups find the control that one group made for a command.
// World controls are then driven by rays, overlay controls by the mouse.
class HudGroups : public ::testing::Test {
 protected:
  HudGroups() : hud(UserHUDManager::CreateHUDObject()) { env.host().Step(1); }

  // The HUD keeps its groups by their base type; the cast relies on CreateHUDObject building
  // exactly this class, as does the one for the overlay.
  Orvanta::UserHUDWorldGroup& world() { return *static_cast<Orvanta::UserHUDWorldGroup*>(hud->worldHUDGroup.Get()); }
  Orvanta::UserHUDOverlayGroup& overlay() {
    return *static_cast<Orvanta::UserHUDOverlayGroup*>(hud->overlayHUDGroup.Get());
  }
  // Needs the key as well as the command, because the stall indicator has the command none, just
  // like a command record that names no command. Returns the first match, or null when this group
  // has no such control.
  MIControlElementBase* WorldElement(CommandType type, const char* key = UserHUDManager::TYPE_COMMAND) {
    for (MIControlElementBase* e : world().createdElements())
      if (e->sceneCommand.type == type && e->elementType() == key) return e;
    return nullptr;
  }
  // Searches the overlay's own elements: the same record gives a separate control in each group.
  MIControlElementBase* OverlayElement(CommandType type, const char* key = UserHUDManager::TYPE_COMMAND) {
    for (MIControlElementBase* e : overlay().createdElements())
      if (e->sceneCommand.type == type && e->elementType() == key) return e;
    return nullptr;
  }
  // The records must be set before InitializeElements, which builds the controls from them.
  void Build(Orvanta::HUDElementList models) {
    hud->SetNewElementDataDict(models);
    hud->InitializeElements();
  }

  // The environment must stay the first member, since the HUD is created while the members are
  // being initialised.
  DeviceEnvironment env;
  LogCapture log;
  UserHUDManager* hud;
};

// Checks the same four records in both layouts: by corner on the overlay, by arc on the world bar.
TEST_F(HudGroups, ThreeCommandsAndTheStallIndicatorSitInTheCornersAndOnTheCurvedBar) {
  Build({Command(CommandType::forward), UserHUDManager::GetVideoStallIndicatorModel(), Command(CommandType::reStart),
         Command(CommandType::back)});
  // Overlay: each in the corner of its command.
  EXPECT_EQ(OverlayElement(CommandType::reStart)->transform()->parent(), overlay().bottomLeftRT);
  EXPECT_EQ(OverlayElement(CommandType::back)->transform()->parent(), overlay().topLeftRT);
  EXPECT_EQ(OverlayElement(CommandType::forward)->transform()->parent(), overlay().topRightRT);
  EXPECT_EQ(OverlayElement(CommandType::none, UserHUDManager::TYPE_STREAM_STALL)->transform()->parent(),
            overlay().centerSmallRT);

  // World bar: cells -1, 0, +1 for the commands in display order, +2 for the indicator, bent onto a
  // cylinder around the group whose radius is the container's horizontal distance.
  Orvanta::UserHUDWorldGroup& bar = world();
  const Vector3 container = bar.bottomAreaContainer->localPosition();
  // The height is left out because the cylinder stands upright; only the distance across the floor
  // plane bends the bar.
  const float radius = std::hypot(container.x, container.z);
  const float step = bar.cellSize.x + bar.cellGap.x;
  const std::pair<MIControlElementBase*, float> cells[] = {
      {WorldElement(CommandType::reStart), -1.f}, {WorldElement(CommandType::back), 0.f},
      {WorldElement(CommandType::forward), 1.f},
      {WorldElement(CommandType::none, UserHUDManager::TYPE_STREAM_STALL), 2.f}};
  for (const auto& [element, cell] : cells) {
    // A command the bar failed to build comes back as null from the lookup, so stop before using
    // it.
    ASSERT_NE(element, nullptr);
    // Measured in the group's own space, so the place and turn of the group in the world don't
    // matter.
    const Vector3 p = bar.transform()->InverseTransformPoint(element->transform()->position());
    EXPECT_NEAR(std::hypot(p.x, p.z), radius, 1e-3f) << cell;
    // An arc of length s on radius r spans s / r radians, so neighbours keep their flat spacing
    // along the curve. With a step of 0.2 and a radius of 2, for instance, cell 2 would sit at 0.4
    // / 2 = 0.2. Straight ahead (+z) is 0 and +x is positive.
    EXPECT_NEAR(std::atan2(p.x, p.z), cell * step / radius, 1e-3f) << "the arc keeps the flat distance, cell " << cell;
    // Bending moves points only in x and z, so each keeps the container's height.
    EXPECT_NEAR(p.y, container.y, 1e-4f);
    // Each faces away from the group's origin.
    const Vector3 away = glm::normalize(element->transform()->position() - bar.transform()->position());
    // The dot product of two unit vectors reaches 1 only when they point the same way; the
    // tolerance allows about 2.6 degrees. The direction includes height, so an element off the
    // origin's level is tilted as well as turned.
    EXPECT_NEAR(glm::dot(element->transform()->forward(), away), 1.f, 1e-3f) << cell;
  }
  EXPECT_TRUE(bar.bottomAreaActive());
  EXPECT_TRUE(bar.bottomTrigger->gameObject()->activeSelf());
  // The bar places copies: the shared stall record is not moved.
  EXPECT_EQ(UserHUDManager::GetVideoStallIndicatorModel()->miPhysicData, Orvanta::PhysicData());
}

// The indicator alone is no reason for a bar: without commands there is nothing to reveal or to
// point at, so area, trigger and cursor panel all stay off.
TEST_F(HudGroups, OnlyTheStallIndicatorLeavesTheBarAreaOffAndSitsHalfACellRight) {
  Build({UserHUDManager::GetVideoStallIndicatorModel()});
  EXPECT_FALSE(world().bottomAreaActive());
  EXPECT_FALSE(world().bottomTrigger->gameObject()->activeSelf());
  EXPECT_FALSE(world().bottomCursorPanel->enabled());
  const float step = world().cellSize.x + world().cellGap.x;
  // The place right after n centred commands is (n + 1) / 2 cells: 2 for the three commands of the
  // test above, 0.5 for none.
  EXPECT_FLOAT_EQ(world().bottomAreaCurvedView->pointList.at(0)->pointPose.position.x / step, 0.5f);
  // An empty list leaves what is built in place.
  Orvanta::HUDElementList none;
  // Calls the group directly, past the HUD's own record list, to show that an empty list is no
  // request to clear; ClearElements does that.
  world().InitializeElements(none);
  EXPECT_EQ(world().createdElements().size(), 1u);
}

TEST_F(HudGroups, UnlistedCommandsSortFirstAndUnplacedOverlayCommandsWarnOnlyWithoutACommand) {
  // The record has the command key's type but no command inside, and its control reads as
  // CommandType::none.
  auto noCommand = std::make_shared<Orvanta::MediaInteractionDataModel>(UserHUDManager::TYPE_COMMAND);
  Build({Command(CommandType::audioVolume), Command(CommandType::forward), Command(CommandType::playContinue), noCommand});
  std::vector<CommandType> order;
  for (MIControlElementBase* e : overlay().createdElements()) order.push_back(e->sceneCommand.type);
  // The records came in as audioVolume, forward, playContinue, none. The order here is the sorted
  // one, with audioVolume moved from first to last.
  EXPECT_EQ(order, (std::vector<CommandType>{CommandType::playContinue, CommandType::none, CommandType::forward,
                                            CommandType::audioVolume}));
  // The overlay has no corner for this command: its control is still built, but hangs under no
  // container.
  EXPECT_EQ(OverlayElement(CommandType::audioVolume)->transform()->parent(), nullptr);
  EXPECT_EQ(log.Count("UserHUDOverlayGroup.GetContainerTransform() this miData is not implemented"), 1)
      << "the record without a command warns, audioVolume does not";
}

// Follows one full cycle: hidden at first, revealed by a ray on the trigger, hidden again when the
// ray leaves the panel behind the bar.
TEST_F(HudGroups, ARayOnTheTriggerRevealsTheBarAndLeavingTheBarAreaHidesIt) {
  Build({Command(CommandType::reStart), Command(CommandType::home)});
  Orvanta::UserHUDWorldGroup& bar = world();
  auto* home = dynamic_cast<Orvanta::Control_CommandMesh*>(WorldElement(CommandType::home));
  ASSERT_NE(home, nullptr);
  Orvanta::InteractiveMeshButton* button = home->triggerIcon.Get();
  ASSERT_NE(button, nullptr);
  // One second lets any fade from the start run out, so the values below are final ones.
  env.host().Step(60);
  EXPECT_FLOAT_EQ(button->textureHolders.front()->alphaOverride(), 0.f) << "the bar starts hidden";
  EXPECT_FALSE(button->interactable());
  EXPECT_FLOAT_EQ(bar.bottomTrigger->canvasGroup->alpha, 1.f);
  // The ray goes to the trigger and not to a button, as the hidden buttons take no input.
  bar.bottomTrigger->reaction->RayIn(1);
  env.host().Step(60);
  EXPECT_FLOAT_EQ(button->textureHolders.front()->alphaOverride(), 1.f);
  EXPECT_TRUE(button->interactable());
  EXPECT_FLOAT_EQ(bar.bottomTrigger->canvasGroup->alpha, 0.f) << "bar and trigger cross-fade";
  // Hiding hangs on the cursor panel's reaction, not on the trigger's, which has faded out by now.
  // The ray enters it first so that the exit after it is a real one.
  auto* panel = bar.bottomCursorPanel->GetComponent<Orvanta::RayInputReaction>();
  panel->RayIn(1);
  panel->RayOut(1);
  // Two frames are far too few for the fade to end, which separates the input being cut from the
  // bar being invisible.
  env.host().Step(2);
  EXPECT_FALSE(button->interactable()) << "input stops as soon as the fade-out begins";
  env.host().Step(60);
  EXPECT_FLOAT_EQ(button->textureHolders.front()->alphaOverride(), 0.f);
}

// The groups build the interaction engine's command controls: the canvas forms on the overlay (a
// button over each for the mouse), the type-key table's mesh buttons of the bar's cell size on the
// world bar, whose confirm reaches the command executer.
TEST_F(HudGroups, TheGroupsBuildTheCommandControlsAndTheBarsHomeButtonRunsItsCommand) {
  std::vector<CommandType> executed;
  std::vector<std::pair<CommandType, Engine::EventToken>> tokens;
  // The tokens are kept so that exactly these handlers can be removed at the end.
  for (CommandType type : {CommandType::home, CommandType::back, CommandType::forward})
    tokens.emplace_back(type, Orvanta::CommandExecuter::AddCommand(type, [&executed, type](const auto&) { executed.push_back(type); }));
  Build({Command(CommandType::forward), UserHUDManager::GetVideoStallIndicatorModel(), Command(CommandType::home),
         Command(CommandType::back)});

  // The dynamic cast is the check itself: it gives null if the overlay built any other kind of
  // control.
  auto* overlayHome = dynamic_cast<Orvanta::Control_CommandUI*>(OverlayElement(CommandType::home));
  ASSERT_NE(overlayHome, nullptr);
  EXPECT_EQ(overlayHome->transform()->parent(), overlay().topCenterRT);
  EXPECT_EQ(overlayHome->topImage->texture, Orvanta::DefaultMediaAssetContainer::GetTextureByCommand(CommandType::home));
  EXPECT_NE(dynamic_cast<Orvanta::Control_VideoStallLoading*>(OverlayElement(CommandType::none, UserHUDManager::TYPE_STREAM_STALL)),
            nullptr);
  // Walks the bar's controls and the indicator together, so the indicator is told apart by its key
  // before the rest are taken for mesh buttons.
  for (auto* element : world().totalCenterElements()) {
    if (element->elementType() == UserHUDManager::TYPE_STREAM_STALL) {
      EXPECT_NE(dynamic_cast<Orvanta::Control_VideoStallLoading*>(element), nullptr);
      continue;
    }
    auto* mesh = dynamic_cast<Orvanta::Control_CommandMesh*>(element);
    ASSERT_NE(mesh, nullptr) << element->gameObject()->name;
    EXPECT_EQ(mesh->initialSize(), Vector3(world().cellSize.x, world().cellSize.y, 0.f)) << "the copy carries the cell size";
    ASSERT_NE(mesh->triggerIcon.Get(), nullptr);
  }
  // The cell size went into copies of the records; the shared one must still have default
  // placement for its next use.
  EXPECT_EQ(UserHUDManager::GetVideoStallIndicatorModel()->miPhysicData, Orvanta::PhysicData());

  auto* home = dynamic_cast<Orvanta::Control_CommandMesh*>(WorldElement(CommandType::home));
  ASSERT_NE(home, nullptr);
  // Fetched while the bar is still hidden; the same reaction is confirmed below once the bar is
  // revealed.
  Orvanta::RayInputReaction* reaction = home->triggerIcon->GetRayInputReaction();
  env.host().Step(2);
  EXPECT_FALSE(home->triggerIcon->interactable()) << "the hidden bar takes no input";
  // Reveals the bar directly, without a ray on the trigger, because only the button's confirm
  // matters here.
  world().ShowBottomArea();
  env.host().Step(60);
  reaction->Confirm();
  EXPECT_EQ(executed, (std::vector<CommandType>{CommandType::home}));
  // The overlay's controls answer the mouse as well (through the overlay's pointer).
  // (The test device keeps the VR view on: the overlay is shown as a desktop screen shows it.)
  overlay().gameObject()->SetActive(true);
  // One frame for the overlay that was just activated, before its controls are used.
  env.host().Step(1);
  ASSERT_TRUE(overlay().gameObject()->activeInHierarchy());
  auto* rect = overlayHome->gameObject()->transformAs<Engine::RectTransform>();
  const Engine::Rect r = rect->rect();
  // The rect is in the control's own space, so its centre is x + width / 2: from -50 with width
  // 100 that is 0. TransformPoint then gives the point used as the cursor position.
  const Vector3 at = rect->TransformPoint({r.x + r.width * 0.5f, r.y + r.height * 0.5f, 0.f});
  // Move, press and release each get a frame of their own, so the pointer sees the control under
  // the cursor before the press and a press before the release.
  Engine::Input::PushEvent(Engine::InputEvent::Cursor({at.x, at.y}));
  env.host().Step();
  Engine::Input::PushEvent(Engine::InputEvent::Button(0, true));
  env.host().Step();
  Engine::Input::PushEvent(Engine::InputEvent::Button(0, false));
  env.host().Step();
  // The second home comes from the overlay's control, so both groups lead to the same executer.
  EXPECT_EQ(executed, (std::vector<CommandType>{CommandType::home, CommandType::home}));

  // Removed controls go back to their pools and come back clean for the next scene.
  hud->ClearElements();
  EXPECT_TRUE(world().createdElements().empty());
  // Builds a different command than the one clicked, so a reused control that kept its old command
  // would show.
  Build({Command(CommandType::back)});
  auto* back = dynamic_cast<Orvanta::Control_CommandMesh*>(WorldElement(CommandType::back));
  ASSERT_NE(back, nullptr);
  world().ShowBottomArea();
  env.host().Step(60);
  back->triggerIcon->GetRayInputReaction()->Confirm();
  EXPECT_EQ(executed.back(), CommandType::back);
  // Still the two from before the rebuild: confirming back didn't run home again.
  EXPECT_EQ(std::count(executed.begin(), executed.end(), CommandType::home), 2);
  // The handlers hold a reference to the local list, so they must be gone before the test returns.
  for (auto [type, token] : tokens) Orvanta::CommandExecuter::RemoveCommand(type, token);
}

// One row: the device and screen to pretend, the setting of the low-phone option, and the rule
// expected to win. The name becomes the test's name.
struct SwitchCase {
  const char* name;
  Orvanta::XRSystemType system;
  bool togglable;
  float width, height;
  bool lowPhoneOption;
  Orvanta::PersistantOverlayUIManager::SwitchButtonRule rule;
};

class SwitchVRButton : public ::testing::TestWithParam<SwitchCase> {};

// Sets up one row's device, lets a new HUD decide about its switch-VR button, and compares the
// decision with its visible effects: button, edge blocker and notice.
TEST_P(SwitchVRButton, FirstMatchingRowDecides) {
  const SwitchCase& c = GetParam();
  DeviceEnvironment env;
  LogCapture log;
  // The resize is only queued here; the step after it delivers the size before the HUD exists.
  Engine::Input::PushEvent(Engine::InputEvent::ScreenResize({c.width, c.height}));
  env.host().Step(1);
  // Changes a copy and hands it back, so the fields the row doesn't name keep the environment's
  // values.
  Orvanta::AppVRRuntimeInfo info = Orvanta::VRSystemManager::vrSystem().vrRuntimeInfo();
  info.xrSystem = c.system;
  info.xrTogglable = c.togglable;
  Orvanta::VRSystemManager::vrSystem().SetVrRuntimeInfo(info);
  // Must be set before the HUD is created, since the decision is made as it starts up.
  Orvanta::AppFeatureOption::DefaultBehaviourOptions::DISABLE_VRVIEW_ON_LOWPHONE = c.lowPhoneOption;
  UserHUDManager* hud = UserHUDManager::CreateHUDObject();
  env.host().Step(2);
  using Rule = Orvanta::PersistantOverlayUIManager::SwitchButtonRule;
  auto* parts = Orvanta::PersistantOverlayUIManager::instance();
  ASSERT_NE(parts, nullptr);
  EXPECT_EQ(Orvanta::PersistantOverlayUIManager::DecideSwitchButton({c.width, c.height}), c.rule);
  // For every rule but Kept the button is destroyed, not just hidden, so it can't come back on a
  // later mode change.
  EXPECT_EQ(parts->switchVRButton.IsAlive(), c.rule == Rule::Kept);
  EXPECT_EQ(parts->edgeRayBlocker->blocksRaycasts, c.rule == Rule::Cardboard);
  const std::string notice = ZemkoLib::LocalizeReader::GetString("UserMessage_VRModeDisabled");
  const auto& queue = Orvanta::DataContainer::instance().appToUserMessage;
  // The notice may still wait in the queue or may already have been taken out to be shown, in
  // which case only the log tells of it.
  const bool queued = std::find(queue.begin(), queue.end(), notice) != queue.end() ||
                      log.Has("nextMsg should appear. msg=" + notice);
  EXPECT_EQ(queued, c.rule == Rule::LowPhone);
  if (c.rule == Rule::Kept) {
    // Shown while the VR view is off.
    parts->OnVRModeChanged(true);
    EXPECT_FALSE(parts->switchVRButton->gameObject()->activeSelf());
    parts->OnVRModeChanged(false);
    EXPECT_TRUE(parts->switchVRButton->gameObject()->activeSelf());
  }
  // The option is static and would otherwise carry over into the next row.
  Orvanta::AppFeatureOption::DefaultBehaviourOptions::DISABLE_VRVIEW_ON_LOWPHONE = false;
  // Removes the HUD while its environment is still there; env and log are destroyed only when the
  // body ends.
  Engine::Object::Destroy(hud->gameObject());
}

using Sys = Orvanta::XRSystemType;
using Rule = Orvanta::PersistantOverlayUIManager::SwitchButtonRule;
// NotTogglable is also a low phone with the option on, so it proves that the earlier rule wins.
// The limits belong to the low side: 1280 by 720 is low, 1281 by 721 is not, and a height of 720
// is enough even at a width of 1920.
INSTANTIATE_TEST_SUITE_P(
    Rows, SwitchVRButton,
    ::testing::Values(SwitchCase{"Cardboard", Sys::quendalCardboardVR, true, 1920, 1080, true, Rule::Cardboard},
                      SwitchCase{"NotTogglable", Sys::PicoVR, false, 1280, 720, true, Rule::NotTogglable},
                      SwitchCase{"LowPhone", Sys::SimpleGyroMono, true, 1280, 720, true, Rule::LowPhone},
                      SwitchCase{"WideButLow", Sys::SimpleGyroMono, true, 1920, 720, true, Rule::LowPhone},
                      SwitchCase{"LargeEnough", Sys::SimpleGyroMono, true, 1281, 721, true, Rule::Kept},
                      SwitchCase{"OptionOff", Sys::SimpleGyroMono, true, 1280, 720, false, Rule::Kept}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HudGroups, ToastShownAndHiddenBeforeItsFadeEndsFadesOutFromWhereItWas) {
  hud->SwitchHUDShow(true);
  auto* toast = hud->worldHUDGroup->userMessage.Get();
  // Sets the text and the show state directly, past the message queue, so no timer interferes with
  // the fade.
  Orvanta::UserMessageController::SetText("hello");
  toast->SetShow(true);
  // Two frames leave the fade-in unfinished; the two checks below make sure of it, or the rest
  // would prove nothing.
  env.host().Step(2);
  const float partway = toast->currentFadeValue();
  EXPECT_GT(partway, 0.f);
  EXPECT_LT(partway, 1.f);
  toast->SetShow(false);
  // A fade-out that always began at full strength would jump above the value just read and flash.
  EXPECT_LE(toast->currentFadeValue(), partway);
  env.host().Step(60);
  EXPECT_FLOAT_EQ(toast->currentFadeValue(), 0.f);
  // The toast is switched off once its fade-out has ended, not merely made transparent.
  EXPECT_FALSE(toast->gameObject()->activeSelf());
}

TEST_F(HudGroups, OverlongAndManyMessagesAreShownOneAtATimeWithoutLoss) {
  hud->SwitchHUDShow(true);
  Orvanta::DataContainer& data = Orvanta::DataContainer::instance();
  std::string longText;
  // Gives 4000 bytes in all; two-byte characters make a cut in the middle of one detectable.
  for (int i = 0; i < 2000; ++i) longText += "\xC3\xA9";  // "é", two bytes each
  data.AddUserMessage(longText);
  for (int i = 0; i < 100; ++i) data.AddUserMessage("message " + std::to_string(i));
  env.host().Step(2);
  const std::string& shown = Orvanta::UserMessageController::currentText();
  // The limit covers the text alone; the 3 extra bytes are the mark appended at the cut.
  EXPECT_LE(shown.size(), Orvanta::UserMessageController::kMaxShownBytes + 3);
  EXPECT_EQ(shown.substr(shown.size() - 3), "\xE2\x80\xA6");
  // Without the mark, an odd count would mean that half a character was left at the end.
  EXPECT_EQ((shown.size() - 3) % 2, 0u) << "cut at a whole character";
  // The toast's background takes the text's size.
  auto* toast = static_cast<Orvanta::UserMessageController_UI*>(hud->worldHUDGroup->userMessage.Get());
  // The size of the text is known only after layout has run, so the background gets frames to
  // follow it.
  env.host().Step(2);
  EXPECT_TRUE(toast->boundSet);
  EXPECT_GT(toast->background->gameObject()->transformAs<Engine::RectTransform>()->rect().height, 100.f);
  // Each later message follows 11.5 s after the one before.
  env.host().Step(static_cast<int>(11.5 * 60) + 2);
  EXPECT_EQ(Orvanta::UserMessageController::currentText(), "message 0");
  // A message leaves the queue when it is shown: the long one and "message 0" are out, so 99 of
  // the 100 short ones still wait.
  EXPECT_EQ(data.appToUserMessage.size(), 99u);
}

}  // namespace
