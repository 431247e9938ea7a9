/*
 * Builds the quiz prefabs in code: for each family a view template with a fixed number of answer
 * slots, and a hotspot template that refers to it. The public getters pass a key and a builder to
 * ElementTemplates::Ensure, and the hotspot builders call the getters of the views. Builders
 * switch an object off before adding its main component and switch the root on again once the
 * references are filled in; answer slots stay off until InitQuiz shows them. AddTo enters the
 * hotspots in a table, and Install registers it as a provider for such tables.
 */
#include "hotspots/quiz/QuizTemplates.hpp"

#include "engine/Collider.hpp"
#include "content/EnumName.hpp"
#include "hotspots/HotspotTemplates.hpp"
#include "scenes/elements/MIDefineObject.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/text/TextMesh.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Widgets.hpp"
#include "foundation/mesh/RoundCornerQuad.hpp"
#include "hotspots/ContentBoxTemplates.hpp"
#include "hotspots/quiz/QuizHotspots.hpp"
#include "hotspots/quiz/QuizViews.hpp"
#include "scenes/RendererController.hpp"
#include "scenes/elements/ElementTemplates.hpp"
#include "xr/input/RayInputReaction.hpp"

namespace Orvanta {

namespace {

// ---- Layout values (editor data) -------------------------------------------------------------
// Mesh view: rounded corners of the panels, how far texts stand in front of their panels, the
// microphone indicator (a dot between the question and the answers) and its colour.
constexpr Engine::Vector2 kMeshCorner{0.08f, 0.08f};
// Negative local z is the viewer's side of a panel, so the text does not lie in the same plane as
// its background.
constexpr float kMeshTextFront = -0.01f;
constexpr float kMeshMicrophoneSize = 0.16f;
constexpr Engine::Color kMeshMicrophoneColor{0.9f, 0.2f, 0.2f, 1.f};
constexpr float kMeshAnswerColliderDepth = 0.02f;
// Canvas view: the question's top strip, the gap below it, the close button in the top right
// corner and the grid of answers.
constexpr float kUIQuestionGap = 20.f;
constexpr float kUICloseButtonSize = 48.f;
constexpr Engine::Color kUICloseButtonColor{1.f, 1.f, 1.f, 1.f};
constexpr Engine::Vector2 kUIGridSpacing{20.f, 20.f};
constexpr int kUIGridColumns = 2;
// -----------------------------------------------------------------------------------------------

Engine::MaterialPtr PanelMaterial() { return ElementTemplates::SharedTransparentMaterial("Unlit/Color"); }

// A rounded panel on its own object: mesh, renderer, renderer controller.
ZemkoLib::RoundCornerQuad* AddPanel(Engine::GameObject* go, Engine::Vector2 size) {
  go->AddComponent<Engine::MeshFilter>();
  go->AddComponent<Engine::MeshRenderer>()->sharedMaterial = PanelMaterial();
  auto* quad = go->AddComponent<ZemkoLib::RoundCornerQuad>();
  quad->quadSize = size;
  quad->cornerSize = kMeshCorner;
  // Size and corners are set first and UpdateMesh then applies them; code that changes them later,
  // such as SetBackgroundSize, has to call it again.
  quad->UpdateMesh();
  go->AddComponent<RendererController>();
  return quad;
}

Engine::TextMesh* AddMeshText(Engine::Transform* parent) {
  Engine::GameObject* go = Engine::GameObject::Create("Text", parent);
  go->transform()->SetLocalPosition({0.f, 0.f, kMeshTextFront});
  auto* text = go->AddComponent<Engine::TextMesh>();
  text->alignment = Engine::TextAlignment::Center;
  text->anchor = Engine::TextAnchor::MiddleCenter;
  // The renderer draws with the text's own material, so it is taken from the TextMesh and not from
  // PanelMaterial().
  go->AddComponent<Engine::MeshRenderer>()->sharedMaterial = text->material();
  return text;
}

Engine::GameObject* BuildQuizBoxMesh(Engine::Transform* parent) {
  Engine::GameObject* root = Engine::GameObject::Create("QuizBoxMesh", parent);
  // Off while the view is put together, so that its components do not start on half-filled
  // references; the last step before the return turns it on.
  root->SetActive(false);
  auto* view = root->AddComponent<QuizBoxMeshView>();

  Engine::GameObject* question = Engine::GameObject::Create("Question", root->transform());
  // A starting size in 16:9 (9 / 16 = 0.5625). InitQuiz replaces it with the question size it is
  // given.
  view->questionBackgroundPanel = AddPanel(question, {1.f, 0.5625f});
  view->questionBackgroundRenderer = question->GetComponent<RendererController>();
  view->questionText = AddMeshText(question->transform());

  Engine::GameObject* mic = Engine::GameObject::Create("Microphone", root->transform());
  mic->transform()->SetLocalPosition({0.f, QuizBoxMeshView::DISTANCE_EDGE / 2.f, kMeshTextFront});
  // Corners of half the side, 0.16 / 2 = 0.08, turn the square into a disc. AddPanel has already
  // built the mesh with kMeshCorner, so UpdateMesh has to run once more after the corners are set.
  AddPanel(mic, {kMeshMicrophoneSize, kMeshMicrophoneSize})->cornerSize = {kMeshMicrophoneSize / 2, kMeshMicrophoneSize / 2};
  mic->GetComponent<ZemkoLib::RoundCornerQuad>()->UpdateMesh();
  mic->GetComponent<RendererController>()->SetColor(kMeshMicrophoneColor);
  // Stays off until InitQuiz, which shows it when the quiz uses speech recognition.
  mic->SetActive(false);
  view->microphoneIndicator = mic;

  for (int i = 0; i < QuizTemplates::kMeshAnswerSlots; ++i) {
    Engine::GameObject* go = Engine::GameObject::Create("Answer" + std::to_string(i), root->transform());
    auto* collider = go->AddComponent<Engine::BoxCollider>();
    collider->size = {1.f, 0.5625f, kMeshAnswerColliderDepth};
    auto* quad = AddPanel(go, {1.f, 0.5625f});
    quad->m_Collider = collider;
    auto* reaction = go->AddComponent<RayInputReaction>();
    auto* text = AddMeshText(go->transform());
    // The answer's OnCreate subscribes to answerInputReaction and returns early when that is null,
    // which would leave the slot deaf to the pointer. The slot is therefore off before the
    // component is added, and the fields are filled before InitQuiz switches it on.
    go->SetActive(false);
    auto* answer = go->AddComponent<QuizBoxAnswerMesh>();
    answer->answerBackgroundMesh = quad;
    answer->answerInputCollider = collider;
    answer->answerInputReaction = reaction;
    answer->answerText = text;
    answer->answerBackground = go->GetComponent<RendererController>();
    // The order of this list is the meaning of an answer index: Answer0 is index 0 for the view,
    // for the callback and for the event it raises.
    view->answerScripts.push_back(answer);
  }
  root->SetActive(true);
  return root;
}

// Hands back both the new object, through `go`, and its rect. The object is created with a
// RectTransform as its transform, which is what lets transformAs return one.
Engine::RectTransform* AddRect(Engine::GameObject*& go, const std::string& name, Engine::Transform* parent) {
  go = Engine::GameObject::CreateWith<Engine::RectTransform>(name, parent);
  return go->transformAs<Engine::RectTransform>();
}

Engine::GameObject* BuildQuizBoxUI(Engine::Transform* parent) {
  Engine::GameObject* root = nullptr;
  Engine::RectTransform* rootRect = AddRect(root, "QuizBoxUI", parent);
  root->SetActive(false);
  auto* view = root->AddComponent<QuizBoxUIView>();
  view->boxRectTransform = rootRect;
  view->gridSpacing = kUIGridSpacing;
  view->gridColumns = kUIGridColumns;

  // The question hangs from the box's top edge.
  Engine::GameObject* question = nullptr;
  Engine::RectTransform* questionRect = AddRect(question, "Question", root->transform());
  // Both anchors lie on one point, so sizeDelta is the rect's real size and InitQuiz can assign
  // the question size to it directly. With the pivot on the top edge the strip grows downwards
  // when it gets taller.
  questionRect->anchorMin = questionRect->anchorMax = {0.5f, 1.f};
  questionRect->pivot = {0.5f, 1.f};
  view->questionContainer = questionRect;
  view->questionTextBackground = question->AddComponent<Engine::UI::Image>();
  Engine::GameObject* questionTextObject = nullptr;
  Engine::RectTransform* questionTextRect = AddRect(questionTextObject, "Text", question->transform());
  // Anchors on opposite corners and a sizeDelta of zero keep the text exactly as large as its
  // parent, so it follows when InitQuiz resizes the question.
  questionTextRect->anchorMin = {0.f, 0.f};
  questionTextRect->anchorMax = {1.f, 1.f};
  questionTextRect->sizeDelta = {0.f, 0.f};
  view->questionText = questionTextObject->AddComponent<Engine::UI::Text>();

  // Close button in the top right corner.
  Engine::GameObject* close = nullptr;
  Engine::RectTransform* closeRect = AddRect(close, "Close", root->transform());
  closeRect->anchorMin = closeRect->anchorMax = {1.f, 1.f};
  closeRect->pivot = {1.f, 1.f};
  closeRect->sizeDelta = {kUICloseButtonSize, kUICloseButtonSize};
  auto* closeImage = close->AddComponent<Engine::UI::Image>();
  closeImage->color = kUICloseButtonColor;
  auto* closeCollider = close->AddComponent<Engine::BoxCollider>();
  closeCollider->size = {kUICloseButtonSize, kUICloseButtonSize, 0.f};
  auto* closeReaction = close->AddComponent<RayInputReaction>();
  view->closeObject = close;
  view->closeButtonGraphic = closeImage;
  Engine::Ref<QuizBoxUIView> viewRef(view);
  // A click arrives as the reaction's confirm event. The subscription is tied to the view
  // reference, and the flag is tested here as well as the collider being switched in
  // SetCloseButtonInteractable, so a locked button ignores a confirm that still gets through.
  closeReaction->onConfirmEvent.SubscribeFor(viewRef, [](QuizBoxUIView* v) {
    if (v->closeButtonInteractable) v->OnCloseRequestTriggered();
  });

  // The answers below the question.
  Engine::GameObject* grid = nullptr;
  Engine::RectTransform* gridRect = AddRect(grid, "Answers", root->transform());
  // Stretched over the whole box. GridCellPosition counts from the top centre of this rect, to
  // which InitQuiz anchors the cells.
  gridRect->anchorMin = {0.f, 0.f};
  gridRect->anchorMax = {1.f, 1.f};
  gridRect->sizeDelta = {0.f, 0.f};
  view->answerGrid = gridRect;
  // One group for all the answers: switching its interactable flag locks or opens them together
  // without touching the lock of a single answer.
  view->answerCanvasGroup = grid->AddComponent<Engine::CanvasGroup>();
  for (int i = 0; i < QuizTemplates::kUIAnswerSlots; ++i) {
    Engine::GameObject* go = nullptr;
    AddRect(go, "Answer" + std::to_string(i), grid->transform());
    auto* image = go->AddComponent<Engine::UI::Image>();
    auto* collider = go->AddComponent<Engine::BoxCollider>();
    auto* reaction = go->AddComponent<RayInputReaction>();
    Engine::GameObject* textObject = nullptr;
    Engine::RectTransform* textRect = AddRect(textObject, "Text", go->transform());
    textRect->anchorMin = {0.f, 0.f};
    textRect->anchorMax = {1.f, 1.f};
    textRect->sizeDelta = {0.f, 0.f};
    auto* text = textObject->AddComponent<Engine::UI::Text>();
    // Off before the answer component is added, as for the mesh slots: OnCreate needs
    // answerInputReaction.
    go->SetActive(false);
    auto* answer = go->AddComponent<QuizBoxUIAnswer>();
    answer->answerButtonCollider = collider;
    answer->answerInputReaction = reaction;
    answer->answerText = text;
    answer->answerImage = image;
    // Confirms come from the ray reaction, so the answer has to ask the group itself;
    // AnswerClicked does that through this reference.
    answer->answerGroup = view->answerCanvasGroup;
    view->answerScripts.push_back(answer);
  }
  root->SetActive(true);
  return root;
}

Engine::GameObject* BuildQuizHotspotMesh(Engine::Transform* parent) {
  Engine::GameObject* root = Engine::GameObject::Create(QuizTemplates::kQuizHotspotMesh, parent);
  root->SetActive(false);
  auto* hotspot = root->AddComponent<Hotspot_QuizBoxMesh>();
  HotspotTemplates::SetUpMeshHotspot(root, *hotspot, true);
  // The view is referred to as a prefab and is not built into the hotspot. The references are set
  // while the root is still off.
  hotspot->quizBoxTemplate = QuizTemplates::QuizBoxMesh();
  hotspot->closeButtonTemplate = ElementTemplates::MeshButton();
  hotspot->audioPointTemplate = HotspotTemplates::AudioPoint();
  root->SetActive(true);
  return root;
}

Engine::GameObject* BuildQuizHotspotUI(Engine::Transform* parent) {
  Engine::GameObject* root = Engine::GameObject::Create(QuizTemplates::kQuizHotspotUI, parent);
  root->SetActive(false);
  auto* hotspot = root->AddComponent<Hotspot_QuizBoxUI>();
  HotspotTemplates::SetUpCanvasHotspot(root, *hotspot, true);
  hotspot->quizBoxUITemplate = QuizTemplates::QuizBoxUI();
  hotspot->audioPointTemplate = HotspotTemplates::AudioPoint();
  root->SetActive(true);
  return root;
}

}  // namespace

const Engine::Prefab* QuizTemplates::QuizHotspotMesh() {
  return ElementTemplates::Ensure(kQuizHotspotMesh, BuildQuizHotspotMesh);
}
const Engine::Prefab* QuizTemplates::QuizHotspotUI() { return ElementTemplates::Ensure(kQuizHotspotUI, BuildQuizHotspotUI); }

void QuizTemplates::AddTo(MIDefineObject& table) {
  // The mesh prefab is entered twice, under the quiz type name here and under its own key in the
  // loop below. The canvas prefab has its own key alone, so content that names just the type gets
  // the mesh family.
  table.SetElementTemplate(EnumName(HotspotType::quiz), QuizHotspotMesh());
  for (const Engine::Prefab* prefab : {QuizHotspotMesh(), QuizHotspotUI()}) table.SetElementTemplate(prefab->key(), prefab);
}

void QuizTemplates::Install() {
  // A local static is initialised once, even when threads race for it, so calling Install again
  // does not add a second provider.
  static const bool installed = [] {
    MIDefineObject::AddTemplateProvider([](MIDefineObject& table) { AddTo(table); });
    return true;
  }();
  (void)installed;
}

const Engine::Prefab* QuizTemplates::QuizBoxMesh() { return ElementTemplates::Ensure(kQuizBoxMesh, BuildQuizBoxMesh); }
const Engine::Prefab* QuizTemplates::QuizBoxUI() { return ElementTemplates::Ensure(kQuizBoxUI, BuildQuizBoxUI); }

}  // namespace Orvanta
