// Media scenes as a person sees them: a local picture or clip opened in the scene test mode (no
// server), drawn offscreen through the real renderer, probed where the view looks. The media are
// made at run time with ImageMagick and FFmpeg in the test's folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "appstate/MediaSceneScriptBase.hpp"
#include "appstate/TestSceneDataAsset.hpp"
#include "scenes/MediaMesh.hpp"
#include "screens/DeveloperTools.hpp"
#include "offscreen_picture.hpp"
#include "test_startup_project.hpp"

namespace {

using namespace StartupTest;
using Orvanta::DeveloperTools;

struct Rgb {
  int r, g, b;
};
constexpr Rgb kRed{255, 0, 0}, kBlue{0, 0, 255}, kGreen{0, 255, 0};

bool Near(const Pixel& p, const Rgb& c, int tolerance = 40) {
  return std::abs(p.r - c.r) <= tolerance && std::abs(p.g - c.g) <= tolerance && std::abs(p.b - c.b) <= tolerance;
}
std::string Describe(const Pixel& p) {
  return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ")";
}

class MediaScenePictures : public ::testing::Test {
 protected:
  MediaScenePictures() {
    Orvanta::EngineScenes::RegisterAll();
    WriteText(env.dir.path / "test" / "scene.json", R"({"id": 4, "name": "Local", "mediaSourceId": 5})");
    fs::create_directories(env.dir.path / "test" / "media");
  }
  ~MediaScenePictures() override { DeveloperTools::SetSceneTestAsset(std::nullopt); }

  void SetUp() override { picture_.Start(); }
  void TearDown() override { picture_.Stop(); }

  // Runs a media tool in the media folder; the case is skipped when the tool is missing.
  bool Make(const std::string& command) {
    const std::string line = "cd '" + (env.dir.path / "test" / "media").string() + "' && " + command + " >/dev/null 2>&1";
    return std::system(line.c_str()) == 0;
  }

  // Opens the scene test of the local medium and steps until the scene is open.
  void Open(const std::string& file, const std::string& sourceType, const std::string& viewType, const std::string& stereoType) {
    const fs::path description = env.dir.path / "test" / "scene-test.json";
    WriteText(description, R"({"sceneDataPath": "scene.json", "autoPlay": true, "startPosMS": 0,
        "mainSourceData": {"id": 5, "sourceType": ")" + sourceType + R"(", "viewType": ")" + viewType +
                               R"(", "stereoType": ")" + stereoType + R"(", "uri": "media/)" + file + R"("}})");
    const auto asset = Orvanta::TestSceneDataAsset::LoadFromFile(description.string());
    ASSERT_TRUE(asset);
    ASSERT_TRUE(DeveloperTools::StartSceneTest(*asset));
    env.host().SetRealSleepPerFrameMs(1);  // the medium is read by the network thread in real time
    ASSERT_TRUE(env.host().StepUntil([] {
      const auto* scene = Orvanta::MediaSceneScriptBase::currentScene();
      return scene && scene->isOpened();
    }, 3000));
    ASSERT_NE(Orvanta::MediaMeshController::instance(), nullptr);
    ASSERT_NE(Orvanta::MediaMeshController::instance()->GetMainRenderer(), nullptr);
  }

  // Draws the frame, both eyes side by side when stereo; keeps it as media_<name>.png on request.
  void Draw(const std::string& name, bool stereo = false) {
    picture_.renderer->settings.stereo = stereo;
    picture_.Draw("media_" + name);
    width_ = picture_.width;
    height_ = picture_.height;
  }
  Pixel At(int x, int y) const { return picture_.At(x, y); }

  DeviceEnvironment env;
  LogCapture log;
  OffscreenPicture picture_;
  int width_ = 0, height_ = 0;
};

