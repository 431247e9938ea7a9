// What navigation and the screens rely on of the media scenes: the open scene script (its contract
// lives in the app state), the theme and the renderer controller.
#include <gtest/gtest.h>

#include <cmath>

#include "content/EnumName.hpp"
#include "appstate/MediaSceneScriptBase.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "scenes/RendererController.hpp"
#include "scenes/SimpleMarkerType.hpp"
#include "tests/xr/XRTestSupport.hpp"

namespace {

using namespace Orvanta;
using OrvantaTest::AppWorld;

// The smallest scene script: it loads nothing and sets the used scene and the opened flag
// directly, so the state kept by the base class can be checked alone.
class TestSceneScript : public MediaSceneScriptBase {
 public:
  void Show(int sceneId) {
    usedScene_ = std::make_shared<SceneDataModel>();
    usedScene_->id = sceneId;
    SetOpened(true);
  }
};

TEST(MediaSceneScript, IsTheCurrentSceneWhileItLives) {
  AppWorld world;
  EXPECT_EQ(MediaSceneScriptBase::currentScene(), nullptr);
  auto* script = Engine::GameObject::Create("Scene")->AddComponent<TestSceneScript>();
  // The script is the current scene as soon as it is added, before any frame has run, whereas
  // targetOpen rises only with the first frame.
  EXPECT_EQ(MediaSceneScriptBase::currentScene(), script);
  EXPECT_FALSE(script->targetOpen());
  world.host.Step();
  EXPECT_TRUE(script->targetOpen()) << "opening from its first frame";

  script->Show(12);
  // Both are new objects that differ in their id alone, so a match with the shown scene 12 can
  // only come from the id.
  SceneDataModel same, other;
  same.id = 12;
  other.id = 13;
  EXPECT_TRUE(script->CanDirectLoad(same));
  EXPECT_FALSE(script->CanDirectLoad(other));

  script->CloseCurrentScene(false);
  EXPECT_FALSE(script->targetOpen());
  EXPECT_TRUE(script->isOpened()) << "an animated close ends later";
  // An immediate close also ends the animated one that is still waiting.
  script->CloseCurrentScene(true);
  EXPECT_FALSE(script->isOpened());

  Engine::Object::Destroy(script->gameObject());
  // No frame is run in between: destroying the object clears the current scene at once, so nobody
  // is left with a pointer to a dead script.
  EXPECT_EQ(MediaSceneScriptBase::currentScene(), nullptr);
}

TEST(Theme, FallbackColoursUntilTheBuiltInAssetIsLoaded) {
  AppWorld world;
  // The fallbacks are given as 8-bit channel values over 255, for example 156 / 255 for green.
  EXPECT_EQ(DefaultMediaAssetContainer::colorPrimary(), Engine::Color(0, 156 / 255.f, 246 / 255.f, 1));
  EXPECT_EQ(DefaultMediaAssetContainer::colorDarkShade(), Engine::Color(20 / 255.f, 20 / 255.f, 20 / 255.f, 1));
  DefaultMediaAssetContainer::Load();
  ASSERT_NE(DefaultMediaAssetContainer::instance(), nullptr);
  EXPECT_EQ(DefaultMediaAssetContainer::colorPrimary(), DefaultMediaAssetContainer::instance()->primaryColor);
  // The address is kept to compare after the second Load; a newly built asset would also drop what
  // others hold from the first.
  const auto* loaded = DefaultMediaAssetContainer::instance().get();
  DefaultMediaAssetContainer::Load();
  EXPECT_EQ(DefaultMediaAssetContainer::instance().get(), loaded) << "a second load does nothing";
}

TEST(Theme, CommandIconsAndMarksComeFromTheAssetAndAreNoneWithoutIt) {
  AppWorld world;
  // Without the asset a lookup gives null and does not fail, so callers have to be ready for a
  // missing picture.
  EXPECT_EQ(DefaultMediaAssetContainer::GetTextureByCommand(CommandType::play), nullptr);
  EXPECT_EQ(DefaultMediaAssetContainer::textureClose(), nullptr);
  DefaultMediaAssetContainer::Load();
  using C = DefaultMediaAssetContainer;
  const auto& theme = *C::instance();
  // Some commands share a picture: previous with back, and playPause with play. A changed mapping
  // in the lookup has to be changed here too.
  const std::pair<CommandType, Engine::TexturePtr> table[] = {
      {CommandType::backToLibrary, theme.libraryButtonTexture}, {CommandType::previous, theme.backButtonTexture},
      {CommandType::back, theme.backButtonTexture},             {CommandType::forward, theme.forwardButtonTexture},
      {CommandType::home, theme.homeButtonTexture},             {CommandType::playPause, theme.playButtonTexture},
      {CommandType::play, theme.playButtonTexture},             {CommandType::pause, theme.pauseButtonTexture},
      {CommandType::fastForward, theme.fastForwardButtonTexture},
      {CommandType::fastBackward, theme.fastBackwardButtonTexture}};
  for (const auto& [type, texture] : table) {
    // Checked first, because two null textures would be equal on the next line and a missing
    // picture would pass unseen.
    EXPECT_NE(texture, nullptr) << EnumName(type) << ": the built-in picture is there";
    EXPECT_EQ(C::GetTextureByCommand(type), texture) << EnumName(type);
  }
  EXPECT_NE(C::GetTextureByCommand(CommandType::play), C::GetTextureByCommand(CommandType::pause));
  // These commands have no picture even with the asset loaded.
  for (CommandType none : {CommandType::none, CommandType::clearWatchCount, CommandType::reStart, CommandType::audioVolume,
                           CommandType::playContinue, CommandType::playbackSpeed, CommandType::playbackPosition})
    EXPECT_EQ(C::GetTextureByCommand(none), nullptr) << EnumName(none);
  EXPECT_NE(C::textureClose(), nullptr);
  EXPECT_NE(C::textureSuccess(), nullptr);
  EXPECT_NE(C::textureFail(), nullptr);
}

class RendererControllerTest : public ::testing::Test {
 protected:
  RendererControllerTest() { controller = Engine::GameObject::Create("Renderer")->AddComponent<RendererController>(); }
  AppWorld world;
  RendererController* controller;
};

// The texture's own alpha is 0.8. An override of 0.5 gives 0.5 * 0.8 = 0.4, while 0.996 already
// counts as full and leaves 0.8 instead of about 0.797. Values outside 0 to 1 are clamped, so 3
// gives 0.8 and -0.5 gives 0.
TEST_F(RendererControllerTest, AlphaOverrideScalesOnlyBelowTheThreshold) {
  const std::pair<float, float> cases[] = {{0.996f, 0.8f}, {0.5f, 0.4f}, {3.f, 0.8f}, {0.f, 0.f}, {-0.5f, 0.f}};
  for (const auto& [alpha, expected] : cases) {
    controller->textureColor = {1, 1, 1, 0.8f};
    controller->SetAlphaOverride(alpha);
    EXPECT_LE(controller->alphaOverride(), 1.f);
    EXPECT_GE(controller->alphaOverride(), 0.f);
    EXPECT_FLOAT_EQ(controller->targetColor().a, expected) << alpha;
    // The colour handed to the renderer has to follow the computed one without a further update
    // call.
    EXPECT_FLOAT_EQ(controller->properties()->color.a, expected) << alpha;
  }
}

TEST_F(RendererControllerTest, ColourTimesOpaqueTintAndTextureScaleAboutTheCentre) {
  controller->SetNewColorTint({0.5f, 1, 1, 0.5f});
  // A tint changes the colour only: its alpha of 0.5 is replaced by 1, and transparency is left to
  // the texture colour and the override.
  EXPECT_EQ(controller->colorTint().a, 1.f);
  controller->textureColor = {1, 0.5f, 1, 1};
  // textureColor is a plain field, so a write to it takes effect only with the next update. The
  // setters used elsewhere do that update themselves.
  controller->UpdateRenderer();
  EXPECT_EQ(controller->targetColor(), Engine::Color(0.5f, 0.5f, 1, 1));

  EXPECT_EQ(controller->properties()->mainTextureST, Engine::Vector4(1, 1, 0, 0));
  controller->SetTextureScale({2, 2});
  // A scale of 2 shows half the texture in each direction, and the offset (1 - 0.5) / 2 = 0.25
  // keeps the middle in place: 0.5 * 0.5 + 0.25 = 0.5.
  EXPECT_EQ(controller->properties()->mainTextureST, Engine::Vector4(0.5f, 0.5f, 0.25f, 0.25f));
  controller->ClearTexture();
  EXPECT_EQ(controller->properties()->mainTextureST, Engine::Vector4(1, 1, 0, 0));
  // The tiling is one over the scale, so a plain 0 would give infinity and a negative value would
  // mirror the picture.
  controller->SetTextureScale({0, -2});
  const Engine::Vector4 st = controller->properties()->mainTextureST;
  EXPECT_TRUE(std::isfinite(st.x) && std::isfinite(st.y) && std::isfinite(st.z) && std::isfinite(st.w))
      << "a zero or negative scale is held at a small positive one";
  EXPECT_GT(st.x, 0.f);
  controller->ClearTexture();

  controller->SetEnabled(false);
  EXPECT_FALSE(controller->properties().has_value()) << "a disabled controller overrides nothing";
  controller->SetEnabled(true);
  // Switching off drops the overrides but not the state behind them, so the earlier colour is back
  // without being set again.
  EXPECT_EQ(controller->properties()->color, Engine::Color(0.5f, 0.5f, 1, 1));
}

TEST_F(RendererControllerTest, OverridesReachTheMeshRenderersPropertyBlock) {
  // The renderer joins the object after the controller and must still be found by the setters
  // below.
  auto* renderer = controller->gameObject()->AddComponent<Engine::MeshRenderer>();
  auto texture = std::make_shared<Engine::Texture2D>(2, 2);
  // Also a plain field: it reaches the renderer with the setter calls that follow.
  controller->sortingOrder = 4;
  controller->SetTexture(texture);
  controller->SetTextureScale({2, 2});
  controller->SetColor({1, 0.5f, 1, 1});
  // Held by reference, so the checks after ClearTexture and SetEnabled see the block as it then
  // is.
  const Engine::MaterialPropertyBlock& block = renderer->propertyBlock();
  EXPECT_EQ(block.GetColor("_Color"), Engine::Color(1, 0.5f, 1, 1));
  EXPECT_EQ(block.GetTexture("_MainTex"), texture);
  EXPECT_EQ(block.GetVector("_MainTex_ST"), Engine::Vector4(0.5f, 0.5f, 0.25f, 0.25f));
  EXPECT_EQ(renderer->sortingOrder, 4);

  controller->ClearTexture();
  EXPECT_EQ(block.GetTexture("_MainTex"), nullptr) << "no texture: the material's own shows";
  controller->SetEnabled(false);
  EXPECT_TRUE(block.empty()) << "a disabled controller overrides nothing";
}

TEST(SimpleMarker, WatermarkKindsAreTheirElementTypeKeys) {
  // The names serve as keys, so renaming an enum value would break the match with the element
  // types.
  EXPECT_EQ(EnumName(SimpleMarkerType::watermarkText), "watermarkText");
  EXPECT_EQ(EnumName(SimpleMarkerType::watermarkSprite), "watermarkSprite");
  // The number is fixed as well, so a new kind must not be put in ahead of this one.
  EXPECT_EQ(static_cast<int>(SimpleMarkerType::markerImage), 2);
}

}  // namespace
