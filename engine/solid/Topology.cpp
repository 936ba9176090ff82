/*
 * Reads and writes the half-edge elements through small handles into the database's per-ID tables.
 * Every accessor first asks isAlive, so a null or deleted handle reads as a default (0, -1, null
 * or empty) and its writes are dropped. Link setters store 0 for a target that does not exist.
 * Loops also compute their normal and an ear-clipping triangulation, and cache both behind flag
 * bits in the loop record. getNormal computes the normal on demand, and MakeTesselateData needs
 * that normal to tell left turns from right.
 */
#include "engine/solid/Topology.h"

#include "engine/diag/ErrorQueue.h"
#include "engine/math/Geometry.h"
#include "engine/solid/DataBase.h"
#include "engine/solid/HalfCycle.h"

namespace {
const vemo_LoopTessData& emptyTess() {
  // A shared empty result, so a dead loop can still hand out references that stay valid.
  static const vemo_LoopTessData empty;
  return empty;
}

vemo_Vector toVector(const double* p) { return vemo_Vector(p[0], p[1], p[2]); }
}  // namespace

// Answers -1 for a deleted element even when the handle still holds its old ID.
int32_t vemo_Topology::getID() const { return isAlive() ? id_ : -1; }

bool vemo_Topology::isAlive() const {
  if (isNull()) return false;
  // Each element type is looked up in its own table; ELEMENT_NONE or any other type is never
  // alive.
  switch (type_) {
    case ELEMENT_VERTEX: return db_->existVertex(id_);
    case ELEMENT_HALF: return db_->existHalf(id_);
    case ELEMENT_EDGE: return db_->existEdge(id_);
    case ELEMENT_LOOP: return db_->existLoop(id_);
    default: return false;
  }
}

uint8_t vemo_Topology::getMark() const {
  if (!isAlive()) return 0;
  // The default branch only ever sees loops, because isAlive is false for any type other than the
  // four.
  switch (type_) {
    case ELEMENT_VERTEX: return db_->vertices_[id_].mark;
    case ELEMENT_HALF: return db_->halfMarks_[id_];
    case ELEMENT_EDGE: return db_->edges_[id_].mark;
    default: return db_->loops_[id_].mark;
  }
}

void vemo_Topology::setMark(uint8_t mark) {
  if (!isAlive()) return;
  switch (type_) {
    case ELEMENT_VERTEX: db_->vertices_[id_].mark = mark; break;
    case ELEMENT_HALF: db_->halfMarks_[id_] = mark; break;
    case ELEMENT_EDGE: db_->edges_[id_].mark = mark; break;
    default: db_->loops_[id_].mark = mark; break;
  }
}

vemo_Attribute* vemo_Topology::getAttribute() const {
  if (!isAlive()) return nullptr;
  // Types 1 to 4 index the four attribute tables from 0; the lookup creates an entry on first use.
  return &db_->attributes_[type_ - ELEMENT_VERTEX][id_];
}

bool vemo_Topology::hasAttribute() const {
  // Uses count so that asking does not create an attribute.
  return isAlive() && db_->attributes_[type_ - ELEMENT_VERTEX].count(id_) > 0;
}

int32_t vemo_TopologyMaterial::getMaterialID() const {
  if (!isAlive()) return -1;
  switch (type_) {
    case ELEMENT_VERTEX: return db_->vertexMaterial_.get(id_);
    case ELEMENT_EDGE: return db_->edgeMaterial_.get(id_);
    default: return db_->loopMaterial_.get(id_);
  }
}

void vemo_TopologyMaterial::setMaterialID(int32_t materialID) {
  if (!isAlive()) return;
  // Every negative ID is stored as -1, meaning no material; for example -5 becomes -1.
  if (materialID < 0) materialID = -1;
  switch (type_) {
    case ELEMENT_VERTEX: db_->vertexMaterial_.ref(id_) = materialID; break;
    case ELEMENT_EDGE: db_->edgeMaterial_.ref(id_) = materialID; break;
    default: db_->loopMaterial_.ref(id_) = materialID; break;
  }
}

