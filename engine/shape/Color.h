#pragma once
// One RGBA colour. Components are meant to lie in 0 ... 1; every store goes
// through init, which reports "Color Value Error," and keeps the old value
// when a component lies outside that range by more than 0.0001.
#include "engine/BaseObject.h"

class vemo_Color : public vemo_BaseObject {
public:
  vemo_Color();
  vemo_Color(float r, float g, float b);
  vemo_Color(double r, double g, double b);
  vemo_Color(const vemo_Color& other);
  ~vemo_Color() override;

  vemo_Color& operator=(const vemo_Color& other);

  bool init(float r, float g, float b, float a);
  bool init(double r, double g, double b, double a);
  bool set(float r, float g, float b, float a) { return init(r, g, b, a); }
  bool set(double r, double g, double b, double a) { return init(r, g, b, a); }

  bool setRed(float r) { return init(r, col[1], col[2], col[3]); }
  bool setGreen(float g) { return init(col[0], g, col[2], col[3]); }
  bool setBlue(float b) { return init(col[0], col[1], b, col[3]); }
  bool setAlpha(float a) { return init(col[0], col[1], col[2], a); }
  bool setRed(double r) { return init(r, double(col[1]), double(col[2]), double(col[3])); }
  bool setGreen(double g) { return init(double(col[0]), g, double(col[2]), double(col[3])); }
  bool setBlue(double b) { return init(double(col[0]), double(col[1]), b, double(col[3])); }
  bool setAlpha(double a) { return init(double(col[0]), double(col[1]), double(col[2]), a); }

  float getRed() const { return col[0]; }
  float getGreen() const { return col[1]; }
  float getBlue() const { return col[2]; }
  float getAlpha() const { return col[3]; }

  // Hue in radians; saturation and value are taken as given. Alpha stays.
  void setFromHSV(double h, double s, double v);

  // Red, green, blue, alpha; contiguous so it can go to OpenGL as a float vector.
  float col[4];
};

// Every component differs by less than 0.0001.
bool operator==(const vemo_Color& a, const vemo_Color& b);
bool operator!=(const vemo_Color& a, const vemo_Color& b);
