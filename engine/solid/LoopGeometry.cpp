#include "engine/solid/LoopGeometry.h"

#include <cstddef>

#include "engine/math/Geometry.h"

namespace {

constexpr double CONVEX_LIMIT = 1e-8;
// The diagonal is shortened by this share at both ends, so the two sides it
// starts and ends on do not count as meeting it.
constexpr double DIAGONAL_INSET = 0.0001;

// The polygon's corners still uncut, as a cyclic doubly linked list over the
// indices of the original points.
struct Ring {
  explicit Ring(int n) : prev(static_cast<size_t>(n)), next(static_cast<size_t>(n)), size(n) {
    for (int i = 0; i < n; ++i) {
      prev[static_cast<size_t>(i)] = (i + n - 1) % n;
      next[static_cast<size_t>(i)] = (i + 1) % n;
    }
  }
  int before(int i) const { return prev[static_cast<size_t>(i)]; }
  int after(int i) const { return next[static_cast<size_t>(i)]; }
  void remove(int i) {
    next[static_cast<size_t>(before(i))] = after(i);
    prev[static_cast<size_t>(after(i))] = before(i);
    --size;
  }
  std::vector<int> prev, next;
  int size;
};

// The shortened diagonal from a to b neither crosses nor touches any side of the ring.
bool diagonalIsFree(const std::vector<vemo_Vector>& p, const Ring& ring, int start, const vemo_Vector& a,
                    const vemo_Vector& b) {
  int i = start;
  do {
    const vemo_Vector& s0 = p[static_cast<size_t>(i)];
    const vemo_Vector& s1 = p[static_cast<size_t>(ring.after(i))];
    if (segmentsIntersect(a, b, s0, s1, false) || isOnSegment(a, b, s0, false) || isOnSegment(a, b, s1, false) ||
        isOnSegment(s0, s1, a, false) || isOnSegment(s0, s1, b, false))
      return false;
    i = ring.after(i);
  } while (i != start);
  return true;
}

bool isEar(const std::vector<vemo_Vector>& p, const Ring& ring, int c, const vemo_Vector& n) {
  const int before = ring.before(c), after = ring.after(c), q = ring.before(before);
  const vemo_Vector& pc = p[static_cast<size_t>(c)];
  const vemo_Vector& pp = p[static_cast<size_t>(before)];
  const vemo_Vector& px = p[static_cast<size_t>(after)];
  if (((pc - pp) % (px - pc)) * n <= CONVEX_LIMIT) return false;
  const vemo_Vector d = px - pp;
  if (!diagonalIsFree(p, ring, c, pp + d * DIAGONAL_INSET, px - d * DIAGONAL_INSET)) return false;
  // The diagonal leaves p into the inside of the corner at p.
  const vemo_Vector incoming = pp - p[static_cast<size_t>(q)], outgoing = pc - pp;
  const bool leftOfIncoming = (incoming % d) * n > 0, leftOfOutgoing = (outgoing % d) * n > 0;
  if ((incoming % outgoing) * n > 0) return leftOfIncoming && leftOfOutgoing;
  return leftOfIncoming || leftOfOutgoing;
}

void appendTriangle(std::vector<int32_t>& indices, int a, int b, int c) {
  indices.push_back(a);
  indices.push_back(b);
  indices.push_back(c);
}

// Twice the enclosed area along the normal of the winding (zero for a
// symmetric bow tie, which then keeps the corner rule's side).
vemo_Vector areaVector(const std::vector<vemo_Vector>& points) {
  vemo_Vector area;
  for (size_t k = 0; k < points.size(); ++k) area += points[k] % points[(k + 1) % points.size()];
  return area;
}

}  // namespace

bool polygonNormal(const std::vector<vemo_Vector>& points, vemo_Vector& normal) {
  const size_t n = points.size();
  std::vector<vemo_Vector> corner(n);
  vemo_Vector sum;
  for (size_t k = 0; k < n; ++k) {
    const vemo_Vector& prev = points[(k + n - 1) % n];
    const vemo_Vector& next = points[(k + 1) % n];
    corner[k] = (points[k] - prev) % (next - points[k]);
    sum += corner[k];
  }
  vemo_Vector flipped;
  for (const vemo_Vector& c : corner) flipped += c * sum < 0 ? -c : c;
  if (!flipped.normalize()) return false;
  // In a star-like loop the reflex corners can outweigh the convex ones and
  // turn the sum against the winding; the enclosed area's vector decides the side.
  if (flipped * areaVector(points) < 0) flipped = -flipped;
  normal = flipped;
  return true;
}

bool cutEars(const std::vector<vemo_Vector>& points, const vemo_Vector& normal, std::vector<int32_t>& indices) {
  const int n = static_cast<int>(points.size());
  if (n < 3) return true;
  Ring ring(n);
  int c = 0;
  int attempts = 0;
  while (ring.size > 3) {
    ++attempts;
    const int after = ring.after(c);
    if (isEar(points, ring, c, normal)) {
      appendTriangle(indices, ring.before(c), c, after);
      ring.remove(c);
      attempts = 0;
    }
    if (attempts >= ring.size) return false;
    c = after;
  }
  appendTriangle(indices, ring.before(c), c, ring.after(c));
  return true;
}
