// Audio sources on OpenAL Soft's loopback device: what the mixer renders for play, stop, pause,
// delayed play, loop, volume, the play cursor and the spectrum a source reports.
#include <cstdlib>

#include "engine/Application.hpp"
#include "engine/audio/Spectrum.hpp"
#include "engine/media/AudioClip.hpp"
#include "test_audio_support.hpp"
#include "test_media_samples.hpp"

using namespace OrvantaAudioTest;
using Engine::AudioDevice;
using Engine::AudioSource;
using Engine::FFTWindow;

namespace {

// The fixture tests put a clip on a source, start it, step the host, pull a set number of frames
// from the device and measure their level, peak or spectrum. Playback advances with the frames
// rendered and not with the wall clock, so at 48 kHz a render of 4800 frames is a tenth of a
// second. The tests at the end manage the device themselves: options from the environment, opening
// on first use and running without an output. They change process-wide state and undo it before
// they finish.
class AudioPlaybackTest : public AudioFixture {};

// Runs a call from its OnFrame hook, once the frame after it was set.
struct CallOnFrame : Engine::Component {
  std::function<void()> call;
  int frames = 0;
  void OnFrame() override {
    // Frames are counted from the moment a call is set: the first one is counted and the second
    // makes the call. The count then moves past 2, so the call is not repeated.
    if (call && ++frames == 2) call();
  }
};

TEST_F(AudioPlaybackTest, ToneFileRendersAndPeaksInItsSpectrumBin) {
  // A 441 Hz sine written as a WAV file and decoded with libsndfile, played 2D.
  OrvantaTest::TempFolder dir;
  const OrvantaTest::Sound sound{1, kRate, kRate};
  OrvantaTest::WriteFile(dir / "tone.wav", OrvantaTest::MakeSound(OrvantaTest::SoundFormat::Wav16, sound));
  auto clip = Engine::DecodeAudioFile(dir / "tone.wav");
  ASSERT_TRUE(clip);
  AudioSource* s = MakeSource(clip);
  s->Play();
  host.Step();
  auto out = Render(8192);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_GT(Rms(out, 0), 0.1f);
  EXPECT_GT(Rms(out, 1), 0.1f);

  // 64 values at 48 kHz are 375 Hz apart: 441 Hz is value 1.
  auto spectrum = s->GetSpectrumData(64, 0, FFTWindow::Rectangular);
  ASSERT_EQ(spectrum.size(), 64u);
  EXPECT_EQ(ArgMax(spectrum), 1);
  // The rendered output carries the same tone: 2048 values are 11.7 Hz apart, 441 Hz is value 38.
  std::vector<float> left(8192), outSpectrum(4096);
  // The output is interleaved, so the left channel is every second float. A spectrum of 4096
  // values takes twice as many samples, hence the 8192.
  for (size_t i = 0; i < left.size(); ++i) left[i] = out[i * 2];
  Engine::Spectrum::Compute(left, outSpectrum, FFTWindow::Hanning);
  // The position of a frequency is the frequency times 8192 over the rate: 441 * 8192 / 48000 is
  // about 75.3, with one value of slack to either side.
  EXPECT_NEAR(ArgMax(outSpectrum), 441.0 * 8192 / kRate, 1.0);
}

TEST_F(AudioPlaybackTest, SpectrumPeakFollowsTheToneAndTheSize) {
  struct Case {
    float hz;
    int values;
    FFTWindow window;
  } cases[] = {
      {440, 64, FFTWindow::Rectangular},   {3000, 64, FFTWindow::Rectangular},
      {440, 1024, FFTWindow::Hanning},      {9000, 256, FFTWindow::BlackmanHarris},
      {15000, 8192, FFTWindow::Blackman},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hz << " Hz in " << c.values << " values");
    AudioSource* s = MakeSource(MakeTone(c.hz, 1.f));
    s->loop = true;
    s->Play();
    host.Step();
    Render(4800);
    auto spectrum = s->GetSpectrumData(c.values, 0, c.window);
    // The spacing depends on the size asked for: 64 values are 375 Hz apart, which puts 3000 Hz at
    // value 8, and 256 values are 93.75 Hz apart, which puts 9000 Hz at value 96.
    const float binHz = Engine::Spectrum::BinFrequency(1, c.values, kRate);
    EXPECT_NEAR(ArgMax(spectrum), c.hz / binHz, 1.0);
    // Each case leaves the device empty for the next one.
    Engine::Object::DestroyImmediate(s->gameObject());
  }
}

