#pragma once
// The views a quiz hotspot fills and drives: the world-space mesh view (QuizBoxMeshView with its
// QuizBoxAnswerMesh slots) and the canvas view (QuizBoxUIView with its QuizBoxUIAnswer slots).
// A view lays out the question and the answers, shuffles them when asked, paints each answer in
// one of the four styles, locks and unlocks answers, registers answer texts as spoken keywords and
// reports a pick with its correctness through OnUserAnsweredEvent.
//
// Answer slots are fixed objects of the template: quizzes with more answers show as many as there
// are slots (the rest are logged). Indices are positions in the displayed order; an index outside
// the shown answers is ignored.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "content/HotspotData.hpp"
#include "engine/Event.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/Sprite.hpp"
#include "foundation/pool/IRecyclableGameObject.hpp"
#include "hotspots/ContentBoxBase.hpp"
#include "hotspots/quiz/QuizAnswerStyle.hpp"

namespace Engine {
class BoxCollider;
class CanvasGroup;
class RectTransform;
class TextMesh;
namespace UI {
class Image;
class Text;
}  // namespace UI
}  // namespace Engine

namespace ZemkoLib {
class RoundCornerQuad;
}

namespace Orvanta {

class RayInputReaction;
class RendererController;

using QuizAnswerCallback = std::function<void(int index)>;

// What both views keep of the quiz they show: the quiz, its answers in displayed order and the
// event that reports a pick with its correctness.
class QuizViewAnswers {
 public:
  HotspotData_Quiz quizModel;
  std::vector<HotspotData_Quiz::AnswerContent> answerList;
  std::vector<std::string> answerTextList;
  Engine::Event<int, bool> OnUserAnsweredEvent;

  int answerCount() const { return static_cast<int>(answerList.size()); }
  // Raises OnUserAnsweredEvent(index, isCorrect of the displayed answer); other indices are ignored.
  void OnAnswered(int index);
  std::optional<AudioContentModel> GetAnswerAudioContentModel(int index) const;

 protected:
  void ClearAnswers();
};

// One answer slot of the mesh view.
class QuizBoxAnswerMesh : public Engine::Component {
 public:
  Engine::Ref<ZemkoLib::RoundCornerQuad> answerBackgroundMesh;
  Engine::Ref<Engine::BoxCollider> answerInputCollider;
  Engine::Ref<RayInputReaction> answerInputReaction;
  Engine::Ref<Engine::TextMesh> answerText;
  Engine::Ref<RendererController> answerBackground;
  int index = 0;
  std::string answerString;
  bool enableSpeechInput = false;
  bool receiveVoiceCallBack = false;

  void InitAnswer(const std::string& text, int newIndex, bool speechInput, QuizAnswerCallback callback);
  void SetInteractable(bool enable);
  bool interactable() const { return interactable_; }
  // Speech off again: pointer input follows the answer's lock from now on.
  void SetSpeechInput(bool speechInput);
  void SetTextSize(float size);
  void SetTextColor(const Engine::Color& color);
  void SetBackgroundColor(const Engine::Color& color);
  void SetBackgroundSize(Engine::Vector2 size);
  void SpeechInput_SetUpKeyWord(bool registerKeyword);
  void AnswerClicked();
  void AnswerSaid(const std::string& said);
  void RayIn();
  void RayOut();

  void OnCreate() override;
  void OnDestroy() override;

 private:
  QuizAnswerCallback callback_;
  Engine::Subscriptions reactionSubs_;
  Engine::EventToken keywordToken_ = 0;
  bool interactable_ = true;
};

// The mesh view: the question panel above a centred row of answers hanging from y = 0.
class QuizBoxMeshView : public Engine::Component, public ZemkoLib::IRecyclableObject, public QuizViewAnswers {
 public:
  static constexpr float DISTANCE_EDGE = 0.24f;

  Engine::Ref<Engine::TextMesh> questionText;
  Engine::Ref<RendererController> questionBackgroundRenderer;
  Engine::Ref<ZemkoLib::RoundCornerQuad> questionBackgroundPanel;
  Engine::Ref<Engine::GameObject> microphoneIndicator;
  std::vector<Engine::Ref<QuizBoxAnswerMesh>> answerScripts;

