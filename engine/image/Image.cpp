/*
 * Manages one RGBA image in a zero-filled, power-of-two buffer addressed bottom row first. buffer_
 * points into storage_, and storageBytes_ covers the whole buffer, padding included. Every pixel
 * change goes through markChanged, which bumps the global change count and flags the whole image
 * for upload. Releasing storage also calls the registered textureRelease callback. File reads open
 * only regular files, and each read and write records its outcome through finish. A JPEG decodes
 * into a temporary image whose storage is swapped in only on success, so a failed JPEG read keeps
 * the current pixels.
 */
#include "engine/image/Image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/ChangeCount.h"
#include "engine/image/ImageCodec.h"

namespace {
const int32_t BUFFER_MIN = 64;

vemo_TextureRelease textureRelease = nullptr;

// Smallest power of two that is at least 64 and at least size.
int32_t bufferDimension(int32_t size) {
  // For example, 100 gives 64 and then 128, and 0 or any size up to 64 gives 64.
  int32_t dim = BUFFER_MIN;
  while (dim < size) dim *= 2;
  return dim;
}

uint8_t clampByte(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// Components within the colour tolerance truncate to 0 ... 255; anything
// further out (only reachable by writing col directly) is clamped.
uint8_t colorByte(float component) {
  // The tiny offset nudges products that land just below a whole byte up to it. 1.0 gives 255, 0.5
  // gives 127, and NaN fails the > test and becomes 0.
  double v = (double(component) + 0.00000001) * 255.0;
  if (!(v > 0.0)) return 0;
  if (v >= 255.0) return 255;
  return static_cast<uint8_t>(v);
}

bool emptyName(const char* name) { return name == nullptr || name[0] == '\0'; }

// Only regular files are read: opening a FIFO would wait for a writer, and a
// device could feed the reader without end.
FILE* openForReading(const char* fileName) {
  // O_NONBLOCK stops open from waiting on a FIFO. It is cleared again below so the reader gets
  // ordinary blocking reads.
  const int fd = open(fileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info;
  const int flags = fcntl(fd, F_GETFL);
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    close(fd);
    return nullptr;
  }
  FILE* file = fdopen(fd, "rb");
  // The descriptor is closed by hand only when no stream took it over.
  if (file == nullptr) close(fd);
  return file;
}

// Closes a stream that was written to; a failed flush is a failed write.
vemo_ImageStatus closeWritten(FILE* file, vemo_ImageStatus status) {
  bool closed = std::fclose(file) == 0;
  // An earlier error wins. A failed close turns only an otherwise successful write into
  // IMAGE_DATA_ERROR.
  return status == IMAGE_OK && !closed ? IMAGE_DATA_ERROR : status;
}
}  // namespace

vemo_Image::vemo_Image(int w, int h)
    : vemo_BaseObject(OBJ_IMAGE),
      imageSize_{0, 0},
      bufferSize_{0, 0},
      storageBytes_(0),
      buffer_(nullptr),
      texID_(0),
      update_(false),
      updateArea_{0, 0, 0, 0},
      lastStatus_(IMAGE_OK) {
  // The default 0 x 0 fails the size check, which leaves an empty image with a null buffer.
  newImage(w, h, true);
}

void vemo_Image::StorageFree::operator()(uint8_t* p) const { std::free(p); }

vemo_Image::vemo_Image(const vemo_Image& other) : vemo_Image(0, 0) { copyImage(other); }

vemo_Image& vemo_Image::operator=(const vemo_Image& other) {
  copyImage(other);
  return *this;
}

// An image going away changes no picture by itself.
vemo_Image::~vemo_Image() { releaseBuffer(); }

bool vemo_Image::newImage(int w, int h, bool initFlag) {
  if (w <= 0 || h <= 0 || w > IMAGE_MAX_SIZE || h > IMAGE_MAX_SIZE) {
    clearImage();
    return false;
  }
  vemo_Dimension buffer{bufferDimension(w), bufferDimension(h)};
  // Equal buffer dimensions keep the existing storage, so a resize within the same power-of-two
  // step reuses its memory. Otherwise the old storage and its texture go. For example, 100 x 50
  // needs a 128 x 64 buffer of 32768 bytes.
  if (buffer.w == bufferSize_.w && buffer.h == bufferSize_.h)
    markChanged();
  else
    clearImage();
  imageSize_ = {w, h};
  bufferSize_ = buffer;
  size_t bytes = size_t(buffer.w) * size_t(buffer.h) * 4;
  // buffer_ is null after clearImage, so this allocates. When storage is kept, initFlag false
  // leaves the old pixels in place.
  if (buffer_ == nullptr) {
    storage_.reset(static_cast<uint8_t*>(std::calloc(bytes, 1)));  // transparent black
    if (storage_ == nullptr) {
      clearImage();
      return false;
    }
    storageBytes_ = bytes;
    buffer_ = storage_.get();
  } else if (initFlag) {
    std::memset(buffer_, 0, bytes);
  }
  markChanged();
  return true;
}

void vemo_Image::clearImage() {
  markChanged();
  releaseBuffer();
}

void vemo_Image::releaseBuffer() {
  imageSize_ = {0, 0};
  bufferSize_ = {0, 0};
  storage_.reset();
  storageBytes_ = 0;
  buffer_ = nullptr;
  // The callback runs after the fields are reset but while texID_ is still set, so it can still
  // name the texture to delete.
  if (texID_ != 0 && textureRelease != nullptr) textureRelease(*this);
}

void vemo_Image::copyImage(const vemo_Image& src) {
  if (&src == this) return;
  clearImage();
  // initFlag false skips zeroing because the memcpy overwrites the whole buffer. Equal image sizes
  // give equal buffer sizes, so storageBytes_ matches on both sides.
  if (src.buffer_ == nullptr || !newImage(src.imageSize_.w, src.imageSize_.h, false)) return;
  std::memcpy(buffer_, src.buffer_, storageBytes_);
}

bool vemo_Image::subImage(const vemo_Image* src, int x, int y, int w, int h) {
  // src equal to this is refused because newImage could release the source's pixels before they
  // are copied.
  if (src == nullptr || src == this || x < 0 || y < 0 || w < 1 || h < 1 ||
      int64_t(x) + w > src->imageSize_.w || int64_t(y) + h > src->imageSize_.h)
    return false;
  if (!newImage(w, h, true)) return false;
  // Both offsets go through getPixelOffset, which flips y. So row i of the result is row y + i of
  // the source, counted from the top.
  for (int i = 0; i < h; ++i)
    std::memcpy(buffer_ + getPixelOffset(0, i), src->buffer_ + src->getPixelOffset(x, y + i),
                size_t(w) * 4);
  return true;
}

void vemo_Image::putImage(const vemo_Image& src, int x, int y) {
  // A paste that would cross an edge is dropped whole, with no clipping and no change noted.
  if (x < 0 || y < 0 || int64_t(x) + src.imageSize_.w > imageSize_.w ||
      int64_t(y) + src.imageSize_.h > imageSize_.h)
    return;
  // memmove: pasting an image onto itself overlaps exactly.
  for (int i = 0; i < src.imageSize_.h; ++i)
    std::memmove(buffer_ + getPixelOffset(x, y + i), src.buffer_ + src.getPixelOffset(0, i),
                 size_t(src.imageSize_.w) * 4);
  markChanged();
}

vemo_Color vemo_Image::getColor(int x, int y) const {
  vemo_Color color(0.0f, 0.0f, 0.0f);
  if (!inRange(x, y)) return color;
  const uint8_t* p = buffer_ + getPixelOffset(x, y);
  color.init(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f);
  return color;
}

bool vemo_Image::setRGBA(int x, int y, int r, int g, int b, int a) {
  if (!inRange(x, y)) return false;
  uint8_t* p = buffer_ + getPixelOffset(x, y);
  p[0] = clampByte(r);
  p[1] = clampByte(g);
  p[2] = clampByte(b);
  p[3] = clampByte(a);
  markChanged();
  return true;
}

bool vemo_Image::setChannel(int x, int y, int c, int v) {
  if (!inRange(x, y)) return false;
  buffer_[getPixelOffset(x, y) + c] = clampByte(v);
  markChanged();
  return true;
}

bool vemo_Image::setColor(int x, int y, const vemo_Color& color) {
  if (!inRange(x, y)) return false;
  uint8_t* p = buffer_ + getPixelOffset(x, y);
  for (int c = 0; c < 4; ++c) p[c] = colorByte(color.col[c]);
  markChanged();
  return true;
}

void vemo_Image::fillColor(unsigned r, unsigned g, unsigned b, unsigned a) {
  if (r > 255 || g > 255 || b > 255 || a > 255) return;
  const uint8_t pixel[4] = {uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a)};
  fillPixel(pixel);
}

