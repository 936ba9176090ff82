#pragma once
// Writes tracked skeletons as a BVH motion: the 20 joints as a hierarchy
// from the hip centre, every joint with three position channels (its place
// relative to its parent, in centimetres; the root's in skeleton space), so
// the file replays the tracked positions exactly while bone lengths follow
// the tracking. The rest pose (OFFSET) is the first frame's.
#include <array>
#include <string>
#include <vector>

#include "tracking/Skeleton.h"

using SkeletonPose = std::array<vemotrack::Point3, vemotrack::JOINT_COUNT>;

// The joint names the file uses, in the runtime's joint order.
extern const char* const SKELETON_JOINT_NAMES[vemotrack::JOINT_COUNT];
// Each joint's parent in the hierarchy; -1 for the hip centre.
extern const int SKELETON_JOINT_PARENTS[vemotrack::JOINT_COUNT];

// False with a one-line reason when there are no poses or the file cannot be written.
bool writeSkeletonBVH(const std::string& path, const std::vector<SkeletonPose>& poses, double frameSeconds,
                      std::string& problem);
