#pragma once
// A small paging system for menus: a pager holds an ordered list of pages, shows one at a time and
// slides pages in and out with a smooth-damped motion and fade; an optional slider shows one
// indicator per page with next and previous buttons. The mesh family (StandardPaging.hpp) and the
// canvas family (UIPaging.hpp) derive from these bases; the pager knows nothing about menus.
//
// Page motions are tasks bound to their page's object: a motion ends when that object is
// deactivated or destroyed, and a pager enabled again settles what was left mid-turn.
#include <set>
#include <vector>

#include "engine/Event.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "ui/TransformFollower.hpp"

namespace Orvanta {

// Critically damped smoothing toward target over deltaTime (no speed limit); velocity is carried
// between calls by the caller. The float form is the head follower's (ui/TransformFollower.hpp).
Engine::Vector3 SmoothDamp(const Engine::Vector3& current, const Engine::Vector3& target, Engine::Vector3& velocity,
                           float smoothTime, float deltaTime);

class PagingItemBase : public Engine::Component {
 public:
  int pageNumber = 0;  // 1-based place in its pager, set when added
  Engine::TaskHandle movingTask;

  virtual Engine::Transform* GetPageTransform() = 0;
  virtual void SetFadeValue(float v) = 0;
  virtual float GetFadeValue() = 0;

  void SetPosition(const Engine::Vector3& v);
  Engine::Vector3 GetPosition();
  // Parents the page transform keeping its local values.
  void SetParent(Engine::Transform* t);
  // Stops the running motion (when there is one) and keeps the new one.
  void SetMovingTask(Engine::TaskHandle handle);
};

class PagingSliderBase : public Engine::Component {
 public:
  Engine::Event<> nextPageClicked;
  Engine::Event<> previousPageClicked;
  std::vector<Engine::Ref<Engine::GameObject>> pageIndicatorList;

  int pageCount() const { return static_cast<int>(pageIndicatorList.size()); }

  void OnCreate() override { SetupLeftRightEvent(); }

  // Exactly n indicators; the slider shows only for more than one page.
  void SetPageCount(int n);
  // Indicator i (0-based) active exactly when n = i + 1.
  void SetPageNumber(int n);
  void AddPageCount(int k);
  void ClearPageCount();
  void OnNextButtonClicked() { nextPageClicked.Raise(); }
  void OnPreviousButtonClicked() { previousPageClicked.Raise(); }

  virtual void SetupLeftRightEvent() = 0;
  virtual Engine::GameObject* CreateNewIndicator() = 0;
  virtual void RearrangePageIndicator() = 0;
  virtual void SetIndicatorStatus(Engine::GameObject* indicator, bool active) = 0;
};

class PagingManagerBase : public Engine::Component {
 public:
  Engine::Ref<PagingSliderBase> slider;
  float smoothTime = 0.15f;
  float pagePosDeadZone = 5.f;
  std::vector<Engine::Ref<PagingItemBase>> pageItemList;
  Engine::Ref<PagingItemBase> currentPage;
  std::set<int> isDoingAnim;

  void OnCreate() override { SetupSlider(); }
  void OnEnable() override;

  void AddPage(PagingItemBase* page);
  // Destroys every page object, empties the list and forgets the running motions.
  void ClearPages();
  void SetSlider(PagingSliderBase* newSlider);
  void SetupSlider();
  void MoveToNextPage();
  void MoveToPreviousPage();
  int pageCount() const { return static_cast<int>(pageItemList.size()); }

  virtual Engine::Transform* GetPageParent() = 0;
  virtual Engine::Transform* GetPageRightTransform() = 0;
  virtual Engine::Transform* GetPageLeftTransform() = 0;
  virtual Engine::Task MovePage_Task(Engine::Ref<PagingItemBase> page, Engine::TransformRef<> target, bool isMovingIn);
  virtual void MovePage_Immediate(PagingItemBase* page, Engine::Transform* target, bool isMovingIn);

 private:
  void SetInitialPage();
  void ResetPage();
  int CurrentIndex() const;
  void StartMove(PagingItemBase* page, Engine::Transform* target, bool isMovingIn);
  void MoveTo(int currentIndex, int targetIndex, Engine::Transform* outTarget);

  Engine::EventToken nextToken_ = 0;
  Engine::EventToken previousToken_ = 0;
  Engine::Ref<PagingSliderBase> wiredSlider_;
};

}  // namespace Orvanta
