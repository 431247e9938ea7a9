// The engine's video player component: prepare, play on the engine's clock, pause, seek, loop,
// its events, planes and sound, and how it reports bad input (error event plus an error log line).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "engine/Log.hpp"
#include "engine/Object.hpp"
#include "engine/TestHost.hpp"
#include "test_video_media.hpp"

using Engine::LogType;
using Engine::VideoClip;
using Engine::VideoPlayer;
using Engine::VideoSource;
using namespace OrvantaVideoTest;

namespace {

// One update at 60 a second. The test clip runs at 24 frames a second, so a frame stays due for
// 2.5 updates on average and normal playback has no reason to skip one.
constexpr float kDt60 = 1.f / 60.f;

// Counts a player's events and remembers the order of the frames it reported.
struct Recorder {
  int prepared = 0, started = 0, loops = 0, seeks = 0, dropped = 0;
  std::vector<std::int64_t> frames;
  std::vector<std::string> errors;
  Engine::Subscriptions subs;
  // The handlers capture this, so a Recorder must stay where it was built and not be copied or
  // moved. Build it before the player is prepared or played, or the early events are missed.
  explicit Recorder(VideoPlayer& p) {
    subs.Add(p.prepareCompleted, [this] { ++prepared; });
    subs.Add(p.started, [this] { ++started; });
    subs.Add(p.loopPointReached, [this] { ++loops; });
    subs.Add(p.seekCompleted, [this] { ++seeks; });
    subs.Add(p.frameDropped, [this] { ++dropped; });
    subs.Add(p.frameReady, [this](std::int64_t f) { frames.push_back(f); });
    subs.Add(p.errorReceived, [this](const std::string& m) { errors.push_back(m); });
  }
};

// Error lines of the engine log while it lives.
struct LogWatch {
  std::vector<std::string> errors;
  // Kept because the log event belongs to the engine and lives longer than the watch.
  Engine::EventToken token;
  LogWatch() {
    token = Engine::Debug::logMessageReceived().Subscribe(
        [this](const std::string& m, const std::string&, LogType t) {
          // Warnings and plain lines are left out, so a test can demand an exact number of errors.
          if (t == LogType::Error) errors.push_back(m);
        });
  }
  // Without this the log would go on calling a handler whose captured object is gone.
  ~LogWatch() { Engine::Debug::logMessageReceived().Unsubscribe(token); }
};

// Gives each test the small plain clip and puts the player's static settings back afterwards.
// Those settings are shared by the whole process, so a value left behind would change the tests
// that run later.
class VideoPlayerTest : public testing::Test {
 protected:
  void SetUp() override {
    // Read before it is replaced; TearDown restores this value, and one test uses it to go back to
    // the engine's own limit.
    previousWait_ = VideoPlayer::DefaultFrameWaitLimit();
    VideoPlayer::SetDefaultFrameWaitLimit(kFrameWait);
    clip_ = MakeClip("plain.mp4", "--size 64x32");
  }
  void TearDown() override {
    // GoogleTest runs TearDown after a failed ASSERT too, so the restore belongs here and not at
    // the end of a test body. The size limit is reset for the same reason, although just one test
    // sets it.
    VideoPlayer::SetDefaultFrameWaitLimit(previousWait_);
    VideoPlayer::SetMaxVideoSize(0);
  }
  // Updates at a fixed step until cond holds or maxUpdates ran.
  static bool UpdateUntil(VideoPlayer& p, const std::function<bool()>& cond, int maxUpdates, float dt = kDt60) {
    for (int i = 0; i < maxUpdates; ++i) {
      // Checked before the update, so a condition that already holds costs no step and the player
      // stays exactly where it was.
      if (cond()) return true;
      p.Update(dt);
    }
    // Looks once more, because the last permitted update may be the one that fulfilled the
    // condition.
    return cond();
  }
  std::string clip_;
  // A placeholder until SetUp stores the real limit.
  double previousWait_ = 0.1;
};

}  // namespace

