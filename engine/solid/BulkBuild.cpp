#include "engine/solid/BulkBuild.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

#include "engine/solid/DataBase.h"

namespace {
// Group state of a shared side (tolerant and strict sharing builds).
enum : uint8_t { USED_RIGHT = 1, USED_LEFT = 2, RIGHT_RUNS_UP = 4 };

// Relative to the squared side lengths, so the test does not depend on the model's units.
constexpr double ZERO_AREA = 1e-12;

template <typename T>
void release(std::vector<T>& v) {
  std::vector<T>().swap(v);
}
}  // namespace

void vemo_PositionView::get(size_t k, double out[3]) const {
  if (vectors) {
    const vemo_Vector& p = (*vectors)[k];
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
  } else {
    std::copy(flat + 3 * k, flat + 3 * k + 3, out);
  }
}

// A face that repeats a vertex, has fewer than three corners, or whose
// corners span no area (no normal can be computed for it).
bool vemo_BulkBuild::isDegenerate(size_t f) {
  const int32_t* c = faces_.face(f);
  const int32_t n = faces_.size(f);
  if (n < 3) return true;
  if (n == 3) {
    if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2]) return true;
  } else {
    ids_.assign(c, c + n);
    std::sort(ids_.begin(), ids_.end());
    if (std::adjacent_find(ids_.begin(), ids_.end()) != ids_.end()) return true;
  }
  corners_.resize(static_cast<size_t>(n));
  normals_.resize(static_cast<size_t>(n));
  for (int32_t k = 0; k < n; ++k) positions_.get(static_cast<size_t>(c[k] - 1), corners_[k].data());
  // The loop normal's rule: corner normals turned towards their sum, then summed.
  double sum[3] = {0, 0, 0}, scale = 0;
  for (int32_t k = 0; k < n; ++k) {
    const auto& p = corners_[(k + n - 1) % n];
    const auto& q = corners_[k];
    const auto& r = corners_[(k + 1) % n];
    const double a[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
    const double b[3] = {r[0] - q[0], r[1] - q[1], r[2] - q[2]};
    normals_[k] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    for (int i = 0; i < 3; ++i) sum[i] += normals_[k][i];
    scale += a[0] * a[0] + a[1] * a[1] + a[2] * a[2];
  }
  double result[3] = {0, 0, 0};
  for (const auto& m : normals_) {
    const double sign = m[0] * sum[0] + m[1] * sum[1] + m[2] * sum[2] < 0.0 ? -1.0 : 1.0;
    for (int i = 0; i < 3; ++i) result[i] += sign * m[i];
  }
  return std::sqrt(result[0] * result[0] + result[1] * result[1] + result[2] * result[2]) <= ZERO_AREA * scale;
}

// For every side of a kept face, the first side (global index) that joins the
// same two vertices; -1 for the sides of skipped faces. The sides are
// bucketed by their lower vertex with a counting sort; within a bucket the
// first side of each upper vertex is remembered by its place in the bucket
// order, which is valid while it lies in the current bucket.
void vemo_BulkBuild::groupSides(std::vector<int32_t>& group) const {
  const size_t vertices = positions_.count;
  group.assign(static_cast<size_t>(sideStart_.back()), -1);
  std::vector<int32_t> start(vertices + 2, 0);
  for (size_t f = 0; f < faces_.count; ++f) {
    if (!kept_[f]) continue;
    const int32_t* c = faces_.face(f);
    const int32_t n = faces_.size(f);
    for (int32_t i = 0; i < n; ++i) {
      const int32_t a = c[i], b = c[(i + 1) % n];
      group[sideStart_[f] + i] = std::max(a, b);
      ++start[std::min(a, b) + 1];
    }
  }
  for (size_t v = 1; v < start.size(); ++v) start[v] += start[v - 1];
  std::vector<int32_t> order(static_cast<size_t>(start.back()));
  {
    std::vector<int32_t> fill(start.begin(), start.end() - 1);
    for (size_t f = 0; f < faces_.count; ++f) {
      if (!kept_[f]) continue;
      const int32_t* c = faces_.face(f);
      const int32_t n = faces_.size(f);
      for (int32_t i = 0; i < n; ++i)
        order[fill[std::min(c[i], c[(i + 1) % n])]++] = sideStart_[f] + i;
    }
  }
  std::vector<int32_t> firstAt(vertices + 1, -1);
  for (size_t lo = 1; lo <= vertices; ++lo) {
    for (int32_t p = start[lo]; p < start[lo + 1]; ++p) {
      const int32_t s = order[p];
      const int32_t hi = group[s];
      if (firstAt[hi] < start[lo]) firstAt[hi] = p;
      group[s] = order[firstAt[hi]];
    }
  }
}

