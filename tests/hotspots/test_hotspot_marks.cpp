// The text, image and audio-mark hotspots of both families from HotspotData records: their boxes'
// sizes, close buttons and colours, the audio point playing exactly while the content is open,
// pictures from the content server, the hand-over between open contents, the audio mark's pulse
// and its triggers, and the kinds that have nothing to open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appstate/DefaultMediaAssetContainer.hpp"
#include "engine/audio/AudioDevice.hpp"
#include "engine/audio/AudioListener.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Widgets.hpp"
#include "hotspots/HotspotMarks.hpp"
#include "hotspots/HotspotTemplates.hpp"
#include "hotspots/ImageBoxes.hpp"
#include "hotspots/TextBoxes.hpp"
#include "scenes/elements/AudioPointController.hpp"
#include "scenes/elements/InteractiveTriggers.hpp"
#include "scenes/elements/MIDefineObject.hpp"
#include "tests/hotspots/HotspotTestSupport.hpp"
#include "tests/scenes/elements/ElementsTestSupport.hpp"

namespace {

using namespace Orvanta;
using HotspotTest::CommandRecorder;

constexpr int kSoundId = 32;
constexpr int kPictureId = 30;
// This source has a valid entry and URL, but the served body has zero bytes, so the failure shows
// up only when the picture is loaded. A source id of 0, used further down, is the different case
// of no picture at all.
constexpr int kEmptyPictureId = 31;

// The content size of 40 gives a mesh box 4 units wide and a canvas box 800 wide. Tests with other
// sizes or without a title change the returned copy.
HotspotData Model(HotspotType type) {
  HotspotData model;
  model.type = type;
  model.label = "Mark";
  model.contentSize = 40;
  model.textTitle = "Title";
  model.textContent = "Content";
  return model;
}

class MarksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::AudioDeviceOptions o;
    // The loopback device makes the tests independent of sound hardware, and rendering on each
    // frame ties the audio to the frames that the tests step.
    o.kind = Engine::AudioDeviceOptions::Kind::Loopback;
    o.renderEachFrame = true;
    // A fatal failure in SetUp makes googletest skip the test body, so no test runs without an
    // open device.
    ASSERT_TRUE(Engine::AudioDevice::Open(o));
    Engine::GameObject::Create("Listener")->AddComponent<Engine::AudioListener>();
    // Loaded before any hotspot is built, because the boxes take their shade colours from this
    // container and the text box test compares against them.
    DefaultMediaAssetContainer::Load();
    MediaSourceDict sources;
    sources[kSoundId] = OrvantaTest::ServedWorld::AudioSource(kSoundId, MediaQualityType::raw,
                                                              served.Serve("tone.ogg", OrvantaTest::MakeToneFile(SF_FORMAT_OGG | SF_FORMAT_VORBIS, 440.f, 3.f)));
    MediaSourceData picture(kPictureId, MediaSourceType::image, "poster", MediaViewType::none, MediaStereoType::none);
    const std::string url = served.Serve("poster.png", OrvantaTest::MakePngBytes(160, 40));  // 4:1
    // Both qualities point to the same file, so the picture is found whichever of the two a box
    // asks for.
    for (MediaQualityType q : {MediaQualityType::raw, MediaQualityType::resFullHD}) picture.urls[q] = url;
    sources[kPictureId] = picture;
    MediaSourceData empty(kEmptyPictureId, MediaSourceType::image, "empty", MediaViewType::none, MediaStereoType::none);
    const std::string emptyUrl = served.Serve("empty.png", "");
    for (MediaQualityType q : {MediaQualityType::raw, MediaQualityType::resFullHD}) empty.urls[q] = emptyUrl;
    sources[kEmptyPictureId] = empty;
    served.InstallMedia(sources);
    container = Engine::GameObject::Create("Container");
  }
  void TearDown() override { Engine::AudioDevice::Close(); }

  template <class T>
  T* Shown(const Engine::Prefab* prefab, const HotspotData& model) {
    T* h = HotspotTest::Place<T>(prefab, container->transform(), HotspotTest::HotspotRecord(model));
    EXPECT_NE(h, nullptr);
    if (!h) return nullptr;
    h->SetShow(true);
    EXPECT_TRUE(served.StepUntil([h] { return h->loaded(); }));
    return h;
  }
  template <class T>
  T* Opened(T* h) {
    // The 40 frames give the opening animation and the start of the sound time to happen. Code
    // that needs the state right after a trigger calls OnFeatureTrigger itself.
    h->OnFeatureTrigger();
    served.world.host.Step(40);
    return h;
  }
  OrvantaTest::ServedWorld served;
  Engine::GameObject* container = nullptr;
  CommandRecorder commands;
};

