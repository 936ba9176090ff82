/*
 * Exercises vemo_Operation on small solids built by SolidFixture: a free segment, a square loop, a
 * triangle and isolated vertices. Each test runs Euler operations, then checks links and IDs
 * directly as well as through Check, auditSolid, twiceGenus and equality with saved vemo_DataBase
 * copies. History tests switch recording on, set marks and compare undo and redo against those
 * copies. The refusal table runs each failing call on a fresh square and requires one named error
 * record and an unchanged database, drawing lists and history.
 */
#include <gtest/gtest.h>

#include "SolidFixture.h"
#include "support/ErrorCapture.h"

namespace {

// Corners get IDs 1 to 4 in this order, counterclockwise about +z, and inner[k] is the loop's
// half-edge from corner k + 1 to the next corner. For example, inner[0] runs 1→2 and inner[3] runs
// 4→1.
const std::vector<vemo_Vector> SQUARE = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
// The first side runs from (0,0,0) to (2,0,0), so a split at its midpoint lands on (1,0,0).
const std::vector<vemo_Vector> TRIANGLE = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}};

// Follows getNH from start and records each half-edge's getV ID. The cap of 100 ends the walk on a
// damaged cycle that never returns to start.
std::vector<int32_t> cycleVertices(const vemo_Half& start) {
  std::vector<int32_t> ids;
  vemo_Half c = start;
  do {
    ids.push_back(c.getV().getID());
    c = c.getNH();
  } while (c != start && ids.size() < 100);
  return ids;
}

TEST(OperationTest, MakeEdge1LinksAFreeSegmentAndDeleteEdgeTakesItBack) {
  SolidFixture s;
  vemo_Vertex u = s.vertex(0, 0), w = s.vertex(1, 0);
  vemo_Edge e = s.op.MakeEdge1(u, w);
  ASSERT_FALSE(e.isNull());
  vemo_Half p = e.getLH(), q = e.getRH();
  EXPECT_EQ(p.getV(), u);
  EXPECT_EQ(q.getV(), w);
  // A free segment's two half-edges form a cycle of length two, in which each half-edge is both
  // next and previous of the other.
  EXPECT_EQ(p.getNH(), q);
  EXPECT_EQ(p.getPH(), q);
  EXPECT_EQ(q.getNH(), p);
  // Each vertex's oneH is the half-edge whose getV is that vertex.
  EXPECT_EQ(u.getOneH(), p);
  EXPECT_EQ(w.getOneH(), q);
  // Created before Check and auditSolid, so the final noErrors also covers anything they report.
  ErrorCapture capture;
  EXPECT_TRUE(s.db.Check());
  EXPECT_EQ(auditSolid(s.db), "");
  s.op.setHistoryMode(true);
  EXPECT_TRUE(s.op.deleteEdge(e));
  // History is on only for the delete, so the last command is deleteEdge's, recorded under the
  // DeleteEdge1 code for a free edge.
  EXPECT_EQ(s.op.getHistory().GetCom().commandID, HISTORY_DELETE_EDGE1);
  EXPECT_TRUE(u.getOneH().isNull());
  EXPECT_TRUE(w.getOneH().isNull());
  EXPECT_EQ(s.db.countEdges(), 0);
  EXPECT_EQ(s.db.countHalves(), 0);
  EXPECT_TRUE(noErrors(capture));
}

TEST(OperationTest, PolygonBuiltFromTheThreeEdgeMakersIsOneLoop) {
  SolidFixture s;
  std::vector<vemo_Half> inner;
  vemo_Loop loop = s.polygon(SQUARE, &inner);
  ASSERT_FALSE(loop.isNull());
  EXPECT_EQ(cycleVertices(loop.getOneH()), std::vector<int32_t>({1, 2, 3, 4}));
  EXPECT_EQ(loop.countHalves(), 4);
  EXPECT_EQ(auditSolid(s.db), "");
  EXPECT_EQ(twiceGenus(s.db), 0);
  // The drawing lists hold the live edge and loop IDs in ascending order here.
  EXPECT_EQ(s.op.getEdgeList(), std::vector<int32_t>({1, 2, 3, 4}));
  EXPECT_EQ(s.op.getLoopList(), std::vector<int32_t>({1}));
}