void vemo_Image::fillColor(const vemo_Color& color) {
  const uint8_t pixel[4] = {colorByte(color.col[0]), colorByte(color.col[1]),
                            colorByte(color.col[2]), colorByte(color.col[3])};
  fillPixel(pixel);
}

void vemo_Image::fillPixel(const uint8_t pixel[4]) {
  if (buffer_ == nullptr) return;
  // Doubling copies fill the buffer in log2(size) memcpy calls.
  size_t total = storageBytes_;
  std::memcpy(buffer_, pixel, 4);
  // Each pass copies the filled prefix right after itself. For example, a 64 x 64 buffer of 16384
  // bytes takes 12 passes, from 4 up to 8192 bytes.
  for (size_t done = 4; done < total; done *= 2)
    std::memcpy(buffer_ + done, buffer_, done < total - done ? done : total - done);
  markChanged();
}

void vemo_Image::markChanged() {
  vemo_noteChange();
  update_ = true;
  // The -1s mark the whole image and replace any smaller area set earlier.
  updateArea_ = {-1, -1, -1, -1};
}

// The texture drawer clears the flag once it has the pixels: no change.
void vemo_Image::setUpdate(bool flag) {
  if (flag) vemo_noteChange();
  update_ = flag;
  updateArea_ = flag ? vemo_Rect{-1, -1, -1, -1} : vemo_Rect{0, 0, 0, 0};
}

