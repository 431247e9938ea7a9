// The UI's layout pass and the draw lists the renderer draws: order, alpha, inactive objects,
// masks, images, texts and mesh reuse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Application.hpp"
#include "engine/TestHost.hpp"
#include "engine/VertexHelper.hpp"
#include "engine/text/Font.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UIDrawList.hpp"
#include "engine/ui/Widgets.hpp"

using namespace Engine;

namespace {

// Gives the object's transform as a RectTransform; meant for objects from UI::CreateUIObject,
// whose layout fields the tests set directly.
RectTransform* RT(GameObject* go) { return go->transformAs<RectTransform>(); }

// A world canvas of 400 x 200 units and helpers that put widgets on it.
struct UiFixture : ::testing::Test {
  // Declared first, so it is built before any widget and destroyed after lists, which still holds
  // meshes and textures at that point.
  TestHost host;
  GameObject* canvasObject = nullptr;
  Canvas* canvas = nullptr;
  std::vector<UICanvasDrawList> lists;

  void SetUp() override {
    canvasObject = UI::CreateUIObject("Canvas");
    canvas = canvasObject->AddComponent<Canvas>();
    canvas->SetRenderMode(RenderMode::WorldSpace);
    // With the pivot in the centre, canvas units run from -200 to 200 across and from -100 to 100
    // up, and the origin is the middle.
    RT(canvasObject)->pivot = {0.5f, 0.5f};
    RT(canvasObject)->SetSizeDelta({400, 200});
  }

  // Takes area as the lower left corner and size, measured from the parent's centre, and turns it
  // into a centre position: {0, 0, 40, 20} becomes an anchored position of (20, 10). A null parent
  // means the canvas itself.
  template <class T>
  T* Add(const char* name, Transform* parent, Rect area = {-50, -50, 100, 100}) {
    GameObject* go = UI::CreateUIObject(name, parent ? parent : canvasObject->transform());
    RectTransform* rt = RT(go);
    rt->sizeDelta = {area.width, area.height};
    rt->anchoredPosition = {area.x + area.width * 0.5f, area.y + area.height * 0.5f};
    // The two fields above were written directly, which moves nothing by itself; this places the
    // widget at once.
    rt->ApplyLayout();
    return go->AddComponent<T>();
  }

  // Rebuilds the fixture's lists and returns a reference into them, so the result describes the
  // latest build and a caller must fetch items again after another one. Tests that expect no
  // canvas or several call BuildUIDrawLists themselves, because this one expects exactly one list.
  const std::vector<UIDrawItem>& Build() {
    BuildUIDrawLists(lists);
    EXPECT_EQ(lists.size(), 1u);
    // Static, so the returned reference stays valid when there is no list to point into.
    static const std::vector<UIDrawItem> none;
    return lists.empty() ? none : lists[0].items;
  }

  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const UIDrawItem& item : Build()) names.push_back(item.graphic->gameObject()->name);
    return names;
  }
};

}  // namespace

