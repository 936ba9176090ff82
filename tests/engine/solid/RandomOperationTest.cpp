// A long seeded run of random Euler operations, each followed by the full
// checks, then undone and redone step by step back to the exact states.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "SolidFixture.h"
#include "support/ErrorCapture.h"

namespace {

// Holds the solid and a seeded mt19937, so each seed repeats its run. step picks arguments that
// usually meet an operation's preconditions, so both successes and refusals occur.
class RandomRun {
public:
  explicit RandomRun(uint32_t seed) : rng_(seed) {}

  SolidFixture s;

  // One random operation; true when it succeeded. Sets changesGenus when the
  // operation is one that may change the genus.
  bool step(std::string& what, bool& changesGenus) {
    changesGenus = false;
    const bool crowded = s.db.countEdges() > 40;
    // With at most 40 edges, choices 0–15 come up. Above that, 16–18 join: two of them delete an
    // edge and one unites loops, which trims the solid. For example, with 41 edges pick(19) may
    // return 17, a deleteEdge.
    const int choice = pick(crowded ? 19 : 16);
    switch (choice) {
      case 0:
      case 1:
        what = "makeVertex";
        // Beyond 40 vertices only one try in four goes on; the rest count as refusals without a
        // call.
        if (s.db.countVertices() > 40 && !chance(4)) return false;
        // One time in five an explicit ID is asked for: a released one, or the one above the
        // highest.
        return !s.op.makeVertex(position(), chance(5) ? releasedOr(s.db.getVertexIDs()) : -1).isNull();
      case 2:
        what = "DeleteVertex";
        return s.op.DeleteVertex(chance(2) ? isolatedVertex() : vertex());
      case 3:
        what = "moveVertex";
        return s.op.moveVertex(vertex(), position());
      case 4:
        what = "MakeEdge1";
        return !s.op.MakeEdge1(isolatedVertex(), isolatedVertex(), chance(4) ? releasedOr(s.db.getEdgeIDs()) : -1).isNull();
      case 5: {
        what = "MakeEdge2";
        const vemo_Vertex u = usedVertex();
        const vemo_Half next = corner(u);
        // The corner is passed as (previous of next, next), both at u.
        return !s.op.MakeEdge2(u, isolatedVertex(), next.getPH(), next, chance(2), chance(2)).isNull();
      }
      case 6:
      case 7: {
        what = "MakeEdge3";
        // Only MakeEdge3 and deleteEdge may change twiceGenus; every other success must keep it.
        changesGenus = true;
        const vemo_Vertex u = usedVertex(), w = usedVertex();
        const vemo_Half n1 = corner(u), n2 = corner(w);
        return !s.op.MakeEdge3(u, w, n1.getPH(), n1, n2.getPH(), n2, chance(2), chance(2)).isNull();
      }
      case 8:
        what = "makeLoop";
        return !s.op.makeLoop(half(), chance(4) ? releasedOr(s.db.getLoopIDs()) : -1).isNull();
      case 9:
        what = "deleteLoop";
        return s.op.deleteLoop(s.db.getLoop(any(s.db.getLoopIDs())));
      case 10:
      case 11: {
        what = "separateLoop";
        const vemo_Loop loop = s.db.getLoop(any(s.db.getLoopIDs()));
        const std::vector<vemo_Half> cycle = cycleOf(loop.getOneH());
        // cycleOf returns nothing when the loop's oneH is null, and the step then counts as a
        // refusal.
        if (cycle.empty()) return false;
        // h1 and h2 are drawn independently, so they may coincide or be neighbours, which gives
        // expected refusals.
        const vemo_Half h1 = cycle[pick(cycle.size())], h2 = cycle[pick(cycle.size())];
        const vemo_Half newOneH = chance(3) ? cycle[pick(cycle.size())] : vemo_Half();
        const vemo_Half oldOneH = chance(3) ? cycle[pick(cycle.size())] : vemo_Half();
        return !s.op.separateLoop(h1, h2, newOneH, oldOneH, chance(2), chance(2)).isNull();
      }
      case 12: {
        what = "separateEdge";
        const vemo_Vector at = position();
        return !s.op.separateEdge(edge(), chance(2), chance(2), chance(2), chance(2),
                                  chance(2) ? &at : nullptr).isNull();
      }
      case 13:
        what = "uniteEdge";
        return s.op.uniteEdge(twoEdgeVertex());
      case 14:
        what = "negateBody";
        if (!chance(4)) return false;
        return s.op.negateBody();
      case 15:
        return hostile(what);
      case 16:
      case 17:
        what = "deleteEdge";
        changesGenus = true;
        return s.op.deleteEdge(edge());
      default: {
        what = "uniteLoop";
        const vemo_Edge e = edgeBetweenLoops();
        const vemo_Half kept = chance(3) ? half() : vemo_Half();
        return s.op.uniteLoop(e, kept);
      }
    }
  }

private:
  // Uniform over 0 … n − 1. Every caller passes n ≥ 1, since n − 1 would wrap for 0.
  size_t pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }
  bool chance(int n) { return pick(static_cast<size_t>(n)) == 0; }
  vemo_Vector position() {
    return vemo_Vector(static_cast<double>(pick(11)) - 5, static_cast<double>(pick(11)) - 5,
                       static_cast<double>(pick(3)));
  }
  // A random ID in use, or 0 when there is none.
  int32_t any(const vemo_IDAdmin& ids) {
    if (ids.countIDs() == 0) return 0;
    for (;;) {
      // Rejection sampling over 1 … highest ID, which ends because some ID is live. For example,
      // with highest 5 and live {2, 5}, draws of 1, 3 or 4 are retried.
      const int32_t id = static_cast<int32_t>(pick(static_cast<size_t>(ids.getHighestID()))) + 1;
      if (ids.existID(id)) return id;
    }
  }
  int32_t releasedOr(const vemo_IDAdmin& ids) {
    const std::vector<int32_t>& released = ids.getReleasedIDs();
    // Reuses a released ID when there is one, otherwise takes the ID just above the highest.
    return released.empty() ? ids.getHighestID() + 1 : released[pick(released.size())];
  }
  vemo_Vertex vertex() { return s.db.getVertex(any(s.db.getVertexIDs())); }
  vemo_Half half() { return s.db.getHalf(any(s.db.getHalfIDs())); }
  vemo_Edge edge() { return s.db.getEdge(any(s.db.getEdgeIDs())); }
  vemo_Vertex usedVertex() {
    // Twenty draws for a vertex with a half-edge, then any vertex, which may make the operation
    // refuse.
    for (int tries = 0; tries < 20; ++tries) {
      const vemo_Vertex v = vertex();
      if (!v.getOneH().isNull()) return v;
    }
    return vertex();
  }
  // Random picks that usually meet an operation's precondition.
  vemo_Vertex isolatedVertex() {
    return findOr([this] { return vertex(); }, [](const vemo_Vertex& v) { return v.getOneH().isNull(); });
  }
  vemo_Vertex twoEdgeVertex() {
    return findOr([this] { return vertex(); },
                  [this](const vemo_Vertex& v) { return s.op.countVertexEdges(v) == 2; });
  }
  vemo_Edge edgeBetweenLoops() {
    return findOr([this] { return edge(); }, [](const vemo_Edge& e) {
      return e.getState() == 3 && e.getLH().getPL() != e.getRH().getPL();
    });
  }
  template <typename Draw, typename Good>
  auto findOr(Draw draw, Good good) -> decltype(draw()) {
    auto candidate = draw();
    // At most 31 draws. The last candidate is returned even if it fails good, so the call may
    // still be refused.
    for (int tries = 0; tries < 30 && !good(candidate); ++tries) candidate = draw();
    return candidate;
  }
  // A random outgoing half-edge of v, preferring corners outside every loop.
  vemo_Half corner(const vemo_Vertex& v) {
    std::vector<vemo_Half> out;
    const vemo_Half start = v.getOneH();
    vemo_Half o = start;
    while (!o.isNull() && out.size() < 64) {
      out.push_back(o);
      // The partner's next is the next outgoing half-edge around v; the cap of 64 bounds the walk
      // if it never returns to start.
      o = o.getPartner().getNH();
      if (o == start) break;
    }
    if (out.empty()) return vemo_Half();
    std::vector<vemo_Half> free;
    for (const vemo_Half& h : out)
      if (h.getPL().isNull() && h.getPH().getPL().isNull()) free.push_back(h);
    if (!free.empty() && !chance(8)) return free[pick(free.size())];
    return out[pick(out.size())];
  }
  std::vector<vemo_Half> cycleOf(const vemo_Half& start) {
    std::vector<vemo_Half> cycle;
    vemo_Half c = start;
    while (!c.isNull() && cycle.size() < 256) {
      cycle.push_back(c);
      c = c.getNH();
      if (c == start) break;
    }
    return cycle;
  }
  // Calls with elements that are gone or belong to another solid.
  bool hostile(std::string& what) {
    vemo_DataBase other;
    vemo_Operation foreign(&other);
    const vemo_Vertex stranger = foreign.makeVertex(vemo_Vector());
    // IDs just above the highest, which this solid has never handed out.
    const vemo_Vertex gone(&s.db, s.db.getVertexIDs().getHighestID() + 1 + static_cast<int32_t>(pick(3)));
    switch (pick(6)) {
      case 0: what = "hostile MakeEdge1"; return !s.op.MakeEdge1(stranger, vertex()).isNull();
      case 1: what = "hostile DeleteVertex"; return s.op.DeleteVertex(gone);
      case 2: what = "hostile uniteEdge"; return s.op.uniteEdge(stranger);
      case 3: what = "hostile deleteEdge"; return s.op.deleteEdge(vemo_Edge(&other, 1));
      case 4: what = "hostile makeLoop"; return !s.op.makeLoop(vemo_Half(&s.db, 100000)).isNull();
      default:
        what = "hostile separateEdge";
        return !s.op.separateEdge(vemo_Edge(&s.db, -3), true, true, true, true, nullptr).isNull();
    }
  }

