#pragma once
// A display link with what a complete picture needs besides: a background
// colour, a blending switch and the fog settings.
#include "engine/ChangeCount.h"
#include "engine/scene/DisplayLink.h"
#include "engine/scene/Fog.h"
#include "engine/shape/Color.h"

class vemo_Scene : public vemo_DisplayLink, public vemo_Fog {
public:
  vemo_Scene();
  ~vemo_Scene() override;

  void setBackgroundColor(const vemo_Color& color) {
    backgroundColor_ = color;
    vemo_noteChange();
  }
  // Alpha 1; the window is cleared with alpha 1 in any case.
  bool setBackgroundColor(float r, float g, float b) { return backgroundColor_.init(r, g, b, 1.0f); }
  const vemo_Color& getBackgroundColor() const { return backgroundColor_; }
  void setBlending(bool b) { blendMode_ = vemo_changed(b); }
  bool isBlending() const { return blendMode_; }

private:
  vemo_Color backgroundColor_;
  bool blendMode_;
};