TEST(OperationTest, SeparateLoopCutsTheSquareAlongItsDiagonalAndUniteLoopMendsIt) {
  SolidFixture s;
  std::vector<vemo_Half> inner;
  vemo_Loop square = s.polygon(SQUARE, &inner);
  // Copied before history is switched on, so undoing every recorded command must give back exactly
  // this state.
  vemo_DataBase before(s.db);
  s.op.setHistoryMode(true);
  // With h1 = inner[0] (1→2) and h2 = inner[3] (4→1), the new edge runs from corner 2 to corner 4.
  // Its left half joins inner[3] and inner[0] in the new loop (2, 4, 1), and its right half joins
  // inner[1] and inner[2] in the kept loop (4, 2, 3). With null oneH arguments, each loop's oneH
  // becomes its diagonal half.
  vemo_Edge diagonal = s.op.separateLoop(inner[0], inner[3], vemo_Half(), vemo_Half(), false, false);
  ASSERT_FALSE(diagonal.isNull());
  vemo_Loop made = diagonal.getLH().getPL();
  EXPECT_NE(made, square);
  EXPECT_EQ(made.getOneH(), diagonal.getLH());
  EXPECT_EQ(cycleVertices(made.getOneH()), std::vector<int32_t>({2, 4, 1}));
  EXPECT_EQ(diagonal.getRH().getPL(), square);
  EXPECT_EQ(square.getOneH(), diagonal.getRH());
  EXPECT_EQ(cycleVertices(square.getOneH()), std::vector<int32_t>({4, 2, 3}));
  EXPECT_EQ(auditSolid(s.db), "");
  EXPECT_EQ(s.op.getLoopList(), std::vector<int32_t>({1, 2}));

  // Removes the diagonal and loop 2, leaving loop 1 with the four sides.
  EXPECT_TRUE(s.op.uniteLoop(diagonal));
  EXPECT_FALSE(made.isAlive());
  EXPECT_TRUE(square.isAlive());
  EXPECT_EQ(square.countHalves(), 4);
  EXPECT_EQ(auditSolid(s.db), "");
  EXPECT_EQ(s.op.getLoopList(), std::vector<int32_t>({1}));
  // Undoing both restores every link, including the loop's first half-edge.
  s.op.undoHistory();
  // No mark was set, so the one undoHistory call takes back both recorded commands.
  EXPECT_TRUE(s.db == before);
}

TEST(OperationTest, SeparateEdgeSplitsAtTheMidpointAndUniteEdgeRefusesSmallPolygons) {
  SolidFixture s;
  vemo_Vertex a = s.vertex(0, 0), b = s.vertex(2, 0);
  vemo_Edge e = s.op.MakeEdge1(a, b);
  // A null position splits at the midpoint: the side (0,0)–(2,0) gives (1,0,0), a new vertex with
  // exactly the two halves as its edges.
  vemo_Vertex m = s.op.separateEdge(e, true, true, false, false, nullptr);
  ASSERT_FALSE(m.isNull());
  EXPECT_EQ(m.getPos(), vemo_Vector(1, 0, 0));
  EXPECT_EQ(s.db.countEdges(), 2);
  EXPECT_EQ(s.op.countVertexEdges(m), 2);
  EXPECT_EQ(auditSolid(s.db), "");
  ErrorCapture capture;
  EXPECT_FALSE(s.op.uniteEdge(m));  // a free polyline has no loops at all
  EXPECT_TRUE(onlyError(capture, "vemo_Operation", "uniteEdge", 2, "Polygon Size Error."));

  SolidFixture t;
  std::vector<vemo_Half> inner;
  t.polygon(TRIANGLE, &inner);
  vemo_Vertex mid = t.op.separateEdge(inner[0].getPE(), inner[0].isLeft(), true, false, false, nullptr);
  EXPECT_EQ(mid.getPos(), vemo_Vector(1, 0, 0));
  // The snapshot is taken after the split, so the refused unite must leave this state and not the
  // unsplit triangle.
  vemo_DataBase split(t.db);
  EXPECT_FALSE(t.op.uniteEdge(mid));  // the far side of the edge has no loop
  EXPECT_TRUE(onlyError(capture, "vemo_Operation", "uniteEdge", 2, "Polygon Size Error."));
  EXPECT_TRUE(t.db == split);
  // Vertex 1 also has two edges and gets the same record.
  EXPECT_FALSE(t.op.uniteEdge(t.db.getVertex(1)));
  EXPECT_TRUE(onlyError(capture, "vemo_Operation", "uniteEdge", 2, "Polygon Size Error."));
}

TEST(OperationTest, UniteEdgeJoinsTheTwoEdgesOfASplitSquareSide) {
  SolidFixture s;
  std::vector<vemo_Half> inner;
  s.polygon(SQUARE, &inner);
  // Give the outside a loop of its own so that both sides are polygons.
  s.op.makeLoop(inner[0].getPartner());
  vemo_DataBase before(s.db);
  // Splits side 2–3 of the square. Both sides are now loops, so the new vertex lies between two
  // polygons and its two edges can be joined.
  vemo_Vertex m = s.op.separateEdge(inner[1].getPE(), inner[1].isLeft(), false, true, true,
                                    nullptr);
  EXPECT_EQ(auditSolid(s.db), "");
  EXPECT_TRUE(s.op.uniteEdge(m));
  EXPECT_EQ(auditSolid(s.db), "");
  EXPECT_EQ(s.db.countVertices(), 4);
  EXPECT_EQ(s.db.countEdges(), 4);
  // After the unite, inner[0] again leads round the four original corners in order.
  EXPECT_EQ(cycleVertices(inner[0]), std::vector<int32_t>({1, 2, 3, 4}));
}