uint8_t vemo_TopologyMaterial::getMaterialMode() const {
  if (!isAlive()) return 0;
  switch (type_) {
    case ELEMENT_VERTEX: return db_->vertices_[id_].materialMode;
    case ELEMENT_EDGE: return db_->edges_[id_].materialMode;
    default: return db_->loops_[id_].materialMode;
  }
}

void vemo_TopologyMaterial::setMaterialMode(uint8_t mode) {
  if (!isAlive()) return;
  switch (type_) {
    case ELEMENT_VERTEX: db_->vertices_[id_].materialMode = mode; break;
    case ELEMENT_EDGE: db_->edges_[id_].materialMode = mode; break;
    default: db_->loops_[id_].materialMode = mode; break;
  }
}

// ---- vertex

vemo_Vector vemo_Vertex::getPos() const {
  return isAlive() ? toVector(db_->vertices_[id_].pos) : vemo_Vector();
}

void vemo_Vertex::setPos(const vemo_Vector& pos) {
  if (!isAlive()) return;
  double* p = db_->vertices_[id_].pos;
  p[0] = pos.x;
  p[1] = pos.y;
  p[2] = pos.z;
}

vemo_Half vemo_Vertex::getOneH() const {
  return isAlive() ? db_->getHalf(db_->vertices_[id_].oneH) : vemo_Half();
}

void vemo_Vertex::setOneH(const vemo_Half& h) {
  // A handle to a half-edge that does not exist clears the link to 0.
  if (isAlive()) db_->vertices_[id_].oneH = db_->existHalf(h) ? h.handleID() : 0;
}

const vemo_Vector* vemo_Vertex::getNorm() const {
  // Answers once a normal was stored, even when normalising it failed; isNormFailed tells those
  // cases apart.
  if (!isAlive() || !(db_->vertices_[id_].flags & VERTEX_NORM_STORED)) return nullptr;
  return &db_->vertexNorm_.get(id_);
}

bool vemo_Vertex::setNorm(const vemo_Vector& norm) {
  if (!isAlive()) return false;
  vemo_VertexData& d = db_->vertices_[id_];
  vemo_Vector& stored = db_->vertexNorm_.ref(id_);
  // Stored before normalising, so the record always holds the last vector given and the stored
  // flag is always set.
  stored = norm;
  d.flags |= VERTEX_NORM_STORED;
  // Marks the database as having per-vertex normal states.
  db_->normStates_ = true;
  if (stored.normalize()) {
    d.flags |= VERTEX_NORM_VALID;
    return true;
  }
  d.flags |= VERTEX_NORM_FAILED;
  return false;
}

void vemo_Vertex::clearNormState() {
  if (isAlive()) clearNormalState(db_->vertices_[id_]);
}

bool vemo_Vertex::isNormValid() const {
  return isAlive() && (db_->vertices_[id_].flags & VERTEX_NORM_VALID);
}

bool vemo_Vertex::isNormFailed() const {
  return isAlive() && (db_->vertices_[id_].flags & VERTEX_NORM_FAILED);
}

double vemo_Vertex::getPointSize() const { return isAlive() ? db_->pointSize_.get(id_) : -1.0; }

void vemo_Vertex::setPointSize(double size) {
  // Every negative size falls back to -1, the default.
  if (isAlive()) db_->pointSize_.ref(id_) = size < 0.0 ? -1.0 : size;
}

bool vemo_Vertex::Check() const {
  if (!isAlive()) return false;
  const int32_t oneH = db_->vertices_[id_].oneH;
  // A vertex with no half-edge passes; otherwise its half-edge must exist and start at this
  // vertex.
  if (oneH == 0 || (db_->existHalf(oneH) && db_->halves_[oneH].v == id_)) return true;
  reportError("vemo_Vertex", "Check", 1, formatString("Vertex[%d] ... Half[%d] ERROR", id_, oneH));
  return false;
}

