/*
 * Implements the element database: creation with a chosen ID, deletion, lookup, ID-ordered
 * iteration, sizing and clearing, copying, comparison and the debug prints and checks. Each path
 * that hands out or takes back an ID asks the kind's ID admin first and only then touches the
 * record tables, so a failed claim or release leaves the tables as they were. Prints and checks
 * share forElements, where -1 selects every used ID.
 */
#include "engine/solid/DataBase.h"

#include "engine/diag/ErrorQueue.h"

namespace {
const char* const CLASS_NAME = "vemo_DataBase";

// Runs fn on the element with that ID, or on every element in use for -1;
// reports the admin error for an ID not in use. The results are and-ed.
template <typename Fn>
bool forElements(const vemo_IDAdmin& ids, int32_t id, const char* method, const char* message,
                 Fn fn) {
  if (id == -1) {
    bool ok = true;
    // fn runs before ok is and-ed in, so a failing element does not stop the walk and every
    // element still gets printed or checked.
    ids.forEachUsed([&](int32_t i) { ok = fn(i) && ok; });
    return ok;
  }
  if (!ids.existID(id)) {
    reportError(CLASS_NAME, method, 1, message);
    return false;
  }
  return fn(id);
}

}  // namespace

// clearAll sets up the admins and the slot-0 records, so a new database already has its empty
// record.
vemo_DataBase::vemo_DataBase() { clearAll(); }

vemo_DataBase::vemo_DataBase(const vemo_DataBase& other) {
  clearAll();
  copyFrom(other);
}

vemo_DataBase& vemo_DataBase::operator=(const vemo_DataBase& other) {
  // Self-assignment is skipped; otherwise every member is overwritten, so no clearAll is needed
  // first.
  if (this != &other) copyFrom(other);
  return *this;
}

vemo_DataBase::~vemo_DataBase() = default;

vemo_Vertex vemo_DataBase::newVertexWithID(int32_t id) {
  // A failed claim returns a null handle before any table is touched.
  if (!vertexIDs_.claimID(id)) return vemo_Vertex();
  initVertex(id);
  return vemo_Vertex(this, id);
}

vemo_Half vemo_DataBase::newHalfWithID(int32_t id) {
  if (!halfIDs_.claimID(id)) return vemo_Half();
  initHalf(id);
  return vemo_Half(this, id);
}

vemo_Edge vemo_DataBase::newEdgeWithID(int32_t id) {
  if (!edgeIDs_.claimID(id)) return vemo_Edge();
  initEdge(id);
  return vemo_Edge(this, id);
}

vemo_Loop vemo_DataBase::newLoopWithID(int32_t id) {
  if (!loopIDs_.claimID(id)) return vemo_Loop();
  initLoop(id);
  return vemo_Loop(this, id);
}

bool vemo_DataBase::dropVertex(const vemo_Vertex& v) {
  // existVertex(v) rejects handles of another database and IDs not in use; the record and its
  // extras are reset only after the release succeeded, so the freed slot reads like a fresh one
  // until reused.
  if (!existVertex(v) || !vertexIDs_.releaseID(v.handleID())) return false;
  initVertex(v.handleID());
  return true;
}

bool vemo_DataBase::dropHalf(const vemo_Half& h) {
  if (!existHalf(h) || !halfIDs_.releaseID(h.handleID())) return false;
  initHalf(h.handleID());
  return true;
}

bool vemo_DataBase::dropEdge(const vemo_Edge& e) {
  if (!existEdge(e) || !edgeIDs_.releaseID(e.handleID())) return false;
  initEdge(e.handleID());
  return true;
}

bool vemo_DataBase::dropLoop(const vemo_Loop& l) {
  if (!existLoop(l) || !loopIDs_.releaseID(l.handleID())) return false;
  initLoop(l.handleID());
  return true;
}

vemo_Vertex vemo_DataBase::getVertex(int32_t id) const {
  // ID 0 and unused IDs give a null handle; the cast is needed because the handle keeps a
  // non-const database pointer.
  return existVertex(id) ? vemo_Vertex(const_cast<vemo_DataBase*>(this), id) : vemo_Vertex();
}

vemo_Half vemo_DataBase::getHalf(int32_t id) const {
  return existHalf(id) ? vemo_Half(const_cast<vemo_DataBase*>(this), id) : vemo_Half();
}

vemo_Edge vemo_DataBase::getEdge(int32_t id) const {
  return existEdge(id) ? vemo_Edge(const_cast<vemo_DataBase*>(this), id) : vemo_Edge();
}

vemo_Loop vemo_DataBase::getLoop(int32_t id) const {
  return existLoop(id) ? vemo_Loop(const_cast<vemo_DataBase*>(this), id) : vemo_Loop();
}