TEST(OperationTest, HistoryRecordsCodesAndUndoStopsAtMarks) {
  SolidFixture s;
  s.op.setHistoryMode(true);
  vemo_Vertex first = s.vertex(1, 2, 3);
  // Marks command 0, the first vertex. Undo stops at a marked command, and redo stops after one.
  EXPECT_TRUE(s.op.setHistoryMark());
  vemo_Vertex second = s.vertex(0, 0, 0);
  s.op.moveVertex(second, vemo_Vector(5, 5, 5));
  const vemo_History& h = s.op.getHistory();
  // GetComIndex is the index of the last done command: 0 is the first make, 1 the second make, 2
  // the move.
  EXPECT_EQ(h.GetComIndex(), 2);
  EXPECT_EQ(h.GetCom(0).commandID, HISTORY_MAKE_VERTEX);
  EXPECT_EQ(h.GetCom(2).commandID, HISTORY_MOVE_VERTEX);

  // Takes back the move and the second vertex, stopping at the marked command 0.
  EXPECT_TRUE(s.op.undoHistory());
  EXPECT_EQ(s.db.countVertices(), 1);
  EXPECT_TRUE(first.isAlive());
  EXPECT_EQ(h.GetComIndex(), 0);
  EXPECT_TRUE(s.op.undoHistory());
  EXPECT_EQ(s.db.countVertices(), 0);
  // Nothing is left to undo.
  EXPECT_FALSE(s.op.undoHistory());
  EXPECT_TRUE(s.op.redoHistory());
  EXPECT_EQ(s.db.countVertices(), 1);
  // Redo gives the vertex its old ID 1, so the handle first reads it again.
  EXPECT_EQ(first.getID(), 1);
  EXPECT_EQ(first.getPos(), vemo_Vector(1, 2, 3));
  EXPECT_EQ(h.GetComIndex(), 0);  // the marked command ends the redo step
  EXPECT_TRUE(s.op.redoHistory());
  EXPECT_EQ(second.getPos(), vemo_Vector(5, 5, 5));
  EXPECT_FALSE(s.op.redoHistory());
  EXPECT_EQ(h.countCommands(), 3);  // undo and redo add no records
  EXPECT_TRUE(s.op.getHistoryMode());
  s.op.setHistoryMode(false);
  // Switching history off discards every record.
  EXPECT_EQ(h.countCommands(), 0);
}

TEST(OperationTest, SetLoopWithRequireFreeRestoresEveryLoopWhenItFails) {
  SolidFixture s;
  std::vector<vemo_Half> inner;
  s.polygon(SQUARE, &inner);
  vemo_Half outer = inner[0].getPartner();  // outer cycle, no loop
  // Give the second half-edge of the outer cycle a loop of its own by hand.
  vemo_Loop foreign = s.db.newLoop();
  outer.getNH().setPL(foreign);
  ErrorCapture capture;
  // With true as the second argument, SetLoop walks the outer cycle and meets foreign on its
  // second half-edge. The checks after it show that no half-edge keeps a new label and no loop is
  // added: loop 1 and foreign make the count of 2.
  EXPECT_TRUE(s.op.SetLoop(outer, true, vemo_Loop(), -1).isNull());
  EXPECT_TRUE(onlyError(capture, "vemo_Operation", "SetLoop", 2, "Loop Definition Error."));
  EXPECT_EQ(outer.getNH().getPL(), foreign);
  EXPECT_TRUE(outer.getPL().isNull());
  EXPECT_TRUE(outer.getNH().getNH().getPL().isNull());
  EXPECT_EQ(s.db.countLoops(), 2);
}

TEST(OperationTest, NegateBodyReversesEveryCycleAndKeepsTheChecks) {
  SolidFixture s;
  std::vector<vemo_Half> inner;
  vemo_Loop loop = s.polygon(SQUARE, &inner);
  vemo_DataBase before(s.db);
  EXPECT_TRUE(s.op.negateBody());
  ErrorCapture capture;
  EXPECT_TRUE(s.db.Check());
  EXPECT_EQ(auditSolid(s.db), "");
  // Reversal makes the partner of inner[0] (2→1) the loop's oneH, so the walk reads 2, 1, 4, 3.
  EXPECT_EQ(loop.getOneH(), inner[0].getPartner());
  EXPECT_EQ(cycleVertices(loop.getOneH()), std::vector<int32_t>({2, 1, 4, 3}));
  EXPECT_TRUE(s.op.negateBody());
  // A second negation restores the exact database.
  EXPECT_TRUE(s.db == before);
  EXPECT_TRUE(noErrors(capture));
}

