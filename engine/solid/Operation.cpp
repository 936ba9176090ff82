/*
 * Basic topology operations on a half-edge solid: making, deleting and moving vertices, making and
 * deleting edges, labelling and removing loops, splitting and joining loops and edges, and turning
 * the whole body inside out. Each public operation first checks the database, the elements it is
 * given, their topology and any requested IDs, and reports a failure through reportError. On
 * success it calls record with the oneH links it overwrote and a record of its arguments.
 * undoHistory and redoHistory step through that history, calling revert and rerun. Those two reuse
 * the same operations with recording switched off, passing the recorded IDs so that later commands
 * still find their elements.
 */
#include "engine/solid/Operation.h"

#include "engine/diag/ErrorQueue.h"
#include "engine/solid/HalfCycle.h"

namespace {
const char* const CLASS_NAME = "vemo_Operation";
const char* const ILLEGAL_ELEMENT = "Illegal Element Error.";
const char* const ID_NOT_AVAILABLE = "ID Not Available Error.";

// Failures are reported under the class name with the calling method's name. Code 0 usually means
// a missing element or an unavailable ID; higher codes point to the check that failed within that
// method.
void fail(const char* method, int32_t code, const char* message) {
  reportError(CLASS_NAME, method, code, message);
}

// -1 asks for a fresh ID, which is always accepted; any other value must be one that
// vemo_IDAdmin::canClaimID allows.
bool idFree(const vemo_IDAdmin& ids, int32_t id) { return id == -1 || ids.canClaimID(id); }

// Two requested half-edge IDs: each free, and not the same one twice.
bool halfIDsFree(const vemo_IDAdmin& ids, int32_t a, int32_t b) {
  // Two -1 requests may coincide because each draws its own fresh ID. Two explicit requests for
  // the same ID are refused.
  return idFree(ids, a) && idFree(ids, b) && (a == -1 || a != b);
}

// Copies the vertex's three stored coordinates into a vector; storePosition below writes them back
// in the same x, y, z order.
vemo_Vector position(const vemo_VertexData& v) { return vemo_Vector(v.pos[0], v.pos[1], v.pos[2]); }

void storePosition(vemo_VertexData& v, const vemo_Vector& p) {
  v.pos[0] = p.x;
  v.pos[1] = p.y;
  v.pos[2] = p.z;
}

// The command whose run undoes a make or delete (or the body's negation); 0
// for the commands that need an undo of their own.
int32_t inverseCommand(int32_t commandID) {
  // Only commands that share one record type with their opposite appear here. For example, a
  // DELETE_EDGE2 record carries the corner and half IDs that MAKE_EDGE2 needs to rebuild the edge.
  switch (commandID) {
    case HISTORY_MAKE_VERTEX: return HISTORY_DELETE_VERTEX;
    case HISTORY_DELETE_VERTEX: return HISTORY_MAKE_VERTEX;
    case HISTORY_MAKE_EDGE1: return HISTORY_DELETE_EDGE1;
    case HISTORY_MAKE_EDGE2: return HISTORY_DELETE_EDGE2;
    case HISTORY_MAKE_EDGE3: return HISTORY_DELETE_EDGE3;
    case HISTORY_DELETE_EDGE1: return HISTORY_MAKE_EDGE1;
    case HISTORY_DELETE_EDGE2: return HISTORY_MAKE_EDGE2;
    case HISTORY_DELETE_EDGE3: return HISTORY_MAKE_EDGE3;
    case HISTORY_MAKE_LOOP: return HISTORY_DELETE_LOOP;
    case HISTORY_DELETE_LOOP: return HISTORY_MAKE_LOOP;
    // Applying negateBody twice gives each half-edge the partner of its partner's partner-derived
    // links, which are its original links, so the negation is its own inverse.
    case HISTORY_NEGATE_BODY: return HISTORY_NEGATE_BODY;
    // Moves, separates and unites return 0 here. revert handles them in cases of its own, and a 0
    // makes the default branch fail.
    default: return 0;
  }
}
}  // namespace

vemo_Operation::~vemo_Operation() = default;

// All three IDs are checked together before makeEdgePair claims any of them, so an edge is never
// left half-allocated. A refusal is reported as code 0 under the caller's method name.
bool vemo_Operation::edgeIDsFree(const char* method, int32_t edgeID, int32_t halfID1,
                                 int32_t halfID2) {
  if (idFree(db_->getEdgeIDs(), edgeID) && halfIDsFree(db_->getHalfIDs(), halfID1, halfID2))
    return true;
  fail(method, 0, ID_NOT_AVAILABLE);
  return false;
}

// The edge ID is claimed first, then p's and then q's, each drawn fresh for -1 or claimed as
// given. This does no checking of its own, so edgeIDsFree must have passed. The half records are
// left for the caller to fill.
int32_t vemo_Operation::makeEdgePair(int32_t edgeID, int32_t halfID1, int32_t halfID2, int32_t& p,
                                     int32_t& q) {
  const int32_t e = edgeID == -1 ? newEdgeID() : newEdgeWithID(edgeID).handleID();
  p = halfID1 == -1 ? db_->newHalfID() : newHalfWithID(halfID1).handleID();
  q = halfID2 == -1 ? db_->newHalfID() : newHalfWithID(halfID2).handleID();
  return e;
}

// ---- helpers on raw records

namespace {
// Relies on h being one of its edge's two halves: if it is not the left one, the left one is
// returned.
int32_t partnerOf(const vemo_DataBase& db, int32_t h) {
  const vemo_EdgeData& e = db.edgeData(db.halfData(h).pE);
  return e.lH == h ? e.rH : e.lH;
}

// The cycle through h closes, each of its half-edges is its successor's
// predecessor and carries h's loop, and member (unless 0) lies on it: what an
// operation that relinks or relabels the cycle checks before it changes anything.
bool cycleIsSound(const vemo_DataBase& db, int32_t h, int32_t member) {
  const int32_t loop = db.halfData(h).pL;
  // A member of 0 asks for no particular half-edge on the cycle.
  bool metMember = member == 0;
  vemo_HalfCycle cycle(db, h);
  for (int32_t c : cycle) {
    const vemo_HalfData& cd = db.halfData(c);
    // A wrong loop label, a missing successor, or a successor whose predecessor link points
    // elsewhere each stop the check at once.
    if (cd.pL != loop || cd.nH == 0 || db.halfData(cd.nH).pH != c) return false;
    metMember = metMember || c == member;
  }
  // closed() is false when the walk did not return to h, which also catches cycles that run into a
  // separate ring.
  return cycle.closed() && metMember;
}
}  // namespace

// Counts the half-edges leaving v by turning around it. A loop edge at v is counted twice, which
// uniteEdge relies on.
int32_t vemo_Operation::countVertexEdges(const vemo_Vertex& v) const {
  if (!db_ || !db_->existVertex(v)) return 0;
  return vemo_HalfCycle(*db_, db_->vertexData(v.handleID()).oneH, vemo_HalfCycle::AROUND_VERTEX)
      .count();
}

void vemo_Operation::clearLoopVertexNormals(int32_t loop) {
  // When the database says no normal states can exist, the walk over the loop is skipped entirely.
  if (!db_->mayHaveNormStates()) return;
  for (int32_t c : vemo_HalfCycle(*db_, db_->loopData(loop).oneH))
    clearNormalState(*db_, db_->halfData(c).v);
}

// Marks every loop around v changed and clears the normals of their vertices.
void vemo_Operation::touchLoopsAround(int32_t v) {
  for (int32_t o : vemo_HalfCycle(*db_, db_->vertexData(v).oneH, vemo_HalfCycle::AROUND_VERTEX)) {
    const int32_t loop = db_->halfData(o).pL;
    // Half-edges around v that bound no face carry loop 0 and are skipped.
    if (loop) {
      markLoopChanged(db_->loopData(loop));
      clearLoopVertexNormals(loop);
    }
  }
}

// ---- vertices

