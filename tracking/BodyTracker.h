#pragma once
// Skeletons of the players in depth frames: for each player label a record of
// 20 joints in skeleton space (Skeleton.h). An articulated body model
// (BodyModel.h) is fitted to the player's surface points every frame, starting
// from the last frame's pose and from a fresh pose found on the surface: head,
// hands and feet are the points of the body's surface farthest from the torso
// along the surface; elbows, wrists, knees and ankles lie on the surface paths
// from them back to the torso; the trunk follows the silhouette, scaled by the
// person's height. The better fit is kept; a person walking briskly is taken
// to face the way they go. A limb whose tip the surface shows far from the
// fitted one is fitted again from there, and an arm whose points the fit
// leaves unexplained is fitted again on its own from starts of its own
// (hanging, across the chest, raised). A player keeps
// its record and tracking id while its label stays in the frames; a label
// that disappears frees its record. Reports nothing; allocates only while frames grow.
#include <cstdint>
#include <vector>

#include "tracking/BodyModel.h"
#include "tracking/GeodesicGraph.h"
#include "tracking/Skeleton.h"

namespace vemotrack {

struct SkeletonEstimate {
  int32_t trackingState;
  uint32_t trackingId;
  int player;
  Point3 joints[JOINT_COUNT];
  int32_t jointStates[JOINT_COUNT];
};

class BodyTracker {
public:
  static constexpr int MAX_PLAYERS = 6;

  BodyTracker();
  // depthMm: millimetres, 0 = no reading; labels: 0 background, 1 ... 6 a
  // player; rows top first, 640 x 480 or 320 x 240. Writes at most capacity
  // records, players in ascending order, and returns how many it wrote.
  int track(const uint16_t* depthMm, const uint8_t* labels, int width, int height, SkeletonEstimate* out,
            int capacity);
  // Forgets every player; tracking ids go on counting.
  void reset();

private:
  struct Track {
    bool active = false;
    uint32_t id = 0;
    float tall = 0;  // metres; 0 until measured
    static constexpr int HEIGHTS = 60;
    float heights[HEIGHTS] = {};  // the last heights measured, in turn
    int heightCount = 0;
    Point3 travel = {};  // the hip centre's smoothed move a frame, level
    float usualCost = 0;  // of the model's fits, smoothed
    int framesSinceStart = 0;  // since the fresh starts were last tried
    Point3 joints[JOINT_COUNT] = {};
    int32_t states[JOINT_COUNT] = {};
  };
  struct Trunk;
  // The rows a player's pixels span, and how many there are.
  struct Extent {
    int count = 0;
    int top = 1 << 30, bottom = -1;
  };

  bool trackPlayer(const uint16_t* depthMm, const uint8_t* labels, int width, int height, int player,
                   const Extent& extent, Track& track);
  void placeLimbs(const Trunk& trunk, const int* ends, int endCount, Track& track);

  Track tracks_[MAX_PLAYERS + 1];
  uint32_t nextId_ = 1;
  void fitModel(const Point3* previous, float tall, Track& track);
  float recoverLimbs(Point3* pose, float tall, float cost, const Track& track);
  float tryArms(Point3* pose, float tall, float cost, const Track& track);

  GeodesicGraph graph_;
  BodyModel model_;
  std::vector<float> scratch_;
};

}  // namespace vemotrack