void vemo_Vertex::Print() const {
  if (!isAlive()) return;
  const vemo_VertexData& d = db_->vertices_[id_];
  reportMessageF("Vertex[%d] = {", id_);
  reportMessageF("\tpos = (%g, %g, %g)", d.pos[0], d.pos[1], d.pos[2]);
  if (d.flags & VERTEX_NORM_VALID) {
    const vemo_Vector& n = db_->vertexNorm_.get(id_);
    reportMessageF("\tnorm = (%g, %g, %g)", n.x, n.y, n.z);
  } else {
    reportMessage("\tnorm = (NULL)");
  }
  if (d.oneH) reportMessageF("\tpH = %d", d.oneH);
  else reportMessage("\toneH = NULL");
  reportMessage("}");
}

// ---- half-edge

vemo_Vertex vemo_Half::getV() const {
  return isAlive() ? db_->getVertex(db_->halves_[id_].v) : vemo_Vertex();
}
vemo_Half vemo_Half::getNH() const {
  return isAlive() ? db_->getHalf(db_->halves_[id_].nH) : vemo_Half();
}
vemo_Half vemo_Half::getPH() const {
  return isAlive() ? db_->getHalf(db_->halves_[id_].pH) : vemo_Half();
}
vemo_Edge vemo_Half::getPE() const {
  return isAlive() ? db_->getEdge(db_->halves_[id_].pE) : vemo_Edge();
}
vemo_Loop vemo_Half::getPL() const {
  return isAlive() ? db_->getLoop(db_->halves_[id_].pL) : vemo_Loop();
}

void vemo_Half::setV(const vemo_Vertex& v) {
  // Every link setter stores 0 when the target does not exist, so no link points at a missing
  // record.
  if (isAlive()) db_->halves_[id_].v = db_->existVertex(v) ? v.handleID() : 0;
}
void vemo_Half::setNH(const vemo_Half& h) {
  if (isAlive()) db_->halves_[id_].nH = db_->existHalf(h) ? h.handleID() : 0;
}
void vemo_Half::setPH(const vemo_Half& h) {
  if (isAlive()) db_->halves_[id_].pH = db_->existHalf(h) ? h.handleID() : 0;
}
void vemo_Half::setPE(const vemo_Edge& e) {
  if (isAlive()) db_->halves_[id_].pE = db_->existEdge(e) ? e.handleID() : 0;
}
void vemo_Half::setPL(const vemo_Loop& l) {
  if (isAlive()) db_->halves_[id_].pL = db_->existLoop(l) ? l.handleID() : 0;
}

vemo_Half vemo_Half::getPartner() const {
  if (!isAlive()) return vemo_Half();
  const vemo_EdgeData& e = db_->edges_[db_->halves_[id_].pE];
  // Whichever side of the edge this half-edge is not: from lH it gives rH, from any other
  // half-edge lH.
  return db_->getHalf(e.lH == id_ ? e.rH : e.lH);
}

bool vemo_Half::isLeft() const { return isAlive() && db_->edges_[db_->halves_[id_].pE].lH == id_; }
bool vemo_Half::isRight() const { return isAlive() && db_->edges_[db_->halves_[id_].pE].rH == id_; }

bool vemo_Half::Check() const {
  if (!isAlive()) return false;
  const vemo_HalfData& d = db_->halves_[id_];
  // The next half-edge must point back through its pH, and likewise the previous one through its
  // nH; the first broken link is reported with code 1 or 2.
  if (d.nH && !(db_->existHalf(d.nH) && db_->halves_[d.nH].pH == id_)) {
    reportError("vemo_Half", "Check", 1, formatString("Half[%d] ... next[%d] ERROR!!", id_, d.nH));
    return false;
  }
  if (d.pH && !(db_->existHalf(d.pH) && db_->halves_[d.pH].nH == id_)) {
    reportError("vemo_Half", "Check", 2, formatString("Half[%d] ... prev[%d] ERROR!!", id_, d.pH));
    return false;
  }
  return true;
}

void vemo_Half::Print() const {
  if (!isAlive()) return;
  const vemo_HalfData& d = db_->halves_[id_];
  reportMessageF("Half[%d] = {", id_);
  reportMessageF("\tv = %d", d.v);
  if (d.nH) reportMessageF("\tnH = %d", d.nH);
  else reportMessage("\tnH = NULL");
  if (d.pH) reportMessageF("\tpH = %d", d.pH);
  else reportMessage("\tpH = NULL");
  reportMessageF("\tpE = %d", d.pE);
  if (d.pL) reportMessageF("\tpL = %d", d.pL);
  else reportMessage("\tpL = NULL");
  reportMessage("}");
}

