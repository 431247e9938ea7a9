// The image boxes with pictures served by the project's content server (cover fit of the mesh
// panel, the aspect of the simple mesh image and of the canvas box, a 0-byte picture and one too
// large to hold), and the web-link boxes with good and hostile addresses.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "appstate/LumoraCacheProcessor.hpp"
#include "engine/platform/BrowserOpener.hpp"
#include "engine/render/RenderHost.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Widgets.hpp"
#include "foundation/net/CacheManager.hpp"
#include "foundation/pool/ObjectPoolSystem.hpp"
#include "hotspots/ContentBoxTemplates.hpp"
#include "hotspots/ImageBoxes.hpp"
#include "hotspots/WeblinkBoxes.hpp"
#include "scenes/elements/InteractiveTriggers.hpp"
#include "tests/hotspots/HotspotTestSupport.hpp"
#include "tests/support/TestFiles.hpp"
#include "tools/content-server/ContentServer.hpp"
#include "xr/input/RayInputReaction.hpp"

namespace {

using namespace Orvanta;

// Takes a view from the pool, without a parent and at the origin, and clears it with ResetValue
// before the test touches it. A pooled view may have been used before, and a picture or size left
// on it would leak into the next check. Null comes back when the pool yields nothing.
template <class T>
T* Take(const Engine::Prefab* prefab) {
  T* view = ZemkoLib::ObjectPoolSystem::RetrieveFromPooling<T>(prefab, nullptr, {0, 0, 0}, true);
  if (view) view->ResetValue();
  return view;
}

// A PNG header that announces width x height pixels, with no picture data behind it.
std::string PngHeaderOnly(std::uint32_t width, std::uint32_t height) {
  std::string png("\x89PNG\r\n\x1a\n", 8);
  // Appends a number with its highest byte first, the order PNG uses: 20000 is 0x4E20 and goes out
  // as 00 00 4E 20.
  auto be32 = [&png](std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<char>((v >> shift) & 0xFF));
  };
  // Length of the IHDR data after the name: 4 bytes of width, 4 of height and the 5 bytes below
  // make 13.
  be32(13);
  png += "IHDR";
  be32(width);
  be32(height);
  // The explicit length keeps the zero bytes; built from the bare literal, the string would end at
  // the first of them and hold two bytes.
  png += std::string("\x08\x06\x00\x00\x00", 5);
  be32(0);  // CRC (not checked by the decoder)
  return png;
}

// Serves files from a temporary folder through a running content server. A test writes a file with
// ServePicture or ServeBytes, gets back a record with its address and hands that to Load, which
// steps frames until the box answers.
class ImageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The server answers in real time while the frames are simulated, so each frame gives it a
    // little real time to work in.
    world.host.SetRealSleepPerFrameMs(1);
    ZemkoLib::CacheManager::SetCacheProcessor(std::make_shared<LumoraCacheProcessor>("ImageTest"));
    // Port 0 lets the system choose a free port, so test runs side by side do not collide; Record
    // asks the server for the resulting address.
    server = std::make_unique<Tools::ContentServer>(Tools::ContentServerOptions{
        .projectFolder = files.path(), .stateFolder = {}, .port = 0, .registrationFile = "registration.json",
        .threads = 4, .log = [](const std::string&) {}});
    // A failed start is fatal: GoogleTest then skips the test body, so no picture is requested
    // from a server that is not running.
    ASSERT_TRUE(server->Start());
  }
  MediaSourceUrlStruct ServePicture(const std::string& name, int width, int height) {
    // The tests look at the size, not the content, so all channels are 200. The cast comes first
    // so that the product is computed in size_t rather than int.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4, 200);
    std::filesystem::create_directories(files / "media");
    EXPECT_TRUE(Engine::WritePng((files / "media" / name).string(), rgba, width, height));
    return Record(name);
  }
  MediaSourceUrlStruct ServeBytes(const std::string& name, std::string_view bytes) {
    OrvantaTest::WriteFile(files / "media" / name, bytes);
    return Record(name);
  }
  MediaSourceUrlStruct Record(const std::string& name) {
    MediaSourceUrlStruct record;
    // Ids count up from 101, so two pictures of one test do not share an id.
    record.id = ++nextId;
    record.url = server->Url("/media/" + name);
    record.fileName = name;
    return record;
  }
  // Runs frames until the load answered; the answer ("ok" or the failure's message).
  template <class Box>
  std::string Load(Box* box, const MediaSourceUrlStruct& record) {
    // Stays empty when neither callback fires within the frame limit. An empty answer is neither
    // "ok" nor a text starting with "failed", so a load that hangs fails both kinds of check.
    std::string answer;
    box->StreamImageFromUrl(record, record.fileName, [&] { answer = "ok"; },
                            [&](const std::string& message) { answer = "failed: " + message; }, nullptr);
    world.host.StepUntil([&] { return !answer.empty(); }, 3000);
    return answer;
  }
  OrvantaTest::AppWorld world;
  OrvantaTest::TempFolder files;
  // Declared after the folder and therefore destroyed before it: the server is gone when its files
  // are removed.
  std::unique_ptr<Tools::ContentServer> server;
  int nextId = 100;
};

