#pragma once
// One textured triangle with image-relative coordinates per corner. Reports
// corner ids outside 0 ... 2 and coordinates outside the image.
#include "engine/image/Texture.h"
#include "engine/math/Vector.h"

class vemo_TriTexture : public vemo_Texture {
public:
  explicit vemo_TriTexture(vemo_Image* image = nullptr);
  ~vemo_TriTexture() override;

  void initTexture() override;

  bool setVertexPos(int id, double x, double y, double z);
  bool setVertexPos(int id, const vemo_Vector& p);
  bool setTextureCoord(int id, double s, double t);
  bool setTextureCoord(int id, const vemo_TexCoord& coord);
  vemo_Vector getVertexPos(int id) const;
  bool extendBounds(vemo_Box& box) const override;
  vemo_TexCoord getTextureCoord(int id) const;

private:
  vemo_Vector pos_[3];
  vemo_TexCoord texCoord_[3];
};