vemo_Vertex vemo_Operation::makeVertex(const vemo_Vector& pos, int32_t vertexID) {
  // Without a database this returns a null handle and reports nothing, as every operation here
  // does.
  if (!db_) return vemo_Vertex();
  if (!idFree(db_->getVertexIDs(), vertexID)) {
    fail("makeVertex", 0, ID_NOT_AVAILABLE);
    return vemo_Vertex();
  }
  // -1 draws a fresh ID. Otherwise the ID just checked is claimed, which is how rerun rebuilds a
  // vertex under its former ID.
  const int32_t v = vertexID == -1 ? newVertexID() : newVertexWithID(vertexID).handleID();
  storePosition(db_->vertexData(v), pos);
  // A new vertex overwrites no oneH, so no links are recorded.
  record(HISTORY_MAKE_VERTEX, {}, vemo_VertexRecord{v, pos});
  return vemo_Vertex(db_, v);
}

bool vemo_Operation::DeleteVertex(const vemo_Vertex& v) {
  if (!db_) return false;
  if (!db_->existVertex(v)) {
    fail("DeleteVertex", 0, ILLEGAL_ELEMENT);
    return false;
  }
  const vemo_VertexData& d = db_->vertexData(v.handleID());
  // Only an isolated vertex (oneH 0) may be deleted; edges must be removed first.
  if (d.oneH != 0) {
    fail("DeleteVertex", 1, "Vertex Connection Error.");
    return false;
  }
  // The position is kept in the record so that undoing the delete, which runs MAKE_VERTEX, puts
  // the vertex back where it was.
  const vemo_Vector pos = position(d);
  dropVertex(v);
  record(HISTORY_DELETE_VERTEX, {}, vemo_VertexRecord{v.handleID(), pos});
  return true;
}

bool vemo_Operation::moveVertex(const vemo_Vertex& v, const vemo_Vector& pos) {
  if (!db_) return false;
  if (!db_->existVertex(v)) {
    fail("moveVertex", 0, ILLEGAL_ELEMENT);
    return false;
  }
  vemo_VertexData& d = db_->vertexData(v.handleID());
  const vemo_Vector old = position(d);
  storePosition(d, pos);
  // Moving a vertex reshapes every face around it, so those loops are marked changed and their
  // vertex normals are cleared.
  touchLoopsAround(v.handleID());
  // Both positions are stored: revert moves back to the old one and rerun moves again to the new
  // one.
  record(HISTORY_MOVE_VERTEX, {}, vemo_MoveVertexRecord{v.handleID(), old, pos});
  return true;
}

// ---- edges

vemo_Edge vemo_Operation::MakeEdge1(const vemo_Vertex& u, const vemo_Vertex& w, int32_t edgeID,
                                    int32_t halfID1, int32_t halfID2) {
  if (!db_) return vemo_Edge();
  if (!db_->existVertex(u) || !db_->existVertex(w)) {
    fail("MakeEdge1", 0, ILLEGAL_ELEMENT);
    return vemo_Edge();
  }
  const int32_t ui = u.handleID(), wi = w.handleID();
  // Both ends must be isolated and distinct; the new edge forms a component of its own.
  if (db_->vertexData(ui).oneH || db_->vertexData(wi).oneH || ui == wi) {
    fail("MakeEdge1", 1, "Vertex Topology Error.");
    return vemo_Edge();
  }
  if (!edgeIDsFree("MakeEdge1", edgeID, halfID1, halfID2)) return vemo_Edge();
  int32_t p = 0, q = 0;
  const int32_t ei = makeEdgePair(edgeID, halfID1, halfID2, p, q);
  // Fields run v, nH, pH, pE, pL. p and q are each other's successor and predecessor, forming a
  // two-half cycle with no loop.
  db_->halfData(p) = vemo_HalfData{ui, q, q, ei, 0};
  db_->halfData(q) = vemo_HalfData{wi, p, p, ei, 0};
  db_->edgeData(ei).lH = p;
  db_->edgeData(ei).rH = q;
  db_->vertexData(ui).oneH = p;
  db_->vertexData(wi).oneH = q;
  // Both vertices had oneH 0 before, so there is nothing to restore and no links are recorded.
  record(HISTORY_MAKE_EDGE1, {}, vemo_Edge1Record{ui, wi, ei, p, q});
  return vemo_Edge(db_, ei);
}

namespace {
// hNext follows hPrev and starts at v.
bool consecutiveAt(const vemo_DataBase& db, int32_t hPrev, int32_t hNext, int32_t v) {
  return db.halfData(hPrev).nH == hNext && db.halfData(hNext).pH == hPrev &&
         db.halfData(hNext).v == v;
}
}  // namespace

vemo_Edge vemo_Operation::MakeEdge2(const vemo_Vertex& u, const vemo_Vertex& w,
                                    const vemo_Half& hPrev, const vemo_Half& hNext, bool swapSides,
                                    bool setOneH, int32_t edgeID, int32_t halfID1,
                                    int32_t halfID2) {
  if (!db_) return vemo_Edge();
  if (!db_->existVertex(u) || !db_->existVertex(w)) {
    fail("MakeEdge2", 0, ILLEGAL_ELEMENT);
    return vemo_Edge();
  }
  const int32_t ui = u.handleID(), wi = w.handleID();
  // u must already be connected and w must be isolated; w becomes a dead end hanging off u.
  if (!db_->vertexData(ui).oneH || db_->vertexData(wi).oneH) {
    fail("MakeEdge2", 1, "Vertex Topology Error.");
    return vemo_Edge();
  }
  if (!db_->existHalf(hPrev) || !db_->existHalf(hNext)) {
    fail("MakeEdge2", 2, "Half Edge Null Pointer Error.");
    return vemo_Edge();
  }
  const int32_t hp = hPrev.handleID(), hn = hNext.handleID();
  // hn must follow hp and leave u: that corner is where the new edge is inserted.
  if (!consecutiveAt(*db_, hp, hn, ui)) {
    fail("MakeEdge2", 3, "Half Edge Topology Error.");
    return vemo_Edge();
  }
  if (db_->halfData(hp).pL || db_->halfData(hn).pL) {
    fail("MakeEdge2", 4, "Half Edge Has Loop Error.");
    return vemo_Edge();
  }
  if (!edgeIDsFree("MakeEdge2", edgeID, halfID1, halfID2)) return vemo_Edge();
  const int32_t uOneH = db_->vertexData(ui).oneH;
  int32_t p = 0, q = 0;
  const int32_t ei = makeEdgePair(edgeID, halfID1, halfID2, p, q);
  // The cycle hp → hn becomes hp → p → q → hn. p runs from u to w, and q turns back at w into hn.
  db_->halfData(p) = vemo_HalfData{ui, q, hp, ei, 0};
  db_->halfData(q) = vemo_HalfData{wi, hn, p, ei, 0};
  db_->halfData(hp).nH = p;
  db_->halfData(hn).pH = q;
  // By default w's half q is the left side; swapSides makes p the left side. DeleteEdge2 reads the
  // flag back from lH.
  db_->edgeData(ei).lH = swapSides ? p : q;
  db_->edgeData(ei).rH = swapSides ? q : p;
  db_->vertexData(wi).oneH = q;
  if (setOneH) db_->vertexData(ui).oneH = p;
  // Only u's oneH is recorded, because setOneH may overwrite it. w's oneH was 0 and is cleared
  // again when the edge is deleted.
  record(HISTORY_MAKE_EDGE2, {{ELEMENT_VERTEX, ui, uOneH}},
         vemo_Edge2Record{ui, wi, hp, hn, ei, p, q, swapSides, setOneH});
  return vemo_Edge(db_, ei);
}