// ---- edge

vemo_Half vemo_Edge::getLH() const {
  return isAlive() ? db_->getHalf(db_->edges_[id_].lH) : vemo_Half();
}
vemo_Half vemo_Edge::getRH() const {
  return isAlive() ? db_->getHalf(db_->edges_[id_].rH) : vemo_Half();
}
void vemo_Edge::setLH(const vemo_Half& h) {
  if (isAlive()) db_->edges_[id_].lH = db_->existHalf(h) ? h.handleID() : 0;
}
void vemo_Edge::setRH(const vemo_Half& h) {
  if (isAlive()) db_->edges_[id_].rH = db_->existHalf(h) ? h.handleID() : 0;
}

void vemo_Edge::swap() {
  if (!isAlive()) return;
  vemo_EdgeData& d = db_->edges_[id_];
  // Exchanges the left and right half-edges, turning which side counts as left.
  std::swap(d.lH, d.rH);
}

int32_t vemo_Edge::getState() const {
  if (!isAlive()) return 0;
  const vemo_EdgeData& d = db_->edges_[id_];
  // Counts the sides that belong to a loop, plus one. Example: a loop on the left half-edge only
  // gives 1 + 1 + 0 = 2.
  return 1 + (db_->halves_[d.lH].pL != 0) + (db_->halves_[d.rH].pL != 0);
}

vemo_Curve* vemo_Edge::getCurve() const { return isAlive() ? db_->edgeCurve_.get(id_) : nullptr; }

void vemo_Edge::setCurve(vemo_Curve* curve) {
  if (isAlive()) db_->edgeCurve_.ref(id_) = curve;
}

double vemo_Edge::getLineWidth() const { return isAlive() ? db_->lineWidth_.get(id_) : -1.0; }

void vemo_Edge::setLineWidth(double width) {
  // Every negative width falls back to -1, the default.
  if (isAlive()) db_->lineWidth_.ref(id_) = width < 0.0 ? -1.0 : width;
}

bool vemo_Edge::Check() const {
  if (!isAlive()) return false;
  const vemo_EdgeData& d = db_->edges_[id_];
  // Each half-edge the edge names must exist and name this edge in turn.
  if (d.lH && !(db_->existHalf(d.lH) && db_->halves_[d.lH].pE == id_)) {
    reportError("vemo_Edge", "Check", 1, formatString("Edge[%d] ... leftH[%d] ERROR!!", id_, d.lH));
    return false;
  }
  if (d.rH && !(db_->existHalf(d.rH) && db_->halves_[d.rH].pE == id_)) {
    reportError("vemo_Edge", "Check", 2, formatString("Edge[%d] ... rightH[%d] ERROR!!", id_, d.rH));
    return false;
  }
  return true;
}

void vemo_Edge::Print() const {
  if (!isAlive()) return;
  const vemo_EdgeData& d = db_->edges_[id_];
  reportMessageF("Edge[%d] = {", id_);
  reportMessageF("\tlH = %d", d.lH);
  reportMessageF("\trH = %d", d.rH);
  reportMessage("}");
}

// ---- loop

vemo_Half vemo_Loop::getOneH() const {
  return isAlive() ? db_->getHalf(db_->loops_[id_].oneH) : vemo_Half();
}

void vemo_Loop::setOneH(const vemo_Half& h) {
  if (isAlive()) db_->loops_[id_].oneH = db_->existHalf(h) ? h.handleID() : 0;
}

void vemo_Loop::markChanged() {
  if (isAlive()) markLoopChanged(db_->loops_[id_]);
}

bool vemo_Loop::isNormalValid() const {
  return isAlive() && (db_->loops_[id_].flags & LOOP_NORMAL_VALID);
}
bool vemo_Loop::isNormalFailed() const {
  return isAlive() && (db_->loops_[id_].flags & LOOP_NORMAL_FAILED);
}
bool vemo_Loop::isTesselationValid() const {
  return isAlive() && (db_->loops_[id_].flags & LOOP_TESSELATION_VALID);
}