TEST(UiLayoutPass, ChildAnchoredToTheRightEdgeFollowsItsGrowingParent) {
  TestHost host;
  GameObject* parent = UI::CreateUIObject("Parent");
  RT(parent)->SetSizeDelta({200, 100});
  GameObject* button = UI::CreateUIObject("Button", parent->transform());
  RectTransform* b = RT(button);
  // Anchor and pivot both sit on a right edge, so localPosition.x is the button's right edge: half
  // the parent's width minus 5, which is 100 - 5 = 95 for a width of 200.
  b->anchorMin = b->anchorMax = {1.f, 0.5f};
  b->pivot = {1.f, 0.5f};
  b->sizeDelta = {20, 20};
  b->anchoredPosition = {-5, 0};
  GameObject* icon = UI::CreateUIObject("Icon", button->transform());
  RT(icon)->Stretch();
  UI::LayoutPass::Run();
  EXPECT_FLOAT_EQ(b->localPosition().x, 95.f);

  // Fields written directly: the pass places the children.
  RT(parent)->sizeDelta = {400, 100};
  UI::LayoutPass::Run();
  EXPECT_FLOAT_EQ(b->localPosition().x, 195.f);
  // The button is 20 wide with its pivot on the right edge, so its centre, where the stretched
  // icon has its pivot, is at -10.
  EXPECT_FLOAT_EQ(RT(icon)->localPosition().x, -10.f) << "the grandchild sits at its parent's centre";
  EXPECT_FLOAT_EQ(b->GetWorldCorners()[2].x, 195.f) << "top-right corner at the parent's right edge minus 5";

  // The setters reach the children at once.
  RT(parent)->SetSizeDelta({100, 100});
  // No pass has run since the setter: 50 - 5 = 45 must already be in place.
  EXPECT_FLOAT_EQ(b->localPosition().x, 45.f);

  // A local position set by hand is kept and becomes the anchored position.
  b->SetLocalPosition({30, 10, 0});
  UI::LayoutPass::Run();
  EXPECT_FLOAT_EQ(b->localPosition().x, 30.f);
  // The parent is 100 wide here, so its right edge is at 50 and a hand-set x of 30 reads back as
  // 30 - 50 = -20. That offset is then kept when the parent grows to 300: 150 - 20 = 130.
  EXPECT_FLOAT_EQ(b->anchoredPosition.x, -20.f);
  EXPECT_FLOAT_EQ(b->anchoredPosition.y, 10.f);
  RT(parent)->sizeDelta = {300, 100};
  // Runs the same layout as LayoutPass::Run, even though this host has no canvas yet.
  Canvas::ForceUpdateCanvases();
  EXPECT_FLOAT_EQ(b->localPosition().x, 130.f);
  // An anchored position set after the hand placement wins over it.
  b->SetLocalPosition({0, 0, 0});
  b->SetAnchoredPosition({-1, 2});
  // The anchor is at 150 with the parent 300 wide, so -1 gives 149, and nothing of the hand-set
  // zero remains.
  EXPECT_FLOAT_EQ(b->localPosition().x, 149.f);
  EXPECT_FLOAT_EQ(b->localPosition().y, 2.f);
  // Reparenting keeps the world position: the anchored position follows from the new parent.
  GameObject* other = UI::CreateUIObject("Other");
  RT(other)->SetSizeDelta({100, 100});
  other->transform()->SetPosition({1000, 0, 0});
  button->transform()->SetParent(other->transform());
  UI::LayoutPass::Run();
  EXPECT_FLOAT_EQ(b->position().x, 149.f);
  // The new parent's right edge lies at 1000 + 50 = 1050 in the world, so keeping x at 149 needs
  // an offset of -901.
  EXPECT_FLOAT_EQ(b->anchoredPosition.x, 149.f - 1000.f - 50.f);
  button->transform()->SetParent(parent->transform());
  UI::LayoutPass::Run();
  // Moving back derived a new offset again, so a known one is set for the last check: 250 - 20 =
  // 230 with a parent 500 wide.
  b->SetAnchoredPosition({-20, 10});

  // Once there is a canvas, every frame runs the pass before drawing.
  UI::CreateUIObject("Canvas")->AddComponent<Canvas>();
  RT(parent)->sizeDelta = {500, 100};
  // No explicit pass follows the field write, so the new position can come only from the frame
  // itself.
  host.Step();
  EXPECT_FLOAT_EQ(b->localPosition().x, 230.f);
}

TEST(UiLayoutPass, ScreenCanvasFitsTheDeviceScreenAndCornersComeInAnySpace) {
  TestHost host;
  GameObject* overlay = UI::CreateUIObject("Overlay");
  auto* canvas = overlay->AddComponent<Canvas>();
  // At a factor of 2 one canvas unit covers two pixels, so the canvas measures half the screen's
  // pixel size in each direction.
  canvas->scaleFactor = 2.f;
  GameObject* panel = UI::CreateUIObject("Panel", overlay->transform());
  RT(panel)->Stretch();
  UI::LayoutPass::Run();
  const DeviceProfile& device = Application::profile();
  EXPECT_FLOAT_EQ(RT(overlay)->rect().width, device.screenWidth / 2.f);
  EXPECT_FLOAT_EQ(RT(panel)->rect().height, device.screenHeight / 2.f);
  // Corner 0 is the lower left and corner 2 the upper right. In the overlay's own space the lower
  // left is the origin, unlike the centred world canvas of the fixture.
  const auto corners = RT(panel)->GetCornersIn(overlay->transform());
  EXPECT_FLOAT_EQ(corners[0].x, 0.f);
  EXPECT_FLOAT_EQ(corners[2].x, device.screenWidth / 2.f);
  EXPECT_FLOAT_EQ(corners[2].y, device.screenHeight / 2.f);

  std::vector<UICanvasDrawList> lists;
  panel->AddComponent<UI::Image>();
  BuildUIDrawLists(lists);
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_TRUE(lists[0].screenOverlay);
  // The matrix multiplies by the scale factor again: half the screen width in canvas units times 2
  // is the full width in pixels.
  const Vector4 topRight = lists[0].canvasToWorld * Vector4(corners[2], 1.f);
  EXPECT_FLOAT_EQ(topRight.x, static_cast<float>(device.screenWidth)) << "overlays map to screen pixels";
  EXPECT_FLOAT_EQ(topRight.y, static_cast<float>(device.screenHeight));
}

