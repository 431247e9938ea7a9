// The UI mesh effects (cut corners, ring, soft shadow, the two gradients) on real graphics, and
// the small UI parts: the index button, the invisible ray target, the rect size report and the
// dropdown that reports its list.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/TestHost.hpp"
#include "engine/input/GraphicRaycaster.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UIDrawList.hpp"
#include "engine/ui/Widgets.hpp"
#include "foundation/ui/ModifiedDropdownUI.hpp"
#include "foundation/ui/UIMeshEffects.hpp"
#include "foundation/ui/UISmallParts.hpp"
#include "test_mesh_support.hpp"

using namespace ZemkoLib;
using Engine::Color;
using Engine::Color32;
using Engine::Rect;
using Engine::Vector2;
using Engine::Vector3;
using Engine::VertexHelper;
namespace UI = Engine::UI;

namespace {

Engine::RectTransform* RT(Engine::GameObject* go) { return go->transformAs<Engine::RectTransform>(); }

// Gives each test a running host and a 400 x 400 canvas centred on the origin. In world space,
// canvas units serve directly as coordinates for the mesh checks and for the ray test.
struct EffectFixture : ::testing::Test {
  Engine::TestHost host;
  Engine::GameObject* canvas = nullptr;

  void SetUp() override {
    canvas = UI::CreateUIObject("Canvas");
    canvas->AddComponent<Engine::Canvas>()->SetRenderMode(Engine::RenderMode::WorldSpace);
    RT(canvas)->SetPivot({0.5f, 0.5f});
    RT(canvas)->SetSizeDelta({400, 400});
  }
  // An image of the size, centred (its rect from -size/2 to size/2).
  UI::Image* MakeImage(Vector2 size, Color color = Color::white()) {
    Engine::GameObject* go = UI::CreateUIObject("Image", canvas->transform());
    RT(go)->SetSizeDelta(size);
    auto* image = go->AddComponent<UI::Image>();
    image->color = color;
    return image;
  }
  // The graphic's vertices after the effects beside it, as the toolkit builds them.
  static VertexHelper Build(UI::Graphic* g) {
    VertexHelper vh;
    g->OnPopulateMesh(vh);
    // Effects run in component order, each on the mesh left by the one before. Disabled effects
    // are called too, so an effect has to check its own state and leave the mesh alone.
    for (auto* e : g->gameObject()->GetComponents<UI::BaseMeshEffect>()) e->ModifyMesh(vh);
    return vh;
  }
};

// Takes the side of each edge on which the point lies, ignoring z. Mixed signs mean outside, so
// either winding works and a point on an edge counts as inside. A triangle collapsed to a single
// point gives three zeros and therefore contains any point.
bool InTriangle(Vector2 p, Vector3 a, Vector3 b, Vector3 c) {
  auto side = [](Vector2 p, Vector3 a, Vector3 b) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); };
  const float d1 = side(p, a, b), d2 = side(p, b, c), d3 = side(p, c, a);
  return !((d1 < 0 || d2 < 0 || d3 < 0) && (d1 > 0 || d2 > 0 || d3 > 0));
}

// One containing triangle is enough; overlaps make no difference, which is why area and facing are
// checked separately.
bool Covered(const VertexHelper& vh, Vector2 p) {
  bool in = false;
  meshtest::ForEachTriangle(vh.positions(), vh.indices(), [&](Vector3 a, Vector3 b, Vector3 c) { in = in || InTriangle(p, a, b, c); });
  return in;
}

}  // namespace

