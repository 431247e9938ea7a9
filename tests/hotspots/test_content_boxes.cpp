// The content boxes from their templates: 16:9 box sizes, the mesh text box's content area, the
// scrolling text box's lines, the control strip's row, the 3D-model view (a local OBJ model, bad
// addresses and files, a reset during an import) and the ray-bound text field with the rig's input.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "appstate/LumoraCacheProcessor.hpp"
#include "engine/input/Input.hpp"
#include "engine/text/TextMesh.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Widgets.hpp"
#include "foundation/net/CacheManager.hpp"
#include "foundation/pool/ObjectPoolSystem.hpp"
#include "hotspots/ContentBoxTemplates.hpp"
#include "hotspots/ControlSlideBehaviour.hpp"
#include "hotspots/MeshView.hpp"
#include "hotspots/TextBoxes.hpp"
#include "hotspots/TextInputController.hpp"
#include "tests/hotspots/HotspotTestSupport.hpp"
#include "tests/support/LogCapture.hpp"
#include "tests/support/TestFiles.hpp"
#include "tools/content-server/ContentServer.hpp"
#include "xr/UserRigManager.hpp"
#include "xr/input/RayInputReaction.hpp"

namespace {

using namespace Orvanta;

template <class T>
T* Take(const Engine::Prefab* prefab, Engine::Transform* parent = nullptr) {
  T* view = ZemkoLib::ObjectPoolSystem::RetrieveFromPooling<T>(prefab, parent, {0, 0, 0}, true);
  // Decided for each type at compile time, so views without a ResetValue can be taken too. A
  // pooled object may still carry values from its last use, and the reset clears them.
  if constexpr (requires { view->ResetValue(); }) {
    if (view) view->ResetValue();
  }
  return view;
}

class ContentBoxTest : public ::testing::Test {
 protected:
  OrvantaTest::AppWorld world;
};

TEST_F(ContentBoxTest, BoxesAre16To9) {
  auto* canvasBox = Take<TextBoxUIView>(ContentBoxTemplates::TextBoxUIView());
  ASSERT_NE(canvasBox, nullptr);
  struct CanvasCase {
    int width;
    Engine::Vector2 size;
  };
  // Canvas heights are whole numbers: 100 * 9 / 16 is 56.25 and becomes 56, and 601 gives 338.06
  // and becomes 338.
  for (const CanvasCase& c : {CanvasCase{100, {100, 56}}, CanvasCase{160, {160, 90}}, CanvasCase{601, {601, 338}}}) {
    canvasBox->SetBoxSize(c.width);
    EXPECT_EQ(canvasBox->GetBoxSize(), c.size) << c.width;
    EXPECT_EQ(canvasBox->boxRectTransform->rect().width, c.size.x) << c.width;
    EXPECT_EQ(canvasBox->boxRectTransform->rect().height, c.size.y) << c.width;
  }
  auto* meshBox = Take<TextBoxMeshPanel>(ContentBoxTemplates::TextBoxMeshPanel());
  ASSERT_NE(meshBox, nullptr);
  // The mesh box keeps the fraction: 1.6 * 9 / 16 is 0.9.
  meshBox->SetBoxSize(1.6f);
  EXPECT_FLOAT_EQ(meshBox->GetBoxSize().x, 1.6f);
  EXPECT_FLOAT_EQ(meshBox->GetBoxSize().y, 0.9f);
  // The panel's mesh follows: its bounds are the box.
  const Engine::Bounds bounds = meshBox->bottomPanel->generatedMesh->bounds();
  EXPECT_NEAR(bounds.size().x, 1.6f, 1e-5f);
  EXPECT_NEAR(bounds.size().y, 0.9f, 1e-5f);
}

TEST_F(ContentBoxTest, MeshTextBoxContentStartsBelowTheTitle) {
  auto* box = Take<TextBoxMeshPanel>(ContentBoxTemplates::TextBoxMeshPanel());
  box->SetBoxSize(3.f);
  // The box is centred on its origin, so its upper edge lies at half the height: 3 * 9 / 16 / 2 =
  // 0.84375.
  const float top = box->GetBoxSize().y * 0.5f;
  box->SetText("A", "B");
  EXPECT_FLOAT_EQ(box->contentTopOffset(), 0.68f);
  // Corner 1 is the upper left one and corner 2 the upper right one. With the offset of 0.68 the
  // content begins at 0.84375 - 0.68 = 0.16375 in the box's own space.
  EXPECT_NEAR(box->contentRectTransform->GetCornersIn(box->transform())[1].y, top - 0.68f, 1e-5f);
  EXPECT_EQ(box->contentText->text, "B");
  box->SetText("", "B");
  // The offset is worked out again by each SetText. Here it is 0.23, so the content begins higher,
  // at 0.61375.
  EXPECT_NEAR(box->contentRectTransform->GetCornersIn(box->transform())[1].y, top - 0.23f, 1e-5f);
  // The content area keeps the panel's width.
  const auto corners = box->contentRectTransform->GetCornersIn(box->transform());
  EXPECT_NEAR(corners[2].x - corners[1].x, 3.f, 1e-5f);

  TextContentModel model;
  model.text = "From the model";
  model.textFieldWidth = 2;
  model.textColor = Engine::Color(1, 0, 0, 1);
  // This overload also sizes the box from the model's width, 2 giving a height of 1.125, and
  // applies the model's colour to title and content alike.
  box->SetText("T", model);
  EXPECT_FLOAT_EQ(box->GetBoxSize().y, 2.f * 9.f / 16.f);
  EXPECT_EQ(box->contentText->color, Engine::Color(1, 0, 0, 1));
  EXPECT_EQ(box->titleText->color, Engine::Color(1, 0, 0, 1));

  // Hidden beforehand, so that the check after the reset shows ResetValue turning the title on
  // again.
  box->SetEnableTitle(false);
  box->ResetValue();
  EXPECT_TRUE(box->titleText->gameObject()->activeSelf());
  EXPECT_EQ(box->contentText->text, "");
}

TEST_F(ContentBoxTest, ScrollingTextMakesOneLinePerLine) {
  auto* box = Take<TextBoxScrollUIView>(ContentBoxTemplates::TextBoxScrollUIView());
  ASSERT_NE(box, nullptr);
  // Spaces at the outer ends of the whole text are trimmed, while the blank line in the middle is
  // kept as a line of its own.
  EXPECT_EQ(SplitTextLines("  one\ntwo\n\nthree  "), (std::vector<std::string>{"one", "two", "", "three"}));
  EXPECT_EQ(SplitTextLines(""), (std::vector<std::string>{""}));

  box->SetText("Policy", "  one\ntwo\n\nthree  ");
  std::vector<std::string> texts;
  for (Engine::UI::Text* line : box->lines()) texts.push_back(line->text);
  EXPECT_EQ(texts, (std::vector<std::string>{"one", "two", "", "three"}));
  // Four lines but three entries: the first line uses the text object the box already has, and the
  // list holds just the ones made in addition.
  EXPECT_EQ(box->contentTextList.size(), 3u);
  // Lines stack downwards.
  const auto lines = box->lines();
  // Starts at 1 because each line is compared with the one above it; a smaller y is further down.
  for (std::size_t i = 1; i < lines.size(); ++i)
    EXPECT_LT(lines[i]->rectTransform()->anchoredPosition.y, lines[i - 1]->rectTransform()->anchoredPosition.y);

  // A copy of the references is needed, since the next SetText empties the box's own list. The
  // copies do not keep the texts alive, so they can tell whether those were destroyed.
  const std::vector<Engine::Ref<Engine::UI::Text>> made = box->contentTextList;
  box->SetText("Policy", "just one");
  for (const auto& line : made) EXPECT_FALSE(line.IsAlive()) << "a second text destroys the made lines first";
  EXPECT_EQ(box->lines().size(), 1u);

  box->SetContentTextColor(Engine::Color(0, 1, 0, 1));
  // The text object that serves as the first line takes the new colour too.
  EXPECT_EQ(box->contentTextInitInstance->color, Engine::Color(0, 1, 0, 1));
}

TEST_F(ContentBoxTest, ScrollingTextScrollsWithinItsRange) {
  auto* box = Take<TextBoxScrollUIView>(ContentBoxTemplates::TextBoxScrollUIView());
  box->SetBoxSize(600);
  std::string longText;
  for (int i = 0; i < 40; ++i) longText += "line " + std::to_string(i) + "\n";
  box->SetText("Long", longText);
  world.host.Step();
  // Without a range to scroll, top and bottom would coincide and the checks below would prove
  // nothing, so the test stops here.
  ASSERT_GT(box->scrollRange(), 0.f);
  // Position 1 is the top and 0 the bottom. At 0 the content has moved up by the full range, at 1
  // its offset is 0.
  box->SetVerticalNormalizedPosition(0.f);
  EXPECT_FLOAT_EQ(box->contentParent->anchoredPosition.y, box->scrollRange());
  // A positive amount scrolls back towards the top, so the position rises from 0.
  box->ScrollBy(1.f);
  EXPECT_GT(box->verticalNormalizedPosition(), 0.f);
  // The wheel scrolls while a ray rests on the text, and only then.
  const float before = box->verticalNormalizedPosition();
  // The event is only queued here; the box can react to it in the Step that follows.
  Engine::Input::PushEvent(Engine::InputEvent::ScrollBy({0, 1}));
  world.host.Step();
  EXPECT_FLOAT_EQ(box->verticalNormalizedPosition(), before);
  // Stands for a ray coming to rest on the text; the RayOut with the same number below ends it.
  box->scrollArea->RayIn(0);
  Engine::Input::PushEvent(Engine::InputEvent::ScrollBy({0, 1}));
  world.host.Step();
  EXPECT_GT(box->verticalNormalizedPosition(), before);
  box->scrollArea->RayOut(0);
  box->ResetScrollbar();
  EXPECT_FLOAT_EQ(box->verticalNormalizedPosition(), 1.f);
  EXPECT_FLOAT_EQ(box->contentParent->anchoredPosition.y, 0.f);
  box->ResetValue();
  EXPECT_TRUE(box->contentTextList.empty());
  EXPECT_EQ(box->titleText->text, "");
}

TEST_F(ContentBoxTest, ControlStripCentresItsRow) {
  auto* strip = Take<ControlSlideBehaviour>(ContentBoxTemplates::ControlSlide());
  ASSERT_NE(strip, nullptr);
  std::vector<Engine::GameObject*> controls;
  for (int i = 0; i < 3; ++i) {
    controls.push_back(Engine::GameObject::Create("Control" + std::to_string(i)));
    strip->AddElement(controls.back(), 0.48f, 0.08f, 0.08f);
  }
  EXPECT_TRUE(strip->isRefreshPending()) << "one relayout for the three";
  OrvantaTest::LogCapture log;
  // Adding a control twice logs an error and leaves the row as it is, so the count stays at 3.
  strip->AddElement(controls[0], 0.48f, 0.08f, 0.08f);
  EXPECT_EQ(log.Count(Engine::LogType::Error, "was added before"), 1);
  EXPECT_EQ(strip->elementCount(), 3);

  world.host.Step(3);  // 0.03 s at 60 Hz
  EXPECT_FALSE(strip->isRefreshPending());
  // Each control takes its width plus 0.08 on either side, 0.48 + 0.16 = 0.64, and three of them
  // make 1.92.
  EXPECT_NEAR(strip->panelQuad->quadSize.x, 1.92f, 1e-5f);
  // The row begins at -0.96, so the first centre lies at -0.96 + 0.08 + 0.24 = -0.64, and the next
  // ones follow 0.64 apart.
  const float expected[] = {-0.64f, 0.f, 0.64f};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(controls[i]->transform()->parent(), strip->transform());
    EXPECT_NEAR(controls[i]->transform()->localPosition().x, expected[i], 1e-5f);
    EXPECT_FLOAT_EQ(controls[i]->transform()->localPosition().z, -0.05f);
  }

