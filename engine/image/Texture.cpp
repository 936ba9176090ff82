/*
 * Links a texture to an image and fills its own image from files or memory. Each read goes through
 * readImage, which points the texture at its own image, runs the format's read, and lets trackFile
 * keep either the success or a reason built by imageFailure. The image accessors forward to the
 * linked image and give null, zero or nothing without one.
 */
#include "engine/image/Texture.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "engine/ChangeCount.h"

namespace {
const int32_t BUFFER_MIN = 64;

// The reason an image read gave the status it did; error is errno after the
// read.
std::string imageFailure(const std::string& name, const char* format, vemo_ImageStatus status, int error) {
  // Checks run from most to least specific: memory first, then any status other than an open
  // failure as a format problem, then open failures diagnosed with stat, whose own errno is
  // reported when stat itself fails.
  if (status == IMAGE_MEMORY_ERROR) return "not enough memory for the image";
  if (status != IMAGE_OPEN_ERROR) return std::string("not a ") + format + " file this reader takes, or a damaged one";
  if (name.empty()) return "no file name given";
  struct stat info;
  if (stat(name.c_str(), &info) != 0) return "cannot open " + name + ": " + std::strerror(errno);
  if (!S_ISREG(info.st_mode)) return "not a regular file";
  return "cannot open " + name + (error != 0 ? std::string(": ") + std::strerror(error) : std::string());
}
}  // namespace

vemo_Texture::vemo_Texture(vemo_Image* image)
    : vemo_Shape(OBJ_TEXTURE), image_(nullptr), textureMode_(TEX_MODE_MODULATE), filterMode_(TEX_FILTER_NEAREST) {
  // The palette is pointed at the own palette before resetTexture clears it, and since
  // resetTexture sets image_ to null, the given image is linked only afterwards.
  setPalette(&ownPalette_);
  resetTexture();
  image_ = image;
}

vemo_Texture::~vemo_Texture() = default;

bool vemo_Texture::readBMP(const char* fileName) {
  return readImage(fileName, "BMP", [&] { return ownImage_.readBMP(fileName); });
}

bool vemo_Texture::readPNG(const char* fileName) {
  return readImage(fileName, "PNG", [&] { return ownImage_.readPNG(fileName); });
}

bool vemo_Texture::readJPG(const char* fileName) {
  return readImage(fileName, "JPEG", [&] { return ownImage_.readJPG(fileName); });
}

bool vemo_Texture::readBMPData(const uint8_t* data, size_t size) {
  return readImage(nullptr, "BMP", [&] { return ownImage_.readBMPData(data, size); });
}

bool vemo_Texture::readPNGData(const uint8_t* data, size_t size) {
  return readImage(nullptr, "PNG", [&] { return ownImage_.readPNGData(data, size); });
}

bool vemo_Texture::readImage(const char* fileName, const char* format, const std::function<bool()>& read) {
  selectOwnImage();
  const std::string name = fileName == nullptr ? "memory block" : fileName;
  return trackFile(name, [&](std::string& reason) {
    // Cleared so an errno left over from earlier calls is not blamed for this read.
    errno = 0;
    if (read()) return true;
    reason = imageFailure(name, format, ownImage_.getLastStatus(), errno);
    return false;
  });
}

const vemo_Dimension* vemo_Texture::getImageSize() const {
  return image_ != nullptr ? image_->getImageSize() : nullptr;
}

const vemo_Dimension* vemo_Texture::getBufferSize() const {
  return image_ != nullptr ? image_->getBufferSize() : nullptr;
}

uint8_t* vemo_Texture::getBufPointer() { return image_ != nullptr ? image_->getBufPointer() : nullptr; }

void vemo_Texture::setUpdate(bool flag) {
  if (image_ != nullptr) image_->setUpdate(flag);
}

void vemo_Texture::setTexID(uint32_t id) {
  if (image_ != nullptr) image_->setTexID(id);
}

void vemo_Texture::fillColor(const vemo_Color& color) {
  if (image_ != nullptr) image_->fillColor(color);
}

void vemo_Texture::fillColor(unsigned r, unsigned g, unsigned b, unsigned a) {
  if (image_ != nullptr) image_->fillColor(r, g, b, a);
}

bool vemo_Texture::getCoordScale(double& a, double& b) const {
  if (image_ == nullptr || image_->getBufPointer() == nullptr) return false;
  const vemo_Dimension* buffer = image_->getBufferSize();
  if (buffer->w < BUFFER_MIN || buffer->h < BUFFER_MIN) return false;
  // For a 100 x 50 image in a 128 x 64 buffer, a = 100 / 128 = 0.78125 and b = 50 / 64 = 0.78125.
  a = double(image_->getWidth()) / buffer->w;
  b = double(image_->getHeight()) / buffer->h;
  return true;
}

void vemo_Texture::resetTexture() {
  vemo_noteChange();
  // Only the link is dropped and ownImage_ is left alone, so a later selectOwnImage finds the
  // pixels of the last read again.
  image_ = nullptr;
  clearPalette();
  clearAllAttr();
  textureMode_ = TEX_MODE_MODULATE;
  setMaterialMode(SHAPE_MATERIAL_ELEMENTS);
  filterMode_ = TEX_FILTER_NEAREST;
}
