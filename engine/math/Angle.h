#pragma once
// Orientation as heading, pitch and bank in radians. Heading turns the -Z
// direction toward +X, pitch tilts it up toward +Y, bank turns the up vector
// about the viewing direction, tilting +Y toward +X.
class vemo_Angle {
public:
  double h = 0.0;
  double p = 0.0;
  double b = 0.0;

  vemo_Angle() = default;
  vemo_Angle(double h_, double p_, double b_) : h(h_), p(p_), b(b_) {}

  void set(double h_, double p_, double b_);

  // Component-wise sum; each component is brought back once into [-pi, pi].
  vemo_Angle& operator+=(const vemo_Angle& a);

  // Both go to the error queue as records of class vemo_Angle, method Print.
  void Print() const;
  void Print(const char* tag) const;
};

vemo_Angle operator+(const vemo_Angle& a, const vemo_Angle& b);
