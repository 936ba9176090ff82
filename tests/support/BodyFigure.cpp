/*
 * Builds a synthetic person for depth-tracking tests. standingJoints places every joint from fixed
 * fractions of the body height, optionally raising both arms in a V. drawBody sweeps spheres along
 * a fixed bone list and ray-casts each sphere into the frame's millimetre depth buffer. A pixel
 * keeps the nearest hit and takes its label with it. Depth 0 means empty, so drawWall must run
 * after every body: it fills only the pixels still at 0.
 */
#include "support/BodyFigure.h"

#include <algorithm>
#include <cmath>

using vemotrack::Point3;

namespace bodyfigure {

namespace {

// Joint indices at each end and a radius in body heights. The {3, 3} bone has zero length and
// draws a single head sphere.
struct Bone {
  int from, to;
  double radius;  // in body heights
};
constexpr Bone BONES[] = {
    {0, 1, 0.075}, {1, 2, 0.08}, {2, 3, 0.035}, {3, 3, 0.065},  {2, 4, 0.04},   {4, 5, 0.03},  {5, 6, 0.025},
    {6, 7, 0.028}, {2, 8, 0.04},  {8, 9, 0.03},  {9, 10, 0.025}, {10, 11, 0.028}, {0, 12, 0.06}, {12, 13, 0.045},
    {13, 14, 0.035}, {14, 15, 0.03}, {0, 16, 0.06}, {16, 17, 0.045}, {17, 18, 0.035}, {18, 19, 0.03}};

void drawSphere(const Point3& c, double r, uint8_t label, Frame* frame) {
  const int w = frame->width, h = frame->height;
  // The focal length scales with the frame width relative to 640 pixels.
  const double f = vemotrack::DEPTH_FOCAL_640 * w / 640.0;
  double u, v;
  vemotrack::skeletonToPixel(c, w, h, &u, &v);
  // Half the width of the sphere's projected bounding square, with 2 pixels of margin; the pixels
  // scanned are clamped to the frame.
  const double reach = r * f / (c.z - r) + 2;
  for (int py = std::max(0, static_cast<int>(v - reach)); py <= std::min(h - 1, static_cast<int>(v + reach)); ++py)
    for (int px = std::max(0, static_cast<int>(u - reach)); px <= std::min(w - 1, static_cast<int>(u + reach)); ++px) {
      const double dx = (px + 0.5 - w / 2.0) / f, dy = (h / 2.0 - py - 0.5) / f;
      // The ray through the pixel centre has direction (dx, dy, 1). Solving |t*d - c| = r gives
      // the quadratic dd*t^2 - 2*dc*t + cc = 0, and a negative discriminant means the ray misses.
      const double dd = dx * dx + dy * dy + 1, dc = dx * c.x + dy * c.y + c.z;
      const double cc = c.x * c.x + c.y * c.y + c.z * c.z - r * r;
      const double disc = dc * dc - dd * cc;
      if (disc < 0) continue;
      // The smaller root is the near surface. Because the ray's z component is 1, t is the depth
      // itself, converted here to millimetres.
      const int mm = static_cast<int>(std::lround((dc - std::sqrt(disc)) / dd * 1000));
      uint16_t& depth = frame->depthMm[static_cast<size_t>(py) * w + px];
      // A nonzero depth that is nearer or equal is kept, so the nearest surface and its label win
      // whatever order things are drawn in.
      if (depth != 0 && depth <= mm) continue;
      depth = static_cast<uint16_t>(mm);
      frame->labels[static_cast<size_t>(py) * w + px] = label;
    }
}

}  // namespace

void standingJoints(const Pose& p, Point3 joints[vemotrack::JOINT_COUNT]) {
  // Height above the floor and offset to the person's left (larger x), in body heights.
  static const double UP_LEFT[vemotrack::JOINT_COUNT][2] = {
      {0.53, 0},      {0.64, 0},     {0.82, 0},      {0.935, 0},     {0.81, 0.11},   {0.63, 0.14},  {0.49, 0.15},
      {0.44, 0.155},  {0.81, -0.11}, {0.63, -0.14},  {0.49, -0.15},  {0.44, -0.155}, {0.52, 0.055}, {0.285, 0.06},
      {0.045, 0.06},  {0.02, 0.065}, {0.52, -0.055}, {0.285, -0.06}, {0.045, -0.06}, {0.02, -0.065}};
  for (int j = 0; j < vemotrack::JOINT_COUNT; ++j)
    joints[j] = {static_cast<float>(p.x + UP_LEFT[j][1] * p.tall), static_cast<float>(p.floor + UP_LEFT[j][0] * p.tall),
                 static_cast<float>(p.z)};
  // The feet are brought 5% of the body height nearer the sensor.
  for (int j : {vemotrack::JOINT_FOOT_LEFT, vemotrack::JOINT_FOOT_RIGHT}) joints[j].z -= static_cast<float>(0.05 * p.tall);
  if (!p.armsUp) return;
  // Arms raised in a V: elbow, wrist and hand above and outside the shoulder, in body heights.
  static const double RAISED[3][2] = {{0.17, 0.05}, {0.31, 0.09}, {0.36, 0.10}};
  for (int side = 0; side < 2; ++side) {
    const int shoulder = side == 0 ? vemotrack::JOINT_SHOULDER_LEFT : vemotrack::JOINT_SHOULDER_RIGHT;
    for (int k = 0; k < 3; ++k) {
      // The elbow, wrist and hand must directly follow each shoulder in joint order, because they
      // are reached as shoulder + 1 to shoulder + 3. Each starts at the shoulder and is raised and
      // moved outward: +x on the left, -x on the right.
      joints[shoulder + 1 + k] = joints[shoulder];
      joints[shoulder + 1 + k].y += static_cast<float>(RAISED[k][0] * p.tall);
      joints[shoulder + 1 + k].x += static_cast<float>((side == 0 ? 1 : -1) * RAISED[k][1] * p.tall);
    }
  }
}

void drawBody(const Point3 joints[vemotrack::JOINT_COUNT], double tall, uint8_t label, Frame* frame) {
  for (const Bone& bone : BONES) {
    const Point3 a = joints[bone.from], b = joints[bone.to];
    const double length = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
    // About one sphere per centimetre of bone. The minimum of 1 still draws both ends of a
    // zero-length bone.
    const int steps = std::max(1, static_cast<int>(length / 0.01));
    for (int s = 0; s <= steps; ++s) {
      const double t = static_cast<double>(s) / steps;
      drawSphere({static_cast<float>(a.x + (b.x - a.x) * t), static_cast<float>(a.y + (b.y - a.y) * t),
                  static_cast<float>(a.z + (b.z - a.z) * t)},
                 bone.radius * tall, label, frame);
    }
  }
}

void drawWall(int wallMm, Frame* frame) {
  for (uint16_t& depth : frame->depthMm)
    if (depth == 0) depth = static_cast<uint16_t>(wallMm);
}

}  // namespace bodyfigure