TEST_F(EffectFixture, CornerCutRoundsTheImageInItsColourOverTheUnitSquare) {
  UI::Image* image = MakeImage({100, 50}, {1, 0, 0, 1});
  // A sprite over part of its texture: the cut shape ignores that rectangle.
  auto texture = std::make_shared<Engine::Texture2D>(64, 64);
  image->sprite = Engine::Sprite::Create(texture, {0.5f, 0.5f});
  image->sprite->rect = {16, 16, 32, 32};
  image->gameObject()->AddComponent<CornerCutEffect>();
  const VertexHelper vh = Build(image);
  EXPECT_EQ(vh.currentVertCount(), 148);
  EXPECT_EQ(vh.currentIndexCount(), 134 * 3);
  for (Color32 c : vh.colors()) EXPECT_EQ(c, Color32(255, 0, 0, 255));
  // Starting with the bounds swapped lets the first coordinate set both of them, and values
  // outside 0 to 1 would still widen the range and fail the check.
  Vector2 lo(1, 1), hi(0, 0);
  for (Vector2 uv : vh.uv0()) {
    lo = glm::min(lo, uv);
    hi = glm::max(hi, uv);
  }
  meshtest::ExpectNear(lo, {0, 0}, 1e-5f);
  meshtest::ExpectNear(hi, {1, 1}, 1e-5f);
  // Quarter circles of radius 16: the corner point itself is cut away, a point 16 in is not.
  EXPECT_FALSE(Covered(vh, {-49.5f, 24.5f}));
  // The top-left arc is centred 16 in from both edges, at (-34, 9). This point is about 8.5 from
  // that centre and so inside; the one above is about 21.9 away and so outside.
  EXPECT_TRUE(Covered(vh, {-40, 15}));
  const meshtest::FlatStats stats = meshtest::FlatTriangles(vh);
  EXPECT_EQ(stats.backFacing, 0);
  // Each corner loses its 16 x 16 square minus a quarter disc, about 54.9, which leaves about 4780
  // of 5000. The tolerance allows for arcs made of straight pieces.
  EXPECT_NEAR(stats.area, 100 * 50 - 4 * (16 * 16 - 3.14159265 * 16 * 16 / 4), 3.0);

  // The toolkit draws the same shape.
  std::vector<Engine::UICanvasDrawList> lists;
  // Goes through the toolkit's own drawing path instead of Build, so the matching vertex count
  // shows that the effect is applied there as well.
  Engine::BuildUIDrawLists(lists);
  ASSERT_EQ(lists.size(), 1u);
  ASSERT_EQ(lists[0].items.size(), 1u);
  EXPECT_EQ(lists[0].items[0].mesh->vertices().size(), 148u);
}

TEST_F(EffectFixture, CornerCutTextureScaleAndCornersClampedToACircle) {
  UI::Image* wide = MakeImage({100, 50});
  auto* cut = wide->gameObject()->AddComponent<CornerCutEffect>();
  cut->uvScaleX = 1.5f;
  VertexHelper vh = Build(wide);
  float lo = 1, hi = 0, vlo = 1, vhi = 0;
  for (Vector2 uv : vh.uv0()) {
    lo = std::min(lo, uv.x), hi = std::max(hi, uv.x);
    vlo = std::min(vlo, uv.y), vhi = std::max(vhi, uv.y);
  }
  // A scale of 1.5 shows 1/1.5 = 2/3 of the texture, centred on 0.5, so the range is 0.5 - 1/3 to
  // 0.5 + 1/3. The vertical range is untouched.
  EXPECT_NEAR(lo, 1.f / 6.f, 1e-4f) << "the middle two thirds across";
  EXPECT_NEAR(hi, 5.f / 6.f, 1e-4f);
  EXPECT_NEAR(vlo, 0.f, 1e-5f);
  EXPECT_NEAR(vhi, 1.f, 1e-5f);

  UI::Image* small = MakeImage({20, 20});
  small->gameObject()->AddComponent<CornerCutEffect>();
  vh = Build(small);
  float farthest = 0;
  for (Vector3 p : vh.positions()) farthest = std::max(farthest, glm::length(Vector2(p)));
  // The corner size of 16 does not fit into half of a 20-unit side and is limited to 10, so the
  // four arcs meet and no straight edge is left.
  EXPECT_NEAR(farthest, 10.f, 1e-4f) << "corners of 10: a circle of radius 10";
  EXPECT_NEAR(meshtest::FlatTriangles(vh).area, 3.14159265 * 100, 1.0);
}

TEST_F(EffectFixture, ShapeEffectsLeaveTheRectangleWhenInactive) {
  struct Case {
    const char* name;
    // A plain function pointer lets one table hold effects of different types; this works because
    // the lambdas below capture nothing.
    void (*add)(Engine::GameObject*);
  };
  const Case effects[] = {
      {"corner cut", [](Engine::GameObject* go) { go->AddComponent<CornerCutEffect>(); }},
      {"ring", [](Engine::GameObject* go) { go->AddComponent<RingMeshEffect>(); }},
      {"soft shadow", [](Engine::GameObject* go) { go->AddComponent<UIFakeSoftShadow>(); }},
  };
  for (const Case& c : effects) {
    for (bool objectInactive : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (objectInactive ? ", inactive object" : ", disabled"));
      UI::Image* image = MakeImage({100, 50});
      c.add(image->gameObject());
      // The effect is looked up through its base type, so the rest of the loop need not know which
      // one was added.
      auto* effect = image->gameObject()->GetComponent<UI::BaseMeshEffect>();
      if (objectInactive) image->gameObject()->SetActive(false);
      else effect->SetEnabled(false);
      // Both calls are made directly, because an inactive object would not be drawn. The plain
      // quad of four vertices has to come through unchanged, which puts the check for being active
      // inside ModifyMesh.
      VertexHelper vh;
      image->OnPopulateMesh(vh);
      effect->ModifyMesh(vh);
      EXPECT_EQ(vh.currentVertCount(), 4);
      EXPECT_EQ(vh.positions()[0], Vector3(-50, -25, 0));
    }
  }
}