uint8_t vemo_Loop::getLoopTesselateMode() const {
  return isAlive() && (db_->loops_[id_].flags & LOOP_TESSELATE_MODE) ? 1 : 0;
}

void vemo_Loop::setLoopTesselateMode(uint8_t mode) {
  if (!isAlive()) return;
  uint8_t& flags = db_->loops_[id_].flags;
  // Only the mode bit changes; the validity bits stay as they are.
  flags = mode ? (flags | LOOP_TESSELATE_MODE) : (flags & ~LOOP_TESSELATE_MODE);
}

int32_t vemo_Loop::getSkipDraw() const { return isAlive() ? db_->loops_[id_].skipDraw : 0; }

void vemo_Loop::setSkipDraw(int32_t skip) {
  if (isAlive()) db_->loops_[id_].skipDraw = skip;
}

int32_t vemo_Loop::countHalves() const {
  return isAlive() ? vemo_HalfCycle(*db_, db_->loops_[id_].oneH).count() : 0;
}

bool vemo_Loop::SetNormal() {
  if (!isAlive()) return false;
  std::vector<vemo_Vector> corners;
  // Collects the corner positions in cycle order.
  for (int32_t c : vemo_HalfCycle(*db_, db_->loops_[id_].oneH))
    corners.push_back(toVector(db_->vertices_[db_->halves_[c].v].pos));
  const size_t n = corners.size();
  std::vector<vemo_Vector> normals(n);
  vemo_Vector sum;
  for (size_t k = 0; k < n; ++k) {
    const vemo_Vector& prev = corners[(k + n - 1) % n];
    const vemo_Vector& next = corners[(k + 1) % n];
    // The cross product (%) of the side arriving at a corner with the side leaving it. Example: a
    // unit square (0,0), (1,0), (1,1), (0,1) gives (0,0,1) at each corner, and the sum is (0,0,4).
    normals[k] = (corners[k] - prev) % (next - corners[k]);
    sum += normals[k];
  }
  vemo_Vector result;
  // A corner normal pointing against the sum (a reflex corner) is flipped before it is added, so
  // such corners strengthen the overall direction instead of cancelling it.
  for (const vemo_Vector& c : normals) result += (c * sum < 0.0) ? -c : c;
  // Collinear corners or an empty cycle leave a zero vector, which cannot be normalised.
  if (!result.normalize()) {
    reportError("vemo_Loop", "SetNormal", 1, "Normal Undefined Error");
    return false;
  }
  db_->loopNormal_.ref(id_) = result;
  return true;
}

const vemo_Vector* vemo_Loop::getNormal() {
  if (!isAlive()) return nullptr;
  uint8_t& flags = db_->loops_[id_].flags;
  // After one failure this returns null without computing again; SetNormal alone never changes the
  // flags.
  if (flags & LOOP_NORMAL_FAILED) return nullptr;
  if (!(flags & LOOP_NORMAL_VALID)) {
    if (!SetNormal()) {
      reportError("vemo_Loop", "getNormal", 1, "Normal Vector Error.");
      flags |= LOOP_NORMAL_FAILED;
      return nullptr;
    }
    flags |= LOOP_NORMAL_VALID;
  }
  return &db_->loopNormal_.get(id_);
}

