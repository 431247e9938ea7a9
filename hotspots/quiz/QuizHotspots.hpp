#pragma once
// The quiz hotspot (type key "quiz") in both families: it lays out its question and answers in a
// quiz view, plays its sound through an audio point, takes a pick, waits, shows right or wrong,
// plays the answer's sound and either reopens the untried answers (wrong) or holds and closes
// (right). The pick sequence is QuizPickSequence; one runs at a time.
//
// A hotspot without a readable quiz record logs it, builds no view and never opens: it stays
// closed and closable. A mesh quiz that takes spoken answers asks the speech facade until it
// gives up (242 frames); when it never got ready the answers take pointer input after all.
#include <optional>
#include <vector>

#include "content/HotspotData.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "engine/ui/RectTransform.hpp"
#include "hotspots/HotspotFamilies.hpp"
#include "hotspots/quiz/QuizPickSequence.hpp"

namespace Orvanta {

class AudioPointController;
class InteractiveMeshButton;
class QuizBoxMeshView;
class QuizBoxUIView;

// What both quiz hotspots share over their family base: the quiz record, the audio point and the
// pick sequence.
template <class Family>
class QuizHotspotBase : public Family, public QuizPickHost {
 public:
  explicit QuizHotspotBase(QuizFamily family) : picks_(family) {}

  const Engine::Prefab* audioPointTemplate = nullptr;  // default: the hotspots' audio point
  Engine::Ref<AudioPointController> audioPoint;
  std::optional<HotspotData_Quiz> quizModel;

  bool answered() const { return picks_.answered(); }
  const std::vector<int>& choseAnswer() const { return picks_.choseAnswer(); }
  const Engine::TaskHandle& answerTask() const { return picks_.answerTask(); }

  // The base step, then the quiz record under "HotspotQuizModel".
  void SetAdditionalData(const AdditionalData& additionalData) override;
  // Starts the pick sequence and logs "Answer" with the displayed position.
  void OnAnswered(int index, bool isCorrect);

  void StopSound() override;
  QuizSoundState SoundState() const override;
  void CloseQuiz() override { this->ActivateContent(false, false); }

 protected:
  void LoadAudioPoint();
  void UnloadAudioPoint();
  // False (logged) when there is no quiz to open.
  bool CanOpen() const;
  QuizPickSequence picks_;
};

extern template class QuizHotspotBase<HotspotElementMeshBase>;
extern template class QuizHotspotBase<HotspotElementUIBase>;

class Hotspot_QuizBoxMesh : public QuizHotspotBase<HotspotElementMeshBase> {
 public:
  Hotspot_QuizBoxMesh() : QuizHotspotBase(QuizFamily::mesh) {}

  const Engine::Prefab* quizBoxTemplate = nullptr;      // default: QuizTemplates::QuizBoxMesh()
  const Engine::Prefab* closeButtonTemplate = nullptr;  // default: the engine's mesh button
  Engine::Ref<QuizBoxMeshView> quizBox;
  Engine::Ref<InteractiveMeshButton> closeButton;
  std::optional<AudioContentModel> usedAudioContentModel;

  void SetAdditionalData(const AdditionalData& additionalData) override;
  void Load_Step_Immediate() override;
  Engine::Task Load_Step_Async() override;
  void Unload() override;
  void ActivateContent(bool show, bool immediate) override;

  void Load_Step_Immediate_QuizBoxMesh();
  void Load_Step_Immediate_CloseButton();
  void ResetCloseButtonPosition();
  void PlayAudio(const std::optional<AudioContentModel>& content);
  Engine::Task ActivateContent_SetupSpeech();

  int answerCount() const override;
  void SetAnswerActive(int index) override;
  void SetAnswerInteractable(int index, bool interactable) override;
  void SetAnswerResult(int index, bool isCorrect) override;
  void SetAllAnswerNoInteract() override;
  void SetCloseButtonInteractable(bool interactable) override;
  void PlayAnswerSound(int index) override;

 private:
  Engine::TaskHandle speechTask_;
};

class Hotspot_QuizBoxUI : public QuizHotspotBase<HotspotElementUIBase> {
 public:
  Hotspot_QuizBoxUI() : QuizHotspotBase(QuizFamily::canvas) {}

  const Engine::Prefab* quizBoxUITemplate = nullptr;  // default: QuizTemplates::QuizBoxUI()
  Engine::Ref<QuizBoxUIView> quizBoxUI;
  // The hotspot's sound with the default loop and volume, only its spatialisation copied.
  AudioContentModel usedContentModel;

  void SetAdditionalData(const AdditionalData& additionalData) override;
  void Load_Step_Immediate() override;
  Engine::Task Load_Step_Async() override;
  void Unload() override;
  void ActivateContent(bool show, bool immediate) override;

  void Load_Step_Immediate_QuizBoxUI();
  Engine::Task Load_Step_Async_QuizImageContent();
  Engine::Task Load_Step_Async_ContentAudio();

  int answerCount() const override;
  void SetAnswerActive(int index) override;
  void SetAnswerInteractable(int index, bool interactable) override;
  void SetAnswerResult(int index, bool isCorrect) override;
  void SetAllAnswerNoInteract() override;
  void SetAnswerGroupInteractable(bool interactable) override;
  void SetCloseButtonInteractable(bool interactable) override;

 private:
  bool questionImagePending_ = false;
};

}  // namespace Orvanta