TEST_F(MarksTest, TypeKeysAnswerTheirFamilies) {
  HotspotTemplates::Install();
  // The short type keys do not all lead to one family: "textBox" gives the canvas version,
  // "imageBox" and "audio" the mesh one. A full class name picks the family directly, as the last
  // line does for the mesh text box.
  const MIDefineObject& table = MIDefineObject::Default();
  EXPECT_EQ(table.GetElementTemplate("textBox"), HotspotTemplates::TextBoxUI());
  EXPECT_EQ(table.GetElementTemplate("imageBox"), HotspotTemplates::ImageBoxMesh());
  EXPECT_EQ(table.GetElementTemplate("audio"), HotspotTemplates::AudioMarkMesh());
  EXPECT_EQ(table.GetElementTemplate("Hotspot_TextBoxMesh"), HotspotTemplates::TextBoxMesh());
}

TEST_F(MarksTest, MeshTextBoxIsSizedFromTheRecordWithItsCloseButtonBelow) {
  auto* h = Shown<Hotspot_TextBoxMesh>(HotspotTemplates::TextBoxMesh(), Model(HotspotType::textBox));
  ASSERT_TRUE(h->textBox && h->closeButton);
  // The width is the content size divided by ten, 40 / 10 = 4, and the height keeps 16:9, 4 × 9 /
  // 16 = 2.25.
  EXPECT_FLOAT_EQ(h->textBox->GetBoxSize().x, 4.f);
  EXPECT_FLOAT_EQ(h->textBox->GetBoxSize().y, 2.25f);
  EXPECT_EQ(h->textBox->transform()->parent(), h->contentArea.Get());
  // Measured from the middle of the box: half the height, 1.125, plus 0.48 puts the button at
  // -1.605.
  EXPECT_NEAR(h->closeButton->transform()->localPosition().y, -1.125f - 0.48f, 1e-5f);
  EXPECT_EQ(h->closeButton->GetSize(), Engine::Vector2(0.64f, 0.64f));
  EXPECT_EQ(h->textBox->titleText->color, DefaultMediaAssetContainer::colorLightShade());
  EXPECT_EQ(h->textBox->textBackground->targetColor(), DefaultMediaAssetContainer::colorDarkShade());
  EXPECT_FALSE(h->audioPoint) << "no audio, no audio point";

  Opened(h);
  ASSERT_TRUE(h->contentActivated());
  // Confirms the button directly instead of sending a ray, which is enough to check that it is
  // wired to the hotspot's close.
  h->closeButton->OnInteractConfirmed();
  EXPECT_FALSE(h->contentActivated());

  // Two settings in one model: the close button is not built at all, while the title row exists
  // and is only switched off.
  HotspotData hidden = Model(HotspotType::textBox);
  hidden.hideCloseButton = true;
  hidden.textTitle.clear();
  auto* bare = Shown<Hotspot_TextBoxMesh>(HotspotTemplates::TextBoxMesh(), hidden);
  EXPECT_FALSE(bare->closeButton);
  EXPECT_FALSE(bare->textBox->titleText->gameObject()->activeSelf()) << "an empty title hides the title row";
}