// Turns the side groups into signed edge IDs per side: +e for the side that
// makes edge e (its right half runs along the side), -e for the side that
// takes the left half of an existing edge. Strict builds hand a third side
// on an edge to the element-by-element build, which reports it; tolerant
// builds skip the face, as they do a face that would take a side already
// taken in its direction.
bool vemo_BulkBuild::assignEdges(std::vector<int32_t>& side, int flag, vemo_BuildRepairs* repairs) {
  if (flag != 1) {
    edges_ = sideStart_.back();
    return true;
  }
  std::vector<uint8_t> used(side.size(), 0);
  for (size_t f = 0; f < faces_.count; ++f) {
    if (!kept_[f]) continue;
    const int32_t* c = faces_.face(f);
    const int32_t n = faces_.size(f);
    const int32_t first = sideStart_[f];
    if (repairs && !fitsEdges(c, n, side.data() + first, used)) {
      kept_[f] = 0;
      ++repairs->nonManifoldFaces;
      continue;
    }
    for (int32_t i = 0; i < n; ++i) {
      const int32_t s = first + i, g = side[s];
      if (!used[g]) {
        used[g] = USED_RIGHT | (c[i] < c[(i + 1) % n] ? RIGHT_RUNS_UP : 0);
        side[g] = ++edges_;
        side[s] = edges_;
      } else if (used[g] & USED_LEFT) {
        return false;
      } else {
        used[g] |= USED_LEFT;
        side[s] = -side[g];
      }
    }
  }
  return true;
}

// Every side of the face finds its edge unused, or used once by a face
// running the other way.
bool vemo_BulkBuild::fitsEdges(const int32_t* c, int32_t n, const int32_t* groups,
                               const std::vector<uint8_t>& used) const {
  for (int32_t i = 0; i < n; ++i) {
    const uint8_t u = used[groups[i]];
    if (u && ((u & USED_LEFT) || (c[i] < c[(i + 1) % n]) == bool(u & RIGHT_RUNS_UP))) return false;
  }
  return true;
}

void vemo_BulkBuild::fillTables(const std::vector<int32_t>& side, int flag) {
  const int32_t vertices = static_cast<int32_t>(positions_.count);
  db_.resize(vertices, 2 * edges_, edges_, loops_);
  for (int32_t v = 1; v <= vertices; ++v) positions_.get(static_cast<size_t>(v - 1), db_.vertexData(v).pos);
  std::vector<int32_t> cycle, outer;
  int32_t loop = 0;
  for (size_t f = 0; f < faces_.count; ++f) {
    const int32_t n = faces_.size(f);
    if (!kept_[f] || n == 0) continue;
    const int32_t* c = faces_.face(f);
    cycle.clear();
    outer.clear();
    for (int32_t i = 0; i < n; ++i) {
      const int32_t s = sideStart_[f] + i;
      const int32_t e = flag == 1 ? side[s] : s + 1;
      if (e < 0) {
        cycle.push_back(-2 * e);
        continue;
      }
      const int32_t r = 2 * e - 1, l = 2 * e, from = c[i], to = c[(i + 1) % n];
      db_.edgeData(e).rH = r;
      db_.edgeData(e).lH = l;
      db_.halfData(r).v = from;
      db_.halfData(r).pE = e;
      db_.halfData(l).v = to;
      db_.halfData(l).pE = e;
      db_.vertexData(from).oneH = r;
      db_.vertexData(to).oneH = l;
      cycle.push_back(r);
      outer.push_back(l);
    }
    ++loop;
    for (int32_t k = 0; k < n; ++k) {
      vemo_HalfData& h = db_.halfData(cycle[k]);
      h.nH = cycle[(k + 1) % n];
      h.pH = cycle[(k + n - 1) % n];
      h.pL = loop;
    }
    db_.loopData(loop).oneH = cycle.front();
    if (flag != 0) continue;
    for (int32_t k = 0; k < n; ++k) {
      vemo_HalfData& h = db_.halfData(outer[k]);
      h.nH = outer[(k + 1) % n];
      h.pH = outer[(k + n - 1) % n];
    }
  }
}