// The scale goes on one axis and the other stays 1. A square picture on a 16:9 panel gets y =
// (16/9) / 1 = 1.778; a 2:1 picture is wider than the panel and gets x = 2 / (16/9) = 1.125.
TEST_F(ImageBoxTest, CoverFitKeepsThePicturesAspect) {
  EXPECT_EQ(CoverFitUVScale(16.f / 9.f, 1.f), Engine::Vector2(1.f, 16.f / 9.f));
  EXPECT_NEAR(CoverFitUVScale(16.f / 9.f, 2.f).x, 1.125f, 1e-6f);
  EXPECT_EQ(CoverFitUVScale(16.f / 9.f, 2.f).y, 1.f);

  auto* panel = Take<ImageBoxMeshPanel>(ContentBoxTemplates::ImageBoxMeshPanel());
  ASSERT_NE(panel, nullptr);
  panel->SetBoxSize(1.6f);
  ASSERT_EQ(Load(panel, ServePicture("square.png", 64, 64)), "ok");
  EXPECT_FLOAT_EQ(panel->bottomPanel->uvScaleX, 1.f);
  EXPECT_FLOAT_EQ(panel->bottomPanel->uvScaleY, 16.f / 9.f);
  // The same panel loads a second picture, so both axes have to be written again: y must fall from
  // 16/9 back to 1 while x rises.
  ASSERT_EQ(Load(panel, ServePicture("wide.png", 128, 64)), "ok");
  EXPECT_NEAR(panel->bottomPanel->uvScaleX, 1.125f, 1e-5f);
  EXPECT_FLOAT_EQ(panel->bottomPanel->uvScaleY, 1.f);
  EXPECT_EQ(panel->meshRenderer->propertyBlock().GetTexture("_MainTex")->width(), 128);
}

// With false the width is kept and the height follows the picture, with true the height is kept
// and the width follows. Before a picture is loaded the shape is 16:9, so a width of 4 gives 4 * 9
// / 16 = 2.25.
TEST_F(ImageBoxTest, SimpleMeshImageTakesThePicturesAspect) {
  auto* image = Take<ImageBoxMeshSimple>(ContentBoxTemplates::ImageBoxMeshSimple());
  image->SetSize(4.f);
  EXPECT_EQ(image->GetSize(), Engine::Vector2(4.f, 2.25f));
  image->SetSizeForTexture(false);
  EXPECT_EQ(image->GetSize(), Engine::Vector2(4.f, 2.25f)) << "nothing without a picture";
  // The picture's aspect is 30 / 60 = 0.5, so a kept width of 4 gives a height of 4 / 0.5 = 8.
  ASSERT_EQ(Load(image, ServePicture("tall.png", 30, 60)), "ok");
  image->SetSizeForTexture(false);
  EXPECT_EQ(image->GetSize(), Engine::Vector2(4.f, 8.f));
  image->SetSizeForTexture(true);
  EXPECT_EQ(image->GetSize(), Engine::Vector2(4.f, 8.f));
  // At 4 x 8 both modes give the same result. From a square they differ: keeping the height gives
  // 0.5 x 1, keeping the width would give 1 x 2.
  image->SetSize(Engine::Vector2(1.f, 1.f));
  image->SetSizeForTexture(true);
  EXPECT_EQ(image->GetSize(), Engine::Vector2(0.5f, 1.f));
}

