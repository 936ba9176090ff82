#pragma once
// Base of the shapes that show a vemo_Image on geometry of their own: the
// image link (borrowed, or the texture's own image that the read operations
// fill), the texture environment and filter, and a palette. Texture
// coordinates are relative to the image, (0, 0) its bottom-left and (1, 1)
// its top-right corner, whatever the power-of-two buffer around it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/ChangeCount.h"
#include "engine/diag/FileFailure.h"
#include "engine/image/Image.h"
#include "engine/shape/Palette.h"
#include "engine/shape/Shape.h"

struct vemo_TexCoord {
  float s;
  float t;
};

// How the texture colour combines with the lit material colour.
enum : int32_t {
  TEX_MODE_MODULATE = 0,
  TEX_MODE_REPLACE = 1,
  TEX_MODE_DECAL = 2,
};

enum : int32_t {
  TEX_FILTER_NEAREST = 0,
  TEX_FILTER_LINEAR = 1,
};

// Image-relative coordinates may overshoot [0, 1] by this much.
const double TEX_COORD_TOLERANCE = 0.00000001;

inline bool isTexCoordValue(double v) {
  return v >= -TEX_COORD_TOLERANCE && v <= 1.0 + TEX_COORD_TOLERANCE;
}

class vemo_Texture : public vemo_Shape {
public:
  explicit vemo_Texture(vemo_Image* image = nullptr);
  ~vemo_Texture() override;
  vemo_Texture(const vemo_Texture&) = delete;
  vemo_Texture& operator=(const vemo_Texture&) = delete;

  // Back to the initial settings; the own image keeps its pixels.
  virtual void initTexture() = 0;

  // The image is borrowed and must outlive the texture's use.
  void setImage(vemo_Image* image) { image_ = vemo_changed(image); }
  vemo_Image* getImage() const { return image_; }
  void selectOwnImage() { image_ = vemo_changed(&ownImage_); }
  bool usesOwnImage() const { return image_ == &ownImage_; }

  // Each read switches to the own image first, even when it then fails.
  bool readBMP(const char* fileName);
  bool readPNG(const char* fileName);
  bool readJPG(const char* fileName);
  bool readBMPData(const uint8_t* data, size_t size);
  bool readPNGData(const uint8_t* data, size_t size);
  // Why the last read of a picture or model file failed, beginning with the
  // file's name ("wood.png: not a PNG file this reader takes, or a damaged
  // one"; a memory block is named "memory block"); empty after one that
  // succeeded.
  const std::string& getLastFailure() const { return lastFailure_.get(); }

  // Null without an image.
  const vemo_Dimension* getImageSize() const;
  const vemo_Dimension* getBufferSize() const;
  uint8_t* getBufPointer();

  bool getUpdate() const { return image_ != nullptr && image_->getUpdate(); }
  void setUpdate(bool flag);
  uint32_t getTexID() const { return image_ != nullptr ? image_->getTexID() : 0; }
  void setTexID(uint32_t id);
  void fillColor(const vemo_Color& color);
  void fillColor(unsigned r, unsigned g, unsigned b, unsigned a);

  void setTextureMode(int mode) { textureMode_ = vemo_changed(mode); }
  int getTextureMode() const { return textureMode_; }
  void setFilterMode(int mode) { filterMode_ = vemo_changed(mode); }
  int getFilterMode() const { return filterMode_; }

  // Image width / buffer width and image height / buffer height, the factors
  // that take image-relative coordinates into the buffer; false without a
  // buffer of at least 64 x 64.
  bool getCoordScale(double& a, double& b) const;

protected:
  // The settings every kind starts from: no image, empty palette, no
  // attributes, modulate, nearest filter, material mode 2.
  void resetTexture();
  vemo_Image& ownImage() { return ownImage_; }
  // Runs one read of fileName and keeps its outcome for getLastFailure.
  bool trackFile(const std::string& fileName, const std::function<bool(std::string& reason)>& run) {
    return lastFailure_.track(fileName, run);
  }
  const vemo_Image& ownImage() const { return ownImage_; }

private:
  // Switches to the own image and runs read, keeping the reason it failed.
  bool readImage(const char* fileName, const char* format, const std::function<bool()>& read);

  vemo_Image* image_;
  vemo_Image ownImage_;
  int32_t textureMode_;
  int32_t filterMode_;
  vemo_Palette ownPalette_;
  vemo_FileFailure lastFailure_;
};
