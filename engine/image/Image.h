#pragma once
// The engine's one pixel container: RGBA bytes in a power-of-two buffer whose
// row 0 holds the image's bottom row, so the texture drawer can upload it as
// is. Reads and writes BMP, PNG and JPEG; reports failures only through its
// results (vemo_ImageStatus), never to the error queue.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/BaseObject.h"
#include "engine/shape/Color.h"

struct vemo_Dimension {
  int32_t w;
  int32_t h;
};

struct vemo_Rect {
  int32_t x;
  int32_t y;
  int32_t w;
  int32_t h;
};

enum vemo_ImageStatus : int32_t {
  IMAGE_OK = 0,
  IMAGE_OPEN_ERROR = 1,    // the file cannot be opened
  IMAGE_DATA_ERROR = 2,    // not the expected format, unsupported variant, data ends early
  IMAGE_MEMORY_ERROR = 3,  // pixel or row memory was not available
};

// Largest width or height an image can have.
const int32_t IMAGE_MAX_SIZE = 65536;

class vemo_Image;

// Filled in by the texture registry: deletes the OpenGL texture object named by
// the image's texture ID, then sets the ID to 0 and clears the update state.
using vemo_TextureRelease = void (*)(vemo_Image& image);

class vemo_Image : public vemo_BaseObject {
public:
  explicit vemo_Image(int w = 0, int h = 0);
  vemo_Image(const vemo_Image& other);
  vemo_Image& operator=(const vemo_Image& other);
  ~vemo_Image() override;

  // Construction and size. newImage is true when the image ends up sized.
  bool newImage(int w, int h, bool initFlag = true);
  void clearImage();
  void copyImage(const vemo_Image& src);
  bool subImage(const vemo_Image* src, int x, int y, int w, int h);
  void putImage(const vemo_Image& src, int x, int y);

  int getWidth() const { return imageSize_.w; }
  int getHeight() const { return imageSize_.h; }
  const vemo_Dimension* getImageSize() const { return &imageSize_; }
  const vemo_Dimension* getBufferSize() const { return &bufferSize_; }
  // Writers through this pointer call markChanged afterwards.
  uint8_t* getBufPointer() { return buffer_; }
  const uint8_t* getBufPointer() const { return buffer_; }
  // Byte offset of pixel (x, y), y counted from the top; no range check.
  std::ptrdiff_t getPixelOffset(int x, int y) const {
    return 4 * (std::ptrdiff_t(x) + std::ptrdiff_t(imageSize_.h - 1 - y) * bufferSize_.w);
  }

  // Pixel access; getters give -1 and setters false outside the image.
  int getR(int x, int y) const { return channel(x, y, 0); }
  int getG(int x, int y) const { return channel(x, y, 1); }
  int getB(int x, int y) const { return channel(x, y, 2); }
  int getA(int x, int y) const { return channel(x, y, 3); }
  vemo_Color getColor(int x, int y) const;
  bool setRGBA(int x, int y, int r, int g, int b, int a);
  bool setRGB(int x, int y, int r, int g, int b) { return setRGBA(x, y, r, g, b, 255); }
  bool setR(int x, int y, int v) { return setChannel(x, y, 0, v); }
  bool setG(int x, int y, int v) { return setChannel(x, y, 1, v); }
  bool setB(int x, int y, int v) { return setChannel(x, y, 2, v); }
  bool setA(int x, int y, int v) { return setChannel(x, y, 3, v); }
  bool setColor(int x, int y, const vemo_Color& color);
  // Fills the whole buffer, the part outside the image included.
  void fillColor(unsigned r, unsigned g, unsigned b, unsigned a);
  void fillColor(const vemo_Color& color);

  // Change tracking for the texture drawer. An area of -1s means the whole image.
  void markChanged();
  void setUpdate(bool flag);
  bool getUpdate() const { return update_; }
  void setUpdateArea(int x, int y, int w, int h);
  vemo_Rect getUpdateArea() const { return updateArea_; }
  uint32_t getTexID() const { return texID_; }
  void setTexID(uint32_t id) { texID_ = id; }
  // Called by clearImage and the destructor while the image has a texture ID.
  static void setTextureRelease(vemo_TextureRelease release);

  // Files and memory blocks; true exactly when the status is IMAGE_OK.
  bool readBMP(const char* fileName);
  bool readBMPData(const uint8_t* data, size_t size);
  bool readPNG(const char* fileName);
  bool readPNGData(const uint8_t* data, size_t size);
  bool readJPG(const char* fileName);
  bool writeBMP(const char* fileName, bool alpha) const;
  bool writePNG(const char* fileName, bool alpha) const;
  bool writeJPG(const char* fileName, int quality) const;
  // The unsized memory forms trust the block to hold the whole file.
  bool readBMPData(const uint8_t* data);
  bool readPNGData(const uint8_t* data);
  // Status of the last read or write.
  vemo_ImageStatus getLastStatus() const { return lastStatus_; }

private:
  bool inRange(int x, int y) const {
    return buffer_ != nullptr && x >= 0 && y >= 0 && x < imageSize_.w && y < imageSize_.h;
  }
  int channel(int x, int y, int c) const {
    return inRange(x, y) ? buffer_[getPixelOffset(x, y) + c] : -1;
  }
  bool setChannel(int x, int y, int c, int v);
  void fillPixel(const uint8_t pixel[4]);
  void takePixels(vemo_Image& decoded);
  void releaseBuffer();
  bool finish(vemo_ImageStatus status) const;

  // Storage comes zeroed from calloc, so a new buffer costs no memory until
  // pixels are written: a file that lies about its size stays cheap.
  struct StorageFree {
    void operator()(uint8_t* p) const;
  };

  vemo_Dimension imageSize_;
  vemo_Dimension bufferSize_;
  std::unique_ptr<uint8_t[], StorageFree> storage_;
  size_t storageBytes_;
  uint8_t* buffer_;
  uint32_t texID_;
  bool update_;
  vemo_Rect updateArea_;
  mutable vemo_ImageStatus lastStatus_;
};