  void InitQuiz(const HotspotData_Quiz& quiz, Engine::Vector2 questionBoxSize, Engine::Vector2 answerCellSize);
  void ResetAllAnswers();
  void SetAnswerActive(int index) { SetAnswerStyle(index, QuizAnswerStyle::active); }
  void SetAnswerResult(int index, bool isCorrect) { SetAnswerStyle(index, ResultStyle(isCorrect)); }
  void SetAnswerInteractable(int index, bool interactable);
  void SetAllAnswerNoInteract();
  void SetAnswerStyle(int index, QuizAnswerStyle style);
  void SetUpSpeechRecog(bool registerKeywords);
  // The speech facade never got ready: the answers take pointer input after all.
  void FallBackToPointerInput();
  void ResetValue() override;

 private:
  QuizBoxAnswerMesh* Slot(int index) const;
};

// One answer slot of the canvas view.
class QuizBoxUIAnswer : public Engine::Component {
 public:
  Engine::Ref<Engine::BoxCollider> answerButtonCollider;
  Engine::Ref<RayInputReaction> answerInputReaction;
  Engine::Ref<Engine::UI::Text> answerText;
  Engine::Ref<Engine::UI::Image> answerImage;
  // The view's answer group: a locked group takes no clicks.
  Engine::Ref<Engine::CanvasGroup> answerGroup;
  int index = 0;
  std::string answerString;
  QuizAnswerPictureLoads pictureLoads;

  void InitAnswer(const std::string& text, int newIndex, QuizAnswerCallback callback);
  void SetInteractable(bool enable);
  bool interactable() const { return interactable_; }
  void SetTextSize(float size);
  void SetTextColor(const Engine::Color& color);
  void SetImageColor(const Engine::Color& color);
  void SetAnswerSize_Collider(Engine::Vector2 size);
  // Fetches the picture of the media id for the style change of `generation`.
  void LoadImage(int sourceId, std::uint64_t generation);
  void LoadImage_SetSprite(Engine::SpritePtr sprite);
  void AnswerClicked();
  void AnswerSaid(const std::string& said);

  void OnCreate() override;
  void OnDestroy() override;

 private:
  QuizAnswerCallback callback_;
  Engine::Subscriptions reactionSubs_;
  Engine::EventToken keywordToken_ = 0;
  bool interactable_ = true;
};

// The canvas view: the question on top, the answers in a grid below it.
class QuizBoxUIView : public BaseBoxUIView, public QuizViewAnswers {
 public:
  Engine::Ref<Engine::UI::Text> questionText;
  Engine::Ref<Engine::UI::Image> questionTextBackground;
  Engine::TransformRef<Engine::RectTransform> questionContainer;
  // The rectangle the answer grid fills from its top, and the grid's spacing and columns (editor data).
  Engine::TransformRef<Engine::RectTransform> answerGrid;
  Engine::Vector2 gridSpacing{20.f, 20.f};
  int gridColumns = 2;
  std::vector<Engine::Ref<QuizBoxUIAnswer>> answerScripts;
  Engine::Ref<Engine::CanvasGroup> answerCanvasGroup;
  // The close button's interactable flag (the view's close object takes no click while false).
  bool closeButtonInteractable = true;

  void InitQuiz(const HotspotData_Quiz& quiz, Engine::Vector2 questionSize, Engine::Vector2 answerCellSize);
  void ResetAllAnswer();
  void SetAnswerActive(int index) { SetAnswerStyle(index, QuizAnswerStyle::active); }
  void SetAnswerResult(int index, bool isCorrect) { SetAnswerStyle(index, ResultStyle(isCorrect)); }
  void SetAnswerInteractable(int index, bool interactable);
  void SetAllAnswerNoInteract();
  void SetAnswerStyle(int index, QuizAnswerStyle style);
  void SetCanvasInteractable(bool interactable);
  void SetCloseButtonInteractable(bool interactable);
  void SetQuestionBackground(Engine::SpritePtr sprite);
  // Grid position (anchored to the grid's top centre) of answer i of n with this cell size.
  Engine::Vector2 GridCellPosition(Engine::Vector2 cell, int i, int n) const;
  void ResetValue() override;

 private:
  QuizBoxUIAnswer* Slot(int index) const;
};

}  // namespace Orvanta
