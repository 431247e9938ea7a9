// The HTTP client against a real server on 127.0.0.1, real files and real decoders.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/Log.hpp"
#include "engine/net/WebRequest.hpp"
#include "test_http_server.hpp"
#include "test_media_samples.hpp"

namespace {

using Engine::AudioType;
using Engine::WebRequest;
using Engine::WebRequestPtr;
using Result = Engine::WebRequest::Result;
using namespace OrvantaTest;
namespace fs = std::filesystem;

// Polls until the condition holds. The bound only keeps a broken client from hanging the run.
template <class Pred>
bool PumpUntil(Pred pred) {
  // 6000 rounds with a 5 ms sleep give up after 30 seconds at the earliest. The condition is
  // tested after each poll, so even one that already holds costs one poll.
  for (int i = 0; i < 6000; ++i) {
    WebRequest::PollAll();
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// Polls without waiting. The tests call it after a completion, to give a wrongly repeated or late
// one the chance to show.
void PumpFrames(int frames) {
  for (int i = 0; i < frames; ++i) WebRequest::PollAll();
}

// Gives each test a running server, a temporary folder, a count of completions and a list of the
// warnings and errors logged. The counters belong to the fixture, so a test that sends several
// requests has to set them back itself.
class WebRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The handler captures the fixture, so TearDown has to unsubscribe it before the fixture goes;
    // the token is kept for that.
    logToken_ = Engine::Debug::logMessageReceived().Subscribe(
        [this](const std::string& message, const std::string&, Engine::LogType type) {
          if (type == Engine::LogType::Warning || type == Engine::LogType::Error) problems_.push_back(message);
        });
  }
  void TearDown() override { Engine::Debug::logMessageReceived().Unsubscribe(logToken_); }

  // Sends the request and polls until it completes; counts its completions.
  void Run(WebRequest& request) {
    // completions_ is not reset here: a second Run in the same test needs it set to 0 first, or
    // the check for exactly one completion fails. The handler stays on the request and also needs
    // the fixture alive.
    request.completed += [this](WebRequest&) { ++completions_; };
    request.SendWebRequest();
    // Completion may come only from a poll, even for an address that is refused at once, so
    // callers can still add handlers right after sending.
    EXPECT_EQ(completions_, 0) << "completion raised inside SendWebRequest";
    // A failed ASSERT leaves only this helper; the calling test goes on and may find a request
    // that is not done.
    ASSERT_TRUE(PumpUntil([&] { return request.isDone(); })) << request.url();
    // A few more polls, so that a second completion would be counted before the check.
    PumpFrames(3);
    EXPECT_EQ(completions_, 1);
  }

  TestHttpServer server_;
  TempDir dir_;
  int completions_ = 0;
  std::vector<std::string> problems_;
  Engine::EventToken logToken_ = 0;
};

TEST_F(WebRequestTest, GetKeepsBodyStatusAndHeaders) {
  auto request = WebRequest::Get(server_.Url("/text"));
  Run(*request);
  EXPECT_EQ(request->result(), Result::Success);
  EXPECT_EQ(request->responseCode(), 200);
  EXPECT_EQ(request->error(), "");
  EXPECT_EQ(request->text(), "hello, world");
  EXPECT_EQ(request->downloadedBytes(), 12u);
  EXPECT_EQ(request->downloadProgress(), 1.f);
  EXPECT_EQ(request->GetResponseHeader("content-type"), "text/plain");
  // Header names are matched without regard to case. A header that was not sent gives nullopt,
  // which differs from an empty value.
  EXPECT_EQ(request->GetResponseHeader("CONTENT-LENGTH"), "12");
  EXPECT_EQ(request->GetResponseHeader("X-Not-There"), std::nullopt);
  // A successful request logs no warning or error.
  EXPECT_TRUE(problems_.empty());
}

TEST_F(WebRequestTest, ErrorStatusIsProtocolErrorWithCodeAndBody) {
  struct Case {
    int code;
    const char* error;
  };
  for (const Case& c : {Case{404, "HTTP/1.1 404 Not Found"}, Case{500, "HTTP/1.1 500 Internal Server Error"},
                        Case{400, "HTTP/1.1 400 Bad Request"}}) {
    SCOPED_TRACE(c.code);
    // Run needs the count at zero, and the size check below needs the messages of the previous
    // round gone.
    completions_ = 0;
    problems_.clear();
    auto request = WebRequest::Get(server_.Url("/status/" + std::to_string(c.code)));
    Run(*request);
    EXPECT_EQ(request->result(), Result::ProtocolError);
    EXPECT_EQ(request->responseCode(), c.code);
    EXPECT_EQ(request->error(), c.error);
    // An error status does not discard the body: the server's text stays readable beside the code
    // and the status line.
    EXPECT_EQ(request->text(), "status " + std::to_string(c.code));
    // Each failure is logged exactly once, with the same text that error() returns.
    ASSERT_EQ(problems_.size(), 1u);
    EXPECT_NE(problems_[0].find(c.error), std::string::npos) << problems_[0];
  }
}

TEST_F(WebRequestTest, HeadGivesContentLengthWithoutBody) {
  auto request = WebRequest::Head(server_.Url("/bytes/123456"));
  Run(*request);
  EXPECT_EQ(request->result(), Result::Success);
  EXPECT_EQ(request->GetResponseHeader("Content-Length"), "123456");
  // A reply to HEAD announces the length of a body it does not send; a client that waited for
  // those bytes would hang.
  EXPECT_EQ(request->downloadedBytes(), 0u);
  EXPECT_TRUE(request->text().empty());
}

TEST_F(WebRequestTest, PostFormFieldsArriveInOrder) {
  // The repeated key and the empty value must both survive, so the fields cannot be held in a map.
  // The last pair holds characters that mean something in form encoding, plus two bytes of UTF-8,
  // and comes back intact only if they are escaped.
  const Engine::FormFields fields = {
      {"a", "x"}, {"b[]", "p"}, {"b[]", "q"}, {"c", ""}, {"sp ace", "&=+?%\xC3\xBC"}};
  auto request = WebRequest::PostForm(server_.Url("/form"), fields);
  Run(*request);
  EXPECT_EQ(request->result(), Result::Success);
  EXPECT_EQ(request->text(), "a=x\nb[]=p\nb[]=q\nc=\nsp ace=&=+?%\xC3\xBC\n");

  completions_ = 0;
  // The echo address answers with the content type, a newline and the raw body, which shows the
  // encoded form as it was sent.
  auto echo = WebRequest::PostForm(server_.Url("/echo"), {{"k", "v"}});
  Run(*echo);
  EXPECT_EQ(echo->text(), "application/x-www-form-urlencoded\nk=v");
}

TEST_F(WebRequestTest, RawPostSendsBodyWithContentType) {
  // A short body, an empty one, which must still carry its content type, and one of 200000 bytes,
  // long enough to need more than one write.
  for (std::string body : {std::string(R"({"id":7})"), std::string(), std::string(200000, 'z')}) {
    SCOPED_TRACE(body.size());
    completions_ = 0;
    auto request = WebRequest::Post(server_.Url("/echo"), body, "application/json");
    Run(*request);
    EXPECT_EQ(request->result(), Result::Success);
    EXPECT_EQ(request->text(), "application/json\n" + body);
  }
}

TEST_F(WebRequestTest, RequestHeaderIsSent) {
  // The server answers with the value it received for the header named in the path.
  auto request = WebRequest::Get(server_.Url("/header/X-Probe"));
  request->SetRequestHeader("X-Probe", "42");
  Run(*request);
  EXPECT_EQ(request->text(), "42");
}

TEST_F(WebRequestTest, UnsafeUrlBytesAreEscaped) {
  server_.Put("with space.txt", "spaced", "text/plain");
  // A raw space would end the address in the HTTP request line, so it has to be escaped on the way
  // out.
  auto request = WebRequest::Get(server_.Url("/blob/with space.txt"));
  Run(*request);
  EXPECT_EQ(request->result(), Result::Success);
  EXPECT_EQ(request->text(), "spaced");
}

TEST_F(WebRequestTest, StalledServerTimesOut) {
  auto request = WebRequest::Get(server_.Url("/stall"));
  // Has to expire well within the bound of PumpUntil, or Run fails before the result can be
  // checked.
  request->SetTimeout(1);
  Run(*request);
  // There is no result value for timeouts: they count as connection errors and differ only in the
  // error text.
  EXPECT_EQ(request->result(), Result::ConnectionError);
  EXPECT_NE(request->error().find("Request timeout"), std::string::npos) << request->error();
  EXPECT_EQ(problems_.size(), 1u);
}

TEST_F(WebRequestTest, DeadServerIsConnectionError) {
  std::string url;
  {
    // Lives only in this block: its port was in use a moment ago and nothing answers there once it
    // is destroyed.
    TestHttpServer gone;
    url = gone.Url("/text");
  }
  auto request = WebRequest::Get(url);
  Run(*request);
  EXPECT_EQ(request->result(), Result::ConnectionError);
  EXPECT_NE(request->error().find("Cannot connect to destination host"), std::string::npos) << request->error();
  // Without a reply there is no status, and the code stays 0.
  EXPECT_EQ(request->responseCode(), 0);
}

TEST_F(WebRequestTest, DownloadToFileWritesTheBody) {
  // The extra 17 bytes make the size no multiple of a usual buffer size, so the last piece written
  // is a short one.
  constexpr size_t kSize = 5 * 1024 * 1024 + 17;
  const fs::path path = dir_ / "big.bin";
  auto request = WebRequest::GetFile(server_.Url("/bytes/" + std::to_string(kSize)), path.string());
  std::vector<float> progress;
  // Sent without Run, because progress has to be sampled at every poll; this handler adds the
  // value seen at completion.
  request->completed += [&](WebRequest& r) { progress.push_back(r.downloadProgress()); };
  request->SendWebRequest();
  ASSERT_TRUE(PumpUntil([&] {
    progress.push_back(request->downloadProgress());
    return request->isDone();
  }));
  EXPECT_EQ(request->result(), Result::Success);
  EXPECT_EQ(request->downloadedBytes(), kSize);
  // The body goes to the file only, and is not kept in memory as text as well.
  EXPECT_TRUE(request->text().empty());
  // Progress may stand still but must not fall, and it has to end at exactly 1.
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_EQ(progress.back(), 1.f);
  ASSERT_EQ(fs::file_size(path), kSize);
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing two strings of 5 MiB.
  EXPECT_TRUE(ReadFile(path) == MakePattern(kSize));
}

TEST_F(WebRequestTest, FailedFileDownloadLeavesNoFile) {
  struct Case {
    const char* path;
    Result result;
  };
  // One download fails with a complete reply that has an error status, the other during the
  // transfer. Both must leave the target path empty.
  for (const Case& c : {Case{"/status/404", Result::ProtocolError}, Case{"/truncated", Result::ConnectionError}}) {
    SCOPED_TRACE(c.path);
    completions_ = 0;
    const fs::path file = dir_ / "target.bin";
    // The older file is not kept or restored: after a failed download nothing is left under that
    // name. It is written again in each round.
    WriteFile(file, "an older file");
    auto request = WebRequest::GetFile(server_.Url(c.path), file.string());
    Run(*request);
    EXPECT_EQ(request->result(), c.result) << request->error();
    EXPECT_FALSE(fs::exists(file));
  }
}

TEST_F(WebRequestTest, AbortOrDestroyMidDownloadRemovesPartialFile) {
  // Both ways must remove the partial file at once, without another poll. They differ in the
  // handler: an aborted request still completes once, a destroyed one does not.
  for (bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroy" : "abort");
    completions_ = 0;
    const fs::path file = dir_ / "partial.bin";
    auto request = WebRequest::GetFile(server_.Url("/stall"), file.string());
    request->completed += [this](WebRequest&) { ++completions_; };
    request->SendWebRequest();
    // The server sends 100 bytes and then stalls, so the request is reliably caught in the middle
    // of its transfer.
    ASSERT_TRUE(PumpUntil([&] { return request->downloadedBytes() >= 100; }));
    // The bytes are already visible on disk while the request runs, which proves that there is a
    // partial file to remove.
    EXPECT_EQ(fs::file_size(file), 100u);
    EXPECT_FALSE(request->isDone());

    if (destroy) {
      // Destroying the request drops its handlers too; the polls below must not reach them.
      request.reset();
      EXPECT_FALSE(fs::exists(file));
      PumpFrames(5);
      EXPECT_EQ(completions_, 0);
    } else {
      request->Abort();
      EXPECT_FALSE(fs::exists(file));
      // Abort removes the file at once, but the completion still has to be waited for through
      // polling.
      ASSERT_TRUE(PumpUntil([&] { return request->isDone(); }));
      PumpFrames(5);
      EXPECT_EQ(completions_, 1);
      EXPECT_EQ(request->result(), Result::ConnectionError);
      EXPECT_EQ(request->error(), "Request aborted");
      request->Abort();  // no effect once done
      PumpFrames(2);
      EXPECT_EQ(completions_, 1);
    }
    EXPECT_FALSE(fs::exists(file));
  }
  // The client goes on serving requests.
  auto after = WebRequest::Get(server_.Url("/text"));
  // The last round leaves a count of 1 or 0, depending on its case, so it is cleared before Run.
  completions_ = 0;
  Run(*after);
  EXPECT_EQ(after->text(), "hello, world");
}

TEST_F(WebRequestTest, ProgressFollowsTheBody) {
  // The server sends half of the body and holds back the rest until Open is called.
  auto request = WebRequest::Get(server_.Url("/gated/200000"));
  request->SendWebRequest();
  EXPECT_EQ(request->downloadProgress(), 0.f);
  ASSERT_TRUE(PumpUntil([&] { return request->downloadedBytes() == 100000; }));
  EXPECT_FALSE(request->isDone());
  // 100000 of 200000 bytes. The share is taken from the length the server announced.
  EXPECT_FLOAT_EQ(request->downloadProgress(), 0.5f);
  // Without this the second half does not come, and the wait below would run into its bound.
  server_.Open();
  ASSERT_TRUE(PumpUntil([&] { return request->isDone(); }));
  EXPECT_EQ(request->result(), Result::Success);
  EXPECT_EQ(request->downloadProgress(), 1.f);
  EXPECT_TRUE(request->text() == MakePattern(200000));
}

TEST_F(WebRequestTest, TextureDownloadDecodesPngAndJpeg) {
  const Rgba red{255, 0, 0, 255}, blue{0, 0, 255, 255};
  // The first colour is the upper band. Texture rows count from the bottom, so row 0 is blue and
  // row 15 is red.
  const auto pixels = TwoBands(32, 16, red, blue);
  server_.Put("image.png", MakePng(32, 16, pixels), "image/png");
  // JPEG does not keep colours exactly, hence the tolerance of 0.05 below.
  server_.Put("image.jpg", MakeJpeg(32, 16, pixels), "image/jpeg");
  for (const char* name : {"image.png", "image.jpg"}) {
    SCOPED_TRACE(name);
    completions_ = 0;
    auto request = WebRequest::GetTexture(server_.Url(std::string("/blob/") + name));
    Run(*request);
    ASSERT_EQ(request->result(), Result::Success) << request->error();
    const auto& texture = request->texture();
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width(), 32);
    EXPECT_EQ(texture->height(), 16);
    // The name is the last part of the address without its extension.
    EXPECT_EQ(texture->name, "image");
    EXPECT_TRUE(texture->readable);
    // Row 0 is the bottom of the image.
    EXPECT_NEAR(texture->GetPixel(3, 0).b, 1.f, 0.05f);
    EXPECT_NEAR(texture->GetPixel(3, 0).r, 0.f, 0.05f);
    EXPECT_NEAR(texture->GetPixel(3, 15).r, 1.f, 0.05f);
  }
}

