/*
 * Ray-casts a depth picture and then spoils it the way the sensor does. Each pixel's ray first
 * meets the floor and back-wall planes, then every body capsule; the nearest hit wins, and its
 * depth is kept along the optical axis (t * r.z), not along the ray. depth_ then holds the
 * faultless picture and work_ a copy that shadows and edge dropouts clear. toReadings adds noise
 * and converts work_ to raw readings. The room must be drawn first, because bodies overwrite a
 * pixel only where they are nearer. The projector's picture holds only bodies, so only bodies cast
 * shadows.
 */
#include "tracking/synth/DepthRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/sensor/FreenectSensor.h"

namespace vemosynth {

namespace {

constexpr double FOCAL = vemotrack::DEPTH_FOCAL_640;
constexpr double PI = 3.14159265358979323846;
// Zero means "no hit" in every depth buffer, and the nearest-depth tests treat it as empty.
constexpr float NOTHING = 0.0f;

// Full-picture column and row of a point seen from the camera's origin.
bool project(Vec3 p, double* u, double* v) {
  // A point within 5 cm of the camera plane, or behind it, gets no projection; renderBodies then
  // scans the whole picture.
  if (p.z < 0.05) return false;
  *u = p.x * FOCAL / p.z + DepthRenderer::FULL_WIDTH / 2.0 - 0.5;
  *v = DepthRenderer::FULL_HEIGHT / 2.0 - 0.5 - p.y * FOCAL / p.z;
  return true;
}

// Distance along the unit ray r (from the origin) to the capsule (a, b, radius); -1 for a miss.
struct CapsuleHit {
  Vec3 a, b, ba, oa;
  double baba, baoa, oaoa, rr;

  CapsuleHit(Vec3 a_, Vec3 b_, double radius) : a(a_), b(b_), ba(b_ - a_), oa(a_ * -1.0) {
    baba = dot(ba, ba);
    baoa = dot(ba, oa);
    oaoa = dot(oa, oa);
    rr = radius * radius;
  }

  double hit(Vec3 r) const {
    const double bard = dot(ba, r), rdoa = dot(r, oa);
    // qa is |ba|² minus (ba·r)²; it goes to zero when the ray runs along the axis or the capsule
    // has no length, and then the quadratic below has no usable leading term.
    const double qa = baba - bard * bard;
    // A ball, or a ray along the axis: only the end caps can be met first.
    if (qa < 1e-12) {
      const double ta = cap(r, oa), tb = cap(r, b * -1.0);
      return ta < 0 ? tb : tb < 0 ? ta : std::min(ta, tb);
    }
    const double qb = baba * rdoa - baoa * bard;
    const double qc = baba * oaoa - baoa * baoa - rr * baba;
    const double h = qb * qb - qa * qc;
    if (h < 0) return -1;
    // This is the nearer root for the infinite cylinder. y measures where the hit lies along the
    // axis, scaled by baba; only a value in (0, baba) falls between the two ends.
    const double t = (-qb - std::sqrt(h)) / qa;
    const double y = baoa + t * bard;
    if (y > 0 && y < baba) return t;
    // A cylinder hit beyond an end falls back to the end ball on that side: y <= 0 picks the ball
    // at a, otherwise the ball at b.
    return cap(r, y <= 0 ? oa : b * -1.0);
  }

