// Sound files streamed through a source: the file's frames in order, seeking, looping, the end,
// and four-channel AmbiX files delivered as B-format that turns with the listener.
#include <sndfile.h>

#include "engine/audio/SoundFileStream.hpp"
#include "test_audio_support.hpp"
#include "tests/support/TestFiles.hpp"

using namespace OrvantaAudioTest;
using Engine::AmbisonicOrder;
using Engine::SoundFileStream;

namespace {

// Writes interleaved float frames as a 32-bit float WAV file.
void WriteWav(const std::filesystem::path& path, const std::vector<float>& samples, int channels) {
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = channels;
  // Float samples go into the file without conversion, so the tests can compare what they read
  // with what was written.
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  // A failed assertion leaves this helper but not the test that called it, which then goes on and
  // fails where it opens the file.
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  // The call counts frames, not single floats, hence the division by the channel number.
  sf_writef_float(f, samples.data(), static_cast<sf_count_t>(samples.size() / channels));
  sf_close(f);
}

// Frame i of the ramp file: i / 100000 on the left, minus that on the right.
std::vector<float> Ramp(int frames) {
  std::vector<float> v(static_cast<size_t>(frames) * 2);
  for (int i = 0; i < frames; ++i) {
    // The value tells which frame it came from: 0.09 on the left is frame 9000. The opposite sign
    // on the right shows up swapped channels.
    v[static_cast<size_t>(i) * 2] = i / 100000.f;
    v[static_cast<size_t>(i) * 2 + 1] = -i / 100000.f;
  }
  return v;
}

TEST(SoundFileStream, ReadsSeeksLoopsAndEnds) {
  OrvantaTest::TempFolder dir;
  WriteWav(dir / "ramp.wav", Ramp(10000), 2);
  auto s = SoundFileStream::Open(dir / "ramp.wav");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->channels(), 2);
  EXPECT_EQ(s->sampleRate(), kRate);
  EXPECT_EQ(s->frameCount(), 10000);
  std::vector<float> out(2 * 4096);
  EXPECT_EQ(s->Read(out.data(), 4096), 4096);
  EXPECT_FLOAT_EQ(out[2 * 4095], 4095 / 100000.f);
  s->Seek(9000);
  EXPECT_EQ(s->position(), 9000);
  // 1000 frames remain between 9000 and the end at 10000. The read stops there and reports the
  // smaller number.
  EXPECT_EQ(s->Read(out.data(), 4096), 1000);
  EXPECT_FLOAT_EQ(out[1], -9000 / 100000.f);
  EXPECT_TRUE(s->ended());
  // Reading on at the end gives 0 frames and is not an error.
  EXPECT_EQ(s->Read(out.data(), 4096), 0);
  s->SetLoop(true);
  // Ten frames are left before the end, so a read of 20 takes these, wraps and adds frames 0 to 9,
  // which puts the position at 10. The seek also has to clear the ended state.
  s->Seek(9990);
  EXPECT_FALSE(s->ended());
  EXPECT_EQ(s->Read(out.data(), 20), 20);
  EXPECT_FLOAT_EQ(out[2 * 10], 0.f);  // frame 0 again after the last one
  EXPECT_EQ(s->position(), 10);

  std::string error;
  EXPECT_FALSE(SoundFileStream::Open(dir / "missing.wav", &error));
  EXPECT_NE(error.find("missing.wav"), std::string::npos) << error;
  // This file exists, so the refusal must come from its contents and not from a missing path.
  OrvantaTest::WriteFile(dir / "garbage.wav", "not a sound file at all");
  EXPECT_FALSE(SoundFileStream::Open(dir / "garbage.wav", &error));
}

class FileStreamPlaybackTest : public AudioFixture {};
// Runs its test for both channel orders, which must lead to the same sound.
class FileStreamFieldTest : public FileStreamPlaybackTest, public testing::WithParamInterface<AmbisonicOrder> {};