TEST_F(WebRequestTest, UndecodableBodyIsDataProcessingError) {
  const std::string png = MakePng(16, 16, TwoBands(16, 16, {1, 2, 3, 255}, {4, 5, 6, 255}));
  server_.Put("html", "<html><body>Not found</body></html>", "text/html");
  // Half of a PNG still starts with a valid signature, so this fails inside the decoder and not on
  // a check of the first bytes.
  server_.Put("cut.png", png.substr(0, png.size() / 2), "image/png");
  server_.Put("noise.wav", "RIFF....WAVEfmt garbage", "audio/wav");
  struct Case {
    const char* name;
    bool texture;
  };
  // The page is fetched both as a picture and as a sound, since each kind has its own decoder.
  for (const Case& c : {Case{"html", true}, Case{"cut.png", true}, Case{"html", false}, Case{"noise.wav", false}}) {
    SCOPED_TRACE(c.name);
    completions_ = 0;
    problems_.clear();
    const std::string url = server_.Url(std::string("/blob/") + c.name);
    auto request = c.texture ? WebRequest::GetTexture(url) : WebRequest::GetAudioClip(url, AudioType::WAV);
    Run(*request);
    EXPECT_EQ(request->result(), Result::DataProcessingError);
    // The transfer itself went well, so the code stays 200 and only the result tells that the
    // content was unusable.
    EXPECT_EQ(request->responseCode(), 200);
    EXPECT_FALSE(request->error().empty());
    EXPECT_FALSE(request->texture());
    EXPECT_FALSE(request->audioClip());
    EXPECT_EQ(problems_.size(), 1u);
  }
}