TEST_F(VideoPlayerTest, PrepareReportsTheClipAndAnEmptyPosition) {
  VideoPlayer p;
  p.source = VideoSource::Url;
  p.url = clip_;
  Recorder rec(p);
  EXPECT_FALSE(p.isPrepared());
  // There are no textures before the size of the video is known.
  EXPECT_EQ(p.planes().y, nullptr);
  ASSERT_TRUE(PrepareAndWait(p));
  EXPECT_EQ(rec.prepared, 1);
  EXPECT_EQ(p.width(), 64);
  EXPECT_EQ(p.height(), 32);
  EXPECT_EQ(p.frameCount(), 24u);
  EXPECT_NEAR(p.frameRate(), 24.0, 1e-6);
  EXPECT_NEAR(p.length(), 1.0, 1e-3);
  // -1 means that no frame has been shown yet; preparing alone does not show frame 0.
  EXPECT_EQ(p.frame(), -1);
  EXPECT_FALSE(p.isPlaying());
  const Engine::VideoPlaneTextures& planes = p.planes();
  ASSERT_NE(planes.y, nullptr);
  ASSERT_NE(planes.u, nullptr);
  ASSERT_NE(planes.v, nullptr);
  // This clip has separate chroma planes, so the interleaved one stays empty. Chroma has half the
  // size in both directions: 64x32 luma gives 32x16 for u and v.
  EXPECT_EQ(planes.uv, nullptr);
  EXPECT_EQ(planes.y->width(), 64);
  EXPECT_EQ(planes.y->height(), 32);
  EXPECT_EQ(planes.y->format(), Engine::TextureFormat::R8);
  EXPECT_EQ(planes.u->width(), 32);
  EXPECT_EQ(planes.v->height(), 16);
  // Preparing the same source again is a no-op.
  p.Prepare();
  // Gives a wrongly repeated preparation a few updates in which to raise its event.
  for (int i = 0; i < 5; ++i) p.Update(kDt60);
  EXPECT_EQ(rec.prepared, 1);
  EXPECT_TRUE(rec.errors.empty());
}

TEST_F(VideoPlayerTest, PlaysToTheEndOnTheEngineClockAndStops) {
  VideoPlayer p;
  p.clip = VideoClip::FromFile(clip_);
  EXPECT_EQ(p.clip->width(), 64);
  EXPECT_EQ(p.clip->frameCount(), 24u);
  Recorder rec(p);
  p.Play();  // prepares first
  EXPECT_TRUE(p.isPlaying());
  // Steps of zero let the preparation finish without moving the clock, so playback starts at the
  // beginning however many updates the wait takes.
  ASSERT_TRUE(Eventually([&] { return p.isPrepared(); }, [&] { p.Update(0); }));
  // 600 updates are ten seconds on the engine clock, far more than the one second clip needs. The
  // limit just keeps a stuck player from looping forever.
  ASSERT_TRUE(UpdateUntil(p, [&] { return rec.loops > 0; }, 600));
  EXPECT_EQ(rec.started, 1);
  EXPECT_EQ(rec.loops, 1);
  EXPECT_EQ(rec.dropped, 0);
  // At 60 updates a second every one of the 24 frames is shown once, in order.
  ASSERT_EQ(rec.frames.size(), 24u);
  for (size_t i = 0; i < rec.frames.size(); ++i) EXPECT_EQ(rec.frames[i], static_cast<std::int64_t>(i));
  EXPECT_EQ(p.frame(), 23);
  EXPECT_FALSE(p.isPlaying());
  // At the end the time is the length of the clip, not the start of the last frame, which would be
  // 23 / 24 = 0.958.
  EXPECT_NEAR(p.time(), 1.0, 1e-3);
  // The end is reported once.
  for (int i = 0; i < 60; ++i) p.Update(kDt60);
  EXPECT_EQ(rec.loops, 1);
  EXPECT_EQ(rec.frames.size(), 24u);
}