  // The ball of the capsule's radius around the end at -oc.
  double cap(Vec3 r, Vec3 oc) const {
    const double cb = dot(r, oc), cc = dot(oc, oc) - rr;
    const double ch = cb * cb - cc;
    // Returns the nearer root, which is negative when the origin lies inside or in front of the
    // ball; callers drop any t <= 0.
    return ch > 0 ? -cb - std::sqrt(ch) : -1;
  }
};

}  // namespace

// Any step other than 2 becomes 1. At step 2, sample (i, k) uses the ray of full-picture pixel
// (2i, 2k) with the full focal length. Each ray's z is 1 before normalising, so t * r.z gives the
// axial depth.
DepthRenderer::DepthRenderer(int step)
    : step_(step == 2 ? 2 : 1), width_(FULL_WIDTH / step_), height_(FULL_HEIGHT / step_) {
  const size_t n = size_t(width_) * size_t(height_);
  rays_.resize(n);
  for (int k = 0; k < height_; ++k)
    for (int i = 0; i < width_; ++i) {
      const double u = i * step_, v = k * step_;
      rays_[size_t(k) * size_t(width_) + size_t(i)] =
          unit({(u + 0.5 - FULL_WIDTH / 2.0) / FOCAL, (FULL_HEIGHT / 2.0 - v - 0.5) / FOCAL, 1.0});
    }
  depth_.assign(n, NOTHING);
  projector_.assign(n, NOTHING);
  work_.assign(n, NOTHING);
  raw_.assign(n, NO_READING);
  labels_.assign(n, 0);
  setCamera(CameraSetup());
}

void DepthRenderer::setCamera(const CameraSetup& camera) {
  camera_ = camera;
  // At tilt 0, forward_ is world -z and up_ is world +y; a positive tilt lifts forward_ toward +y.
  const double t = camera.tiltDegrees * PI / 180.0;
  right_ = {1, 0, 0};
  up_ = {0, std::cos(t), std::sin(t)};
  forward_ = {0, std::sin(t), -std::cos(t)};
  eye_ = {0, camera.height, 0};
}

// The skeleton coordinates are the offset from the eye projected onto the camera axes. right_
// stays world x because the camera only tilts.
Vec3 DepthRenderer::worldToSkeleton(Vec3 w) const {
  const Vec3 d = w - eye_;
  return {dot(d, right_), dot(d, up_), dot(d, forward_)};
}

void DepthRenderer::render(const std::vector<std::vector<Capsule>>& bodies, uint64_t key) {
  renderRoom();
  renderBodies(bodies, {0, 0, 0}, depth_, &labels_);
  // work_ receives the faults, so depth_ and labels_ stay faultless for trueDepth() and labels().
  work_ = depth_;
  if (effects_.shadow) {
    std::fill(projector_.begin(), projector_.end(), NOTHING);
    // The bodies are rendered again as seen from the projector, shifted sideways, into projector_
    // for castShadows.
    renderBodies(bodies, {effects_.projectorOffset, 0, 0}, projector_, nullptr);
    castShadows();
  }
  if (effects_.edgeDropouts) dropEdges(key);
  toReadings(key);
}

int DepthRenderer::bodyPixels(int body) const {
  return int(std::count(labels_.begin(), labels_.end(), uint8_t(body + 1)));
}

void DepthRenderer::renderRoom() {
  // Planes n . p = c in skeleton space: the floor (world y = 0) and the back wall.
  const Vec3 worldUp{0, 1, 0}, worldBack{0, 0, 1};
  // The plane normals are expressed in camera axes. At tilt 0 and wallDistance 4.5, the
  // straight-ahead ray has wd = -1, so it meets the wall at t = 4.5. Rays aimed above the horizon
  // have fd >= 0 and never meet the floor.
  const Vec3 floorN{dot(worldUp, right_), dot(worldUp, up_), dot(worldUp, forward_)};
  const Vec3 wallN{dot(worldBack, right_), dot(worldBack, up_), dot(worldBack, forward_)};
  const double floorC = -camera_.height, wallC = -camera_.wallDistance;
  for (size_t i = 0; i < rays_.size(); ++i) {
    const Vec3 r = rays_[i];
    double best = 1e30;
    const double fd = dot(floorN, r), wd = dot(wallN, r);
    if (fd < -1e-9) best = std::min(best, floorC / fd);
    if (wd < -1e-9) best = std::min(best, wallC / wd);
    // A ray that meets neither plane is left empty; resetting labels_ here clears the previous
    // picture's bodies.
    depth_[i] = best < 1e29 ? float(best * r.z) : NOTHING;
    labels_[i] = 0;
  }
}

void DepthRenderer::renderBodies(const std::vector<std::vector<Capsule>>& bodies, Vec3 origin,
                                 std::vector<float>& depth, std::vector<uint8_t>* labels) const {
  for (size_t b = 0; b < bodies.size(); ++b)
    for (const Capsule& c : bodies[b]) {
      // Shifting the capsule by origin lets the same rays serve the projector, which shares the
      // camera's orientation.
      const Vec3 a = c.a - origin, e = c.b - origin;
      const CapsuleHit capsule(a, e, c.radius);
      // The picture rectangle of the capsule's bounding box.
      double u0 = 1e9, u1 = -1e9, v0 = 1e9, v1 = -1e9;
      bool inFront = true;
      // Projects the eight corners of the capsule's axis-aligned box; if any corner fails, the
      // whole picture is scanned.
      for (int corner = 0; corner < 8 && inFront; ++corner) {
        const Vec3 p{(corner & 1 ? std::max(a.x, e.x) + c.radius : std::min(a.x, e.x) - c.radius),
                     (corner & 2 ? std::max(a.y, e.y) + c.radius : std::min(a.y, e.y) - c.radius),
                     (corner & 4 ? std::max(a.z, e.z) + c.radius : std::min(a.z, e.z) - c.radius)};
        double u = 0, v = 0;
        inFront = project(p, &u, &v);
        u0 = std::min(u0, u), u1 = std::max(u1, u), v0 = std::min(v0, v), v1 = std::max(v1, v);
      }
      if (!inFront) u0 = 0, v0 = 0, u1 = FULL_WIDTH, v1 = FULL_HEIGHT;
      // The box is in full-picture pixels; dividing by step_ turns it into sample indices, which
      // are then clamped.
      const int i0 = std::max(0, int(std::floor(u0 / step_))), i1 = std::min(width_ - 1, int(std::ceil(u1 / step_)));
      const int k0 = std::max(0, int(std::floor(v0 / step_))), k1 = std::min(height_ - 1, int(std::ceil(v1 / step_)));
      for (int k = k0; k <= k1; ++k)
        for (int i = i0; i <= i1; ++i) {
          const size_t idx = size_t(k) * size_t(width_) + size_t(i);
          const double t = capsule.hit(rays_[idx]);
          if (t <= 0) continue;
          const float z = float(t * rays_[idx].z);
          if (depth[idx] != NOTHING && depth[idx] <= z) continue;
          depth[idx] = z;
          // Labels are written only for the camera's render, where labels is non-null.
          if (labels) (*labels)[idx] = uint8_t(b + 1);
        }
    }
}

void DepthRenderer::castShadows() {
  const Vec3 projector{effects_.projectorOffset, 0, 0};
  for (size_t idx = 0; idx < rays_.size(); ++idx) {
    const float z = depth_[idx];
    if (z == NOTHING) continue;
    // Rebuilds the 3-D point a camera pixel shows, from its ray scaled to that depth, and
    // expresses it from the projector's position.
    const Vec3 p = rays_[idx] * (z / rays_[idx].z) - projector;
    double u, v;
    if (!project(p, &u, &v)) continue;
    const int i = int(std::lround(u / step_)), k = int(std::lround(v / step_));
    if (i < 0 || i >= width_ || k < 0 || k >= height_) continue;
    const float blocker = projector_[size_t(k) * size_t(width_) + size_t(i)];
    // The tolerance is 2 cm plus 1 cm per metre, so at 2 m the projector must see something more
    // than 4 cm nearer before the pixel is cleared.
    if (blocker != NOTHING && blocker < p.z - (0.02 + 0.01 * p.z)) work_[idx] = NOTHING;
  }
}

void DepthRenderer::dropEdges(uint64_t key) {
  // A reading beside a jump in depth is lost half the time.
  for (int k = 0; k < height_; ++k)
    for (int i = 0; i < width_; ++i) {
      const size_t idx = size_t(k) * size_t(width_) + size_t(i);
      const float z = depth_[idx];
      if (z == NOTHING) continue;
      // The depth-jump limit is 4 cm plus 2 cm per metre, so 10 cm at 3 m. Neighbours are read
      // from depth_, so an empty neighbour (0) also marks an edge.
      const float limit = 0.04f + 0.02f * z;
      bool edge = false;
      if (i + 1 < width_) edge |= std::fabs(depth_[idx + 1] - z) > limit;
      if (i > 0) edge |= std::fabs(depth_[idx - 1] - z) > limit;
      if (k + 1 < height_) edge |= std::fabs(depth_[idx + size_t(width_)] - z) > limit;
      if (k > 0) edge |= std::fabs(depth_[idx - size_t(width_)] - z) > limit;
      // The coin comes from hashUniform on key and pixel index, with channel 1 kept apart from the
      // noise's channels 2 and 3.
      if (edge && hashUniform(key, idx, 1) < 0.5) work_[idx] = NOTHING;
    }
}

void DepthRenderer::toReadings(uint64_t key) {
  for (size_t idx = 0; idx < rays_.size(); ++idx) {
    double z = work_[idx];
    if (z == NOTHING) {
      raw_[idx] = NO_READING;
      continue;
    }
    if (effects_.noise) {
      // Axial noise of this kind of sensor: about 1.5 mm at 1 m, 2.5 cm at 4 m.
      const double sigma = 0.0012 + 0.0019 * (z - 0.4) * (z - 0.4);
      const double u1 = std::max(1e-12, hashUniform(key, idx, 2)), u2 = hashUniform(key, idx, 3);
      // Box-Muller turns two uniforms into a standard normal value; u1 is kept above zero so that
      // the log stays finite. For example, at 4 m sigma is 0.0012 + 0.0019 * 12.96 ≈ 25.8 mm.
      z += sigma * std::sqrt(-2 * std::log(u1)) * std::cos(2 * PI * u2);
    }
    const double mm = std::round(z * 1000);
    // A depth that rounds below 1 mm or above 65535 mm gets no reading; any other is passed
    // through freenectMillimetresToRaw.
    raw_[idx] = mm < 1 || mm > 65535 ? NO_READING : platform::freenectMillimetresToRaw(uint16_t(mm));
  }
}

}  // namespace vemosynth
