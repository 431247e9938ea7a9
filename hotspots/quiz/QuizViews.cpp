/*
 * Fills the quiz views with a quiz's texts, colours and sizes, and turns clicks and spoken
 * keywords into one answered event. InitQuiz stores the quiz, takes the displayed answers and sets
 * up one slot for each; a slot reports its index through a callback to OnAnswered, which raises
 * the event with the answer's correctness. Mesh answers listen either to the pointer or to speech,
 * while canvas answers take both and obey a shared group lock too. Keyword registrations are
 * tracked by a token in each slot and must be released before its text changes. ResetValue drops
 * the answers, the listeners and the keywords.
 */
#include "hotspots/quiz/QuizViews.hpp"

#include "appstate/DataContainer.hpp"
#include "appstate/DefaultMediaAssetContainer.hpp"
#include "appstate/SceneDataManagerBase.hpp"
#include "content/SpeechRecognitionService.hpp"
#include "engine/Collider.hpp"
#include "engine/Log.hpp"
#include "engine/text/TextMesh.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Widgets.hpp"
#include "foundation/mesh/RoundCornerQuad.hpp"
#include "foundation/net/CacheManager.hpp"
#include "hotspots/quiz/QuizLayout.hpp"
#include "scenes/RendererController.hpp"
#include "xr/input/RayInputReaction.hpp"