namespace {
// The diagonal from a to b crosses or touches no side of the ring. Its own
// ends always touch the sides that meet there, so it is tested shortened by
// SHORTEN of its length at each end: a share of the length rather than a
// distance keeps the test the same at every scale.
bool diagonalIsFree(const std::vector<vemo_Vector>& corner, const std::vector<int32_t>& ring,
                    const vemo_Vector& a, const vemo_Vector& b) {
  const double SHORTEN = 0.0001;
  const vemo_Vector d = b - a;
  const vemo_Vector s0 = a + SHORTEN * d;
  // Example: a diagonal of length 10 is cut back by 0.001 at each end.
  const vemo_Vector s1 = b - SHORTEN * d;
  for (size_t i = 0; i < ring.size(); ++i) {
    const vemo_Vector& e0 = corner[ring[i]];
    const vemo_Vector& e1 = corner[ring[(i + 1) % ring.size()]];
    // A crossing counts as blocking, and so does a corner of the ring lying on the shortened
    // diagonal or a diagonal end lying on a side.
    if (segmentsIntersect(s0, s1, e0, e1, false) || isOnSegment(s0, s1, e0, false) ||
        isOnSegment(s0, s1, e1, false) || isOnSegment(e0, e1, s0, false) ||
        isOnSegment(e0, e1, s1, false))
      return false;
  }
  return true;
}

// The corner turns left (counter-clockwise seen from the normal's side) by
// more than rounding: a straight or nearly straight corner would cut off an
// ear of no area, so it is not taken as convex. The margin is on twice the
// ear's area, not on the angle: in a polygon far smaller than a unit (sides
// under about 1e-4) every corner reads as straight and nothing is cut.
bool turnsLeft(const vemo_Vector& from, const vemo_Vector& corner, const vemo_Vector& to,
               const vemo_Vector& normal) {
  const double MIN_TURN = 1e-8;
  // Example: a right-angled corner with unit sides gives 1, well above 1e-8.
  return ((corner - from) % (to - corner)) * normal > MIN_TURN;
}

// The diagonal leaves the corner at prev into the polygon's inside, that is
// between the side that arrives at prev and the side that leaves it. At a
// convex prev that inside is the narrow wedge (left of both sides), at a
// reflex one everything but the narrow outside wedge (left of either side).
bool diagonalLeavesInward(const vemo_Vector& sideIntoPrev, const vemo_Vector& sideOutOfPrev,
                          const vemo_Vector& diagonal, const vemo_Vector& normal) {
  const bool leftOfIncoming = (sideIntoPrev % diagonal) * normal > 0.0;
  const bool leftOfOutgoing = (sideOutOfPrev % diagonal) * normal > 0.0;
  // A positive cross of the two sides about prev means prev itself turns left, so it is convex.
  const bool prevIsConvex = (sideIntoPrev % sideOutOfPrev) * normal > 0.0;
  return prevIsConvex ? (leftOfIncoming && leftOfOutgoing) : (leftOfIncoming || leftOfOutgoing);
}
}  // namespace

