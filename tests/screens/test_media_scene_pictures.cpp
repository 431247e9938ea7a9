// Media scenes as a person sees them: a local picture or clip opened in the scene test mode (no
// server), drawn offscreen through the real renderer, probed where the view looks. The media are
// made at run time with ImageMagick and FFmpeg in the test's folder.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>
#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <numbers>
#include <string>

#include "appstate/MediaSceneScriptBase.hpp"
#include "appstate/TestSceneDataAsset.hpp"
#include "scenes/MediaMesh.hpp"
#include "screens/DeveloperTools.hpp"
#include "appstate/NavigationManager.hpp"
#include "scenes/EngineSceneScriptBase.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Widgets.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/video/VideoPlayer.hpp"
#include "demo_project.hpp"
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

// ---- the demo project's own scenes ---------------------------------------------------------

// The bundled demo served by the content server, started as the player starts it (the large tour
// medium is streamed, so no download holds the start), then its scenes opened by id. A probe
// camera of the test's own looks in known directions; each probe compares the drawn pixel at the
// view centre with the texel of the scene's own texture (the image, or the video frame shown) that
// the direction maps to. Probes whose texel lies on an edge of the test pattern are left out.
class DemoScenePictures : public StartupFixture {
 protected:
  DemoScenePictures() { CopyDemoProject(env.dir.path / "project"); }
  void SetUp() override { picture_.Start(); }
  void TearDown() override { picture_.Stop(); }

  // Answers the download question with streaming, or with the download of the whole project.
  void StartInLobby(bool download = false) {
    StartPlayer();
    ASSERT_TRUE(StepUntil([] { return CurrentDownloadDialog() != nullptr || OpenedScene() != nullptr; }, 6000));
    if (auto* dialog = CurrentDownloadDialog()) dialog->Answer(download);
    ASSERT_TRUE(StepUntilOpened(20000));
    ASSERT_EQ(OpenedSceneId(), 1);
  }
  void OpenScene(int id, bool stream = true) {
    Orvanta::NavigationManager::StartLoadScene(id, stream, 0, true, true, std::nullopt);
    ASSERT_TRUE(StepUntil([id] { return OpenedSceneId() == id; }, 6000)) << "scene " << id;
    env.host().Step(90);  // faded in
  }
  // The probes look at the medium: the world canvases (the HUD's control labels) are hidden.
  // Leaves only the medium (and what lies under `keep`) in view: world canvases (HUD, boxes) and
  // the other renderers (watermarks, markers, command controls) would cover the probed pixels.
  void HideWorldCanvases(const Engine::GameObject* keep = nullptr) {
    std::vector<Engine::UICanvasDrawList> lists;
    Engine::BuildUIDrawLists(lists);
    for (const auto& list : lists)
      if (!list.screenOverlay && list.canvas) const_cast<Engine::GameObject*>(list.canvas->gameObject())->SetActive(false);
    const std::vector<Engine::MeshRenderer*> renderers = Engine::ComponentRegistry<Engine::MeshRenderer>::items();
    for (Engine::MeshRenderer* r : renderers)
      if (r != Medium() && !(keep && r->transform()->IsChildOf(keep->transform()))) r->SetEnabled(false);
  }

  static Engine::MeshRenderer* Medium() {
    auto* mesh = Orvanta::MediaMeshController::instance();
    return mesh ? mesh->GetMainRenderer() : nullptr;
  }
  // What the medium's renderer shows, as RGBA rows bottom-up: the image, or the current video frame.
  static bool ShownPicture(Engine::Texture2D& out) {
    Engine::MeshRenderer* r = Medium();
    if (!r || !r->sharedMaterial) return false;
    auto texture = [&](const char* name) {
      auto t = r->propertyBlock().GetTexture(name);
      return t ? t : r->sharedMaterial->GetTexture(name);
    };
    if (auto y = texture("_YTex")) {
      Engine::VideoPlaneTextures planes;
      planes.y = y;
      planes.u = texture("_UTex");
      planes.v = texture("_VTex");
      planes.uv = texture("_UVTex");
      planes.layout = r->sharedMaterial->GetInt("_NV12").value_or(0) ? Engine::VideoPlaneLayout::NV12 : Engine::VideoPlaneLayout::I420;
      planes.colorSpace = static_cast<Engine::VideoColorSpace>(r->sharedMaterial->GetInt("_ColorSpace").value_or(0));
      return planes.ReadRgba(out);
    }
    auto main = texture("_MainTex");
    if (!main || main->format() != Engine::TextureFormat::RGBA8) return false;
    out = *main;
    return true;
  }

