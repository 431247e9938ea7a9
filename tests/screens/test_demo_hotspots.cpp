// The demo's hotspots as a person uses them: the player starts on the bundled demo project and
// streams the lobby; the head turns toward a hotspot (as a mouse drag turns it), the mouse's left
// button clicks along the controller ray, and the pictures drawn offscreen show the content open
// and closed again.
#include <gtest/gtest.h>

#include "tests/screens/demo_hotspot_fixture.hpp"

namespace {

using namespace StartupTest;
using namespace Orvanta;

TEST_F(DemoHotspots, TheTextBoxOpensOnTheRayAndClosesWithItsButton) {
  OpenLobby();
  Hotspot_TextBoxUI* text = Find<Hotspot_TextBoxUI>();
  ASSERT_NE(text, nullptr);
  LookAt(text->triggerIcon->transform()->position());
  Settle("text_open");
  EXPECT_TRUE(text->contentActivated()) << "an instant marker opens when the ray enters it";
  const int w = picture.width, h = picture.height;
  // The box is the Dark theme's: black, nearly opaque, around the view centre.
  EXPECT_GT(Share(w / 2 + 40, h / 2, {0, 0, 0}, 30), 0.9);

  LookAt(text->textBoxUI->closeObject->transform()->position());
  Click();
  Settle("text_closed");
  EXPECT_FALSE(text->contentActivated());
  EXPECT_LT(Share(w / 2 + 40, h / 2, {0, 0, 0}, 30), 0.1) << "the box is gone";
}

TEST_F(DemoHotspots, TheImageBoxOpensOnAClickAndClosesWithItsButton) {
  OpenLobby();
  Hotspot_ImageBoxMesh* image = Find<Hotspot_ImageBoxMesh>();
  ASSERT_NE(image, nullptr);
  LookAt(image->triggerIcon->transform()->position());
  Settle("image_marker");
  EXPECT_FALSE(image->contentActivated()) << "a gaze-delayed marker waits for the click";
  Click();
  Settle("image_open");
  ASSERT_TRUE(image->contentActivated());
  ASSERT_TRUE(image->imageBox && image->imageBox->imageStreamer->GetTexture()) << "the poster arrived";
  // The poster's first colour bar (light grey) left of the view centre.
  const int w = picture.width, h = picture.height;
  EXPECT_GT(Share(w / 2 - 76, h / 2, {192, 192, 192}, 30, 4), 0.9);
  LookAt(image->closeButton->transform()->position());
  Click();
  Settle("image_closed");
  EXPECT_FALSE(image->contentActivated());
  EXPECT_LT(Share(w / 2 - 76, h / 2, {192, 192, 192}, 30, 4), 0.1) << "the poster is gone";
}

TEST_F(DemoHotspots, TheAudioMarkPlaysOnAClickAndStopsOnTheNext) {
  OpenLobby();
  Hotspot_AudioMarkMesh* mark = Find<Hotspot_AudioMarkMesh>();
  ASSERT_NE(mark, nullptr);
  LookAt(mark->triggerIcon->transform()->position());
  Click();
  ASSERT_TRUE(StepUntil([mark] { return mark->audioPoint->IsAudioPlaying(); }, 120));
  EXPECT_TRUE(StepUntil([mark] { return mark->currentScale > 1.01f; }, 120)) << "the icon pulses with the sound";
  Settle("audio_playing");
  Click();
  env.host().Step(2);
  EXPECT_FALSE(mark->audioPoint->IsAudioPlaying());
  EXPECT_FALSE(mark->contentActivated());
}

}  // namespace
