#include "SolidFixture.h"

#include <numeric>
#include <vector>

vemo_Loop SolidFixture::polygon(const std::vector<vemo_Vector>& points, std::vector<vemo_Half>* out) {
  std::vector<vemo_Vertex> v;
  for (const vemo_Vector& p : points) v.push_back(op.makeVertex(p));
  const size_t n = v.size();
  std::vector<vemo_Half> inner;
  vemo_Edge e = op.MakeEdge1(v[0], v[1]);
  inner.push_back(from(e, v[0]));
  for (size_t k = 1; k + 1 < n; ++k) {
    const vemo_Half prev = inner.back();
    e = op.MakeEdge2(v[k], v[k + 1], prev, prev.getNH(), true, false);
    inner.push_back(from(e, v[k]));
  }
  const vemo_Half last = inner.back(), first = inner.front();
  e = op.MakeEdge3(v[n - 1], v[0], last, last.getNH(), first.getPH(), first, false, false);
  inner.push_back(from(e, v[n - 1]));
  if (out) *out = inner;
  return op.makeLoop(first);
}

std::string auditSolid(const vemo_DataBase& db) {
  const vemo_IDAdmin& H = db.getHalfIDs();
  for (int32_t h = H.nextUsedID(0); h >= 1; h = H.nextUsedID(h)) {
    const vemo_HalfData& d = db.halfData(h);
    if (!db.existHalf(d.nH) || db.halfData(d.nH).pH != h) return "next of half " + std::to_string(h);
    if (!db.existHalf(d.pH) || db.halfData(d.pH).nH != h) return "prev of half " + std::to_string(h);
    if (!db.existEdge(d.pE)) return "edge of half " + std::to_string(h);
    const vemo_EdgeData& e = db.edgeData(d.pE);
    if (e.lH != h && e.rH != h) return "edge does not hold half " + std::to_string(h);
    if (!db.existVertex(d.v)) return "vertex of half " + std::to_string(h);
    const int32_t partner = e.lH == h ? e.rH : e.lH;
    if (db.halfData(d.nH).v != db.halfData(partner).v) return "half " + std::to_string(h) + " ends elsewhere";
    if (d.pL && !db.existLoop(d.pL)) return "loop of half " + std::to_string(h);
    if (db.halfData(d.nH).pL != d.pL) return "cycle of half " + std::to_string(h) + " mixes loops";
  }
  const vemo_IDAdmin& L = db.getLoopIDs();
  std::vector<int32_t> loopOfCycleSeen;
  for (int32_t l = L.nextUsedID(0); l >= 1; l = L.nextUsedID(l)) {
    const int32_t oneH = db.loopData(l).oneH;
    if (!db.existHalf(oneH) || db.halfData(oneH).pL != l) return "oneH of loop " + std::to_string(l);
  }
  // Each loop owns exactly one cycle: count loop-labelled cycles.
  std::vector<char> seen(H.getHighestID() + 1, 0);
  int32_t labelledCycles = 0;
  for (int32_t h = H.nextUsedID(0); h >= 1; h = H.nextUsedID(h)) {
    if (seen[h]) continue;
    for (int32_t c = h; !seen[c]; c = db.halfData(c).nH) seen[c] = 1;
    labelledCycles += db.halfData(h).pL != 0;
  }
  if (labelledCycles != db.countLoops()) return "loops and labelled cycles differ";
  // The outgoing half-edges of every vertex form one rotation from its oneH.
  std::vector<int32_t> outgoing(db.getVertexIDs().getHighestID() + 1, 0);
  for (int32_t h = H.nextUsedID(0); h >= 1; h = H.nextUsedID(h)) ++outgoing[db.halfData(h).v];
  const vemo_IDAdmin& V = db.getVertexIDs();
  for (int32_t v = V.nextUsedID(0); v >= 1; v = V.nextUsedID(v)) {
    const int32_t start = db.vertexData(v).oneH;
    if (start == 0) {
      if (outgoing[v]) return "vertex " + std::to_string(v) + " has edges but no oneH";
      continue;
    }
    if (!db.existHalf(start) || db.halfData(start).v != v) return "oneH of vertex " + std::to_string(v);
    int32_t n = 0;
    int32_t o = start;
    do {
      if (db.halfData(o).v != v || ++n > outgoing[v]) return "rotation of vertex " + std::to_string(v);
      const vemo_EdgeData& e = db.edgeData(db.halfData(o).pE);
      o = db.halfData(e.lH == o ? e.rH : e.lH).nH;
    } while (o != start);
    if (n != outgoing[v]) return "vertex " + std::to_string(v) + " has two rotations";
  }
  return "";
}

int32_t twiceGenus(const vemo_DataBase& db) {
  const vemo_IDAdmin& V = db.getVertexIDs();
  const vemo_IDAdmin& H = db.getHalfIDs();
  const vemo_IDAdmin& E = db.getEdgeIDs();
  std::vector<int32_t> parent(V.getHighestID() + 1);
  std::iota(parent.begin(), parent.end(), 0);
  auto root = [&parent](int32_t x) {
    while (parent[x] != x) x = parent[x] = parent[parent[x]];
    return x;
  };
  for (int32_t e = E.nextUsedID(0); e >= 1; e = E.nextUsedID(e))
    parent[root(db.halfData(db.edgeData(e).lH).v)] = root(db.halfData(db.edgeData(e).rH).v);
  int32_t components = 0, isolated = 0;
  for (int32_t v = V.nextUsedID(0); v >= 1; v = V.nextUsedID(v)) {
    components += root(v) == v;
    isolated += db.vertexData(v).oneH == 0;
  }
  std::vector<char> seen(H.getHighestID() + 1, 0);
  int32_t cycles = 0;
  for (int32_t h = H.nextUsedID(0); h >= 1; h = H.nextUsedID(h)) {
    if (seen[h]) continue;
    ++cycles;
    for (int32_t c = h; !seen[c]; c = db.halfData(c).nH) seen[c] = 1;
  }
  const int32_t chi = db.countVertices() - db.countEdges() + cycles + isolated;
  const int32_t twice = 2 * components - chi;
  return (twice >= 0 && twice % 2 == 0) ? twice : -1;
}