TEST_F(MarksTest, CanvasTextBoxFollowsTheColourTheme) {
  struct Case {
    HotspotColorTheme theme;
    Engine::Color background, text, close;
  };
  // Background and text are opposites in each theme, and the close graphic takes the background's
  // colour, but at full alpha instead of 0.95.
  const std::vector<Case> cases = {
      {HotspotColorTheme::Dark, {0, 0, 0, 0.95f}, {1, 1, 1, 1}, {0, 0, 0, 1}},
      {HotspotColorTheme::Light, {1, 1, 1, 0.95f}, {0, 0, 0, 1}, {1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    HotspotData model = Model(HotspotType::textBox);
    model.colorTheme = c.theme;
    auto* h = Shown<Hotspot_TextBoxUI>(HotspotTemplates::TextBoxUI(), model);
    ASSERT_TRUE(h->textBoxUI);
    TextBoxUIView* view = h->textBoxUI.Get();
    // The canvas uses 20 units per step of content size: 40 × 20 = 800 wide, and 800 × 9 / 16 =
    // 450 high.
    EXPECT_EQ(view->GetBoxSize(), Engine::Vector2(800, 450));
    EXPECT_EQ(view->textBackground->color, c.background);
    EXPECT_EQ(view->titleText->color, c.text);
    EXPECT_EQ(view->contentText->color, c.text);
    EXPECT_EQ(view->closeButtonGraphic->color, c.close);
    EXPECT_TRUE(view->closeObject->activeSelf());
    Opened(h);
    // The canvas button is a widget inside the box view, so it is reached through the view and not
    // through a field of the hotspot as in the mesh family.
    view->closeButton->Confirm();
    EXPECT_FALSE(h->contentActivated());
  }
  HotspotData hidden = Model(HotspotType::textBox);
  hidden.hideCloseButton = true;
  hidden.textTitle.clear();
  auto* bare = Shown<Hotspot_TextBoxUI>(HotspotTemplates::TextBoxUI(), hidden);
  // Unlike the mesh family, the canvas box keeps its close object and only deactivates it.
  EXPECT_FALSE(bare->textBoxUI->closeObject->activeSelf());
  EXPECT_FALSE(bare->textBoxUI->titleText->gameObject()->activeSelf());
}

TEST_F(MarksTest, TheAudioPointPlaysExactlyWhileTheContentIsOpen) {
  HotspotData model = Model(HotspotType::textBox);
  model.audioContent.audioSourceId = kSoundId;
  struct Family {
    const char* name;
    const Engine::Prefab* prefab;
  };
  for (const Family& f : {Family{"mesh", HotspotTemplates::TextBoxMesh()}, Family{"canvas", HotspotTemplates::TextBoxUI()},
                          Family{"mesh image", HotspotTemplates::ImageBoxMesh()}, Family{"canvas image", HotspotTemplates::ImageBoxUI()}}) {
    // All four prefabs get the same model with a picture. The mesh image box needs one, since
    // without it that kind neither builds its audio point nor opens. The type stays textBox even
    // for the image prefabs, as the template decides which box is built.
    HotspotData withPicture = model;
    withPicture.imgSourceId = kPictureId;
    auto* h = Shown<HotspotElementBase>(f.prefab, withPicture);
    // The base type has no field for the audio point, so it is searched for; passing true includes
    // inactive objects in the search.
    AudioPointController* point = h->gameObject()->GetComponentInChildren<AudioPointController>(true);
    ASSERT_NE(point, nullptr) << f.name;
    EXPECT_TRUE(point->IsAudioLoaded()) << f.name << ": the load waits for the clip";
    // The point hangs from the container and not from the content area, so the area being scaled
    // or switched off by an animation does not touch the sound's object.
    EXPECT_EQ(point->transform()->parent(), h->parentContainer.Get()) << f.name;
    EXPECT_FALSE(point->shouldAudioPlay()) << f.name;
    Opened(h);
    EXPECT_TRUE(point->IsAudioPlaying()) << f.name;
    h->OnFeatureClose();
    // The playing state is read after one more frame, because a stop need not reach the audio
    // source within the call. The wish to play, shouldAudioPlay, is read without a frame in
    // between further down.
    served.world.host.Step();
    EXPECT_FALSE(point->IsAudioPlaying()) << f.name;
    h->OnFeatureTrigger();
    // Follows the trigger without a frame in between, so a hide has to cancel even a sound that
    // has only just been asked for.
    h->SetShow(false);
    EXPECT_FALSE(point->shouldAudioPlay()) << f.name << ": a hide closes and stops";
  }
}

TEST_F(MarksTest, OpeningOneContentClosesTheOther) {
  auto* a = Shown<Hotspot_TextBoxUI>(HotspotTemplates::TextBoxUI(), Model(HotspotType::textBox));
  HotspotData imageModel = Model(HotspotType::imageBox);
  imageModel.imgSourceId = kPictureId;
  // The two hotspots come from different families on purpose: the handle of the open content
  // belongs to the common base, so a mesh hotspot has to close a canvas one.
  auto* b = Shown<Hotspot_ImageBoxMesh>(HotspotTemplates::ImageBoxMesh(), imageModel);
  Opened(a);
  EXPECT_TRUE(a->contentSwitcher->isOn());
  Opened(b);
  EXPECT_FALSE(a->contentActivated());
  EXPECT_FALSE(a->contentSwitcher->isOn()) << "the other content closed with its animation";
  EXPECT_TRUE(b->contentActivated());
  EXPECT_EQ(HotspotElementBase::currentShowHotspot(), b);
}

TEST_F(MarksTest, ImageBoxesTakeThePicturesAspect) {
  HotspotData model = Model(HotspotType::imageBox);
  model.imgSourceId = kPictureId;
  model.contentSize = 20;
  auto* mesh = Shown<Hotspot_ImageBoxMesh>(HotspotTemplates::ImageBoxMesh(), model);
  ASSERT_TRUE(mesh->imageBox);
  // Size 20 gives a width of 2, and at 4:1 the height is 2 / 4 = 0.5. The 16:9 height would have
  // been 1.125.
  EXPECT_EQ(mesh->imageBox->GetSize(), Engine::Vector2(2.f, 0.5f)) << "width kept, the picture's 4:1 aspect";
  // The button follows the corrected height, half of 0.5 plus 0.48, so it has to be placed after
  // the picture's aspect is known, or moved then.
  EXPECT_NEAR(mesh->closeButton->transform()->localPosition().y, -0.25f - 0.48f, 1e-5f);

  auto* canvas = Shown<Hotspot_ImageBoxUI>(HotspotTemplates::ImageBoxUI(), model);
  ASSERT_TRUE(canvas->imageBoxUI);
  // The same rule in canvas units: 20 × 20 = 400 wide and 400 / 4 = 100 high.
  EXPECT_EQ(canvas->imageBoxUI->GetBoxSize(), Engine::Vector2(400, 100));
  EXPECT_NE(canvas->imageBoxUI->texture(), nullptr);
}

TEST_F(MarksTest, ABrokenPictureLeavesTheBoxAt16To9AndClosable) {
  HotspotData model = Model(HotspotType::imageBox);
  // Shown also expects loaded() to become true, so a picture that cannot be read must still let
  // the load finish.
  model.imgSourceId = kEmptyPictureId;
  model.contentSize = 16;
  auto* mesh = Shown<Hotspot_ImageBoxMesh>(HotspotTemplates::ImageBoxMesh(), model);
  // The box falls back to 16:9: 16 / 10 = 1.6 wide and 1.6 × 9 / 16 = 0.9 high. The canvas box
  // gets 16 × 20 = 320 by 180 in the same way.
  EXPECT_FLOAT_EQ(mesh->imageBox->GetSize().x, 1.6f);
  EXPECT_FLOAT_EQ(mesh->imageBox->GetSize().y, 0.9f);
  auto* canvas = Shown<Hotspot_ImageBoxUI>(HotspotTemplates::ImageBoxUI(), model);
  EXPECT_EQ(canvas->imageBoxUI->GetBoxSize(), Engine::Vector2(320, 180));
  for (HotspotElementBase* h : std::vector<HotspotElementBase*>{mesh, canvas}) {
    Opened(h);
    EXPECT_TRUE(h->contentActivated());
    h->OnFeatureClose();
    EXPECT_FALSE(h->contentActivated());
  }
}

TEST_F(MarksTest, AnImageBoxWithoutAPicture) {
  HotspotData model = Model(HotspotType::imageBox);
  model.imgSourceId = 0;
  // A sound is set on purpose: in the mesh family the missing picture outweighs it, so no audio
  // point is built either.
  model.audioContent.audioSourceId = kSoundId;
  auto* mesh = Shown<Hotspot_ImageBoxMesh>(HotspotTemplates::ImageBoxMesh(), model);
  EXPECT_FALSE(mesh->triggerIcon->enableTriggerClick()) << "the mesh marker cannot be clicked";
  EXPECT_FALSE(mesh->imageBox);
  EXPECT_FALSE(mesh->audioPoint);
  // Triggered from code, past the disabled click, so the refusal has to sit in the trigger path
  // too and not only in the icon.
  mesh->OnFeatureTrigger();
  EXPECT_FALSE(mesh->contentActivated()) << "nothing opens";

  // The canvas family behaves differently with the same model: its marker stays clickable and the
  // content opens with an empty box. Merging the two families' checks would break one half of this
  // test.
  auto* canvas = Shown<Hotspot_ImageBoxUI>(HotspotTemplates::ImageBoxUI(), model);
  EXPECT_TRUE(canvas->triggerIcon->enableTriggerClick());
  Opened(canvas);
  EXPECT_TRUE(canvas->contentActivated());
  EXPECT_EQ(canvas->imageBoxUI->texture(), nullptr) << "an image box without a picture";
}

TEST_F(MarksTest, TheAudioMarkPulsesWithTheStrength) {
  struct Case {
    float strength, target;
  };
  // The strength is held between 0 and 4, and each step adds an eighth: 2 gives 1 + 2 / 8 = 1.25
  // and 4 gives 1.5. Below 0 the scale stays 1, and 9 gives the same 1.5 as 4.
  for (const Case& c : {Case{-1, 1}, Case{0, 1}, Case{2, 1.25f}, Case{4, 1.5f}, Case{9, 1.5f}})
    EXPECT_FLOAT_EQ(AudioMarkTargetScale(c.strength), c.target) << c.strength;

  HotspotData model = Model(HotspotType::audio);
  model.audioContent.audioSourceId = kSoundId;
  auto* mesh = Shown<Hotspot_AudioMarkMesh>(HotspotTemplates::AudioMarkMesh(), model);
  mesh->UpdatePulse(2.f);
  // Starts at 1 and moves 0.3 of the distance: 1 + 0.25 × 0.3 = 1.075.
  EXPECT_FLOAT_EQ(mesh->currentScale, 1.075f) << "30 % of the way to 1.25";
  mesh->UpdatePulse(2.f);
  // The second step starts from the scale reached before, not from 1: 1.075 + 0.175 × 0.3 =
  // 1.1275. The approach slows down and does not overshoot the target.
  EXPECT_FLOAT_EQ(mesh->currentScale, 1.075f + (1.25f - 1.075f) * 0.3f);
  EXPECT_FLOAT_EQ(mesh->triggerIcon->transform()->localScale().x, mesh->currentScale);

  auto* canvas = Shown<Hotspot_AudioMarkUI>(HotspotTemplates::AudioMarkUI(), model);
  canvas->UpdatePulse(4.f);
  // The target for strength 4 is 1.5, so one step gives 1 + 0.5 × 0.3 = 1.15.
  EXPECT_FLOAT_EQ(canvas->triggerIcon->transform()->localScale().x, 1.15f);
  canvas->OnFeatureTrigger();
  EXPECT_EQ(canvas->triggerIcon->transform()->localScale().x, 1.f) << "opening resets the icon";

  // While the sound plays, the icon follows the sound's own strength.
  Opened(mesh);
  ASSERT_TRUE(mesh->audioPoint->IsAudioPlaying());
  ASSERT_TRUE(served.StepUntil([mesh] { return mesh->currentScale > 1.001f; }, 120));
}

TEST_F(MarksTest, AnAudioMarkTriggeredWhilePlaying) {
  struct Case {
    HotspotTriggerType trigger;
    bool closes;
  };
  // The second trigger on a playing mark depends on the marker's trigger type: with gazeDelay it
  // closes the content and stops the sound, with instant the mark stays open and plays on. Both
  // families have to agree.
  for (const Case& c : {Case{HotspotTriggerType::gazeDelay, true}, Case{HotspotTriggerType::instant, false}}) {
    for (const Engine::Prefab* prefab : {HotspotTemplates::AudioMarkMesh(), HotspotTemplates::AudioMarkUI()}) {
      HotspotData model = Model(HotspotType::audio);
      model.audioContent.audioSourceId = kSoundId;
      model.markerTrigger = c.trigger;
      auto* h = Shown<HotspotElementBase>(prefab, model);
      auto* point = h->gameObject()->GetComponentInChildren<AudioPointController>(true);
      Opened(h);
      ASSERT_TRUE(point->IsAudioPlaying());
      h->OnFeatureTrigger();
      // One frame passes before the sound is checked, so a stop asked for by the second trigger
      // has taken effect.
      served.world.host.Step();
      EXPECT_EQ(point->IsAudioPlaying(), !c.closes) << prefab->key();
      EXPECT_EQ(h->contentActivated(), !c.closes) << prefab->key();
      // For the instant case this is the first close, so the hide alone has to end the sound. For
      // gazeDelay the content is closed already and the hide must leave it that way.
      h->SetShow(false);
      EXPECT_FALSE(point->shouldAudioPlay()) << "a hide stops the sound";
    }
  }
}

TEST_F(MarksTest, AnAudioMarkWithoutASound) {
  // The model keeps its default audio content with no source id set, so the mark has nothing to
  // play.
  HotspotData model = Model(HotspotType::audio);
  auto* mesh = Shown<Hotspot_AudioMarkMesh>(HotspotTemplates::AudioMarkMesh(), model);
  // As with the image box that has no picture, the mesh family disables the click and also ignores
  // a trigger from code, while the canvas family opens anyway.
  EXPECT_FALSE(mesh->triggerIcon->enableTriggerClick());
  mesh->OnFeatureTrigger();
  EXPECT_FALSE(mesh->contentActivated()) << "never opens";

  auto* canvas = Shown<Hotspot_AudioMarkUI>(HotspotTemplates::AudioMarkUI(), model);
  EXPECT_TRUE(canvas->triggerIcon->enableTriggerClick());
  // Raises the icon to 1.15 first; otherwise the scale of 1 after opening would also hold if the
  // trigger did not reset it.
  canvas->UpdatePulse(4.f);
  canvas->OnFeatureTrigger();
  EXPECT_TRUE(canvas->contentActivated());
  EXPECT_EQ(canvas->triggerIcon->transform()->localScale().x, 1.f);
  EXPECT_FALSE(canvas->audioPoint->IsAudioPlaying()) << "plays nothing";
}

TEST_F(MarksTest, PausingMarksResumeOnlyWhenTheyWereOpen) {
  HotspotData model = Model(HotspotType::textBox);
  model.pauseVideo = true;
  auto* h = Shown<Hotspot_TextBoxUI>(HotspotTemplates::TextBoxUI(), model);
  // The content has not been opened yet, so this hide must not send "playContinue" for a video
  // that the hotspot did not pause.
  h->SetShow(false);
  EXPECT_TRUE(commands.sent.empty());
  h->SetShow(true);
  Opened(h);
  // Closes through the box's own button and not through OnFeatureClose, so the list also shows
  // that this path resumes the video, and does so just once.
  h->textBoxUI->closeButton->Confirm();
  EXPECT_EQ(commands.sent, (std::vector<std::string>{"pause", "playContinue"}));
}

}  // namespace