TEST(OperationTest, MovingAVertexInvalidatesItsLoops) {
  SolidFixture s;
  vemo_Loop loop = s.polygon(SQUARE);
  ASSERT_NE(loop.getNormal(), nullptr);
  EXPECT_EQ(*loop.getNormal(), vemo_Vector(0, 0, 1));
  EXPECT_TRUE(loop.isTesselated());
  // The polygon stores its normal and the same two triangles that cutEars gives for a convex
  // quadrilateral.
  EXPECT_EQ(loop.getTessIndices(), std::vector<int32_t>({3, 0, 1, 3, 1, 2}));
  s.db.getVertex(1).setNorm(vemo_Vector(0, 0, 1));
  // Lifting corner 3 off the plane invalidates the loop's normal and tessellation. It also clears
  // the stored normal of corner 1, which shares the loop but did not move.
  EXPECT_TRUE(s.op.moveVertex(s.db.getVertex(3), vemo_Vector(1, 1, 1)));
  EXPECT_FALSE(loop.isNormalValid());
  EXPECT_FALSE(loop.isTesselationValid());
  EXPECT_FALSE(s.db.getVertex(1).isNormValid());
}

// The operations that change a vertex's neighbourhood clear its normal
// state, also on a copy of a database whose vertices had normals stored;
// clearing the whole database forgets that any had.
TEST(OperationTest, NormalStatesAreClearedAroundChangedVertices) {
  // Each case runs one operation on the square and names the vertex whose stored normal it must
  // clear.
  struct Case {
    const char* name;
    void (*change)(SolidFixture& s, const std::vector<vemo_Half>& inner);
    int32_t vertex;  // whose normal state goes
  };
  const Case cases[] = {
      {"separateEdge", [](SolidFixture& s, const std::vector<vemo_Half>& in) {
         // Splits side 1–2, which ends at vertex 1.
         s.op.separateEdge(in[0].getPE(), true, true, false, false, nullptr);
       }, 1},
      {"makeLoop", [](SolidFixture& s, const std::vector<vemo_Half>& in) {
         s.op.deleteLoop(in[0].getPL());
         // Set again after deleteLoop, so the check after the case measures makeLoop and not
         // deleteLoop.
         s.db.getVertex(3).setNorm(vemo_Vector(0, 0, 1));
         s.op.makeLoop(in[0]);
       }, 3},
      {"separateLoop", [](SolidFixture& s, const std::vector<vemo_Half>& in) {
         // The diagonal from corner 2 to corner 4 ends at vertex 4.
         s.op.separateLoop(in[0], in[3], vemo_Half(), vemo_Half(), false, false);
       }, 4},
  };
  for (const Case& c : cases) {
    for (bool copied : {false, true}) {
      SolidFixture s;
      std::vector<vemo_Half> inner;
      s.polygon(SQUARE, &inner);
      // No vertex normal has been stored yet on a fresh polygon.
      EXPECT_FALSE(s.db.mayHaveNormStates());
      for (int32_t v = 1; v <= 4; ++v) s.db.getVertex(v).setNorm(vemo_Vector(0, 0, 1));
      EXPECT_TRUE(s.db.mayHaveNormStates());
      SolidFixture other;
      // The copy goes into a separate fixture, so its elements are reached through other handles
      // than those in inner.
      if (copied) other.db = s.db;
      SolidFixture& target = copied ? other : s;
      std::vector<vemo_Half> targetInner;
      // Half-edge handles are rebuilt from the target database by ID, because inner's handles
      // refer to s.db.
      for (const vemo_Half& h : inner) targetInner.push_back(target.db.getHalf(h.handleID()));
      ASSERT_TRUE(target.db.getVertex(c.vertex).isNormValid()) << c.name;
      c.change(target, targetInner);
      EXPECT_FALSE(target.db.getVertex(c.vertex).isNormValid()) << c.name << (copied ? " on a copy" : "");
      EXPECT_EQ(auditSolid(target.db), "") << c.name;
    }
  }
  SolidFixture s;
  s.polygon(SQUARE);
  s.db.getVertex(1).setNorm(vemo_Vector(1, 0, 0));
  s.db.clearAll();
  // clearAll also resets the flag that any normal was stored.
  EXPECT_FALSE(s.db.mayHaveNormStates());
}

// ---- refusals: each a named record, and the solid exactly as before

struct RefusalCase {
  const char* name;
  // Runs the failing call on a square (loop 1 on half-edges 1 ... 4 from
  // corners 1 ... 4, the outer cycle free) plus an isolated vertex 5.
  void (*call)(SolidFixture& s, const std::vector<vemo_Half>& inner);
  // method, code and message form the one error record the call must report.
  const char* method;
  int32_t code;
  const char* message;
  // Builds on or damages the square before the snapshot (none: the square as it is).
  void (*prepare)(SolidFixture& s, const std::vector<vemo_Half>& inner) = nullptr;
};

// The square cut along its diagonal from corner 2 to corner 4.
vemo_Edge cutSquare(SolidFixture& s, const std::vector<vemo_Half>& in) {
  return s.op.separateLoop(in[0], in[3], vemo_Half(), vemo_Half(), false, false);
}