vemo_Edge vemo_Operation::MakeEdge3(const vemo_Vertex& u, const vemo_Vertex& w,
                                    const vemo_Half& h1Prev, const vemo_Half& h1Next,
                                    const vemo_Half& h2Prev, const vemo_Half& h2Next,
                                    bool setOneH1, bool setOneH2, int32_t edgeID, int32_t halfID1,
                                    int32_t halfID2) {
  if (!db_) return vemo_Edge();
  if (!db_->existVertex(u) || !db_->existVertex(w)) {
    fail("MakeEdge3", 0, ILLEGAL_ELEMENT);
    return vemo_Edge();
  }
  const int32_t ui = u.handleID(), wi = w.handleID();
  if (!db_->vertexData(ui).oneH || !db_->vertexData(wi).oneH) {
    fail("MakeEdge3", 1, "Vertex Topology Error.");
    return vemo_Edge();
  }
  if (!db_->existHalf(h1Prev) || !db_->existHalf(h1Next) || !db_->existHalf(h2Prev) ||
      !db_->existHalf(h2Next)) {
    fail("MakeEdge3", 2, "Half Edge Null Pointer Error.");
    return vemo_Edge();
  }
  const int32_t a = h1Prev.handleID(), b = h1Next.handleID();
  const int32_t c = h2Prev.handleID(), d = h2Next.handleID();
  // The same corner twice would give both new half-edges one predecessor.
  if (!consecutiveAt(*db_, a, b, ui) || !consecutiveAt(*db_, c, d, wi) || a == c) {
    fail("MakeEdge3", 3, "Half Edge Topology Error.");
    return vemo_Edge();
  }
  if (db_->halfData(a).pL || db_->halfData(b).pL || db_->halfData(c).pL || db_->halfData(d).pL) {
    fail("MakeEdge3", 4, "Half Edge Has Loop Error.");
    return vemo_Edge();
  }
  if (!edgeIDsFree("MakeEdge3", edgeID, halfID1, halfID2)) return vemo_Edge();
  // Both former oneHs are recorded because setOneH1 and setOneH2 may overwrite either of them.
  const int32_t uOneH = db_->vertexData(ui).oneH, wOneH = db_->vertexData(wi).oneH;
  int32_t p = 0, q = 0;
  const int32_t ei = makeEdgePair(edgeID, halfID1, halfID2, p, q);
  // p runs u → w between a and d, and q runs w → u between c and b. So the corners a → b and c → d
  // become a → p → d and c → q → b.
  db_->halfData(p) = vemo_HalfData{ui, d, a, ei, 0};
  db_->halfData(q) = vemo_HalfData{wi, b, c, ei, 0};
  db_->halfData(a).nH = p;
  db_->halfData(d).pH = p;
  db_->halfData(c).nH = q;
  db_->halfData(b).pH = q;
  db_->edgeData(ei).lH = p;
  db_->edgeData(ei).rH = q;
  if (setOneH1) db_->vertexData(ui).oneH = p;
  if (setOneH2) db_->vertexData(wi).oneH = q;
  record(HISTORY_MAKE_EDGE3, {{ELEMENT_VERTEX, ui, uOneH}, {ELEMENT_VERTEX, wi, wOneH}},
         vemo_Edge3Record{ui, wi, a, b, c, d, ei, p, q, setOneH1, setOneH2});
  return vemo_Edge(db_, ei);
}

bool vemo_Operation::DeleteEdge1(const vemo_Edge& e) {
  if (!db_) return false;
  if (!db_->existEdge(e)) {
    fail("DeleteEdge1", 0, ILLEGAL_ELEMENT);
    return false;
  }
  const int32_t ei = e.handleID();
  const int32_t l = db_->edgeData(ei).lH, r = db_->edgeData(ei).rH;
  const vemo_HalfData &ld = db_->halfData(l), &rd = db_->halfData(r);
  // Only a free segment: the two halves form a cycle of their own with no loop.
  if (rd.nH != l || rd.pH != l || ld.pL || rd.pL) {
    fail("DeleteEdge1", 2, "Edge Topology Error.");
    return false;
  }
  // The vertex IDs are read before the halves are dropped; they are needed for the record.
  const int32_t u = ld.v, w = rd.v;
  db_->vertexData(u).oneH = 0;
  db_->vertexData(w).oneH = 0;
  // If dropping fails, the vertices have already been cleared to oneH 0 when the error is
  // reported.
  if (!dropEdge(e) || !db_->dropHalf(db_->getHalf(l)) || !db_->dropHalf(db_->getHalf(r))) {
    fail("DeleteEdge1", 1, "DataBase Error.");
    return false;
  }
  // Same record type as MAKE_EDGE1 with the same IDs, so undoing the delete rebuilds this very
  // edge.
  record(HISTORY_DELETE_EDGE1, {}, vemo_Edge1Record{u, w, ei, l, r});
  return true;
}

// p runs from u to the dead end w, and q runs back. The cycle pred → p → q → succ becomes pred →
// succ, and succ leaves u because it followed q, which ends at u.
void vemo_Operation::unlinkEdge2(int32_t p) {
  const int32_t q = partnerOf(*db_, p);
  const int32_t pred = db_->halfData(p).pH, succ = db_->halfData(q).nH;
  const int32_t u = db_->halfData(p).v, w = db_->halfData(q).v;
  db_->halfData(pred).nH = succ;
  db_->halfData(succ).pH = pred;
  db_->vertexData(w).oneH = 0;
  // u keeps its oneH unless that was p, which is replaced by succ, another half leaving u.
  if (db_->vertexData(u).oneH == p) db_->vertexData(u).oneH = succ;
}

bool vemo_Operation::DeleteEdge2(const vemo_Half& p) {
  if (!db_) return false;
  if (!db_->existHalf(p)) {
    fail("DeleteEdge2", 0, ILLEGAL_ELEMENT);
    return false;
  }
  const int32_t pi = p.handleID();
  const int32_t q = partnerOf(*db_, pi);
  const vemo_HalfData &pd = db_->halfData(pi), &qd = db_->halfData(q);
  // The partner's vertex must be a dead end and p's must not.
  if (pd.nH != q || qd.nH == pi || pd.pL || qd.pL) {
    fail("DeleteEdge2", 2, "Edge Topology Error.");
    return false;
  }
  const int32_t ei = pd.pE, u = pd.v, w = qd.v, pred = pd.pH, succ = qd.nH;
  // True when p was the left side, which is exactly when MakeEdge2 had to be given swapSides.
  const bool swapSides = db_->edgeData(ei).lH == pi;
  // Recorded so that remaking the edge sets u's oneH back to p only if it was p before.
  const bool setOneH = db_->vertexData(u).oneH == pi;
  unlinkEdge2(pi);
  if (!dropEdge(db_->getEdge(ei)) || !db_->dropHalf(p) || !db_->dropHalf(db_->getHalf(q))) {
    fail("DeleteEdge2", 1, "DataBase Error.");
    return false;
  }
  // pred and succ are the corner MakeEdge2 needs to reinsert the edge where it was. uHalf is p,
  // which rerun passes back to DeleteEdge2.
  record(HISTORY_DELETE_EDGE2, {}, vemo_Edge2Record{u, w, pred, succ, ei, pi, q, swapSides, setOneH});
  return true;
}

// Bypasses l and r on both sides: ld.pH → l → ld.nH and rd.pH → r → rd.nH become ld.pH → rd.nH and
// rd.pH → ld.nH.
void vemo_Operation::unlinkEdge3(int32_t e) {
  const int32_t l = db_->edgeData(e).lH, r = db_->edgeData(e).rH;
  // Copies, because neighbours' records are rewritten while these links are still read.
  const vemo_HalfData ld = db_->halfData(l), rd = db_->halfData(r);
  db_->halfData(ld.pH).nH = rd.nH;
  db_->halfData(rd.nH).pH = ld.pH;
  db_->halfData(rd.pH).nH = ld.nH;
  db_->halfData(ld.nH).pH = rd.pH;
  // rd.nH leaves ld.v because r ended there, so it can stand in as the vertex's oneH. Likewise
  // ld.nH stands in for rd.v.
  if (db_->vertexData(ld.v).oneH == l) db_->vertexData(ld.v).oneH = rd.nH;
  if (db_->vertexData(rd.v).oneH == r) db_->vertexData(rd.v).oneH = ld.nH;
}