  // Turns the probe camera (90 degrees vertical, at the origin, where the head is) to look along a
  // world direction.
  void Look(const Engine::Vector3& direction) {
    if (!camera_) {
      camera_ = Engine::GameObject::Create("ProbeCamera")->AddComponent<Engine::Camera>();
      camera_->fieldOfView = 90.f;
    }
    const Engine::Vector3 up = std::abs(glm::normalize(direction).y) > 0.99f ? Engine::Vector3(0, 0, 1) : Engine::Vector3(0, 1, 0);
    camera_->transform()->SetRotation(Engine::Math::LookRotation(direction, up));
  }
  // A direction in the medium's own frame, turned into the world.
  static Engine::Vector3 ToWorld(const Engine::Vector3& local) { return Medium()->transform()->rotation() * local; }

  // The texel's colour when its neighbourhood (4 texels each way) is of one colour.
  static std::optional<Pixel> UniformTexel(const Engine::Texture2D& t, float u, float v) {
    const int x = std::clamp(static_cast<int>(u * t.width()), 0, t.width() - 1);
    const int y = std::clamp(static_cast<int>(v * t.height()), 0, t.height() - 1);
    const Engine::Color c = t.GetPixel(x, y);
    for (int dy = -4; dy <= 4; ++dy)
      for (int dx = -4; dx <= 4; ++dx) {
        const Engine::Color n = t.GetPixel(std::clamp(x + dx, 0, t.width() - 1), std::clamp(y + dy, 0, t.height() - 1));
        if (std::abs(n.r - c.r) > 0.05f || std::abs(n.g - c.g) > 0.05f || std::abs(n.b - c.b) > 0.05f) return std::nullopt;
      }
    return Pixel{static_cast<int>(c.r * 255.f + 0.5f), static_cast<int>(c.g * 255.f + 0.5f), static_cast<int>(c.b * 255.f + 0.5f)};
  }

  // Equirectangular: longitude 0 ahead (+z) at u 0.5, growing to the right (+x), the zenith at v 1.
  static Engine::Vector2 SphereUv(const Engine::Vector3& local) {
    const Engine::Vector3 d = glm::normalize(local);
    const float lon = std::atan2(d.x, d.z), lat = std::asin(std::clamp(d.y, -1.f, 1.f));
    return {0.5f + lon / (2.f * std::numbers::pi_v<float>), 0.5f + lat / std::numbers::pi_v<float>};
  }

  // Draws the view along each local direction and compares the pixel at the centre of each eye
  // (one eye when mono) with the texel the direction maps to. `eyeUv` maps the medium's (u, v)
  // to the texture's for an eye. Returns how many probes were compared; `eyesDiffer` counts the
  // directions where the two eyes were to see clearly different colours.
  int ProbeSphere(const std::string& name, const std::vector<Engine::Vector3>& directions, bool stereo,
                  const std::function<Engine::Vector2(Engine::Vector2, int)>& eyeUv, int* eyesDiffer = nullptr) {
    HideWorldCanvases();
    int compared = 0;
    for (std::size_t i = 0; i < directions.size(); ++i) {
      Look(ToWorld(directions[i]));
      picture_.renderer->settings.stereo = stereo;
      picture_.Draw("demo_" + name + "_" + std::to_string(i));
      Engine::Texture2D shown;
      EXPECT_TRUE(ShownPicture(shown)) << name;
      if (shown.width() == 0) return compared;
      std::optional<Pixel> seen[2];
      for (int eye = 0; eye < (stereo ? 2 : 1); ++eye) {
        const Engine::Vector2 uv = eyeUv(SphereUv(directions[i]), eye);
        const auto expected = seen[eye] = UniformTexel(shown, uv.x, uv.y);
        if (!expected) continue;
        const int cx = stereo ? picture_.width / 4 + eye * picture_.width / 2 : picture_.width / 2;
        const Pixel drawn = picture_.At(cx, picture_.height / 2);
        EXPECT_TRUE(Near(drawn, {expected->r, expected->g, expected->b}, 48))
            << name << " direction " << i << " eye " << eye << ": drawn " << Describe(drawn) << ", texel at (" << uv.x
            << ", " << uv.y << ") " << Describe(*expected);
        ++compared;
      }
      if (eyesDiffer && seen[0] && seen[1] && !Near(*seen[0], {seen[1]->r, seen[1]->g, seen[1]->b}, 80)) ++*eyesDiffer;
    }
    return compared;
  }

  // Directions around the horizon and above and below it, in the medium's frame.
  static std::vector<Engine::Vector3> AroundTheSphere(int step = 30, std::vector<float> heights = {-0.4f, 0.f, 0.5f}) {
    std::vector<Engine::Vector3> d;
    for (int yaw = step / 2; yaw < 360; yaw += step)
      for (float y : heights) d.push_back({std::sin(yaw * Engine::Math::Deg2Rad), y, std::cos(yaw * Engine::Math::Deg2Rad)});
    return d;
  }

  OffscreenPicture picture_;
  Engine::Ref<Engine::Camera> camera_;
};