// Both sides of the square a loop, and side 1-2 split at a new vertex (ID 6).
void splitSideOfTwoSidedSquare(SolidFixture& s, const std::vector<vemo_Half>& in) {
  s.op.makeLoop(in[0].getPartner());
  s.op.separateEdge(in[0].getPE(), in[0].isLeft(), false, false, false, nullptr);
}

// Each case's arguments are chosen to trip one check. MakeEdge2 and MakeEdge3 take each corner as
// a (previous, next) pair at a vertex; for example, in[3] (4→1) and in[0] (1→2) meet at corner 1.
const RefusalCase REFUSALS[] = {
    {"delete connected vertex",
     [](SolidFixture& s, const std::vector<vemo_Half>&) { EXPECT_FALSE(s.op.DeleteVertex(s.db.getVertex(1))); },
     "DeleteVertex", 1, "Vertex Connection Error."},
    {"MakeEdge1 on a used vertex",
     [](SolidFixture& s, const std::vector<vemo_Half>&) {
       EXPECT_TRUE(s.op.MakeEdge1(s.db.getVertex(1), s.db.getVertex(5)).isNull());
     },
     "MakeEdge1", 1, "Vertex Topology Error."},
    {"MakeEdge1 on one vertex twice",
     [](SolidFixture& s, const std::vector<vemo_Half>&) {
       EXPECT_TRUE(s.op.MakeEdge1(s.db.getVertex(5), s.db.getVertex(5)).isNull());
     },
     "MakeEdge1", 1, "Vertex Topology Error."},
    {"MakeEdge2 onto a used vertex",
     [](SolidFixture& s, const std::vector<vemo_Half>& in) {
       // The second vertex is corner 2, already on edges, whereas the next cases pass isolated
       // vertex 5.
       EXPECT_TRUE(s.op.MakeEdge2(s.db.getVertex(1), s.db.getVertex(2), in[3], in[0], true, false).isNull());
     },
     "MakeEdge2", 1, "Vertex Topology Error."},
    {"MakeEdge2 without halves",
     [](SolidFixture& s, const std::vector<vemo_Half>& in) {
       EXPECT_TRUE(s.op.MakeEdge2(s.db.getVertex(1), s.db.getVertex(5), vemo_Half(), in[0], true, false).isNull());
     },
     "MakeEdge2", 2, "Half Edge Null Pointer Error."},
    {"MakeEdge2 on halves not at u",
     [](SolidFixture& s, const std::vector<vemo_Half>& in) {
       // in[0] (1→2) and in[1] (2→3) do not meet at vertex 1.
       EXPECT_TRUE(s.op.MakeEdge2(s.db.getVertex(1), s.db.getVertex(5), in[0], in[1], true, false).isNull());
     },
     "MakeEdge2", 3, "Half Edge Topology Error."},
    {"MakeEdge2 inside a loop",
     [](SolidFixture& s, const std::vector<vemo_Half>& in) {
       // in[3] and in[0] do meet at vertex 1, but both carry loop 1.
       EXPECT_TRUE(s.op.MakeEdge2(s.db.getVertex(1), s.db.getVertex(5), in[3], in[0], true, false).isNull());
     },
     "MakeEdge2", 4, "Half Edge Has Loop Error."},
    {"MakeEdge3 to an isolated vertex",
     [](SolidFixture& s, const std::vector<vemo_Half>& in) {
       EXPECT_TRUE(s.op.MakeEdge3(s.db.getVertex(1), s.db.getVertex(5), in[3], in[0], in[0], in[1], false, false).isNull());
     },
     "MakeEdge3", 1, "Vertex Topology Error."},
    {"MakeEdge3 without halves",
     [](SolidFixture& s, const std::vector<vemo_Half>& in) {
       EXPECT_TRUE(s.op.MakeEdge3(s.db.getVertex(1), s.db.getVertex(3), in[3], in[0], vemo_Half(), in[2], false, false).isNull());
     },
     "MakeEdge3", 2, "Half Edge Null Pointer Error."},
    {"MakeEdge3 on a wrong corner",
     [](SolidFixture& s, const std::vector<vemo_Half>& in) {
       // The pair for corner 3 should end and start there, but in[0] ends at corner 2; the next
       // case passes the right pair in[1], in[2] inside the loop.
       EXPECT_TRUE(s.op.MakeEdge3(s.db.getVertex(1), s.db.getVertex(3), in[3], in[0], in[0], in[2], false, false).isNull());
     },
     "MakeEdge3", 3, "Half Edge Topology Error."},
    {"MakeEdge3 inside a loop",
     [](SolidFixture& s, const std::vector<vemo_Half>& in) {
       EXPECT_TRUE(s.op.MakeEdge3(s.db.getVertex(1), s.db.getVertex(3), in[3], in[0], in[1], in[2], false, false).isNull());
     },
     "MakeEdge3", 4, "Half Edge Has Loop Error."},
    {"deleteEdge of a loop's edge",
     [](SolidFixture& s, const std::vector<vemo_Half>& in) { EXPECT_FALSE(s.op.deleteEdge(in[0].getPE())); },
     "deleteEdge", 1, "No UndefEdge Error."},
    {"DeleteEdge1 of a loop's edge",
     [](SolidFixture& s, const std::vector<vemo_Half>& in) { EXPECT_FALSE(s.op.DeleteEdge1(in[0].getPE())); },
     "DeleteEdge1", 2, "Edge Topology Error."},
    {"DeleteEdge2 without a dead end",
     [](SolidFixture& s, const std::vector<vemo_Half>& in) { EXPECT_FALSE(s.op.DeleteEdge2(in[0])); },
     "DeleteEdge2", 2, "Edge Topology Error."},
    {"DeleteEdge3 of a loop's edge",
     [](SolidFixture& s, const std::vector<vemo_Half>& in) { EXPECT_FALSE(s.op.DeleteEdge3(in[0].getPE())); },
     "DeleteEdge3", 2, "Edge Topology Error."},
    {"SetLoop on a half with a loop",
     [](SolidFixture& s, const std::vector<vemo_Half>& in) {
       EXPECT_TRUE(s.op.SetLoop(in[0], true, vemo_Loop(), -1).isNull());
     },
     "SetLoop", 1, "Loop Definition Error."},
    {"makeLoop on a half with a loop",
     [](SolidFixture& s, const std::vector<vemo_Half>& in) { EXPECT_TRUE(s.op.makeLoop(in[1]).isNull()); },
     "SetLoop", 1, "Loop Definition Error."},
    {"makeLoop with a taken ID",
     [](SolidFixture& s, const std::vector<vemo_Half>& in) { EXPECT_TRUE(s.op.makeLoop(in[0].getPartner(), 1).isNull()); },
     "makeLoop", 0, "ID Not Available Error."},
    {"separateLoop across loops",
     [](SolidFixture& s, const std::vector<vemo_Half>& in) {
       // in[2]'s partner lies on the free outer cycle, not in loop 1.
       EXPECT_TRUE(s.op.separateLoop(in[0], in[2].getPartner(), vemo_Half(), vemo_Half(), false, false).isNull());
     },
     "separateLoop", 1, "Illegal Loop Error."},
    {"separateLoop to the next half",
     [](SolidFixture& s, const std::vector<vemo_Half>& in) {
       // in[0] ends at corner 2, where in[1] starts, so the new edge would join corner 2 to
       // itself.
       EXPECT_TRUE(s.op.separateLoop(in[0], in[1], vemo_Half(), vemo_Half(), false, false).isNull());
     },
     "separateLoop", 2, "Illegal Connection Error."},
    {"separateLoop with a taken loop ID",
     [](SolidFixture& s, const std::vector<vemo_Half>& in) {
       // The last argument asks for loop ID 1, which the square's loop already holds.
       EXPECT_TRUE(s.op.separateLoop(in[0], in[3], vemo_Half(), vemo_Half(), false, false, -1, -1, -1, 1).isNull());
     },
     "separateLoop", 3, "Set Loop Error."},
    {"separateLoop with a oneH on the wrong side",
     [](SolidFixture& s, const std::vector<vemo_Half>& in) {
       // in[1] (2→3) falls on the kept side (4, 2, 3) yet is passed as the new loop's oneH.
       EXPECT_TRUE(s.op.separateLoop(in[0], in[3], in[1], vemo_Half(), false, false).isNull());
     },
     "separateLoop", 0, "Illegal Element Error."},
    {"uniteLoop with a free side",
     [](SolidFixture& s, const std::vector<vemo_Half>& in) { EXPECT_FALSE(s.op.uniteLoop(in[0].getPE())); },
     "uniteLoop", 1, "No BothDefEdge Error."},
    {"moveVertex of a never used ID",
     [](SolidFixture& s, const std::vector<vemo_Half>&) {
       // A handle to vertex ID 9, which the fixture never created.
       EXPECT_FALSE(s.op.moveVertex(vemo_Vertex(&s.db, 9), vemo_Vector(1, 1, 1)));
     },
     "moveVertex", 0, "Illegal Element Error."},
    {"foreign vertex",
     [](SolidFixture& s, const std::vector<vemo_Half>&) {
       vemo_DataBase other;
       vemo_Vertex a = other.newVertex();
       EXPECT_TRUE(s.op.MakeEdge1(a, s.db.getVertex(5)).isNull());
     },
     "MakeEdge1", 0, "Illegal Element Error."},
    {"foreign half",
     [](SolidFixture& s, const std::vector<vemo_Half>&) {
       SolidFixture other;
       std::vector<vemo_Half> theirs;
       other.polygon(SQUARE, &theirs);
       EXPECT_TRUE(s.op.separateLoop(theirs[0], theirs[3], vemo_Half(), vemo_Half(), false, false).isNull());
     },
     "separateLoop", 0, "Illegal Element Error."},
    {"deleteLoop of a deleted loop",
     [](SolidFixture& s, const std::vector<vemo_Half>&) { EXPECT_FALSE(s.op.deleteLoop(s.db.getLoop(7))); },
     "deleteLoop", 0, "Illegal Element Error."},
    {"makeVertex with a taken ID",
     [](SolidFixture& s, const std::vector<vemo_Half>&) { EXPECT_TRUE(s.op.makeVertex(vemo_Vector(), 2).isNull()); },
     "makeVertex", 0, "ID Not Available Error."},
    // Damaged links: the walk that would fail comes before the first change.
    {"separateLoop over a damaged back link",
     [](SolidFixture& s, const std::vector<vemo_Half>& in) {
       EXPECT_TRUE(s.op.separateLoop(in[0], in[2], vemo_Half(), vemo_Half(), false, false).isNull());
     },
     "separateLoop", 3, "Set Loop Error.",
     [](SolidFixture&, const std::vector<vemo_Half>& in) { vemo_Half(in[3]).setPH(in[1]); }},
    {"separateLoop to a half of another cycle labelled with the loop",
     [](SolidFixture& s, const std::vector<vemo_Half>& in) {
       EXPECT_TRUE(s.op.separateLoop(in[0], in[2].getPartner(), vemo_Half(), vemo_Half(), false, false).isNull());
     },
     "separateLoop", 3, "Set Loop Error.",
     [](SolidFixture& s, const std::vector<vemo_Half>& in) { in[2].getPartner().setPL(s.db.getLoop(1)); }},
    {"uniteLoop over a damaged back link",
     [](SolidFixture& s, const std::vector<vemo_Half>&) { EXPECT_FALSE(s.op.uniteLoop(s.db.getEdge(5))); },
     "uniteLoop", 2, "Half Edge Connection Error.",
     [](SolidFixture& s, const std::vector<vemo_Half>& in) {
       // After the cut, the diagonal is edge 5.
       cutSquare(s, in);
       vemo_Half(in[2]).setPH(in[0]);
     }},
    {"uniteLoop with the kept loop's oneH off its cycle",
     [](SolidFixture& s, const std::vector<vemo_Half>&) { EXPECT_FALSE(s.op.uniteLoop(s.db.getEdge(5))); },
     "uniteLoop", 2, "Half Edge Connection Error.",
     [](SolidFixture& s, const std::vector<vemo_Half>& in) {
       // Points the kept loop's oneH at an outer half-edge.
       cutSquare(s, in).getRH().getPL().setOneH(in[0].getPartner());
     }},
    {"uniteEdge over a damaged back link",
     [](SolidFixture& s, const std::vector<vemo_Half>&) { EXPECT_FALSE(s.op.uniteEdge(s.db.getVertex(6))); },
     "uniteEdge", 1, "Connect Edge Number Error.",
     [](SolidFixture& s, const std::vector<vemo_Half>& in) {
       splitSideOfTwoSidedSquare(s, in);
       // Gives vertex 6's oneH a previous link to in[2], a half-edge that does not end at vertex
       // 6.
       s.db.getVertex(6).getOneH().setPH(in[2]);
     }},
};