TEST_F(WebRequestTest, AudioClipDownloadDecodesEachType) {
  // Two channels at 22050 Hz with 11025 frames, which is half a second.
  const Sound sound{2, 22050, 11025};
  struct Case {
    SoundFormat format;
    AudioType type;
    const char* name;
  };
  for (const Case& c : {Case{SoundFormat::Wav16, AudioType::WAV, "tone.wav"},
                        Case{SoundFormat::OggVorbis, AudioType::OGGVORBIS, "tone.ogg"},
                        Case{SoundFormat::Mp3, AudioType::MPEG, "tone.mp3"}}) {
    SCOPED_TRACE(c.name);
    completions_ = 0;
    server_.Put(c.name, MakeSound(c.format, sound));
    auto request = WebRequest::GetAudioClip(server_.Url(std::string("/blob/") + c.name), c.type);
    Run(*request);
    ASSERT_EQ(request->result(), Result::Success) << request->error();
    const auto& clip = request->audioClip();
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name, "tone");
    EXPECT_EQ(clip->channels, 2);
    EXPECT_EQ(clip->frequency, 22050);
    // Lossy formats work in fixed blocks and may pad the ends, so the frame count is only close.
    // 1200 frames at 22050 Hz are about 0.054 s, which fits the 0.06 allowed for the length.
    EXPECT_NEAR(static_cast<double>(clip->frameCount()), 11025.0, 1200.0);
    EXPECT_NEAR(clip->length(), 0.5f, 0.06f);
  }
}

