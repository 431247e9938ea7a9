// The interaction elements inside a real media scene run on its own: a video scene's records
// become elements that appear along the player's clock; records of unknown kinds are logged and
// skipped, the scene still opens and closes, and its elements go back to the pool.
#include <gtest/gtest.h>

#include "scenes/VideoSceneScripts.hpp"
#include "scenes/MediaSceneOnOffAnim.hpp"
#include "scenes/elements/MIManager.hpp"
#include "tests/engine/test_video_media.hpp"
#include "tests/support/LogCapture.hpp"
#include "tests/xr/XRTestSupport.hpp"

namespace {

using namespace Orvanta;
using OrvantaTest::AppWorld;

MediaInteractionDataModel Watermark(std::optional<std::pair<int, int>> window, Engine::Vector2 lonLat) {
  MediaInteractionDataModel record("watermarkSprite");
  record.SetPhysicData(lonLat, {0.25f, 0.25f, 0}, 6, Engine::Math::Identity());
  if (window) record.CreateTimeData(window->first, window->second, false);
  return record;
}

TEST(SceneElements, AVideoScenesElementsFollowItsClockAndUnknownKindsAreSkipped) {
  AppWorld world;
  world.host.SetRealSleepPerFrameMs(1);
  const double previousWait = Engine::VideoPlayer::DefaultFrameWaitLimit();
  Engine::VideoPlayer::SetDefaultFrameWaitLimit(OrvantaVideoTest::kFrameWait);

  TestSceneData data;
  data.scene = std::make_shared<SceneDataModel>(7, "Test scene");
  data.scene->mediaSourceId = 70;
  data.mainSource = MediaSourceData(70, MediaSourceType::video, "medium", MediaViewType::sphere, MediaStereoType::none);
  data.mediaUrl.id = 70;
  data.mediaUrl.fileName = "medium";
  data.mediaUrl.url = OrvantaVideoTest::MakeClip("elements.mp4", "--size 64x32 --duration 3");
  data.autoPlay = true;
  // In a 3 s clip the end of a window moves beyond the video; a start of 1200 ms stays.
  data.scene->mediaInteractions = {Watermark(std::make_pair(1200, 1500), {0, 0}), Watermark(std::nullopt, {90, 0}),
                                   MediaInteractionDataModel("noSuchKind")};

  OrvantaTest::LogCapture log;
  auto* go = Engine::GameObject::Create("MediaScene");
  go->SetActive(false);
  auto* scene = go->AddComponent<MonoVideoSceneScript>();
  scene->sceneOpenCloseAnim = go->AddComponent<MediaSceneOnOffAnim>();
  scene->sceneTestData = data;
  go->SetActive(true);
  ASSERT_TRUE(world.host.StepUntil([&] { return scene->isOpened(); }, 3000));
  EXPECT_EQ(log.Count(Engine::LogType::Error, "MIManager.LoadMIElements: type not defined! type=noSuchKind"), 1);

  auto* manager = dynamic_cast<MIManager*>(scene->mediaInteractiveManager.Get());
  ASSERT_NE(manager, nullptr) << "the interaction timeline runs the scene's elements";
  EXPECT_TRUE(manager->isAllMILoaded());
  auto elements = manager->managerProcessor()->generatedElements();
  ASSERT_EQ(elements.size(), 2u);
  MIElementBase* timed = elements[0];
  MIElementBase* untimed = elements[1];
  EXPECT_TRUE(untimed->showed()) << "untimed elements show when the show starts";
  auto* player = scene->player.Get();
  ASSERT_TRUE(world.host.StepUntil([&] { return player->currentTime() >= 200; }, 600));
  if (player->currentTime() < 1100) EXPECT_FALSE(timed->showed()) << "before its start";
  ASSERT_TRUE(world.host.StepUntil([&] { return timed->showed(); }, 600));
  EXPECT_GE(player->currentTime(), 1200);

  scene->CloseCurrentScene(true);
  EXPECT_FALSE(timed->gameObject()->activeSelf());
  EXPECT_FALSE(untimed->gameObject()->activeSelf());
  EXPECT_FALSE(scene->isOpened());
  Engine::VideoPlayer::SetDefaultFrameWaitLimit(previousWait);
}

}  // namespace
