/*
 * Builds a solid's half-edges from indexed faces, first through the bulk builder and, when that
 * returns false, one element at a time. The element path makes one vertex per position. Then, for
 * each face, DefineNewEH makes or reuses an edge per side and counts in useCount_ how many faces
 * use it, and linkCycle ties the face's half-edges into a loop's cycle. SearchUndefLoop then
 * chains half-edges left without a successor into boundary cycles. A failed build empties the
 * whole database, including elements it held before.
 */
#include "engine/solid/IFSetHandle.h"

#include <cstddef>
#include <utility>

#include "engine/diag/ErrorQueue.h"
#include "engine/shape/ParserData.h"
#include "engine/solid/DataBase.h"

namespace {

const char* const CLASS_NAME = "vemo_IFSetHandle";

size_t slot(int32_t id) { return static_cast<size_t>(id); }

}  // namespace

vemo_IFSetHandle::~vemo_IFSetHandle() = default;

uint64_t vemo_IFSetHandle::edgeKey(int32_t a, int32_t b) {
  // Both directions of a side give one key: (7, 3) and (3, 7) both put 3 in the high word and 7 in
  // the low.
  if (a > b) std::swap(a, b);
  return uint64_t(uint32_t(a)) << 32 | uint32_t(b);
}

bool vemo_IFSetHandle::buildTopology(const std::vector<vemo_Vector>& positions,
                                     const std::vector<std::vector<int>>& faces, int flag) {
  return build(vemo_PositionView(positions), vemo_FaceView(faces), flag, nullptr);
}

bool vemo_IFSetHandle::buildTopology(const vemo_FaceList& list, int flag) {
  return build(vemo_PositionView(list.positions.data(), list.vertexCount()),
               vemo_FaceView(list.corners.data(), list.faceStart.data(), list.faceCount()), flag, nullptr);
}

bool vemo_IFSetHandle::buildTolerant(const std::vector<vemo_Vector>& positions,
                                     const std::vector<std::vector<int>>& faces, vemo_BuildRepairs& repairs) {
  return build(vemo_PositionView(positions), vemo_FaceView(faces), 1, &repairs);
}

bool vemo_IFSetHandle::buildTolerant(const vemo_FaceList& list, vemo_BuildRepairs& repairs) {
  return build(vemo_PositionView(list.positions.data(), list.vertexCount()),
               vemo_FaceView(list.corners.data(), list.faceStart.data(), list.faceCount()), 1, &repairs);
}

bool vemo_IFSetHandle::build(const vemo_PositionView& positions, const vemo_FaceView& faces, int flag,
                             vemo_BuildRepairs* repairs) {
  if (!database_) return false;
  // The bulk build links every half-edge into at most one cycle, each link
  // both ways, and every edge and vertex to half-edges of its own, so the
  // database check that follows the element build cannot fail after it (the
  // tests run the check on bulk builds and compare them with element builds).
  if (vemo_BulkBuild(*database_, positions, faces).build(flag, repairs)) {
    // When sharing or repairs are asked for, half-edges still without a successor are chained into
    // boundary cycles; if that fails, the database is emptied.
    if ((flag == 1 || repairs) && !SearchUndefLoop()) {
      database_->clearAll();
      return false;
    }
    return true;
  }
  // Rare: the lists are copied into the nested form the element build reads.
  std::vector<vemo_Vector> vectors;
  std::vector<std::vector<int>> nested;
  // Only views without an underlying vector are copied; the others are passed through as they are.
  if (!positions.vectors) {
    double p[3];
    for (size_t k = 0; k < positions.count; ++k) {
      positions.get(k, p);
      vectors.emplace_back(p[0], p[1], p[2]);
    }
  }
  if (!faces.nested)
    for (size_t f = 0; f < faces.count; ++f) nested.emplace_back(faces.face(f), faces.face(f) + faces.size(f));
  return buildTopologyByElement(positions.vectors ? *positions.vectors : vectors,
                                faces.nested ? *faces.nested : nested, flag);
}

