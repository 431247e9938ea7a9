// Media sources: the quality chosen per kind of medium, file names, url structs as cache keys.
#include "content/EnumName.hpp"
#include "content/HotspotData.hpp"
#include "content/MediaQualityHelperService.hpp"
#include "content/MediaSourceData.hpp"
#include "engine/Application.hpp"
#include "tests/content/ContentTestSupport.hpp"

#include <gtest/gtest.h>

#include <unordered_set>
#include <utility>
#include <vector>

namespace Orvanta {
namespace {

using Q = MediaQualityType;
using OrvantaTest::LogCapture;

// A medium with the given qualities; a quality listed with "" has an empty URL.
MediaSourceData Medium(MediaSourceType type, std::vector<std::pair<Q, std::string>> urls, int id = 7) {
  // The default id 7 matters: the video test searches the log for "sourceId=7".
  MediaSourceData source(id, type, "clip.mp4", MediaViewType::sphere, MediaStereoType::none);
  for (auto& [quality, url] : urls) source.urls.insert_or_assign(quality, url.empty() ? url : url + EnumName(quality));
  return source;
}
// The shared base is completed by Medium, which adds the quality's name.
std::vector<std::pair<Q, std::string>> Offered(std::initializer_list<Q> qualities) {
  std::vector<std::pair<Q, std::string>> urls;
  for (Q q : qualities) urls.emplace_back(q, "https://cdn.example/");
  return urls;
}

// The texture limit lives in the application's shared profile. It is saved before and restored
// after each test that uses this fixture, so a small limit set here can't change the results of
// later tests.
class DeviceTexture : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = Engine::Application::profile().maxTextureSize; }
  void TearDown() override { Engine::Application::profile().maxTextureSize = saved_; }
  int saved_ = 0;
};

struct ImageCase {
  std::vector<std::pair<Q, std::string>> urls;
  Q wanted;
  int maxTextureSize;
  Q expected;
};

TEST_F(DeviceTexture, ImageQualityFallsBackByItsTable) {
  // The texture limit changes the wanted quality before the fallback starts. With 2k and raw
  // offered, a 4K request gives 2k on a 2048 device, but raw on an 8192 device, where 4K itself is
  // looked for and missing. Smaller requests go up: HD takes full HD or 2k, and 3k takes 4k. Raw
  // is the answer even when the medium offers nothing.
  const std::vector<ImageCase> cases = {
      {Offered({Q::res2k, Q::raw}), Q::res4k, 2048, Q::res2k},  // 4K pictures need a 4096 texture
      {Offered({Q::res2k, Q::raw}), Q::res4k, 8192, Q::raw},
      {Offered({Q::res4k, Q::raw}), Q::res4k, 4096, Q::res4k},
      {Offered({Q::resFullHD}), Q::resHD, 8192, Q::resFullHD},
      {Offered({Q::res2k}), Q::resHD, 8192, Q::res2k},
      {Offered({Q::res4k}), Q::res3k, 8192, Q::res4k},
      {Offered({Q::raw}), Q::resFullHD, 8192, Q::raw},
      {Offered({Q::res2k}), Q::resFullHD, 8192, Q::res2k},
      {Offered({Q::resFullHD, Q::res2k}), Q::resFullHD, 8192, Q::resFullHD},
      // The fallback is picked by presence; a present quality without URL ends at raw.
      {{{Q::resFullHD, ""}, {Q::res2k, "https://cdn.example/"}, {Q::raw, "https://cdn.example/"}}, Q::resHD, 8192, Q::raw},
      {{}, Q::resFullHD, 8192, Q::raw},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // Must be set before GetQuality, which takes the limit from the profile.
    Engine::Application::profile().maxTextureSize = cases[i].maxTextureSize;
    const MediaSourceData image = Medium(MediaSourceType::image, cases[i].urls);
    EXPECT_EQ(MediaQualityHelperService::GetQuality(image, cases[i].wanted), cases[i].expected) << "case " << i;
  }
}

struct VideoCase {
  std::vector<std::pair<Q, std::string>> urls;
  Q wanted;
  Q expected;
  bool logsError;
};

TEST(MediaQuality, VideoQualityWalksDownThenUp) {
  // A lower quality wins over a higher one: with 4k and HD offered, a full HD request gives HD. If
  // nothing lower has a URL, the search goes up, so 4k alone still serves full HD. In the last two
  // cases the answer is raw although raw isn't offered, and the error log is the one sign that
  // nothing was found.
  const std::vector<VideoCase> cases = {
      {Offered({Q::res2k, Q::resHD}), Q::res4k, Q::res2k, false},
      {Offered({Q::raw}), Q::resFullHD, Q::raw, false},  // found walking up
      {Offered({Q::resHD}), Q::res4k, Q::resHD, false},  // the walk down reaches HD
      {Offered({Q::resOrigin, Q::res4k}), Q::resFullHD, Q::resOrigin, false},
      {Offered({Q::res4k, Q::resHD}), Q::resFullHD, Q::resHD, false},
      {Offered({Q::res4k}), Q::resFullHD, Q::res4k, false},
      {Offered({Q::res3k, Q::resFullHD}), Q::thumb, Q::res3k, false},  // outside the order: from raw down
      {Offered({Q::resFullHD}), Q::resFullHD, Q::resFullHD, false},
      {{{Q::resFullHD, ""}}, Q::resFullHD, Q::raw, true},
      {{}, Q::res4k, Q::raw, true},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // A new capture per case, because the count must not include the error of the case before; the
    // last two cases each expect exactly one.
    LogCapture log;
    const MediaSourceData video = Medium(MediaSourceType::video, cases[i].urls);
    EXPECT_EQ(MediaQualityHelperService::GetQuality(video, cases[i].wanted), cases[i].expected) << "case " << i;
    EXPECT_EQ(log.Count(Engine::LogType::Error, "No suitable quality found! sourceId=7"), cases[i].logsError ? 1 : 0)
        << "case " << i;
  }
}