TEST_F(AudioPlaybackTest, SpectrumIsZeroWhenNotPlayingAndScalesWithVolume) {
  AudioSource* s = MakeSource(MakeTone(3000, 1.f));
  // Adds up the values into one number that follows the source's loudness and is exactly 0 when
  // the spectrum is blank.
  auto sum = [&] {
    auto v = s->GetSpectrumData(64, 0, FFTWindow::Rectangular);
    float total = 0;
    for (float x : v) total += x;
    return total;
  };
  EXPECT_EQ(sum(), 0.f);  // before Play
  s->Play();
  host.Step();
  Render(4800);
  const float full = sum();
  EXPECT_GT(full, 0.1f);
  s->volume = 0.5f;
  // Nothing is stepped or rendered after the volume change, so the volume has to be applied when
  // the spectrum is read.
  EXPECT_NEAR(sum(), full * 0.5f, full * 0.01f);
  s->mute = true;
  EXPECT_EQ(sum(), 0.f);
  s->mute = false;
  // A request that cannot be met still returns as many values as were asked for, all zero, so a
  // caller can index the result without checking it.
  EXPECT_TRUE(s->GetSpectrumData(48, 0, FFTWindow::Rectangular) == std::vector<float>(48, 0.f));  // not a power of two
  EXPECT_TRUE(s->GetSpectrumData(64, 1, FFTWindow::Rectangular) == std::vector<float>(64, 0.f));  // no channel 1
  s->Stop();
  EXPECT_EQ(sum(), 0.f);
}

TEST_F(AudioPlaybackTest, StopIsSilentAndRewinds) {
  AudioSource* s = MakeSource(MakeTone(440, 2.f));
  s->Play();
  host.Step();
  EXPECT_GT(Rms(Render(4800), 0), 0.1f);
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->time(), 0.f);
  auto after = Render(4800);
  EXPECT_LT(Peak(after), 1e-6f);
  // Further frames must not bring a stopped source back to life.
  host.Step(3);
  EXPECT_LT(Peak(Render(4800)), 1e-6f);
}