  strip->SetPanelHeight(0.5f);
  EXPECT_EQ(strip->panelQuad->quadSize, Engine::Vector2(1.92f, 0.5f));
  // The corners follow the height, at half of 0.5, while the width keeps the value from the row.
  EXPECT_EQ(strip->panelQuad->cornerSize, Engine::Vector2(0.25f, 0.25f));

  strip->ResetValue();
  EXPECT_EQ(strip->elementCount(), 0);
  EXPECT_EQ(controls[1]->transform()->parent(), strip->transform()) << "the controls are left where they are";
}

// ---- the 3D-model view -----------------------------------------------------------------------

constexpr const char* kTriangleObj = "o Tri\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";

// Models come from the project's content server on loopback.
class MeshViewTest : public ContentBoxTest {
 protected:
  void SetUp() override {
    // Each stepped frame also waits a real millisecond. Otherwise the frames allowed for a load
    // could run out before the transfer over loopback has finished.
    world.host.SetRealSleepPerFrameMs(1);
    ZemkoLib::CacheManager::SetCacheProcessor(std::make_shared<LumoraCacheProcessor>("ModelTest"));
    server = std::make_unique<Tools::ContentServer>(
        Tools::ContentServerOptions{.projectFolder = files.path(), .stateFolder = {}, .port = 0, .registrationFile = "registration.json", .threads = 4, .log = [](const std::string&) {}});
    ASSERT_TRUE(server->Start());
  }
  // Writes the bytes into the server's media folder and returns a record whose address leads to
  // them. The id is a parameter so that one test can load several models under separate ids.
  MediaSourceUrlStruct Served(const std::string& name, std::string_view bytes, int id = 40) {
    OrvantaTest::WriteFile(files / "media" / name, bytes);
    MediaSourceUrlStruct record;
    record.id = id;
    record.url = server->Url("/media/" + name);
    record.fileName = name;
    return record;
  }
  // Declared before the server, so the folder outlives it when the members are destroyed in
  // reverse order.
  OrvantaTest::TempFolder files;
  std::unique_ptr<Tools::ContentServer> server;
  // Taken while the fixture is being constructed, before SetUp runs. That works because the world
  // belongs to the base class and is complete by then.
  MeshView* view = Take<MeshView>(ContentBoxTemplates::MeshView());
};

