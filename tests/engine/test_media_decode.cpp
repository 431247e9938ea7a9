// Image and audio decoding on media the tests make with stb_image_write and libsndfile.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "engine/media/AudioClip.hpp"
#include "engine/media/ImageDecode.hpp"
#include "test_media_samples.hpp"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using namespace OrvantaTest;
using Engine::AudioType;

// The source lists rows from the top while the texture stores them from the bottom, so this fails
// if the flip is missing.
TEST(ImageDecode, PngKeepsExactPixelsWithRowZeroAtTheBottom) {
  // Top row: red, green, blue; bottom row: white, half-transparent black, grey.
  const std::vector<Rgba> topDown = {{255, 0, 0, 255},     {0, 255, 0, 255}, {0, 0, 255, 255},
                                     {255, 255, 255, 255}, {0, 0, 0, 128},   {51, 51, 51, 255}};
  std::string error;
  auto texture = Engine::DecodeImage(MakePng(3, 2, topDown), &error);
  ASSERT_TRUE(texture) << error;
  ASSERT_EQ(texture->width(), 3);
  ASSERT_EQ(texture->height(), 2);
  for (int x = 0; x < 3; ++x) {
    for (int y = 0; y < 2; ++y) {
      SCOPED_TRACE(testing::Message() << x << "," << y);
      // Texture row y is source row 1 - y. For x = 2, y = 0 the source index is 1 * 3 + 2 = 5, the
      // grey pixel, and its four bytes start at 2 * 4 = 8 in the texture.
      const Rgba& want = topDown[static_cast<size_t>((1 - y) * 3 + x)];
      const std::uint8_t* got = &texture->pixels()[static_cast<size_t>(y * 3 + x) * 4];
      EXPECT_EQ(got[0], want.r);
      EXPECT_EQ(got[1], want.g);
      EXPECT_EQ(got[2], want.b);
      EXPECT_EQ(got[3], want.a);
    }
  }
}

TEST(ImageDecode, JpegDecodesToOpaqueRgba) {
  auto texture = Engine::DecodeImage(MakeJpeg(40, 24, TwoBands(40, 24, {255, 255, 0, 255}, {0, 0, 0, 255})));
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->width(), 40);
  EXPECT_EQ(texture->height(), 24);
  // Rows count from the bottom of 24, so 20 lies in the upper band and 3 in the lower. Both are
  // well away from the edge between the bands, where JPEG compression blurs colours; the tolerance
  // of 0.05 allows for the remaining loss.
  const auto top = texture->GetPixel(20, 20), bottom = texture->GetPixel(20, 3);
  EXPECT_NEAR(top.r, 1.f, 0.05f);
  EXPECT_NEAR(top.g, 1.f, 0.05f);
  EXPECT_NEAR(bottom.r, 0.f, 0.05f);
  // JPEG stores no alpha, so the decoder has to supply it, and no tolerance is needed.
  EXPECT_EQ(bottom.a, 1.f);
}