TEST_F(FileStreamPlaybackTest, StereoFilePlaysItsFramesThroughASource) {
  OrvantaTest::TempFolder dir;
  WriteWav(dir / "ramp.wav", Ramp(20000), 2);
  auto* s = Engine::GameObject::Create("file")->AddComponent<Engine::AudioSource>();
  s->SetStream(SoundFileStream::Open(dir / "ramp.wav"));
  s->Play();
  host.Step();
  auto out = Render(20000);
  // The first frame, one in between and the last of the 20000, so a shift or a loss along the way
  // shows up.
  for (int i : {0, 1234, 19999}) {
    EXPECT_NEAR(out[static_cast<size_t>(i) * 2], i / 100000.f, 1e-4f) << i;
    EXPECT_NEAR(out[static_cast<size_t>(i) * 2 + 1], -i / 100000.f, 1e-4f) << i;
  }
  // One more short block runs past the end. It is silence and must not be added to the count of
  // stream frames played.
  Render(256);
  EXPECT_FALSE(s->isPlaying());  // the file has ended
  EXPECT_EQ(s->streamFramesPlayed(), 20000);
}

TEST_P(FileStreamFieldTest, FourChannelFileIsASoundFieldAroundTheListener) {
  // A tone from the listener's right, written in the file's channel order.
  const int frames = kRate / 2;
  auto fuma = EncodeBFormat(1000, frames, {1, 0, 0});
  std::vector<float> file = fuma;
  // The encoder delivers W, X, Y, Z with W lowered by the square root of two, which is the FuMa
  // form and is written as it is. AmbiX wants W, Y, Z, X with W at full level, so that file is
  // reordered and its W raised again.
  if (GetParam() == AmbisonicOrder::AmbiX) {
    for (int f = 0; f < frames; ++f) {
      const float* in = fuma.data() + static_cast<size_t>(f) * 4;
      float* o = file.data() + static_cast<size_t>(f) * 4;
      o[0] = in[0] * std::numbers::sqrt2_v<float>;  // W
      o[1] = in[2];                                 // Y
      o[2] = in[3];                                 // Z
      o[3] = in[1];                                 // X
    }
  }
  OrvantaTest::TempFolder dir;
  WriteWav(dir / "field.wav", file, 4);
  Engine::AudioListener* listener = MakeListener();
  // Facing forward, the tone is on the right. After half a turn the same direction lies on the
  // listener's left, so the balance has to tip over to the other side.
  for (float yaw : {0.f, 180.f}) {
    SCOPED_TRACE(yaw);
    listener->transform()->SetRotation(Engine::Math::Euler(0, yaw, 0));
    auto* s = Engine::GameObject::Create("field")->AddComponent<Engine::AudioSource>();
    auto stream = SoundFileStream::Open(dir / "field.wav", nullptr, GetParam());
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->channels(), 4);
    s->SetStream(stream);
    s->Play();
    host.Step();
    // Rendered and thrown away, so that the start of the playback stays out of the measurement.
    Render(2048);
    auto out = Render(9600);
    // The floor keeps a silent left channel from causing a division by zero.
    const float balance = Rms(out, 1) / std::max(Rms(out, 0), 1e-9f);
    if (yaw == 0) EXPECT_GT(balance, 1.5f);
    else EXPECT_LT(balance, 1 / 1.5f);
    // Removed before the next turn, otherwise two fields would sound together.
    Engine::Object::DestroyImmediate(s->gameObject());
  }
}

INSTANTIATE_TEST_SUITE_P(Order, FileStreamFieldTest, testing::Values(AmbisonicOrder::AmbiX, AmbisonicOrder::FuMa),
                         [](const testing::TestParamInfo<AmbisonicOrder>& p) {
                           // Names the runs by channel order, where the default would be a bare
                           // index.
                           return p.param == AmbisonicOrder::AmbiX ? "AmbiX" : "FuMa";
                         });

}  // namespace