TEST_F(EffectFixture, RingIsAWhiteBandNarrowedToTheCornerSize) {
  UI::Image* image = MakeImage({100, 50}, {0, 0, 1, 1});
  image->gameObject()->AddComponent<RingMeshEffect>();
  const VertexHelper vh = Build(image);
  // Without this guard an empty mesh would pass the loops below, as they would have nothing to
  // check.
  ASSERT_GT(vh.currentVertCount(), 0);
  // The image is blue, so white vertices show that the ring does not take over the graphic's
  // colour.
  for (Color32 c : vh.colors()) EXPECT_EQ(c, Color32::white());
  // Every vertex lies in the 5-unit band inside the edge, and the band reaches its inner side.
  bool innerEdge = false;
  for (Vector3 p : vh.positions()) {
    // Being near one pair of sides is enough: a vertex on the bottom band may have any x, so the
    // two conditions are joined with "or".
    EXPECT_TRUE(std::fabs(p.x) >= 45.f - 1e-3f || std::fabs(p.y) >= 20.f - 1e-3f) << p.x << ", " << p.y;
    EXPECT_TRUE(std::fabs(p.x) <= 50.f + 1e-3f && std::fabs(p.y) <= 25.f + 1e-3f);
    // The bottom edge lies at -25, so a band 5 wide has its inner side at -20. Without this check
    // a thinner band would pass as well.
    innerEdge = innerEdge || std::fabs(p.y + 20.f) < 1e-3f;
  }
  EXPECT_TRUE(innerEdge);
  EXPECT_FALSE(Covered(vh, {0, 0}));
  EXPECT_TRUE(Covered(vh, {0, -22.5f}));
}

TEST_F(EffectFixture, SoftShadowFansFromAHalfDarkCentreAndKeepsItsClampedCorners) {
  UI::Image* image = MakeImage({100, 100}, {1, 0, 0, 1});
  auto* shadow = image->gameObject()->AddComponent<UIFakeSoftShadow>();
  VertexHelper vh = Build(image);
  EXPECT_EQ(vh.currentVertCount(), 12);
  EXPECT_EQ(vh.currentIndexCount(), 12);
  for (int i = 0; i < 12; ++i) {
    const Color32 c = vh.colors()[static_cast<size_t>(i)];
    // The mesh is four separate triangles, each with its own copy of the centre, so indices 0, 3,
    // 6 and 9 are the dark ones. Half opacity is 127.5 of 255, rounded to 128, and the image's red
    // is not used.
    EXPECT_EQ(c, i % 3 == 0 ? Color32(0, 0, 0, 128) : Color32(0, 0, 0, 0)) << i;
  }
  meshtest::ExpectNear(vh.positions()[0], {0, 0, 0}, 1e-5f);
  meshtest::ExpectNear(vh.uv0()[0], {0.5f, 0.5f}, 1e-5f);
  EXPECT_FALSE(Covered(vh, {-45, 45})) << "the corner wedge stays empty";
  EXPECT_TRUE(Covered(vh, {-45, 0}));
  shadow->cutUL = shadow->cutUR = shadow->cutLL = shadow->cutLR = false;
  vh = Build(image);
  EXPECT_TRUE(Covered(vh, {-45, 45})) << "without cuts the four triangles cover the rectangle";
  // With no corners cut, the four triangles meet exactly, so their summed area equals the
  // rectangle without gaps or overlaps.
  EXPECT_NEAR(meshtest::FlatTriangles(vh).area, 100 * 100, 1e-2);

  // Clamped on a small graphic, the corners stay small when it grows.
  RT(image->gameObject())->SetSizeDelta({20, 30});
  Build(image);
  // The limit is half of each side, 20/2 and 30/2. Building the mesh writes the limited size back
  // into the component, so a later, larger rectangle starts from the reduced value.
  EXPECT_EQ(shadow->cornerSize, Vector2(10, 15));
  RT(image->gameObject())->SetSizeDelta({100, 100});
  Build(image);
  EXPECT_EQ(shadow->cornerSize, Vector2(10, 15));
}

