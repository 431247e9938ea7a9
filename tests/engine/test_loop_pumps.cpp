// Frame pumps removed while the pump pass runs: the others of the phase still run once each.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/Loop.hpp"
#include "engine/TestHost.hpp"

using namespace Engine;

TEST(LoopPumps, RemovingPumpsDuringThePassSkipsNoOtherPump) {
  struct Case {
    const char* name;
    int remover;  // index of the pump that removes one in its first run
    int removed;  // index of the pump it removes
    int expectedRunsOfRemoved;  // over two frames
  };
  const Case cases[] = {
      {"a pump removes itself", 1, 1, 1},
      {"a pump removes an earlier one", 2, 0, 1},
      {"a pump removes a later one", 0, 2, 0},
  };
  for (const Case& tc : cases) {
    TestHost host;
    int runs[4] = {0, 0, 0, 0};
    EventToken tokens[4] = {};
    for (int i = 0; i < 4; ++i) {
      tokens[i] = Loop::AddPump(LoopPhase::Completions, [&, i] {
        if (runs[i]++ == 0 && i == tc.remover) Loop::RemovePump(LoopPhase::Completions, tokens[tc.removed]);
      });
    }
    host.Step(2);
    for (int i = 0; i < 4; ++i) {
      if (i == tc.removed)
        EXPECT_EQ(runs[i], tc.expectedRunsOfRemoved) << tc.name;
      else
        EXPECT_EQ(runs[i], 2) << tc.name << ": pump " << i;
    }
    for (EventToken t : tokens) Loop::RemovePump(LoopPhase::Completions, t);
  }
}