TEST_F(WebRequestTest, FileUrlServesLocalFiles) {
  const fs::path plain = dir_ / "notes.txt";
  const fs::path odd = dir_ / "a b%41#?.txt";  // written into a URL without escaping, as the player does
  WriteFile(plain, "local text");
  WriteFile(odd, "odd name");
  const Rgba green{0, 255, 0, 255};
  WriteFile(dir_ / "pic.png", MakePng(4, 4, TwoBands(4, 4, green, green)));

  // Read as a URL, the odd name would change: %41 stands for A, ? starts a query and # a fragment.
  // The file is found only if the name is taken as it stands.
  for (const auto& [path, body] : {std::pair{plain, "local text"}, std::pair{odd, "odd name"}}) {
    completions_ = 0;
    auto request = WebRequest::Get("file://" + path.string());
    Run(*request);
    EXPECT_EQ(request->result(), Result::Success) << request->error();
    EXPECT_EQ(request->text(), body);
  }

  completions_ = 0;
  // The opposite case: no file has this literal name, and %2E stands for a dot, so notes.txt has
  // to be found. Both readings of a percent sign must work.
  auto escaped = WebRequest::Get("file://" + (dir_ / "notes%2Etxt").string());
  Run(*escaped);
  EXPECT_EQ(escaped->text(), "local text");

  completions_ = 0;
  auto texture = WebRequest::GetTexture("file://" + (dir_ / "pic.png").string());
  Run(*texture);
  ASSERT_TRUE(texture->texture());
  EXPECT_EQ(texture->texture()->GetPixel(1, 1).g, 1.f);

  completions_ = 0;
  const fs::path copy = dir_ / "copy.txt";
  // A local source passes through the same download to a file as a body from the network.
  auto toFile = WebRequest::GetFile("file://" + plain.string(), copy.string());
  Run(*toFile);
  EXPECT_EQ(ReadFile(copy), "local text");

  completions_ = 0;
  auto missing = WebRequest::Get("file://" + (dir_ / "missing.txt").string());
  Run(*missing);
  // A missing file has no HTTP status to report, so it counts as a connection error, and the text
  // names the file.
  EXPECT_EQ(missing->result(), Result::ConnectionError);
  EXPECT_NE(missing->error().find("missing.txt"), std::string::npos) << missing->error();
}

