/*
 * Runs a row of pages of which one is current, sliding and fading them on each turn. A turn starts
 * a motion out for the old page and one in for the new, each stepping once a frame until it is
 * close enough to snap into place. isDoingAnim holds the numbers of pages in motion; when the
 * pager is enabled again after an interrupted turn, that set tells which pages to settle. The
 * slider's events drive the turns, and the pager reports page count and number back to it.
 */
#include "hotspots/menu/PagingBase.hpp"

#include <algorithm>
#include <cmath>

#include "engine/Time.hpp"

namespace Orvanta {

using Engine::Transform;
using Engine::Vector3;

namespace {
// The critically damped step's rate and decay over deltaTime.
struct DampStep {
  float omega;
  float decay;
};
// decay stands in for exp(-x). With smoothTime 0.15 and a frame of 0.02 s, omega is 13.33, x is
// 0.267 and decay about 0.766. The floor on smoothTime avoids a division by zero.
DampStep DampCoefficients(float smoothTime, float deltaTime) {
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.f / smoothTime;
  const float x = omega * deltaTime;
  return {omega, 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x)};
}
}  // namespace

Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime,
                   float deltaTime) {
  // No time has passed, so position and velocity both stay as they are.
  if (deltaTime <= 0.f) return current;
  const auto [omega, decay] = DampCoefficients(smoothTime, deltaTime);
  const Vector3 change = current - target;
  const Vector3 temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * decay;
  Vector3 output = target + (change + temp) * decay;
  // A positive product means the step went past the target: from 0 toward 10, an output of 10.5
  // gives 10 * 0.5 = 5. It then lands on the target at rest, so the motion cannot swing back.
  if (glm::dot(target - current, output - target) > 0.f) {
    output = target;
    velocity = Vector3(0);
  }
  return output;
}

// ---- pages

void PagingItemBase::SetPosition(const Vector3& v) {
  if (Transform* t = GetPageTransform()) t->SetLocalPosition(v);
}

Vector3 PagingItemBase::GetPosition() {
  Transform* t = GetPageTransform();
  return t ? t->localPosition() : Vector3(0);
}

void PagingItemBase::SetParent(Transform* t) {
  if (Transform* own = GetPageTransform()) own->SetParent(t, false);
}

// An empty handle just stops the running motion, as StartMove() and ClearPages() use it.
void PagingItemBase::SetMovingTask(Engine::TaskHandle handle) {
  if (movingTask.IsRunning()) movingTask.Stop();
  movingTask = std::move(handle);
}

// ---- slider

void PagingSliderBase::SetPageCount(int n) {
  if (pageCount() < n) {
    AddPageCount(n - pageCount());
  } else if (pageCount() > n) {
    // A negative n counts as 0. Going from 3 to 1 destroys the indicators at index 1 and 2, and
    // the slider is then hidden.
    for (std::size_t i = static_cast<std::size_t>(std::max(n, 0)); i < pageIndicatorList.size(); ++i) {
      if (Engine::GameObject* go = pageIndicatorList[i].Get()) Engine::Object::Destroy(go);
    }
    pageIndicatorList.resize(static_cast<std::size_t>(std::max(n, 0)));
  }
  gameObject()->SetActive(n > 1);
  if (n > 1) RearrangePageIndicator();
}

void PagingSliderBase::SetPageNumber(int n) {
  for (std::size_t i = 0; i < pageIndicatorList.size(); ++i) {
    if (Engine::GameObject* go = pageIndicatorList[i].Get()) SetIndicatorStatus(go, n == static_cast<int>(i) + 1);
  }
}

void PagingSliderBase::AddPageCount(int k) {
  if (!gameObject()->activeSelf()) gameObject()->SetActive(true);
  for (int i = 0; i < k; ++i) {
    Engine::GameObject* indicator = CreateNewIndicator();
    if (indicator) SetIndicatorStatus(indicator, false);
    // A missing indicator keeps its slot too, so index i still stands for page i + 1 and the count
    // matches the pages.
    pageIndicatorList.emplace_back(indicator);
  }
  RearrangePageIndicator();
}

