/*
 * Checks text formatting with numbered placeholders, and what an event does when its handlers or
 * their owners change during a raise. The event tests count calls in local variables captured by
 * reference, so the counts after each Raise show which handlers ran. Those variables must outlive
 * the event's last raise.
 */
#include <gtest/gtest.h>

#include "engine/Event.hpp"
#include "engine/Format.hpp"
#include "engine/Object.hpp"
#include "engine/TestHost.hpp"

TEST(Format, IndexedPlaceholders) {
  EXPECT_EQ(Engine::Format("a {0} b {1} {0}", 1, "x"), "a 1 b x 1");
  // Only argument 0 exists, so a number without an argument, a name and a lone brace are copied
  // unchanged.
  EXPECT_EQ(Engine::Format("{2} {x} {", 5), "{2} {x} {");
  EXPECT_EQ(Engine::Format("flag={0}", true), "flag=True");
}

TEST(Event, HandlerRemovingItselfDuringRaise) {
  Engine::Event<int> ev;
  int a = 0, b = 0;
  // Declared before the handler, which captures it by reference and so sees the token that
  // Subscribe returns later.
  Engine::EventToken ta = 0;
  ta = ev.Subscribe([&](int v) { a += v; ev.Unsubscribe(ta); });
  ev.Subscribe([&](int v) { b += v; });
  ev.Raise(1);
  ev.Raise(1);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
}

TEST(Event, AddedDuringRaiseJoinsNextRaiseAndRemovedIsSkipped) {
  Engine::Event<> ev;
  int late = 0, second = 0;
  Engine::EventToken t2 = 0;
  ev.Subscribe([&] {
    ev.Subscribe([&] { ++late; });
    ev.Unsubscribe(t2);
  });
  t2 = ev.Subscribe([&] { ++second; });
  ev.Raise();
  EXPECT_EQ(late, 0);
  EXPECT_EQ(second, 0);
  ev.Raise();
  // The second raise adds another handler, but that one waits for a third raise, so the count is 1
  // and not 2.
  EXPECT_EQ(late, 1);
}

TEST(Event, ThrowingHandlerDoesNotStopRaise) {
  Engine::Event<> ev;
  int after = 0;
  ev.Subscribe([] { throw std::runtime_error("boom"); });
  ev.Subscribe([&] { ++after; });
  ev.Raise();
  EXPECT_EQ(after, 1);
}

// Subscribers may outlive their publisher: dropping the subscription afterwards touches nothing.
TEST(Event, SubscriptionsOutlivingTheirEventUnsubscribeSafely) {
  struct Case {
    const char* name;
    bool deleteInRaise;  // a handler deletes the publisher while it raises
  };
  for (const Case tc : {Case{"publisher deleted before the subscriber", false},
                        Case{"publisher deleted by its own handler", true}}) {
    int calls = 0;
    {
      // Declared in this inner block so that its destructor runs after the event has been deleted,
      // in both cases.
      Engine::Subscriptions subs;
      auto* ev = new Engine::Event<int>();
      subs.Add(*ev, [&](int) { ++calls; });
      if (tc.deleteInRaise) {
        // This sits between two counting handlers: the one before it runs, the one after must not,
        // which leaves calls at 1.
        subs.Add(*ev, [ev](int) { delete ev; });
        subs.Add(*ev, [&](int) { ++calls; });
        ev->Raise(1);
        EXPECT_EQ(calls, 1) << tc.name << ": handlers of a deleted event are not called";
      } else {
        delete ev;
      }
    }  // the subscriptions go after the event
    SUCCEED() << tc.name;
  }
}

TEST(Event, HandlerBoundToAWeakHandleIsDroppedOnceTheTargetIsGone) {
  Engine::TestHost host;
  struct Hud : Engine::Component {
    int scores = 0;
  };
  Engine::Event<int> scored;
  auto* hud = Engine::GameObject::Create("hud")->AddComponent<Hud>();
  Engine::Subscriptions subs;
  // The handler gets its target as an argument and captures no pointer, so none can go stale.
  subs.AddFor(scored, Engine::Ref<Hud>(hud), [](Hud* h, int points) { h->scores += points; });
  scored.Raise(3);
  EXPECT_EQ(hud->scores, 3);
  EXPECT_EQ(scored.Count(), 1u);
  // The target counts as gone at once: the next raise skips it before the host has stepped a
  // frame.
  Engine::Object::Destroy(hud->gameObject());
  scored.Raise(4);
  EXPECT_EQ(hud->scores, 3) << "not called once the target tests as gone";
  EXPECT_EQ(scored.Count(), 0u) << "and dropped";
  host.Step();
}
