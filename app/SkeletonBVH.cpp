/*
 * Turns a run of tracked joint positions into a BVH text file. The parent table drives everything:
 * writeJoint walks it recursively to write the HIERARCHY, and channelOrder walks it the same way,
 * depth first with children in index order, so each MOTION line lists joints in the order their
 * channels were declared. local converts every joint to an offset from its parent, and that one
 * conversion serves both the first pose's OFFSET lines and every frame's channels, scaled from
 * metres to centimetres.
 */
#include "app/SkeletonBVH.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

using vemotrack::Point3;

// Indexed by joint number, like the parent table and every pose, so the three must keep the same
// order.
const char* const SKELETON_JOINT_NAMES[vemotrack::JOINT_COUNT] = {
    "HipCenter",    "Spine",    "ShoulderCenter", "Head",          "ShoulderLeft", "ElbowLeft", "WristLeft",
    "HandLeft",     "ShoulderRight", "ElbowRight", "WristRight",    "HandRight",    "HipLeft",   "KneeLeft",
    "AnkleLeft",    "FootLeft", "HipRight",       "KneeRight",     "AnkleRight",   "FootRight"};

// Each parent index is lower than its child's. ShoulderCenter (2) has three children (Head,
// ShoulderLeft, ShoulderRight) and HipCenter (0) has three (Spine, HipLeft, HipRight).
const int SKELETON_JOINT_PARENTS[vemotrack::JOINT_COUNT] = {-1, 0, 1, 2, 2, 4, 5, 6, 2, 8, 9, 10, 0, 12, 13, 14, 0, 16, 17, 18};

namespace {

constexpr double CM_PER_M = 100.0;
// An end site continues its joint's bone by this share of the bone.
constexpr double END_SITE_SHARE = 0.25;

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

// The root keeps its skeleton-space position; any other joint becomes its offset from the parent.
// For example, an elbow at (0.3, 1.2, 2.0) under a shoulder at (0.2, 1.4, 2.0) gives (0.1, -0.2,
// 0), written as 10, -20, 0 cm.
Point3 local(const SkeletonPose& pose, int joint) {
  const Point3& p = pose[joint];
  const int parent = SKELETON_JOINT_PARENTS[joint];
  if (parent < 0) return p;
  return {p.x - pose[parent].x, p.y - pose[parent].y, p.z - pose[parent].z};
}

// True for all but Head, HandLeft, HandRight, FootLeft and FootRight, the leaves that get an End
// Site.
bool hasChild(int joint) {
  for (int parent : SKELETON_JOINT_PARENTS)
    if (parent == joint) return true;
  return false;
}

// Indents two spaces per depth level. Only depth 0 is written as ROOT, so the call must start at
// the hip centre.
void writeJoint(FILE* f, const SkeletonPose& rest, int joint, int depth) {
  const std::string indent(static_cast<size_t>(depth) * 2, ' ');
  const Point3 offset = local(rest, joint);
  std::fprintf(f, "%s%s %s\n%s{\n", indent.c_str(), depth == 0 ? "ROOT" : "JOINT", SKELETON_JOINT_NAMES[joint],
               indent.c_str());
  std::fprintf(f, "%s  OFFSET %.4f %.4f %.4f\n", indent.c_str(), offset.x * CM_PER_M, offset.y * CM_PER_M,
               offset.z * CM_PER_M);
  std::fprintf(f, "%s  CHANNELS 3 Xposition Yposition Zposition\n", indent.c_str());
  if (hasChild(joint)) {
    for (int child = 0; child < vemotrack::JOINT_COUNT; ++child)
      if (SKELETON_JOINT_PARENTS[child] == joint) writeJoint(f, rest, child, depth + 1);
  } else {
    // The end site extends the leaf's own bone by a quarter. For example, a hand 8 cm below its
    // wrist gets an end site offset of (0, -2, 0).
    std::fprintf(f, "%s  End Site\n%s  {\n%s    OFFSET %.4f %.4f %.4f\n%s  }\n", indent.c_str(), indent.c_str(),
                 indent.c_str(), offset.x * CM_PER_M * END_SITE_SHARE, offset.y * CM_PER_M * END_SITE_SHARE,
                 offset.z * CM_PER_M * END_SITE_SHARE, indent.c_str());
  }
  std::fprintf(f, "%s}\n", indent.c_str());
}

// The joints in the order their channels appear: depth first, as written.
void channelOrder(int joint, std::vector<int>& order) {
  order.push_back(joint);
  for (int child = 0; child < vemotrack::JOINT_COUNT; ++child)
    if (SKELETON_JOINT_PARENTS[child] == joint) channelOrder(child, order);
}

}  // namespace

bool writeSkeletonBVH(const std::string& path, const std::vector<SkeletonPose>& poses, double frameSeconds,
                      std::string& problem) {
  if (poses.empty()) {
    problem = "no tracked frames to write to " + path;
    return false;
  }
  // The deleter closes the file on every return below.
  File f(std::fopen(path.c_str(), "w"), &std::fclose);
  if (!f) {
    problem = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  std::fprintf(f.get(), "HIERARCHY\n");
  // The first frame alone fixes the rest pose. Later frames carry their own offsets in the
  // position channels.
  writeJoint(f.get(), poses.front(), vemotrack::JOINT_HIP_CENTER, 0);
  std::fprintf(f.get(), "MOTION\nFrames: %zu\nFrame Time: %.6f\n", poses.size(), frameSeconds);
  std::vector<int> order;
  channelOrder(vemotrack::JOINT_HIP_CENTER, order);
  for (const SkeletonPose& pose : poses) {
    for (size_t k = 0; k < order.size(); ++k) {
      const Point3 p = local(pose, order[k]);
      std::fprintf(f.get(), "%s%.4f %.4f %.4f", k == 0 ? "" : " ", p.x * CM_PER_M, p.y * CM_PER_M, p.z * CM_PER_M);
    }
    std::fputc('\n', f.get());
  }
  // fflush pushes out buffered text so that a write error shows now, and ferror catches any error
  // from earlier writes.
  if (std::fflush(f.get()) != 0 || std::ferror(f.get())) {
    problem = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}
