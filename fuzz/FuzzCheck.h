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

// Inputs whose header claims a buffer of more pixels than this are skipped:
// the readers handle them (the tests cover it), but allocating and freeing
// such buffers under AddressSanitizer would cost most of the fuzzing time.
const int64_t CLAIM_LIMIT = int64_t(1) << 18;

inline int64_t bufferSide(int64_t v) {
  int64_t side = 64;
  v = v < 0 ? -v : v;
  while (side < v) side *= 2;
  return side;
}
inline bool claimTooLarge(int64_t w, int64_t h) { return bufferSide(w) * bufferSide(h) > CLAIM_LIMIT; }

inline int64_t be16(const uint8_t* p) { return int64_t(p[0]) << 8 | p[1]; }
inline int64_t be32(const uint8_t* p) { return be16(p) << 16 | be16(p + 2); }
inline int64_t le32(const uint8_t* p) { return int64_t(int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24)); }

inline bool bmpClaimTooLarge(const uint8_t* data, size_t size) {
  return size >= 26 && claimTooLarge(le32(data + 18), le32(data + 22));
}

inline bool pngClaimTooLarge(const uint8_t* data, size_t size) {
  return size >= 24 && claimTooLarge(be32(data + 16), be32(data + 20));
}

// Walks the marker segments up to the first frame header.
inline bool jpegClaimTooLarge(const uint8_t* data, size_t size) {
  for (size_t at = 2; at + 9 <= size && data[at] == 0xFF;) {
    uint8_t marker = data[at + 1];
    bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) return claimTooLarge(be16(data + at + 7), be16(data + at + 5));
    at += 2 + size_t(be16(data + at + 2));
  }
  return false;
}

// The block as a read-only stream, for the readers that take a FILE.
inline FILE* openBlock(const uint8_t* data, size_t size) {
  return size == 0 ? nullptr : fmemopen(const_cast<uint8_t*>(data), size, "rb");
}
