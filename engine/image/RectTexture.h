#pragma once
// An axis-aligned rectangle centred on the model's origin in its XY plane,
// facing +z, showing the image once between two corner coordinates or tiling
// the whole buffer. Reports rejected coordinates and corner ids.
#include "engine/image/Texture.h"

class vemo_RectTexture : public vemo_Texture {
public:
  explicit vemo_RectTexture(vemo_Image* image = nullptr);
  ~vemo_RectTexture() override;

  void initTexture() override;

  // False, silently, for a size below zero.
  bool setTextureSize(double w, double h);
  void getTextureSize(float& w, float& h) const;
  void setRepeatMode(bool repeat) { repeatMode_ = vemo_changed(repeat); }
  bool getRepeatMode() const { return repeatMode_; }
  void setRepeatParam(double s, double t);
  void getRepeatParam(float& s, float& t) const;

  // Lower-left and upper-right corners, image-relative.
  bool setTextureCoord(double s0, double t0, double s1, double t1);
  bool setTextureCoord(const vemo_TexCoord& lowerLeft, const vemo_TexCoord& upperRight);
  // 0 lower-left, 1 upper-right.
  vemo_TexCoord getTextureCoord(int id) const;

private:
  float size_[2];
  bool repeatMode_;
  float repeatParam_[2];
  vemo_TexCoord texCoord_[2];
};
