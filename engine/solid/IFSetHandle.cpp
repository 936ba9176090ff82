#include "engine/solid/IFSetHandle.h"

#include <cstddef>
#include <utility>

#include "engine/diag/ErrorQueue.h"
#include "engine/solid/DataBase.h"

namespace {

const char* const CLASS_NAME = "vemo_IFSetHandle";

size_t slot(int32_t id) { return static_cast<size_t>(id); }

}  // namespace

vemo_IFSetHandle::~vemo_IFSetHandle() = default;

uint64_t vemo_IFSetHandle::edgeKey(int32_t a, int32_t b) {
  if (a > b) std::swap(a, b);
  return uint64_t(uint32_t(a)) << 32 | uint32_t(b);
}

bool vemo_IFSetHandle::buildTopology(const std::vector<vemo_Vector>& positions,
                                     const std::vector<std::vector<int>>& faces, int flag) {
  if (!database_) return false;
  for (const vemo_Vector& p : positions) database_->newVertex().setPos(p);
  VertexEdges vertexEdges;
  useCount_.assign(slot(database_->getEdgeIDs().getHighestID()) + 1, 0);
  for (const std::vector<int>& face : faces) {
    if (!defineFace(face, vertexEdges, flag)) {
      database_->clearAll();
      return false;
    }
  }
  if (flag == 1 && (!SearchUndefLoop() || !database_->Check())) {
    database_->clearAll();
    return false;
  }
  return true;
}

bool vemo_IFSetHandle::defineFace(const std::vector<int>& corners, VertexEdges& vertexEdges, int flag) {
  HalfList sides, outer;
  const size_t n = corners.size();
  for (size_t i = 0; i < n; ++i)
    if (!DefineNewEH(corners[i], corners[(i + 1) % n], vertexEdges, sides, outer, flag)) return false;
  if (sides.empty()) return true;
  vemo_Loop loop = database_->newLoop();
  linkCycle(sides, loop.getID());
  loop.setOneH(database_->getHalf(sides.front()));
  if (flag == 0) linkCycle(outer, 0);
  return true;
}

void vemo_IFSetHandle::linkCycle(const HalfList& halves, int32_t loop) {
  const size_t n = halves.size();
  for (size_t i = 0; i < n; ++i) {
    vemo_HalfData& h = database_->halfData(halves[i]);
    h.nH = halves[(i + 1) % n];
    h.pH = halves[(i + n - 1) % n];
    h.pL = loop;
  }
}

bool vemo_IFSetHandle::DefineNewEH(int fromID, int toID, VertexEdges& vertexEdges, HalfList& sides, HalfList& outer,
                                   int flag) {
  if (!database_->existVertex(fromID) || !database_->existVertex(toID)) {
    reportError(CLASS_NAME, "DefineNewEH", 1, "No Exist Vertex Error.");
    return false;
  }
  // With shared sides there is at most one edge between two vertices.
  const auto shared = flag == 1 ? vertexEdges.find(edgeKey(fromID, toID)) : vertexEdges.end();
  if (shared != vertexEdges.end()) {
    const int32_t edge = shared->second;
    sides.push_back(database_->edgeData(edge).lH);
    if (++useCount_[slot(edge)] > 2) {
      reportConflict(edge);
      return false;
    }
    return true;
  }
  // A new edge: its right half runs along this side, its left half the other way.
  const int32_t edge = database_->newEdge().getID();
  const int32_t r = database_->newHalf().getID();
  const int32_t l = database_->newHalf().getID();
  database_->edgeData(edge).rH = r;
  database_->edgeData(edge).lH = l;
  database_->halfData(r).v = fromID;
  database_->halfData(l).v = toID;
  database_->halfData(r).pE = edge;
  database_->halfData(l).pE = edge;
  database_->vertexData(fromID).oneH = r;
  database_->vertexData(toID).oneH = l;
  if (flag == 1) vertexEdges.emplace(edgeKey(fromID, toID), edge);
  if (useCount_.size() <= slot(edge)) useCount_.resize(slot(edge) + 1, 0);
  useCount_[slot(edge)] = 1;
  sides.push_back(r);
  if (flag == 0) outer.push_back(l);
  return true;
}

bool vemo_IFSetHandle::SearchUndefLoop() {
  if (!database_) return false;
  const vemo_IDAdmin& halves = database_->getHalfIDs();
  // Half-edges without a predecessor, by the vertex they start at: the only
  // candidates to continue a boundary cycle.
  std::vector<HalfList> open(slot(database_->getVertexIDs().getHighestID()) + 1);
  for (int32_t h = halves.nextUsedID(0); h >= 1; h = halves.nextUsedID(h))
    if (database_->halfData(h).pH == 0) open[slot(database_->halfData(h).v)].push_back(h);
  for (int32_t h = halves.nextUsedID(0); h >= 1; h = halves.nextUsedID(h)) {
    if (database_->halfData(h).nH != 0) continue;
    int32_t c = h;
    do {
      const vemo_EdgeData& e = database_->edgeData(database_->halfData(c).pE);
      const int32_t end = database_->halfData(e.lH == c ? e.rH : e.lH).v;
      int32_t next = 0, count = 0;
      for (int32_t candidate : open[slot(end)])
        if (database_->halfData(candidate).pH == 0) {
          next = candidate;
          ++count;
        }
      if (count != 1) {
        reportError(CLASS_NAME, "SearchUndefLoop", 1, "Half Edge Count Error.");
        return false;
      }
      database_->halfData(c).nH = next;
      database_->halfData(next).pH = c;
      c = next;
    } while (c != h);
  }
  return true;
}

void vemo_IFSetHandle::reportConflict(int32_t edge) {
  const vemo_EdgeData& e = database_->edgeData(edge);
  const int32_t right = database_->halfData(e.rH).v, left = database_->halfData(e.lH).v;
  const double* r = database_->vertexData(right).pos;
  const double* l = database_->vertexData(left).pos;
  reportError(CLASS_NAME, "DefineNewEH", 2,
              formatString("Edge ID ... %d\nVID ... %d, %d\nRPosition ... (%g, %g, %g), LPosition ... (%g, %g, %g), ",
                           edge, right, left, r[0], r[1], r[2], l[0], l[1], l[2]));
}
