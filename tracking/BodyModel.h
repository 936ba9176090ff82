#pragma once
// An articulated body made of capsules around the skeleton's joints, fitted
// to one player's surface points frame by frame. The trunk is one rigid part
// (hip centre, spine, shoulders, hips); the head hangs from the shoulder
// centre and each arm and leg is a chain of bones of fixed lengths from its
// shoulder or hip. Lengths and thicknesses are an average adult's, scaled by
// the person's height. Each step pulls every capsule towards the seen points
// nearest to it and pushes it out of space the sensor sees as empty (where a
// ray passes the capsule and reaches the background behind it); knees bend
// backwards only. Allocates only while frames grow.
#include <cstdint>
#include <vector>

#include "tracking/GeodesicGraph.h"
#include "tracking/Skeleton.h"

namespace vemotrack {

class BodyModel {
public:
  // The player's points come from the graph; the depth picture and labels
  // tell where the sensor sees past the body.
  void setFrame(const GeodesicGraph& graph, const uint16_t* depthMm, const uint8_t* labels, int width, int height,
                int player);
  // Fits the body of the given height starting from `joints` (all 20, in
  // skeleton space) and writes the fitted pose back; the trunk's hip and
  // shoulder centres are held loosely to the anchor's. Returns the fit's
  // cost: the mean over the points of their squared distance to the body's
  // surface (capped), plus the empty space the body covers.
  float fit(Point3* joints, const Point3* anchor, float tall, int iterations);

  // Holds every part of a pose but one arm or leg (0, 1: left, right arm;
  // 2, 3: left, right leg) for fitLimb. Returns how many points within the
  // limb's reach of its root the pose leaves unexplained (far from every capsule).
  int holdAllBut(const Point3* joints, int limb, float tall);
  // Fits that limb alone, starting from `joints`, whose other parts are
  // those held; returns the whole pose's cost, as fit does.
  float fitLimb(Point3* joints, float tall, int iterations);

  // Starts of an arm of its own, whatever the last frames showed: hanging at
  // the side, the forearm across the chest, raised above the shoulder.
  enum ArmStart { ARM_HANGING, ARM_ACROSS, ARM_RAISED };
  // Places arm 0 (left) or 1 (right) of a pose so, the trunk as it is.
  static void placeArm(Point3* joints, int limb, ArmStart start, float tall);

  // Turns a pose about its trunk's up axis until the chest faces the given
  // direction (level with the trunk).
  static void turnToFace(Point3* joints, float tall, const Point3& toward);

private:
  struct Frame;
  struct Solver;
  struct Pulls;
  struct Capsule {
    Point3 a, b;
    float radius;
    int from, to;      // the bone's joints; -1 for the trunk's own
    float start, end;  // of the bone

    float distance(const Point3& p, float* along, Point3* axis) const;
  };

  void makeCapsules(const Frame& frame, float tall);
  float step(Frame& frame, const Point3* anchor, float tall, bool move);
  bool freeSpace(const Point3& p, float radius, Point3* push) const;
  float freeSpaceCost(const Capsule& c, Pulls* pulls) const;
  float limbPass(const Frame& frame, float tall, Pulls* pulls);

  std::vector<Point3> points_;
  std::vector<Capsule> capsules_;
  // While one limb is fitted alone: each point's distance to the other
  // capsules, their cost in empty space, and the limb's own capsules.
  std::vector<float> held_;
  float heldFreeCost_ = 0;
  int own_[4] = {}, ownCount_ = 0;
  // The picture at the graph's grid: per cell the nearest player cell (-1 none).
  const uint16_t* depthMm_ = nullptr;
  const uint8_t* labels_ = nullptr;
  int width_ = 0, height_ = 0, player_ = 0, step_ = 1, gridWidth_ = 0, gridHeight_ = 0;
  std::vector<int32_t> nearestCell_;
  std::vector<int32_t> queue_;
};

}  // namespace vemotrack