TEST_F(WebRequestTest, OnlyHttpHttpsAndFileUrlsAreOpened) {
  const std::string hostPort = "127.0.0.1:" + std::to_string(server_.port());
  // Several of the refused addresses name the running server, so a request that got through would
  // raise this count, compared again at the end.
  const int before = server_.requests();
  const std::vector<std::string> refused = {
      "ftp://" + hostPort + "/text", "gopher://" + hostPort + "/", "dict://" + hostPort + "/d:x",
      "javascript:alert(1)",         hostPort + "/text",           "",
      "http:/" + hostPort + "/text", "file:relative.txt",          "file://etc/hostname"};
  for (const std::string& url : refused) {
    SCOPED_TRACE(url);
    completions_ = 0;
    problems_.clear();
    auto request = WebRequest::Get(url);
    Run(*request);
    // A refusal takes the usual path of a failure: it completes in a poll, with an error text and
    // one logged message.
    EXPECT_EQ(request->result(), Result::ConnectionError);
    EXPECT_FALSE(request->error().empty());
    EXPECT_EQ(problems_.size(), 1u);
  }
  // File addresses can be read but not posted to, so this fails although the scheme is accepted
  // for Get.
  auto post = WebRequest::Post("file:///etc/hostname", "x", "text/plain");
  completions_ = 0;
  Run(*post);
  EXPECT_EQ(post->result(), Result::ConnectionError);
  EXPECT_EQ(server_.requests(), before);
}