bool vemo_Operation::DeleteEdge3(const vemo_Edge& e) {
  if (!db_) return false;
  if (!db_->existEdge(e)) {
    fail("DeleteEdge3", 0, ILLEGAL_ELEMENT);
    return false;
  }
  const int32_t ei = e.handleID();
  const int32_t l = db_->edgeData(ei).lH, r = db_->edgeData(ei).rH;
  // Copies rather than references: the record below reads them after both halves have been
  // dropped.
  const vemo_HalfData ld = db_->halfData(l), rd = db_->halfData(r);
  // Neither end may be a dead end (that is DeleteEdge1 or 2).
  if (ld.nH == r || ld.nH == l || rd.nH == l || rd.nH == r || ld.pL || rd.pL) {
    fail("DeleteEdge3", 2, "Edge Topology Error.");
    return false;
  }
  // These flags make MakeEdge3 restore each end's oneH only where it was one of the removed
  // halves.
  const bool setOneH1 = db_->vertexData(ld.v).oneH == l;
  const bool setOneH2 = db_->vertexData(rd.v).oneH == r;
  unlinkEdge3(ei);
  if (!dropEdge(e) || !db_->dropHalf(db_->getHalf(l)) || !db_->dropHalf(db_->getHalf(r))) {
    fail("DeleteEdge3", 1, "DataBase Error.");
    return false;
  }
  // Reading this as MakeEdge3's corners: a = ld.pH and b = rd.nH meet at u, c = rd.pH and d =
  // ld.nH meet at w. Remaking then gives the edge back its halves l and r at the same places.
  record(HISTORY_DELETE_EDGE3, {},
         vemo_Edge3Record{ld.v, rd.v, ld.pH, rd.nH, rd.pH, ld.nH, ei, l, r, setOneH1, setOneH2});
  return true;
}

// Dispatches to the delete that matches the edge's shape, once the edge has passed the state check
// below.
bool vemo_Operation::deleteEdge(const vemo_Edge& e) {
  if (!db_) return false;
  // Only an edge whose getState() is 1 is accepted; any other state reports code 1.
  if (!db_->existEdge(e) || e.getState() != 1) {
    fail("deleteEdge", 1, "No UndefEdge Error.");
    return false;
  }
  const int32_t l = db_->edgeData(e.handleID()).lH, r = db_->edgeData(e.handleID()).rH;
  const vemo_HalfData &ld = db_->halfData(l), &rd = db_->halfData(r);
  // The two halves only reach each other, so this is a free segment.
  if (rd.nH == l && rd.pH == l) return DeleteEdge1(e);
  // l runs into r, so l's end vertex is a dead end and DeleteEdge2 removes from l's side.
  if (ld.nH == r) return DeleteEdge2(db_->getHalf(l));
  // Mirror case: r runs into l, so the dead end is l's start vertex.
  if (rd.nH == l) return DeleteEdge2(db_->getHalf(r));
  return DeleteEdge3(e);
}

// ---- loops

int32_t vemo_Operation::setLoopWalk(int32_t h, bool requireFree, int32_t loop, int32_t loopID,
                                    bool clearNormals) {
  // A new loop is made when a free cycle is required or no loop is given. Otherwise the given loop
  // is stamped onto the cycle, replacing whatever labels it had.
  const bool made = requireFree || loop == 0;
  if (made) {
    loop = loopID == -1 ? newLoopID() : newLoopWithID(loopID).handleID();
    if (loop <= 0) return 0;
    // New loops drop the tesselate flag while the mode is off.
    if (!tesselateMode_) db_->loopData(loop).flags &= ~LOOP_TESSELATE_MODE;
  }
  // scratch_ collects each relabelled half with its former loop, so that a failed walk can restore
  // every label.
  scratch_.clear();
  // The walk goes forward from h; the cycle's last half-edge (h's predecessor)
  // is fetched meanwhile, so on a triangle the two far records load together.
  __builtin_prefetch(&db_->halfData(db_->halfData(h).pH));
  // Code 2 is a half already in a loop when a free cycle was asked for, code 3 a broken link, and
  // -1 a cycle that does not return to h. Only 2 and 3 are reported.
  int32_t code = 0;  // 0 success, -1 silent failure
  // h itself is labelled last, once the rest of its cycle has been walked.
  vemo_HalfCycle cycle(*db_, h);
  for (int32_t c : cycle) {
    // Skipping h here means h is untouched if the walk fails, so it never needs restoring.
    if (c == h) continue;
    vemo_HalfData& cd = db_->halfData(c);
    if (requireFree && cd.pL) {
      code = 2;
      break;
    }
    // A walk that meets its own loop again has gone around a cycle that does
    // not come back to h.
    if (made && cd.pL == loop) {
      code = -1;
      break;
    }
    scratch_.emplace_back(c, cd.pL);
    cd.pL = loop;
    if (clearNormals) clearNormalState(*db_, cd.v);
    const int32_t next = cd.nH;
    // Each successor must point back to its predecessor, or the cycle is not well formed (code 3).
    if (next == 0 || db_->halfData(next).pH != c) {
      code = 3;
      break;
    }
  }
  // Without a successor h has no cycle; a walk that ran out of steps has gone
  // around one that does not come back to h.
  if (code == 0 && !cycle.closed()) code = db_->halfData(h).nH == 0 ? 3 : -1;
  if (code != 0) {
    // Every label changed so far is put back, and a loop made here is dropped again. A loop passed
    // in by the caller is kept.
    for (const auto& former : scratch_) db_->halfData(former.first).pL = former.second;
    if (made) dropLoop(loop);
    if (code == 2) fail("SetLoop", 2, "Loop Definition Error.");
    if (code == 3) fail("SetLoop", 3, "Half Edge Connection Error.");
    return 0;
  }
  // h is labelled only after the rest of its cycle proved sound, and it becomes the loop's oneH.
  db_->halfData(h).pL = loop;
  if (clearNormals) clearNormalState(*db_, db_->halfData(h).v);
  vemo_LoopData& ld = db_->loopData(loop);
  ld.oneH = h;
  markLoopChanged(ld);
  return loop;
}

vemo_Loop vemo_Operation::SetLoop(const vemo_Half& h, bool requireFree, const vemo_Loop& loop,
                                  int32_t loopID) {
  // The public form never clears normals; makeLoop asks for that through setLoop.
  const int32_t set = setLoop(h, requireFree, loop, loopID, false);
  return set ? vemo_Loop(db_, set) : vemo_Loop();
}

int32_t vemo_Operation::setLoop(const vemo_Half& h, bool requireFree, const vemo_Loop& loop, int32_t loopID,
                                bool clearNormals) {
  if (!db_) return 0;
  if (!db_->existHalf(h) || (!loop.isNull() && !db_->existLoop(loop))) {
    fail("SetLoop", 0, ILLEGAL_ELEMENT);
    return 0;
  }
  // h's own label is checked here because the walk skips h; the rest of the cycle is checked
  // during the walk (code 2).
  if (requireFree && db_->halfData(h.handleID()).pL) {
    fail("SetLoop", 1, "Loop Definition Error.");
    return 0;
  }
  // The requested loop ID matters only when a loop will actually be made.
  if ((requireFree || loop.isNull()) && !idFree(db_->getLoopIDs(), loopID)) {
    fail("SetLoop", 0, ID_NOT_AVAILABLE);
    return 0;
  }
  return setLoopWalk(h.handleID(), requireFree, loop.isNull() ? 0 : loop.handleID(), loopID,
                     clearNormals);
}

vemo_Loop vemo_Operation::makeLoop(const vemo_Half& h, int32_t loopID) {
  if (!db_) return vemo_Loop();
  if (!db_->existHalf(h)) {
    fail("makeLoop", 0, ILLEGAL_ELEMENT);
    return vemo_Loop();
  }
  // Checked here as well so that an unavailable ID is reported under makeLoop rather than SetLoop.
  if (!idFree(db_->getLoopIDs(), loopID)) {
    fail("makeLoop", 0, ID_NOT_AVAILABLE);
    return vemo_Loop();
  }
  // Always requires a fully free cycle and a new loop, and clears the normals of its vertices.
  const int32_t loop = setLoop(h, true, vemo_Loop(), loopID, true);
  if (!loop) return vemo_Loop();
  // The half is recorded so that DELETE_LOOP and a later remake can find the same cycle and reuse
  // the loop ID.
  record(HISTORY_MAKE_LOOP, {}, vemo_LoopRecord{loop, h.handleID()});
  return vemo_Loop(db_, loop);
}

