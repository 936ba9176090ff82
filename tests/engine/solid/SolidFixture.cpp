/*
 * Builds and checks half-edge solids for the operation tests. polygon makes one closed ring of
 * edges through the fixture's operation layer and wraps it in a loop. auditSolid only reads a
 * database: it walks every half-edge, loop and vertex and returns the first broken rule it finds
 * as text. twiceGenus derives twice the genus from element counts and half-edge cycles.
 * subdividedIcosahedron produces a 1-based triangle mesh for tests that build larger solids.
 */
#include "SolidFixture.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <utility>
#include <vector>

// Needs at least two points, because v[0] and v[1] are read unconditionally. The first edge comes
// from MakeEdge1, each middle edge from MakeEdge2 given the previous half and its next, and
// MakeEdge3 joins corner n - 1 back to corner 0 between the last and first halves, closing the
// ring. from() picks the half that starts at corner k, so inner[k] runs from corner k to k + 1.
// For three points the edges are 0-1, 1-2 and 2-0.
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
  // Copied after the closing edge, so out holds all n halves.
  if (out) *out = inner;
  return op.makeLoop(first);
}

std::string auditSolid(const vemo_DataBase& db) {
  const vemo_IDAdmin& H = db.getHalfIDs();
  // nextUsedID(0) gives the lowest used ID, and the walk ends once it returns a value below 1.
  // Each half must agree with its next and previous in both directions, be held by its edge, and
  // have its next half start where its partner starts, that is where this half ends.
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
    // Every half of one nH cycle therefore carries the same loop label, so any single member can
    // stand for the cycle below.
    if (db.halfData(d.nH).pL != d.pL) return "cycle of half " + std::to_string(h) + " mixes loops";
  }
  const vemo_IDAdmin& L = db.getLoopIDs();
  std::vector<int32_t> loopOfCycleSeen;
  for (int32_t l = L.nextUsedID(0); l >= 1; l = L.nextUsedID(l)) {
    const int32_t oneH = db.loopData(l).oneH;
    // A loop's oneH must be a half that carries that loop.
    if (!db.existHalf(oneH) || db.halfData(oneH).pL != l) return "oneH of loop " + std::to_string(l);
  }
  // Each loop owns exactly one cycle: count loop-labelled cycles.
  std::vector<char> seen(H.getHighestID() + 1, 0);
  int32_t labelledCycles = 0;
  for (int32_t h = H.nextUsedID(0); h >= 1; h = H.nextUsedID(h)) {
    if (seen[h]) continue;
    // The link checks make nH one-to-one, so every cycle is closed and disjoint from the others,
    // and marking from an unseen half always comes back to it.
    for (int32_t c = h; !seen[c]; c = db.halfData(c).nH) seen[c] = 1;
    labelledCycles += db.halfData(h).pL != 0;
  }
  // Every loop labels at least one cycle through its oneH, so equal counts leave exactly one cycle
  // per loop; a loop spread over two cycles pushes the count above countLoops.
  if (labelledCycles != db.countLoops()) return "loops and labelled cycles differ";
  // The outgoing half-edges of every vertex form one rotation from its oneH.
  std::vector<int32_t> outgoing(db.getVertexIDs().getHighestID() + 1, 0);
  // outgoing[v] counts the halves that start at v; unused IDs stay 0.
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
      // The n bound ends a walk that never returns to start.
      if (db.halfData(o).v != v || ++n > outgoing[v]) return "rotation of vertex " + std::to_string(v);
      const vemo_EdgeData& e = db.edgeData(db.halfData(o).pE);
      // The partner of o ends at v, so the partner's next starts at v again and is the following
      // half around v.
      o = db.halfData(e.lH == o ? e.rH : e.lH).nH;
    } while (o != start);
    // Fewer steps than outgoing halves means some halves at v form a second, separate rotation.
    if (n != outgoing[v]) return "vertex " + std::to_string(v) + " has two rotations";
  }
  return "";
}

// Union-find with path halving joins the two end vertices of every edge, and components counts the
// roots among used vertices. Each isolated vertex adds one to chi, so a lone vertex (V 1, E 0, no
// cycles) gives chi 2 and genus 0. Every nH cycle counts, labelled or not. For a closed
// triangulated sphere with V 12, E 30 and 20 cycles, chi is 2, one component gives 2 * 1 - 2 = 0.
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

// The twelve corners are the cyclic permutations of (±1, ±t, 0). Each level replaces every
// triangle with three corner triangles and a middle one, all keeping the parent's winding. New
// midpoints are normalised to unit length.
vemo_PrimitiveMesh subdividedIcosahedron(int levels) {
  const double t = (1.0 + std::sqrt(5.0)) / 2.0;
  vemo_PrimitiveMesh mesh;
  mesh.vertices = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                   {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
  mesh.faces = {{1, 12, 6}, {1, 6, 2}, {1, 2, 8},  {1, 8, 11}, {1, 11, 12}, {2, 6, 10}, {6, 12, 5},
                {12, 11, 3}, {11, 8, 7}, {8, 2, 9}, {4, 10, 5}, {4, 5, 3},   {4, 3, 7},  {4, 7, 9},
                {4, 9, 10}, {5, 10, 6}, {3, 5, 12}, {7, 3, 11}, {9, 7, 8},   {10, 9, 2}};
  for (int level = 0; level < levels; ++level) {
    // Keyed by the undirected edge and rebuilt each level, so the two faces sharing an edge reuse
    // one midpoint.
    std::map<std::pair<int, int>, int> middle;
    auto midpoint = [&](int a, int b) {
      auto key = std::make_pair(std::min(a, b), std::max(a, b));
      auto found = middle.find(key);
      if (found != middle.end()) return found->second;
      vemo_Vector m = (mesh.vertices[a - 1] + mesh.vertices[b - 1]) * 0.5;
      m.normalize();
      mesh.vertices.push_back(m);
      // The index is the size after the push, which makes it 1-based: on level 0 the first
      // midpoint becomes vertex 13.
      return middle[key] = static_cast<int>(mesh.vertices.size());
    };
    // Written to a separate list so mesh.faces is not changed while it is iterated; the face count
    // goes 20, 80, 320.
    std::vector<std::vector<int>> finer;
    for (const auto& f : mesh.faces) {
      int ab = midpoint(f[0], f[1]), bc = midpoint(f[1], f[2]), ca = midpoint(f[2], f[0]);
      finer.push_back({f[0], ab, ca});
      finer.push_back({f[1], bc, ab});
      finer.push_back({f[2], ca, bc});
      finer.push_back({ab, bc, ca});
    }
    mesh.faces = finer;
  }
  return mesh;
}