TEST_F(VideoPlayerTest, TheTextureFollowsTheFrameShown) {
  std::string bands = MakeTwoBandClip();
  VideoPlayer p;
  p.source = VideoSource::Url;
  p.url = bands;
  ASSERT_TRUE(PrepareAndWait(p));
  auto material = std::make_shared<Engine::Material>("Unlit/VideoYUV");
  p.targetMaterial = material;
  // Held as pointers so that the test can tell an update in place from a replaced texture, which
  // would leave materials pointing to the old object.
  const Engine::TexturePtr y = p.planes().y, u = p.planes().u, v = p.planes().v;
  // Taken before the first frame, so any growth later comes from uploading frame 0.
  const std::uint64_t revisions[] = {y->revision(), u->revision(), v->revision()};
  p.Play();
  // After preparation a single update is enough to show the first frame.
  p.Update(kDt60);
  ASSERT_EQ(p.frame(), 0);
  // The same texture objects, updated in place and marked changed.
  EXPECT_EQ(p.planes().y, y);
  EXPECT_EQ(p.planes().u, u);
  EXPECT_EQ(p.planes().v, v);
  EXPECT_GT(y->revision(), revisions[0]);
  EXPECT_GT(u->revision(), revisions[1]);
  EXPECT_GT(v->revision(), revisions[2]);
  // The target material has the planes under the shader's names.
  EXPECT_EQ(material->GetTexture("_YTex"), y);
  EXPECT_EQ(material->GetTexture("_UTex"), u);
  EXPECT_EQ(material->GetTexture("_VTex"), v);
  EXPECT_EQ(material->GetTexture("_UVTex"), nullptr);
  EXPECT_EQ(material->GetInt("_NV12"), 0);
  EXPECT_EQ(material->GetInt("_ColorSpace"), 0);
  // Read back as RGBA on the CPU: blue at the bottom, red at the top.
  Engine::Texture2D rgba;
  ASSERT_TRUE(p.planes().ReadRgba(rgba));
  // Row 0 is the bottom of the image. Both rows lie close to the edges, away from the border
  // between the bands, where chroma is blended. The bounds of 0.8 and 0.2 leave room for losses in
  // encoding and conversion.
  Engine::Color bottom = rgba.GetPixel(32, 2), top = rgba.GetPixel(32, 29);
  EXPECT_GT(bottom.b, 0.8f);
  EXPECT_LT(bottom.r, 0.2f);
  EXPECT_GT(top.r, 0.8f);
  EXPECT_LT(top.b, 0.2f);
}

TEST_F(VideoPlayerTest, ThePlanesFollowTheStreamsLayoutAndColourSpace) {
  struct Case {
    const char* name;
    const char* encode;  // ffmpeg output options for a red-over-blue clip
    bool nv12;
    // The number expected from the player and in the material's _ColorSpace: 0 for the raw video
    // without colour options, 2 for the full range JPEG case, 3 for full range BT.709.
    int colorSpace;
  };
  const Case cases[] = {
      {"bands-nv12.nut", "-c:v rawvideo -pix_fmt nv12", true, 0},
      {"bands-full601.mkv", "-c:v mjpeg -pix_fmt yuvj420p", false, 2},
      {"bands-full709.mkv",
       "-vf scale=out_range=full:out_color_matrix=bt709,format=yuv420p -c:v ffv1 -color_range pc -colorspace bt709",
       false, 3},
  };
  VideoPlayer p;  // one player for both: its textures change format with the medium
  p.source = VideoSource::Url;
  auto material = std::make_shared<Engine::Material>("Unlit/VideoYUV");
  p.targetMaterial = material;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    p.url = MediaPath(c.name);
    // Stacks two 64x16 colours into one 64x32 picture, red above blue. Half a second at 24 frames
    // a second makes 12 frames, though only the first is looked at.
    ASSERT_TRUE(RunShell("ffmpeg -nostdin -y -f lavfi -i 'color=c=red:s=64x16:r=24:d=0.5[a];color=c=blue:s=64x16:r=24:"
                         "d=0.5[b];[a][b]vstack' " + std::string(c.encode) + " '" + p.url + "'"));
    ASSERT_TRUE(PrepareAndWait(p));
    // Shows a frame without playing: after preparation the frame is still -1 and the planes hold
    // no picture to read back.
    p.SetFrame(0);
    ASSERT_TRUE(UpdateUntil(p, [&] { return p.frame() == 0; }, 10));
    const Engine::VideoPlaneTextures& planes = p.planes();
    EXPECT_EQ(planes.nv12(), c.nv12);
    EXPECT_EQ(static_cast<int>(planes.colorSpace), c.colorSpace);
    EXPECT_EQ(material->GetInt("_NV12"), c.nv12 ? 1 : 0);
    EXPECT_EQ(material->GetInt("_ColorSpace"), c.colorSpace);
    EXPECT_EQ(material->GetTexture("_YTex"), planes.y);
    if (c.nv12) {
      // With NV12 one two-channel texture replaces u and v. It has 32x16 texels, each holding both
      // chroma values.
      ASSERT_NE(planes.uv, nullptr);
      EXPECT_EQ(planes.u, nullptr);
      EXPECT_EQ(planes.uv->format(), Engine::TextureFormat::RG8);
      EXPECT_EQ(planes.uv->width(), 32);
      EXPECT_EQ(planes.uv->height(), 16);
      EXPECT_EQ(material->GetTexture("_UVTex"), planes.uv);
    } else {
      ASSERT_NE(planes.u, nullptr);
      // The first case left an interleaved plane behind in the same player; it must be gone once a
      // planar medium is loaded, or nv12() would report the wrong layout.
      EXPECT_EQ(planes.uv, nullptr);
      EXPECT_EQ(material->GetTexture("_UTex"), planes.u);
      EXPECT_EQ(material->GetTexture("_VTex"), planes.v);
    }
    Engine::Texture2D rgba;
    ASSERT_TRUE(planes.ReadRgba(rgba));
    // The bands are 16 rows high, so rows 2 and 29 are well inside the blue and the red one. A
    // wrong matrix, range or plane order would shift these colours.
    Engine::Color bottom = rgba.GetPixel(32, 2), top = rgba.GetPixel(32, 29);
    EXPECT_GT(bottom.b, 0.8f);
    EXPECT_LT(bottom.r, 0.2f);
    EXPECT_GT(top.r, 0.8f);
    EXPECT_LT(top.b, 0.2f);
    // Releases the medium so that the next case prepares from a stopped player.
    p.Stop();
  }
}