bool vemo_Operation::deleteLoop(const vemo_Loop& loop) {
  if (!db_) return false;
  if (!db_->existLoop(loop)) {
    fail("deleteLoop", 0, ILLEGAL_ELEMENT);
    return false;
  }
  const int32_t li = loop.handleID();
  const int32_t first = db_->loopData(li).oneH;
  // Check the whole cycle before anything changes.
  vemo_HalfCycle cycle(*db_, first);
  // Every half on the cycle from the loop's oneH must carry this loop. Code 2 means the oneH
  // itself does not, and code 1 means a later half does not.
  for (int32_t c : cycle) {
    if (db_->halfData(c).pL != li) {
      fail("deleteLoop", c == first ? 2 : 1, "Parent Loop Error.");
      return false;
    }
  }
  if (!cycle.closed()) {
    fail("deleteLoop", 1, "Parent Loop Error.");
    return false;
  }
  // Must run while the loop record still exists, since it walks from the loop's oneH.
  clearLoopVertexNormals(li);
  for (int32_t c : vemo_HalfCycle(*db_, first)) db_->halfData(c).pL = 0;
  if (!dropLoop(loop)) {
    fail("deleteLoop", 3, "Delete Loop Error.");
    return false;
  }
  // first is recorded so that undoing the delete, which runs MAKE_LOOP, relabels the same cycle
  // under the same loop ID.
  record(HISTORY_DELETE_LOOP, {}, vemo_LoopRecord{li, first});
  return true;
}

namespace {
// h lies on the path from 'from' to 'to' along nH (both included).
bool onPath(const vemo_DataBase& db, int32_t from, int32_t to, int32_t h) {
  // Stops at 'to'. For example, on a cycle A → B → C → D, onPath(A, C, D) is false while onPath(A,
  // C, B) is true.
  for (int32_t c : vemo_HalfCycle(db, from)) {
    if (c == h) return true;
    if (c == to) return false;
  }
  return false;
}
}  // namespace

vemo_Edge vemo_Operation::separateLoop(const vemo_Half& h1, const vemo_Half& h2,
                                       const vemo_Half& newLoopOneH, const vemo_Half& oldLoopOneH,
                                       bool setOneH1, bool setOneH2, int32_t edgeID,
                                       int32_t halfID1, int32_t halfID2, int32_t loopID) {
  if (!db_) return vemo_Edge();
  if (!db_->existHalf(h1) || !db_->existHalf(h2)) {
    fail("separateLoop", 0, ILLEGAL_ELEMENT);
    return vemo_Edge();
  }
  const int32_t a1 = h1.handleID(), a2 = h2.handleID();
  const int32_t loop = db_->halfData(a1).pL;
  if (loop == 0 || db_->halfData(a2).pL != loop) {
    fail("separateLoop", 1, "Illegal Loop Error.");
    return vemo_Edge();
  }
  // n1 is h1's successor, and p2 is h2's predecessor.
  const int32_t n1 = db_->halfData(a1).nH, p2 = db_->halfData(a2).pH;
  // If h2 directly followed h1, both new half-edges would have to follow h1, and the old side
  // would keep no half-edges of its own.
  if (a2 == n1) {
    fail("separateLoop", 2, "Illegal Connection Error.");
    return vemo_Edge();
  }
  // The new loop's cycle runs from h2 to h1, the old one's from n1 to p2.
  const int32_t newOneH = newLoopOneH.isNull() ? 0 : newLoopOneH.handleID();
  const int32_t oldOneH = oldLoopOneH.isNull() ? 0 : oldLoopOneH.handleID();
  // A requested oneH must lie on the part of the cycle that will become that loop.
  if ((newOneH && (!db_->existHalf(newLoopOneH) || !onPath(*db_, a2, a1, newOneH))) ||
      (oldOneH && (!db_->existHalf(oldLoopOneH) || !onPath(*db_, n1, p2, oldOneH)))) {
    fail("separateLoop", 0, ILLEGAL_ELEMENT);
    return vemo_Edge();
  }
  if (!edgeIDsFree("separateLoop", edgeID, halfID1, halfID2)) return vemo_Edge();
  if (!idFree(db_->getLoopIDs(), loopID)) {
    fail("separateLoop", 3, "Set Loop Error.");
    return vemo_Edge();
  }
  // The whole cycle is checked before any link changes: it must close and pass through h2.
  if (!cycleIsSound(*db_, a1, a2)) {
    fail("separateLoop", 3, "Set Loop Error.");
    return vemo_Edge();
  }
  const int32_t w1 = db_->halfData(n1).v, w2 = db_->halfData(a2).v;
  // The former oneHs of both end vertices and of the loop are kept as links, for revert to restore
  // after uniting the loops again.
  const int32_t w1OneH = db_->vertexData(w1).oneH, w2OneH = db_->vertexData(w2).oneH;
  const int32_t loopOneH = db_->loopData(loop).oneH;

  // Link the new edge into the loop's cycle, splitting it in two.
  int32_t a = 0, b = 0;
  const int32_t ei = makeEdgePair(edgeID, halfID1, halfID2, a, b);
  // a runs w1 → w2 and closes h1 → a → h2 … → h1. For example, h1 → x → y → h2 → z becomes the new
  // loop h1 → a → h2 → z and the old loop x → y → b.
  db_->halfData(a) = vemo_HalfData{w1, a2, a1, ei, 0};
  // b keeps the old loop's label at once, while a starts with loop 0 and is labelled by the walk
  // below.
  db_->halfData(b) = vemo_HalfData{w2, n1, p2, ei, loop};
  db_->edgeData(ei).lH = a;
  db_->edgeData(ei).rH = b;
  db_->halfData(a1).nH = a;
  db_->halfData(a2).pH = a;
  db_->halfData(p2).nH = b;
  db_->halfData(n1).pH = b;
  if (setOneH1) db_->vertexData(w1).oneH = a;
  if (setOneH2) db_->vertexData(w2).oneH = b;
  // The old loop's former oneH may now be on the new side, so it becomes b unless another half was
  // requested.
  db_->loopData(loop).oneH = oldOneH ? oldOneH : b;
  markLoopChanged(db_->loopData(loop));

  // The cycle through a becomes the new loop.
  const int32_t created = setLoopWalk(a, false, 0, loopID);
  if (!created) {
    fail("separateLoop", 3, "Set Loop Error.");
    return vemo_Edge();
  }
  if (newOneH) db_->loopData(created).oneH = newOneH;
  // The faces on both sides of the new edge changed shape at w1 and w2.
  touchLoopsAround(w1);
  touchLoopsAround(w2);
  record(HISTORY_SEPARATE_LOOP,
         {{ELEMENT_VERTEX, w1, w1OneH}, {ELEMENT_VERTEX, w2, w2OneH}, {ELEMENT_LOOP, loop, loopOneH}},
         vemo_SeparateLoopRecord{a1, a2, newOneH, oldOneH, ei, a, b, created, setOneH1,
                                 setOneH2});
  return vemo_Edge(db_, ei);
}

// Joins r's loop (kept) and l's loop (gone) by removing edge e, relinking exactly as unlinkEdge3
// does.
void vemo_Operation::uniteLoopWork(int32_t e, int32_t keptLoopOneH) {
  const int32_t l = db_->edgeData(e).lH, r = db_->edgeData(e).rH;
  const vemo_HalfData ld = db_->halfData(l), rd = db_->halfData(r);
  // The loop on r's side always survives; uniteLoop may only choose which half becomes its oneH.
  const int32_t kept = rd.pL, gone = ld.pL;
  db_->halfData(ld.pH).nH = rd.nH;
  db_->halfData(rd.nH).pH = ld.pH;
  db_->halfData(rd.pH).nH = ld.nH;
  db_->halfData(ld.nH).pH = rd.pH;
  if (db_->vertexData(ld.v).oneH == l) db_->vertexData(ld.v).oneH = rd.nH;
  if (db_->vertexData(rd.v).oneH == r) db_->vertexData(rd.v).oneH = ld.nH;
  const int32_t keptOneH = db_->loopData(kept).oneH;
  // When neither removed half was its own successor, only the gone loop's halves need relabelling.
  // They now run from ld.nH until the walk reaches rd.nH, the first half of the kept side.
  if (ld.nH != l && rd.nH != r) {
    // Only the gone loop's half-edges, now from ld.nH to ld.pH, change loops.
    for (int32_t c : vemo_HalfCycle(*db_, ld.nH)) {
      if (c == rd.nH) break;
      db_->halfData(c).pL = kept;
    }
    // r is about to be dropped, so a kept oneH equal to r moves to rd.nH.
    db_->loopData(kept).oneH = keptOneH == r ? rd.nH : keptOneH;
    markLoopChanged(db_->loopData(kept));
  } else {
    // A removed half that looped to itself leaves no range to walk, so the whole joined cycle is
    // relabelled from the kept loop's oneH.
    setLoopWalk(keptOneH == r ? rd.nH : keptOneH, false, kept, -1);
  }
  // The caller's choice overrides the default oneH, and uniteLoop has already checked that it lies
  // on one of the two loops.
  if (keptLoopOneH) db_->loopData(kept).oneH = keptLoopOneH;
  dropEdge(e);
  db_->dropHalf(db_->getHalf(l));
  db_->dropHalf(db_->getHalf(r));
  dropLoop(gone);
  touchLoopsAround(ld.v);
  touchLoopsAround(rd.v);
}

