// The native 3D scene: a model file imported on a worker thread, the node named by "MainObjName"
// placed at "InstantiatePosition", and the error path of a file or node that is missing.
#include <gtest/gtest.h>

#include "engine/media/ModelImport.hpp"
#include "scenes/EngineSceneScriptBase.hpp"
#include "tests/engine/test_video_media.hpp"
#include "tests/scenes/ScenesTestSupport.hpp"
#include "tests/support/LogCapture.hpp"

namespace {

using namespace Orvanta;
using OrvantaTest::AppWorld;

// Two named objects of one triangle each. Vertex numbers in this format run on through the whole
// file, so the face of Right uses 4 to 6 and not 1 to 3.
constexpr const char* kTwoCubes = R"(o Left
v -2 0 0
v -1 0 0
v -1 1 0
f 1 2 3
o Right
v 1 0 0
v 2 0 0
v 2 1 0
f 4 5 6
)";

class NativeScene : public testing::Test {
 protected:
  // The import runs on a worker thread and needs real time to pass between the frames.
  void SetUp() override { world_.host.SetRealSleepPerFrameMs(1); }
  // Opens a scene for a model path. An empty node or position leaves its key out of the custom
  // data altogether. The source has no view type, so no media mesh is expected, and the object is
  // activated only after the test data is set.
  EngineSceneScriptBase* Open(const std::string& path, const std::string& node, const std::string& position) {
    TestSceneData data;
    data.scene = std::make_shared<SceneDataModel>(9, "Model scene");
    data.scene->mediaSourceId = 90;
    if (!node.empty()) data.scene->customData.insert_or_assign("MainObjName", node);
    if (!position.empty()) data.scene->customData.insert_or_assign("InstantiatePosition", position);
    data.mainSource = MediaSourceData(90, MediaSourceType::other, "model", MediaViewType::none, MediaStereoType::none);
    data.mediaUrl.id = 90;
    data.mediaUrl.url = path;
    auto* go = Engine::GameObject::Create("Scene");
    go->SetActive(false);
    auto* s = go->AddComponent<EngineSceneScriptBase>();
    s->sceneTestData = data;
    go->SetActive(true);
    return s;
  }
  AppWorld world_;
};

TEST_F(NativeScene, NamedNodeIsPlacedAtThePosition) {
  // The position is read as three numbers parted by commas, with or without blanks: the error
  // cases below use "0,0,0".
  auto* s = Open(OrvantaVideoTest::WriteBytes("two.obj", kTwoCubes), "Right", "1.5, 2, -3");
  ASSERT_TRUE(world_.host.StepUntil([s] { return s->isOpened(); }, 3000));
  EXPECT_EQ(s->meshController.Get(), nullptr) << "no media mesh";
  auto* obj = s->mainObject.Get();
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(obj->name, "Right");
  EXPECT_EQ(obj->transform()->position(), Engine::Vector3(1.5f, 2, -3));
  auto* filter = obj->GetComponentInChildren<Engine::MeshFilter>();
  ASSERT_NE(filter, nullptr);
  // Three vertices are the one triangle of Right; the whole file would give six.
  EXPECT_EQ(filter->sharedMesh->vertexCount(), 3);
}

// The scene test names its local medium by a "file://" address; the model is read from the path.
TEST_F(NativeScene, FileAddressOpensTheModel) {
  // The written path gets the prefix in front, so the model can only be found if the prefix is
  // taken off again before the file is read.
  auto* s = Open("file://" + OrvantaVideoTest::WriteBytes("address.obj", kTwoCubes), "Left", "0, 0, 2");
  ASSERT_TRUE(world_.host.StepUntil([s] { return s->isOpened(); }, 3000));
  ASSERT_NE(s->mainObject.Get(), nullptr);
  EXPECT_EQ(s->mainObject.Get()->name, "Left");
}

TEST_F(NativeScene, MissingFileOrNodeReportsAnErrorAndStillOpens) {
  struct Case {
    const char* name;
    std::string path;
    std::string node;
  };
  // In the first case the model loads and only the node lookup fails. The other three have no
  // model to search, yet all four must end in the same single error.
  const std::vector<Case> cases = {
      {"no such node", OrvantaVideoTest::WriteBytes("one.obj", kTwoCubes), "Nowhere"},
      {"does not parse", OrvantaVideoTest::WriteBytes("bad.fbx", "this is not a model"), "Right"},
      {"missing file", OrvantaVideoTest::MediaPath("none.obj"), "Right"},
      {"not cached", "", "Right"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OrvantaTest::LogCapture log;
    auto* s = Open(c.path, c.node, "0,0,0");
    // A failed load must not keep the scene from opening, or whoever waits for it would wait for
    // good.
    ASSERT_TRUE(world_.host.StepUntil([s] { return s->isOpened(); }, 3000));
    EXPECT_EQ(log.Count(Engine::LogType::Error, "MediaSceneScriptBase.SceneErrorReceived(): EngineSceneScriptBase.LoadMainObjectTask()"), 1);
    EXPECT_EQ(s->mainObject.Get(), nullptr);
    // The failed load has to be taken off the count too.
    EXPECT_EQ(s->loadingCount, 0);
    s->CloseCurrentScene(true);
    Engine::Object::Destroy(s->gameObject());
    world_.host.Step();
  }
}

TEST(ModelImport, RefusesFilesAboveTheCap) {
  std::string path = OrvantaVideoTest::MediaPath("huge.obj");
  {
    // The inner block closes the stream, so the file has its full size on disk before it is
    // loaded.
    std::ofstream out(path, std::ios::binary);
    // Seeking to the limit and writing one byte gives a file of kMaxFileBytes + 1 bytes, the
    // smallest that must be refused, without writing all the bytes before it.
    out.seekp(Engine::ModelImport::kMaxFileBytes);
    out.put('\n');
  }
  std::string error;
  EXPECT_EQ(Engine::ModelImport::Load(path, &error), nullptr);
  // The text matters, since a file of zero bytes would hardly parse either: it shows that the size
  // was the reason.
  EXPECT_NE(error.find("larger than the limit"), std::string::npos) << error;
  std::filesystem::remove(path);
}

}  // namespace
