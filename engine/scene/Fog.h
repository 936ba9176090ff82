#pragma once
// The fog settings of a scene, stored unchecked. Every setter marks the fog
// changed; the drawing engine consumes the mark once per frame.
#include "engine/shape/Color.h"

enum : int {
  FOG_LINEAR = 0,
  FOG_EXP = 1,
  FOG_EXP2 = 2,
  FOG_NONE = 3,
};

enum : int {
  FOG_HINT_FASTEST = 0,
  FOG_HINT_NICEST = 1,
  FOG_HINT_DONT_CARE = 2,
};

class vemo_Fog {
public:
  vemo_Fog();
  virtual ~vemo_Fog();

  void setFogFunction(int mode);
  void setFogHint(int hint);
  void setFogDensity(double density);
  void setFogRange(double start, double end);
  void setFogColor(const vemo_Color& color);
  void setFogColor(float r, float g, float b, float a);
  void setFogColor(double r, double g, double b, double a);

  int getFogFunction() const { return fogMode_; }
  int getFogHint() const { return fogHint_; }
  double getFogDensity() const { return fogDensity_; }
  double getFogStart() const { return fogStart_; }
  double getFogEnd() const { return fogEnd_; }
  const vemo_Color& getFogColor() const { return fogColor_; }

  // True once after any setter ran, then false until the next one.
  bool consumeFogChange();

private:
  int fogMode_;
  int fogHint_;
  double fogStart_;
  double fogEnd_;
  double fogDensity_;
  vemo_Color fogColor_;
  bool fogChanged_;
};