void vemo_Image::setUpdateArea(int x, int y, int w, int h) {
  vemo_noteChange();
  update_ = true;
  updateArea_ = {x, y, w, h};
}

void vemo_Image::setTextureRelease(vemo_TextureRelease release) { textureRelease = release; }

bool vemo_Image::finish(vemo_ImageStatus status) const {
  lastStatus_ = status;
  return status == IMAGE_OK;
}

void vemo_Image::takePixels(vemo_Image& decoded) {
  // A different buffer size drops the old storage and texture. An equal one keeps the texture ID
  // and only marks the pixels changed.
  if (decoded.bufferSize_.w != bufferSize_.w || decoded.bufferSize_.h != bufferSize_.h)
    clearImage();
  storage_.swap(decoded.storage_);
  std::swap(storageBytes_, decoded.storageBytes_);
  buffer_ = storage_.get();
  imageSize_ = decoded.imageSize_;
  bufferSize_ = decoded.bufferSize_;
  // decoded now holds the old storage, which its clearImage frees.
  decoded.clearImage();
  markChanged();
}

bool vemo_Image::readBMP(const char* fileName) {
  clearImage();
  // An empty name is not an error: the image stays cleared and the status is IMAGE_OK.
  if (emptyName(fileName)) return finish(IMAGE_OK);
  FILE* file = openForReading(fileName);
  if (file == nullptr) return finish(IMAGE_OPEN_ERROR);
  vemo_ImageStatus status = vemo_codec::readBmp(*this, file);
  std::fclose(file);
  return finish(status);
}

bool vemo_Image::readBMPData(const uint8_t* data, size_t size) {
  clearImage();
  // The same holds for null data.
  if (data == nullptr) return finish(IMAGE_OK);
  return finish(vemo_codec::readBmp(*this, data, size));
}

bool vemo_Image::readBMPData(const uint8_t* data) { return readBMPData(data, SIZE_MAX); }

bool vemo_Image::readPNG(const char* fileName) {
  FILE* file = emptyName(fileName) ? nullptr : openForReading(fileName);
  if (file == nullptr) return finish(IMAGE_OPEN_ERROR);
  vemo_ImageStatus status = vemo_codec::readPng(*this, file);
  std::fclose(file);
  return finish(status);
}

bool vemo_Image::readPNGData(const uint8_t* data, size_t size) {
  // Unlike the BMP forms, null data and an empty name are errors here, and the current image is
  // not cleared first.
  if (data == nullptr) return finish(IMAGE_DATA_ERROR);
  return finish(vemo_codec::readPng(*this, data, size));
}

bool vemo_Image::readPNGData(const uint8_t* data) { return readPNGData(data, SIZE_MAX); }

bool vemo_Image::readJPG(const char* fileName) {
  FILE* file = emptyName(fileName) ? nullptr : openForReading(fileName);
  if (file == nullptr) return finish(IMAGE_OPEN_ERROR);
  vemo_Image decoded;
  vemo_ImageStatus status = vemo_codec::readJpeg(decoded, file);
  std::fclose(file);
  if (status == IMAGE_OK) takePixels(decoded);
  return finish(status);
}

bool vemo_Image::writeBMP(const char* fileName, bool alpha) const {
  if (buffer_ == nullptr) return finish(IMAGE_DATA_ERROR);
  FILE* file = emptyName(fileName) ? nullptr : std::fopen(fileName, "wb");
  if (file == nullptr) return finish(IMAGE_OPEN_ERROR);
  return finish(closeWritten(file, vemo_codec::writeBmp(*this, file, alpha)));
}

bool vemo_Image::writePNG(const char* fileName, bool alpha) const {
  if (buffer_ == nullptr) return finish(IMAGE_DATA_ERROR);
  FILE* file = emptyName(fileName) ? nullptr : std::fopen(fileName, "wb");
  if (file == nullptr) return finish(IMAGE_OPEN_ERROR);
  return finish(closeWritten(file, vemo_codec::writePng(*this, file, alpha)));
}

bool vemo_Image::writeJPG(const char* fileName, int quality) const {
  if (buffer_ == nullptr) return finish(IMAGE_DATA_ERROR);
  FILE* file = emptyName(fileName) ? nullptr : std::fopen(fileName, "wb");
  if (file == nullptr) return finish(IMAGE_OPEN_ERROR);
  // For example, 150 is written as 100 and -5 as 0.
  int clamped = quality < 0 ? 0 : (quality > 100 ? 100 : quality);
  return finish(closeWritten(file, vemo_codec::writeJpeg(*this, file, clamped)));
}