bool vemo_IFSetHandle::buildTopologyByElement(const std::vector<vemo_Vector>& positions,
                                              const std::vector<std::vector<int>>& faces, int flag) {
  if (!database_) return false;
  for (const vemo_Vector& p : positions) database_->newVertex().setPos(p);
  VertexEdges vertexEdges;
  // Edges already in the database count as used by no face. The map is local to this build too, so
  // shared sides only join edges made in this build.
  useCount_.assign(slot(database_->getEdgeIDs().getHighestID()) + 1, 0);
  for (const std::vector<int>& face : faces) {
    if (!defineFace(face, vertexEdges, flag)) {
      database_->clearAll();
      return false;
    }
  }
  // Chaining runs first, so the check sees boundary half-edges with their links set.
  if (flag == 1 && (!SearchUndefLoop() || !database_->Check())) {
    database_->clearAll();
    return false;
  }
  return true;
}

bool vemo_IFSetHandle::defineFace(const std::vector<int>& corners, VertexEdges& vertexEdges, int flag) {
  HalfList sides, outer;
  const size_t n = corners.size();
  // Side i runs from corner i to the next, wrapping: corners 4, 5, 6 give sides 4 to 5, 5 to 6 and
  // 6 to 4.
  for (size_t i = 0; i < n; ++i)
    if (!DefineNewEH(corners[i], corners[(i + 1) % n], vertexEdges, sides, outer, flag)) return false;
  // A face with no corners makes no loop and is not an error.
  if (sides.empty()) return true;
  vemo_Loop loop = database_->newLoop();
  linkCycle(sides, loop.getID());
  loop.setOneH(database_->getHalf(sides.front()));
  // With flag 0 the partners get a cycle of their own that belongs to no loop (0).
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
  // A side already made by another face reuses the edge's left half. A third face on one edge is
  // reported, with both end positions, and fails.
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
  // Each new edge points both its vertices at its halves, so a vertex keeps the half of the last
  // edge made at it.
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
  // Half-edges without a predecessor, by the vertex they start at (one
  // counting sort): the only candidates to continue a boundary cycle.
  std::vector<int32_t> start(slot(database_->getVertexIDs().getHighestID()) + 2, 0);
  bool unchained = false;
  halves.forEachUsed([&](int32_t h) {
    const vemo_HalfData& d = database_->halfData(h);
    if (d.pH == 0) ++start[slot(d.v) + 1];
    unchained = unchained || d.nH == 0;
  });
  // There is nothing to chain when every half-edge already has a successor.
  if (!unchained) return true;
  for (size_t v = 1; v < start.size(); ++v) start[v] += start[v - 1];
  HalfList open(slot(start.back()));
  {
    std::vector<int32_t> fill(start.begin(), start.end() - 1);
    halves.forEachUsed([&](int32_t h) {
      if (database_->halfData(h).pH == 0) open[slot(fill[slot(database_->halfData(h).v)]++)] = h;
    });
  }
  for (int32_t h = halves.getFirstID(); h <= halves.getHighestID(); ++h) {
    // nH is read at this point, so half-edges chained by an earlier walk are skipped.
    if (!halves.existID(h) || database_->halfData(h).nH != 0) continue;
    int32_t c = h;
    do {
      const vemo_EdgeData& e = database_->edgeData(database_->halfData(c).pE);
      const int32_t end = database_->halfData(e.lH == c ? e.rH : e.lH).v;
      int32_t next = 0, count = 0;
      for (int32_t k = start[slot(end)]; k < start[slot(end) + 1]; ++k)
        if (const int32_t candidate = open[slot(k)]; database_->halfData(candidate).pH == 0) {
          next = candidate;
          ++count;
        }
      // Exactly one unclaimed candidate must continue the walk. None leaves the boundary open; two
      // mean boundary cycles touch at that vertex. The database is not emptied here.
      if (count != 1) {
        reportError(CLASS_NAME, "SearchUndefLoop", 1, "Half Edge Count Error.");
        return false;
      }
      database_->halfData(c).nH = next;
      // Setting pH takes next out of the candidates, so each is taken once and every walk ends.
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
