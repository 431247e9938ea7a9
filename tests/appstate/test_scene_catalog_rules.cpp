// The catalogue's merge, promotion and deletion rules, run on the in-memory catalogue: files count
// as present once a (simulated) download brought them.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "appstate/SceneDataManagerTest.hpp"
#include "engine/Object.hpp"
#include "engine/TestHost.hpp"
#include "tests/appstate/test_scene_catalog_support.hpp"

namespace OrvantaTest {
namespace {

using Orvanta::MediaSourceUrlStruct;
using Orvanta::SceneDataManagerTest;

// A merge reads only doc and the other kinds read only sceneId, so the member a step does not use
// keeps its default.
struct Step {
  enum class Kind { Merge, Download, Cache, Delete } kind;
  DocShape doc = {};
  int sceneId = 0;
};
// The document is taken by value and moved into the step, so one shape such as TwoScenes can be
// merged several times within a scenario.
Step Merge(DocShape doc) { return {Step::Kind::Merge, std::move(doc)}; }
Step Download(int sceneId) { return {Step::Kind::Download, {}, sceneId}; }
// The scene's files arrive but the scene is not marked as downloaded (nothing protects them).
Step Cache(int sceneId) { return {Step::Kind::Cache, {}, sceneId}; }
Step UserDelete(int sceneId) { return {Step::Kind::Delete, {}, sceneId}; }

// Every member is compared at the end of a scenario, so leaving one out is a claim too: without
// .pending no version may be waiting, and without .startScene the start scene must still be 1.
struct Expected {
  std::vector<int> current = {};
  std::vector<int> pending = {};
  std::set<int> downloadedFlags = {};
  std::set<std::string> presentFiles = {};  // URLs
  int startScene = 1;
  // 0 means that no change of the start scene is waiting.
  int newStartScene = 0;
};

// The name becomes part of the gtest test name, so it has to be unique within the suite and made
// of letters and digits.
struct RuleCase {
  const char* name;
  std::vector<Step> steps;
  Expected expected;
};
// gtest finds this overload by argument-dependent lookup and prints the name of a failing case
// instead of its raw bytes.
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

std::string F(int mediaId) { return "http://cdn.test/m" + std::to_string(mediaId); }

// The keys are cut down to their URLs, so a scenario can name its files with F() and does not
// depend on the quality or on the order of the list.
std::set<std::string> PresentFiles(const SceneDataManagerTest& catalogue) {
  std::set<std::string> urls;
  for (const MediaSourceUrlStruct& key : catalogue.GetDownloadedMediaSourceUrlStructList()) urls.insert(key.url);
  return urls;
}

// No host component is set in these scenarios, so a download is complete when DownloadScene
// returns and the next step can build on its files.
void Apply(SceneDataManagerTest& catalogue, const Step& step) {
  switch (step.kind) {
    case Step::Kind::Merge:
      catalogue.SetNewSceneCollectionData(MakeDoc(step.doc));
      break;
    case Step::Kind::Download:
      catalogue.DownloadScene(step.sceneId, nullptr, nullptr);
      break;
    case Step::Kind::Cache:
      catalogue.DownloadScene(step.sceneId, nullptr, nullptr);
      // The flag can be cleared only after the download has returned, since the download sets it.
      // The result of the lookup is used unchecked, so a Cache step has to name a scene that the
      // catalogue already holds.
      catalogue.GetSceneData(step.sceneId, false)->userDownloaded = false;
      break;
    case Step::Kind::Delete:
      catalogue.DeleteScene(step.sceneId, false);
      break;
  }
}

class CatalogueRules : public ::testing::TestWithParam<RuleCase> {};

// Each scenario starts on a fresh catalogue, plays its steps in order and is judged by its end
// state alone. To pin down a state in between, add a shorter scenario: VersionNeedingNewFileWaits
// stops where DownloadPromotesPendingVersion goes on with one more download.
TEST_P(CatalogueRules, EndState) {
  const RuleCase& c = GetParam();
  auto catalogue = SceneDataManagerTest::CreateInstance("demo");
  for (const Step& step : c.steps) Apply(*catalogue, step);

  // The ids are compared as ordered lists, so the scenarios write them in ascending order.
  EXPECT_EQ(Ids(catalogue->sceneDataDict()), c.expected.current);
  EXPECT_EQ(Ids(catalogue->newSceneDataDict()), c.expected.pending);
  EXPECT_EQ(DownloadedFlags(*catalogue), c.expected.downloadedFlags);
  EXPECT_EQ(PresentFiles(*catalogue), c.expected.presentFiles);
  EXPECT_EQ(catalogue->GetStartSceneId(), c.expected.startScene);
  EXPECT_EQ(catalogue->GetNewStartSceneId(), c.expected.newStartScene);
  // The stored lists follow the maps.
  EXPECT_EQ(catalogue->sceneListSaveData()->sceneList, c.expected.current);
  EXPECT_EQ(catalogue->sceneListSaveData()->newSceneList, c.expected.pending);
  // The flag of a version must agree with the map that holds it. A promotion that moved a model
  // without switching its flag would fail here, with the scene id in the message.
  for (const auto& [id, model] : catalogue->sceneDataDict()) EXPECT_TRUE(model->current) << id;
  for (const auto& [id, model] : catalogue->newSceneDataDict()) EXPECT_FALSE(model->current) << id;
}

// Scene 1 needs media 1 and scene 2 needs media 2, without links. The start scene is left at its
// default, which the expectations take to be scene 1.
const DocShape TwoScenes{.scenes = {{1, {1}}, {2, {2}}}};

// A scene is written {id, {media}, {linked scenes}}. In VersionNeedingNewFileWaits file 1 is
// present and the new version of scene 1 needs 1 and 3, so the missing 3 keeps it pending. In
// UserDeleteTakesPendingFilesAndPromotesPending files 2 and 4 are present and the pending version
// of scene 2 needs 2, 4 and 5. Deleting scene 2 removes both files, 4 as well because scene 3 is
// not flagged as downloaded, and the pending version becomes current.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, CatalogueRules,
    ::testing::Values(
        RuleCase{
            "FirstMergeMakesEverySceneCurrent", {Merge({.scenes = {{1, {1}, {2}}, {2, {2}}}})}, {.current = {1, 2}}},
        RuleCase{"NewSceneJoinsAtOnce",
                 {Merge({.scenes = {{1, {1}}}}), Download(1), Merge(TwoScenes)},
                 {.current = {1, 2}, .downloadedFlags = {1}, .presentFiles = {F(1)}}},
        RuleCase{"VersionNeedingFewerFilesReplacesAtOnceAndKeepsFlag",
                 {Merge({.scenes = {{1, {1, 2}}}}), Download(1), Merge({.scenes = {{1, {1}}}})},
                 {.current = {1}, .downloadedFlags = {1}, .presentFiles = {F(1)}}},
        RuleCase{"VersionNeedingNewFileWaits",
                 {Merge({.scenes = {{1, {1}}}}), Download(1), Merge({.scenes = {{1, {1, 3}}}})},
                 {.current = {1}, .pending = {1}, .downloadedFlags = {1}, .presentFiles = {F(1)}}},
        RuleCase{"VersionWhoseNewFilesArePresentReplacesAtOnce",
                 {Merge({.scenes = {{1, {1}}, {2, {3}}}}), Download(1), Download(2),
                  Merge({.scenes = {{1, {1, 3}}, {2, {3}}}})},
                 {.current = {1, 2}, .downloadedFlags = {1, 2}, .presentFiles = {F(1), F(3)}}},
        RuleCase{"NewLinkToMissingSceneWaits",
                 {Merge(TwoScenes), Download(1), Merge({.scenes = {{1, {1}, {2}}, {2, {2}}}})},
                 {.current = {1, 2}, .pending = {1}, .downloadedFlags = {1}, .presentFiles = {F(1)}}},
        RuleCase{"NewLinkToPresentSceneReplacesAtOnce",
                 {Merge(TwoScenes), Download(1), Download(2), Merge({.scenes = {{1, {1}, {2}}, {2, {2}}}})},
                 {.current = {1, 2}, .downloadedFlags = {1, 2}, .presentFiles = {F(1), F(2)}}},
        RuleCase{"DroppedSceneIsErasedWithItsFiles",
                 {Merge(TwoScenes), Cache(2), Merge({.scenes = {{1, {1}}}})},
                 {.current = {1}}},
        RuleCase{"DroppedSceneTheUserDownloadedStaysWithItsLinks",
                 {Merge({.scenes = {{1, {1}}, {2, {2}, {3}}, {3, {3}}}}), Download(2), Merge({.scenes = {{1, {1}}}})},
                 {.current = {1, 2, 3}, .downloadedFlags = {2}, .presentFiles = {F(2), F(3)}}},
        RuleCase{"DroppedSceneLeavesTheListedSceneItLinksTo",
                 {Merge({.scenes = {{1, {1}}, {2, {2}, {1}}}}), Cache(2), Merge({.scenes = {{1, {1}}}})},
                 {.current = {1}}},
        RuleCase{"StartSceneChangeWithFilesPresentIsApplied",
                 {Merge(TwoScenes), Download(2), Merge({.start = 2, .scenes = TwoScenes.scenes})},
                 {.current = {1, 2}, .downloadedFlags = {2}, .presentFiles = {F(2)}, .startScene = 2}},
        RuleCase{"StartSceneChangeWaitsForItsFiles",
                 {Merge(TwoScenes), Merge({.start = 2, .scenes = TwoScenes.scenes})},
                 {.current = {1, 2}, .newStartScene = 2}},
        RuleCase{"SameStartSceneClearsPendingChange",
                 {Merge(TwoScenes), Merge({.start = 2, .scenes = TwoScenes.scenes}), Merge(TwoScenes)},
                 {.current = {1, 2}}},
        RuleCase{
            "UnlistedMediaStaysWhileDownloadedSceneNeedsIt",
            {Merge({.scenes = {{1, {1, 2}}}}), Download(1), Merge({.scenes = {{1, {1, 3}}}, .unlistedMedia = {2}})},
            {.current = {1}, .pending = {1}, .downloadedFlags = {1}, .presentFiles = {F(1), F(2)}}},
        RuleCase{"UnlistedMediaGoesOnceTheNewVersionIsDownloaded",
                 {Merge({.scenes = {{1, {1, 2}}}}), Download(1), Merge({.scenes = {{1, {1, 3}}}, .unlistedMedia = {2}}),
                  Download(1)},
                 {.current = {1}, .downloadedFlags = {1}, .presentFiles = {F(1), F(3)}}},
        RuleCase{"UnlistedMediaOfUnprotectedSceneGoes",
                 {Merge({.scenes = {{1, {1, 2}}}}), Cache(1), Merge({.scenes = {{1, {1}}}, .unlistedMedia = {2}})},
                 {.current = {1}, .presentFiles = {F(1)}}},
        RuleCase{"ChangedUrlLosesItsOldFileEvenForDownloadedScene",
                 {Merge({.scenes = {{1, {1}}}}), Download(1),
                  Merge({.scenes = {{1, {1}}}, .urls = {{1, "http://cdn.test/m1-v2"}}})},
                 {.current = {1}, .downloadedFlags = {1}}},
        RuleCase{"UserDeleteOfSceneLinkedFromDownloadedSceneOnlyClearsFlag",
                 {Merge({.scenes = {{1, {1}, {2}}, {2, {2}}}}), Download(1), Download(2), UserDelete(2)},
                 {.current = {1, 2}, .downloadedFlags = {1}, .presentFiles = {F(1), F(2)}}},
        RuleCase{"UserDeleteSparesFilesSharedWithKeptScene",
                 {Merge({.scenes = {{1, {1, 2}}, {2, {2, 3}}}}), Download(1), Download(2), UserDelete(2)},
                 {.current = {1, 2}, .downloadedFlags = {1}, .presentFiles = {F(1), F(2)}}},
        RuleCase{"UserDeleteTakesFilesOfLinkedScenes",
                 {Merge({.scenes = {{1, {1}, {2}}, {2, {2}}}}), Download(1), UserDelete(1)},
                 {.current = {1, 2}}},
        RuleCase{"UserDeleteTakesPendingFilesAndPromotesPending",
                 {Merge({.start = 2, .scenes = {{2, {2}}, {3, {4}}}}), Download(2), Cache(3),
                  Merge({.start = 2, .scenes = {{2, {2, 4, 5}}, {3, {4}}}}), UserDelete(2)},
                 {.current = {2, 3}, .startScene = 2}},
        RuleCase{"DownloadPromotesPendingVersion",
                 {Merge({.scenes = {{1, {1}}}}), Download(1), Merge({.scenes = {{1, {1, 3}}}}), Download(1)},
                 {.current = {1}, .downloadedFlags = {1}, .presentFiles = {F(1), F(3)}}},
        RuleCase{"DownloadOfNewStartSceneAppliesIt",
                 {Merge(TwoScenes), Merge({.start = 2, .scenes = TwoScenes.scenes}), Download(2)},
                 {.current = {1, 2}, .downloadedFlags = {2}, .presentFiles = {F(2)}, .startScene = 2}},
        RuleCase{
            "DownloadOfAllScenesPromotesEveryVersionAndFlagsStartScene",
            {Merge(TwoScenes), Merge({.start = 2, .scenes = {{1, {1, 3}}, {2, {2, 4}}}}),
             Download(Orvanta::SceneDataManagerBase::AllScenesId)},
            {.current = {1, 2}, .downloadedFlags = {2}, .presentFiles = {F(1), F(2), F(3), F(4)}, .startScene = 2}}),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

// ---- Queries -----------------------------------------------------------------------------------

TEST(CatalogueQueries, PseudoSceneAppearsWithTheFirstMergeAndLinksEveryScene) {
  auto catalogue = SceneDataManagerTest::CreateInstance("demo");
  // Before the first merge there is no pseudo scene, so callers have to expect null even for this
  // id.
  EXPECT_EQ(catalogue->GetSceneData(-1, false), nullptr);

  catalogue->SetNewSceneCollectionData(MakeDoc(TwoScenes));
  catalogue->SetNewSceneCollectionData(MakeDoc({.scenes = {{1, {1, 9}}, {2, {2}}, {3, {3}}}}));  // 1 stays pending
  // Both -7 and -1 lead to the same model, whose own id stays -1, and asking for the pending
  // version makes no difference.
  const auto all = catalogue->GetSceneData(-7, false);
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(all, catalogue->GetSceneData(-1, true));
  EXPECT_EQ(all->id, -1);
  EXPECT_TRUE(all->current);
  // Scene 1 has a current and a pending version by now and must still be linked just once. Scene
  // 3, which came with the second merge, is linked too.
  EXPECT_EQ(std::vector<int>(all->linkedScenes.begin(), all->linkedScenes.end()), (std::vector<int>{1, 2, 3}));
}

TEST(CatalogueQueries, VersionsAreFoundOnlyWhereTheyExist) {
  auto catalogue = SceneDataManagerTest::CreateInstance("demo");
  catalogue->SetNewSceneCollectionData(MakeDoc(TwoScenes));
  // Scene 2 now needs media 5, which is not present, so it gets a pending version. Scene 1 is
  // unchanged and gets none, and the start scene change to 2 has to wait as well.
  catalogue->SetNewSceneCollectionData(MakeDoc({.start = 2, .scenes = {{1, {1}}, {2, {2, 5}}}}));

  EXPECT_EQ(catalogue->GetSceneData(1, true), nullptr);  // no fallback to the current version
  ASSERT_NE(catalogue->GetSceneData(2, true), nullptr);
  EXPECT_TRUE(catalogue->HasSceneUpdate(2));
  EXPECT_FALSE(catalogue->HasSceneUpdate(1));

  // Unlike GetSceneData(1, true), the list lookup falls back to the current version when none is
  // pending. It skips the unknown scene 7 and keeps the order asked for, so 2 comes before 1.
  const auto models = catalogue->GetSceneDatas({2, 7, 1}, true);
  ASSERT_EQ(models.size(), 2u);
  EXPECT_EQ(models[0], catalogue->GetSceneData(2, true));
  EXPECT_EQ(models[1], catalogue->GetSceneData(1, false));

  // The pending start scene 2 exists only as a pending version besides its current one.
  EXPECT_EQ(catalogue->GetStartSceneData(true), catalogue->GetSceneData(2, true));
  // Scene 1 stays the start scene in use, since the change to 2 has not been applied.
  EXPECT_EQ(catalogue->GetStartSceneData(false), catalogue->GetSceneData(1, false));
}

TEST(CatalogueQueries, UnknownMediaGiveNothingToLoad) {
  auto catalogue = SceneDataManagerTest::CreateInstance("demo");
  catalogue->SetNewSceneCollectionData(MakeDoc(TwoScenes));

  // An unknown id and the id 0 both give an empty key rather than a failure, so a caller can test
  // IsEmpty() before loading.
  EXPECT_TRUE(catalogue->GetMediaSourceMainUrl(42, Orvanta::MediaQualityType::raw).IsEmpty());
  EXPECT_TRUE(catalogue->GetMediaSourceMainUrl(0, Orvanta::MediaQualityType::raw).IsEmpty());
  EXPECT_EQ(catalogue->GetMediaSourceMainUrl(2, Orvanta::MediaQualityType::res4k).url, F(2));  // raw fallback

  // Media 1 is known to the catalogue, so its file would show up in the set if the media listed in
  // the passed model counted by themselves.
  Orvanta::SceneDataModel scene = MakeScene({5, {1, 42}, {2, 77}});
  auto files = catalogue->GetMediaSourceUrlSet(&scene, false);
  // Scene 5 is not in the catalogue: only its linked scene 2 counts; unknown scene 77 adds nothing.
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files.begin()->url, F(2));
  // The set goes back to its pool by move and must not be read afterwards, which is why its URL is
  // checked first.
  MediaSourceUrlStruct::RecycleHashSet(std::move(files));
  // A null scene gives an empty set, and that one is handed back to the pool as well.
  auto none = catalogue->GetMediaSourceUrlSet(nullptr, true);
  EXPECT_TRUE(none.empty());
  MediaSourceUrlStruct::RecycleHashSet(std::move(none));
}

TEST(CatalogueQueries, NewDownloadIsNeededForNewFilesOrLinksOnly) {
  auto catalogue = SceneDataManagerTest::CreateInstance("demo");
  catalogue->SetNewSceneCollectionData(MakeDoc({.scenes = {{1, {1, 2}}, {2, {2}}, {3, {3}}}}));
  // The old version needs media 1 and 2 and links scene 2. The rows are measured against this
  // version and not against the files present: nothing is downloaded in this test, and still the
  // first two rows expect no new download.
  const auto old = MakeScene({1, {1, 2}, {2}});
  struct Row {
    SceneShape newer;
    bool expected;
  };
  // Dropping media 2 asks for nothing new, and a link from scene 1 to itself does not count as a
  // new link. Media 3 in the third row and the link to scene 3 in the fourth are new, so both need
  // a download.
  for (const Row& row : {Row{{1, {1}, {2}}, false}, Row{{1, {1, 2}, {1, 2}}, false}, Row{{1, {1, 3}, {2}}, true},
                         Row{{1, {1, 2}, {2, 3}}, true}}) {
    EXPECT_EQ(catalogue->SceneRequireNewDownload(old, MakeScene(row.newer)), row.expected)
        << "links " << row.newer.links.size() << " media " << row.newer.media.size();
  }
}

// ---- Other changes -------------------------------------------------------------------------------

TEST(CatalogueChanges, MergeWithoutScenesDeletesNothingAndRebuildsPseudoScene) {
  auto catalogue = SceneDataManagerTest::CreateInstance("demo");
  catalogue->SetNewSceneCollectionData(MakeDoc(TwoScenes));
  catalogue->DownloadScene(1, nullptr, nullptr);
  // Null lists leave scenes and files as they are, unlike a document that no longer lists a scene
  // and so drops it. The start id 2 is still taken in, but it waits because file 2 is not present.
  catalogue->SetNewSceneCollectionData(nullptr, 2, nullptr, nullptr);

  EXPECT_EQ(Ids(catalogue->sceneDataDict()), (std::vector<int>{1, 2}));
  EXPECT_EQ(PresentFiles(*catalogue), (std::set<std::string>{F(1)}));
  EXPECT_EQ(catalogue->GetNewStartSceneId(), 2);
  ASSERT_NE(catalogue->sceneModelAllScene(), nullptr);
  // The pseudo scene links the scenes already in the catalogue, not just those a merge brings.
  EXPECT_EQ(catalogue->sceneModelAllScene()->linkedScenes.size(), 2u);
}

TEST(CatalogueChanges, PromotionTakesTheNewVersionsCountsAndSizes) {
  auto catalogue = SceneDataManagerTest::CreateInstance("demo");
  catalogue->SetNewSceneCollectionData(MakeDoc({.scenes = {{1, {1, 2}}}}));
  const auto old = catalogue->GetSceneData(1, false);
  // The values 4 and 2 differ from those of a fresh version, so anything a promotion copied over
  // from the old model would show below.
  old->watchCount = 4;
  old->fullSize = 2;
  catalogue->DownloadScene(1, nullptr, nullptr);

  // This version needs one file fewer, so it replaces the old one within the merge and no second
  // download is required.
  catalogue->SetNewSceneCollectionData(MakeDoc({.scenes = {{1, {1}}}}));
  const auto promoted = catalogue->GetSceneData(1, false);
  EXPECT_NE(promoted, old);
  EXPECT_EQ(promoted->watchCount, 0);
  EXPECT_EQ(promoted->fullSize, 0.f);
  // Of the values checked here, the user's flag is the one that passes from the old model to the
  // new.
  EXPECT_TRUE(promoted->userDownloaded);
}

TEST(CatalogueChanges, ClearingWatchCountsLeavesPendingVersions) {
  auto catalogue = SceneDataManagerTest::CreateInstance("demo");
  catalogue->SetNewSceneCollectionData(MakeDoc(TwoScenes));
  // File 3 is missing, so scene 1 gets a pending version and from here on has two models with
  // separate watch counts.
  catalogue->SetNewSceneCollectionData(MakeDoc({.scenes = {{1, {1, 3}}, {2, {2}}}}));
  catalogue->GetSceneData(1, false)->watchCount = 3;
  catalogue->GetSceneData(2, false)->watchCount = 1;
  catalogue->GetSceneData(1, true)->watchCount = 2;

  catalogue->ClearAllSceneWatchCount();
  EXPECT_EQ(catalogue->GetSceneData(1, false)->watchCount, 0);
  EXPECT_EQ(catalogue->GetSceneData(2, false)->watchCount, 0);
  // Clearing reaches the current versions only. The count of a pending version survives, and a
  // promotion would bring it into use.
  EXPECT_EQ(catalogue->GetSceneData(1, true)->watchCount, 2);
}

TEST(CatalogueChanges, ClearedCatalogueOnlyTakesMediaSources) {
  auto catalogue = SceneDataManagerTest::CreateInstance("demo");
  catalogue->SetNewSceneCollectionData(MakeDoc(TwoScenes));
  catalogue->ClearData();
  EXPECT_TRUE(catalogue->sceneDataDict().empty());
  EXPECT_TRUE(catalogue->mediaSourceDict().empty());
  // The stored lists are gone altogether after clearing, so code that reads them has to allow for
  // null.
  EXPECT_EQ(catalogue->sceneListSaveData(), nullptr);

  catalogue->SetNewSceneCollectionData(MakeDoc(TwoScenes));  // refused, no crash
  EXPECT_TRUE(catalogue->sceneDataDict().empty());
  EXPECT_EQ(catalogue->GetStartSceneData(true), nullptr);

  // Media sources can still be added one by one to a cleared catalogue. The id 0 is ignored, so
  // the two calls leave one entry.
  catalogue->AddMediaSourceData(MakeMedia({}, 7));
  catalogue->AddMediaSourceData(MakeMedia({}, 0));
  EXPECT_EQ(catalogue->mediaSourceDict().size(), 1u);
  EXPECT_EQ(catalogue->GetMediaSourceMainUrl(7, Orvanta::MediaQualityType::raw).url, F(7));
}

// ---- Running downloads (simulated over frames) ---------------------------------------------------

class CatalogueWithHost : public ::testing::Test {
 protected:
  // The host component is created here but not yet handed to the catalogue. Each test does that
  // with SetHostComponent once its preparation is over, because from then on a download takes
  // frames instead of finishing within the call.
  void SetUp() override {
    catalogue = SceneDataManagerTest::CreateInstance("demo");
    host = Engine::GameObject::Create("host")->AddComponent<Engine::Component>();
  }
  void Merge(const DocShape& doc) { catalogue->SetNewSceneCollectionData(MakeDoc(doc)); }
  // Files arrive without the flag while no host simulates downloads.
  void Cache(int sceneId) {
    catalogue->DownloadScene(sceneId, nullptr, nullptr);
    catalogue->GetSceneData(sceneId, false)->userDownloaded = false;
  }

