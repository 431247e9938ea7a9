// The two hotspot families through the kinds' templates: the marker and its label (placed below
// the icon, shown on hover), the cursor area, the canvas marker's size, the icon streamed from the
// content server, unloading during that download, and both content switches.
#include <gtest/gtest.h>

#include <string>

#include "content/AppFeatureOption.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
#include "foundation/pool/ObjectPoolSystem.hpp"
#include "scenes/elements/ElementTemplates.hpp"
#include "hotspots/HotspotMarks.hpp"
#include "hotspots/HotspotTemplates.hpp"
#include "hotspots/TextBoxes.hpp"
#include "scenes/elements/InteractiveTriggers.hpp"
#include "tests/hotspots/HotspotTestSupport.hpp"
#include "tests/scenes/elements/ElementsTestSupport.hpp"

namespace {

using namespace Orvanta;

// Every TextModel names this source, but only ServeIcon installs it. In tests that do not call
// ServeIcon the hotspot still has to finish loading without a picture.
constexpr int kIconId = 21;

HotspotData TextModel(HotspotLabelShowType labelShow = HotspotLabelShowType::show) {
  HotspotData model;
  model.type = HotspotType::textBox;
  model.label = "About";
  model.labelShow = labelShow;
  model.markerIconSourceId = kIconId;
  model.textTitle = "The lobby";
  model.textContent = "Every scene starts here.";
  model.contentSize = 30;
  return model;
}

class FamilyTest : public ::testing::Test {
 protected:
  // The option is a static shared by all tests in the process. It is set before each test and put
  // back in TearDown, so the cursor area test, which ends with it off, cannot affect the tests
  // after it, even when an assertion leaves a test early.
  void SetUp() override {
    AppFeatureOption::DefaultBehaviourOptions::HOTSPOT_EXTRA_FIELD = true;
    container = Engine::GameObject::Create("Container");
  }
  void TearDown() override { AppFeatureOption::DefaultBehaviourOptions::HOTSPOT_EXTRA_FIELD = true; }
  // An icon of width x height pixels served as media source kIconId.
  void ServeIcon(int width, int height) {
    Orvanta::MediaSourceDict sources;
    Orvanta::MediaSourceData icon(kIconId, MediaSourceType::image, "icon", MediaViewType::none, MediaStereoType::none);
    // Only the thumb quality gets a URL, and that is enough for the marker icons of both families.
    icon.urls[MediaQualityType::thumb] = served.Serve("icon.png", OrvantaTest::MakePngBytes(width, height));
    sources[kIconId] = icon;
    served.InstallMedia(sources);
  }
  template <class T>
  T* Shown(const Engine::Prefab* prefab, const HotspotData& model, Engine::Vector3 size = {0.5f, 0.5f, 0}) {
    T* h = HotspotTest::Place<T>(prefab, container->transform(), HotspotTest::HotspotRecord(model, {0, 0, 6}, size));
    // The fatal ASSERT macros of googletest contain a plain return and do not compile in a
    // function that returns a value. An EXPECT followed by an early return gives the same
    // protection against a null h.
    EXPECT_NE(h, nullptr);
    if (!h) return nullptr;
    h->SetShow(true);
    // Loading takes several frames, so the marker, label and boxes may be inspected only after
    // this wait. The lambda copies the pointer, not the element.
    EXPECT_TRUE(served.StepUntil([h] { return h->loaded(); }));
    return h;
  }
  OrvantaTest::ServedWorld served;
  Engine::GameObject* container = nullptr;
};

TEST_F(FamilyTest, MeshMarkerLabelSitsBelowTheIconAndShowsOnHover) {
  auto* h = Shown<Hotspot_TextBoxMesh>(HotspotTemplates::TextBoxMesh(), TextModel(HotspotLabelShowType::onHover));
  ASSERT_TRUE(h->triggerIcon && h->triggerLabel);
  EXPECT_EQ(h->triggerIcon->transform()->parent(), h->markerArea.Get());
  EXPECT_EQ(h->triggerIcon->GetSize(), Engine::Vector2(0.5f, 0.5f));
  EXPECT_EQ(h->triggerLabel->textRenderer->text, "About");
  // The icon is 0.5 high, so its lower edge lies at -0.25, and the label sits another 0.3 below
  // that, at -0.55.
  EXPECT_NEAR(h->triggerLabel->transform()->localPosition().y, -0.25f - 0.3f, 1e-6f);
  EXPECT_FALSE(h->triggerLabel->gameObject()->activeSelf()) << "hidden until a ray comes";
  RayInputReaction* reaction = h->triggerIcon->featureButtonInputReaction.Get();
  reaction->RayIn(0);
  EXPECT_TRUE(h->triggerLabel->gameObject()->activeSelf());
  reaction->RayOut(0);
  EXPECT_FALSE(h->triggerLabel->gameObject()->activeSelf());

  for (auto [mode, shown] : {std::pair{HotspotLabelShowType::show, true}, std::pair{HotspotLabelShowType::notShow, false}}) {
    auto* other = Shown<Hotspot_TextBoxMesh>(HotspotTemplates::TextBoxMesh(), TextModel(mode));
    EXPECT_EQ(other->triggerLabel->gameObject()->activeSelf(), shown);
    other->triggerIcon->featureButtonInputReaction->RayIn(0);
    EXPECT_EQ(other->triggerLabel->gameObject()->activeSelf(), shown) << "no hover listener";
  }
}

TEST_F(FamilyTest, CursorAreaOnlyWithTheFeatureOption) {
  // The option is set before the hotspots are placed, since it decides while they load whether an
  // area is built. Both families are checked under each value.
  for (bool on : {true, false}) {
    AppFeatureOption::DefaultBehaviourOptions::HOTSPOT_EXTRA_FIELD = on;
    auto* mesh = Shown<Hotspot_TextBoxMesh>(HotspotTemplates::TextBoxMesh(), TextModel());
    auto* canvas = Shown<Hotspot_TextBoxUI>(HotspotTemplates::TextBoxUI(), TextModel());
    EXPECT_EQ(static_cast<bool>(mesh->cursorArea), on);
    EXPECT_EQ(static_cast<bool>(canvas->cursorArea), on);
    if (!on) continue;
    // Twice the 0.5 icon side, which gives 1.0. The canvas check below uses the same factor on
    // whatever size its icon has.
    EXPECT_EQ(mesh->cursorArea->GetSize(), Engine::Vector2(1.f, 1.f));
    EXPECT_EQ(canvas->cursorArea->GetSize(), canvas->triggerIcon->GetSize() * 2.f);
    // The wider area opens a closed content, and is released with the hotspot.
    mesh->cursorArea->OnInteractConfirmed();
    EXPECT_TRUE(mesh->contentActivated());
    // Keeps a separate handle to the area, so that its lifetime can be checked after the hotspot
    // has been given back and may have dropped its own reference.
    const Engine::Ref<InteractiveTriggerEmpty> area = mesh->cursorArea;
    HotspotTest::GiveBack(mesh);
    // The area is checked only after one more frame, which gives a deferred destruction the chance
    // to take effect.
    served.world.host.Step();
    EXPECT_FALSE(area.IsAlive());
  }
}

TEST_F(FamilyTest, CanvasMarkerSideIsTheServerSizeTimesTwenty) {
  struct Case {
    float initialX;
    float side;
  };
  // Sizes 0.5 and 0.6 become 5 × 20 = 100 and 6 × 20 = 120. Size 0.25 would give 50 by the same
  // sum but is expected to give 40, which fits a whole-numbered server size where 2.5 becomes 2.
  // Replacing the rounding by a plain factor of 200 would break this case.
  for (const Case& c : {Case{0.25f, 40.f}, Case{0.5f, 100.f}, Case{0.6f, 120.f}}) {
    auto* h = Shown<Hotspot_TextBoxUI>(HotspotTemplates::TextBoxUI(), TextModel(), {c.initialX, c.initialX, 0});
    EXPECT_EQ(h->triggerIcon->GetSize(), Engine::Vector2(c.side, c.side)) << c.initialX;
  }
}

TEST_F(FamilyTest, AnIconFromTheServerReplacesTheLabel) {
  ServeIcon(64, 128);  // twice as tall as wide
  auto* h = Shown<Hotspot_TextBoxMesh>(HotspotTemplates::TextBoxMesh(), TextModel());
  // The limit of 0.9 lies between the height before the picture, 0.5, and the final one: width 0.5
  // times 128 / 64 gives 1.0.
  ASSERT_TRUE(served.StepUntil([h] { return h->triggerIcon->GetSize().y > 0.9f; }));
  EXPECT_NEAR(h->triggerIcon->GetSize().y, 1.f, 1e-5f) << "the icon keeps its width and takes the picture's aspect";
  // The label has to move when the icon grows: half of the new height 1.0 plus the 0.3 gap puts it
  // at -0.8 instead of -0.55.
  EXPECT_NEAR(h->triggerLabel->transform()->localPosition().y, -0.5f - 0.3f, 1e-5f);
  // Counted before the canvas hotspot below asks for the same icon, so it covers the mesh
  // hotspot's download alone.
  EXPECT_EQ(served.server->RequestCount("/icon.png"), 1u);

  auto* canvas = Shown<Hotspot_TextBoxUI>(HotspotTemplates::TextBoxUI(), TextModel());
  ASSERT_TRUE(served.StepUntil([canvas] { return canvas->triggerIcon->featureButtonGraphic->texture != nullptr; }));
  EXPECT_EQ(canvas->triggerIcon->featureButtonGraphic->texture->height(), 128);
}

TEST_F(FamilyTest, UnloadingDuringTheIconDownloadIsSafe) {
  ServeIcon(32, 32);
  // Holds the answer back long enough for the hotspot to be given back while its request is still
  // open.
  served.server->InjectFault("/icon.png", Tools::Fault::Delay(std::chrono::milliseconds(300)));
  for (const Engine::Prefab* prefab : {HotspotTemplates::TextBoxMesh(), HotspotTemplates::TextBoxUI()}) {
    // Placed by hand because Shown would wait for the load to finish, and this test has to
    // interrupt it. The base type lets one loop serve both families.
    auto* h = HotspotTest::Place<HotspotElementBase>(prefab, container->transform(), HotspotTest::HotspotRecord(TextModel()));
    h->SetShow(true);
    served.world.host.Step(3);  // the download is on its way
    EXPECT_FALSE(h->loaded());
    HotspotTest::GiveBack(h);
    // These frames give the delayed answer time to come in for a hotspot that is already back in
    // the pool. It must then neither mark the hotspot as loaded nor switch its object on again.
    served.world.host.Step(60);
    EXPECT_FALSE(h->loaded());
    EXPECT_FALSE(h->gameObject()->activeSelf());
  }
  // A reused hotspot loads afresh.
  auto* again = Shown<Hotspot_TextBoxMesh>(HotspotTemplates::TextBoxMesh(), TextModel());
  EXPECT_TRUE(again->triggerIcon);
}

TEST_F(FamilyTest, MeshSwitchShowsBothDuringAnOpenAndOneAtTheEnds) {
  auto* h = Shown<Hotspot_TextBoxMesh>(HotspotTemplates::TextBoxMesh(), TextModel());
  Engine::GameObject* marker = h->markerArea->gameObject();
  Engine::GameObject* content = h->contentArea->gameObject();
  EXPECT_TRUE(marker->activeSelf());
  EXPECT_FALSE(content->activeSelf());
  h->OnFeatureTrigger();
  // Two frames are enough to start the animation but not to end it, so both areas are active and
  // the scale lies strictly between 0 and 1.
  served.world.host.Step(2);
  EXPECT_TRUE(marker->activeSelf());
  EXPECT_TRUE(content->activeSelf());
  const float midway = h->contentArea->localScale().x;
  EXPECT_GT(midway, 0.f);
  EXPECT_LT(midway, 1.f);
  // One progress value drives both areas. At 0.25, for example, the content has scale 0.25, the
  // marker 0.75, and the marker has moved 0.025 along z.
  EXPECT_NEAR(h->markerArea->localScale().x, 1.f - midway, 1e-5f);
  EXPECT_NEAR(h->markerArea->localPosition().z, 0.1f * midway, 1e-5f);
  ASSERT_TRUE(served.StepUntil([h] { return !h->contentSwitcher->isDoingAnim(); }, 200));
  EXPECT_FALSE(marker->activeSelf());
  EXPECT_TRUE(content->activeSelf());
  EXPECT_EQ(h->contentArea->localScale(), Engine::Vector3(1, 1, 1));
  // The second argument skips the animation: the end state is checked without stepping a single
  // frame.
  h->ActivateContent(false, true);
  EXPECT_FALSE(content->activeSelf()) << "an immediate close";
  EXPECT_TRUE(marker->activeSelf());
}

TEST_F(FamilyTest, CanvasSwitchScalesAndFades) {
  auto* h = Shown<Hotspot_TextBoxUI>(HotspotTemplates::TextBoxUI(), TextModel());
  Engine::Transform* box = h->textBoxUI->transform();
  auto* group = h->textBoxUI->gameObject()->GetComponent<Engine::CanvasGroup>();
  ASSERT_NE(group, nullptr);
  // While closed, the canvas box is hidden by scale 0 and alpha 0, whereas the mesh family
  // deactivates its content area.
  EXPECT_EQ(box->localScale().x, 0.f);
  EXPECT_EQ(group->alpha, 0.f);
  h->OnFeatureTrigger();
  ASSERT_TRUE(served.StepUntil([h] { return !h->contentSwitcher->isDoingAnim(); }, 200));
  EXPECT_EQ(box->localScale().x, 1.f);
  EXPECT_EQ(group->alpha, 1.f);
  EXPECT_EQ(h->triggerIcon->transform()->localScale().x, 0.f);
  h->OnFeatureClose();
  // The close has begun but not ended after two frames. isOn tells which way the switch is set,
  // while the scale tells how far the picture has followed.
  served.world.host.Step(2);
  EXPECT_FALSE(h->contentSwitcher->isOn()) << "off as soon as a close starts";
  EXPECT_GT(box->localScale().x, 0.f) << "while the box still shrinks";
}

TEST_F(FamilyTest, WithoutAMarkerAreaTheMarkerHangsFromTheContainer) {
  const Engine::Prefab* bare = ElementTemplates::Ensure("Test_BareMeshHotspot", [](Engine::Transform* parent) {
    Engine::GameObject* root = Engine::GameObject::Create("Bare", parent);
    // The object stays inactive while its component is being set up and changed, and is switched
    // on only when the fields have their final values.
    root->SetActive(false);
    auto* hotspot = root->AddComponent<HotspotElementMeshBase>();
    HotspotTemplates::SetUpMeshHotspot(root, *hotspot, false);
    // The setup helper has run by now, so both areas are cleared afterwards. That leaves the
    // element no marker area and forces the fallback to parentContainer.
    hotspot->markerArea.Reset();
    hotspot->contentArea.Reset();
    root->SetActive(true);
    return root;
  });
  auto* h = Shown<HotspotElementMeshBase>(bare, TextModel());
  EXPECT_EQ(h->triggerIcon->transform()->parent(), h->parentContainer.Get());
  EXPECT_EQ(h->triggerLabel->transform()->parent(), h->parentContainer.Get());
  h->OnFeatureTrigger();  // no switcher: nothing to animate, the protocol still runs
  EXPECT_TRUE(h->contentActivated());
  EXPECT_EQ(h->ToString(), "HotspotElementMeshBase type=textBox");
}

}  // namespace