namespace {
// The next used ID after a handle's; a null or foreign handle starts at the beginning.
int32_t nextAfter(const vemo_IDAdmin& ids, const vemo_Topology& t, const vemo_DataBase* db) {
  // A null handle or one of another database starts the search at 0. A result not above from
  // becomes 0, which is never in use since IDs start at 1, so the caller gets a null handle.
  // Example: used IDs 2, 5, 9; a handle with ID 5 gives 9, and one with ID 9 gives a null handle.
  const int32_t from = (t.getDataBase() == db && !t.isNull()) ? t.handleID() : 0;
  const int32_t next = ids.nextUsedID(from);
  return next > from ? next : 0;
}
}  // namespace

vemo_Vertex vemo_DataBase::nextVertex(const vemo_Vertex& v) const {
  return getVertex(nextAfter(vertexIDs_, v, this));
}

vemo_Half vemo_DataBase::nextHalf(const vemo_Half& h) const {
  return getHalf(nextAfter(halfIDs_, h, this));
}

vemo_Edge vemo_DataBase::nextEdge(const vemo_Edge& e) const {
  return getEdge(nextAfter(edgeIDs_, e, this));
}

vemo_Loop vemo_DataBase::nextLoop(const vemo_Loop& l) const {
  return getLoop(nextAfter(loopIDs_, l, this));
}

vemo_Vertex vemo_DataBase::lastVertex() const { return getVertex(vertexIDs_.maxUsedID()); }
vemo_Half vemo_DataBase::lastHalf() const { return getHalf(halfIDs_.maxUsedID()); }
vemo_Edge vemo_DataBase::lastEdge() const { return getEdge(edgeIDs_.maxUsedID()); }
vemo_Loop vemo_DataBase::lastLoop() const { return getLoop(loopIDs_.maxUsedID()); }

void vemo_DataBase::resize(int32_t vertices, int32_t halves, int32_t edges, int32_t loops) {
  // clearAll shrinks every table to slot 0 and empties the side tables, so the resizes below only
  // add slots. Example: resize(3, 6, 3, 2) leaves vertices_ with 4 slots, slot 0 empty and 1 to 3
  // fresh.
  clearAll();
  vertexIDs_.fill(vertices);
  halfIDs_.fill(halves);
  edgeIDs_.fill(edges);
  loopIDs_.fill(loops);
  // The tables fill new slots with fresh records, and clearAll left no extras.
  vertices_.resize(vertices + 1);
  halves_.resize(halves + 1);
  halfMarks_.resize(halves + 1);
  edges_.resize(edges + 1);
  loops_.resize(loops + 1);
}

void vemo_DataBase::clearAll() {
  vertexIDs_.reset(1);
  halfIDs_.reset(1);
  edgeIDs_.reset(1);
  loopIDs_.reset(1);
  vertices_.clear();
  halves_.clear();
  halfMarks_.clear();
  edges_.clear();
  loops_.clear();
  vertexMaterial_.clear();
  edgeMaterial_.clear();
  loopMaterial_.clear();
  vertexNorm_.clear();
  pointSize_.clear();
  edgeCurve_.clear();
  lineWidth_.clear();
  loopNormal_.clear();
  loopTess_.clear();
  for (auto& table : attributes_) table.clear();
  normStates_ = false;
  // Slot 0 of every table is the empty record that "none" links read.
  vertices_.resize(1);
  halves_.resize(1);
  halfMarks_.resize(1);
  edges_.resize(1);
  loops_.resize(1);
  // resize filled these slots with the fresh records, which carry material mode 1 and, for loops,
  // the tesselate flag; these assignments zero slot 0 instead. Halves need none, since HALF_FRESH
  // and the half mark fill are already zero.
  vertices_[0] = vemo_VertexData{};
  edges_[0] = vemo_EdgeData{};
  loops_[0] = vemo_LoopData{};
}

void vemo_DataBase::copyFrom(const vemo_DataBase& other) {
  // Links are IDs, so copying the tables translates every link into a link to
  // this database's element with the same ID.
  vertexIDs_ = other.vertexIDs_;
  halfIDs_ = other.halfIDs_;
  edgeIDs_ = other.edgeIDs_;
  loopIDs_ = other.loopIDs_;
  vertices_ = other.vertices_;
  halves_ = other.halves_;
  halfMarks_ = other.halfMarks_;
  edges_ = other.edges_;
  loops_ = other.loops_;
  vertexMaterial_ = other.vertexMaterial_;
  edgeMaterial_ = other.edgeMaterial_;
  loopMaterial_ = other.loopMaterial_;
  vertexNorm_ = other.vertexNorm_;
  pointSize_ = other.pointSize_;
  edgeCurve_ = other.edgeCurve_;
  lineWidth_ = other.lineWidth_;
  loopNormal_ = other.loopNormal_;
  loopTess_ = other.loopTess_;
  for (int i = 0; i < 4; ++i) attributes_[i] = other.attributes_[i];
  normStates_ = other.normStates_;
}