// The start scene: the lobby's 360 clip plays on the sphere, each direction showing its part of the
// frame (not mirrored: turning right moves to larger longitudes).
TEST_F(DemoScenePictures, StartSceneShowsTheLobbyClipAroundTheView) {
  StartInLobby();
  env.host().Step(90);  // faded in
  const int compared = ProbeSphere("lobby", AroundTheSphere(), false, [](Engine::Vector2 uv, int) { return uv; });
  EXPECT_GE(compared, 8) << "too few probes fell on plain parts of the picture";
}

// The garden's 360 picture (an image scene).
TEST_F(DemoScenePictures, ImageSceneShowsTheGardenPictureAroundTheView) {
  StartInLobby();
  OpenScene(2);
  const int compared = ProbeSphere("garden", AroundTheSphere(), false, [](Engine::Vector2 uv, int) { return uv; });
  EXPECT_GE(compared, 8) << "too few probes fell on plain parts of the picture";
}

// The canyon's top-bottom stereo clip: the left eye sees the upper half, the right eye the lower.
TEST_F(DemoScenePictures, StereoVideoSceneShowsEachEyeItsHalfOfTheFrame) {
  StartInLobby();
  OpenScene(3);
  int eyesDiffer = 0;
  const int compared = ProbeSphere("canyon", AroundTheSphere(20, {-1.2f, -0.6f, 0.f, 0.6f, 1.2f}), true, [](Engine::Vector2 uv, int eye) {
    return Engine::Vector2(uv.x, eye == 0 ? 0.5f + uv.y / 2.f : uv.y / 2.f);
  }, &eyesDiffer);
  EXPECT_GE(compared, 8) << "too few probes fell on plain parts of the picture";
  EXPECT_GE(eyesDiffer, 1) << "no probe tells the eyes apart";
}

// The cube room's 3 x 2 picture: looking at the centre of a face shows the centre of its cell (by
// the default layout on the cube turned -90 degrees about x: right (+x) the middle upper cell, left
// (-x) the left upper, behind (-z) the right upper; the lower cells' centres lie on edges of the
// demo's bars and are left out).
TEST_F(DemoScenePictures, CubeSceneShowsTheCellOfEachFace) {
  StartInLobby();
  OpenScene(4);
  HideWorldCanvases();
  Engine::Texture2D shown;
  ASSERT_TRUE(ShownPicture(shown));
  struct Face {
    Engine::Vector3 axis;
    Engine::Vector2 cellCentre;
  };
  const Face faces[] = {{{1, 0, 0}, {0.5f, 0.75f}}, {{-1, 0, 0}, {1.f / 6.f, 0.75f}}, {{0, 0, -1}, {5.f / 6.f, 0.75f}}};
  int compared = 0;
  for (const Face& f : faces) {
    Look(ToWorld(f.axis));
    picture_.renderer->settings.stereo = false;
    picture_.Draw("demo_cube_" + std::to_string(compared));
    const auto expected = UniformTexel(shown, f.cellCentre.x, f.cellCentre.y);
    ASSERT_TRUE(expected) << "the demo's cube picture has a plain centre in each upper cell";
    const Pixel drawn = picture_.At(picture_.width / 2, picture_.height / 2);
    EXPECT_TRUE(Near(drawn, {expected->r, expected->g, expected->b}, 40))
        << "face " << compared << ": drawn " << Describe(drawn) << ", cell centre " << Describe(*expected);
    ++compared;
  }
}

// The native model scene: the demo's cube model (downloaded with the project), its node "cube"
// placed 3 m ahead, drawn in its flat grey in front of the view.
TEST_F(DemoScenePictures, ModelSceneShowsTheCubeAhead) {
  StartInLobby(true);
  OpenScene(15, false);
  auto* scene = dynamic_cast<const Orvanta::EngineSceneScriptBase*>(Orvanta::MediaSceneScriptBase::currentScene());
  ASSERT_NE(scene, nullptr) << "the model scene opens in the native engine scene";
  const Engine::GameObject* cube = scene->mainObject.Get();
  ASSERT_NE(cube, nullptr);
  EXPECT_EQ(cube->name, "cube");
  EXPECT_EQ(cube->transform()->position(), Engine::Vector3(0, 0, 3));
  HideWorldCanvases(cube);
  Look({0, 0, 1});
  picture_.renderer->settings.stereo = false;
  picture_.Draw("demo_model");
  const Pixel centre = picture_.At(picture_.width / 2, picture_.height / 2);
  EXPECT_TRUE(Near(centre, {204, 204, 204}, 20)) << "ahead: " << Describe(centre);
  const Pixel edge = picture_.At(3, picture_.height / 2);
  EXPECT_TRUE(Near(edge, {0, 0, 0}, 20)) << "beside the cube: " << Describe(edge);
}

}  // namespace
