/*
 * Turns one player's depth pixels, sampled every step pixels, into a graph of skeleton-space
 * points, each linked to its grid 8-neighbours when their depths are close enough. build must run
 * first, since it resets every per-node array. measureFrom fills the distances and parents that
 * alongPath walks back along. It also seeds the nearest distances, which extremes then lowers by
 * relaxing from each extreme it picks, so extremes needs a prior measureFrom. nearestNode and
 * tipness only read the points.
 */
#include "tracking/GeodesicGraph.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace vemotrack {

namespace {

// Neighbours further apart than this in depth lie on different surfaces (an
// arm in front of the chest).
constexpr float MAX_DEPTH_STEP_M = 0.06f;

float gap(const Point3& a, const Point3& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

}  // namespace

bool GeodesicGraph::build(const uint16_t* depthMm, const uint8_t* labels, int width, int height, int player,
                          int step, int top, int bottom, int minNodes) {
  width_ = width;
  height_ = height;
  step_ = step;
  gridWidth_ = width / step;
  gridHeight_ = height / step;
  nodeOfCell_.assign(static_cast<size_t>(gridWidth_) * gridHeight_, -1);
  cellOfNode_.clear();
  points_.clear();
  // Only grid rows top/step through bottom/step are scanned, clamped to the grid; with step 2, top
  // 101 and bottom 300 that is rows 50 to 150.
  for (int gy = std::max(0, top / step); gy <= std::min(gridHeight_ - 1, bottom / step); ++gy)
    for (int gx = 0; gx < gridWidth_; ++gx) {
      const int u = gx * step, v = gy * step, i = v * width + u;
      // Only each cell's top-left pixel (gx*step, gy*step) is sampled; the cell's other pixels
      // never decide whether it holds a node.
      if (labels[i] != player || depthMm[i] == 0) continue;
      nodeOfCell_[static_cast<size_t>(gy) * gridWidth_ + gx] = static_cast<int32_t>(points_.size());
      cellOfNode_.push_back(gy * gridWidth_ + gx);
      points_.push_back(pixelToSkeleton(u, v, depthMm[i] * 0.001, width, height));
    }
  distance_.assign(points_.size(), UNREACHED);
  parent_.assign(points_.size(), -1);
  nearest_.assign(points_.size(), UNREACHED);
  // Distances start at UNREACHED, so reading a distance before measureFrom gives UNREACHED rather
  // than stale values.
  return nodeCount() >= minNodes;
}

int GeodesicGraph::nearestNode(const Point3& p) const {
  if (points_.empty() || p.z <= 0) return -1;
  double u, v;
  skeletonToPixel(p, width_, height_, &u, &v);
  const double gx = u / step_, gy = v / step_;
  int best = -1;
  double bestSquare = 0;
  for (size_t n = 0; n < cellOfNode_.size(); ++n) {
    // Distance is measured in grid cells on the picture, not in space; on a tie the earlier node
    // wins.
    const double dx = cellOfNode_[n] % gridWidth_ - gx, dy = cellOfNode_[n] / gridWidth_ - gy;
    if (best < 0 || dx * dx + dy * dy < bestSquare) {
      best = static_cast<int>(n);
      bestSquare = dx * dx + dy * dy;
    }
  }
  return best;
}

// Dijkstra over the 8-neighbourhood; a node keeps the lower of its old and new distance.
void GeodesicGraph::relax(std::vector<float>& distance, std::vector<int32_t>* parent, int source) {
  const auto later = std::greater<std::pair<float, int32_t>>();
  heap_.clear();
  distance[source] = 0;
  if (parent != nullptr) (*parent)[source] = -1;
  heap_.push_back({0.0f, source});
  while (!heap_.empty()) {
    std::pop_heap(heap_.begin(), heap_.end(), later);
    const auto [d, node] = heap_.back();
    heap_.pop_back();
    // A node can be pushed several times, so an entry worse than the node's settled distance is
    // stale and skipped.
    if (d > distance[node]) continue;
    const int cell = cellOfNode_[node], gx = cell % gridWidth_, gy = cell / gridWidth_;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int nx = gx + dx, ny = gy + dy;
        if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= gridWidth_ || ny >= gridHeight_) continue;
        const int next = nodeOfCell_[static_cast<size_t>(ny) * gridWidth_ + nx];
        // The allowed depth jump grows with the step: step 2 allows 0.12 m between neighbouring
        // nodes.
        if (next < 0 || std::fabs(points_[next].z - points_[node].z) > MAX_DEPTH_STEP_M * step_) continue;
        const float through = d + gap(points_[node], points_[next]);
        // Only a strictly shorter route replaces a distance, so relaxing into nearest_ keeps each
        // node's minimum over all sources so far.
        if (through >= distance[next]) continue;
        distance[next] = through;
        if (parent != nullptr) (*parent)[next] = node;
        heap_.push_back({through, next});
        std::push_heap(heap_.begin(), heap_.end(), later);
      }
  }
}

void GeodesicGraph::measureFrom(int source) {
  std::fill(distance_.begin(), distance_.end(), UNREACHED);
  relax(distance_, &parent_, source);
  nearest_ = distance_;
}

int GeodesicGraph::extremes(int maxCount, float minSeparation, int* out) {
  int found = 0;
  while (found < maxCount) {
    int farthest = -1;
    for (int n = 0; n < nodeCount(); ++n)
      if (nearest_[n] < UNREACHED && (farthest < 0 || nearest_[n] > nearest_[farthest])) farthest = n;
    if (farthest < 0 || nearest_[farthest] < minSeparation) break;
    out[found++] = farthest;
    relax(nearest_, nullptr, farthest);
  }
  return found;
}

float GeodesicGraph::tipness(int node, float radius) const {
  const Point3& c = points_[node];
  double sx = 0, sy = 0, sz = 0;
  int count = 0;
  for (const Point3& p : points_) {
    const float d = gap(p, c);
    // The shell is measured in straight-line distance. Summed unit vectors all point one way at a
    // tip, giving a length near count, and cancel in a limb's middle; an empty shell counts as a
    // tip.
    if (d < radius || d > 1.5f * radius) continue;
    sx += (p.x - c.x) / d;
    sy += (p.y - c.y) / d;
    sz += (p.z - c.z) / d;
    ++count;
  }
  return count == 0 ? 1.0f : static_cast<float>(std::sqrt(sx * sx + sy * sy + sz * sz) / count);
}

Point3 GeodesicGraph::alongPath(int node, float walked) const {
  int at = node;
  float left = walked;
  while (parent_[at] >= 0) {
    const int next = parent_[at];
    const float length = gap(points_[at], points_[next]);
    // Walking 0.05 m over segments of 0.03 m and then 0.04 m leaves 0.02 m on the second, so t is
    // 0.5.
    if (length >= left) {
      const float t = length > 0 ? left / length : 0;
      const Point3 &a = points_[at], &b = points_[next];
      return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    left -= length;
    at = next;
  }
  // A node without a parent, such as the source or an unreached node, ends here at its own point.
  return points_[at];
}

}  // namespace vemotrack
