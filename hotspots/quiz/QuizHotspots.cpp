/*
 * Runs a quiz from its data record to its close, once with mesh views and once with canvas views.
 * SetAdditionalData has to come first, because the immediate load step builds a view only from a
 * present record. That step subscribes to the view's answer event, which goes through OnAnswered
 * into the pick sequence; the sequence then works on the view through the short answer methods
 * that end each class. Opening resets the sequence and the answers, closing stops the sequence and
 * the sound, and Unload hands the pooled objects back.
 */
#include "hotspots/quiz/QuizHotspots.hpp"

#include "appstate/DataContainer.hpp"
#include "content/HotspotHelper.hpp"
#include "appstate/DefaultMediaAssetContainer.hpp"
#include "appstate/SceneDataManagerBase.hpp"
#include "content/SpeechRecognitionService.hpp"
#include "engine/Log.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/ui/RectTransform.hpp"
#include "foundation/net/CacheManager.hpp"
#include "foundation/pool/ObjectPoolSystem.hpp"
#include "hotspots/HotspotTemplates.hpp"
#include "hotspots/quiz/QuizLayout.hpp"
#include "hotspots/quiz/QuizTemplates.hpp"
#include "hotspots/quiz/QuizViews.hpp"
#include "scenes/elements/AudioPointController.hpp"
#include "scenes/elements/ElementTemplates.hpp"
#include "scenes/elements/InteractiveTriggers.hpp"