TEST(OperationTest, RefusalsReportTheirRecordAndChangeNothing) {
  for (const RefusalCase& c : REFUSALS) {
    SCOPED_TRACE(c.name);
    SolidFixture s;
    std::vector<vemo_Half> inner;
    s.polygon(SQUARE, &inner);
    s.vertex(5, 5);
    // prepare runs before history is on and before the snapshot, so its changes are neither
    // recorded nor compared.
    if (c.prepare) c.prepare(s, inner);
    s.op.setHistoryMode(true);
    // A refusal may add no history record, change no element and must leave both drawing lists as
    // they were.
    const int32_t records = s.op.getHistory().countCommands();
    const vemo_DataBase before(s.db);
    const std::vector<int32_t> edges = s.op.getEdgeList(), loops = s.op.getLoopList();
    ErrorCapture capture;
    c.call(s, inner);
    EXPECT_TRUE(onlyError(capture, "vemo_Operation", c.method, c.code, c.message));
    EXPECT_TRUE(s.db == before);
    EXPECT_EQ(s.op.getEdgeList(), edges);
    EXPECT_EQ(s.op.getLoopList(), loops);
    EXPECT_EQ(s.op.getHistory().countCommands(), records);
  }
}

TEST(OperationTest, UniteEdgeNeedsExactlyTwoEdges) {
  SolidFixture s;
  std::vector<vemo_Half> inner;
  s.polygon(SQUARE, &inner);
  vemo_Vertex tip = s.vertex(-1, -1);
  // Adds an edge from corner 1 to tip in the outer corner at 1, where inner[0]'s partner (2→1)
  // arrives and inner[3]'s partner (1→4) leaves. Corner 1 then has three edges and tip has one.
  ASSERT_FALSE(s.op.MakeEdge2(s.db.getVertex(1), tip, inner[0].getPartner(),
                              inner[3].getPartner(), true, false).isNull());
  const vemo_DataBase before(s.db);
  ErrorCapture capture;
  EXPECT_FALSE(s.op.uniteEdge(s.db.getVertex(1)));
  EXPECT_TRUE(onlyError(capture, "vemo_Operation", "uniteEdge", 1, "Connect Edge Number Error."));
  EXPECT_FALSE(s.op.uniteEdge(tip));
  EXPECT_TRUE(onlyError(capture, "vemo_Operation", "uniteEdge", 1, "Connect Edge Number Error."));
  EXPECT_TRUE(s.db == before);
}