TEST_F(EffectFixture, GradientsRecolourTheGraphicsVertices) {
  UI::Image* image = MakeImage({100, 50}, {1, 1, 1, 1});
  auto* simple = image->gameObject()->AddComponent<UIGradientSimple>();
  simple->m_color1 = {1, 0, 0, 1};
  simple->m_color2 = {0, 0, 1, 1};
  VertexHelper vh = Build(image);
  // Quad corners: bottom-left, top-left, top-right, bottom-right.
  const Color32 red(255, 0, 0, 255), blue(0, 0, 255, 255);
  // At angle 0 the first colour is at the top and the second at the bottom. At 90 degrees, below,
  // the first is on the right and the second on the left.
  EXPECT_EQ(std::vector<Color32>(vh.colors().begin(), vh.colors().end()), (std::vector<Color32>{blue, red, red, blue}));
  simple->m_angle = 90;
  vh = Build(image);
  EXPECT_EQ(std::vector<Color32>(vh.colors().begin(), vh.colors().end()), (std::vector<Color32>{blue, blue, red, red}));
  EXPECT_EQ(vh.positions()[0], Vector3(-50, -25, 0)) << "positions stay";
  image->color = {0.5f, 1, 1, 1};
  simple->m_angle = 0;
  vh = Build(image);
  // The top-left vertex has the gradient's red: 0.5 x 1 gives 127.5, rounded to 128, while green
  // and blue are multiplied by zero.
  EXPECT_EQ(vh.colors()[1], Color32(128, 0, 0, 255)) << "the vertex colour times the gradient";
  simple->SetEnabled(false);
  vh = Build(image);
  EXPECT_EQ(vh.colors()[1], Color32(128, 255, 255, 255));
  Engine::Object::DestroyImmediate(simple);

  image->color = Color::white();
  auto* corner = image->gameObject()->AddComponent<UIGradientCorner>();
  corner->m_bottomLeftColor = {1, 0, 0, 1};
  corner->m_topLeftColor = {0, 1, 0, 1};
  corner->m_topRightColor = {0, 0, 1, 1};
  corner->m_bottomRightColor = {0, 0, 0, 1};
  // The mesh is filled by hand here rather than through Build, because an extra vertex has to be
  // added before the effect runs.
  vh.Clear();
  image->OnPopulateMesh(vh);
  vh.AddVert({0, 0, 0}, Color32::white(), {0.5f, 0.5f});  // one in the middle
  corner->ModifyMesh(vh);
  // The middle vertex gets a quarter of each corner. Red, green and blue each occur in one corner,
  // so each channel is 255/4 = 63.75, rounded to 64, and alpha stays full.
  EXPECT_EQ(std::vector<Color32>(vh.colors().begin(), vh.colors().end()),
            (std::vector<Color32>{red, Color32(0, 255, 0, 255), blue, Color32(0, 0, 0, 255), Color32(64, 64, 64, 255)}));

  // The helpers as the gradients use them.
  EXPECT_EQ(UIGradientBase::InverseLerp(2, 2, 5), 0.f);
  EXPECT_EQ(UIGradientBase::InverseLerp(0, 2, 3), 1.5f) << "not clamped";
  // Red goes from 0 to 1 along x, so a position of 1.5 gives 1.5. Limiting the result to 1 here
  // would change how colours continue outside the rectangle.
  const Color x = UIGradientBase::Bilerp({0, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 0, 1}, {1, 0, 0, 1}, {1.5f, 0});
  EXPECT_FLOAT_EQ(x.r, 1.5f) << "extrapolated beyond the rectangle";
  // The x part is scaled by height over width, 100/200 = 0.5, and the result is brought back to
  // length 1, about (0.447, 0.894).
  meshtest::ExpectNear(UIGradientBase::CompensateAspectRatio({0, 0, 200, 100}, {1, 1}), glm::normalize(Vector2(0.5f, 1)), 1e-6f);
  Engine::UIVertex a, b, c;
  a.position = {0, 0, 0};
  b.position = {2, 4, 0};
  b.tangent = {1, 1, 1, 1};
  // Filled beforehand because Lerp writes into an existing vertex: the position becomes the
  // midpoint, but this coordinate must keep its 7s.
  c.uv2 = {7, 7, 7, 7};
  UIGradientBase::Lerp(a, b, 0.5f, c);
  EXPECT_EQ(c.position, Vector3(1, 2, 0));
  EXPECT_EQ(c.tangent.w, 0.f);
  EXPECT_EQ(c.uv2.x, 7.f) << "the other coordinates stay";
}