namespace Orvanta {

using Engine::Debug;
using ZemkoLib::ObjectPoolSystem;

namespace {
// Resets the object before it goes back, so the pool does not keep this quiz's state in it. The
// prefab must be the one the object was retrieved with. The reference is cleared even when its
// object is already gone, which makes a second call do nothing.
template <class T>
void ReturnToPool(Engine::Ref<T>& ref, const Engine::Prefab* prefab) {
  if (T* c = ref.Get()) {
    c->ResetValue();
    ObjectPoolSystem::AddToPooling(prefab, c->gameObject());
  }
  ref.Reset();
}
}  // namespace

// ---- shared ----

template <class Family>
void QuizHotspotBase<Family>::SetAdditionalData(const AdditionalData& additionalData) {
  Family::SetAdditionalData(additionalData);
  // Cleared before reading, so a hotspot that gets new data without a quiz does not keep the
  // earlier record.
  quizModel.reset();
  if (additionalData.find(HotspotConstant::PARAM_HOTSPOT_QUIZ) != additionalData.end())
    quizModel = MediaInteractionDataModel::GetDataObjFromAdditionalData<HotspotData_Quiz>(
        additionalData, HotspotConstant::PARAM_HOTSPOT_QUIZ);
  // Covers both cases: the key is absent, or its content could not be read.
  if (!quizModel)
    Debug::LogError("QuizHotspot.SetAdditionalData(): no readable quiz record under \"HotspotQuizModel\"; the quiz stays closed");
}

template <class Family>
bool QuizHotspotBase<Family>::CanOpen() const { return quizModel.has_value(); }

template <class Family>
void QuizHotspotBase<Family>::LoadAudioPoint() {
  // UnloadAudioPoint picks the prefab by the same rule, so audioPointTemplate must not change
  // between the two calls; otherwise the point would be returned under a different prefab.
  const Engine::Prefab* prefab = audioPointTemplate ? audioPointTemplate : HotspotTemplates::AudioPoint();
  Engine::Transform* parent = this->parentContainer.Get() ? this->parentContainer.Get() : this->transform();
  audioPoint = HotspotHelper::Load_Step_Immediate_AudioPoint(prefab, parent, true);
}

template <class Family>
void QuizHotspotBase<Family>::UnloadAudioPoint() {
  ReturnToPool(audioPoint, audioPointTemplate ? audioPointTemplate : HotspotTemplates::AudioPoint());
}

template <class Family>
void QuizHotspotBase<Family>::OnAnswered(int index, bool isCorrect) {
  if (!quizModel) return;
  // A pick the sequence turns down returns false and leaves no analytic event. The two times are
  // handed over in milliseconds.
  if (!picks_.Pick(*this, *this, index, isCorrect, quizModel->resolveTimeMs, quizModel->showResultTimeMs)) return;
  this->FireAnalyticEvent("Answer", index);
}

template <class Family>
void QuizHotspotBase<Family>::StopSound() {
  if (auto* p = audioPoint.Get()) p->SwitchPlayAudio(false);
}

template <class Family>
QuizSoundState QuizHotspotBase<Family>::SoundState() const {
  QuizSoundState s;
  const AudioPointController* p = audioPoint.Get();
  // Without an audio point the default state is returned, so callers need no check of their own.
  if (!p) return s;
  // Loading is reported only while the point is meant to play; an unfinished load that nobody
  // wants to hear does not count.
  s.loading = p->shouldAudioPlay() && !p->IsAudioLoadFinished();
  s.playing = p->IsAudioPlaying();
  if (const Engine::AudioSource* source = p->spotAudioSource.Get()) {
    s.looping = source->loop;
    s.time = source->time();
    // The length stays 0 as long as the source has no clip.
    s.length = source->clip() ? source->clip()->length() : 0.f;
  }
  return s;
}

// The template bodies live in this file and the header declares these two instantiations extern,
// so other units link against them. A further family needs its own line here and in the header.
template class QuizHotspotBase<HotspotElementMeshBase>;
template class QuizHotspotBase<HotspotElementUIBase>;

// ---- mesh ----

void Hotspot_QuizBoxMesh::SetAdditionalData(const AdditionalData& additionalData) {
  QuizHotspotBase::SetAdditionalData(additionalData);
  usedAudioContentModel.reset();
  if (model()) usedAudioContentModel = model()->audioContent;
}

void Hotspot_QuizBoxMesh::Load_Step_Immediate() {
  HotspotElementMeshBase::Load_Step_Immediate();
  // Without a record neither the box nor the close button is made, as both take their geometry
  // from it. The audio point is loaded either way.
  if (quizModel) {
    Load_Step_Immediate_QuizBoxMesh();
    if (model() && !model()->hideCloseButton) Load_Step_Immediate_CloseButton();
  }
  LoadAudioPoint();
}

void Hotspot_QuizBoxMesh::Load_Step_Immediate_QuizBoxMesh() {
  const Engine::Prefab* prefab = quizBoxTemplate ? quizBoxTemplate : QuizTemplates::QuizBoxMesh();
  auto* view = ObjectPoolSystem::RetrieveFromPooling<QuizBoxMeshView>(prefab, contentParent(), {0, 0, 0}, true);
  if (!view) return;
  // A pooled view may have shown another quiz, so it is reset before it is filled.
  view->ResetValue();
  view->InitQuiz(*quizModel, QuizLayout::MeshBoxSize(quizModel->questionText), QuizLayout::MeshBoxSize(quizModel->answerStyle));
  Engine::Ref<Hotspot_QuizBoxMesh> self(this);
  view->OnUserAnsweredEvent.SubscribeFor(self, [](Hotspot_QuizBoxMesh* h, int index, bool isCorrect) {
    h->OnAnswered(index, isCorrect);
  });
  quizBox = view;
}

void Hotspot_QuizBoxMesh::Load_Step_Immediate_CloseButton() {
  // Unload chooses between template and default in the same way, so the button returns under the
  // prefab it came from.
  const Engine::Prefab* prefab = closeButtonTemplate ? closeButtonTemplate : ElementTemplates::MeshButton();
  auto* button = HotspotHelper::Load_Step_Immediate_CloseButton(prefab, contentParent(), {0, 0, 0},
                                                                {CLOSE_BUTTON_SIZE.x, CLOSE_BUTTON_SIZE.y, 1.f});
  if (!button) return;
  Engine::Ref<Hotspot_QuizBoxMesh> self(this);
  button->interactiveConfirmedEvent.SubscribeFor(self, [](Hotspot_QuizBoxMesh* h) { h->OnFeatureClose(); });
  closeButton = button;
  ResetCloseButtonPosition();
  if (auto* switcher = contentSwitcher.Get()) switcher->AddLookAtUserTransform(button->transform());
}

void Hotspot_QuizBoxMesh::ResetCloseButtonPosition() {
  auto* button = closeButton.Get();
  if (!button || !quizModel) return;
  // Depends only on the answer cell size, not on the question or on how many answers there are.
  button->transform()->SetLocalPosition(QuizLayout::MeshCloseButtonPosition(QuizLayout::MeshBoxSize(quizModel->answerStyle)));
}

Engine::Task Hotspot_QuizBoxMesh::Load_Step_Async() {
  co_await HotspotElementMeshBase::Load_Step_Async();
  co_await Engine::NextFrame();
  // An audio id below 1 means the hotspot has no sound, and the step ends here.
  if (!model() || model()->audioContent.audioSourceId < 1) co_return;
  co_await HotspotHelper::Load_Step_Async_ContentAudio(audioPoint.Get(), model()->audioContent);
}

void Hotspot_QuizBoxMesh::Unload() {
  // The sequence and the speech set-up stop before the view, button and audio point they work on
  // are returned, so neither takes another step on an object that is already back in the pool.
  picks_.Stop();
  speechTask_.Stop();
  HotspotElementMeshBase::Unload();
  ReturnToPool(closeButton, closeButtonTemplate ? closeButtonTemplate : ElementTemplates::MeshButton());
  UnloadAudioPoint();
  ReturnToPool(quizBox, quizBoxTemplate ? quizBoxTemplate : QuizTemplates::QuizBoxMesh());
}

void Hotspot_QuizBoxMesh::ActivateContent(bool show, bool immediate) {
  // Refuses only opening, and does so before the base step, so the base never sees the attempt.
  // Closing still goes through without a record. The check also guarantees the record that the
  // show branch dereferences.
  if (show && !CanOpen()) return;
  HotspotElementMeshBase::ActivateContent(show, immediate);
  if (show) {
    if (quizModel->speechRecognition) {
      // Starting the recogniser is not awaited here; the set-up task polls until it is ready. A
      // set-up left from an earlier opening is stopped first, so two never run for one hotspot.
      Engine::Scheduler::Get().Start(SpeechRecognitionService::InstantiateVoiceRecognition(quizModel->speechLanguage));
      speechTask_.Stop();
      speechTask_ = StartTask(ActivateContent_SetupSpeech());
    }
    // Each opening begins afresh, with the sequence, the answers and the close button reset before
    // the sound starts.
    picks_.Reset();
    if (auto* view = quizBox.Get()) view->ResetAllAnswers();
    if (auto* button = closeButton.Get()) button->SetInteractable(true);
    if (model()) PlayAudio(model()->audioContent);
  } else {
    picks_.Stop();
    speechTask_.Stop();
    if (auto* view = quizBox.Get()) {
      // Speech input is switched off only for a quiz that asked for it; pointer input is taken
      // from the answers in either case.
      if (quizModel && quizModel->speechRecognition) view->SetUpSpeechRecog(false);
      view->SetAllAnswerNoInteract();
    }
    StopSound();
  }
}

// Not a coroutine itself: the set-up task is the one QuizSpeechSetup makes.
Engine::Task Hotspot_QuizBoxMesh::ActivateContent_SetupSpeech() {
  // The callbacks can run frames later, so they own a copy of the language and hold the hotspot
  // through a reference they check again. A plain this could point to a destroyed hotspot by then.
  const std::string language = quizModel ? quizModel->speechLanguage : std::string();
  Engine::Ref<Hotspot_QuizBoxMesh> self(this);
  return QuizSpeechSetup::Run(
      [] { return SpeechRecognitionService::VoiceRecogInited(); },
      [self, language] {
        Debug::LogFormat("Hotspot_QuizBoxMesh.ActivateContent(): speechRecognition enabled. language={0}", language);
        if (auto* h = self.Get())
          if (auto* view = h->quizBox.Get()) view->SetUpSpeechRecog(true);
      },
      [self] {
        Debug::LogWarning("Hotspot_QuizBoxMesh.ActivateContent(): speech recognition never got ready; the answers take pointer input");
        if (auto* h = self.Get())
          if (auto* view = h->quizBox.Get()) view->FallBackToPointerInput();
      });
}

void Hotspot_QuizBoxMesh::PlayAudio(const std::optional<AudioContentModel>& content) {
  auto* point = audioPoint.Get();
  // No point, no content or an id of 0 or less leaves the current sound as it is. The hotspot's
  // own sound and the answers' sounds share this one point, so the newest request takes it over.
  if (!point || !content || content->audioSourceId <= 0) return;
  usedAudioContentModel = content;
  point->LoadAudio(*content);
  point->SwitchPlayAudio(true);
}

// From here down are the calls the pick sequence makes on the view. Without a view the count is 0
// and the setters do nothing, so a sequence step that finds the box gone is harmless to them.
int Hotspot_QuizBoxMesh::answerCount() const { return quizBox ? quizBox->answerCount() : 0; }
void Hotspot_QuizBoxMesh::SetAnswerActive(int index) { if (auto* v = quizBox.Get()) v->SetAnswerActive(index); }
void Hotspot_QuizBoxMesh::SetAnswerInteractable(int index, bool interactable) {
  if (auto* v = quizBox.Get()) v->SetAnswerInteractable(index, interactable);
}
void Hotspot_QuizBoxMesh::SetAnswerResult(int index, bool isCorrect) {
  if (auto* v = quizBox.Get()) v->SetAnswerResult(index, isCorrect);
}
void Hotspot_QuizBoxMesh::SetAllAnswerNoInteract() { if (auto* v = quizBox.Get()) v->SetAllAnswerNoInteract(); }
void Hotspot_QuizBoxMesh::SetCloseButtonInteractable(bool interactable) {
  if (auto* b = closeButton.Get()) b->SetInteractable(interactable);
}
// The index is the displayed position, which differs from the position in the record once answers
// are shuffled.
void Hotspot_QuizBoxMesh::PlayAnswerSound(int index) {
  if (auto* v = quizBox.Get()) PlayAudio(v->GetAnswerAudioContentModel(index));
}

// ---- canvas ----

void Hotspot_QuizBoxUI::SetAdditionalData(const AdditionalData& additionalData) {
  QuizHotspotBase::SetAdditionalData(additionalData);
  // Starts from defaults, so no id from earlier data survives. The id is filled in just before
  // each LoadAudio call.
  usedContentModel = AudioContentModel();
  if (model()) usedContentModel.audioSpatialize = model()->audioContent.audioSpatialize;
}

void Hotspot_QuizBoxUI::Load_Step_Immediate() {
  HotspotElementUIBase::Load_Step_Immediate();
  if (quizModel) Load_Step_Immediate_QuizBoxUI();
  LoadAudioPoint();
}

void Hotspot_QuizBoxUI::Load_Step_Immediate_QuizBoxUI() {
  const Engine::Prefab* prefab = quizBoxUITemplate ? quizBoxUITemplate : QuizTemplates::QuizBoxUI();
  Engine::Transform* parent = parentContainer.Get() ? parentContainer.Get() : transform();
  auto* view = ObjectPoolSystem::RetrieveFromPooling<QuizBoxUIView>(prefab, parent, {0, 0, 0}, true);
  if (!view) return;
  view->ResetValue();
  const HotspotData* m = model() ? &*model() : nullptr;
  if (m) {
    // Uses the same factor of 20 canvas units as QuizLayout::UIBoxSize: a content size of 30
    // becomes 600.
    view->SetBoxSize(m->contentSize * 20);
    // A theme other than Dark or Light leaves the button's colour untouched.
    if (m->colorTheme == HotspotColorTheme::Dark) view->SetCloseButtonColor(Engine::Color::black());
    if (m->colorTheme == HotspotColorTheme::Light) view->SetCloseButtonColor(Engine::Color::white());
  }
  Engine::Ref<Hotspot_QuizBoxUI> self(this);
  view->CloseRequestEvent.SubscribeFor(self, [](Hotspot_QuizBoxUI* h) { h->OnFeatureClose(); });
  // The button is hidden only when a model says so; with no model it is shown.
  view->SetShowCloseButton(!(m && m->hideCloseButton));
  if (auto* switcher = contentSwitcher.Get()) switcher->SetContentBox(view->boxRectTransform.Get());
  view->InitQuiz(*quizModel, QuizLayout::UIBoxSize(quizModel->questionText), QuizLayout::UIBoxSize(quizModel->answerStyle));
  view->OnUserAnsweredEvent.SubscribeFor(self, [](Hotspot_QuizBoxUI* h, int index, bool isCorrect) {
    h->OnAnswered(index, isCorrect);
  });
  quizBoxUI = view;
}

Engine::Task Hotspot_QuizBoxUI::Load_Step_Async() {
  co_await HotspotElementUIBase::Load_Step_Async();
  // The picture is awaited before the sound is requested, so a slow picture holds back the sound
  // in this step. ActivateContent loads the sound itself and does not depend on this step having
  // finished.
  if (quizModel && quizModel->questionImageSourceId >= 1) co_await Load_Step_Async_QuizImageContent();
  if (model() && model()->audioContent.audioSourceId >= 1) co_await Load_Step_Async_ContentAudio();
}

Engine::Task Hotspot_QuizBoxUI::Load_Step_Async_QuizImageContent() {
  // Without scene data there is no address to load from; the quiz then goes on without a picture.
  if (!DataContainer::HasInstance() || !DataContainer::instance().sceneDataManager()) co_return;
  const MediaSourceUrlStruct record =
      DataContainer::instance().sceneDataManager()->GetMediaSourceMainUrl(quizModel->questionImageSourceId, MediaQualityType::raw);
  if (record.IsEmpty() || !record.IsUrlValid()) co_return;
  // The wait polls a plain flag of this use: a lambda whose captures need destroying must not be a
  // temporary of a co_await expression (g++ 12 destroys it twice).
  questionImagePending_ = true;
  const unsigned use = useGeneration();
  Engine::Ref<Hotspot_QuizBoxUI> self(this);
  // Compares the use number taken at the start, so a reply that arrives after the hotspot has
  // moved on to another use cannot end that later use's wait.
  auto settle = [self, use] {
    if (auto* h = self.Get(); h && h->IsSameUse(use)) h->questionImagePending_ = false;
  };
  // The pending flag is already set at this point, so a reply delivered during the call itself
  // clears it properly and the wait below ends at once.
  ZemkoLib::CacheManager::RetrieveEngineObjAsync<Engine::Texture2D>(
      record, record.fileName, this,
      [self, settle](const std::shared_ptr<Engine::Texture2D>& texture) {
        // Settles before looking at the texture, so an empty result ends the wait as well.
        settle();
        if (auto* h = self.Get(); h && texture)
          if (auto* view = h->quizBoxUI.Get()) view->SetQuestionBackground(Engine::Sprite::Create(texture, {0.5f, 0.5f}));
      },
      [settle](const std::string&) { settle(); });
  // Failure settles the flag just as success does, so a picture that cannot be loaded does not
  // block the sound step.
  co_await Engine::WaitUntil([this] { return !questionImagePending_; });
}

// Looks the audio point up again every frame, because it can be returned to the pool while this
// task is suspended; a missing point ends the wait.
Engine::Task Hotspot_QuizBoxUI::Load_Step_Async_ContentAudio() {
  auto* point = audioPoint.Get();
  if (!point || !model()) co_return;
  usedContentModel.audioSourceId = model()->audioContent.audioSourceId;
  point->LoadAudio(usedContentModel);
  while (audioPoint.Get() && !audioPoint->IsAudioLoadFinished()) co_await Engine::NextFrame();
}

void Hotspot_QuizBoxUI::Unload() {
  picks_.Stop();
  HotspotElementUIBase::Unload();
  ReturnToPool(quizBoxUI, quizBoxUITemplate ? quizBoxUITemplate : QuizTemplates::QuizBoxUI());
  UnloadAudioPoint();
}

void Hotspot_QuizBoxUI::ActivateContent(bool show, bool immediate) {
  // Keeps a quiz without a record closed, as in the mesh class, while closing stays possible.
  if (show && !CanOpen()) return;
  HotspotElementUIBase::ActivateContent(show, immediate);
  if (show) {
    picks_.Reset();
    if (auto* view = quizBoxUI.Get()) view->ResetAllAnswer();
    if (model() && model()->audioContent.audioSourceId > 0) {
      if (auto* point = audioPoint.Get()) {
        // Sets the id again, so opening does not rely on Load_Step_Async having reached its sound
        // step.
        usedContentModel.audioSourceId = model()->audioContent.audioSourceId;
        point->LoadAudio(usedContentModel);
        point->SwitchPlayAudio(true);
      }
    }
  } else {
    picks_.Stop();
    StopSound();
  }
}

int Hotspot_QuizBoxUI::answerCount() const { return quizBoxUI ? quizBoxUI->answerCount() : 0; }
void Hotspot_QuizBoxUI::SetAnswerActive(int index) { if (auto* v = quizBoxUI.Get()) v->SetAnswerActive(index); }
void Hotspot_QuizBoxUI::SetAnswerInteractable(int index, bool interactable) {
  if (auto* v = quizBoxUI.Get()) v->SetAnswerInteractable(index, interactable);
}
void Hotspot_QuizBoxUI::SetAnswerResult(int index, bool isCorrect) {
  if (auto* v = quizBoxUI.Get()) v->SetAnswerResult(index, isCorrect);
}
void Hotspot_QuizBoxUI::SetAllAnswerNoInteract() { if (auto* v = quizBoxUI.Get()) v->SetAllAnswerNoInteract(); }
// Switches the view's canvas as a whole, apart from the flags of single answers. The mesh class
// does not override this.
void Hotspot_QuizBoxUI::SetAnswerGroupInteractable(bool interactable) {
  if (auto* v = quizBoxUI.Get()) v->SetCanvasInteractable(interactable);
}
void Hotspot_QuizBoxUI::SetCloseButtonInteractable(bool interactable) {
  if (auto* v = quizBoxUI.Get()) v->SetCloseButtonInteractable(interactable);
}

}  // namespace Orvanta
