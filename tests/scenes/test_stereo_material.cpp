// The stereo material set-up: packing and eye mode written into the material, the once-per-process
// flip test with its time-out, the camera's parameters late in each frame, and the texture
// applier and MP3 entry point.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "scenes/PluginStereoMaterialSetter.hpp"
#include "scenes/TextureApplyers.hpp"
#include "tests/engine/test_video_media.hpp"
#include "tests/scenes/ScenesTestSupport.hpp"
#include "tests/support/LogCapture.hpp"
#include "xr/VRSystemBase.hpp"

namespace {

using namespace Orvanta;
using Engine::Platform::StereoPacking;
using OrvantaTest::AppWorld;

// Reports the XR system type it was built with as the runtime info. The tests use it to choose the
// setter's path: with NoneVR the flip test is skipped, with PicoVR it runs.
class FakeSystem : public VRSystemBase {
 public:
  explicit FakeSystem(XRSystemType type) : type_(type) {}
  void Initialize_RuntimeInfo() override {
    AppVRRuntimeInfo info;
    info.xrSystem = type_;
    SetVrRuntimeInfo(info);
  }

 private:
  XRSystemType type_;
};

struct StereoFixture {
  AppWorld world;
  MediaRenderer* renderer = nullptr;
  PluginStereoMaterialSetter* setter = nullptr;
  // The fake system and the cleared statics are in place before the setter is created, so it
  // cannot pick up the system or the flip result of an earlier test.
  explicit StereoFixture(XRSystemType system) {
    VRSystemManager::ResetForTests(std::make_unique<FakeSystem>(system));
    PluginStereoMaterialSetter::ResetForTests();
    auto* go = Engine::GameObject::Create("Stereo");
    renderer = go->AddComponent<MediaRenderer>();
    renderer->sharedMaterial = std::make_shared<Engine::Material>();
    setter = go->AddComponent<PluginStereoMaterialSetter>();
    setter->SetMeshRenderer(renderer);
  }
  // The flip result is static and outlives the setter; without this reset a test that found a flip
  // would hand it to the next one.
  ~StereoFixture() { PluginStereoMaterialSetter::ResetForTests(); }
  // Gives -1 when the property was never written, so a set-up that skipped the material does not
  // look like a packing.
  int packing() const { return renderer->sharedMaterial->GetInt("_StereoMode").value_or(-1); }
};

TEST(PluginStereoMaterialSetter, PackingFollowsTheStereoType) {
  StereoFixture f(XRSystemType::NoneVR);
  struct Case {
    MediaStereoType type;
    StereoPacking packing;
  };
  // A medium without stereo gets the same TopBottom packing as a top-bottom one. The cases share
  // one setter and material, so the last one also shows that a later set-up overwrites the earlier
  // values.
  for (Case c : {Case{MediaStereoType::none, StereoPacking::TopBottom}, Case{MediaStereoType::topBottom, StereoPacking::TopBottom},
                 Case{MediaStereoType::leftRight, StereoPacking::LeftRight}}) {
    f.setter->SetupStereo(c.type);
    EXPECT_EQ(f.setter->targetPacking, c.packing);
    EXPECT_EQ(f.packing(), static_cast<int>(c.packing));
    EXPECT_EQ(f.renderer->sharedMaterial->GetInt("_StereoDebugTint"), 0);
    EXPECT_EQ(f.renderer->sharedMaterial->GetInt("_StereoEye"), 0);
  }
  // Without an XR system no test runs and no flip applies.
  EXPECT_TRUE(PluginStereoMaterialSetter::flipTextureTested);
  EXPECT_FALSE(f.setter->FlipTopDown());
}

TEST(PluginStereoMaterialSetter, MissingRendererIsLoggedAndTheSetUpGoesOn) {
  StereoFixture f(XRSystemType::NoneVR);
  // Dropping the reference must cost one error line and nothing more: targetPacking is still
  // updated below although there is no material to write to.
  f.setter->stereoMeshRenderer.Reset();
  OrvantaTest::LogCapture log;
  f.setter->SetupStereo(MediaStereoType::leftRight);
  EXPECT_EQ(log.Count(Engine::LogType::Error, "PluginStereoMaterialSetter.SetupStereo(): stereoMeshRenderer is null"), 1);
  EXPECT_EQ(f.setter->targetPacking, StereoPacking::LeftRight);
}

TEST(PluginStereoMaterialSetter, FlipTestFindsAFlippedPluginOnceForTheProcess) {
  StereoFixture f(XRSystemType::PicoVR);
  // The frame wait limit is a setting of the whole process, so the old value is kept here and put
  // back at the end of the test.
  const double previousWait = Engine::VideoPlayer::DefaultFrameWaitLimit();
  Engine::VideoPlayer::SetDefaultFrameWaitLimit(OrvantaVideoTest::kFrameWait);
  // The clip is decoded in real time while frames are simulated, so each frame sleeps 1 ms. The
  // 3000 frames allowed below therefore give the decoder at least three seconds.
  f.world.host.SetRealSleepPerFrameMs(1);
  auto* test = Engine::GameObject::Create("FlipTest")->AddComponent<Engine::Platform::MediaPlayerPlugin>();
  // Makes the plug-in report that its pictures need flipping, which gives the test a known
  // positive result to find.
  test->SetRequiresVerticalFlipForTests(true);
  test->OpenMedia(OrvantaVideoTest::MakeClip("flip.mp4", "--size 32x32 --duration 1"), false);
  f.setter->testMediaPlayer = test;
  OrvantaTest::LogCapture log;
  f.setter->SetupStereo(MediaStereoType::topBottom);
  // SetupStereo() returns while the flip test is still pending; the result arrives during later
  // frames.
  EXPECT_FALSE(PluginStereoMaterialSetter::flipTextureTested);
  ASSERT_TRUE(f.world.host.StepUntil([] { return PluginStereoMaterialSetter::flipTextureTested; }, 3000));
  EXPECT_TRUE(PluginStereoMaterialSetter::flipY);
  EXPECT_TRUE(f.setter->FlipTopDown());
  EXPECT_EQ(log.Count(Engine::LogType::Log, "PluginStereoMaterialSetter.TestTextureFlip() flip changed to True"), 1);
  // A later set-up reuses the result and runs no test.
  f.setter->SetupStereo(MediaStereoType::topBottom);
  f.world.host.Step(3);
  // The count is still 1 after two set-ups, so the second one started no test of its own.
  EXPECT_EQ(log.Count(Engine::LogType::Log, "PluginStereoMaterialSetter.TestTextureFlip() start"), 1);
  Engine::VideoPlayer::SetDefaultFrameWaitLimit(previousWait);
}

TEST(PluginStereoMaterialSetter, FlipTestThatCannotFinishEndsAsNoFlip) {
  StereoFixture f(XRSystemType::PicoVR);
  // A test player that never opens a medium: no texture, never finished.
  f.setter->testMediaPlayer = Engine::GameObject::Create("Idle")->AddComponent<Engine::Platform::MediaPlayerPlugin>();
  OrvantaTest::LogCapture log;
  f.setter->SetupStereo(MediaStereoType::topBottom);
  // After 60 frames the test must still be waiting, which shows that the idle player is not taken
  // for a finished one at once.
  f.world.host.Step(60);
  EXPECT_FALSE(PluginStereoMaterialSetter::flipTextureTested);
  // The budget is the time-out counted at 60 frames a second plus ten frames. As 60 frames have
  // already passed, a time-out that works ends well within it.
  ASSERT_TRUE(f.world.host.StepUntil([] { return PluginStereoMaterialSetter::flipTextureTested; },
                                     static_cast<int>(PluginStereoMaterialSetter::flipTestTimeoutSeconds * 60) + 10));
  EXPECT_FALSE(PluginStereoMaterialSetter::flipY);
  EXPECT_EQ(log.Count(Engine::LogType::Log, "PluginStereoMaterialSetter.TestTextureFlip() test finished, result=False"), 1);
}

TEST(PluginStereoMaterialSetter, CameraParametersAreTheCameraPositionAndTransposedViewMatrix) {
  AppWorld world;
  auto* cam = Engine::GameObject::Create("Camera")->transform();
  cam->SetPosition({1, 2, 3});
  Engine::MaterialProperties m;
  PluginStereoMaterialSetter::SetupMaterial(m, cam);
  EXPECT_EQ(m.GetVector("_cameraPosition"), Engine::Vector4(1, 2, 3, 0));
  // The dereference needs the matrix to have been set. It is stored transposed, so it has to be
  // turned back before glm can multiply a column vector by it.
  Engine::Matrix4x4 view = *m.GetMatrix("_ViewMatrix");
  // Transposed back, the matrix takes the camera's position to the origin.
  Engine::Vector4 origin = glm::transpose(view) * Engine::Vector4(1, 2, 3, 1);
  // A view matrix takes the camera's position to the origin whatever the camera's rotation, so
  // this checks the translation and the layout but not the orientation.
  EXPECT_NEAR(glm::length(Engine::Vector3(origin)), 0.f, 1e-5f);
}

TEST(Mp3ClipConverter, UnreadableDataGivesNoClipAndAnErrorLine) {
  OrvantaTest::LogCapture log;
  EXPECT_EQ(Mp3ClipConverter::FromMp3Data("definitely not mp3"), nullptr);
  EXPECT_EQ(log.Count(Engine::LogType::Error, "Mp3ClipConverter.FromMp3Data()"), 1);
}

}  // namespace
