#pragma once
// Helpers shared by the image tests: pattern images, pixel comparison against a
// plain top-down RGBA array, a temporary folder, and ImageMagick as the
// independent reader and writer of reference files.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/image/Image.h"

// Every pixel different; alpha varies too when withAlpha, else 255.
vemo_Image patternImage(int w, int h, bool withAlpha);

// The image's pixels as a top-down RGBA array, w * h * 4 bytes.
std::vector<uint8_t> imagePixels(const vemo_Image& image);

// Every channel of every pixel within tolerance; checkAlpha false skips alpha.
::testing::AssertionResult samePixels(const vemo_Image& image, const std::vector<uint8_t>& rgba,
                                      int w, int h, int tolerance = 0, bool checkAlpha = true);

// Files whose headers claim the largest sizes make the readers take buffers of
// up to 16 GiB. The normal build gets them as untouched zeroed memory and fails
// on the missing data; the sanitizer build refuses single allocations over
// 4 GiB (see the .cpp), so there the same files end in IMAGE_MEMORY_ERROR.
bool hugeAllocationsRefused();
vemo_ImageStatus hugeClaimStatus();

using Bytes = std::vector<uint8_t>;

// Little-endian fields written into a byte array.
void put16(Bytes& b, size_t at, uint32_t v);
void put32(Bytes& b, size_t at, uint32_t v);

// The fields of a hand-made BMP file.
struct BmpLayout {
  int32_t width = 3;
  int32_t height = 2;
  uint16_t bits = 8;
  uint32_t compression = 0;
  uint32_t infoSize = 40;
  Bytes table;   // colour table entries, four bytes each
  Bytes masks;   // bit fields written right behind the information header
  Bytes pixels;  // all rows, already padded, or the run-length codes
};
Bytes bmpFile(const BmpLayout& s);

std::vector<uint8_t> readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);

class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
  std::string path_;
};

// ImageMagick's convert, or empty when it is not installed.
const std::string& magickConvert();
// Runs convert with the arguments (already quoted as needed); true on exit 0.
bool magick(const std::string& arguments);
// ImageMagick's decode of a file: top-down RGBA and its size.
bool magickDecode(const std::string& path, std::vector<uint8_t>& rgba, int& w, int& h);
