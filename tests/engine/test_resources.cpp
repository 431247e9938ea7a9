// Built-in resources from a root folder made by the test.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/Log.hpp"
#include "engine/Resources.hpp"
#include "test_media_samples.hpp"

namespace {

using Engine::ResourceKind;
using Engine::ResourceRequest;
using Engine::Resources;
using Engine::WebRequest;
using namespace OrvantaTest;
namespace fs = std::filesystem;

// Polls on the calling thread and tests pred after each poll, so a request that finishes in the
// first poll returns with no sleep. 6000 rounds of at least 5 ms give slow loads about 30 seconds
// before the result is false.
template <class Pred>
bool PumpUntil(Pred pred) {
  for (int i = 0; i < 6000; ++i) {
    WebRequest::PollAll();
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The root is shared by the whole process, so it is saved before SetRoot replaces it; in the
    // other order TearDown would restore the test's own folder.
    previousRoot_ = Resources::Root();
    fs::create_directories(dir_ / "root" / "Localization");
    Resources::SetRoot(dir_ / "root");
    logToken_ = Engine::Debug::logMessageReceived().Subscribe(
        [this](const std::string& message, const std::string&, Engine::LogType type) {
          // Warnings count as well as errors, so a load that merely grumbles about a missing name
          // still shows up in problems_.
          if (type == Engine::LogType::Error || type == Engine::LogType::Warning) problems_.push_back(message);
        });
  }
  void TearDown() override {
    // The handler captured this, so it has to be gone before the fixture is; a later log message
    // would otherwise write into a dead vector.
    Engine::Debug::logMessageReceived().Unsubscribe(logToken_);
    Resources::SetRoot(previousRoot_);
  }
  // Makes the parent folders first, so relative may name folders that do not exist yet, such as
  // "Icons/home.png".
  void Put(const std::string& relative, const std::string& content) {
    const fs::path file = dir_ / "root" / relative;
    fs::create_directories(file.parent_path());
    WriteFile(file, content);
  }

  TempDir dir_;
  fs::path previousRoot_;
  std::vector<std::string> problems_;
  Engine::EventToken logToken_ = 0;
};

TEST_F(ResourcesTest, NameResolvesToTheFirstFileOfItsStem) {
  Put("Localization/LocalizationList.json", R"(["en-US"])");
  Put("Localization/LocalizationList.txt", "en-US");
  Put("Localization/en-US.txt", "table");
  Put("Icons/home.png", MakePng(2, 2, TwoBands(2, 2, {9, 9, 9, 255}, {9, 9, 9, 255})));
  Put("Icons/home.json", "{}");
  Put("Sounds/click.ogg", "ogg");
  Put("Sounds/click.mp3", "mp3");
  Put("raw.bin", "bytes");
  struct Case {
    const char* name;
    ResourceKind kind;
    const char* file;  // relative to the root; nullptr: nothing
  };
  // With Any, home gives the .json beside the .png; asking for a Texture passes over the .json,
  // and asking for Audio finds neither usable. Two audio files of one stem give the .ogg.
  // "raw.bin" shows that a name may also carry its full extension.
  const Case cases[] = {
      {"Localization/LocalizationList", ResourceKind::Any, "Localization/LocalizationList.json"},
      {"Localization/en-US", ResourceKind::Any, "Localization/en-US.txt"},
      {"Icons/home", ResourceKind::Any, "Icons/home.json"},
      {"Icons/home", ResourceKind::Texture, "Icons/home.png"},
      {"Icons/home", ResourceKind::Audio, nullptr},
      {"Sounds/click", ResourceKind::Audio, "Sounds/click.ogg"},
      {"raw.bin", ResourceKind::Any, "raw.bin"},
      {"Localization", ResourceKind::Any, nullptr},  // a folder is not a resource
      {"Missing/thing", ResourceKind::Any, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto file = Resources::Resolve(c.name, c.kind);
    // The ASSERT guards the dereference below: a case that resolves to nothing stops the test
    // instead of reading an empty optional.
    if (c.file) {
      ASSERT_TRUE(file);
      EXPECT_EQ(*file, dir_ / "root" / c.file);
    } else {
      EXPECT_FALSE(file);
    }
  }
  EXPECT_EQ(Resources::Load("Localization/LocalizationList"), R"(["en-US"])");
  EXPECT_EQ(Resources::Load("raw.bin"), "bytes");
}

TEST_F(ResourcesTest, NamesNeverLeaveTheRoot) {
  // The file really exists next to the root, under a stem that "../secret" would match. A refusal
  // therefore comes from the root rule and not from a missing file.
  WriteFile(dir_ / "secret.json", "outside");
  Put("inside.json", "inside");
  // Covers one step up, a climb through the Localization folder that SetUp made, an absolute path
  // to an existing file, a system path, and the empty name.
  for (const std::string& name : {std::string("../secret"), std::string("Localization/../../secret"),
                                  (dir_ / "secret").string(), std::string("/etc/hostname"), std::string("")}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(Resources::Resolve(name));
    EXPECT_FALSE(Resources::Load(name));
    EXPECT_FALSE(Resources::LoadText(name));
  }
  // Shows that the same lookup by stem does work inside the root, so the refusals above are not a
  // resolver that finds nothing.
  EXPECT_EQ(Resources::Load("inside"), "inside");
}

TEST_F(ResourcesTest, TypedLoadsDecodeOrGiveNothing) {
  // The three leading bytes are the UTF-8 byte order mark: LoadText drops them, while Load returns
  // the file's bytes unchanged.
  Put("Text/greeting.txt", "\xEF\xBB\xBFhello");
  Put("Images/logo.png", MakePng(4, 2, TwoBands(4, 2, {255, 0, 0, 255}, {0, 255, 0, 255})));
  Put("Images/broken.jpg", "not a jpeg");
  Put("Audio/beep.wav", MakeSound(SoundFormat::Wav16, {1, 8000, 800}));

  EXPECT_EQ(Resources::LoadText("Text/greeting"), "hello");
  EXPECT_EQ(Resources::Load("Text/greeting"), "\xEF\xBB\xBFhello");

  auto logo = Resources::LoadTexture("Images/logo");
  ASSERT_TRUE(logo);
  EXPECT_EQ(logo->name, "logo");
  // Row 0 is the bottom of the texture, so this reads the second colour given to TwoBands, green,
  // and would read red if the rows were not flipped.
  EXPECT_EQ(logo->GetPixel(0, 0).g, 1.f);  // bottom band

  auto beep = Resources::LoadAudio("Audio/beep");
  ASSERT_TRUE(beep);
  EXPECT_EQ(beep->frequency, 8000);
  EXPECT_EQ(beep->frameCount(), 800);

  EXPECT_TRUE(problems_.empty());
  EXPECT_FALSE(Resources::LoadTexture("Images/missing"));
  EXPECT_FALSE(Resources::LoadText("Text/missing"));
  EXPECT_TRUE(problems_.empty()) << "a missing resource is not an error";

  // A file that exists but cannot be decoded also gives nothing, but unlike a missing one it logs
  // one problem that names the resource.
  EXPECT_FALSE(Resources::LoadTexture("Images/broken"));
  ASSERT_EQ(problems_.size(), 1u);
  EXPECT_NE(problems_[0].find("Images/broken"), std::string::npos) << problems_[0];
}

TEST_F(ResourcesTest, LoadAsyncCompletesInALaterPoll) {
  Put("Localization/LocalizationList.json", "\xEF\xBB\xBF[\"de-DE\"]");
  Put("Images/logo.png", MakePng(4, 2, TwoBands(4, 2, {255, 0, 0, 255}, {0, 255, 0, 255})));
  struct Case {
    const char* name;
    ResourceKind kind;
    bool found;
  };
  const Case cases[] = {{"Localization/LocalizationList", ResourceKind::Text, true},
                        {"Localization/LocalizationList", ResourceKind::Any, true},
                        {"Images/logo", ResourceKind::Texture, true},
                        {"Images/none", ResourceKind::Texture, false},
                        {"../escape", ResourceKind::Any, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int calls = 0;
    auto request = Resources::LoadAsync(c.name, c.kind);
    // Subscribing after LoadAsync is early enough because no request finishes inside the call
    // itself, not even one for a missing or refused name.
    request->completed += [&](ResourceRequest& r) {
      ++calls;
      EXPECT_TRUE(r.isDone());
    };
    EXPECT_FALSE(request->isDone());
    ASSERT_TRUE(PumpUntil([&] { return request->isDone(); }));
    // Extra polls after completion would raise the event again if the finished request were still
    // queued; calls must stay at 1.
    for (int i = 0; i < 3; ++i) WebRequest::PollAll();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(request->found(), c.found);
    // Not finding a resource is reported through found() alone, so error() stays empty for the
    // missing and the escaping name too.
    EXPECT_TRUE(request->error().empty()) << request->error();
    if (!c.found) {
      EXPECT_FALSE(request->content());
      EXPECT_FALSE(request->texture());
    } else if (c.kind == ResourceKind::Texture) {
      ASSERT_TRUE(request->texture());
      EXPECT_EQ(request->texture()->width(), 4);
    } else {
      // As with the blocking loads, Text strips the byte order mark and Any keeps it.
      EXPECT_EQ(request->content(), c.kind == ResourceKind::Text ? "[\"de-DE\"]" : "\xEF\xBB\xBF[\"de-DE\"]");
    }
  }
}

TEST_F(ResourcesTest, LoadStartedInACompletionWaitsForTheNextPoll) {
  std::unique_ptr<ResourceRequest> second;
  auto first = Resources::LoadAsync("Missing/one");
  first->completed += [&](ResourceRequest&) { second = Resources::LoadAsync("Missing/two"); };
  // This poll finishes the first request and, from inside its handler, starts the second. The poll
  // must not pick up the newcomer, or a chain of loads could keep one poll going without end.
  WebRequest::PollAll();
  ASSERT_TRUE(first->isDone());
  ASSERT_TRUE(second);
  EXPECT_FALSE(second->isDone());
  WebRequest::PollAll();
  EXPECT_TRUE(second->isDone());
}

TEST_F(ResourcesTest, DestroyingARequestInItsCompletionIsSafe) {
  Put("data.json", "{}");
  auto request = Resources::LoadAsync("data");
  int later = 0;
  request->completed += [&](ResourceRequest& r) {
    EXPECT_EQ(r.content(), "{}");
    // Frees the request while its own event is being raised. The parameter r dangles from here on,
    // which is why the content is checked first.
    request.reset();
  };
  request->completed += [&](ResourceRequest&) { ++later; };
  ASSERT_TRUE(PumpUntil([&] { return request == nullptr; }));
  for (int i = 0; i < 3; ++i) WebRequest::PollAll();
  // The second handler was subscribed to an event that died with the request, so it must not run,
  // neither in that round nor in a later poll.
  EXPECT_EQ(later, 0);
}

}  // namespace