TEST_F(WebRequestTest, RedirectsAreFollowedToHttpOnly) {
  auto followed = WebRequest::Get(server_.Url("/redirect"));
  Run(*followed);
  EXPECT_EQ(followed->result(), Result::Success);
  EXPECT_EQ(followed->text(), "hello, world");

  completions_ = 0;
  // The limit on schemes also covers the target of a redirect; otherwise a server's reply could
  // make the client read a local file.
  auto refused = WebRequest::Get(server_.Url("/redirect-to-file"));
  Run(*refused);
  EXPECT_EQ(refused->result(), Result::ConnectionError);
  EXPECT_NE(refused->error().find("Unsupported protocol"), std::string::npos) << refused->error();
  EXPECT_TRUE(refused->text().empty());
}

TEST_F(WebRequestTest, CompletionHandlerMayChainOrDestroyRequests) {
  // A handler starts the next request: each completes once, the second in a later poll.
  WebRequestPtr second;
  int firstCalls = 0, secondCalls = 0;
  auto first = WebRequest::Get(server_.Url("/text"));
  // Runs inside PollAll, so the client must cope with a request being added while it is handing
  // out completions.
  first->completed += [&](WebRequest&) {
    ++firstCalls;
    second = WebRequest::Get(server_.Url("/status/404"));
    second->completed += [&](WebRequest&) { ++secondCalls; };
    second->SendWebRequest();
  };
  first->SendWebRequest();
  // second stays null until the first handler has run, so the pointer is tested before isDone.
  ASSERT_TRUE(PumpUntil([&] { return second && second->isDone(); }));
  PumpFrames(3);
  EXPECT_EQ(firstCalls, 1);
  EXPECT_EQ(secondCalls, 1);

  // A handler destroys its own request: the handlers after it are skipped.
  int later = 0;
  auto own = WebRequest::Get(server_.Url("/text"));
  own->completed += [&](WebRequest& r) {
    // Read before the reset: afterwards r refers to a destroyed request.
    EXPECT_EQ(r.text(), "hello, world");
    own.reset();
  };
  own->completed += [&](WebRequest&) { ++later; };
  own->SendWebRequest();
  // The pointer is the only thing left to test, as the request no longer exists once its handler
  // has run.
  ASSERT_TRUE(PumpUntil([&] { return own == nullptr; }));
  PumpFrames(3);
  EXPECT_EQ(later, 0);

  // Two completions in the same poll: the first handler destroys the other request.
  auto a = WebRequest::Get("ftp://a.invalid/");
  auto b = WebRequest::Get("ftp://b.invalid/");
  int aCalls = 0, bCalls = 0;
  a->completed += [&](WebRequest&) {
    ++aCalls;
    b.reset();
  };
  b->completed += [&](WebRequest&) { ++bCalls; };
  // These addresses are refused without any network traffic, so both requests are ready for the
  // same poll.
  a->SendWebRequest();
  b->SendWebRequest();
  WebRequest::PollAll();
  PumpFrames(3);
  EXPECT_EQ(aCalls, 1);
  // This relies on completions being raised in the order of sending: were b first, its handler
  // would already have run.
  EXPECT_EQ(bCalls, 0);
  EXPECT_EQ(b, nullptr);
}