bool vemo_DataBase::operator==(const vemo_DataBase& other) const {
  auto sameIDs = [](const vemo_IDAdmin& a, const vemo_IDAdmin& b) {
    // Walks both admins in step from ID 0; they match only if each pair of used IDs is equal and
    // both run out together. Example: {1, 2, 3} against {1, 2} fails once the first reaches 3 and
    // the second has none left.
    int32_t i = a.nextUsedID(0), j = b.nextUsedID(0);
    for (; i >= 1 && j >= 1; i = a.nextUsedID(i), j = b.nextUsedID(j))
      if (i != j) return false;
    return i < 1 && j < 1;
  };
  if (!sameIDs(vertexIDs_, other.vertexIDs_) || !sameIDs(halfIDs_, other.halfIDs_) ||
      !sameIDs(edgeIDs_, other.edgeIDs_) || !sameIDs(loopIDs_, other.loopIDs_))
    return false;
  // Only records of used IDs are compared, and only links and positions; marks, flags, material
  // modes and the side tables play no part. Since the used IDs match, each i is also in use in
  // other.
  for (int32_t i = vertexIDs_.nextUsedID(0); i >= 1; i = vertexIDs_.nextUsedID(i)) {
    const vemo_VertexData &a = vertices_[i], &b = other.vertices_[i];
    if (a.oneH != b.oneH ||
        vemo_Vector(a.pos[0], a.pos[1], a.pos[2]) != vemo_Vector(b.pos[0], b.pos[1], b.pos[2]))
      return false;
  }
  for (int32_t i = halfIDs_.nextUsedID(0); i >= 1; i = halfIDs_.nextUsedID(i)) {
    const vemo_HalfData &a = halves_[i], &b = other.halves_[i];
    if (a.v != b.v || a.nH != b.nH || a.pH != b.pH || a.pE != b.pE || a.pL != b.pL) return false;
  }
  for (int32_t i = edgeIDs_.nextUsedID(0); i >= 1; i = edgeIDs_.nextUsedID(i))
    if (edges_[i].lH != other.edges_[i].lH || edges_[i].rH != other.edges_[i].rH) return false;
  for (int32_t i = loopIDs_.nextUsedID(0); i >= 1; i = loopIDs_.nextUsedID(i))
    if (loops_[i].oneH != other.loops_[i].oneH) return false;
  return true;
}

void vemo_DataBase::VPrint(int32_t id) const {
  // The lambda always answers true, so the print result carries nothing and is dropped.
  forElements(vertexIDs_, id, "VPrint", "Vertex Admin Error.", [this](int32_t i) {
    getVertex(i).Print();
    return true;
  });
}

void vemo_DataBase::HPrint(int32_t id) const {
  forElements(halfIDs_, id, "HPrint", "Half Edge Admin Error.", [this](int32_t i) {
    getHalf(i).Print();
    return true;
  });
}

void vemo_DataBase::EPrint(int32_t id) const {
  forElements(edgeIDs_, id, "EPrint", "Edge Admin Error.", [this](int32_t i) {
    getEdge(i).Print();
    return true;
  });
}

void vemo_DataBase::LPrint(int32_t id) const {
  forElements(loopIDs_, id, "LPrint", "Loop Admin Error.", [this](int32_t i) {
    getLoop(i).Print();
    return true;
  });
}

bool vemo_DataBase::VCheck(int32_t id) const {
  return forElements(vertexIDs_, id, "VCheck", "Vertex Admin Error.",
                     [this](int32_t i) { return getVertex(i).Check(); });
}

bool vemo_DataBase::HCheck(int32_t id) const {
  return forElements(halfIDs_, id, "HCheck", "Half Edge Admin Error.",
                     [this](int32_t i) { return getHalf(i).Check(); });
}

bool vemo_DataBase::ECheck(int32_t id) const {
  return forElements(edgeIDs_, id, "ECheck", "Edge Admin Error.",
                     [this](int32_t i) { return getEdge(i).Check(); });
}

bool vemo_DataBase::LCheck(int32_t id) const {
  return forElements(loopIDs_, id, "LCheck", "Loop Admin Error",
                     [this](int32_t i) { return getLoop(i).Check(); });
}

bool vemo_DataBase::Check() const {
  // Each check runs into its own variable, so all four kinds are checked and report their errors;
  // one && chain would stop at the first failure.
  const bool v = VCheck();
  const bool h = HCheck();
  const bool e = ECheck();
  const bool l = LCheck();
  return v && h && e && l;
}

size_t vemo_DataBase::memoryBytes() const {
  // Sums the chunk bytes of the record and side tables only; the ID admins, the attribute maps and
  // the heap storage of the tesselation vectors are not in the sum.
  return vertices_.bytes() + halves_.bytes() + halfMarks_.bytes() + edges_.bytes() +
         loops_.bytes() + vertexMaterial_.bytes() + edgeMaterial_.bytes() +
         loopMaterial_.bytes() + vertexNorm_.bytes() + pointSize_.bytes() + edgeCurve_.bytes() +
         lineWidth_.bytes() + loopNormal_.bytes() + loopTess_.bytes();
}