TEST(MediaQuality, AudioUsesTheDeviceFormat) {
  // The mp3 expectations hold on a mobile platform, so the test stops here on another one instead
  // of failing line by line.
  ASSERT_TRUE(Engine::Application::isMobilePlatform());
  EXPECT_EQ(MediaQualityHelperService::deviceAudioQuality(), Q::typeMp3);
  EXPECT_EQ(MediaQualityHelperService::GetQuality_Audio(), Q::typeMp3);

  const MediaSourceData mp3 = Medium(MediaSourceType::audio, Offered({Q::typeMp3, Q::typeOgg}));
  const MediaSourceData ogg = Medium(MediaSourceType::audio, Offered({Q::typeOgg}));
  const MediaSourceData mp3WithoutUrl = Medium(MediaSourceType::audio, {{Q::typeMp3, ""}});
  // The wanted quality plays no part for audio: a 4K request still gives the device format. When
  // that format is missing the answer is raw, even if another audio format is offered. Presence is
  // enough here, so an mp3 entry without a URL is still chosen, unlike for video.
  EXPECT_EQ(MediaQualityHelperService::GetQuality(mp3, Q::res4k), Q::typeMp3);
  EXPECT_EQ(MediaQualityHelperService::GetQuality(ogg, Q::res4k), Q::raw);
  EXPECT_EQ(MediaQualityHelperService::GetQuality(mp3WithoutUrl, Q::res4k), Q::typeMp3);

  LogCapture log;
  const MediaSourceData image = Medium(MediaSourceType::image, Offered({Q::typeMp3}));
  // The kind of medium is checked before its formats: this image offers mp3 and still gets raw,
  // with one error logged.
  EXPECT_EQ(MediaQualityHelperService::GetQuality_Audio(&image), Q::raw);
  EXPECT_EQ(log.Count(Engine::LogType::Error, "GetQuality_Audio() sourceType is not audio!"), 1);
}

TEST(MediaQuality, OtherMediaAndHotspotTargets) {
  EXPECT_EQ(MediaQualityHelperService::GetQuality(Medium(MediaSourceType::other, Offered({Q::res4k})), Q::res4k), Q::raw);

  const std::vector<std::pair<HotspotType, Q>> targets = {
      {HotspotType::imageBox, Q::resFullHD}, {HotspotType::videoBox, Q::resHD}, {HotspotType::audio, Q::raw},
      {HotspotType::quiz, Q::raw},           {HotspotType::unspecified, Q::raw}};
  for (const auto& [kind, expected] : targets) {
    // The size and distance arguments are the same for the five kinds, so the kind alone makes the
    // difference.
    EXPECT_EQ(MediaQualityHelperService::GetTargetQuality_Hotspot(kind, 40, 40, 3.f), expected) << EnumName(kind);
  }

  // Audio formats and the thumbnail are passed over, and HD is taken rather than the larger 4k. A
  // list with nothing usable gives raw.
  EXPECT_EQ(MediaQualityHelperService::GetResQualityIntersect(std::vector<Q>{Q::typeMp3, Q::thumb, Q::resHD, Q::res4k}),
            Q::resHD);
  EXPECT_EQ(MediaQualityHelperService::GetResQualityIntersect(std::vector<Q>{Q::typeOgg}), Q::raw);
}

TEST(MediaSource, FileNamesStayOneSafeComponent) {
  MediaSourceData video(5, MediaSourceType::video, "my.clip.mp4", MediaViewType::none, MediaStereoType::none);
  // The dots are replaced when the source is built, so the extension can't be read back from the
  // name. GetFileName adds ".mp4" for the 4k video, but nothing for raw and thumb.
  EXPECT_EQ(video.name, "my_clip_mp4");
  EXPECT_FALSE(video.viewParameter.has_value());
  EXPECT_EQ(video.GetFileName(Q::raw), "5_raw_my_clip_mp4");
  EXPECT_EQ(video.GetFileName(Q::res4k), "5_res4k_my_clip_mp4.mp4");
  EXPECT_EQ(video.GetFileName(Q::thumb), "5_thumb_my_clip_mp4");

  MediaSourceData model(6, MediaSourceType::other, "chair", Engine::DateTime(), "fbx", MediaViewType::none,
                        MediaStereoType::none);
  // With an extension given to the constructor, raw files get it too.
  EXPECT_EQ(model.GetFileName(Q::raw), "6_raw_chair.fbx");
  EXPECT_EQ(model.GetFileName(Q::resHD), "6_resHD_chair.fbx");

  // A server name never reaches another folder.
  MediaSourceData hostile(8, MediaSourceType::image, "../../etc/pass\\wd\n", MediaViewType::cube, MediaStereoType::none);
  // Replacement is one for one: the six characters of "../../" become six underscores after the
  // separator, and the slash, backslash and line break become one each.
  EXPECT_EQ(hostile.GetFileName(Q::raw), "8_raw_______etc_pass_wd_");
  EXPECT_TRUE(hostile.viewParameter.has_value());
}