TEST(ImageDecode, BadDataGivesAnErrorNotAnImage) {
  const auto pixels = TwoBands(64, 64, {255, 0, 0, 255}, {0, 0, 255, 255});
  // The truncated rows are cut from complete images, so their data starts out valid and the
  // decoder must notice that the rest is absent.
  const std::string png = MakePng(64, 64, pixels), jpeg = MakeJpeg(64, 64, pixels);
  struct Case {
    const char* what;
    std::string data;
  };
  const Case cases[] = {
      {"empty", ""},
      {"html page", "<html><body>404</body></html>"},
      {"gif", "GIF89a\x01\x00\x01\x00\x00\x00\x00;"},
      {"png signature only", png.substr(0, 8)},
      {"png cut in half", png.substr(0, png.size() / 2)},
      {"jpeg cut in half", jpeg.substr(0, jpeg.size() / 2)},
      {"jpeg header only", jpeg.substr(0, 20)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(Engine::DecodeImage(c.data, &error));
    // An empty result alone is not enough: the caller must also get a message.
    EXPECT_FALSE(error.empty());
  }
}

TEST(ImageDecode, FileIsNamedAfterItsStem) {
  TempDir dir;
  WriteFile(dir / "panorama.png", MakePng(2, 2, TwoBands(2, 2, {1, 1, 1, 255}, {2, 2, 2, 255})));
  auto texture = Engine::DecodeImageFile(dir / "panorama.png");
  ASSERT_TRUE(texture);
  // The name drops both the directory and the extension.
  EXPECT_EQ(texture->name, "panorama");

  std::string error;
  EXPECT_FALSE(Engine::DecodeImageFile(dir / "absent.png", &error));
  // The message has to contain the file name, so that a failed load can be traced to its file.
  EXPECT_NE(error.find("absent.png"), std::string::npos) << error;
}

TEST(AudioDecode, EachFormatGivesTheSamplesOfTheSine) {
  struct Case {
    SoundFormat format;
    AudioType type;
    // Largest difference allowed for a sample. One step of 16-bit audio is about 1/32768, or
    // 0.00003, so 1e-4 leaves room for rounding only; the lossy formats get 0.05.
    float tolerance;
  };
  // WAV data appears twice: with UNKNOWN the caller gives no hint, so the format has to be
  // recognised from the data.
  const Case cases[] = {{SoundFormat::Wav16, AudioType::WAV, 1e-4f},
                        {SoundFormat::Wav16, AudioType::UNKNOWN, 1e-4f},
                        {SoundFormat::OggVorbis, AudioType::OGGVORBIS, 0.05f},
                        {SoundFormat::Mp3, AudioType::MPEG, 0.05f}};
  for (const Case& c : cases) {
    for (int channels : {1, 2}) {
      SCOPED_TRACE(testing::Message() << Engine::AudioTypeName(c.type) << " " << channels << " channel(s)");
      // The rate and the number of frames are equal, which makes the clip exactly one second long.
      const Sound sound{channels, 22050, 22050};
      std::string error;
      auto clip = Engine::DecodeAudio(MakeSound(c.format, sound), c.type, &error);
      ASSERT_TRUE(clip) << error;
      EXPECT_EQ(clip->channels, channels);
      EXPECT_EQ(clip->frequency, 22050);
      EXPECT_EQ(clip->frameCount(), 22050);
      EXPECT_FLOAT_EQ(clip->length(), 1.f);
      float worst = 0.f;
      // Samples are interleaved by channel, so in stereo the second channel of frame 2000 is at
      // 2000 * 2 + 1 = 4001. The start and end of the clip are left out of the comparison, and
      // both channels are expected to carry the same sine.
      for (int frame = 2000; frame < 20000; ++frame)
        for (int ch = 0; ch < channels; ++ch)
          worst = std::max(worst, std::fabs(clip->samples[static_cast<size_t>(frame * channels + ch)] - SineAt(sound, frame)));
      EXPECT_LT(worst, c.tolerance);
    }
  }
}

TEST(AudioDecode, BadDataOrUnsupportedTypeGivesAnError) {
  const std::string wav = MakeSound(SoundFormat::Wav16, {});
  const std::string ogg = MakeSound(SoundFormat::OggVorbis, {});
  struct Case {
    const char* what;
    std::string data;
    AudioType type;
    bool libraryLeaks = false;  // libsndfile keeps the vorbis_info of a malformed Ogg stream
  };
  // The last two rows pass an intact WAV, so there the requested type alone must cause the
  // refusal; the others have bad data.
  const Case cases[] = {
      {"empty", "", AudioType::WAV},
      {"text", "this is not a sound at all, just some words", AudioType::UNKNOWN},
      {"wav header cut", wav.substr(0, 30), AudioType::WAV},
      {"ogg cut in half", ogg.substr(0, ogg.size() / 2), AudioType::OGGVORBIS, true},
      {"tracker type", wav, AudioType::MOD},
      {"aac type", wav, AudioType::ACC},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
#if defined(__SANITIZE_ADDRESS__)
    // Allocations made while the disabler lives are not reported as leaks. The optional creates it
    // only for the marked row and destroys it at the end of that iteration, so leak checking stays
    // on for the other rows.
    std::optional<__lsan::ScopedDisabler> ignoreLibraryLeak;
    if (c.libraryLeaks) ignoreLibraryLeak.emplace();
#endif
    std::string error;
    EXPECT_FALSE(Engine::DecodeAudio(c.data, c.type, &error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(AudioDecode, FileTakesNameAndTypeFromItsPath) {
  TempDir dir;
  WriteFile(dir / "chime.ogg", MakeSound(SoundFormat::OggVorbis, {}));
  // Only the path is passed, with no audio type and no error text to fill.
  auto clip = Engine::DecodeAudioFile(dir / "chime.ogg");
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->name, "chime");
  // Two is the channel count of a default Sound, which the empty braces above ask for.
  EXPECT_EQ(clip->channels, 2);
}

}  // namespace