TEST_F(EffectFixture, IndexButtonReportsItsIndexAndLabelOnClick) {
  UI::Image* image = MakeImage({100, 30});
  auto* button = image->gameObject()->AddComponent<UI::Button>();
  auto* entry = image->gameObject()->AddComponent<IndexButton>();
  std::vector<std::string> log;
  entry->OnClickWithIndex.Subscribe([&](int i) { log.push_back("index " + std::to_string(i)); });
  entry->OnClickWithInfo.Subscribe([&](int i, std::string info) { log.push_back("info " + std::to_string(i) + " '" + info + "'"); });
  button->Press();
  // Before SetIndex the index is -1 and the info is empty, and a click works without a label. The
  // index event comes before the one with the info.
  EXPECT_EQ(log, (std::vector<std::string>{"index -1", "info -1 ''"}));
  log.clear();
  auto* label = UI::CreateUIObject("Label", image->transform())->AddComponent<UI::Text>();
  entry->infoTextbox = label;
  // One call updates both the visible label and what the next click reports, so the two cannot
  // drift apart.
  entry->SetIndex(3, "Demo project");
  EXPECT_EQ(label->text, "Demo project");
  button->Press();
  EXPECT_EQ(log, (std::vector<std::string>{"index 3", "info 3 'Demo project'"}));
}

TEST_F(EffectFixture, RaycastGraphicDrawsNothingButTakesRays) {
  canvas->AddComponent<UI::GraphicRaycaster>();
  Engine::GameObject* go = UI::CreateUIObject("Area", canvas->transform());
  RT(go)->SetSizeDelta({100, 100});
  go->AddComponent<RaycastGraphic>();
  std::vector<Engine::UICanvasDrawList> lists;
  Engine::BuildUIDrawLists(lists);
  ASSERT_EQ(lists.size(), 1u);
  // The canvas still gets its draw list, but the graphic adds no item to it, so it costs no
  // drawing while the ray below can still find it.
  EXPECT_TRUE(lists[0].items.empty());
  std::vector<UI::GraphicHit> hits;
  // The ray starts 5 units in front of the canvas plane and points straight at the middle of the
  // area, well within the distance of 100. The canvas object has no graphic of its own, so there
  // is a single hit.
  EXPECT_EQ(UI::GraphicRaycaster::RaycastAll(Engine::Ray({0, 0, -5}, {0, 0, 1}), 100.f, hits), 1);
}

TEST_F(EffectFixture, RectTransformEventReportsSizeChangesOnly) {
  Engine::GameObject* go = UI::CreateUIObject("Panel", canvas->transform());
  RT(go)->SetSizeDelta({100, 100});
  go->AddComponent<RectTransformEvent>();  // no listener: nothing to raise, nothing breaks
  RT(go)->SetSizeDelta({120, 100});
  auto* report = go->GetComponent<RectTransformEvent>();
  std::vector<Vector2> sizes;
  // Subscribed after the change to 120 x 100, so the list starts with the next size. Moving the
  // panel, or resizing a parent to which it is not stretched, must add nothing.
  report->rectTransformChangedEvent.Subscribe([&](Engine::RectTransform* rt) { sizes.emplace_back(rt->rect().width, rt->rect().height); });
  RT(go)->SetSizeDelta({150, 80});
  RT(go)->SetAnchoredPosition({30, 0});
  RT(canvas)->SetSizeDelta({500, 400});  // the panel's own size stays
  EXPECT_EQ(sizes, (std::vector<Vector2>{{150, 80}}));
  // These are plain field writes rather than setter calls. With anchors spanning the parent and a
  // size delta of zero, the panel takes the canvas's full 500 x 400.
  RT(go)->anchorMin = {0, 0};
  RT(go)->anchorMax = {1, 1};
  RT(go)->sizeDelta = {0, 0};
  Engine::UI::LayoutPass::Run();  // a stretched panel follows its parent, seen by the layout pass
  EXPECT_EQ(sizes.back(), Vector2(500, 400));
}

TEST_F(EffectFixture, ModifiedDropdownReportsItsListOpeningAndClosing) {
  UI::Image* image = MakeImage({100, 30});
  auto* dd = image->gameObject()->AddComponent<ModifiedDropdownUI>();
  dd->AddOptions(std::vector<std::string>{"A", "B"});
  std::vector<std::string> log;
  // The listener looks at the list during the event, which fixes the order: the list already
  // exists when showing is reported and is gone when hiding is reported.
  dd->OnDropdownShowEvent.Subscribe([&](bool shown) { log.push_back(std::string(shown ? "shown" : "hidden") + (dd->list() ? " with list" : "")); });
  dd->Show();
  // A second Show on an open dropdown must not raise the event again, so the log holds one entry
  // for opening and one for closing.
  dd->Show();
  dd->Hide();
  EXPECT_EQ(log, (std::vector<std::string>{"shown with list", "hidden"}));
  EXPECT_FALSE(dd->IsExpanded());
}