TEST_F(VideoPlayerTest, PauseStopsTheFramesAndPlayGoesOn) {
  VideoPlayer p;
  p.source = VideoSource::Url;
  p.url = clip_;
  Recorder rec(p);
  ASSERT_TRUE(PrepareAndWait(p));
  p.Play();
  ASSERT_TRUE(UpdateUntil(p, [&] { return p.frame() >= 5; }, 100));
  p.Pause();
  EXPECT_FALSE(p.isPlaying());
  EXPECT_TRUE(p.isPaused());
  const std::int64_t held = p.frame();
  const double heldTime = p.time();
  // 120 updates are two seconds, longer than the whole clip, so a clock that still ran would
  // surely show.
  for (int i = 0; i < 120; ++i) p.Update(kDt60);
  EXPECT_EQ(p.frame(), held);
  // Compared exactly: a paused clock may not drift even by a rounding error.
  EXPECT_EQ(p.time(), heldTime);
  p.Play();
  ASSERT_TRUE(UpdateUntil(p, [&] { return p.frame() > held; }, 10));
  // The time spent paused is not caught up. If it were, the player would jump ahead instead of
  // going on with the next frame.
  EXPECT_EQ(p.frame(), held + 1);
  // Resuming raises started again, in addition to the first Play.
  EXPECT_EQ(rec.started, 2);
}

TEST_F(VideoPlayerTest, SettingTheFrameSeeksThereAndReportsIt) {
  VideoPlayer p;
  p.source = VideoSource::Url;
  p.url = clip_;
  Recorder rec(p);
  ASSERT_TRUE(PrepareAndWait(p));
  p.SetFrame(15);
  // The player is not playing here; one update is enough to carry out the seek and show its frame.
  p.Update(kDt60);
  EXPECT_EQ(rec.seeks, 1);
  EXPECT_EQ(p.frame(), 15);
  // Just the target is reported. Frames the decoder may pass on its way there must not reach the
  // event.
  EXPECT_EQ(rec.frames, (std::vector<std::int64_t>{15}));
  p.SetTime(0.5);  // frame 12
  p.Update(kDt60);
  EXPECT_EQ(rec.seeks, 2);
  EXPECT_EQ(p.frame(), 12);
  // Out of range targets are held to the clip.
  p.SetFrame(1000);
  p.Update(kDt60);
  // Frames count from 0, so the last of the 24 is 23.
  EXPECT_EQ(p.frame(), 23);
  p.Play();
  // The last frame lasts 1/24 s, or 2.5 updates, so the end must come well within 30.
  ASSERT_TRUE(UpdateUntil(p, [&] { return rec.loops > 0; }, 30));
  EXPECT_EQ(rec.frames.back(), 23);
}

