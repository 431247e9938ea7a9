#include <gtest/gtest.h>

#include "engine/Event.hpp"
#include "engine/Format.hpp"

TEST(Format, IndexedPlaceholders) {
  EXPECT_EQ(Engine::Format("a {0} b {1} {0}", 1, "x"), "a 1 b x 1");
  EXPECT_EQ(Engine::Format("{2} {x} {", 5), "{2} {x} {");
  EXPECT_EQ(Engine::Format("flag={0}", true), "flag=True");
}

TEST(Event, HandlerRemovingItselfDuringRaise) {
  Engine::Event<int> ev;
  int a = 0, b = 0;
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
