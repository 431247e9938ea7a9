// The prepare screen's download-or-stream question as a person at the window sees it: a world
// dialog in front of the head, drawn offscreen, whose buttons are what a ray through the mouse
// cursor meets; confirming the one under the cursor answers the screen.
// Set ORV_RENDER_PNG_DIR to keep the picture as a PNG for a look.
#include <gtest/gtest.h>

#include "appstate/DefaultMediaAssetContainer.hpp"
#include "engine/ui/RectTransform.hpp"
#include "screens/DownloadDialogScript.hpp"
#include "screens/PrepareSceneScript.hpp"
#include "offscreen_picture.hpp"
#include "test_startup_project.hpp"
#include "xr/input/RayInput.hpp"
#include "xr/input/RayInputReaction.hpp"

namespace {

using namespace StartupTest;
using Engine::Vector3;
using Orvanta::DefaultMediaAssetContainer;

constexpr std::int64_t MB = 1024 * 1024;

bool Near(const Pixel& p, const Engine::Color& c, int tolerance) {
  return std::abs(p.r - static_cast<int>(c.r * 255.f)) <= tolerance &&
         std::abs(p.g - static_cast<int>(c.g * 255.f)) <= tolerance &&
         std::abs(p.b - static_cast<int>(c.b * 255.f)) <= tolerance;
}

class DialogPictures : public StartupFixture {
 protected:
  void SetUp() override { picture_.Start(); }
  void TearDown() override { picture_.Stop(); }

  // Where a world point lands in the picture (the renderer's head camera: 90 degrees, looking along +z).
  Engine::Vector2 Project(const Vector3& world) const {
    const float aspect = static_cast<float>(picture_.width) / static_cast<float>(picture_.height);
    const Engine::Matrix4x4 vp = glm::perspectiveLH_NO(90.f * Engine::Math::Deg2Rad, aspect, 0.01f, 1000.f);
    const Engine::Vector4 clip = vp * Engine::Vector4(world, 1.f);
    return {(clip.x / clip.w * 0.5f + 0.5f) * static_cast<float>(picture_.width),
            (clip.y / clip.w * 0.5f + 0.5f) * static_cast<float>(picture_.height)};
  }
  Pixel AtWorld(const Vector3& world) const {
    const Engine::Vector2 p = Project(world);
    return picture_.At(static_cast<int>(p.x), static_cast<int>(p.y));
  }
  // The ray target a ray from the eye through the point meets first.
  static Orvanta::RayInputReaction* TargetThrough(const Vector3& world) {
    Orvanta::RayTargetSet hits;
    Orvanta::RayInputReaction* top = nullptr;
    Vector3 point;
    Orvanta::InputUtility::GetRaycastResult(Engine::Ray({0, 0, 0}, world), 100.f, ~0, hits, top, point);
    return top;
  }

  OffscreenPicture picture_;
};

TEST_F(DialogPictures, DownloadQuestionIsDrawnAndItsButtonsTakeTheRayThroughTheCursor) {
  WriteProject({.startFileBytes = 120 * MB, .enableStreaming = true});
  StartPlayer();
  ASSERT_TRUE(StepUntil([] { return CurrentDownloadDialog() != nullptr; }));
  Orvanta::DownloadDialogScript* dialog = CurrentDownloadDialog();
  env.host().Step(60);  // the opening animation has ended
  ASSERT_TRUE(dialog->onOffAnim->isOn());
  picture_.Draw("dialog_download_question");

  // The panel's background at its centre, the buttons' colour at each button, the labels' colour
  // somewhere on each button.
  const Vector3 centre = dialog->dialogBackground->transform()->position();
  EXPECT_TRUE(Near(AtWorld(centre + Vector3(0, 0.12f, 0)), DefaultMediaAssetContainer::colorDarkShade(), 6));
  for (Orvanta::RayInputReaction* button : {dialog->buttonDownload.Get(), dialog->buttonStream.Get()}) {
    auto* rect = button->gameObject()->transformAs<Engine::RectTransform>();
    const Engine::Rect r = rect->rect();
    int labelPixels = 0;
    const Engine::Color label = DefaultMediaAssetContainer::colorPrimary();
    for (float fx = 0.05f; fx < 1.f; fx += 0.05f)
      for (float fy = 0.2f; fy < 0.8f; fy += 0.1f)
        labelPixels += Near(AtWorld(rect->TransformPoint({r.x + r.width * fx, r.y + r.height * fy, 0})), label, 40);
    EXPECT_GT(labelPixels, 3) << button->gameObject()->name << " shows its label";
    EXPECT_TRUE(Near(AtWorld(rect->TransformPoint({r.x + 4.f, r.y + 4.f, 0})), DefaultMediaAssetContainer::colorDarkAccent(), 12))
        << button->gameObject()->name;
  }
  EXPECT_FALSE(dialog->buttonDownloadText->text.empty());
  EXPECT_FALSE(dialog->buttonStreamText->text.empty());

  // The ray through the Stream button meets it before anything else; confirming it (the mouse's
  // left button on the Pico stand-in) streams.
  Orvanta::RayInputReaction* stream = dialog->buttonStream.Get();
  EXPECT_EQ(TargetThrough(stream->transform()->position()), stream);
  EXPECT_EQ(TargetThrough(dialog->buttonDownload->transform()->position()), dialog->buttonDownload.Get());
  EXPECT_EQ(TargetThrough(centre + Vector3(0, 0.12f, 0)), nullptr) << "the panel itself takes no ray";
  stream->Confirm();
  ASSERT_TRUE(StepUntilOpened());
  EXPECT_TRUE(Data().selectedSceneStreaming);
}

}  // namespace