bool vemo_Operation::uniteLoop(const vemo_Edge& e, const vemo_Half& keptLoopOneH) {
  if (!db_) return false;
  if (!db_->existEdge(e)) {
    fail("uniteLoop", 0, ILLEGAL_ELEMENT);
    return false;
  }
  const int32_t ei = e.handleID();
  const int32_t l = db_->edgeData(ei).lH, r = db_->edgeData(ei).rH;
  const vemo_HalfData ld = db_->halfData(l), rd = db_->halfData(r);
  // Both sides of the edge must bound faces.
  if (!ld.pL || !rd.pL) {
    fail("uniteLoop", 1, "No BothDefEdge Error.");
    return false;
  }
  // One loop on both sides means removing the edge would not join anything.
  if (ld.pL == rd.pL) {
    fail("uniteLoop", 2, "Half Edge Connection Error.");
    return false;
  }
  const int32_t kept = keptLoopOneH.isNull() ? 0 : keptLoopOneH.handleID();
  // The kept oneH cannot be l or r, which are removed, and must lie on one of the two loops being
  // joined.
  if (kept && (!db_->existHalf(keptLoopOneH) || kept == l || kept == r ||
               (db_->halfData(kept).pL != ld.pL && db_->halfData(kept).pL != rd.pL))) {
    fail("uniteLoop", 0, ILLEGAL_ELEMENT);
    return false;
  }
  // The joined cycle is both cycles without l and r, relabelled from the kept
  // loop's oneH.
  if (!cycleIsSound(*db_, r, db_->loopData(rd.pL).oneH) || !cycleIsSound(*db_, l, 0)) {
    fail("uniteLoop", 2, "Half Edge Connection Error.");
    return false;
  }
  // OneH's that are the removed half-edges themselves come back by default
  // when the split is redone, so they are recorded as none.
  const int32_t goneOneH = db_->loopData(ld.pL).oneH, keptFormerOneH = db_->loopData(rd.pL).oneH;
  const int32_t newLoopOneH = goneOneH == l ? 0 : goneOneH;
  const int32_t oldLoopOneH = keptFormerOneH == r ? 0 : keptFormerOneH;
  const bool setOneH1 = db_->vertexData(ld.v).oneH == l;
  const bool setOneH2 = db_->vertexData(rd.v).oneH == r;
  // Kept before the work, since l's record is dropped by then.
  const int32_t gone = ld.pL;
  uniteLoopWork(ei, kept);
  // Confirms that the edge and the gone loop are really gone from the database.
  if (db_->existEdge(ei) || db_->existLoop(gone)) {
    fail("uniteLoop", 3, "Delete Elements Error.");
    return false;
  }
  // ld.pH and ld.nH become separateLoop's h1 and h2 on undo, and l, r and the gone loop are reused
  // as its IDs, so the split comes back with the same elements.
  record(HISTORY_UNITE_LOOP, {},
         vemo_UniteLoopRecord{ei, l, r, gone, newLoopOneH, oldLoopOneH, ld.pH, ld.nH, kept,
                              setOneH1, setOneH2});
  return true;
}

// ---- edges through a vertex

vemo_Vertex vemo_Operation::separateEdge(const vemo_Edge& e, bool useLeft, bool leftIsFirst,
                                         bool setLoopOneH1, bool setLoopOneH2,
                                         const vemo_Vector* pos, int32_t vertexID, int32_t edgeID,
                                         int32_t halfID1, int32_t halfID2) {
  if (!db_) return vemo_Vertex();
  if (!db_->existEdge(e)) {
    fail("separateEdge", 0, ILLEGAL_ELEMENT);
    return vemo_Vertex();
  }
  if (!idFree(db_->getVertexIDs(), vertexID) || !idFree(db_->getEdgeIDs(), edgeID) ||
      !halfIDsFree(db_->getHalfIDs(), halfID1, halfID2)) {
    fail("separateEdge", 0, ID_NOT_AVAILABLE);
    return vemo_Vertex();
  }
  // The chosen half-edge runs from start to end and, after the split, from the
  // new vertex mid to end: it and its partner stay on edge e, which now joins
  // mid and end. The new edge joins start and mid with two new half-edges:
  // intoMid (start to mid) comes before half on its cycle, outOfMid (mid to
  // start) after partner on the other.
  const int32_t ei = e.handleID();
  // useLeft picks which half keeps its place on the far side of the split.
  const int32_t half = useLeft ? db_->edgeData(ei).lH : db_->edgeData(ei).rH;
  const int32_t partner = partnerOf(*db_, half);
  const vemo_HalfData hd = db_->halfData(half), pd = db_->halfData(partner);
  const int32_t start = hd.v, end = pd.v;
  // Without a position the new vertex goes to the midpoint: ends (0,0,0) and (2,0,0) give (1,0,0).
  const vemo_Vector at =
      pos ? *pos : 0.5 * (position(db_->vertexData(start)) + position(db_->vertexData(end)));
  const int32_t startOneH = db_->vertexData(start).oneH;
  const int32_t halfLoopOneH = db_->loopData(hd.pL).oneH, partnerLoopOneH = db_->loopData(pd.pL).oneH;

  const int32_t mid = vertexID == -1 ? newVertexID() : newVertexWithID(vertexID).handleID();
  int32_t intoMid = 0, outOfMid = 0;
  const int32_t startEdge = makeEdgePair(edgeID, halfID1, halfID2, intoMid, outOfMid);
  storePosition(db_->vertexData(mid), at);
  db_->halfData(intoMid) = vemo_HalfData{start, half, hd.pH, startEdge, hd.pL};
  db_->halfData(outOfMid) = vemo_HalfData{mid, pd.nH, partner, startEdge, pd.pL};
  // When start is a dead end (nothing else leaves it, so partner is followed
  // by half) the new pair turns around there by itself.
  if (hd.pH == partner) {
    db_->halfData(intoMid).pH = outOfMid;
    db_->halfData(outOfMid).nH = intoMid;
  } else {
    db_->halfData(hd.pH).nH = intoMid;
    db_->halfData(pd.nH).pH = outOfMid;
  }
  db_->halfData(half).pH = intoMid;
  db_->halfData(partner).nH = outOfMid;
  db_->halfData(half).v = mid;
  db_->edgeData(startEdge).lH = leftIsFirst ? intoMid : outOfMid;
  db_->edgeData(startEdge).rH = leftIsFirst ? outOfMid : intoMid;
  // half now runs mid → end, so it always leaves mid.
  db_->vertexData(mid).oneH = half;
  // half no longer leaves start, so a start oneH that was half moves to intoMid, which does.
  if (startOneH == half) db_->vertexData(start).oneH = intoMid;
  clearNormalState(*db_, start);
  clearNormalState(*db_, end);
  if (hd.pL) {
    if (setLoopOneH1) db_->loopData(hd.pL).oneH = intoMid;
    markLoopChanged(db_->loopData(hd.pL));
  }
  if (pd.pL) {
    if (setLoopOneH2) db_->loopData(pd.pL).oneH = outOfMid;
    markLoopChanged(db_->loopData(pd.pL));
  }
  // Start's oneH and both loops' oneHs are recorded because this method may overwrite any of them.
  record(HISTORY_SEPARATE_EDGE,
         {{ELEMENT_VERTEX, start, startOneH},
          {ELEMENT_LOOP, hd.pL, halfLoopOneH},
          {ELEMENT_LOOP, pd.pL, partnerLoopOneH}},
         vemo_SeparateEdgeRecord{ei, mid, startEdge, intoMid, outOfMid, useLeft, leftIsFirst,
                                 setLoopOneH1, setLoopOneH2, at});
  return vemo_Vertex(db_, mid);
}