TEST_F(ImageBoxTest, CanvasImageBoxTakesThePicturesAspect) {
  auto* box = Take<ImageBoxUIView>(ContentBoxTemplates::ImageBoxUIView());
  box->SetBoxSize(300);
  // 300 * 9 / 16 is 168.75, and the box holds the whole number below it.
  EXPECT_EQ(box->GetBoxSize(), Engine::Vector2(300, 168));
  ASSERT_EQ(Load(box, ServePicture("photo.png", 400, 300)), "ok");
  // The size is set again because the height is worked out from the picture present at that
  // moment: 300 * 300 / 400 = 225.
  box->SetBoxSize(300);
  EXPECT_EQ(box->GetBoxSize(), Engine::Vector2(300, 225));
  EXPECT_EQ(box->successEvent.Count(), 0u) << "a fired event forgets its subscribers";
  // The reset drops the picture and makes the image transparent, and the next SetBoxSize falls
  // back to 16:9.
  box->ResetValue();
  EXPECT_EQ(box->texture(), nullptr);
  EXPECT_EQ(box->image->color.a, 0.f);
  box->SetBoxSize(300);
  EXPECT_EQ(box->GetBoxSize(), Engine::Vector2(300, 168));
}

TEST_F(ImageBoxTest, PicturesThatCannotBeShownFailAndTheBoxKeepsItsSize) {
  struct Case {
    const char* name;
    MediaSourceUrlStruct record;
  };
  // At four bytes a pixel the 12000 x 12000 picture would take 576,000,000 bytes but the 16385 x
  // 16 one just 1,048,640, so the list covers a long side as well as a large area. Each record is
  // loaded twice, by the mesh panel and by the canvas box.
  const std::vector<Case> cases = {
      {"0-byte picture", ServeBytes("empty.png", "")},
      {"20000 x 20000 picture", ServeBytes("huge.png", PngHeaderOnly(20000, 20000))},
      {"12000 x 12000 picture", ServeBytes("large.png", PngHeaderOnly(12000, 12000))},
      {"16385 x 16 picture", ServeBytes("long.png", PngHeaderOnly(16385, 16))},
      {"not a picture", ServeBytes("notes.png", "just some text")},
  };
  for (const Case& c : cases) {
    auto* panel = Take<ImageBoxMeshPanel>(ContentBoxTemplates::ImageBoxMeshPanel());
    panel->SetBoxSize(1.6f);
    auto* box = Take<ImageBoxUIView>(ContentBoxTemplates::ImageBoxUIView());
    box->SetBoxSize(320);
    // rfind from position 0 tests for a prefix, so the wording after "failed" is free to change.
    EXPECT_EQ(Load(panel, c.record).rfind("failed", 0), 0u) << c.name;
    EXPECT_EQ(Load(box, c.record).rfind("failed", 0), 0u) << c.name;
    EXPECT_FLOAT_EQ(panel->bottomPanel->uvScaleX, 1.f) << c.name;
    EXPECT_FLOAT_EQ(panel->bottomPanel->uvScaleY, 1.f) << c.name;
    // Setting the size again would reveal an aspect left behind by the failed load; 320 * 9 / 16
    // is exactly 180.
    box->SetBoxSize(320);
    EXPECT_EQ(box->GetBoxSize(), Engine::Vector2(320, 180)) << c.name;
  }
}

TEST_F(ImageBoxTest, APictureArrivingAfterAResetIsDropped) {
  auto* box = Take<ImageBoxUIView>(ContentBoxTemplates::ImageBoxUIView());
  int answers = 0;
  const MediaSourceUrlStruct record = ServePicture("late.png", 40, 20);
  // Both callbacks count, because after a reset the box must report neither success nor failure.
  box->StreamImageFromUrl(record, record.fileName, [&] { ++answers; }, [&](const std::string&) { ++answers; }, nullptr);
  box->ResetValue();
  // A fixed number of frames, since the expected result is that nothing happens and there is no
  // answer to wait for.
  world.host.Step(120);
  EXPECT_EQ(answers, 0);
  EXPECT_EQ(box->texture(), nullptr);
}

// ---- web links -------------------------------------------------------------------------------

class WeblinkBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Stands in for starting a browser. Element 0 of the vector is the program, element 1 the
    // address; returning true reports a successful launch.
    Engine::Platform::BrowserOpener::SetLauncherForTests([this](const std::vector<std::string>& argv) {
      opened.push_back(argv.at(1));
      return true;
    });
  }
  // The launcher captures this fixture, so it must be replaced before the fixture is destroyed.
  void TearDown() override { Engine::Platform::BrowserOpener::SetLauncherForTests({}); }
  OrvantaTest::AppWorld world;
  std::vector<std::string> opened;
};

TEST_F(WeblinkBoxTest, TheOpenButtonOpensTheAddressThenAsksToClose) {
  auto* box = Take<WeblinkBoxUIView>(ContentBoxTemplates::WeblinkBoxUIView());
  ASSERT_NE(box, nullptr);
  std::vector<std::string> events;
  box->OnWeblinkOpenedEvent.Subscribe([&] { events.push_back("opened"); });
  box->CloseRequestEvent.Subscribe([&] { events.push_back("close"); });
  box->SetUrl("https://example.org/orvanta-demo");
  box->openLinkButton->Confirm();
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/orvanta-demo"}));
  EXPECT_EQ(events, (std::vector<std::string>{"opened", "close"}));
  box->closeButton->Confirm();
  EXPECT_EQ(events.back(), "close");
  // The reset also drops the subscribers. They capture variables of this test by reference, and a
  // pooled box that kept them would call into a finished test.
  box->ResetValue();
  EXPECT_EQ(box->targetUrl, "");
  EXPECT_EQ(box->OnWeblinkOpenedEvent.Count(), 0u);
  EXPECT_EQ(box->CloseRequestEvent.Count(), 0u);
}

TEST_F(WeblinkBoxTest, HostileAddressesOpenNothingAndReportNothing) {
  auto* box = Take<WeblinkBoxUIView>(ContentBoxTemplates::WeblinkBoxUIView());
  auto* container = Take<WeblinkContainerView>(ContentBoxTemplates::WeblinkContainerView());
  ASSERT_NE(container, nullptr);
  int reported = 0;
  box->OnWeblinkOpenedEvent.Subscribe([&] { ++reported; });
  box->CloseRequestEvent.Subscribe([&] { ++reported; });
  container->OnWeblinkOpenedEvent.Subscribe([&] { ++reported; });
  const std::vector<std::string> addresses = {
      "", "file:///etc/passwd", "javascript:alert(1)", "https://example.org/" + std::string(100 * 1024, 'x'),
      "https://exa mple.org/`reboot`", "; rm -rf ~"};
  // Both views get each address, as each has its own OpenLink, and they share one counter, so an
  // event from either one shows up.
  for (const std::string& address : addresses) {
    box->SetUrl(address);
    box->OpenLink();
    container->SetUrl(address);
    container->OpenLink();
  }
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(reported, 0);
  // Shell characters in an http address are no threat without a shell: they go as they are.
  container->SetUrl("https://example.org/?q=$(id);x");
  container->OpenLink();
  // The container still works after the refusals: this is the one address opened and the one event
  // counted.
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/?q=$(id);x"}));
  EXPECT_EQ(reported, 1);
}

TEST_F(WeblinkBoxTest, TheContainerMakesItsButtonsAtTheirAnchors) {
  Engine::GameObject* parent = Engine::GameObject::Create("Hotspot");
  // Away from the origin, so that a button placed by its local offset instead of its anchor's
  // world position would be noticed. The container is taken from the pool directly because Take
  // gives no parent.
  parent->transform()->SetPosition({1, 2, 3});
  auto* container = ZemkoLib::ObjectPoolSystem::RetrieveFromPooling<WeblinkContainerView>(
      ContentBoxTemplates::WeblinkContainerView(), parent->transform(), {0, 0, 0}, true);
  ASSERT_TRUE(container->closeButton && container->openButton);
  EXPECT_EQ(container->closeButton->transform()->parent(), container->transform());
  EXPECT_EQ(container->closeButton->transform()->position(), container->positionBack->position());
  EXPECT_EQ(container->openButton->transform()->position(), container->positionOpen->position());
}

}  // namespace