void PagingSliderBase::ClearPageCount() {
  for (const auto& ref : pageIndicatorList) {
    if (Engine::GameObject* go = ref.Get()) Engine::Object::Destroy(go);
  }
  pageIndicatorList.clear();
}

// ---- pager

void PagingManagerBase::OnEnable() {
  if (!currentPage) {
    SetInitialPage();
  } else {
    ResetPage();
  }
}

void PagingManagerBase::AddPage(PagingItemBase* page) {
  if (!page) return;
  pageItemList.emplace_back(page);
  page->SetParent(GetPageParent());
  page->pageNumber = pageCount();
  MovePage_Immediate(page, GetPageRightTransform(), false);
  // The count comes first so that the indicator exists when SetInitialPage() marks the first page;
  // once a page is current, that call does nothing.
  if (PagingSliderBase* s = slider.Get()) s->SetPageCount(pageCount());
  SetInitialPage();
}

void PagingManagerBase::ClearPages() {
  for (const auto& ref : pageItemList) {
    if (PagingItemBase* page = ref.Get()) {
      page->SetMovingTask({});
      Engine::Object::Destroy(page->gameObject());
    }
  }
  pageItemList.clear();
  isDoingAnim.clear();
  currentPage.Reset();
}

void PagingManagerBase::SetSlider(PagingSliderBase* newSlider) {
  slider = newSlider;
  SetupSlider();
}

void PagingManagerBase::SetupSlider() {
  PagingSliderBase* s = slider.Get();
  if (!s) return;
  // Bound once: the old wiring goes first (also from a slider replaced meanwhile).
  if (PagingSliderBase* old = wiredSlider_.Get()) {
    old->nextPageClicked.Unsubscribe(nextToken_);
    old->previousPageClicked.Unsubscribe(previousToken_);
  }
  const Engine::Ref<PagingManagerBase> self(this);
  nextToken_ = s->nextPageClicked.SubscribeFor(self, [](PagingManagerBase* m) { m->MoveToNextPage(); });
  previousToken_ = s->previousPageClicked.SubscribeFor(self, [](PagingManagerBase* m) { m->MoveToPreviousPage(); });
  // The tokens belong to this slider; remembering it lets the next call unbind the right one even
  // when the slider field was assigned directly.
  wiredSlider_ = s;
  s->SetPageCount(pageCount());
}

int PagingManagerBase::CurrentIndex() const {
  PagingItemBase* cur = currentPage.Get();
  if (!cur) return -1;
  for (std::size_t i = 0; i < pageItemList.size(); ++i) {
    if (pageItemList[i].Get() == cur) return static_cast<int>(i);
  }
  return -1;
}

void PagingManagerBase::SetInitialPage() {
  // While the pager is inactive, the first turn waits for OnEnable().
  if (!currentPage && gameObject()->activeInHierarchy()) MoveToNextPage();
}

void PagingManagerBase::MoveToNextPage() {
  if (pageItemList.empty()) return;
  // With no current page the index is -1 and the first page comes in; the last page does not wrap
  // round.
  const int i = CurrentIndex();
  if (i >= 0 && i == pageCount() - 1) return;
  MoveTo(i, i < 0 ? 0 : i + 1, GetPageLeftTransform());
}

void PagingManagerBase::MoveToPreviousPage() {
  if (pageItemList.empty()) return;
  const int i = CurrentIndex();
  if (i <= 0) return;
  MoveTo(i, i - 1, GetPageRightTransform());
}