// Removes vertex m and edge e2, extending m's other edge back over e2. s leaves m for x, p arrives
// at m from y, and q leaves m for y; p and q are e2's halves.
void vemo_Operation::uniteEdgeWork(int32_t m) {
  // Relies on m having exactly two edges and s being the one kept, as uniteEdge and revert check
  // first.
  const int32_t s = db_->vertexData(m).oneH;
  const int32_t t = partnerOf(*db_, s);
  const int32_t p = db_->halfData(s).pH, q = db_->halfData(t).nH;
  const int32_t y = db_->halfData(p).v, x = db_->halfData(t).v;
  const int32_t e2 = db_->halfData(p).pE;
  const int32_t ls = db_->halfData(s).pL, lt = db_->halfData(t).pL;
  // Loop oneHs on the removed halves move to the halves that take their place.
  if (ls && db_->loopData(ls).oneH == p) db_->loopData(ls).oneH = s;
  if (lt && db_->loopData(lt).oneH == q) db_->loopData(lt).oneH = t;
  const int32_t pp = db_->halfData(p).pH, qn = db_->halfData(q).nH;
  // p's predecessor being q means y is a dead end, so s and t turn around there by themselves.
  if (pp == q) {
    db_->halfData(s).pH = t;
    db_->halfData(t).nH = s;
  } else {
    db_->halfData(s).pH = pp;
    db_->halfData(pp).nH = s;
    db_->halfData(t).nH = qn;
    db_->halfData(qn).pH = t;
  }
  // s now starts at y, and covers the span of both former edges.
  db_->halfData(s).v = y;
  if (db_->vertexData(y).oneH == p) db_->vertexData(y).oneH = s;
  dropEdge(e2);
  db_->dropHalf(db_->getHalf(p));
  db_->dropHalf(db_->getHalf(q));
  dropVertex(m);
  touchLoopsAround(y);
  touchLoopsAround(x);
}

// Undoes a separateEdge by joining m's two edges into one and dropping m.
bool vemo_Operation::uniteEdge(const vemo_Vertex& m) {
  if (!db_) return false;
  if (!db_->existVertex(m)) {
    fail("uniteEdge", 0, ILLEGAL_ELEMENT);
    return false;
  }
  const int32_t mi = m.handleID();
  const int32_t s = db_->vertexData(mi).oneH;
  // Exactly two edges, and two different ones (a loop edge counts twice).
  if (countVertexEdges(m) != 2 || db_->halfData(db_->halfData(s).pH).pE == db_->halfData(s).pE) {
    fail("uniteEdge", 1, "Connect Edge Number Error.");
    return false;
  }
  // t is s's partner, and p and q are expected to be the other edge's halves around m.
  const int32_t t = partnerOf(*db_, s);
  const int32_t p = db_->halfData(s).pH, q = db_->halfData(t).nH;
  // p and q, the edge that goes, must be the pair that the turn around m found.
  if (db_->halfData(p).nH != s || db_->halfData(q).pH != t || partnerOf(*db_, q) != p) {
    fail("uniteEdge", 1, "Connect Edge Number Error.");
    return false;
  }
  const int32_t ls = db_->halfData(s).pL, lt = db_->halfData(t).pL;
  // Each face must keep at least three half-edges after losing one; for example, a quad may become
  // a triangle but a triangle cannot shrink further.
  if (vemo_Loop(db_, ls).countHalves() <= 3 || vemo_Loop(db_, lt).countHalves() <= 3) {
    fail("uniteEdge", 2, "Polygon Size Error.");
    return false;
  }
  const int32_t e = db_->halfData(s).pE, e2 = db_->halfData(p).pE;
  const int32_t y = db_->halfData(p).v;
  const vemo_Vector at = position(db_->vertexData(mi));
  const int32_t yOneH = db_->vertexData(y).oneH;
  const int32_t lsOneH = db_->loopData(ls).oneH, ltOneH = db_->loopData(lt).oneH;
  // These flags match separateEdge's: whether the kept half was e's left side, and whether intoMid
  // (here p) was e2's left side.
  const bool useLeft = db_->edgeData(e).lH == s;
  // So redoing the split via separateEdge rebuilds e2 with the same orientation, reusing p and q
  // as intoMid and outOfMid.
  const bool leftIsFirst = db_->edgeData(e2).lH == p;
  uniteEdgeWork(mi);
  if (db_->existVertex(mi) || db_->existEdge(e2)) {
    fail("uniteEdge", 3, "Delete Elements Error.");
    return false;
  }
  record(HISTORY_UNITE_EDGE,
         {{ELEMENT_VERTEX, y, yOneH}, {ELEMENT_LOOP, ls, lsOneH}, {ELEMENT_LOOP, lt, ltOneH}},
         vemo_UniteEdgeRecord{e, mi, e2, p, q, useLeft, leftIsFirst, at});
  return true;
}

bool vemo_Operation::negateBody() {
  if (!db_) return false;
  const vemo_IDAdmin& edges = db_->getEdgeIDs();
  // Each half-edge's new links come from its partner's old ones only, so the
  // edges can be turned one at a time.
  for (int32_t e = edges.nextUsedID(0); e >= 1; e = edges.nextUsedID(e)) {
    const int32_t l = db_->edgeData(e).lH, r = db_->edgeData(e).rH;
    vemo_HalfData& ld = db_->halfData(l);
    vemo_HalfData& rd = db_->halfData(r);
    const int32_t lp = ld.pH, ln = ld.nH, rp = rd.pH, rn = rd.nH;
    // r's new successor is the partner of l's old predecessor; each cycle is reversed onto the
    // partner halves.
    rd.nH = partnerOf(*db_, lp);
    rd.pH = partnerOf(*db_, ln);
    ld.nH = partnerOf(*db_, rp);
    ld.pH = partnerOf(*db_, rn);
    // A loop now runs on the partners of its former half-edges.
    std::swap(ld.pL, rd.pL);
  }
  const vemo_IDAdmin& loops = db_->getLoopIDs();
  for (int32_t l = loops.nextUsedID(0); l >= 1; l = loops.nextUsedID(l)) {
    vemo_LoopData& d = db_->loopData(l);
    // The loop's labels moved to the partners, so its oneH moves with them.
    if (d.oneH) d.oneH = partnerOf(*db_, d.oneH);
    markLoopChanged(d);
  }
  record(HISTORY_NEGATE_BODY, {}, vemo_NegateBodyRecord{});
  return true;
}

// ---- history

void vemo_Operation::setHistoryMode(bool on) {
  // Turning history off also discards everything recorded so far.
  historyOn_ = on;
  if (!on) history_.Clear();
}

bool vemo_Operation::setHistoryMark() {
  // Fails while no command has been recorded; otherwise it marks the current command as the end of
  // a group.
  if (history_.GetComIndex() < 0) return false;
  history_.SetMark(true);
  return true;
}

bool vemo_Operation::undoHistory() {
  if (history_.GetComIndex() < 0) return false;
  const bool saved = historyOn_;
  historyOn_ = false;
  bool ok = true;
  // Reverts and steps back until the current command carries a mark, so one call undoes the group
  // after the previous mark. Recording is off meanwhile so that the reverting operations add
  // nothing to the history.
  do {
    ok = revert(history_.GetCom());
    if (!ok) break;
    history_.Undo();
  } while (history_.GetComIndex() >= 0 && !history_.GetMarkStatus());
  historyOn_ = saved;
  return ok;
}