// Gives every fan of faces around a vertex after its first one a vertex of
// its own at the same place. A fan is walked from one of its outgoing
// half-edges both ways round the vertex until it closes or reaches a side
// without a face.
int32_t vemo_BulkBuild::splitFans(int32_t halves) {
  auto partner = [this](int32_t h) {
    const vemo_EdgeData& e = db_.edgeData(db_.halfData(h).pE);
    return e.lH == h ? e.rH : e.lH;
  };
  std::vector<uint8_t> visited(static_cast<size_t>(halves) + 1, 0);
  std::vector<int32_t> firstFan(positions_.count + 1, 0);
  std::vector<int32_t> fan;
  int32_t splits = 0;
  for (int32_t h = 1; h <= halves; ++h) {
    if (visited[h]) continue;
    fan.assign(1, h);
    visited[h] = 1;
    for (int32_t c = h; db_.halfData(c).pL != 0;) {
      c = partner(db_.halfData(c).pH);
      if (visited[c]) break;
      visited[c] = 1;
      fan.push_back(c);
    }
    for (int32_t c = h; db_.halfData(partner(c)).pL != 0;) {
      c = db_.halfData(partner(c)).nH;
      if (visited[c]) break;
      visited[c] = 1;
      fan.push_back(c);
    }
    const int32_t v = db_.halfData(h).v;
    if (!firstFan[v]) {
      firstFan[v] = h;
      continue;
    }
    vemo_Vertex copy = db_.newVertex();
    const int32_t id = copy.handleID();
    std::copy(db_.vertexData(v).pos, db_.vertexData(v).pos + 3, db_.vertexData(id).pos);
    for (int32_t c : fan) db_.halfData(c).v = id;
    db_.vertexData(id).oneH = h;
    db_.vertexData(v).oneH = firstFan[v];
    ++splits;
  }
  return splits;
}

bool vemo_BulkBuild::build(int flag, vemo_BuildRepairs* repairs) {
  if (db_.getVertexIDs().getHighestID() != 0 || db_.getHalfIDs().getHighestID() != 0 ||
      db_.getEdgeIDs().getHighestID() != 0 || db_.getLoopIDs().getHighestID() != 0)
    return false;
  if (repairs) {
    flag = 1;
    repairs->skippedFaces.clear();
  }
  const int64_t vertices = static_cast<int64_t>(positions_.count);
  if (vertices >= INT32_MAX / 2) return false;
  sideStart_.assign(faces_.count + 1, 0);
  kept_.assign(faces_.count, 1);
  int64_t sides = 0;
  for (size_t f = 0; f < faces_.count; ++f) {
    const int32_t* c = faces_.face(f);
    const int32_t n = faces_.size(f);
    for (int32_t i = 0; i < n; ++i)
      if (c[i] < 1 || c[i] > vertices) return false;
    sides += n;
    if (sides >= INT32_MAX / 2) return false;
    sideStart_[f + 1] = static_cast<int32_t>(sides);
    if (repairs && isDegenerate(f)) {
      kept_[f] = 0;
      ++repairs->degenerateFaces;
    }
  }
  std::vector<int32_t> side;
  if (flag == 1) groupSides(side);
  if (!assignEdges(side, flag, repairs)) return false;
  loops_ = 0;
  for (size_t f = 0; f < faces_.count; ++f) loops_ += kept_[f] && faces_.size(f) > 0;
  fillTables(side, flag);
  release(side);
  if (repairs) {
    repairs->skippedFaces.clear();
    for (size_t f = 0; f < faces_.count; ++f)
      if (!kept_[f]) repairs->skippedFaces.push_back(static_cast<int32_t>(f));
  }
  release(kept_);
  if (repairs) repairs->splitVertices += splitFans(2 * edges_);
  release(sideStart_);
  return true;
}
