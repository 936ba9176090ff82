#include <gtest/gtest.h>

#include "SolidFixture.h"
#include "engine/solid/HalfCycle.h"

namespace {

const std::vector<vemo_Vector> SQUARE = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

struct WalkCase {
  const char* name;
  // On the square (in[k] from corner k + 1 to corner k + 2), returns the start
  // after damaging what the case needs; expected holds indices into in, -1 for
  // in[0]'s partner, in visiting order.
  int32_t (*setUp)(std::vector<vemo_Half>& in);
  vemo_HalfCycle::Turn turn;
  std::vector<int32_t> expected;
  bool closed;
};

const WalkCase WALKS[] = {
    {"a loop's cycle", [](std::vector<vemo_Half>& in) { return in[1].handleID(); },
     vemo_HalfCycle::ALONG_LOOP, {1, 2, 3, 0}, true},
    {"around corner 2", [](std::vector<vemo_Half>& in) { return in[1].handleID(); },
     vemo_HalfCycle::AROUND_VERTEX, {1, -1}, true},
    {"a missing successor",
     [](std::vector<vemo_Half>& in) {
       in[2].setNH(vemo_Half());
       return in[0].handleID();
     },
     vemo_HalfCycle::ALONG_LOOP, {0, 1, 2}, false},
    // in[3] leads back to in[1], so the walk never comes back to in[0]: it
    // stops after as many half-edges as the solid has (8).
    {"a cycle that never comes back",
     [](std::vector<vemo_Half>& in) {
       in[3].setNH(in[1]);
       return in[0].handleID();
     },
     vemo_HalfCycle::ALONG_LOOP, {0, 1, 2, 3, 1, 2, 3, 1}, false},
    {"no start", [](std::vector<vemo_Half>&) { return 0; }, vemo_HalfCycle::ALONG_LOOP, {}, true},
};

TEST(HalfCycleTest, WalksEndAtTheStartAtAMissingLinkOrAfterEveryHalfEdge) {
  for (const WalkCase& c : WALKS) {
    SCOPED_TRACE(c.name);
    SolidFixture s;
    std::vector<vemo_Half> in;
    s.polygon(SQUARE, &in);
    const int32_t start = c.setUp(in);
    std::vector<int32_t> expected;
    for (int32_t k : c.expected) expected.push_back(k < 0 ? in[0].getPartner().handleID() : in[k].handleID());
    vemo_HalfCycle cycle(s.db, start, c.turn);
    std::vector<int32_t> visited;
    for (int32_t h : cycle) visited.push_back(h);
    EXPECT_EQ(visited, expected);
    EXPECT_EQ(cycle.closed(), c.closed);
    EXPECT_EQ(vemo_HalfCycle(s.db, start, c.turn).count(), static_cast<int32_t>(expected.size()));
  }
}

}  // namespace