  // Declared first, so the engine exists before SetUp creates a game object and is destroyed after
  // the catalogue.
  Engine::TestHost engine;
  std::shared_ptr<SceneDataManagerTest> catalogue;
  Engine::Component* host = nullptr;
};

TEST_F(CatalogueWithHost, SecondRequestReplacesTheCallbackOfTheRunningDownload) {
  Merge(TwoScenes);
  catalogue->SetHostComponent(host);
  int first = 0;
  int second = 0;
  catalogue->DownloadScene(
      1, [&] { ++first; }, nullptr);
  // A simulated download takes about 1000 frames, so 500 of them bring it to about 50 percent.
  engine.Step(500);
  catalogue->DownloadScene(
      1, [&] { ++second; }, nullptr);
  EXPECT_TRUE(catalogue->IsSceneDownloading(1, false));
  EXPECT_NEAR(catalogue->DownloadScene_GetProgress(1), 50, 1);  // one entry, still counting from the first request

  // Counted from the first request about 500 frames remain, which fits the limit of 600. A restart
  // at the second request would need about 1000 and fail here.
  ASSERT_TRUE(engine.StepUntil([&] { return second > 0; }, 600));
  // The replaced callback is dropped without a call, so the first caller is not told that the
  // scene has arrived.
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_FALSE(catalogue->IsSceneDownloading(1, false));
  EXPECT_TRUE(catalogue->GetSceneData(1, false)->userDownloaded);
  EXPECT_EQ(PresentFiles(*catalogue), (std::set<std::string>{F(1)}));
}

TEST_F(CatalogueWithHost, CancelledDownloadNeverCompletes) {
  Merge(TwoScenes);
  catalogue->SetHostComponent(host);
  bool done = false;
  catalogue->DownloadScene(
      2, [&] { done = true; }, nullptr);
  engine.Step(10);
  catalogue->CancelDownloadScene(2);
  // These frames exceed the roughly 1000 that a full download takes, so a cancel that merely hid
  // the progress would be caught by the callback or by file 2 turning up.
  engine.Step(1200);
  EXPECT_FALSE(done);
  EXPECT_EQ(catalogue->DownloadScene_GetProgress(2), 0);
  EXPECT_TRUE(PresentFiles(*catalogue).empty());
}

TEST_F(CatalogueWithHost, RunningDownloadProtectsItsFilesFromSceneDeletionOnly) {
  // Scene 3 links scene 1; scene 1's pending version also needs file 5, which scene 4 brought.
  Merge({.scenes = {{1, {1}}, {3, {3}, {1}}, {4, {5}}}});
  // Scene 3 links scene 1, so this brings files 3 and 1, and the next step brings file 5. Neither
  // scene keeps its flag, so later on just the running download can protect a file.
  Cache(3);
  Cache(4);
  Merge({.scenes = {{1, {1, 5, 6}}, {3, {3}, {1}}, {4, {5}}}});
  ASSERT_TRUE(catalogue->HasSceneUpdate(1));
  // Set only now, because the two Cache steps above rely on downloads that finish within the call.
  catalogue->SetHostComponent(host);
  catalogue->DownloadScene(1, nullptr, nullptr);
  // Five frames leave the download far from its end: files 1 and 5 are in use and file 6 has not
  // arrived.
  engine.Step(5);

  // Deleting scene 3 covers files 3 and 1, and deleting scene 4 covers file 5. File 3 alone goes,
  // as the running download needs the other two.
  catalogue->DeleteScene(3, false);
  catalogue->DeleteScene(4, false);
  EXPECT_EQ(PresentFiles(*catalogue), (std::set<std::string>{F(1), F(5)}));

  // Keys handed straight to SafeDeleteResources are not held back by a running download: file 1
  // goes although it is still needed, and file 5 stays because it is not in the set.
  auto unprotected = MediaSourceUrlStruct::RequestHashSet();
  unprotected.insert(catalogue->GetMediaSourceMainUrl(1, Orvanta::MediaQualityType::raw));
  catalogue->SafeDeleteResources(unprotected);
  EXPECT_EQ(PresentFiles(*catalogue), (std::set<std::string>{F(5)}));
  MediaSourceUrlStruct::RecycleHashSet(std::move(unprotected));
}

}  // namespace
}  // namespace OrvantaTest