namespace Orvanta {

namespace {
// Text meshes are rasterised at this many pixels; a size unit of a quiz text is kMeshTextUnit
// metres of glyph height.
constexpr int kMeshTextRasterPixels = 48;
// The raster size is divided out again wherever characterSize is set, so kMeshTextRasterPixels
// changes the sharpness of a text and not its size.
constexpr float kMeshTextUnit = 0.1f;

// Finds the slot of a displayed answer, or null. The limit is the number of answers shown as well
// as the number of slots: with three answers in four slots, index 3 gives null although the slot
// exists. Callers have to test the result.
template <class Slot>
Slot* SlotAt(const std::vector<Engine::Ref<Slot>>& slots, int index, int shown) {
  if (index < 0 || index >= shown || index >= static_cast<int>(slots.size())) return nullptr;
  return slots[static_cast<std::size_t>(index)].Get();
}

template <class Slot>
void ShowSlot(Slot* slot, bool show) {
  if (slot && slot->gameObject()) slot->gameObject()->SetActive(show);
}

// A token other than 0 means the slot is already registered, and the call then changes nothing,
// not even the keyword. A new keyword therefore needs Unregister first.
void Register(Engine::EventToken& token, const std::string& keyword, std::function<void()> callback) {
  if (token != 0) return;
  token = SpeechRecognitionService::AddKeywordEvent(keyword, std::move(callback));
}
// The keyword has to be the one that was registered, so this must run before answerString is
// overwritten. Calling it without a registration is harmless, as the token is then 0.
void Unregister(Engine::EventToken& token, const std::string& keyword) {
  if (token != 0) SpeechRecognitionService::RemoveKeywordEvent(keyword, token);
  token = 0;
}
}  // namespace

// ---- answers of both views ----

void QuizViewAnswers::OnAnswered(int index) {
  // Correctness is looked up here by display index, so a slot knows its index but not whether it
  // is right. An index outside the list raises nothing.
  if (index < 0 || index >= answerCount()) return;
  OnUserAnsweredEvent.Raise(index, answerList[static_cast<std::size_t>(index)].isCorrect);
}

std::optional<AudioContentModel> QuizViewAnswers::GetAnswerAudioContentModel(int index) const {
  if (index < 0 || index >= answerCount()) return std::nullopt;
  return answerList[static_cast<std::size_t>(index)].audioContent;
}

// Removes the listeners along with the answers, so whoever listens for answers has to subscribe
// again after a reset.
void QuizViewAnswers::ClearAnswers() {
  OnUserAnsweredEvent.Clear();
  answerList.clear();
  answerTextList.clear();
}

// ---- mesh answer ----

void QuizBoxAnswerMesh::OnCreate() {
  // Runs once the slot's references are set; without a reaction the answer gets no pointer input
  // at all. The handlers are bound to a reference to this answer, and reactionSubs_ keeps them so
  // that OnDestroy can release them.
  auto* reaction = answerInputReaction.Get();
  if (!reaction) return;
  Engine::Ref<QuizBoxAnswerMesh> self(this);
  reactionSubs_.AddFor(reaction->onConfirmEvent, self, [](QuizBoxAnswerMesh* a) { a->AnswerClicked(); });
  reactionSubs_.AddFor(reaction->onRayInEvent, self, [](QuizBoxAnswerMesh* a) { a->RayIn(); });
  reactionSubs_.AddFor(reaction->onRayOutEvent, self, [](QuizBoxAnswerMesh* a) { a->RayOut(); });
}

void QuizBoxAnswerMesh::OnDestroy() {
  reactionSubs_.Reset();
  // The keyword is held by SpeechRecognitionService, not by this object, so it has to be taken out
  // there.
  Unregister(keywordToken_, answerString);
}

void QuizBoxAnswerMesh::InitAnswer(const std::string& text, int newIndex, bool speechInput, QuizAnswerCallback callback) {
  // Must come before the new text is stored: a slot registered for "red" and reused for "blue"
  // would otherwise ask to remove "blue" and leave "red" behind.
  Unregister(keywordToken_, answerString);
  answerString = text;
  if (auto* t = answerText.Get()) t->text = text;
  enableSpeechInput = speechInput;
  index = newIndex;
  callback_ = std::move(callback);
}

// Opens or locks the answer for one kind of input. With speech on, the collider stays off even for
// an open answer and the voice flag carries the state; with speech off it is the other way round.
void QuizBoxAnswerMesh::SetInteractable(bool enable) {
  interactable_ = enable;
  auto* collider = answerInputCollider.Get();
  if (enableSpeechInput) {
    if (collider) collider->SetEnabled(false);
    receiveVoiceCallBack = enable;
  } else {
    if (collider) collider->SetEnabled(enable);
    receiveVoiceCallBack = false;
  }
  // The collider may go off while the ray is still on the answer, so the highlight is removed here
  // without waiting for a ray-out event.
  if (!enable) RayOut();
}

void QuizBoxAnswerMesh::SetSpeechInput(bool speechInput) {
  enableSpeechInput = speechInput;
  // Applies the remembered state to the new kind of input, so an answer that was locked under
  // speech stays locked under the pointer.
  SetInteractable(interactable_);
}

void QuizBoxAnswerMesh::SetTextSize(float size) {
  if (auto* t = answerText.Get()) {
    t->fontSize = kMeshTextRasterPixels;
    // For size 2 this gives 2 * 0.1 / 48, about 0.0042 per pixel, and 48 pixels of that make
    // glyphs 0.2 metres high.
    t->characterSize = size * kMeshTextUnit / static_cast<float>(kMeshTextRasterPixels);
  }
}

void QuizBoxAnswerMesh::SetTextColor(const Engine::Color& color) {
  if (auto* t = answerText.Get()) t->color = color;
}

void QuizBoxAnswerMesh::SetBackgroundColor(const Engine::Color& color) {
  if (auto* r = answerBackground.Get()) r->SetColor(color);
}

void QuizBoxAnswerMesh::SetBackgroundSize(Engine::Vector2 size) {
  if (auto* quad = answerBackgroundMesh.Get()) {
    quad->quadSize = size;
    quad->UpdateMesh();
  }
  if (auto* t = answerText.Get()) t->rectWidth = size.x;
}

void QuizBoxAnswerMesh::SpeechInput_SetUpKeyWord(bool registerKeyword) {
  if (!registerKeyword) {
    Unregister(keywordToken_, answerString);
    return;
  }
  Engine::Ref<QuizBoxAnswerMesh> self(this);
  // The callback holds a reference and not a bare pointer, so it does nothing once the answer is
  // gone. It compares with the answerString of that moment.
  Register(keywordToken_, answerString, [self] {
    if (auto* a = self.Get()) a->AnswerSaid(a->answerString);
  });
}

void QuizBoxAnswerMesh::AnswerClicked() {
  if (callback_) callback_(index);
}

void QuizBoxAnswerMesh::AnswerSaid(const std::string& said) {
  // Keywords stay registered while an answer is locked; this flag is what makes a locked answer
  // ignore its word.
  if (receiveVoiceCallBack && said == answerString) AnswerClicked();
}

void QuizBoxAnswerMesh::RayIn() {
  if (auto* r = answerBackground.Get()) r->SetNewColorTint(DefaultMediaAssetContainer::colorLightAccent());
}

void QuizBoxAnswerMesh::RayOut() {
  if (auto* r = answerBackground.Get()) r->SetNewColorTint(Engine::Color::white());
}

// ---- mesh view ----

QuizBoxAnswerMesh* QuizBoxMeshView::Slot(int index) const { return SlotAt(answerScripts, index, answerCount()); }

void QuizBoxMeshView::InitQuiz(const HotspotData_Quiz& quiz, Engine::Vector2 questionBoxSize,
                               Engine::Vector2 answerCellSize) {
  quizModel = quiz;
  auto* panel = questionBackgroundPanel.Get();
  // An earlier quiz without a question text may have switched the panel off, so it is switched on
  // before anything is filled in.
  if (panel && panel->gameObject()) panel->gameObject()->SetActive(true);
  if (auto* t = questionText.Get()) {
    t->text = quiz.questionText.text;
    t->color = quiz.questionText.textColor;
    t->fontSize = kMeshTextRasterPixels;
    t->characterSize = QuizLayout::MeshFontSize(quiz.questionText.textSize) * kMeshTextUnit /
                       static_cast<float>(kMeshTextRasterPixels);
    t->rectWidth = questionBoxSize.x;
  }
  if (panel) {
    panel->quadSize = questionBoxSize;
    panel->UpdateMesh();
    panel->transform()->SetLocalPosition(QuizLayout::MeshQuestionPosition(questionBoxSize));
    // An empty question hides the panel, and with it the text that the template places below it.
    // This comes last, after the size and position are set.
    if (quiz.questionText.text.empty() && panel->gameObject()) panel->gameObject()->SetActive(false);
  }
  if (auto* r = questionBackgroundRenderer.Get()) r->SetColor(quiz.questionText.textBackgroundColor);
  if (auto* mic = microphoneIndicator.Get()) mic->SetActive(quiz.speechRecognition);

  // From here on an answer's index is its place in this list, and the slot of the same number
  // shows it. The list must be in place before the loop, since SetAnswerStyle finds its slot
  // through the answer count.
  answerList = QuizAnswerOrder::Displayed(quiz, static_cast<int>(answerScripts.size()), "QuizBoxMeshView");
  answerTextList.clear();
  const int n = answerCount();
  Engine::Ref<QuizBoxMeshView> self(this);
  for (int i = 0; i < static_cast<int>(answerScripts.size()); ++i) {
    QuizBoxAnswerMesh* slot = answerScripts[static_cast<std::size_t>(i)].Get();
    if (!slot) continue;
    if (i >= n) {
      // Slots past the last answer are hidden and keep their old contents; with three answers in
      // four slots that is slot 3.
      ShowSlot(slot, false);
      continue;
    }
    ShowSlot(slot, true);
    slot->transform()->SetLocalPosition(QuizLayout::MeshAnswerPosition(answerCellSize, i, n));
    const auto& answer = answerList[static_cast<std::size_t>(i)];
    // The view is captured by reference object, so a pick that arrives after the view is destroyed
    // is dropped.
    slot->InitAnswer(answer.text, i, quiz.speechRecognition, [self](int picked) {
      if (auto* v = self.Get()) v->OnAnswered(picked);
    });
    SetAnswerStyle(i, QuizAnswerStyle::idle);
    slot->SetTextColor(quiz.answerStyle.textColor);
    slot->SetTextSize(QuizLayout::MeshFontSize(quiz.answerStyle.textSize));
    slot->SetBackgroundSize(answerCellSize);
    answerTextList.push_back(answer.text);
  }
}

void QuizBoxMeshView::SetAnswerStyle(int index, QuizAnswerStyle style) {
  if (auto* slot = Slot(index)) slot->SetBackgroundColor(LookOfAnswerStyle(quizModel.answerStyle, style).color);
}

void QuizBoxMeshView::ResetAllAnswers() {
  // Goes over the slots directly, hidden ones included, because Slot() gives null for those past
  // the answer count.
  for (const auto& ref : answerScripts) {
    auto* slot = ref.Get();
    if (!slot) continue;
    slot->SetBackgroundColor(LookOfAnswerStyle(quizModel.answerStyle, QuizAnswerStyle::idle).color);
    slot->SetInteractable(true);
  }
}

void QuizBoxMeshView::SetAnswerInteractable(int index, bool interactable) {
  if (auto* slot = Slot(index)) slot->SetInteractable(interactable);
}

void QuizBoxMeshView::SetAllAnswerNoInteract() {
  for (const auto& ref : answerScripts)
    if (auto* slot = ref.Get()) slot->SetInteractable(false);
}


void QuizBoxMeshView::SetUpSpeechRecog(bool registerKeywords) {
  for (const auto& ref : answerScripts) {
    auto* slot = ref.Get();
    // Hidden slots are passed over, as their text may belong to an earlier quiz. The test is
    // activeSelf, so a parent that is switched off does not prevent the set-up.
    if (slot && slot->gameObject() && slot->gameObject()->activeSelf()) slot->SpeechInput_SetUpKeyWord(registerKeywords);
  }
}

// Moves the answers from speech to the pointer: open ones get their colliders back and locked ones
// stay locked. Keywords may remain registered, but the cleared voice flag makes the answers ignore
// them.
void QuizBoxMeshView::FallBackToPointerInput() {
  if (auto* mic = microphoneIndicator.Get()) mic->SetActive(false);
  for (const auto& ref : answerScripts)
    if (auto* slot = ref.Get()) slot->SetSpeechInput(false);
}


void QuizBoxMeshView::ResetValue() {
  ClearAnswers();
  // Takes every slot, unlike SetUpSpeechRecog, so that one hidden since its registration gives up
  // its keyword too.
  for (const auto& ref : answerScripts)
    if (auto* slot = ref.Get()) slot->SpeechInput_SetUpKeyWord(false);
}

// ---- canvas answer ----

void QuizBoxUIAnswer::OnCreate() {
  auto* reaction = answerInputReaction.Get();
  if (!reaction) return;
  Engine::Ref<QuizBoxUIAnswer> self(this);
  reactionSubs_.AddFor(reaction->onConfirmEvent, self, [](QuizBoxUIAnswer* a) { a->AnswerClicked(); });
}

void QuizBoxUIAnswer::OnDestroy() {
  reactionSubs_.Reset();
  Unregister(keywordToken_, answerString);
}

void QuizBoxUIAnswer::InitAnswer(const std::string& text, int newIndex, QuizAnswerCallback callback) {
  // Released under the old text first. The new text is registered by the next
  // SetInteractable(true), so an initialised answer does not listen yet.
  Unregister(keywordToken_, answerString);
  answerString = text;
  if (auto* t = answerText.Get()) t->text = text;
  index = newIndex;
  callback_ = std::move(callback);
}

// Collider and keyword follow the same switch here: an open canvas answer can be clicked and
// spoken, a locked one neither. Opening it twice is harmless, because Register keeps an existing
// token.
void QuizBoxUIAnswer::SetInteractable(bool enable) {
  interactable_ = enable;
  if (auto* collider = answerButtonCollider.Get()) collider->SetEnabled(enable);
  if (enable) {
    Engine::Ref<QuizBoxUIAnswer> self(this);
    Register(keywordToken_, answerString, [self] {
      if (auto* a = self.Get()) a->AnswerSaid(a->answerString);
    });
  } else {
    Unregister(keywordToken_, answerString);
  }
}

void QuizBoxUIAnswer::SetTextSize(float size) {
  if (auto* t = answerText.Get()) t->fontSize = static_cast<int>(size);
}

void QuizBoxUIAnswer::SetTextColor(const Engine::Color& color) {
  if (auto* t = answerText.Get()) t->color = color;
}

void QuizBoxUIAnswer::SetImageColor(const Engine::Color& color) {
  if (auto* image = answerImage.Get()) image->color = color;
}

void QuizBoxUIAnswer::SetAnswerSize_Collider(Engine::Vector2 size) {
  // The collider takes the size of the cell, so the whole button can be hit and not just its text.
  if (auto* collider = answerButtonCollider.Get()) collider->size = {size.x, size.y, 0.f};
  if (auto* rt = dynamic_cast<Engine::RectTransform*>(transform())) rt->sizeDelta = size;
}

// Fetches the picture of a style in the background. Without a data container, a catalogue or a
// usable record, or when the fetch fails, the answer keeps its present look. `generation` is the
// number the caller drew for this change of style.
void QuizBoxUIAnswer::LoadImage(int sourceId, std::uint64_t generation) {
  if (!DataContainer::HasInstance()) return;
  const auto& catalogue = DataContainer::instance().sceneDataManager();
  if (!catalogue) return;
  const MediaSourceUrlStruct record = catalogue->GetMediaSourceMainUrl(sourceId, MediaQualityType::raw);
  if (record.IsEmpty() || !record.IsUrlValid()) return;
  Engine::Ref<QuizBoxUIAnswer> self(this);
  ZemkoLib::CacheManager::RetrieveEngineObjAsync<Engine::Texture2D>(
      record, record.fileName, this,
      [self, generation](const std::shared_ptr<Engine::Texture2D>& texture) {
        auto* a = self.Get();
        // A newer style may have been set while this picture was loading. If picture 5 is asked
        // for and then picture 6, a late 5 no longer matches the current generation and is
        // dropped.
        if (!a || !texture || !a->pictureLoads.IsCurrent(generation)) return;
        a->LoadImage_SetSprite(Engine::Sprite::Create(texture, {0.5f, 0.5f}));
      },
      [](const std::string&) {});
}

void QuizBoxUIAnswer::LoadImage_SetSprite(Engine::SpritePtr sprite) {
  if (auto* image = answerImage.Get()) {
    image->sprite = std::move(sprite);
    // White lets the picture show in its own colours, where the colour of an earlier style would
    // tint it.
    image->color = Engine::Color::white();
    image->preserveAspect = true;
  }
}

void QuizBoxUIAnswer::AnswerClicked() {
  // Speech reaches this without passing the collider, and the group lock leaves the colliders on,
  // so both locks are tested here.
  if (!interactable_) return;
  if (auto* group = answerGroup.Get(); group && !group->interactable) return;
  if (callback_) callback_(index);
}

void QuizBoxUIAnswer::AnswerSaid(const std::string& said) {
  if (said == answerString) AnswerClicked();
}

// ---- canvas view ----

QuizBoxUIAnswer* QuizBoxUIView::Slot(int index) const { return SlotAt(answerScripts, index, answerCount()); }

// Gives the centre of cell i, measured from the top centre of the grid, with each row centred by
// itself. For five cells of 300 x 100 in two columns with a spacing of 20, cell 1 lies at (160,
// -50), and cell 4, alone in row 2, at (0, -290).
Engine::Vector2 QuizBoxUIView::GridCellPosition(Engine::Vector2 cell, int i, int n) const {
  // Fewer answers than columns make the grid narrower. The lower limit of 1 keeps the division
  // below valid when there are no answers or no columns.
  const int columns = std::max(1, std::min(gridColumns, n));
  const int row = i / columns;
  const int inRow = std::min(columns, n - row * columns);
  const int column = i % columns;
  const float offset = static_cast<float>(column) - static_cast<float>(inRow - 1) / 2.f;
  return {(cell.x + gridSpacing.x) * offset, -(cell.y + gridSpacing.y) * static_cast<float>(row) - cell.y / 2.f};
}

void QuizBoxUIView::InitQuiz(const HotspotData_Quiz& quiz, Engine::Vector2 questionSize, Engine::Vector2 answerCellSize) {
  quizModel = quiz;
  if (auto* t = questionText.Get()) {
    t->text = quiz.questionText.text;
    t->color = quiz.questionText.textColor;
    t->fontSize = quiz.questionText.textSize;
  }
  if (auto* rt = questionContainer.Get()) rt->sizeDelta = questionSize;
  if (auto* image = questionTextBackground.Get()) image->color = quiz.questionText.textBackgroundColor;

  answerList = QuizAnswerOrder::Displayed(quiz, static_cast<int>(answerScripts.size()), "QuizBoxUIView");
  answerTextList.clear();
  const int n = answerCount();
  Engine::Ref<QuizBoxUIView> self(this);
  for (int i = 0; i < static_cast<int>(answerScripts.size()); ++i) {
    QuizBoxUIAnswer* slot = answerScripts[static_cast<std::size_t>(i)].Get();
    if (!slot) continue;
    if (i >= n) {
      ShowSlot(slot, false);
      continue;
    }
    ShowSlot(slot, true);
    if (auto* rt = dynamic_cast<Engine::RectTransform*>(slot->transform())) {
      // Anchored to the top centre, the point from which GridCellPosition counts.
      rt->anchorMin = rt->anchorMax = {0.5f, 1.f};
      rt->anchoredPosition = GridCellPosition(answerCellSize, i, n);
    }
    const auto& answer = answerList[static_cast<std::size_t>(i)];
    slot->InitAnswer(answer.text, i, [self](int picked) {
      if (auto* v = self.Get()) v->OnAnswered(picked);
    });
    SetAnswerStyle(i, QuizAnswerStyle::idle);
    slot->SetTextColor(quiz.answerStyle.textColor);
    slot->SetTextSize(static_cast<float>(quiz.answerStyle.textSize));
    slot->SetAnswerSize_Collider(answerCellSize);
    answerTextList.push_back(answer.text);
  }
}

void QuizBoxUIView::SetAnswerStyle(int index, QuizAnswerStyle style) {
  QuizBoxUIAnswer* slot = Slot(index);
  if (!slot) return;
  const QuizAnswerLook look = LookOfAnswerStyle(quizModel.answerStyle, style);
  // Drawn for plain colours too, so a picture still loading for the previous style cannot arrive
  // later and cover the colour.
  const std::uint64_t generation = slot->pictureLoads.Next();
  if (look.imageSourceId > 0)
    slot->LoadImage(look.imageSourceId, generation);
  else
    slot->SetImageColor(look.color);
}

// Opens all three locks, the group, the close button and the single answers, since a pick may have
// left any of them closed.
void QuizBoxUIView::ResetAllAnswer() {
  SetCanvasInteractable(true);
  SetCloseButtonInteractable(true);
  for (int i = 0; i < static_cast<int>(answerScripts.size()); ++i) {
    auto* slot = answerScripts[static_cast<std::size_t>(i)].Get();
    if (!slot) continue;
    if (i < answerCount()) SetAnswerStyle(i, QuizAnswerStyle::idle);
    slot->SetInteractable(true);
  }
}

void QuizBoxUIView::SetAnswerInteractable(int index, bool interactable) {
  if (auto* slot = Slot(index)) slot->SetInteractable(interactable);
}

void QuizBoxUIView::SetAllAnswerNoInteract() {
  for (const auto& ref : answerScripts)
    if (auto* slot = ref.Get()) slot->SetInteractable(false);
}


void QuizBoxUIView::SetCanvasInteractable(bool interactable) {
  // Does not touch the answers' own state: when the group opens again after a wrong pick, the
  // tried answer is still locked by itself.
  if (auto* group = answerCanvasGroup.Get()) group->interactable = interactable;
}

void QuizBoxUIView::SetCloseButtonInteractable(bool interactable) {
  // The flag is kept besides the collider because the close button's confirm handler asks it.
  closeButtonInteractable = interactable;
  if (auto* close = closeObject.Get())
    if (auto* collider = close->GetComponent<Engine::BoxCollider>()) collider->SetEnabled(interactable);
}

void QuizBoxUIView::SetQuestionBackground(Engine::SpritePtr sprite) {
  if (auto* image = questionTextBackground.Get()) {
    image->sprite = std::move(sprite);
    image->color = Engine::Color::white();
    image->preserveAspect = true;
  }
}

// Locking each slot also releases its keyword, so no word of this quiz stays registered. The group
// is left open, which leaves the single locks in charge until ResetAllAnswer opens them.
void QuizBoxUIView::ResetValue() {
  BaseBoxUIView::ResetValue();
  ClearAnswers();
  SetCanvasInteractable(true);
  if (auto* image = questionTextBackground.Get()) image->sprite.reset();
  for (const auto& ref : answerScripts)
    if (auto* slot = ref.Get()) slot->SetInteractable(false);
}

}  // namespace Orvanta
