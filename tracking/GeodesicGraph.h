#pragma once
// The surface of one player as a graph: the player's pixels on a grid of a
// fixed step, each a point in skeleton space, linked to its 8 neighbours
// unless the depth jumps between them. Gives geodesic distances along the
// surface from a source, the farthest points (head, hands, feet stick out
// the most), and the shortest path from a point back to the source.
// Allocates only when the frame grows.
#include <cstdint>
#include <vector>

#include "tracking/Skeleton.h"

namespace vemotrack {

class GeodesicGraph {
public:
  static constexpr float UNREACHED = 1e30f;

  // Takes the pixels of one player, which lie in rows top ... bottom; false
  // when it has fewer than minNodes.
  bool build(const uint16_t* depthMm, const uint8_t* labels, int width, int height, int player, int step, int top,
             int bottom, int minNodes);
  int nodeCount() const { return static_cast<int>(points_.size()); }
  int step() const { return step_; }
  const Point3& point(int node) const { return points_[node]; }
  // The node nearest (in the picture) to a point, -1 when there is none.
  int nearestNode(const Point3& p) const;

  // Distances from the source along the surface, with each node's parent.
  void measureFrom(int source);
  float distance(int node) const { return distance_[node]; }
  // Up to maxCount nodes, each the farthest from the source and the earlier
  // ones, at least minSeparation from all of them; returns how many.
  int extremes(int maxCount, float minSeparation, int* out);
  // How much the body around a node lies on one side of it: near 1 at the
  // tip of a limb, near 0 in the middle of one, measured on the nodes whose
  // distance from it lies between radius and 1.5 radius.
  float tipness(int node, float radius) const;
  // The point at the given surface distance from a node, walking its path
  // back towards the source (the source's point when the path is shorter).
  Point3 alongPath(int node, float walked) const;

private:
  void relax(std::vector<float>& distance, std::vector<int32_t>* parent, int source);

  int width_ = 0, height_ = 0, step_ = 1, gridWidth_ = 0, gridHeight_ = 0;
  std::vector<int32_t> nodeOfCell_;  // -1: no node
  std::vector<int32_t> cellOfNode_;
  std::vector<Point3> points_;
  std::vector<float> distance_;
  std::vector<int32_t> parent_;
  std::vector<float> nearest_;  // to the source and the extremes found so far
  std::vector<std::pair<float, int32_t>> heap_;
};

}  // namespace vemotrack