TEST_F(UiFixture, ItemsFollowTheHierarchyAndSkipInactiveAndDisabled) {
  auto* back = Add<UI::Image>("Back", nullptr);
  auto* childA = Add<UI::Image>("A", back->transform());
  Add<UI::RawImage>("A1", childA->transform());
  auto* childB = Add<UI::Image>("B", back->transform());
  Add<UI::Image>("Front", nullptr);
  // The order is depth first, a parent before its children and siblings in turn. Later items are
  // drawn over earlier ones, so this order decides what covers what.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Back", "A", "A1", "B", "Front"}));

  childB->transform()->SetAsFirstSibling();
  EXPECT_EQ(Names(), (std::vector<std::string>{"Back", "B", "A", "A1", "Front"}));

  // The two switches differ: an inactive object takes its whole branch with it, so A1 goes too,
  // while a disabled component drops just its own graphic.
  childA->gameObject()->SetActive(false);
  childB->SetEnabled(false);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Back", "Front"}));

  canvasObject->SetActive(false);
  BuildUIDrawLists(lists);
  EXPECT_TRUE(lists.empty()) << "an inactive canvas has no list";
}

TEST_F(UiFixture, CanvasGroupAlphasMultiplyAndZeroDrawsNothing) {
  // The alphas of the groups and the image are multiplied: 0.5 * 0.5 * 0.8 = 0.2, and 0.2 * 255 =
  // 51. Ignoring the parents leaves out the outer 0.2 and gives 255, but an outer alpha of 0 hides
  // the inner image even then.
  struct Case {
    float outer, inner;
    bool innerIgnoresParents;
    float imageAlpha;
    int expectedAlpha;  // of the inner image's vertices, or -1 for no item
  };
  const Case cases[] = {
      {1.f, 1.f, false, 1.f, 255},   {0.5f, 1.f, false, 1.f, 128},  {0.5f, 0.5f, false, 0.8f, 51},
      {0.2f, 1.f, true, 1.f, 255},   {0.f, 1.f, false, 1.f, -1},    {0.f, 0.5f, true, 1.f, -1},
      {1.f, 0.f, false, 1.f, -1},
  };
  GameObject* outerObject = UI::CreateUIObject("Outer", canvasObject->transform());
  auto* outer = outerObject->AddComponent<CanvasGroup>();
  auto* image = Add<UI::Image>("Inner", outerObject->transform());
  auto* inner = image->gameObject()->AddComponent<CanvasGroup>();
  // Stands outside both groups, so the list is not empty in the hidden cases and its last item is
  // known.
  auto* sibling = Add<UI::Image>("Sibling", nullptr);
  // The same widgets serve all cases, so an image hidden or faded by one case must also come back
  // right in the next.
  for (const Case& c : cases) {
    outer->alpha = c.outer;
    inner->alpha = c.inner;
    inner->ignoreParentGroups = c.innerIgnoresParents;
    image->color = {1, 1, 1, c.imageAlpha};
    const auto& items = Build();
    const std::string label = std::to_string(c.outer) + " x " + std::to_string(c.inner);
    ASSERT_FALSE(items.empty()) << label;
    EXPECT_EQ(items.back().graphic, sibling) << label << ": the rest of the canvas still draws";
    if (c.expectedAlpha < 0) {
      EXPECT_EQ(items.size(), 1u) << label;
    } else {
      ASSERT_EQ(items.size(), 2u) << label;
      // A tolerance of 1 allows either rounding of values such as 0.5 * 255 = 127.5.
      for (const Color32& col : items[0].mesh->colors32()) EXPECT_NEAR(col.a, c.expectedAlpha, 1) << label;
    }
  }
}