  std::mt19937 rng_;
};

void expectSound(const vemo_DataBase& db, const std::string& when) {
  ErrorCapture capture;
  EXPECT_TRUE(db.Check()) << when;
  EXPECT_TRUE(noErrors(capture)) << when;
  EXPECT_EQ(auditSolid(db), "") << when;
  EXPECT_GE(twiceGenus(db), 0) << when;
}

class RandomOperationTest : public ::testing::TestWithParam<uint32_t> {};

TEST_P(RandomOperationTest, EveryStepStaysSoundAndTheHistoryRestoresEveryState) {
  RandomRun run(GetParam());
  SolidFixture& s = run.s;
  s.op.setHistoryMode(true);
  const int SNAPSHOT_EVERY = 25;
  std::map<int32_t, vemo_DataBase> snapshots;  // by the number of successful steps
  snapshots.emplace(0, s.db);
  int32_t done = 0;
  for (int i = 0; i < 3000; ++i) {
    const vemo_DataBase before(s.db);
    const int32_t genusBefore = twiceGenus(s.db);
    const int32_t records = s.op.getHistory().countCommands();
    std::string what;
    bool changesGenus = false;
    ErrorCapture capture;
    const bool ok = run.step(what, changesGenus);
    const std::string when = "step " + std::to_string(i) + " " + what;
    // A refusal may report at most one error and must leave the solid and the history untouched.
    if (!ok) {
      EXPECT_LE(capture.count(), 1u) << when;
      EXPECT_TRUE(s.db == before) << when;
      EXPECT_EQ(s.op.getHistory().countCommands(), records) << when;
      continue;
    }
    EXPECT_TRUE(noErrors(capture)) << when;
    // Each success adds exactly one command, so before the increment the last index equals the
    // count of earlier successes. The mark then makes each undo take back one step.
    ASSERT_EQ(s.op.getHistory().GetComIndex(), done) << when;
    s.op.setHistoryMark();
    ++done;
    expectSound(s.db, when);
    if (!changesGenus) {
      EXPECT_EQ(twiceGenus(s.db), genusBefore) << when;
    }
    // A copy every 25 successes, plus the start and the end, is compared on the way back and
    // forward.
    if (done % SNAPSHOT_EVERY == 0) snapshots.emplace(done, s.db);
    // Stops at the first failure, so later steps never build on a state already found wrong.
    if (::testing::Test::HasFailure()) return;
  }
  // At least 1000 of the 3000 tries must succeed, so the run is not mostly refusals.
  ASSERT_GT(done, 1000);
  const vemo_DataBase end(s.db);
  snapshots.emplace(done, end);

  for (int32_t k = done; k > 0; --k) {
    ASSERT_TRUE(s.op.undoHistory()) << "undo to " << k - 1;
    // Each undo must leave the solid sound; equality is checked wherever a snapshot exists.
    expectSound(s.db, "undo to " + std::to_string(k - 1));
    auto found = snapshots.find(k - 1);
    if (found != snapshots.end()) {
      ASSERT_TRUE(s.db == found->second) << "undo to " << k - 1;
    }
  }
  // With every step undone, nothing is left to undo.
  EXPECT_FALSE(s.op.undoHistory());
  for (int32_t k = 1; k <= done; ++k) {
    ASSERT_TRUE(s.op.redoHistory()) << "redo to " << k;
    auto found = snapshots.find(k);
    if (found != snapshots.end()) {
      expectSound(s.db, "redo to " + std::to_string(k));
      ASSERT_TRUE(s.db == found->second) << "redo to " << k;
    }
  }
  EXPECT_FALSE(s.op.redoHistory());
  EXPECT_TRUE(s.db == end);
  // The drawing lists hold exactly the live elements.
  EXPECT_EQ(static_cast<int32_t>(s.op.getVertexList().size()), s.db.countVertices());
  EXPECT_EQ(static_cast<int32_t>(s.op.getEdgeList().size()), s.db.countEdges());
  EXPECT_EQ(static_cast<int32_t>(s.op.getLoopList().size()), s.db.countLoops());
  for (int32_t id : s.op.getEdgeList()) EXPECT_TRUE(s.db.existEdge(id));
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomOperationTest, ::testing::Values(1u, 2024u, 77777u));

}  // namespace