// Pages before the current one rest on the left and later ones on the right, so the incoming page
// already waits on the side opposite to outTarget. A vanished target cancels the turn before the
// current page is touched.
void PagingManagerBase::MoveTo(int currentIndex, int targetIndex, Transform* outTarget) {
  PagingItemBase* target = pageItemList[static_cast<std::size_t>(targetIndex)].Get();
  if (!target) return;
  if (currentIndex >= 0) {
    if (PagingItemBase* cur = pageItemList[static_cast<std::size_t>(currentIndex)].Get())
      StartMove(cur, outTarget, false);
  }
  // Must be active before StartMove(), which would otherwise place it at once without a slide.
  target->gameObject()->SetActive(true);
  StartMove(target, GetPageParent(), true);
  currentPage = target;
  if (PagingSliderBase* s = slider.Get()) s->SetPageNumber(target->pageNumber);
}

void PagingManagerBase::StartMove(PagingItemBase* page, Transform* target, bool isMovingIn) {
  page->SetMovingTask({});
  // A page whose hierarchy is not active yet (the pager is being enabled) cannot run a motion: it
  // takes its place at once.
  if (!page->gameObject()->activeInHierarchy()) {
    MovePage_Immediate(page, target, isMovingIn);
    return;
  }
  page->SetMovingTask(page->StartTask(MovePage_Task(Engine::Ref<PagingItemBase>(page), target, isMovingIn)));
}

Engine::Task PagingManagerBase::MovePage_Task(Engine::Ref<PagingItemBase> pageRef, Engine::TransformRef<> targetRef,
                                              bool isMovingIn) {
  const Engine::Ref<PagingManagerBase> self(this);
  PagingItemBase* page = pageRef.Get();
  if (!page) co_return;
  const int number = page->pageNumber;
  isDoingAnim.insert(number);
  Vector3 velocity(0);
  float fadeVelocity = 0.f;
  const float targetFade = isMovingIn ? 1.f : 0.f;
  while (true) {
    PagingManagerBase* m = self.Get();
    page = pageRef.Get();
    Transform* target = targetRef.Get();
    if (!m || !page || !target) co_return;
    const Vector3 goal = target->localPosition();
    const float d = glm::distance(page->GetPosition(), goal);
    if (d <= m->pagePosDeadZone) {
      // Erased first, because settling an outgoing page deactivates the object this task runs on.
      m->isDoingAnim.erase(number);
      m->MovePage_Immediate(page, target, isMovingIn);
      co_return;
    }
    const float dt = Engine::Time::deltaTime();
    page->SetPosition(SmoothDamp(page->GetPosition(), goal, velocity, m->smoothTime, dt));
    page->SetFadeValue(SmoothDamp(page->GetFadeValue(), targetFade, fadeVelocity, m->smoothTime, dt));
    co_await Engine::NextFrame();
  }
}

void PagingManagerBase::MovePage_Immediate(PagingItemBase* page, Transform* target, bool isMovingIn) {
  if (!page) return;
  if (target) page->SetPosition(target->localPosition());
  if (isMovingIn) {
    page->SetFadeValue(1.f);
  } else {
    page->SetFadeValue(0.f);
    page->gameObject()->SetActive(false);
  }
}

// Settles a turn that was cut short. Stopped while turning from page 1 to page 2, the set holds 1
// and 2: page 2 goes to its shown place fully visible, page 1 to the left and hidden.
void PagingManagerBase::ResetPage() {
  if (isDoingAnim.empty()) return;
  PagingItemBase* cur = currentPage.Get();
  if (!cur) return;
  MovePage_Immediate(cur, GetPageParent(), true);
  for (const int number : isDoingAnim) {
    if (number == cur->pageNumber) continue;
    if (number < 1 || number > pageCount()) continue;
    PagingItemBase* page = pageItemList[static_cast<std::size_t>(number - 1)].Get();
    if (!page) continue;
    MovePage_Immediate(page, number < cur->pageNumber ? GetPageLeftTransform() : GetPageRightTransform(), false);
  }
  isDoingAnim.clear();
}

}  // namespace Orvanta
