#pragma once
// The small vector and the seeded random numbers of the recording renderer:
// plain doubles without virtual calls, since the renderer's inner loops use them.
#include <cmath>
#include <cstdint>

namespace vemosynth {

struct Vec3 {
  double x = 0, y = 0, z = 0;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec3 operator*(double s, Vec3 a) { return a * s; }
inline double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline double length(Vec3 a) { return std::sqrt(dot(a, a)); }
// The unit vector along a; `fallback` when a has no length.
inline Vec3 unit(Vec3 a, Vec3 fallback = {0, 1, 0}) {
  const double l = length(a);
  return l > 1e-12 ? a * (1.0 / l) : fallback;
}
inline Vec3 lerp(Vec3 a, Vec3 b, double t) { return a + (b - a) * t; }
// The part of a at right angles to the unit vector n.
inline Vec3 reject(Vec3 a, Vec3 n) { return a - n * dot(a, n); }
// a turned by angle radians about the unit axis n (Rodrigues).
inline Vec3 rotate(Vec3 a, Vec3 n, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  return a * c + cross(n, a) * s + n * (dot(n, a) * (1 - c));
}

// splitmix64: a seeded stream of numbers, the same on every machine.
class Rng {
public:
  explicit Rng(uint64_t seed) : state_(seed) {}
  uint64_t next() { return mix(state_ += 0x9E3779B97F4A7C15ull); }
  double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
  double uniform(double lo, double hi) { return lo + (hi - lo) * uniform(); }
  int below(int n) { return int(next() % uint64_t(n)); }
  static uint64_t mix(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

private:
  uint64_t state_;
};

// A number in [0, 1) that depends only on its keys: per-pixel noise that does
// not depend on the order pixels are drawn in.
inline double hashUniform(uint64_t a, uint64_t b, uint64_t c) {
  const uint64_t h = Rng::mix(a * 0x9E3779B97F4A7C15ull ^ Rng::mix(b + 0x632BE59BD9B4E019ull) ^ Rng::mix(c * 31 + 7));
  return double(h >> 11) * (1.0 / 9007199254740992.0);
}

}  // namespace vemosynth