TEST_F(MeshViewTest, ALocalModelAppearsPlacedInTheView) {
  view->LoadModel(Served("tri.obj", kTriangleObj), {0, 0.5f, 0}, {0, 90, 0}, 2.f);
  // IsLoadEnded turns true for failed loads as well, so success is checked separately on the next
  // line.
  ASSERT_TRUE(world.host.StepUntil([&] { return view->IsLoadEnded(); }, 3000));
  ASSERT_TRUE(view->IsModelLoaded()) << view->lastError();
  Engine::GameObject* model = view->loadedObject.Get();
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->transform()->parent(), view->transform());
  EXPECT_EQ(model->transform()->localScale(), Engine::Vector3(2, 2, 2));
  EXPECT_EQ(model->transform()->localPosition(), Engine::Vector3(0, 0.5f, 0));
  // The angle is read back from a rotation, which may round, hence the tolerance.
  EXPECT_NEAR(model->transform()->localEulerAngles().y, 90.f, 1e-3f);
  ASSERT_NE(model->GetComponentInChildren<Engine::MeshFilter>(), nullptr);
  // The OBJ text lists three vertices and one face that uses each of them once.
  EXPECT_EQ(model->GetComponentInChildren<Engine::MeshFilter>()->sharedMesh->vertexCount(), 3);

  view->ResetValue();
  EXPECT_FALSE(view->IsModelLoaded()) << "a reset clears the loaded state";
  // Either outcome is accepted: the model has been destroyed, or it is no longer active in the
  // scene.
  EXPECT_FALSE(model->activeInHierarchy() && !model->IsDestroyed());
  EXPECT_FLOAT_EQ(view->targetScale, 1.f);
}

