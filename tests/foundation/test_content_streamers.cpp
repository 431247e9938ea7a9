// The image streamers: pictures from the content server on loopback shown on a mesh renderer or
// a raw image, through the cache or straight from the address; rectangles fitted to the picture's
// aspect; answers of superseded requests dropped.
#include <gtest/gtest.h>

#include "engine/render/MeshRenderer.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Widgets.hpp"
#include "foundation/net/CacheManager.hpp"
#include "foundation/net/ContentStreamers.hpp"
#include "tests/foundation/test_loader_support.hpp"

namespace {

using namespace ZemkoLib;
using OrvantaTest::MakePng;

// Collects what one request reports. Both callbacks capture this, so an Outcome has to outlive the
// request it was handed to. Counting, rather than setting a flag, lets a test notice a success
// that fires twice.
struct Outcome {
  int successes = 0;
  int failures = 0;
  std::string error;
  ContentStreamerBaseComponent::SuccessCallback OnSuccess() {
    return [this] { ++successes; };
  }
  ContentStreamerBaseComponent::FailCallback OnFail() {
    return [this](const std::string& e) {
      ++failures;
      error = e;
    };
  }
};

class StreamerTest : public OrvantaTest::NetFixture {
 protected:
  // The data path is pointed into the temporary folder before the default cache is installed, so
  // the cache does not start out on another folder. The picture is 40 by 20, an aspect of 2:1,
  // which the fitted sizes further down rely on.
  void SetUp() override {
    NetFixture::SetUp();
    Engine::Application::folders().persistentDataPath = (temp.path() / "data").string();
    CacheManager::SetDefaultCacheProcessor();
    ServeFile("wide.png", MakePng(40, 20, {255, 0, 0, 255}));
  }
  StreamerMeshImage* MeshStreamer() {
    auto* go = Engine::GameObject::Create("Mesh");
    go->AddComponent<Engine::MeshRenderer>();
    return go->AddComponent<StreamerMeshImage>();
  }
  // Builds a raw image with a frame of 100 by 100 under its own canvas. targetImage is assigned by
  // hand, and each fitting test takes a new streamer because fitting changes the rectangle.
  StreamerUIRawImage* RawStreamer() {
    auto* canvas = Engine::UI::CreateUIObject("Canvas");
    canvas->AddComponent<Engine::Canvas>();
    auto* go = Engine::UI::CreateUIObject("Raw", canvas->transform());
    go->transformAs<Engine::RectTransform>()->SetSizeDelta({100, 100});
    auto* streamer = go->AddComponent<StreamerUIRawImage>();
    streamer->targetImage = go->AddComponent<Engine::UI::RawImage>();
    return streamer;
  }
  static Engine::Vector2 Size(StreamerUIRawImage* s) {
    const Engine::Rect r = s->targetImage->rectTransform()->rect();
    return {r.width, r.height};
  }
  static Engine::TexturePtr Texture(int w, int h) { return std::make_shared<Engine::Texture2D>(w, h); }
};

TEST_F(StreamerTest, MeshStreamerShowsTheCachedPictureInWhiteAndClearsToTheDefaultColour) {
  for (const bool viaCache : {true, false}) {
    SCOPED_TRACE(viaCache ? "through the cache" : "from the address");
    StreamerMeshImage* streamer = MeshStreamer();
    // The default colour differs from white, so both the change to white and the way back are
    // visible.
    streamer->SetInitialValue({0.2f, 0.3f, 0.4f, 1});
    Outcome outcome;
    // An empty cache name selects the way straight from the address.
    streamer->StartRetrieveImage(Url("/wide.png"), viaCache ? "wide.png" : "", outcome.OnSuccess(), outcome.OnFail());
    ASSERT_TRUE(StepUntil([&] { return outcome.successes + outcome.failures > 0; }));
    // Three more frames give a wrongly repeated callback time to show before the count is checked.
    host.Step(3);
    EXPECT_EQ(outcome.successes, 1) << "the success fires once";
    EXPECT_EQ(outcome.failures, 0) << outcome.error;
    ASSERT_NE(streamer->GetTexture(), nullptr);
    EXPECT_EQ(streamer->GetTexture()->width(), 40);
    // Bound by reference, so the checks after ClearContent read the block as it is then.
    const auto& block = streamer->GetComponent<Engine::MeshRenderer>()->propertyBlock();
    EXPECT_EQ(block.GetTexture("_MainTex"), streamer->GetTexture());
    EXPECT_EQ(block.GetColor("_Color"), Engine::Color::white());

    streamer->ClearContent();
    EXPECT_EQ(streamer->GetTexture(), nullptr);
    EXPECT_EQ(block.GetTexture("_MainTex"), nullptr) << "the material's own texture shows again";
    EXPECT_EQ(block.GetColor("_Color"), Engine::Color(0.2f, 0.3f, 0.4f, 1));
  }
}

TEST_F(StreamerTest, FailuresReachTheCallerAndASupersededAnswerIsDropped) {
  StreamerMeshImage* streamer = MeshStreamer();
  Outcome missing;
  streamer->StartRetrieveImage(Url("/nothing.png"), "nothing.png", missing.OnSuccess(), missing.OnFail());
  ASSERT_TRUE(StepUntil([&] { return missing.failures > 0; }));
  EXPECT_EQ(missing.successes, 0);
  EXPECT_FALSE(missing.error.empty());

  Outcome late;
  // No frame runs between the start and the clear, so the request is superseded before its answer
  // can be handled. The 120 steps then leave time for a late answer to arrive.
  streamer->StartRetrieveImage(Url("/wide.png"), "", late.OnSuccess(), late.OnFail());
  streamer->ClearContent();
  host.Step(120);
  EXPECT_EQ(late.successes, 0) << "a cleared view gets no late picture";
  EXPECT_EQ(streamer->GetTexture(), nullptr);
  EXPECT_EQ(streamer->GetComponent<Engine::MeshRenderer>()->propertyBlock().GetTexture("_MainTex"), nullptr);
}

TEST_F(StreamerTest, RawImageFitsItsRectangleToThePictureAndClearsBackToItsSize) {
  StreamerUIRawImage* streamer = RawStreamer();
  // The smaller scale wins: min(100/200, 100/100) = 0.5 gives 100 by 50.
  streamer->SetImage(Texture(200, 100));
  EXPECT_EQ(Size(streamer), Engine::Vector2(100, 50));
  EXPECT_EQ(streamer->targetImage->color, Engine::Color::white());
  streamer->ClearContent();
  EXPECT_EQ(Size(streamer), Engine::Vector2(100, 100));
  EXPECT_EQ(streamer->targetImage->texture, nullptr);
  // The clear restored the 100 by 100 frame, so min(100/100, 100/200) = 0.5 gives 50 by 100.
  streamer->SetImage(Texture(100, 200));
  EXPECT_EQ(Size(streamer), Engine::Vector2(50, 100));

  StreamerUIRawImage* second = RawStreamer();
  second->SetImage(Texture(200, 100));
  // The frame is now the 100 by 50 left by the first picture: min(100/100, 50/200) = 0.25 gives 25
  // by 50.
  second->SetImage(Texture(100, 200));
  EXPECT_EQ(Size(second), Engine::Vector2(25, 50)) << "without a clear the rectangle fitted before is the frame";

  StreamerUIRawImage* crop = RawStreamer();
  // CropFill takes the larger scale, max(100/200, 100/100) = 1, so the picture keeps 200 by 100
  // and overhangs the frame. It is chosen before SetImage, which does the fitting.
  crop->scaleType = StreamerUIRawImage::ScaleType::CropFill;
  crop->SetImage(Texture(200, 100));
  EXPECT_EQ(Size(crop), Engine::Vector2(200, 100));
}

TEST_F(StreamerTest, RawImageStreamsThroughTheCacheOnItsContext) {
  StreamerUIRawImage* streamer = RawStreamer();
  auto* context = Engine::GameObject::Create("Owner")->AddComponent<Engine::Component>();
  // The context sits on another object than the streamer and is set before the request starts.
  streamer->SetContext(context);
  Outcome outcome;
  streamer->StartRetrieveImage(Url("/wide.png"), "wide.png", outcome.OnSuccess(), outcome.OnFail());
  ASSERT_TRUE(StepUntil([&] { return outcome.successes + outcome.failures > 0; }));
  EXPECT_EQ(outcome.successes, 1) << outcome.error;
  ASSERT_NE(streamer->targetImage->texture, nullptr);
  EXPECT_EQ(Size(streamer), Engine::Vector2(100, 50));
  // Shows that the picture was also entered in the cache index, not just displayed.
  EXPECT_FALSE(CacheManager::GetCachedFilePath(Url("/wide.png"), false).empty());
}

}  // namespace