TEST_F(AudioPlaybackTest, ClipsWithoutPlayableSoundDoNothingAndOddLayoutsPlayMixedDown) {
  // A complete format with no samples. The next clip is the reverse, with samples but a rate of 0,
  // so each of the two lacks one thing.
  auto empty = std::make_shared<Engine::AudioClip>();
  empty->channels = 1;
  empty->frequency = kRate;
  auto noRate = MakeTone(440, 0.5f);
  noRate->frequency = 0;
  struct Case {
    const char* name;
    Engine::AudioClipPtr clip;
    bool plays;
  } cases[] = {
      {"no clip", nullptr, false},
      {"no samples", empty, false},
      {"no rate", noRate, false},
      {"three channels", MakeTone(440, 0.5f, 3), true},
      {"B-format clip", MakeTone(440, 0.5f, 4, 0.5f, kRate, 0), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AudioSource* s = MakeSource(c.clip);
    s->Play();
    host.Step();
    auto out = Render(2400);
    EXPECT_EQ(s->isPlaying(), c.plays);
    // Compares the two answers with each other, so silence where sound is due fails just like
    // sound where silence is due.
    EXPECT_EQ(Rms(out, 0) > 0.05f, c.plays);
    Engine::Object::DestroyImmediate(s->gameObject());
  }
}

TEST_F(AudioPlaybackTest, PauseHoldsTheCursorAndUnPauseGoesOn) {
  AudioSource* s = MakeSource(MakeTone(440, 2.f));
  s->Play();
  host.Step();
  Render(24000);
  s->Pause();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(s->isPaused());
  // 24000 frames have been rendered, so the cursor stands near half a second.
  const float at = s->time();
  EXPECT_NEAR(at, 0.5f, 0.01f);
  EXPECT_LT(Peak(Render(4800)), 1e-6f);
  // The device went on rendering 4800 frames during the pause, and none of them may count for the
  // source.
  EXPECT_FLOAT_EQ(s->time(), at);
  s->UnPause();
  EXPECT_TRUE(s->isPlaying());
  EXPECT_GT(Rms(Render(4800), 0), 0.1f);
  // The next 4800 frames do count and add a tenth of a second.
  EXPECT_NEAR(s->time(), at + 0.1f, 0.01f);
}

TEST_F(AudioPlaybackTest, ClipEndsOrLoops) {
  for (bool loop : {false, true}) {
    SCOPED_TRACE(loop ? "looping" : "once");
    AudioSource* s = MakeSource(MakeTone(440, 0.1f));
    s->loop = loop;
    s->Play();
    host.Step();
    auto out = Render(24000);  // 0.5 s: five times the clip
    // The clip is 4800 frames long, so the first 4000 lie inside it whether it loops or not.
    EXPECT_GT(Rms(out, 0, 0, 4000), 0.1f);
    if (loop) {
      // The stretch from 20000 to 24000 lies in the fifth pass, which runs from 19200 on.
      EXPECT_GT(Rms(out, 0, 20000, 24000), 0.1f);
      EXPECT_TRUE(s->isPlaying());
      // The cursor wraps with the loop and does not add up over the passes.
      EXPECT_LT(s->time(), 0.1f);
    } else {
      // Looks from frame 5000 on, a little after the clip's end at 4800.
      EXPECT_LT(Peak(out, 5000), 1e-6f);
      EXPECT_FALSE(s->isPlaying());
    }
    Engine::Object::DestroyImmediate(s->gameObject());
  }
}

TEST_F(AudioPlaybackTest, VolumeScalesTheOutputAndMuteSilences) {
  AudioSource* s = MakeSource(MakeTone(440, 2.f));
  s->loop = true;
  s->Play();
  host.Step();
  const float full = Rms(Render(4800), 0);
  ASSERT_GT(full, 0.1f);
  s->volume = 0.5f;
  host.Step();
  Render(1024);  // gain changes are ramped over a short stretch
  // Taken as a ratio to the full level, so the test does not depend on how loud the tone itself
  // is.
  EXPECT_NEAR(Rms(Render(4800), 0) / full, 0.5f, 0.02f);
  s->mute = true;
  host.Step();
  Render(1024);
  EXPECT_LT(Peak(Render(4800)), 1e-6f);
  EXPECT_TRUE(s->isPlaying());  // muted, not stopped
}

TEST_F(AudioPlaybackTest, TimeSetWhileStoppedIsWhereThePlayStartsAndSeeksWhilePlaying) {
  // Half a second of silence, then a tone.
  auto clip = MakeTone(440, 1.f);
  std::fill(clip->samples.begin(), clip->samples.begin() + kRate / 2, 0.f);
  AudioSource* s = MakeSource(clip);
  // This lands exactly where the silence ends. If the position were lost when the play starts, the
  // next 2400 frames would be silent.
  s->SetTime(0.5f);
  EXPECT_FLOAT_EQ(s->time(), 0.5f);
  s->Play();
  host.Step();
  EXPECT_GT(Rms(Render(2400), 0), 0.1f);

  s->Stop();
  // Stopping has discarded the position set before. The 12000 frames rendered next cover a quarter
  // second, well within the silent half.
  s->Play();  // from the start again: silence first
  host.Step();
  EXPECT_LT(Peak(Render(12000)), 1e-6f);
  s->SetTime(0.75f);
  EXPECT_NEAR(s->time(), 0.75f, 1e-3f);
  EXPECT_GT(Rms(Render(2400), 0), 0.1f);
  // 2400 frames are 0.05 s, on top of the 0.75 s just set.
  EXPECT_NEAR(s->time(), 0.8f, 1e-3f);
}

TEST_F(AudioPlaybackTest, PlayDelayedStartsAfterTheDelayOnTheEngineClock) {
  // The fixture's device is replaced by one that renders with every host frame, so the sound
  // advances together with the engine clock that the delay is measured on. The output is then
  // collected from the capture, not from Render.
  AudioDevice::Close();
  OpenDevice(false, /*renderEachFrame=*/true);
  // A left-only source played now and a right-only one delayed by a quarter second.
  AudioSource* now = MakeSource(MakeTone(440, 2.f, 2, 0.5f, kRate, 0));
  AudioSource* s = MakeSource(MakeTone(440, 2.f, 2, 0.5f, kRate, 1));
  // Both calls come from a frame hook, as game code makes them.
  auto* starter = Engine::GameObject::Create("starter")->AddComponent<CallOnFrame>();
  starter->call = [&] {
    now->Play();
    s->PlayDelayed(0.25f);
  };
  // The hook just counts in this first frame. Its output is taken out and dropped, so the capture
  // looked at later begins with the frame in which both sources are started.
  host.Step();
  AudioDevice::TakeCaptured();
  host.Step();
  EXPECT_TRUE(s->isPlaying());  // waiting counts as playing
  EXPECT_EQ(s->time(), 0.f);
  host.Step(29);  // half a second at 60 Hz
  auto out = AudioDevice::TakeCaptured();
  // Together with the step before, 30 frames of 1/60 s have passed: 24000 sound frames of two
  // floats each.
  ASSERT_EQ(out.size(), size_t(kRate) / 2 * 2);
  auto firstSound = [&](int channel) {
    // Counts in sound frames and skips values too small to hear. For a channel that stays silent
    // the result is the length of the capture.
    size_t f = 0;
    while (f < out.size() / 2 && std::abs(out[f * 2 + channel]) < 1e-4f) ++f;
    return f;
  };
  // The start falls on the first frame at or after the delay.
  EXPECT_GE(firstSound(1) - firstSound(0), size_t(kRate / 4));
  // A quarter second is 12000 sound frames and a host frame is 800, so the gap lies between 12000
  // and 12800.
  EXPECT_LE(firstSound(1) - firstSound(0), size_t(kRate / 4 + kRate / 60));
  // Of the half second that has passed, half was spent waiting. The waiting time does not move the
  // cursor.
  EXPECT_NEAR(s->time(), 0.25f, 1.f / 60 + 0.005f);
  now->Stop();

  // A pause during the delay holds it.
  s->PlayDelayed(0.1f);
  host.Step(2);
  s->Pause();
  EXPECT_FALSE(s->isPlaying());
  // The delay is six host frames, of which two have passed. Thirty more would be far too many if
  // the pause did not hold the delay.
  host.Step(30);
  // Drops what was captured up to here, so that the next check covers just the frames after the
  // pause.
  AudioDevice::TakeCaptured();
  s->UnPause();
  // This makes five of the six frames, so it must still be silent. The six steps that follow carry
  // it over the start.
  host.Step(3);
  EXPECT_LT(Peak(AudioDevice::TakeCaptured()), 1e-6f);
  host.Step(6);
  EXPECT_GT(Rms(AudioDevice::TakeCaptured(), 1), 0.05f);
}

TEST_F(AudioPlaybackTest, DisablingStopsAndPlayOnAwakePlaysOnEnable) {
  AudioSource* s = MakeSource(MakeTone(440, 2.f));
  s->Play();
  host.Step();
  s->SetEnabled(false);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_LT(Peak(Render(2400)), 1e-6f);
  // Set after the source was created, so it is the enabling below that acts on it.
  s->playOnAwake = true;
  s->SetEnabled(true);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_GT(Rms(Render(2400), 0), 0.1f);
}

TEST_F(AudioPlaybackTest, PlayClipAtPointPlaysOnceAndRemovesItsObject) {
  Engine::AudioSource::PlayClipAtPoint(MakeTone(440, 0.05f), {3, 0, 0});
  host.Step();
  auto* go = Engine::GameObject::Find("One shot audio");
  ASSERT_NE(go, nullptr);
  // The reference can be asked whether the object still exists after its removal, when the plain
  // pointer must not be used.
  Engine::Ref<Engine::GameObject> ref(go);
  // 4800 frames are twice the length of the clip, so it has ended by the time the host steps
  // again. The levels are compared over the first 2400, where it sounds.
  auto out = Render(4800);
  EXPECT_GT(Rms(out, 1, 0, 2400), Rms(out, 0, 0, 2400));  // at the right
  host.Step(2);
  EXPECT_FALSE(ref.IsAlive());
}

TEST(AudioDeviceOptionsTest, EnvironmentNamesTheOutput) {
  struct Case {
    const char* value;
    Engine::AudioDeviceOptions::Kind kind;
    std::string name;
    bool renderEachFrame;
  } cases[] = {
      {"", Engine::AudioDeviceOptions::Kind::Default, "", false},
      {"loopback", Engine::AudioDeviceOptions::Kind::Loopback, "", true},
      {"none", Engine::AudioDeviceOptions::Kind::None, "", false},
      {"USB Headset", Engine::AudioDeviceOptions::Kind::Default, "USB Headset", false},
  };
  const char* before = std::getenv("ORV_AUDIO_DEVICE");
  // Copied at once, because changing the variable may invalidate the text that getenv returned.
  const std::string saved = before ? before : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    setenv("ORV_AUDIO_DEVICE", c.value, 1);
    const auto o = Engine::AudioDeviceOptions::FromEnvironment();
    EXPECT_EQ(o.kind, c.kind);
    EXPECT_EQ(o.deviceName, c.name);
    EXPECT_EQ(o.renderEachFrame, c.renderEachFrame);
  }
  // A variable that was not set is removed again rather than left empty, so the two states stay
  // distinct for later tests.
  if (before) setenv("ORV_AUDIO_DEVICE", saved.c_str(), 1);
  else unsetenv("ORV_AUDIO_DEVICE");
}