TEST_F(MeshViewTest, LoadsThatCannotFinishEndWithAnError) {
  std::filesystem::create_directories(files.path());
  // A file above the importer's cap, already in the cache (sparse: it costs no disk).
  const std::filesystem::path huge =
      std::filesystem::path(ZemkoLib::CacheManager::cacheProcessor()->cacheContentFolder()) / "huge.obj";
  OrvantaTest::WriteFile(huge, "o Big\n");
  // One byte above the limit, the smallest size that has to be refused.
  std::filesystem::resize_file(huge, Engine::ModelImport::kMaxFileBytes + 1);
  MediaSourceUrlStruct hugeRecord;
  hugeRecord.id = 41;
  hugeRecord.url = server->Url("/media/huge.obj");
  // The file is not placed in the server's media folder. The load finds it through this cache
  // entry and gets as far as the size check without a transfer.
  ZemkoLib::CacheManager::AddItem(hugeRecord, huge.string());
  struct Case {
    const char* name;
    MediaSourceUrlStruct record;
    const char* error;
  };
  // The rows fail at different points: at the address, when the downloaded bytes are parsed, and
  // at the size of a cached file. The ids 41 and 42 keep the two entries with files apart in the
  // cache.
  const std::vector<Case> cases = {
      {"empty address", MediaSourceUrlStruct{}, "not valid"},
      {"not a model", Served("notes.obj", "\x89PNG this is no model at all", 42), "does not parse"},
      {"above the size cap", hugeRecord, "larger than the limit"},
  };
  for (const Case& c : cases) {
    // A new capture for each row, so the count of 1 refers to this load alone.
    OrvantaTest::LogCapture log;
    view->LoadModel(c.record, {0, 0, 0}, {0, 0, 0}, 1.f);
    ASSERT_TRUE(world.host.StepUntil([&] { return view->IsLoadEnded(); }, 3000)) << c.name;
    EXPECT_FALSE(view->IsModelLoaded()) << c.name;
    EXPECT_TRUE(view->loadFailed()) << c.name;
    EXPECT_EQ(view->loadedObject.Get(), nullptr) << c.name;
    EXPECT_EQ(log.Count(Engine::LogType::Error, c.error), 1) << c.name << ": " << view->lastError();
    view->ResetValue();
  }
}

