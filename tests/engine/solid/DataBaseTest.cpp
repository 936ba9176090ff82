/*
 * Tests the ID allocator vemo_IDAdmin and the element database vemo_DataBase built on it.
 * vemo_IDAdmin counts up from a first ID, puts released IDs on a stack that newID takes from
 * first, and lets claimID take back only released IDs. The database hands out vertex, half-edge,
 * edge and loop handles whose IDs come from such allocators. A handle belongs to one database and
 * goes dead once its element is dropped or the tables are cleared. On top of a hand-linked square,
 * the later tests cover copies and equality, the reports that Check and the print methods send,
 * resize and clearAll, and the rules for single fields.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "engine/solid/DataBase.h"
#include "support/ErrorCapture.h"

namespace {

// IDs 2 and 3 are released in that order, so 3 sits on top of the released stack. peekNewID shows
// it without taking it, newID then gives 3 and 2, and only after that does the counter go on to 4.
TEST(IDAdminTest, ReusesTheMostRecentlyReleasedIDFirst) {
  vemo_IDAdmin ids(1);
  EXPECT_EQ(ids.newID(), 1);
  EXPECT_EQ(ids.newID(), 2);
  EXPECT_EQ(ids.newID(), 3);
  EXPECT_TRUE(ids.releaseID(2));
  EXPECT_TRUE(ids.releaseID(3));
  EXPECT_EQ(ids.countIDs(), 1);
  EXPECT_EQ(ids.peekNewID(), 3);
  EXPECT_EQ(ids.newID(), 3);
  EXPECT_EQ(ids.newID(), 2);
  EXPECT_EQ(ids.newID(), 4);
}

// fill(3) marks IDs 1 to 3 as used. A release below the first ID or above the highest one handed
// out fails, and so does releasing the same ID twice.
TEST(IDAdminTest, RefusesOutOfRangeAndDoubleUse) {
  vemo_IDAdmin ids(1);
  ids.fill(3);
  EXPECT_EQ(ids.countIDs(), 3);
  EXPECT_FALSE(ids.releaseID(0));
  EXPECT_FALSE(ids.releaseID(4));
  EXPECT_FALSE(ids.claimID(2));  // in use
  EXPECT_FALSE(ids.claimID(4));  // never handed out
  EXPECT_TRUE(ids.releaseID(1));
  EXPECT_FALSE(ids.releaseID(1));
  EXPECT_TRUE(ids.releaseID(3));
  EXPECT_TRUE(ids.claimID(1));  // not the most recent release
  // Claiming 1 took it out from under 3, so only 3 is left on the released stack.
  EXPECT_EQ(ids.getReleasedIDs(), std::vector<int32_t>({3}));
  EXPECT_EQ(ids.newID(), 3);
}

TEST(IDAdminTest, WalksUsedIDsInOrder) {
  vemo_IDAdmin ids(0);
  // With first ID 0, releasing 1 and 4 leaves 0, 2 and 3 in use.
  ids.fill(5);  // 0 ... 4
  ids.releaseID(1);
  ids.releaseID(4);
  EXPECT_EQ(ids.maxUsedID(), 3);
  // Below the first ID the walk starts at the lowest ID in use.
  EXPECT_EQ(ids.nextUsedID(-7), 0);
  EXPECT_EQ(ids.nextUsedID(0), 2);
  EXPECT_EQ(ids.nextUsedID(3), -1);  // first - 1 after the last in use
  EXPECT_EQ(ids.nextUsedID(9), 0);   // above the last in use: back to the first
  vemo_IDAdmin copy(7);
  // Assignment takes the source's first ID and released stack as well; 4, the last one released,
  // is what peekNewID reports.
  copy = ids;
  EXPECT_EQ(copy.getFirstID(), 0);
  EXPECT_EQ(copy.nextUsedID(0), 2);
  EXPECT_EQ(copy.peekNewID(), 4);
  vemo_IDAdmin none(1);
  // With nothing in use, maxUsedID is first - 1 (here 0), and nextUsedID gives back that same end
  // marker.
  EXPECT_EQ(none.maxUsedID(), 0);
  EXPECT_EQ(none.nextUsedID(0), 0);
}

// Random hand-outs, releases and claims over several hundred IDs, so the
// in-use record crosses many word boundaries, against a std::set of the IDs
// in use and a stack of the released ones.
TEST(IDAdminTest, AgreesWithASetOverManyIDs) {
  for (int32_t first : {0, 1, 5}) {
    vemo_IDAdmin ids(first);
    std::set<int32_t> used;
    std::vector<int32_t> released;
    std::mt19937 random(static_cast<uint32_t>(first) + 7);
    for (int step = 0; step < 3000; ++step) {
      // IDs are drawn from first - 1 to first + 401, so releases and claims also see IDs below the
      // range and IDs never handed out.
      const int32_t highest = first + 400;
      const int32_t id = first - 1 + static_cast<int32_t>(random() % 403);
      switch (random() % 4) {
        case 0:
        case 1: {
          // Every ID handed out is either in use or released, so with nothing released the next
          // fresh ID is first plus the sum of both sizes. For example, with first 5, three in use
          // and none released, the next one is 8.
          const int32_t expected = released.empty() ? first + static_cast<int32_t>(used.size() + released.size())
                                                    : released.back();
          // Hand-outs stop once fresh IDs would go past first + 400, and the model is left
          // unchanged.
          if (expected > highest) break;
          ASSERT_EQ(ids.newID(), expected);
          if (!released.empty()) released.pop_back();
          used.insert(expected);
          break;
        }
        case 2: {
          const bool inUse = used.count(id) > 0;
          ASSERT_EQ(ids.releaseID(id), inUse) << id;
          if (inUse) {
            used.erase(id);
            released.push_back(id);
          }
          break;
        }
        default: {
          const auto at = std::find(released.begin(), released.end(), id);
          // A claim succeeds for a released ID at any depth of the stack, not only the top, and
          // for nothing else.
          ASSERT_EQ(ids.canClaimID(id), at != released.end()) << id;
          ASSERT_EQ(ids.claimID(id), at != released.end()) << id;
          if (at != released.end()) {
            released.erase(at);
            used.insert(id);
          }
        }
      }
      ASSERT_EQ(ids.existID(id), used.count(id) > 0) << id;
      ASSERT_EQ(ids.countIDs(), static_cast<int32_t>(used.size()));
      ASSERT_EQ(ids.maxUsedID(), used.empty() ? first - 1 : *used.rbegin());
      const auto above = used.upper_bound(id);
      // nextUsedID is only compared up to the highest ID in use, because above that it wraps back
      // to the first ID. At the highest ID itself, the expected value is the end marker first - 1.
      if (id <= ids.maxUsedID()) {
        ASSERT_EQ(ids.nextUsedID(id), above == used.end() ? first - 1 : *above) << id;
      }
    }
    std::vector<int32_t> walked;
    // forEachUsed has to visit the IDs in use in ascending order, like the set.
    ids.forEachUsed([&walked](int32_t id) { walked.push_back(id); });
    EXPECT_EQ(walked, std::vector<int32_t>(used.begin(), used.end()));
  }
}

TEST(IDAdminTest, FillMarksExactlyTheFirstNIDs) {
  // These sizes lie on both sides of 64 and 128, so fill has to set full words and stop exactly
  // inside a partial word.
  for (int32_t n : {0, 1, 63, 64, 65, 128, 130}) {
    vemo_IDAdmin ids(1);
    ids.fill(n);
    EXPECT_EQ(ids.countIDs(), n);
    EXPECT_EQ(ids.maxUsedID(), n);
    EXPECT_TRUE(n == 0 || ids.existID(n));
    EXPECT_FALSE(ids.existID(n + 1));
    EXPECT_EQ(ids.newID(), n + 1);
    int32_t walked = 0;
    ids.forEachUsed([&walked](int32_t) { ++walked; });
    // newID added ID n + 1, so n + 1 IDs are in use now.
    EXPECT_EQ(walked, n + 1);
  }
}

// Dropping a vertex kills every handle to it. Its ID comes back on the next newVertex, and the old
// handle then refers to the new element, whose fields are reset to their defaults.
TEST(DataBaseTest, ReusedIDsAreTheSameElementsReinitialised) {
  vemo_DataBase db;
  vemo_Vertex v1 = db.newVertex(), v2 = db.newVertex(), v3 = db.newVertex();
  EXPECT_EQ(v1.getID(), 1);
  EXPECT_EQ(v2.getID(), 2);
  EXPECT_EQ(v3.getID(), 3);
  v2.setPos(vemo_Vector(1, 2, 3));
  v2.setMark(7);
  v2.getAttribute()->setAttrII(1, 5);
  v2.setMaterialID(4);
  EXPECT_TRUE(db.dropVertex(v2));
  EXPECT_TRUE(db.dropVertex(v3));
  EXPECT_EQ(v2.getID(), -1);
  EXPECT_FALSE(v2.isAlive());
  EXPECT_EQ(db.countVertices(), 1);
  EXPECT_FALSE(db.dropVertex(v2));

  vemo_Vertex again3 = db.newVertex();
  vemo_Vertex again2 = db.newVertex();
  // Because IDs come back last released first, the first new vertex takes ID 3 and the second
  // takes ID 2.
  EXPECT_EQ(again3, v3);
  EXPECT_EQ(again2, v2);
  EXPECT_EQ(v2.getID(), 2);
  EXPECT_EQ(v2.getPos(), vemo_Vector());
  EXPECT_EQ(v2.getMark(), 0);
  EXPECT_FALSE(v2.hasAttribute());
  EXPECT_EQ(v2.getMaterialID(), -1);
  EXPECT_EQ(v2.getMaterialMode(), 1);
}

// newVertexWithID succeeds only for a released ID; ID 2 is in use and ID 9 was never handed out.
// lastVertex is the highest ID in use, and nextVertex walks from a null handle to the lowest ID
// and ends in a null handle.
TEST(DataBaseTest, CountsLastAndClaimedIDs) {
  vemo_DataBase db;
  db.newVertex();
  db.newVertex();
  vemo_Vertex v3 = db.newVertex();
  EXPECT_TRUE(db.dropVertex(db.getVertex(1)));
  EXPECT_EQ(db.countVertices(), 2);
  EXPECT_EQ(db.lastVertex(), v3);
  EXPECT_TRUE(db.newVertexWithID(2).isNull());
  EXPECT_TRUE(db.newVertexWithID(9).isNull());
  EXPECT_EQ(db.newVertexWithID(1).getID(), 1);
  db.dropVertex(v3);
  EXPECT_EQ(db.lastVertex().getID(), 2);
  EXPECT_EQ(db.nextVertex(vemo_Vertex()).getID(), 1);
  EXPECT_EQ(db.nextVertex(db.getVertex(1)).getID(), 2);
  EXPECT_TRUE(db.nextVertex(db.getVertex(2)).isNull());
}

// b also has a vertex with ID 1, but it still refuses va because va's handle belongs to a.
TEST(DataBaseTest, ForeignAndStaleHandlesAreRefused) {
  vemo_DataBase a, b;
  vemo_Vertex va = a.newVertex();
  b.newVertex();
  EXPECT_FALSE(b.existVertex(va));
  EXPECT_FALSE(b.dropVertex(va));
  EXPECT_EQ(b.countVertices(), 1);
  vemo_Half h = a.newHalf();
  h.setV(b.getVertex(1));  // a foreign vertex is stored as none
  EXPECT_TRUE(h.getV().isNull());
  a.clearAll();
  // The handle's slot is gone with the tables; reading it must not touch them.
  EXPECT_EQ(va.getID(), -1);
  EXPECT_EQ(va.getPos(), vemo_Vector());
  va.setPos(vemo_Vector(1, 1, 1));
  EXPECT_TRUE(h.getNH().isNull());
  EXPECT_EQ(a.countVertices(), 0);
}

// A square: four vertices, four edges and one loop, linked by hand.
void buildSquare(vemo_DataBase& db) {
  // Makes vertices 1 to 4, half-edges 1 to 8, edges 1 to 4 and loop 1, all unlinked, then links
  // them below.
  db.resize(4, 8, 4, 1);
  for (int i = 1; i <= 4; ++i) {
    vemo_Vertex v = db.getVertex(i);
    // This puts vertices 1 to 4 at (0,0), (1,0), (1,1) and (0,1), counter-clockwise.
    v.setPos(vemo_Vector(i == 2 || i == 3, i >= 3, 0));
    vemo_Half inner = db.getHalf(i), outer = db.getHalf(4 + i);
    vemo_Edge e = db.getEdge(i);
    // For i = 1, next = 2 and prev = 4. Inner half-edge 1 runs from vertex 1 into half-edge 2, and
    // outer half-edge 5 runs from vertex 2 into half-edge 8. The inner half-edges therefore form
    // loop 1 as 1→2→3→4, and the outer ones form the reverse cycle 5→8→7→6, which has no loop.
    const int next = i % 4 + 1, prev = (i + 2) % 4 + 1;
    inner.setV(v);
    inner.setNH(db.getHalf(next));
    inner.setPH(db.getHalf(prev));
    inner.setPE(e);
    inner.setPL(db.getLoop(1));
    outer.setV(db.getVertex(next));
    outer.setNH(db.getHalf(4 + prev));
    outer.setPH(db.getHalf(4 + next));
    outer.setPE(e);
    e.setLH(inner);
    e.setRH(outer);
    v.setOneH(inner);
  }
  db.getLoop(1).setOneH(db.getHalf(1));
}

// Each link in the copy points to the copy, not to the source. == compares positions and links,
// and also the set of elements, so a dropped loop already makes the two unequal. Assignment
// replaces what the target held before, here an extra edge.
TEST(DataBaseTest, CopyEqualsSourceAndIsIndependent) {
  vemo_DataBase db;
  buildSquare(db);
  ErrorCapture capture;
  EXPECT_TRUE(db.Check());
  EXPECT_TRUE(noErrors(capture));
  vemo_DataBase copy(db);
  EXPECT_TRUE(copy == db);
  EXPECT_EQ(copy.getHalf(1).getNH().getDataBase(), &copy);
  copy.getVertex(3).setPos(vemo_Vector(5, 5, 5));
  EXPECT_FALSE(copy == db);
  vemo_DataBase assigned;
  assigned.newEdge();
  assigned = db;
  EXPECT_TRUE(assigned == db);
  assigned.getHalf(2).setNH(assigned.getHalf(4));
  EXPECT_FALSE(assigned == db);
  vemo_DataBase fewer(db);
  fewer.dropLoop(fewer.getLoop(1));
  EXPECT_FALSE(fewer == db);
}

struct CheckCase {
  // damage breaks one link of the square; className, code and message describe the record that
  // Check should send for that link.
  const char* name;
  void (*damage)(vemo_DataBase&);
  const char* className;
  int32_t code;
  const char* message;
};

// Each case breaks one link of buildSquare. In "vertex", vertex 2 is pointed at half-edge 1, which
// starts at vertex 1. In "loop member", half-edge 3 leaves the loop even though the loop's cycle
// still passes through it.
const CheckCase CHECK_CASES[] = {
    {"vertex", [](vemo_DataBase& db) { db.getVertex(2).setOneH(db.getHalf(1)); }, "vemo_Vertex", 1,
     "Vertex[2] ... Half[1] ERROR"},
    {"next", [](vemo_DataBase& db) { db.getHalf(6).setNH(db.getHalf(1)); }, "vemo_Half", 1,
     "Half[6] ... next[1] ERROR!!"},
    {"prev", [](vemo_DataBase& db) { db.getHalf(6).setPH(db.getHalf(3)); }, "vemo_Half", 2,
     "Half[6] ... prev[3] ERROR!!"},
    {"left", [](vemo_DataBase& db) { db.getEdge(3).setLH(db.getHalf(5)); }, "vemo_Edge", 1,
     "Edge[3] ... leftH[5] ERROR!!"},
    {"right", [](vemo_DataBase& db) { db.getEdge(3).setRH(db.getHalf(5)); }, "vemo_Edge", 2,
     "Edge[3] ... rightH[5] ERROR!!"},
    {"loop oneH", [](vemo_DataBase& db) { db.getLoop(1).setOneH(db.getHalf(5)); }, "vemo_Loop", 1,
     "Loop[1] ... Half[5] ERROR"},
    {"loop member", [](vemo_DataBase& db) { db.getHalf(3).setPL(vemo_Loop()); }, "vemo_Loop", 3,
     "Loop[1] ... Half[3] ERROR"},
};

TEST(DataBaseTest, CheckNamesTheBrokenLink) {
  for (const CheckCase& c : CHECK_CASES) {
    SCOPED_TRACE(c.name);
    vemo_DataBase db;
    buildSquare(db);
    c.damage(db);
    ErrorCapture capture;
    // A single broken link can make Check send several records, so the expected one is searched
    // for among all of them.
    EXPECT_FALSE(db.Check());
    std::vector<vemo_ErrorRecord> records = capture.take();
    ASSERT_FALSE(records.empty());
    bool found = false;
    for (const vemo_ErrorRecord& r : records)
      found |= r.className == c.className && r.methodName == "Check" && r.errorCode == c.code &&
               r.message == c.message;
    EXPECT_TRUE(found) << records.front().text();
  }
}

TEST(DataBaseTest, PrintsElementsAndRefusesUnusedIDs) {
  vemo_DataBase db;
  buildSquare(db);
  ErrorCapture capture;
  // Print and check calls for IDs not in use each send one admin error: vertex 5, loop 2,
  // half-edge 0 and edge 9.
  db.VPrint(5);
  EXPECT_TRUE(onlyError(capture, "vemo_DataBase", "VPrint", 1, "Vertex Admin Error."));
  db.LCheck(2);
  EXPECT_TRUE(onlyError(capture, "vemo_DataBase", "LCheck", 1, "Loop Admin Error"));
  db.LPrint(2);
  EXPECT_TRUE(onlyError(capture, "vemo_DataBase", "LPrint", 1, "Loop Admin Error."));
  db.HCheck(0);
  EXPECT_TRUE(onlyError(capture, "vemo_DataBase", "HCheck", 1, "Half Edge Admin Error."));
  db.ECheck(9);
  EXPECT_TRUE(onlyError(capture, "vemo_DataBase", "ECheck", 1, "Edge Admin Error."));

  // The stored normal is scaled to unit length, so it prints as (0, 0, 1). Half-edge 5 is outer
  // and prints pL = NULL. Once vertex 1's oneH is cleared, it prints oneH = NULL, and since it has
  // no normal it prints norm = (NULL).
  db.getVertex(2).setNorm(vemo_Vector(0, 0, 2));
  db.VPrint(2);
  db.HPrint(5);
  db.EPrint(1);
  db.LPrint(1);
  db.getVertex(1).setOneH(vemo_Half());
  db.VPrint(1);
  std::vector<std::string> lines;
  for (const vemo_ErrorRecord& r : capture.take()) lines.push_back(r.message);
  const std::vector<std::string> expected = {
      "Vertex[2] = {", "\tpos = (1, 0, 0)", "\tnorm = (0, 0, 1)", "\tpH = 2", "}",
      "Half[5] = {", "\tv = 2", "\tnH = 8", "\tpH = 6", "\tpE = 1", "\tpL = NULL", "}",
      "Edge[1] = {", "\tlH = 1", "\trH = 5", "}",
      "Loop[1] = {", "\t1H = 1", "}",
      "Vertex[1] = {", "\tpos = (0, 0, 0)", "\tnorm = (NULL)", "\toneH = NULL", "}"};
  EXPECT_EQ(lines, expected);
}

TEST(DataBaseTest, ResizeMakesFreshElementsAndClearAllForgets) {
  vemo_DataBase db;
  buildSquare(db);
  // After resize, only vertices 1 and 2 and edge 1 exist, none of them linked; the square's old
  // links are gone.
  db.resize(2, 0, 1, 0);
  EXPECT_EQ(db.countVertices(), 2);
  EXPECT_EQ(db.countHalves(), 0);
  EXPECT_TRUE(db.getVertex(1).getOneH().isNull());
  EXPECT_TRUE(db.getEdge(1).getLH().isNull());
  EXPECT_TRUE(db.getVertex(3).isNull());
  db.clearAll();
  EXPECT_EQ(db.countEdges(), 0);
  // clearAll also resets the ID counters, so the next edge is 1 again.
  EXPECT_EQ(db.newEdge().getID(), 1);
}

TEST(DataBaseTest, ElementFieldsFollowTheirRules) {
  vemo_DataBase db;
  vemo_Vertex v = db.newVertex();
  EXPECT_EQ(v.getNorm(), nullptr);
  // A zero normal is refused and the vertex is marked as failed. A nonzero normal is scaled to
  // unit length, and clearNormState clears both the valid and the failed flag.
  EXPECT_FALSE(v.setNorm(vemo_Vector()));
  EXPECT_TRUE(v.isNormFailed());
  EXPECT_TRUE(v.setNorm(vemo_Vector(3, 0, 0)));
  EXPECT_EQ(*v.getNorm(), vemo_Vector(1, 0, 0));
  v.clearNormState();
  EXPECT_FALSE(v.isNormValid());
  EXPECT_FALSE(v.isNormFailed());
  // A negative point size or line width is stored as -1.
  v.setPointSize(-5);
  EXPECT_EQ(v.getPointSize(), -1.0);
  vemo_Edge e = db.newEdge();
  e.setLineWidth(2.5);
  EXPECT_EQ(e.getLineWidth(), 2.5);
  e.setLineWidth(-0.1);
  EXPECT_EQ(e.getLineWidth(), -1.0);
  vemo_Half a = db.newHalf(), b = db.newHalf();
  e.setLH(a);
  e.setRH(b);
  // swap exchanges the left and right half-edges.
  e.swap();
  EXPECT_EQ(e.getLH(), b);
  vemo_Loop l = db.newLoop();
  EXPECT_EQ(l.getLoopTesselateMode(), 1);
  EXPECT_EQ(l.getSkipDraw(), 0);
  EXPECT_EQ(l.getElementType(), ELEMENT_LOOP);
  EXPECT_EQ(vemo_Loop().getElementType(), ELEMENT_NONE);
}

}  // namespace