TEST_F(UiFixture, MasksClipTheirChildrenToTheirRectInCanvasUnits) {
  GameObject* viewport = UI::CreateUIObject("Viewport", canvasObject->transform());
  // Centred on (20, 10) with a size of 100 x 50, the mask covers x from -30 to 70 and y from -15
  // to 35 in canvas units.
  RT(viewport)->sizeDelta = {100, 50};
  RT(viewport)->anchoredPosition = {20, 10};
  viewport->AddComponent<UI::RectMask2D>();
  auto* inside = Add<UI::Image>("Inside", viewport->transform(), {-10, -10, 20, 20});
  // Lies at x from 320 to 340 on the canvas, wholly past the mask's right edge at 70, so it is
  // dropped and not merely clipped.
  Add<UI::Image>("Outside", viewport->transform(), {300, 0, 20, 20});
  GameObject* nested = UI::CreateUIObject("Nested", viewport->transform());
  // Its centre is at (60, 10) on the canvas, so it covers x from 40 to 80 and y from -90 to 110.
  // Cut by the viewport, that leaves x from 40 to 70 and y from -15 to 35, the 30 x 50 expected
  // below.
  RT(nested)->sizeDelta = {40, 200};
  RT(nested)->anchoredPosition = {40, 0};
  // The image on this object gives no item of its own, yet the mask still clips the children.
  nested->AddComponent<UI::Mask>()->showMaskGraphic = false;
  nested->AddComponent<UI::Image>();
  Add<UI::Image>("Deep", nested->transform(), {-5, -5, 10, 10});
  auto* unclipped = Add<UI::Image>("Unclipped", nullptr);

  const auto& items = Build();
  ASSERT_EQ(items.size(), 3u) << "the image outside the mask and the hidden mask graphic are left out";
  EXPECT_EQ(items[0].graphic, inside);
  EXPECT_TRUE(items[0].clip);
  EXPECT_EQ(items[0].clipRect, (Rect{-30, -15, 100, 50}));
  EXPECT_EQ(items[1].graphic->gameObject()->name, "Deep");
  EXPECT_TRUE(items[1].clip);
  EXPECT_EQ(items[1].clipRect, (Rect{40, -15, 30, 50})) << "nested masks intersect";
  EXPECT_EQ(items[2].graphic, unclipped);
  EXPECT_FALSE(items[2].clip);
}

TEST_F(UiFixture, ImagesCarryTheirTextureAndSpriteUVsAndMeshesAreReused) {
  auto texture = std::make_shared<Texture2D>(32, 16);
  auto sprite = std::make_shared<Sprite>();
  sprite->texture = texture;
  // The right half of a 32 x 16 texture: u runs from 16 / 32 = 0.5 to 1 and v from 0 to 1.
  sprite->rect = {16, 0, 16, 16};
  auto* image = Add<UI::Image>("Icon", nullptr, {0, 0, 40, 20});
  image->sprite = sprite;
  auto raw = std::make_shared<Texture2D>(8, 8);
  auto* rawImage = Add<UI::RawImage>("Raw", nullptr);
  rawImage->texture = raw;
  // Position and size, not two corners: u runs from 0.25 to 0.25 + 0.5 = 0.75.
  rawImage->uvRect = {0.25f, 0.f, 0.5f, 1.f};
  auto* plain = Add<UI::RawImage>("Plain", nullptr);

  const auto& items = Build();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].texture, texture);
  EXPECT_EQ(items[0].material->shader, "UI/Default");
  const auto& uv = items[0].mesh->uv();
  ASSERT_EQ(uv.size(), 4u);
  // Vertex 0 is the lower left corner of the quad and vertex 2 the upper right, so these two give
  // the whole UV range.
  EXPECT_FLOAT_EQ(uv[0].x, 0.5f);
  EXPECT_FLOAT_EQ(uv[2].x, 1.f);
  EXPECT_FLOAT_EQ(uv[2].y, 1.f);
  EXPECT_EQ(items[0].mesh->bounds(), Bounds::MinMax({0, 0, 0}, {40, 20, 0})) << "canvas units";
  EXPECT_EQ(items[1].texture, raw);
  EXPECT_FLOAT_EQ(items[1].mesh->uv()[0].x, 0.25f);
  EXPECT_FLOAT_EQ(items[1].mesh->uv()[2].x, 0.75f);
  EXPECT_EQ(items[2].texture, nullptr) << "vertex colours alone";
  EXPECT_EQ(plain->mainTexture(), nullptr);

  // Nothing changed: the same meshes, not rebuilt.
  const Mesh* mesh = items[0].mesh.get();
  const std::uint64_t version = mesh->version();
  Build();
  EXPECT_EQ(lists[0].items[0].mesh.get(), mesh);
  EXPECT_EQ(mesh->version(), version);
  // Moving the canvas in the world changes only the canvas' matrix.
  canvasObject->transform()->SetPosition({0, 0, 5});
  Build();
  // Vertices are in canvas units, so a canvas that moves in the world leaves them valid, and the
  // new place shows up in canvasToWorld alone.
  EXPECT_EQ(mesh->version(), version);
  EXPECT_FLOAT_EQ(lists[0].canvasToWorld[3].z, 5.f);
  // A new colour or a moved widget rebuilds it.
  image->color = Color::red();
  Build();
  EXPECT_GT(mesh->version(), version);
  EXPECT_EQ(mesh->colors32()[0], Color32(255, 0, 0, 255));
  RT(image->gameObject())->SetAnchoredPosition({100, 0});
  Build();
  // The widget is 40 wide and now centred on 100, so its left edge is at 100 - 20 = 80.
  EXPECT_FLOAT_EQ(lists[0].items[0].mesh->bounds().min().x, 80.f);
}