bool vemo_Operation::redoHistory() {
  // Redo steps forward and rerun replays each command until a marked one has run or nothing is
  // left to redo.
  if (!history_.Redo()) return false;
  const bool saved = historyOn_;
  historyOn_ = false;
  bool ok = true;
  for (;;) {
    ok = rerun(history_.GetCom());
    if (!ok) {
      // A replay that fails steps the history back, so the current command stays the last one that
      // succeeded.
      history_.Undo();
      break;
    }
    // The marked command itself is replayed before stopping, mirroring undoHistory's stop just
    // after the previous mark.
    if (history_.GetMarkStatus() || !history_.Redo()) break;
  }
  historyOn_ = saved;
  return ok;
}

// Undoes one command by running its opposite operation, then restoring the oneH links it recorded.
bool vemo_Operation::revert(const vemo_Command& c) {
  const vemo_RecordReader reader(history_, c);
  auto half = [this](int32_t id) { return vemo_Half(db_, id); };
  bool ok = false;
  switch (c.commandID) {
    // moveVertex back to the recorded start position.
    case HISTORY_MOVE_VERTEX: {
      const auto r = reader.read<vemo_MoveVertexRecord>();
      ok = moveVertex(vemo_Vertex(db_, r.vertex), r.from);
      break;
    }
    case HISTORY_SEPARATE_LOOP:
      // The old loop's former oneH is restored with the other links below.
      ok = uniteLoop(vemo_Edge(db_, reader.read<vemo_SeparateLoopRecord>().edge), vemo_Half());
      break;
    case HISTORY_UNITE_LOOP: {
      const auto r = reader.read<vemo_UniteLoopRecord>();
      // Passing the recorded IDs restores the edge, its halves and the gone loop under their
      // former IDs.
      ok = !separateLoop(half(r.lHalfPrev), half(r.lHalfNext), half(r.goneLoopOneH),
                         half(r.keptLoopOneHBefore), r.setOneH1, r.setOneH2, r.edge, r.lHalf,
                         r.rHalf, r.goneLoop)
                .isNull();
      break;
    }
    case HISTORY_SEPARATE_EDGE: {
      // Undoing a split needs no loop-size rule: it restores what was there.
      const int32_t m = reader.read<vemo_SeparateEdgeRecord>().vertex;
      // Only the edge count is checked, so a split that left a triangle can still be joined back.
      ok = db_->existVertex(m) && countVertexEdges(vemo_Vertex(db_, m)) == 2;
      if (ok) uniteEdgeWork(m);
      break;
    }
    case HISTORY_UNITE_EDGE: {
      const auto r = reader.read<vemo_UniteEdgeRecord>();
      ok = !separateEdge(vemo_Edge(db_, r.edge), r.useLeft, r.leftIsFirst, false, false, &r.at,
                         r.vertex, r.goneEdge, r.intoMid, r.outOfMid)
                .isNull();
      break;
    }
    default: {
      // A make and its delete share their record type, so undoing one is
      // running the other on the same record.
      vemo_Command inverse = c;
      // For example, a MAKE_EDGE2 is undone by running DELETE_EDGE2 on the same record, which
      // deletes from its uHalf. A 0 from inverseCommand fails the revert.
      inverse.commandID = inverseCommand(c.commandID);
      ok = inverse.commandID > 0 && rerun(inverse);
      break;
    }
  }
  if (!ok) return false;
  // Links are restored only for vertices and loops that still exist after the opposite operation.
  for (int32_t k = 0; k < reader.countLinks(); ++k) {
    const vemo_RestoredLink l = reader.link(k);
    if (l.kind == ELEMENT_VERTEX && db_->existVertex(l.id)) db_->vertexData(l.id).oneH = l.oneH;
    if (l.kind == ELEMENT_LOOP && db_->existLoop(l.id)) db_->loopData(l.id).oneH = l.oneH;
  }
  return true;
}

// Replays a command with its recorded IDs, so later commands in the history still refer to the
// right elements. Unknown commands return false.
bool vemo_Operation::rerun(const vemo_Command& c) {
  const vemo_RecordReader reader(history_, c);
  auto vtx = [this](int32_t id) { return vemo_Vertex(db_, id); };
  auto half = [this](int32_t id) { return vemo_Half(db_, id); };
  switch (c.commandID) {
    case HISTORY_MAKE_VERTEX: {
      const auto r = reader.read<vemo_VertexRecord>();
      return !makeVertex(r.pos, r.vertex).isNull();
    }
    case HISTORY_DELETE_VERTEX: return DeleteVertex(vtx(reader.read<vemo_VertexRecord>().vertex));
    case HISTORY_MOVE_VERTEX: {
      const auto r = reader.read<vemo_MoveVertexRecord>();
      return moveVertex(vtx(r.vertex), r.to);
    }
    case HISTORY_MAKE_EDGE1: {
      const auto r = reader.read<vemo_Edge1Record>();
      return !MakeEdge1(vtx(r.u), vtx(r.w), r.edge, r.uHalf, r.wHalf).isNull();
    }
    case HISTORY_MAKE_EDGE2: {
      const auto r = reader.read<vemo_Edge2Record>();
      return !MakeEdge2(vtx(r.u), vtx(r.w), half(r.hPrev), half(r.hNext), r.swapSides, r.setOneH,
                        r.edge, r.uHalf, r.wHalf)
                  .isNull();
    }
    case HISTORY_MAKE_EDGE3: {
      const auto r = reader.read<vemo_Edge3Record>();
      return !MakeEdge3(vtx(r.u), vtx(r.w), half(r.h1Prev), half(r.h1Next), half(r.h2Prev),
                        half(r.h2Next), r.setOneH1, r.setOneH2, r.edge, r.uHalf, r.wHalf)
                  .isNull();
    }
    case HISTORY_DELETE_EDGE1: return DeleteEdge1(vemo_Edge(db_, reader.read<vemo_Edge1Record>().edge));
    case HISTORY_DELETE_EDGE2: return DeleteEdge2(half(reader.read<vemo_Edge2Record>().uHalf));
    case HISTORY_DELETE_EDGE3: return DeleteEdge3(vemo_Edge(db_, reader.read<vemo_Edge3Record>().edge));
    case HISTORY_MAKE_LOOP: {
      const auto r = reader.read<vemo_LoopRecord>();
      return !makeLoop(half(r.half), r.loop).isNull();
    }
    case HISTORY_DELETE_LOOP: return deleteLoop(vemo_Loop(db_, reader.read<vemo_LoopRecord>().loop));
    case HISTORY_SEPARATE_LOOP: {
      const auto r = reader.read<vemo_SeparateLoopRecord>();
      return !separateLoop(half(r.h1), half(r.h2), half(r.newLoopOneH), half(r.oldLoopOneH),
                           r.setOneH1, r.setOneH2, r.edge, r.newSideHalf, r.oldSideHalf, r.newLoop)
                  .isNull();
    }
    case HISTORY_UNITE_LOOP: {
      const auto r = reader.read<vemo_UniteLoopRecord>();
      return uniteLoop(vemo_Edge(db_, r.edge), half(r.keptLoopOneH));
    }
    case HISTORY_SEPARATE_EDGE: {
      const auto r = reader.read<vemo_SeparateEdgeRecord>();
      return !separateEdge(vemo_Edge(db_, r.edge), r.useLeft, r.leftIsFirst, r.setLoopOneH1,
                           r.setLoopOneH2, &r.at, r.vertex, r.newEdge, r.intoMid, r.outOfMid)
                  .isNull();
    }
    case HISTORY_UNITE_EDGE: return uniteEdge(vtx(reader.read<vemo_UniteEdgeRecord>().vertex));
    case HISTORY_NEGATE_BODY: return negateBody();
    default: return false;
  }
}

// The mode is kept for loops made later (setLoopWalk reads it) and applied to every existing loop
// at once.
void vemo_Operation::setTesselateMode(bool on) {
  tesselateMode_ = on;
  if (!db_) return;
  const vemo_IDAdmin& loops = db_->getLoopIDs();
  for (int32_t l = loops.nextUsedID(0); l >= 1; l = loops.nextUsedID(l)) {
    vemo_Loop loop(db_, l);
    loop.setLoopTesselateMode(on ? 1 : 0);
    // Switching on also builds each loop's tesselation data; switching off only clears the mode.
    if (on) loop.MakeTesselateData();
  }
}