TEST_F(MeshViewTest, AServerFileNameStaysInTheCacheFolder) {
  MediaSourceUrlStruct record = Served("tri.obj", kTriangleObj);
  // Changed after the file has been written and the address formed, so the download itself still
  // works and only the name used for the cached copy differs.
  record.fileName = "../../../escaped.obj";
  view->LoadModel(record, {0, 0, 0}, {0, 0, 0}, 1.f);
  ASSERT_TRUE(world.host.StepUntil([&] { return view->IsLoadEnded(); }, 3000));
  EXPECT_TRUE(view->IsModelLoaded()) << view->lastError();
  const std::filesystem::path cached = view->localPath;
  // Only the last component of the name is used: the folder is the cache's own and the "../" steps
  // are gone.
  EXPECT_EQ(cached.parent_path(), std::filesystem::path(ZemkoLib::CacheManager::cacheProcessor()->cacheContentFolder()));
  EXPECT_EQ(cached.filename(), "escaped.obj");
}

TEST_F(MeshViewTest, AnImportThatEndsAfterAResetIsDropped) {
  view->LoadModel(Served("tri.obj", kTriangleObj), {0, 0, 0}, {0, 0, 0}, 1.f);
  // No frame has been stepped since the load began, so the reset comes before any result could
  // have been delivered.
  view->ResetValue();
  // Gives the abandoned load time to finish, so that a late result would show up in the checks
  // below.
  world.host.Step(60);
  EXPECT_FALSE(view->IsModelLoaded());
  EXPECT_EQ(view->loadedObject.Get(), nullptr);
  EXPECT_EQ(view->transform()->childCount(), 0);
}

// ---- the text field --------------------------------------------------------------------------

class PauseRecorder : public VRControllerInputCombinerBase {
 public:
  // Stands in for a hand controller and keeps the pause values in the order in which they arrive,
  // so a test can see both their number and their sequence.
  void SetInputPause(bool pause) override { pauses.push_back(pause); }
  std::vector<bool> pauses;
};

