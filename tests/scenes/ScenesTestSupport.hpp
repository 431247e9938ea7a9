#pragma once
// Shared pieces of the media scene tests: counters of a player's seven events.
#include "engine/Event.hpp"
#include "scenes/PlaybackControllerBase.hpp"
#include "tests/xr/XRTestSupport.hpp"

namespace OrvantaTest {

struct PlayerEvents {
  int ready = 0, play = 0, pause = 0, seek = 0, end = 0, stalled = 0, unstalled = 0;
  Engine::Subscriptions subs;
  explicit PlayerEvents(Orvanta::PlaybackControllerBase& p) {
    subs.Add(p.onPlayerReadyEvent, [this] { ++ready; });
    subs.Add(p.onPlayEvent, [this] { ++play; });
    subs.Add(p.onPauseEvent, [this] { ++pause; });
    subs.Add(p.onSeekEvent, [this] { ++seek; });
    subs.Add(p.onEndEvent, [this] { ++end; });
    subs.Add(p.onStalledEvent, [this] { ++stalled; });
    subs.Add(p.onUnstalledEvent, [this] { ++unstalled; });
  }
};

}  // namespace OrvantaTest
