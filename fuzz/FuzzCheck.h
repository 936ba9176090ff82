#pragma once
// Shared by the fuzz targets: after a successful read the image must survive a
// BMP round trip through memory pixel for pixel, so a reader that reports
// success with an inconsistent size or buffer shows up as a crash.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/image/Image.h"
#include "engine/image/ImageCodec.h"

inline void checkRoundTrip(const vemo_Image& image) {
  if (image.getBufPointer() == nullptr) return;
  char* bytes = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&bytes, &size);
  if (out == nullptr) return;
  vemo_ImageStatus written = vemo_codec::writeBmp(image, out, true);
  std::fclose(out);
  vemo_Image back;
  if (written != IMAGE_OK || !back.readBMPData(reinterpret_cast<uint8_t*>(bytes), size)) std::abort();
  for (int y = 0; y < image.getHeight(); ++y)
    if (std::memcmp(back.getBufPointer() + back.getPixelOffset(0, y),
                    image.getBufPointer() + image.getPixelOffset(0, y), size_t(image.getWidth()) * 4) != 0)
      std::abort();
  std::free(bytes);
}

// The block as a read-only stream, for the readers that take a FILE.
inline FILE* openBlock(const uint8_t* data, size_t size) {
  return size == 0 ? nullptr : fmemopen(const_cast<uint8_t*>(data), size, "rb");
}
