/*
 * Runs the loaders end to end: files are written into a folder behind a local content server, a
 * loader fetches and converts them, and stepping the host's frames brings the callbacks back. A
 * test writes its files first, starts loads that report into LoadAnswer objects, steps frames
 * until they have reported, and then checks data, errors and captured log lines. The callbacks
 * hold pointers to those answers, so an answer has to outlive its load. The resource tests at the
 * end need no server and read from a temporary resource root.
 */
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Object.hpp"
#include "engine/Resources.hpp"
#include "engine/net/Url.hpp"
#include "foundation/net/DataLoader.hpp"
#include "foundation/net/ResourceLoader.hpp"
#include "test_loader_support.hpp"

using Engine::AudioClip;
using Engine::LogType;
using Engine::Sprite;
using Engine::Texture2D;
using Orvanta::Tools::Fault;
using OrvantaTest::LoadAnswer;
using OrvantaTest::Pixel;
using ZemkoLib::Bytes;
using ZemkoLib::DataLoader;
using ZemkoLib::Loaded;

namespace {

// The two colours differ in red, green and blue, so a marker pixel read from the wrong place shows
// up at once.
constexpr Pixel kTeal{0, 128, 128, 255};
constexpr Pixel kRed{255, 0, 0, 255};

// count may be absent from the JSON: the local file in TextBytesAndJsonFromHttpAndLocalFiles has
// only a title and is still expected to load.
struct Record {
  std::string title;
  int count = 0;
};
ORV_JSON_OBJECT(Record, title, count)


class Loader : public OrvantaTest::NetFixture {
 protected:
  // The returned pointer may be dropped. Several tests do so and still expect their callbacks, so
  // a running load must not depend on the caller holding it.
  template <class T>
  std::shared_ptr<ZemkoLib::DataLoaderOf<T>> Load(const std::string& path, LoadAnswer<T>& seen,
                                                   const DataLoader::ParameterDict* options = nullptr) {
    return DataLoader::Create<T>(Url(path), seen.OnFinish(), seen.OnError(), options);
  }
  // Runs frames until the loader called back, then a few more to catch a second callback.
  template <class T>
  void Finish(const LoadAnswer<T>& seen) {
    // A fatal assertion leaves only Finish, not the test that called it, so a test that goes on to
    // dereference the data needs its own assertion first.
    ASSERT_TRUE(StepUntil([&] { return seen.calls() > 0; }));
    host.Step(5);
    EXPECT_EQ(seen.calls(), 1) << "each loader reports once";
  }