TEST_F(VideoPlayerTest, LoopingRaisesTheLoopPointEveryLapAndKeepsPlaying) {
  VideoPlayer p;
  p.source = VideoSource::Url;
  p.url = clip_;
  p.isLooping = true;
  Recorder rec(p);
  p.Play();
  ASSERT_TRUE(Eventually([&] { return p.isPrepared(); }, [&] { p.Update(0); }));
  // Four seconds of clock for three laps of one second. Stopping at exactly three loop points
  // matters for the frame count below.
  ASSERT_TRUE(UpdateUntil(p, [&] { return rec.loops == 3; }, 60 * 4));
  EXPECT_TRUE(p.isPlaying());
  // 3 * 24 + 1 = 73: the update that raises the third loop point also shows frame 0 of the next
  // lap, so no update is lost at the turn.
  EXPECT_EQ(rec.frames.size(), 24u * 3 + 1);  // three laps and the first frame of the fourth
  EXPECT_EQ(rec.frames.back(), 0);
  // A new lap is not a new start.
  EXPECT_EQ(rec.started, 1);
}

TEST_F(VideoPlayerTest, SkippedFramesRaiseFrameDropped) {
  VideoPlayer p;
  p.source = VideoSource::Url;
  p.url = clip_;
  p.playbackSpeed = 2.f;
  Recorder rec(p);
  p.Play();
  ASSERT_TRUE(Eventually([&] { return p.isPrepared(); }, [&] { p.Update(0); }));
  // A step of 1/24 s at double speed moves two frames per update. Showing 0, 2, 4 up to 22 and
  // then the final 23 skips the odd frames 1 to 21, which are 11.
  ASSERT_TRUE(UpdateUntil(p, [&] { return rec.loops > 0; }, 500, 1.f / 24.f));
  EXPECT_EQ(rec.dropped, 11);
  // Each frame is either shown or dropped, so the two counts must add up to the clip.
  EXPECT_EQ(rec.frames.size() + rec.dropped, 24u);

  // Without skipping, every frame is shown.
  VideoPlayer q;
  q.source = VideoSource::Url;
  q.url = clip_;
  q.playbackSpeed = 2.f;
  q.skipOnDrop = false;
  Recorder qrec(q);
  q.Play();
  ASSERT_TRUE(Eventually([&] { return q.isPrepared(); }, [&] { q.Update(0); }));
  // The position wants to move two frames per update here as well, but with skipOnDrop off the
  // player has to go through the frames one by one.
  ASSERT_TRUE(UpdateUntil(q, [&] { return qrec.loops > 0; }, 500, 1.f / 24.f));
  EXPECT_EQ(qrec.dropped, 0);
  EXPECT_EQ(qrec.frames.size(), 24u);
}