TEST(MediaSource, UrlStructsAndGroups) {
  MediaSourceData image = Medium(MediaSourceType::image, Offered({Q::raw, Q::resFullHD}), 9);
  // Present but without a URL, to tell the two checks below apart.
  image.urls.insert_or_assign(Q::res2k, "");
  image.fileSizes.insert_or_assign(Q::raw, 4096);

  const MediaSourceUrlStruct raw = image.GetUrlStruct(Q::raw);
  EXPECT_EQ(raw.id, 9);
  EXPECT_EQ(raw.url, "https://cdn.example/raw");
  EXPECT_EQ(raw.fileName, "9_raw_clip_mp4");
  EXPECT_EQ(raw.fileSize, 4096);
  // A quality without a recorded size reports 0, so 0 can mean unknown.
  EXPECT_EQ(image.GetUrlStruct(Q::resFullHD).fileSize, 0);
  EXPECT_TRUE(image.GetUrlStruct(Q::res4k).IsEmpty());
  // HasQuality looks at presence alone; whether there is something to load has to be asked with
  // IsUrlValid.
  EXPECT_TRUE(image.HasQuality(Q::res2k));
  EXPECT_FALSE(image.GetUrlStruct(Q::res2k).IsUrlValid());

  MediaSourceUrlSet all = image.GetAllSourceKeys();
  EXPECT_EQ(all.size(), 3u);  // the empty URL included
  // The set is given up by the move and must not be read afterwards. The last check of this test
  // requests a set again and expects it empty, so old keys must not come back with a reused one.
  MediaSourceUrlStruct::RecycleHashSet(std::move(all));

  MediaSourceUrlSet group = image.GetAppropriateURLGroup({Q::resFullHD, Q::res2k, Q::raw});
  // 2k was asked for but has no URL, so it is left out. The other two come in the order of the
  // request, not in the order Medium received them.
  ASSERT_EQ(group.size(), 2u);
  EXPECT_EQ(group.begin()->quality, Q::resFullHD);
  EXPECT_EQ(std::next(group.begin())->quality, Q::raw);

  const MediaSourceData rawOnly = Medium(MediaSourceType::video, Offered({Q::raw}));
  // None of the wanted qualities exists, so the group falls back to raw alone; without a raw URL
  // it stays empty.
  group = rawOnly.GetAppropriateURLGroup({Q::res4k, Q::resHD});
  ASSERT_EQ(group.size(), 1u);
  EXPECT_EQ(group.begin()->quality, Q::raw);
  EXPECT_TRUE(Medium(MediaSourceType::video, {}).GetAppropriateURLGroup({Q::res4k}).empty());

  EXPECT_EQ(image.GetAppropriateURL(Q::resFullHD).quality, Q::resFullHD);
  EXPECT_EQ(image.GetAppropriateURL(Q::resHD).quality, Q::resFullHD);  // the image fallback
  EXPECT_EQ(MediaSourceUrlStruct::RequestHashSet().size(), 0u);
}

TEST(MediaSource, UrlStructIsTheCacheKey) {
  const MediaSourceUrlStruct a{3, Q::res4k, "https://a/x", "3_res4k_x", 10};
  const MediaSourceUrlStruct otherNameAndSize{3, Q::res4k, "https://a/x", "renamed", 99};
  const MediaSourceUrlStruct otherUrl{3, Q::res4k, "https://a/y", "3_res4k_x", 10};
  const MediaSourceUrlStruct otherQuality{3, Q::resHD, "https://a/x", "3_res4k_x", 10};
  EXPECT_EQ(a, otherNameAndSize);
  EXPECT_NE(a, otherUrl);
  EXPECT_NE(a, otherQuality);

  std::unordered_set<MediaSourceUrlStruct> keys{a, otherNameAndSize, otherUrl, otherQuality};
  // Four keys go in and three remain, because the second equals the first. The hash must also
  // ignore file name and size, or equal keys could land in different buckets and both be kept.
  EXPECT_EQ(keys.size(), 3u);
  EXPECT_EQ(a.ToString(), "id=3, quality=res4k");
  EXPECT_TRUE(MediaSourceUrlStruct::Empty.IsEmpty());
  // An empty struct has quality raw, so the quality can't tell it from a real raw source; IsEmpty
  // can.
  EXPECT_EQ(MediaSourceUrlStruct::Empty.quality, Q::raw);
}

}  // namespace
}  // namespace Orvanta