// An undo after new work on top of an undone step goes back to the mark the
// user set last, not to one left in the history by the undone step.
TEST(OperationTest, UndoAfterWorkOnAnUndoneStepStopsAtTheUsersMark) {
  SolidFixture s;
  s.op.setHistoryMode(true);
  s.vertex(1, 0, 0);
  EXPECT_TRUE(s.op.setHistoryMark());
  s.vertex(2, 0, 0);
  EXPECT_TRUE(s.op.setHistoryMark());
  EXPECT_TRUE(s.op.undoHistory());
  EXPECT_EQ(s.db.countVertices(), 1);
  s.vertex(3, 0, 0);
  s.vertex(4, 0, 0);
  EXPECT_TRUE(s.op.setHistoryMark());
  // The first undo dropped command 1, the second vertex. The two new vertices then took commands 1
  // and 2, with the mark on 2. This undo goes back to command 0, past the mark left on the undone
  // command 1.
  EXPECT_TRUE(s.op.undoHistory());
  EXPECT_EQ(s.db.countVertices(), 1);
  EXPECT_EQ(s.op.getHistory().GetComIndex(), 0);
}

TEST(OperationTest, UndoingASplitOfAFreeEdgeJoinsItAgain) {
  SolidFixture s;
  vemo_Vertex a = s.vertex(0, 0), b = s.vertex(2, 0);
  s.op.MakeEdge1(a, b);
  const vemo_DataBase before(s.db);
  s.op.setHistoryMode(true);
  // A null position splits at the midpoint, making vertex 3 at (1,0,0).
  ASSERT_FALSE(s.op.separateEdge(s.db.getEdge(1), false, true, false, false, nullptr).isNull());
  EXPECT_TRUE(s.op.undoHistory());
  EXPECT_TRUE(s.db == before);
  EXPECT_EQ(auditSolid(s.db), "");
  EXPECT_TRUE(s.op.redoHistory());
  EXPECT_EQ(s.db.countVertices(), 3);
  EXPECT_EQ(s.db.getVertex(3).getPos(), vemo_Vector(1, 0, 0));
  EXPECT_EQ(auditSolid(s.db), "");
}