TEST_F(WebRequestTest, ManyParallelRequestsEachCompleteOnce) {
  std::vector<WebRequestPtr> requests;
  // Sized before any request is sent, as every handler keeps a reference to it. The index is
  // captured by value because i changes with the loop.
  std::vector<int> calls(24, 0);
  for (int i = 0; i < 24; ++i) {
    // Every third request, 8 of the 24, gets an error status. The others each ask for a different
    // length, 1000 + i, so bodies that were swapped between requests would be noticed.
    requests.push_back(i % 3 == 2 ? WebRequest::Get(server_.Url("/status/500"))
                                  : WebRequest::Get(server_.Url("/bytes/" + std::to_string(1000 + i))));
    requests.back()->completed += [&calls, i](WebRequest&) { ++calls[i]; };
    requests.back()->SendWebRequest();
  }
  ASSERT_TRUE(PumpUntil([&] { return std::all_of(requests.begin(), requests.end(), [](auto& r) { return r->isDone(); }); }));
  // By now all are done, so a count above 1 can only come from a repeated completion.
  PumpFrames(3);
  for (int i = 0; i < 24; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(calls[i], 1);
    if (i % 3 == 2) {
      EXPECT_EQ(requests[i]->responseCode(), 500);
    } else {
      EXPECT_TRUE(requests[i]->text() == MakePattern(1000 + i));
    }
  }
}

}  // namespace
