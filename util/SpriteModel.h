#pragma once
// A picture shown pixel for pixel inside a 3-D scene: a textured rectangle
// hung under a private parent model that fitToWindow places just beyond the
// camera's near plane and scales so that one sprite unit is one window pixel.
// The sprite is then placed in pixels from the window centre, y up, and
// sized with its ordinary scale. Reports nothing.
#include <string>

#include "engine/image/Image.h"
#include "engine/image/RectTexture.h"
#include "engine/scene/Model.h"
#include "engine/shape/Material.h"

class vemo_DisplayLink;
class vemo_Window;

class vemout_SpriteModel : public vemo_Model {
public:
  vemout_SpriteModel();
  ~vemout_SpriteModel() override;

  // Reads a BMP file as the picture and sizes the rectangle to it; on failure
  // the rectangle keeps its size.
  bool setSpriteImage(const std::string& fileName);
  // In pixels; a negative value takes the image's width or height.
  void setSpriteSize(double w, double h);
  // Hangs the parent under the link's camera and scales it to the window's
  // current size and the link's projection. Call again after either changes.
  void fitToWindow(vemo_Window* window, vemo_DisplayLink* link);

  // The picture, for producers that write its pixels (and call markChanged).
  vemo_Image* getImage() const { return texture_.getImage(); }
  vemo_RectTexture& getTexture() { return texture_; }
  vemo_Model& getSpriteParent() { return parent_; }

private:
  vemo_RectTexture texture_;
  vemo_Material material_;
  vemo_Model parent_;
};