TEST(OperationTest, DeleteLoopChecksTheWholeCycleBeforeItChangesAnything) {
  SolidFixture s;
  std::vector<vemo_Half> inner;
  vemo_Loop loop = s.polygon(SQUARE, &inner);
  inner[2].setPL(vemo_Loop());  // damaged by hand
  ErrorCapture capture;
  EXPECT_FALSE(s.op.deleteLoop(loop));
  // Code 1: a half-edge of the cycle lacks the loop, and the first two half-edges still carry it,
  // so nothing was changed.
  EXPECT_TRUE(onlyError(capture, "vemo_Operation", "deleteLoop", 1, "Parent Loop Error."));
  EXPECT_EQ(inner[0].getPL(), loop);
  EXPECT_EQ(inner[1].getPL(), loop);
  inner[2].setPL(loop);
  // The loop's oneH now lies on the outer cycle, which gives code 2.
  loop.setOneH(inner[0].getPartner());
  EXPECT_FALSE(s.op.deleteLoop(loop));
  EXPECT_TRUE(onlyError(capture, "vemo_Operation", "deleteLoop", 2, "Parent Loop Error."));
  EXPECT_TRUE(loop.isAlive());
}

TEST(OperationTest, WithoutADatabaseEverythingAnswersNothing) {
  vemo_Operation op;
  ErrorCapture capture;
  // With no database, each call answers null, false or -1 and reports no error;
  // isVertexListCurrent answers true.
  EXPECT_TRUE(op.makeVertex(vemo_Vector()).isNull());
  EXPECT_FALSE(op.negateBody());
  EXPECT_FALSE(op.undoHistory());
  EXPECT_EQ(op.countVertices(), -1);
  EXPECT_FALSE(op.Check());
  EXPECT_TRUE(op.isVertexListCurrent());
  EXPECT_TRUE(noErrors(capture));
}

}  // namespace