TEST_F(UiFixture, WorldCanvasTextDrawsInsideItsMeasuredBoundsOnTheAtlas) {
  // At this scale the label's 200 units are 2 world units wide, which makes a missed canvas matrix
  // obvious in the checks below.
  canvasObject->transform()->SetLocalScale({0.01f, 0.01f, 0.01f});
  canvasObject->transform()->SetPosition({0, 1, 3});
  auto* text = Add<UI::Text>("Label", nullptr, {-100, -40, 200, 80});
  text->text = "Hello world, this wraps";
  text->fontSize = 24;
  text->color = {0, 1, 0, 1};
  const auto& items = Build();
  ASSERT_EQ(items.size(), 1u);
  const UIDrawItem& item = items[0];
  ASSERT_NE(Font::Default(), nullptr);
  EXPECT_EQ(item.material->shader, "UI/Text");
  EXPECT_EQ(item.texture, Font::Default()->atlas().texture());
  EXPECT_EQ(item.texture->format(), TextureFormat::R8);
  EXPECT_EQ(item.material->GetTexture("_MainTex"), item.texture);
  EXPECT_GE(text->lineCount(), 2);
  // One quad of four vertices for each glyph of the layout.
  EXPECT_EQ(item.mesh->vertexCount(), 4 * static_cast<int>(text->layout().glyphs().size()));

  // Every vertex, in the world, lies in the text's measured bounds (the widget sits at the canvas'
  // origin, so its rect units are the canvas units).
  const Rect b = text->textBounds();
  EXPECT_GT(b.width, 0.f);
  EXPECT_LE(b.width, 200.01f);
  // Together with the width limit of 200 above, this proves that the text was really wrapped and
  // did not simply fit.
  EXPECT_GT(text->preferredWidth(), 200.f) << "unwrapped, the text is wider than its rect";
  EXPECT_LE(text->preferredHeight(), 80.f);
  const Matrix4x4& toWorld = lists[0].canvasToWorld;
  // The canvas is not rotated and its scale is positive, so the two opposite corners are enough to
  // bound the text in the world.
  const Vector3 lo = Vector3(toWorld * Vector4(b.x, b.y, 0, 1)), hi = Vector3(toWorld * Vector4(b.x + b.width, b.y + b.height, 0, 1));
  for (const Vector3& v : item.mesh->vertices()) {
    const Vector3 w = Vector3(toWorld * Vector4(v, 1.f));
    EXPECT_GE(w.x, lo.x - 1e-4f);
    EXPECT_LE(w.x, hi.x + 1e-4f);
    EXPECT_GE(w.y, lo.y - 1e-4f);
    EXPECT_LE(w.y, hi.y + 1e-4f);
    EXPECT_NEAR(w.z, 3.f, 1e-4f);
  }
  for (const Color32& c : item.mesh->colors32()) EXPECT_EQ(c, Color32(0, 255, 0, 255));

  // Changes the string in place with no setter call, so the build itself has to notice the new
  // value.
  text->text.clear();
  EXPECT_TRUE(Build().empty()) << "empty text draws nothing";
}