// An equirectangular picture: a red band around longitude 0 (40 degrees wide), blue elsewhere. The
// view centre looks at longitude 0; the view's side edges, 45 degrees off, see blue.
TEST_F(MediaScenePictures, SphereImageShowsLongitudeZeroAtTheViewCentre) {
  if (!Make("convert -size 360x180 xc:blue -fill red -draw 'rectangle 160,0 199,179' sphere.png")) GTEST_SKIP() << "no ImageMagick";
  Open("sphere.png", "image", "sphere", "none");
  env.host().Step(120);  // the scene has faded in
  Draw("sphere_image");
  EXPECT_TRUE(Near(At(width_ / 2, height_ / 2), kRed)) << Describe(At(width_ / 2, height_ / 2));
  EXPECT_TRUE(Near(At(width_ / 2, height_ / 4), kRed)) << "up the same meridian: " << Describe(At(width_ / 2, height_ / 4));
  EXPECT_TRUE(Near(At(3, height_ / 2), kBlue)) << "left edge: " << Describe(At(3, height_ / 2));
  EXPECT_TRUE(Near(At(width_ - 4, height_ / 2), kBlue)) << "right edge: " << Describe(At(width_ - 4, height_ / 2));
}

// A top-bottom stereo picture drawn for both eyes side by side: the left eye sees the top half,
// the right eye the bottom half.
TEST_F(MediaScenePictures, TopBottomStereoImageShowsEachEyeItsHalf) {
  if (!Make("convert -size 360x360 xc:blue -fill red -draw 'rectangle 0,0 359,179' stereo.png")) GTEST_SKIP() << "no ImageMagick";
  Open("stereo.png", "image", "sphere", "topBottom");
  env.host().Step(120);  // the scene has faded in
  Draw("stereo_image", true);
  const Pixel left = At(width_ / 4, height_ / 2), right = At(width_ * 3 / 4, height_ / 2);
  EXPECT_TRUE(Near(left, kRed)) << "left eye: " << Describe(left);
  EXPECT_TRUE(Near(right, kBlue)) << "right eye: " << Describe(right);
  // Drawn for one eye only, the view shows the left eye's half.
  Draw("stereo_image_mono");
  EXPECT_TRUE(Near(At(width_ / 2, height_ / 2), kRed)) << Describe(At(width_ / 2, height_ / 2));
}

// A plain green clip, decoded and played: the view centre turns green once frames arrive.
TEST_F(MediaScenePictures, MonoVideoShowsItsFramesAtTheViewCentre) {
  if (!Make("ffmpeg -y -f lavfi -i color=c=0x00ff00:s=256x128:d=1 -pix_fmt yuv420p clip.mp4")) GTEST_SKIP() << "no FFmpeg";
  Open("clip.mp4", "video", "sphere", "none");
  Pixel centre;
  for (int i = 0; i < 300; ++i) {
    env.host().Step(1);
    Draw("video");
    centre = At(width_ / 2, height_ / 2);
    if (Near(centre, kGreen, 50)) break;
  }
  EXPECT_TRUE(Near(centre, kGreen, 50)) << Describe(centre);
  EXPECT_TRUE(Near(At(3, 3), kGreen, 50)) << "corner: " << Describe(At(3, 3));
}

// A cube picture of six cells, three by two, each its own colour. The cube's default layout puts
// the face ahead (+z) in the lower row's left cell, the face to the right (+x) in the upper row's
// middle cell and the face to the left (-x) in the upper row's left cell.
TEST_F(MediaScenePictures, CubeImageShowsItsFrontFaceAtTheViewCentre) {
  if (!Make("convert -size 300x200 xc:black -fill red -draw 'rectangle 0,0 99,99' -fill lime -draw 'rectangle 100,0 199,99' "
            "-fill blue -draw 'rectangle 200,0 299,99' -fill yellow -draw 'rectangle 0,100 99,199' "
            "-fill magenta -draw 'rectangle 100,100 199,199' -fill cyan -draw 'rectangle 200,100 299,199' cube.png"))
    GTEST_SKIP() << "no ImageMagick";
  Open("cube.png", "image", "cube", "none");
  env.host().Step(120);  // the scene has faded in
  Draw("cube_image");
  constexpr Rgb kYellow{255, 255, 0};
  EXPECT_TRUE(Near(At(width_ / 2, height_ / 2), kYellow)) << "ahead: " << Describe(At(width_ / 2, height_ / 2));
  EXPECT_TRUE(Near(At(3, height_ / 2), kRed)) << "left: " << Describe(At(3, height_ / 2));
  EXPECT_TRUE(Near(At(width_ - 4, height_ / 2), kGreen)) << "right: " << Describe(At(width_ - 4, height_ / 2));
}

}  // namespace