// Ear clipping: walk the ring of corners and cut off the triangle (prev, c,
// next) at a convex corner c whose diagonal prev-next runs inside the polygon
// and crosses no side; after a full round without an ear the loop cannot be
// cut (it crosses itself or is not plane) and keeps no triangulation.
void vemo_Loop::MakeTesselateData() {
  // Without tessellation mode the loop is not triangulated; isTesselated then answers false.
  if (!isAlive() || !getLoopTesselateMode()) return;
  const vemo_Vector* loopNormal = getNormal();
  // Without a normal, left and right turns cannot be told apart, so nothing is made.
  if (!loopNormal) return;
  const vemo_Vector normal = *loopNormal;
  vemo_LoopTessData& tess = db_->loopTess_.ref(id_);
  tess.vertices.clear();
  tess.indices.clear();
  for (int32_t c : vemo_HalfCycle(*db_, db_->loops_[id_].oneH))
    tess.vertices.push_back(db_->halves_[c].v);
  const int32_t n = static_cast<int32_t>(tess.vertices.size());
  // With fewer than three corners the vertex list stays filled, but there are no triangles and the
  // valid flag is not set.
  if (n < 3) return;
  std::vector<vemo_Vector> corner;  // positions, indexed like tess.vertices
  for (int32_t v : tess.vertices) corner.push_back(toVector(db_->vertices_[v].pos));
  std::vector<int32_t> ring;  // the corners not yet cut off, in loop order
  for (int32_t i = 0; i < n; ++i) ring.push_back(i);

  size_t at = 0;  // position of the current corner in the ring
  int32_t attempts = 0;
  while (ring.size() > 3) {
    ++attempts;
    const size_t m = ring.size();
    const int32_t c = ring[at], prev = ring[(at + m - 1) % m], next = ring[(at + 1) % m];
    // The corner before prev gives the side arriving at prev that diagonalLeavesInward needs; with
    // four corners left it is the same corner as next.
    const int32_t beforePrev = ring[(at + m - 2) % m];
    const vemo_Vector& p = corner[prev];
    // An ear needs c to turn left, the diagonal prev-next to leave prev toward the inside, and
    // that diagonal to cross no remaining side.
    if (turnsLeft(p, corner[c], corner[next], normal) &&
        diagonalLeavesInward(p - corner[beforePrev], corner[c] - p, corner[next] - p, normal) &&
        diagonalIsFree(corner, ring, p, corner[next])) {
      // These are positions in tess.vertices, not vertex IDs.
      tess.indices.insert(tess.indices.end(), {prev, c, next});
      // Removing c moves next into slot at, so the walk tries the new corner there next; only past
      // the end does it wrap to 0.
      ring.erase(ring.begin() + static_cast<long>(at));
      if (at == ring.size()) at = 0;
      // Every cut ear starts a fresh round of attempts.
      attempts = 0;
      continue;
    }
    // A whole round of the shrunken ring with no ear means no cut is possible. Clearing the mode
    // stops isTesselated from trying again and makes it answer false.
    if (attempts >= static_cast<int32_t>(ring.size())) {
      reportError("vemo_Loop", "MakeTesselateData", 1, "Tesselate Error");
      setLoopTesselateMode(0);
      return;
    }
    at = (at + 1) % ring.size();
  }
  const size_t m = ring.size();
  // The last three corners form the final triangle. Example: a unit square first cuts the ear
  // {3,0,1} at corner 0, leaving the ring {1,2,3}, and the final triangle is {3,1,2}.
  tess.indices.insert(tess.indices.end(), {ring[(at + m - 1) % m], ring[at], ring[(at + 1) % m]});
  db_->loops_[id_].flags |= LOOP_TESSELATION_VALID;
}

bool vemo_Loop::isTesselated() {
  if (!getLoopTesselateMode()) return false;
  // The triangulation is made only when asked for and when the valid flag is not set.
  if (!isTesselationValid()) MakeTesselateData();
  return !getTessVertices().empty();
}

const std::vector<int32_t>& vemo_Loop::getTessVertices() const {
  return isAlive() ? db_->loopTess_.get(id_).vertices : emptyTess().vertices;
}

const std::vector<int32_t>& vemo_Loop::getTessIndices() const {
  return isAlive() ? db_->loopTess_.get(id_).indices : emptyTess().indices;
}

bool vemo_Loop::Check() const {
  if (!isAlive()) return false;
  const int32_t first = db_->loops_[id_].oneH;
  // A loop with no half-edge passes.
  if (first == 0) return true;
  auto fail = [this](int32_t code, int32_t half) {
    reportError("vemo_Loop", "Check", code, formatString("Loop[%d] ... Half[%d] ERROR", id_, half));
    return false;
  };
  // Code 1: the first half-edge is missing or belongs to another loop.
  if (!db_->existHalf(first) || db_->halves_[first].pL != id_) return fail(1, first);
  // Each half-edge is checked before the walk steps on from it.
  vemo_HalfCycle cycle(*db_, first);
  int32_t last = first;
  for (int32_t c : cycle) {
    // Code 3: a half-edge on the cycle belongs to another loop. Code 2 marks a broken forward link
    // from the first half-edge, and code 4 one from any later half-edge.
    if (db_->halves_[c].pL != id_) return fail(3, c);
    const int32_t next = db_->halves_[c].nH;
    if (!db_->existHalf(next) || db_->halves_[next].pH != c) return fail(c == first ? 2 : 4, c);
    last = c;
  }
  // When the walk stops without closing the cycle, the last half-edge visited is reported with
  // code 4.
  return cycle.closed() || fail(4, last);
}

void vemo_Loop::Print() const {
  if (!isAlive()) return;
  const int32_t oneH = db_->loops_[id_].oneH;
  reportMessageF("Loop[%d] = {", id_);
  if (oneH) reportMessageF("\t1H = %d", oneH);
  else reportMessage("\t1H = NULL");
  reportMessage("}");
}