TEST_F(UiFixture, MeshEffectsRewriteTheVerticesAndListsSortByOrder) {
  struct Tint : UI::BaseMeshEffect {
    void ModifyMesh(VertexHelper& vh) override {
      UIVertex v;
      for (int i = 0; i < vh.currentVertCount(); ++i) {
        vh.PopulateUIVertex(v, i);
        // Replaces the colour but keeps the alpha it finds, so the effect cannot cancel a fade
        // that is already in the vertex.
        v.color = Color32(0, 0, 255, v.color.a);
        // PopulateUIVertex fills a separate vertex, so the change counts only once it is written
        // back.
        vh.SetUIVertex(v, i);
      }
    }
  };
  auto* image = Add<UI::Image>("Effect", nullptr);
  image->gameObject()->AddComponent<Tint>();
  auto* group = image->gameObject()->AddComponent<CanvasGroup>();
  group->alpha = 0.5f;
  const auto& items = Build();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].mesh->colors32()[0], Color32(0, 0, 255, 128)) << "the effect's colour, the group's alpha";

  GameObject* second = UI::CreateUIObject("Second");
  auto* front = second->AddComponent<Canvas>();
  front->SetRenderMode(RenderMode::WorldSpace);
  // The canvas made last gets the lower order, so the expected result cannot come from the order
  // of creation: -1 is listed before 2.
  front->sortingOrder = -1;
  canvas->sortingOrder = 2;
  BuildUIDrawLists(lists);
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists[0].canvas, front);
  EXPECT_EQ(lists[1].canvas, canvas);
  // A canvas inside another draws with the outer one.
  front->transform()->SetParent(canvasObject->transform(), false);
  BuildUIDrawLists(lists);
  // The inner canvas no longer has a list of its own, even with a different sortingOrder.
  EXPECT_EQ(lists.size(), 1u);
}

TEST_F(UiFixture, ProgressFillAndTextMeshesFollowTheirSourcesChanges) {
  // The bar's fill draws through the image on its fill rect.
  GameObject* barObject = UI::CreateUIObject("Bar", canvasObject->transform());
  RT(barObject)->sizeDelta = {200, 20};
  auto* bar = barObject->AddComponent<UI::ProgressBar>();
  GameObject* fill = UI::CreateUIObject("Fill", barObject->transform());
  // The fill starts out stretched over the bar, and the bar then sizes it by its value: a quarter
  // of 200 is 50, starting at the left edge, -100.
  RT(fill)->Stretch();
  fill->AddComponent<UI::Image>();
  bar->fillRect = RT(fill);
  bar->SetValue(0.25f);
  ASSERT_EQ(Build().size(), 1u);
  EXPECT_FLOAT_EQ(lists[0].items[0].mesh->bounds().size().x, 50.f);
  EXPECT_FLOAT_EQ(lists[0].items[0].mesh->bounds().min().x, -100.f);
  bar->SetValue(1.f);
  Build();
  EXPECT_FLOAT_EQ(lists[0].items[0].mesh->bounds().size().x, 200.f);

  // A text's UVs follow its atlas when another text makes the atlas grow.
  FontPtr font = Font::Load(Font::DefaultPath(), {.initialAtlasSize = 32, .maxAtlasSize = 1024});
  ASSERT_TRUE(font);
  auto* first = Add<UI::Text>("First", nullptr, {-100, -20, 200, 40});
  first->font = font;
  first->text = "i";
  Build();
  const UIDrawItem* item = nullptr;
  // Searched by graphic because the bar's fill is in the same list.
  for (const UIDrawItem& it : lists[0].items)
    if (it.graphic == first) item = &it;
  ASSERT_NE(item, nullptr);
  // Copied by value, since the later build rewrites the mesh it comes from.
  const Vector2 uvTopRight = item->mesh->uv()[2];
  const int atlasWidth = font->atlas().texture()->width();
  auto* second = Add<UI::Text>("Second", nullptr, {-100, -20, 200, 40});
  second->font = font;
  second->text = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  second->fontSize = 30;
  Build();
  // Without real growth the UV comparison below would prove nothing, so the test stops here in
  // that case.
  ASSERT_GT(font->atlas().texture()->width(), atlasWidth);
  // The build in between may have moved the items, so the old pointer is looked up afresh.
  for (const UIDrawItem& it : lists[0].items)
    if (it.graphic == first) item = &it;
  const Vector2 now = item->mesh->uv()[2];
  EXPECT_LT(now.x, uvTopRight.x) << "the same pixels lie at smaller UVs in the wider atlas";
  // A UV times the atlas width is a pixel position, and that must not change: pixel 16 is at 0.5
  // in an atlas 32 wide and at 0.25 in one 64 wide.
  EXPECT_NEAR(now.x * font->atlas().texture()->width(), uvTopRight.x * atlasWidth, 0.01f);
}