  // Captures from the construction of the fixture, so a count covers the whole test and not just
  // the latest load.
  OrvantaTest::LogCapture log;
};

TEST_F(Loader, DecodesPngAndJpegIntoTexturesWithTheDefaultSettings) {
  // The marker is given from the bottom: y = 2 in an image 9 high is file row 9 - 1 - 2 = 6.
  // Without the row flip on decoding, the red pixel would turn up at (3, 6) instead of (3, 2).
  ServeFile("img/a.png", OrvantaTest::MakePng(16, 9, kTeal, 3, 2, kRed));
  ServeFile("img/b.jpg", OrvantaTest::MakeJpeg(12, 10, {200, 40, 40, 255}));
  LoadAnswer<Texture2D> png, jpeg;
  auto pngLoader = Load("/img/a.png", png);
  auto jpegLoader = Load("/img/b.jpg", jpeg);
  Finish(png);
  Finish(jpeg);

  ASSERT_EQ(png.finishCalls, 1) << png.error;
  ASSERT_TRUE(png.data);
  EXPECT_EQ(png.data->width(), 16);
  EXPECT_EQ(png.data->height(), 9);
  EXPECT_EQ(png.data->GetPixel(3, 2), Engine::Color::red()) << "row 0 is the bottom row";
  EXPECT_EQ(png.data->GetPixel(0, 0), Engine::Color(0, 128 / 255.f, 128 / 255.f, 1));
  EXPECT_EQ(png.data->filterMode, Engine::FilterMode::Bilinear);
  EXPECT_EQ(png.data->anisoLevel, 1);
  EXPECT_TRUE(png.data->mipChain);
  EXPECT_EQ(png.data->wrapMode, Engine::TextureWrapMode::Clamp);
  EXPECT_TRUE(pngLoader->finished() && pngLoader->success() && !pngLoader->HasError());

  ASSERT_EQ(jpeg.finishCalls, 1) << jpeg.error;
  EXPECT_EQ(jpeg.data->width(), 12);
  // JPEG is lossy, so a channel may be off by 0.05, which is about 13 steps of 255.
  EXPECT_NEAR(jpeg.data->GetPixel(5, 5).r, 200 / 255.f, 0.05f);
  EXPECT_NEAR(jpeg.data->GetPixel(5, 5).g, 40 / 255.f, 0.05f);
}

TEST_F(Loader, OptionMapIsUsedOnlyForValuesOfTheExpectedType) {
  ServeFile("a.png", OrvantaTest::MakePng(10, 10, kTeal));
  // std::any matches only the exact type it holds: an int 1 is not a bool and 2.0f is not an int.
  // Both entries therefore count as absent, and the defaults, mipmaps on and an anisotropy level
  // of 1, stay in force.
  const DataLoader::ParameterDict wrongType{{DataLoader::Parameter_Texture_EnableMipmap, std::any(1)},
                                            {DataLoader::Parameter_Texture_AnisoLevel, std::any(2.0f)}};
  const DataLoader::ParameterDict chosen{{DataLoader::Parameter_Texture_EnableMipmap, std::any(false)},
                                         {DataLoader::Parameter_Texture_AnisoLevel, std::any(4)},
                                         {DataLoader::Parameter_Texture_FilterMode, std::any(Engine::FilterMode::Point)}};
  LoadAnswer<Texture2D> defaults, custom;
  Load("/a.png", defaults, &wrongType);
  Load("/a.png", custom, &chosen);
  Finish(defaults);
  Finish(custom);
  ASSERT_TRUE(defaults.data && custom.data);
  EXPECT_TRUE(defaults.data->mipChain);
  EXPECT_EQ(defaults.data->anisoLevel, 1);
  EXPECT_FALSE(custom.data->mipChain);
  EXPECT_EQ(custom.data->anisoLevel, 4);
  EXPECT_EQ(custom.data->filterMode, Engine::FilterMode::Point);
}

struct FailureCase {
  const char* name;
  const char* path;
  const char* body;  // served at path; nullptr: nothing there
  std::optional<Fault> fault;
  // The expected number of "unsupported format" lines: 1 when an answer arrives but cannot be
  // decoded, 0 when the request itself fails and decoding is never reached.
  int unsupportedFormatLogs;  // -1: not checked
};

class TextureFailure : public Loader, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(TextureFailure, ReportsOneErrorAndNoTexture) {
  const FailureCase& c = GetParam();
  // The + 1 drops the leading slash. ServeFile joins the name to a folder with operator/, and an
  // absolute right-hand path would replace that folder instead of extending it.
  if (c.body) ServeFile(c.path + 1, c.body);
  if (c.fault) server->InjectFault(c.path, *c.fault);
  LoadAnswer<Texture2D> seen;
  auto loader = Load(c.path, seen);
  Finish(seen);
  EXPECT_EQ(seen.errorCalls, 1);
  EXPECT_TRUE(seen.error.starts_with("DataLoader_Texture: ")) << seen.error;
  // An image that cannot be decoded has the class name alone as its message.
  if (c.unsupportedFormatLogs > 0) {
    EXPECT_EQ(seen.error, "DataLoader_Texture: ");
  }
  // The loader keeps the same message that it passed to the callback, so code that polls it learns
  // as much as a subscriber.
  EXPECT_EQ(loader->errorMessage(), seen.error);
  EXPECT_TRUE(loader->HasError());
  EXPECT_EQ(loader->GetLoadedData(), nullptr);
  if (c.unsupportedFormatLogs >= 0) {
    EXPECT_EQ(log.Count(LogType::Error, "DataLoader_Texture<T>.GetLoadedData<U>() the file seems have unsupported format."),
              c.unsupportedFormatLogs);
  }
  // This line is logged once for each failure, whether the transfer or the decoding went wrong, so
  // it is checked even for the case that skips the format count.
  EXPECT_EQ(log.CountContaining(LogType::Error, "DataLoader_Texture async failed, error="), 1);
}

// FailureCase stores only a pointer to its body, so these strings live at namespace scope and
// outlast each parameterised test.
const std::string kPlaceholderLookalike = OrvantaTest::MakePng(8, 8, kTeal, 4, 4, kRed);
const std::string kHalfPng = OrvantaTest::MakePng(64, 64, kTeal).substr(0, 60);

INSTANTIATE_TEST_SUITE_P(
    Images, TextureFailure,
    ::testing::Values(FailureCase{"CorruptImage", "/bad.png", "this is not an image at all", {}, 1},
                      FailureCase{"HtmlPage", "/page.png", "<html><body>Sign in</body></html>", {}, 1},
                      FailureCase{"TruncatedPng", "/half.png", kHalfPng.c_str(), {}, 1},
                      FailureCase{"PlaceholderLookalike", "/red.png", kPlaceholderLookalike.c_str(), {}, 1},
                      FailureCase{"NotFound", "/missing.png", nullptr, {}, 0},
                      FailureCase{"ServerError", "/err.png", "x", Fault::Status(500), 0},
                      // Whether the client reports a cut transfer or the undecodable rest is its own affair.
                      FailureCase{"CutBody", "/cut.png", kPlaceholderLookalike.c_str(), Fault::TruncateAfter(20), -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Loader, TextureLoaderServesASpriteOfTheSameImageAndRejectsOtherTypes) {
  ServeFile("a.png", OrvantaTest::MakePng(20, 10, kTeal));
  LoadAnswer<Texture2D> seen;
  std::vector<Engine::SpritePtr> sprites;
  std::shared_ptr<DataLoader> loader = Load("/a.png", seen);
  // Subscribed after Create but before any frame has run, so the callback is in place when the
  // load finishes. The sprite request shares the texture's load and does not start another.
  loader->AddCallback<Sprite>([&](const Engine::SpritePtr& s) { sprites.push_back(s); }, nullptr);
  Finish(seen);

  ASSERT_EQ(sprites.size(), 1u);
  ASSERT_TRUE(sprites[0]);
  // The sprite refers to the very texture object handed to the first callback, and its rectangle
  // spans the whole 20 x 10 image.
  EXPECT_EQ(sprites[0]->texture, seen.data);
  EXPECT_EQ(sprites[0]->rect, (Engine::Rect{0, 0, 20, 10}));
  EXPECT_EQ(sprites[0]->pivot, Engine::Vector2(0, 0));
  EXPECT_EQ(loader->GetLoadedData<Sprite>(), sprites[0]) << "one sprite per loader";
  EXPECT_EQ(loader->GetLoadedData<Texture2D>(), seen.data);
  // A type that the loader cannot provide gives null and one error line. It does not turn the
  // finished load into a failed one, and the Sprite and Texture2D requests above add nothing to
  // the count.
  EXPECT_EQ(loader->GetLoadedData<AudioClip>(), nullptr);
  EXPECT_EQ(log.Count(LogType::Error,
                      "DataLoader_Texture<T>.GetLoadedData<U>() This is not an texture or sprite type! requested "
                      "Type=AudioClip"),
            1);

  // Sprite can also be the type asked for at Create, with no texture subscriber involved.
  LoadAnswer<Sprite> spriteSeen;
  Load("/a.png", spriteSeen);
  Finish(spriteSeen);
  ASSERT_TRUE(spriteSeen.data);
  EXPECT_EQ(spriteSeen.data->rect.width, 20);
}

struct SoundCase {
  const char* name;
  OrvantaTest::SoundFile format;
  Engine::AudioType type;
  int channels;
};

class AudioLoad : public Loader, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(AudioLoad, DecodesTheClip) {
  const SoundCase& c = GetParam();
  // The name sound.bin says nothing about the format, so the AudioType option below has to. 4410
  // frames at 22050 Hz last 0.2 seconds.
  ServeFile("sound.bin", OrvantaTest::MakeSound(c.format, c.channels, 4410));
  const DataLoader::ParameterDict options{{DataLoader::Parameter_Audio_AudioType, std::any(c.type)}};
  LoadAnswer<AudioClip> seen;
  Load("/sound.bin", seen, &options);
  Finish(seen);
  ASSERT_EQ(seen.finishCalls, 1) << seen.error;
  ASSERT_TRUE(seen.data);
  EXPECT_EQ(seen.data->channels, c.channels);
  EXPECT_EQ(seen.data->frequency, 22050);
  // The tolerance accepts 3210 to 5610 frames. A clip of half the length, 2205 frames, would still
  // fail.
  EXPECT_NEAR(static_cast<double>(seen.data->frameCount()), 4410, 1200) << "Vorbis may pad the last block";
}

INSTANTIATE_TEST_SUITE_P(Sounds, AudioLoad,
                         ::testing::Values(SoundCase{"Wav", OrvantaTest::SoundFile::Wav, Engine::AudioType::WAV, 1},
                                           SoundCase{"Ogg", OrvantaTest::SoundFile::Ogg, Engine::AudioType::OGGVORBIS, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Loader, UnreadableSoundIsAnError) {
  // The text has RIFF and WAVE in their usual places, so a look at those markers alone would not
  // reject it; the decoder has to fail on what follows.
  ServeFile("noise.wav", "RIFF....WAVEfmt garbage");
  const DataLoader::ParameterDict options{{DataLoader::Parameter_Audio_AudioType, std::any(Engine::AudioType::WAV)}};
  LoadAnswer<AudioClip> seen;
  Load("/noise.wav", seen, &options);
  Finish(seen);
  EXPECT_EQ(seen.errorCalls, 1);
  EXPECT_TRUE(seen.error.starts_with("DataLoader_AudioClip: ")) << seen.error;
}

TEST_F(Loader, InvalidUrlFailsWithinCreate) {
  LoadAnswer<Texture2D> seen;
  // The error callback runs before Create returns, so no frame is stepped before the checks. Such
  // a callback cannot use the returned pointer, which is not assigned yet.
  auto loader = DataLoader::Create<Texture2D>("0", seen.OnFinish(), seen.OnError());
  EXPECT_EQ(seen.errorCalls, 1);
  EXPECT_EQ(seen.error, "DataLoader: url not valid");
  EXPECT_TRUE(loader->started() && loader->finished() && !loader->success());
  // Extra frames show that the failure is not reported again later.
  host.Step(3);
  EXPECT_EQ(seen.calls(), 1);

  // Here the URL is well formed but Record has no converter in DataLoader. That too is reported
  // within Create, so it does not matter that x.json was not written.
  LoadAnswer<Record> record;
  DataLoader::Create<Record>(Url("/x.json"), record.OnFinish(), record.OnError());
  EXPECT_EQ(record.error, "DataLoader: Converter is empty and it's not a known convertable type. Type=(anonymous namespace)::Record");
}

// An 8 x 8 image finishes with null data and a warning, not with an error, so users of this loader
// must check for null even in the finish callback. One more pixel in either direction is enough to
// keep the image: 9 x 8 and 8 x 9 both load.
TEST_F(Loader, GeneralTextureConverterTreatsTinyImagesAsNone) {
  ServeFile("8x8.png", OrvantaTest::MakePng(8, 8, kTeal));
  ServeFile("9x8.png", OrvantaTest::MakePng(9, 8, kTeal));
  ServeFile("8x9.png", OrvantaTest::MakePng(8, 9, kTeal));
  LoadAnswer<Texture2D> tiny, wide, tall;
  ZemkoLib::DataLoaderGeneral<Texture2D>::Create(Url("/8x8.png"), tiny.OnFinish(), tiny.OnError());
  ZemkoLib::DataLoaderGeneral<Texture2D>::Create(Url("/9x8.png"), wide.OnFinish(), wide.OnError());
  ZemkoLib::DataLoaderGeneral<Texture2D>::Create(Url("/8x9.png"), tall.OnFinish(), tall.OnError());
  Finish(tiny);
  Finish(wide);
  Finish(tall);
  EXPECT_EQ(tiny.finishCalls, 1);
  EXPECT_EQ(tiny.data, nullptr);
  EXPECT_EQ(log.Count(LogType::Warning, "EngineObjectLoader texture has error."), 1);
  ASSERT_TRUE(wide.data && tall.data);
  EXPECT_EQ(wide.data->width(), 9);
  EXPECT_EQ(tall.data->height(), 9);
}

TEST_F(Loader, TextBytesAndJsonFromHttpAndLocalFiles) {
  ServeFile("doc.txt", "  {\"title\":\"Tour\",\"count\":3}\n");
  OrvantaTest::WriteFile(temp.path() / "local" / "doc.json", "{\"title\":\"Local\"}");
  const std::string localUrl = Engine::FileUrlFromPath(temp.path() / "local" / "doc.json");

  LoadAnswer<std::string> text;
  LoadAnswer<Bytes> bytes;
  LoadAnswer<Record> record, local;
  std::vector<std::string> raw;
  Load("/doc.txt", text);
  Load("/doc.txt", bytes);
  ZemkoLib::JsonLoader<Record>::Create(
      Url("/doc.txt"), record.OnFinish(), [&](const std::string& r) { raw.push_back(r); }, record.OnError());
  // The raw callback is optional and may be null. The file URL goes through the same loader
  // without the server.
  ZemkoLib::JsonLoader<Record>::Create(localUrl, local.OnFinish(), nullptr, local.OnError());
  // The answers have different types but the same int counter, so pointers to the counters let one
  // loop wait for all four. Only finishes count: a load that ended in an error would leave its
  // counter at 0 and fail the wait.
  for (auto* s : {&text.finishCalls, &bytes.finishCalls, &record.finishCalls, &local.finishCalls})
    ASSERT_TRUE(StepUntil([s] { return *s > 0; }));

  EXPECT_EQ(*text.data, "  {\"title\":\"Tour\",\"count\":3}\n");
  EXPECT_EQ(bytes.data->size(), text.data->size());
  EXPECT_EQ(record.data->title, "Tour");
  EXPECT_EQ(record.data->count, 3);
  // The raw text keeps its leading spaces and final newline, although the parser accepted the same
  // text as JSON.
  EXPECT_EQ(raw, (std::vector<std::string>{*text.data})) << "the raw callback gets the untrimmed text";
  EXPECT_EQ(local.data->title, "Local");
}

TEST_F(Loader, JsonThatDoesNotParseIsAnError) {
  // The text stops right after the colon, so the parse fails. The raw callback must stay silent
  // then, which means it may run only after a successful parse.
  ServeFile("bad.json", "{\"title\": ");
  LoadAnswer<Record> seen;
  bool rawCalled = false;
  ZemkoLib::JsonLoader<Record>::Create(Url("/bad.json"), seen.OnFinish(), [&](const std::string&) { rawCalled = true; },
                                       seen.OnError());
  Finish(seen);
  EXPECT_EQ(seen.errorCalls, 1);
  EXPECT_TRUE(seen.error.starts_with("JsonLoader: json parse failed")) << seen.error;
  EXPECT_FALSE(rawCalled);
}

TEST_F(Loader, CallbacksSeeTheLoaderRunningAndThrowingOnesDoNotBreakReporting) {
  ServeFile("a.txt", "hello");
  LoadAnswer<std::string> seen;
  // Starts as true so that the false expected below can only come from the callback.
  bool finishedInside = true;
  // Declared before Create because the callback reads it by reference. This works since a valid
  // URL reports in a later frame, when the assignment is done.
  std::shared_ptr<ZemkoLib::DataLoaderOf<std::string>> loader;
  loader = DataLoader::Create<std::string>(
      Url("/a.txt"),
      [&](const Loaded<std::string>& text) {
        finishedInside = loader->finished();
        // The answer is recorded before the throw; otherwise Finish would wait for a call it never
        // sees.
        seen.OnFinish()(text);
        throw std::runtime_error("callback bug");
      },
      seen.OnError());
  int secondSubscriber = 0;
  loader->AddCallback([&](const Loaded<std::string>&) { ++secondSubscriber; }, nullptr);
  Finish(seen);
  EXPECT_EQ(secondSubscriber, 1) << "a throwing subscriber does not stop the others";
  EXPECT_FALSE(finishedInside);
  EXPECT_EQ(log.CountContaining(LogType::Exception, "callback bug"), 1);
  EXPECT_TRUE(loader->finished() && loader->success());
  // An exception from a finish callback is logged, but it does not become a load error and leaves
  // success() true.
  EXPECT_EQ(seen.errorCalls, 0);

  int late = 0;
  // Both callbacks raise the same counter, so 0 proves that neither ran.
  loader->AddCallback([&](const Loaded<std::string>&) { ++late; }, [&](const std::string&) { ++late; });
  host.Step(3);
  EXPECT_EQ(late, 0) << "subscribing to a finished loader does nothing";
}

TEST_F(Loader, LoadStartedFromACallbackIsNotDroppedAndNeedsNoOwner) {
  ServeFile("a.png", OrvantaTest::MakePng(10, 10, kTeal));
  LoadAnswer<Texture2D> first, second;
  DataLoader::Create<Texture2D>(
      Url("/a.png"),
      [&](const Engine::TexturePtr& t) {
        first.OnFinish()(t);
        // Starts a load while the first is still delivering its result, so the set of running
        // loads changes during delivery. Neither returned pointer is kept, so the loads have to
        // stay alive on their own.
        DataLoader::Create<Texture2D>(Url("/a.png"), second.OnFinish(), second.OnError());
      },
      first.OnError());
  Finish(first);
  Finish(second);
  EXPECT_EQ(second.finishCalls, 1) << second.error;
  ASSERT_TRUE(second.data);
  // Distinct texture objects and two requests show that loading the same URL again does not reuse
  // the earlier result.
  EXPECT_NE(second.data, first.data);
  EXPECT_EQ(server->RequestCount("/a.png"), 2u);
}

TEST_F(Loader, CancelledLoadCallsNothing) {
  ServeFile("slow.png", OrvantaTest::MakePng(10, 10, kTeal));
  // The long stall keeps the load unfinished when CancelLoad is called a few frames later.
  // Cancelling marks it finished without success and calls neither callback.
  server->InjectFault("/slow.png", Fault::Stall(std::chrono::seconds(30)));
  LoadAnswer<Texture2D> seen;
  auto loader = Load("/slow.png", seen);
  host.Step(5);
  loader->CancelLoad();
  EXPECT_TRUE(loader->finished());
  EXPECT_FALSE(loader->success());
  host.Step(20);
  EXPECT_EQ(seen.calls(), 0);
}

// ---- built-in resources ----

class ResourceLoading : public OrvantaTest::FrameFixture {
 protected:
  void SetUp() override {
    // The resource root is shared by the whole process, so the old value is saved before it is
    // replaced and put back in TearDown. Otherwise later tests would look in this test's temporary
    // folder.
    savedRoot_ = Engine::Resources::Root();
    Engine::Resources::SetRoot(temp.path());
    OrvantaTest::WriteFile(temp.path() / "Data" / "record.json", "{\"title\":\"Built in\",\"count\":2}");
    OrvantaTest::WriteFile(temp.path() / "Data" / "broken.json", "{\"title\":");
    OrvantaTest::WriteFile(temp.path() / "Images" / "icon.png", OrvantaTest::MakePng(12, 12, kTeal));
  }
  void TearDown() override {
    Engine::Resources::SetRoot(savedRoot_);
  }
  OrvantaTest::LogCapture log;

 private:
  std::filesystem::path savedRoot_;
};

TEST_F(ResourceLoading, SynchronousLoadsReportWithinTheCall) {
  int calls = 0;
  // The callback uses its argument and not `record`, which is still unassigned while Create runs.
  auto record = ZemkoLib::ResourceLoader<Record>::Create("Data/record", [&](const Loaded<Record>& r) {
    ++calls;
    EXPECT_TRUE(r && r->title == "Built in");
  });
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(record->finished() && record->success());
  EXPECT_EQ(record->loadedData()->count, 2);

  // The longer form takes a context first and the asynchronous flag last. A synchronous load needs
  // no context, so null is accepted.
  auto text = ZemkoLib::ResourceLoader<std::string>::Create(nullptr, "Data/record", nullptr, false);
  EXPECT_EQ(*text->loadedData(), "{\"title\":\"Built in\",\"count\":2}");
  // Bytes are the encoded file, not pixels, so the size must equal that of the PNG. Names work
  // with or without the extension, as the next line shows.
  auto bytes = ZemkoLib::ResourceLoader<Bytes>::Create("Images/icon.png", nullptr);
  EXPECT_EQ(ZemkoLib::ResourceLoader<Texture2D>::Create("Images/icon", nullptr)->loadedData()->width(), 12);
  ASSERT_TRUE(bytes->loadedData());
  EXPECT_EQ(bytes->loadedData()->size(), OrvantaTest::MakePng(12, 12, kTeal).size());
}

// Unlike JsonLoader, which reports bad JSON as an error, this loader succeeds with null, so
// success() alone does not mean there is data. Only the malformed file logs an error; the missing
// one adds none to the count of 1.
TEST_F(ResourceLoading, MissingOrMalformedResourceSucceedsWithNone) {
  int calls = 0;
  auto missing = ZemkoLib::ResourceLoader<Record>::Create("Data/nothing", [&](const Loaded<Record>& r) {
    ++calls;
    EXPECT_EQ(r, nullptr);
  });
  auto broken = ZemkoLib::ResourceLoader<Record>::Create("Data/broken", [&](const Loaded<Record>& r) {
    ++calls;
    EXPECT_EQ(r, nullptr);
  });
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(missing->success() && broken->success());
  EXPECT_EQ(log.CountContaining(LogType::Error, "ResourceLoader: resource is not a valid"), 1);
  EXPECT_EQ(ZemkoLib::ResourceLoader<std::string>::Create("../outside", nullptr)->loadedData(), nullptr);
}

TEST_F(ResourceLoading, AsynchronousLoadFinishesOnTheContextAndStopsWithIt) {
  auto* context = Engine::GameObject::Create("context")->AddComponent<Engine::Component>();
  Loaded<Texture2D> icon;
  bool finishedInside = false;
  std::shared_ptr<ZemkoLib::ResourceLoader<Texture2D>> loader;
  loader = ZemkoLib::ResourceLoader<Texture2D>::Create(context, "Images/icon", [&](const Loaded<Texture2D>& t) {
    icon = t;
    // True here, whereas a DataLoader still reads as unfinished inside its finish callback. Code
    // moved from one loader to the other cannot rely on the same answer.
    finishedInside = loader->finished();
  }, true);
  EXPECT_FALSE(loader->finished()) << "an asynchronous load never reports within the call";
  ASSERT_TRUE(StepUntil([&] { return loader->finished(); }));
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->width(), 12);
  EXPECT_TRUE(finishedInside);

  int calls = 0;
  auto* doomed = Engine::GameObject::Create("doomed")->AddComponent<Engine::Component>();
  auto orphan = ZemkoLib::ResourceLoader<Record>::Create(doomed, "Data/record", [&](const Loaded<Record>&) { ++calls; }, true);
  // Destroying the context's object abandons the load: no callback comes and finished() stays
  // false, so waiting on it would not end.
  Engine::Object::Destroy(doomed->gameObject());
  host.Step(30);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(orphan->finished());

  auto* first = Engine::GameObject::Create("first")->AddComponent<Engine::Component>();
  auto* second = Engine::GameObject::Create("second")->AddComponent<Engine::Component>();
  auto moved = ZemkoLib::ResourceLoader<Record>::Create(first, "Data/record", [&](const Loaded<Record>&) { ++calls; }, true);
  // After the move the first object can be switched off without holding up the load. calls is
  // still 0 from the abandoned load, so the final 1 counts this one alone.
  moved->ReplaceContext(second);
  first->gameObject()->SetActive(false);
  ASSERT_TRUE(StepUntil([&] { return moved->finished(); }));
  EXPECT_EQ(calls, 1);
}

}  // namespace
