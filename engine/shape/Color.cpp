/*
 * Implements the colour's checked stores, the HSV conversion and the tolerant equality.
 * Constructors and setters go through init, which validates all four components before writing any
 * and then calls vemo_noteChange. Copies validate the same way but note no change.
 */
#include "engine/shape/Color.h"

#include <cmath>

#include "engine/ChangeCount.h"
#include "engine/diag/ErrorQueue.h"

namespace {
// The bounds are single-precision constants compared in double precision.
const double COLOR_LOW = static_cast<double>(-0.0001f);
const double COLOR_HIGH = static_cast<double>(1.0001f);
const double COLOR_EQUAL = 0.0001;

// Example: 1.00005 passes and 1.001 is rejected.
bool inRange(double value) { return value >= COLOR_LOW && value <= COLOR_HIGH; }

// init's validated store, also used by copies, which change nothing drawn.
bool storeChecked(float col[4], double r, double g, double b, double a) {
  // All four components are checked before any is written, so a rejected call leaves every
  // component as it was.
  if (!inRange(r) || !inRange(g) || !inRange(b) || !inRange(a)) {
    reportError("vemo_Color", "init", 1, "Color Value Error,");
    return false;
  }
  col[0] = static_cast<float>(r);
  col[1] = static_cast<float>(g);
  col[2] = static_cast<float>(b);
  col[3] = static_cast<float>(a);
  return true;
}
}  // namespace

vemo_Color::vemo_Color() : vemo_BaseObject(OBJ_COLOR), col{0.2f, 0.2f, 0.2f, 1.0f} {}

vemo_Color::vemo_Color(float r, float g, float b) : vemo_Color() { init(r, g, b, 1.0f); }

vemo_Color::vemo_Color(double r, double g, double b) : vemo_Color() { init(r, g, b, 1.0); }

// A copy is no change of what is drawn: reading a colour out copies it.
vemo_Color::vemo_Color(const vemo_Color& other) : vemo_Color() {
  // The source's col is public and may hold out-of-range values. Such a copy is reported under the
  // name init and keeps the default grey.
  storeChecked(col, other.col[0], other.col[1], other.col[2], other.col[3]);
}

vemo_Color::~vemo_Color() = default;

vemo_Color& vemo_Color::operator=(const vemo_Color& other) {
  storeChecked(col, other.col[0], other.col[1], other.col[2], other.col[3]);
  return *this;
}

bool vemo_Color::init(float r, float g, float b, float a) {
  return init(double(r), double(g), double(b), double(a));
}

bool vemo_Color::init(double r, double g, double b, double a) {
  if (!storeChecked(col, r, g, b, a)) return false;
  vemo_noteChange();
  return true;
}


void vemo_Color::setFromHSV(double h, double s, double v) {
  const double twoPi = 2.0 * M_PI;
  // Subtracting whole turns maps any hue, negative ones included, into [0, 2π), and sector scales
  // that to [0, 6). Example: h = π/2 gives sector 1.5, i = 1 and f = 0.5. With s = v = 1, case 1
  // then yields (0.5, 1, 0).
  const double turns = std::floor(h / twoPi);
  const double sector = (h - twoPi * turns) * 3.0 / M_PI;
  if (!(sector >= 0.0 && sector < 6.0)) return;  // NaN or infinite input
  const int i = static_cast<int>(std::floor(sector));
  const double f = sector - i;
  const double p = v * (1.0 - s);
  const double q = v * (1.0 - s * f);
  const double t = v * (1.0 - s * (1.0 - f));
  double rgb[3];
  switch (i) {
    case 0: rgb[0] = v; rgb[1] = t; rgb[2] = p; break;
    case 1: rgb[0] = q; rgb[1] = v; rgb[2] = p; break;
    case 2: rgb[0] = p; rgb[1] = v; rgb[2] = t; break;
    case 3: rgb[0] = p; rgb[1] = q; rgb[2] = v; break;
    case 4: rgb[0] = t; rgb[1] = p; rgb[2] = v; break;
    case 5: rgb[0] = v; rgb[1] = p; rgb[2] = q; break;
    default: return;
  }
  // Only red, green and blue are written, and without the range check of init.
  for (int k = 0; k < 3; ++k) col[k] = static_cast<float>(rgb[k]);
  vemo_noteChange();
}

bool operator==(const vemo_Color& a, const vemo_Color& b) {
  for (int k = 0; k < 4; ++k)
    if (std::fabs(double(a.col[k]) - double(b.col[k])) >= COLOR_EQUAL) return false;
  return true;
}

bool operator!=(const vemo_Color& a, const vemo_Color& b) { return !(a == b); }