TEST_F(VideoPlayerTest, BadSourcesRaiseOneErrorAndLogIt) {
  std::string tone = MediaPath("tone.m4a");
  // A file with sound alone: it opens as a medium but has no picture to play.
  RunShell("ffmpeg -nostdin -y -f lavfi -i sine=duration=0.3 '" + tone + "'");
  struct Case {
    std::string name;
    VideoSource source;
    std::string url;
    std::string expected;  // in the error event and the log line
  };
  // The corrupt file is one byte value repeated 3000 times, so it has no container structure. The
  // "no clip" case leaves the player's clip unset, and its empty url is not used.
  const std::vector<Case> cases = {
      {"missing file", VideoSource::Url, MediaPath("missing.mp4"), "cannot open"},
      {"corrupt file", VideoSource::Url, WriteBytes("corrupt.mp4", std::string(3000, '\x17')), "cannot open"},
      {"no video stream", VideoSource::Url, tone, "unsupported"},
      {"other scheme", VideoSource::Url, "rtsp://127.0.0.1/live", "only http, https and local files"},
      {"no clip", VideoSource::VideoClip, "", "no clip"},
      {"no url", VideoSource::Url, "", "no URL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new player, recorder and log watch for each case, so that the counts start at zero and no
    // error is carried over.
    VideoPlayer p;
    p.source = c.source;
    p.url = c.url;
    Recorder rec(p);
    LogWatch log;
    p.Play();
    ASSERT_TRUE(Eventually([&] { return !rec.errors.empty(); }, [&] { p.Update(kDt60); }));
    // An error raised again on later updates would show up here.
    for (int i = 0; i < 10; ++i) p.Update(kDt60);
    ASSERT_EQ(rec.errors.size(), 1u);
    EXPECT_NE(rec.errors[0].find(c.expected), std::string::npos) << rec.errors[0];
    ASSERT_EQ(log.errors.size(), 1u);
    // The event and the log carry the same text, so either one is enough to find the cause.
    EXPECT_EQ(log.errors[0], rec.errors[0]);
    EXPECT_FALSE(p.isPrepared());
    // Play() sets the playing state before the source is known to be good; the failure has to take
    // it back.
    EXPECT_FALSE(p.isPlaying());
    EXPECT_EQ(rec.prepared, 0);
    EXPECT_EQ(p.frame(), -1);
  }
}

TEST_F(VideoPlayerTest, AVideoLargerThanTheDeviceTextureIsLoggedAsUnsupported) {
  // The clip is 64x32: its height would fit within 48, its width does not, so one side that is too
  // large is enough to refuse it.
  VideoPlayer::SetMaxVideoSize(48);
  VideoPlayer p;
  p.source = VideoSource::Url;
  p.url = clip_;
  Recorder rec(p);
  LogWatch log;
  p.Prepare();
  ASSERT_TRUE(Eventually([&] { return !rec.errors.empty(); }, [&] { p.Update(kDt60); }));
  ASSERT_EQ(log.errors.size(), 1u);
  EXPECT_NE(log.errors[0].find("unsupported"), std::string::npos) << log.errors[0];
  // Once the device allows it, preparing again succeeds.
  VideoPlayer::SetMaxVideoSize(0);
  // A limit of 0 lifts the restriction. The same player and url now succeed, so an earlier failure
  // must not be remembered.
  EXPECT_TRUE(PrepareAndWait(p));
  EXPECT_EQ(p.width(), 64);
}

TEST_F(VideoPlayerTest, ChangingTheSourceStopsThePlayerAndStopReleasesIt) {
  std::string other = MakeClip("other.mp4", "--size 96x48");
  VideoPlayer p;
  p.source = VideoSource::Url;
  p.url = clip_;
  Recorder rec(p);
  p.Play();
  ASSERT_TRUE(Eventually([&] { return p.isPrepared(); }, [&] { p.Update(0); }));
  ASSERT_TRUE(UpdateUntil(p, [&] { return p.frame() >= 3; }, 60));
  p.url = other;
  // The new url takes effect with the next update, which drops the old medium and its position but
  // does not prepare the new one by itself.
  p.Update(kDt60);
  EXPECT_FALSE(p.isPrepared());
  EXPECT_FALSE(p.isPlaying());
  EXPECT_EQ(p.frame(), -1);
  ASSERT_TRUE(PrepareAndWait(p));
  EXPECT_EQ(p.width(), 96);
  EXPECT_EQ(p.planes().y->width(), 96);
  // The planes are sized anew for the second clip: 96 wide for luma, 48 for chroma.
  EXPECT_EQ(p.planes().u->width(), 48);
  p.Stop();
  EXPECT_FALSE(p.isPrepared());
  EXPECT_EQ(p.frame(), -1);
  EXPECT_EQ(p.time(), 0);
  // Stop releases the medium but leaves the textures, so whatever displays them still has
  // something to draw.
  EXPECT_NE(p.planes().y, nullptr);
  EXPECT_EQ(rec.prepared, 2);
  EXPECT_TRUE(rec.errors.empty());
}

TEST_F(VideoPlayerTest, AudioIsScaledByTheDirectVolumeAndMute) {
  VideoPlayer p;
  p.source = VideoSource::Url;
  p.url = MakeClip("audio.mp4", "--size 64x32 --audio");
  ASSERT_TRUE(PrepareAndWait(p));
  ASSERT_EQ(p.audioTrackCount(), 1);
  EXPECT_EQ(p.GetAudioChannelCount(0), 2);
  EXPECT_EQ(p.GetAudioSampleRate(0), 48000u);
  p.Play();
  // The loudest sample in four blocks of up to 512 stereo frames. ReadAudio returns frames, not
  // samples, hence n * 2; a block with no data adds nothing to the peak.
  auto peak = [&] {
    std::vector<float> buf(512 * 2);
    float m = 0;
    for (int i = 0; i < 4; ++i) {
      p.Update(kDt60);
      int n = p.ReadAudio(buf.data(), 512);
      for (int s = 0; s < n * 2; ++s) m = std::max(m, std::fabs(buf[s]));
    }
    return m;
  };
  float full = peak();
  ASSERT_GT(full, 0.05f);
  p.SetDirectAudioVolume(0, 0.25f);
  float quarter = peak();
  // Tells a lowered volume from silence or an empty read, which would also pass the upper bound.
  EXPECT_GT(quarter, 0.f);
  // 0.3 instead of 0.25, because the two peaks come from different parts of the sound.
  EXPECT_LT(quarter, full * 0.3f);
  p.SetDirectAudioMute(0, true);
  EXPECT_EQ(peak(), 0.f);
  EXPECT_TRUE(p.GetDirectAudioMute(0));
  // Muting leaves the volume as it was set, so unmuting can return to it.
  EXPECT_FLOAT_EQ(p.GetDirectAudioVolume(0), 0.25f);
}

TEST_F(VideoPlayerTest, TheAudioStreamOutlivesThePlayerForItsReader) {
  Engine::TestHost host(60.0);
  Engine::GameObject* go = Engine::GameObject::Create("Video");
  auto* p = go->AddComponent<VideoPlayer>();
  p->source = VideoSource::Url;
  p->url = MakeClip("audio.mp4", "--size 64x32 --audio");
  p->SetDirectAudioVolume(0, 0.5f);
  p->Play();
  ASSERT_TRUE(Eventually([&] { return p->isPrepared(); }, [&] { host.Step(); }));
  Engine::AudioStreamPtr stream = p->audioStream();
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stream->channels(), 2);
  EXPECT_EQ(stream->sampleRate(), 48000);

  // An audio thread that holds only the stream reads until it has ended and is drained.
  std::atomic<long> framesRead{0};
  std::atomic<float> peak{0};
  // The stream is captured by value, so the thread shares ownership and keeps it alive without the
  // player. The two counters are captured by reference and must outlive the thread, which the join
  // below ensures.
  std::thread reader([stream, &framesRead, &peak] {
    std::vector<float> buf(256 * 2);
    for (;;) {
      const int n = stream->Read(buf.data(), 256);
      // Load and store are separate steps, which is enough because this thread is the only writer.
      for (int i = 0; i < n * 2; ++i) peak = std::max(peak.load(), std::fabs(buf[i]));
      framesRead += n;
      // An empty read alone may just mean that the player has not delivered more yet, so both
      // conditions are needed to leave.
      if (n == 0 && stream->ended()) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  // EXPECT and not ASSERT: returning early would destroy a thread that is still joinable, which
  // ends the process. 4800 frames are a tenth of a second at 48000.
  EXPECT_TRUE(Eventually([&] { return framesRead > 4800; }, [&] { host.Step(); }));
  Engine::Object::Destroy(go);
  host.Step();  // the player is gone now; the reader goes on with the stream alone
  // Returns only if destroying the player marks the stream as ended; otherwise the reader would
  // loop on empty reads.
  reader.join();
  EXPECT_TRUE(stream->ended());
  std::vector<float> buf(64 * 2);
  EXPECT_EQ(stream->Read(buf.data(), 64), 0);
  // The direct volume was applied to what the reader got: the clip's tone peaks at 0.088 in each
  // channel (an eighth of full scale, spread over two).
  EXPECT_NEAR(peak.load(), 0.5f * 0.088f, 0.01f);
}

TEST_F(VideoPlayerTest, UpdateNeverWaitsForTheDecoderByDefault) {
  VideoPlayer::SetDefaultFrameWaitLimit(previousWait_);  // the engine's own default
  // The server holds back part of the file until OpenGate, so playback starts and then runs dry.
  MediaServer server(ReadBytes(MakeClip("gated.mp4", "--size 160x80 --gop 6")));
  VideoPlayer p;
  p.source = VideoSource::Url;
  p.url = server.Url("/gated.mp4");
  Recorder rec(p);
  ASSERT_TRUE(PrepareAndWait(p));
  p.Play();
  // Shows what arrives until the data stops coming.
  int unchanged = 0;
  // Twenty updates in a row without a new frame cover a third of a second of clock, much longer
  // than the 1/24 s a frame lasts. The sleep gives the server and the decoder real time to work.
  for (int i = 0; i < 5000 && unchanged < 20; ++i) {
    const size_t before = rec.frames.size();
    p.Update(kDt60);
    unchanged = rec.frames.size() == before ? unchanged + 1 : 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(unchanged, 20);
  const std::int64_t shown = p.frame();
  // The stall has to come before the last frame, or the updates below would have nothing to wait
  // for.
  ASSERT_LT(shown, 23);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 50; ++i) p.Update(kDt60);
  // 2.5 s for 50 updates is 50 ms each; a wait of 0.1 s in each of them would take 5 s.
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 2.5);
  EXPECT_EQ(p.frame(), shown);
  // Running out of data is not a pause or an end: the player stays ready to go on.
  EXPECT_TRUE(p.isPlaying());
  server.OpenGate();
  ASSERT_TRUE(Eventually([&] { return rec.loops > 0; }, [&] { p.Update(kDt60); }));
  // The stalled updates alone make up more than a second of clock, yet no frame is lost. The
  // playing time therefore stands still while no data arrives.
  ASSERT_EQ(rec.frames.size(), 24u);
  for (size_t i = 0; i < rec.frames.size(); ++i) EXPECT_EQ(rec.frames[i], static_cast<std::int64_t>(i));
  EXPECT_EQ(rec.dropped, 0);
}

TEST_F(VideoPlayerTest, AsAComponentItPlaysOnTheEngineFrameLoop) {
  Engine::TestHost host(60.0);
  Engine::GameObject* go = Engine::GameObject::Create("Video");
  auto* p = go->AddComponent<VideoPlayer>();
  p->source = VideoSource::Url;
  p->url = clip_;
  p->playOnAwake = true;
  Recorder rec(*p);
  // Nothing here calls Play or Update; playOnAwake and the steps of the host do it.
  ASSERT_TRUE(Eventually([&] { return p->isPrepared(); }, [&] { host.Step(); }));
  ASSERT_TRUE(host.StepUntil([&] { return rec.loops > 0; }, 600));
  EXPECT_EQ(rec.frames.size(), 24u);
  EXPECT_EQ(rec.started, 1);
  // Disabling the component stops and releases the medium.
  p->SetEnabled(false);
  EXPECT_FALSE(p->isPrepared());
}

TEST_F(VideoPlayerTest, TheShippedDeviceTestClipsAreSmallAndPlayable) {
  struct Case {
    const char* file;
    int width, height;
  };
  const Case cases[] = {{"videotest_4k.mp4", 3840, 1920},
                        {"videotest_3k.mp4", 2880, 1440},
                        {"videotest_1080p.mp4", 1920, 1080},
                        {"videotest_720p.mp4", 1280, 720}};
  const fs::path dir = fs::path(ORV_SOURCE_DIR) / "assets" / "videotest";
  std::uintmax_t total = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path path = dir / c.file;
    // Must stop the test here, since file_size throws for a file that does not exist.
    ASSERT_TRUE(fs::exists(path));
    total += fs::file_size(path);
    auto clip = VideoClip::FromFile(path.string());
    EXPECT_EQ(clip->width(), c.width);
    EXPECT_EQ(clip->height(), c.height);
    EXPECT_EQ(clip->frameCount(), 24u);  // enough for the test's end margin of 7 frames
    EXPECT_EQ(clip->name, fs::path(c.file).stem().string());
  }
  // Two MiB for the four clips together, which keeps the assets small.
  EXPECT_LT(total, 2u * 1024 * 1024);

  // The smallest one plays through on the engine clock.
  VideoPlayer p;
  // Played from the shipped file itself, so its encoding is tested and not just its header.
  p.clip = VideoClip::FromFile((dir / "videotest_720p.mp4").string());
  Recorder rec(p);
  p.Play();
  ASSERT_TRUE(Eventually([&] { return p.isPrepared(); }, [&] { p.Update(0); }));
  ASSERT_TRUE(UpdateUntil(p, [&] { return rec.loops > 0; }, 600));
  EXPECT_EQ(rec.frames.size(), 24u);
  EXPECT_TRUE(rec.errors.empty());
}