TEST(AudioLazyOpenTest, FirstSourceOpensTheDefaultOutputWhichKeepsTimeWithTheFrames) {
  Engine::TestHost host;
  Engine::AudioDeviceOptions o;
  o.kind = Engine::AudioDeviceOptions::Kind::Loopback;
  o.renderEachFrame = true;
  AudioDevice::SetDefaultOptions(o);
  // The test means nothing if an earlier one left the device open, so it stops here in that case.
  ASSERT_FALSE(AudioDevice::isOpen());
  // Adding the component is enough to open the device; there is no clip and no play yet.
  auto* s = Engine::GameObject::Create("source")->AddComponent<AudioSource>();
  EXPECT_TRUE(AudioDevice::isLoopback());
  s->SetClip(MakeTone(440, 0.5f));
  s->Play();
  host.Step(15);
  EXPECT_TRUE(s->isPlaying());
  // 15 frames at 60 Hz are a quarter second, give or take one frame.
  EXPECT_NEAR(s->time(), 0.25f, 1.f / 60 + 1e-3f);
  // With these, 31 frames have passed, about 0.517 s and so just beyond the half-second clip.
  host.Step(16);
  EXPECT_FALSE(s->isPlaying());  // half a second of frames has played it out
  EXPECT_TRUE(AudioDevice::TakeCaptured().empty());  // nothing kept without captureSeconds
  // The device closes on the quit event, without a call to Close.
  Engine::Application::quitting().Raise();
  EXPECT_FALSE(AudioDevice::isOpen());
  // The default options outlive the test, so the ones from the environment are put back.
  AudioDevice::SetDefaultOptions(Engine::AudioDeviceOptions::FromEnvironment());
}