class TextFieldTest : public ContentBoxTest {
 protected:
  void SetUp() override {
    Engine::GameObject* rig = Engine::GameObject::Create("Rig");
    // Must exist before UserRigManager::instance() is used below to hand it the recorder.
    rig->AddComponent<UserRigManager>();
    recorder = Engine::GameObject::Create("Hand", rig->transform())->AddComponent<PauseRecorder>();
    UserRigManager::instance()->rightHandControllerInstance = recorder;
    field = Take<TextInputController>(ContentBoxTemplates::TextInputField());
    ASSERT_NE(field, nullptr);
  }
  // Queues one event per character and then steps once, so the whole string arrives within a
  // single frame. The cast from char suits ASCII text only.
  void Type(const std::string& text) {
    for (char c : text) Engine::Input::PushEvent(Engine::InputEvent::Typed(static_cast<char32_t>(c)));
    world.host.Step();
  }
  // Key down and key up go into separate frames, so the field sees a press and then a release.
  void Press(Engine::KeyCode key) {
    Engine::Input::PushEvent(Engine::InputEvent::KeyEvent(key, true));
    world.host.Step();
    Engine::Input::PushEvent(Engine::InputEvent::KeyEvent(key, false));
    world.host.Step();
  }
  PauseRecorder* recorder = nullptr;
  TextInputController* field = nullptr;
};

TEST_F(TextFieldTest, ARayClickFocusesAndSubmitReleases) {
  int changes = 0;
  field->textChanged.Subscribe([&] { ++changes; });
  field->SetPlaceHolderText("Project code");
  EXPECT_FALSE(field->focusIndicator->activeSelf());
  // Typed before the field has focus, so these characters must neither appear later nor raise
  // textChanged.
  Type("ignored");
  EXPECT_EQ(field->GetText(), "") << "typing reaches only a focused field";

  // Plays the part of the ray click. It gives the field focus and pauses the hand controller's
  // input.
  field->rayInputReaction->Bind();
  EXPECT_TRUE(field->isFocused());
  EXPECT_TRUE(field->focusIndicator->activeSelf());
  EXPECT_EQ(recorder->pauses, (std::vector<bool>{true}));
  Type("ab");
  Press(Engine::KeyCode::Backspace);
  Type("c");
  EXPECT_EQ(field->GetText(), "ac");
  // Three changes for four edits: "ab" arrives in one frame and counts once, then Backspace and
  // "c" count once each.
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(field->inputField->caretPosition(), 2);

  // Return gives up the focus, and the controller's input resumes with the false that joins the
  // list.
  Press(Engine::KeyCode::Return);
  EXPECT_FALSE(field->isFocused());
  EXPECT_FALSE(field->focusIndicator->activeSelf());
  EXPECT_EQ(recorder->pauses, (std::vector<bool>{true, false}));
  field->ClearInputText();
  EXPECT_EQ(field->GetText(), "");
}

TEST_F(TextFieldTest, AFieldGoneWhileFocusedResumesTheRig) {
  struct Case {
    const char* name;
    bool destroy;  // else disable
  };
  for (const Case& c : {Case{"disabled", false}, Case{"destroyed", true}}) {
    recorder->pauses.clear();
    // Each row takes a field of its own, because the row before leaves its field disabled or
    // destroyed.
    TextInputController* f = Take<TextInputController>(ContentBoxTemplates::TextInputField());
    f->rayInputReaction->Bind();
    if (c.destroy) {
      Engine::Object::Destroy(f->gameObject());
      // Destroy needs a frame step before its effect is checked, whereas SetActive(false) in the
      // other branch is checked at once.
      world.host.Step();
    } else {
      f->gameObject()->SetActive(false);
    }
    // One pause and one resume in that order; a missing false would mean that the rig's input
    // stays paused after the field has gone.
    EXPECT_EQ(recorder->pauses, (std::vector<bool>{true, false})) << c.name;
  }
}

}  // namespace