TEST(AudioNoDeviceTest, WithoutAnOutputEverythingIsSilentAndLoggedOnce) {
  Engine::TestHost host;
  // Has to exist before the device is tried, or the message would be missed.
  LogLines log;
  Engine::AudioDeviceOptions o;
  o.deviceName = "no such output device";
  // A named output that does not exist is an error; the device does not switch to another one.
  EXPECT_FALSE(AudioDevice::Open(o));
  EXPECT_FALSE(AudioDevice::isOpen());
  auto* go = Engine::GameObject::Create("source");
  auto* s = go->AddComponent<AudioSource>();
  s->SetClip(MakeTone(440, 1.f));
  s->Play();
  host.Step(3);
  EXPECT_FALSE(s->isPlaying());
  s->PlayDelayed(0.1f);
  EXPECT_FALSE(s->isPlaying());
  // The spectrum keeps its default length of 64 even with no device behind it.
  EXPECT_TRUE(s->GetSpectrumData() == std::vector<float>(64, 0.f));
  EXPECT_TRUE(AudioDevice::Render(256).empty());
  auto stream = std::make_shared<TestStream>(2);
  stream->Push(std::vector<float>(2000, 0.5f));
  auto* streamed = go->AddComponent<AudioSource>();
  streamed->SetStream(stream);
  streamed->Play();
  host.Step(3);
  EXPECT_FALSE(streamed->hasAudioClock());
  // The stream is left untouched. With no audio clock and no frames read, nothing here can be used
  // to keep time by.
  EXPECT_EQ(stream->framesRead(), 0);
  // The failed opening, two sources and three attempts to play share one line in the log.
  EXPECT_EQ(log.Count("Audio: no output device, running silent"), 1);
  AudioDevice::Close();
}

}  // namespace
