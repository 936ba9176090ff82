/*
 * Shared helpers for the image tests: repeatable pattern images, extraction of an image's visible
 * RGBA rows, and a pixel comparison that reports the first and worst differences. It also has
 * little-endian writers and a builder for raw BMP bytes, file helpers, and a temporary directory
 * removed on destruction. Wrappers around ImageMagick's convert make and decode reference files;
 * magickDecode goes through magick, which goes through magickConvert's cached path, so all three
 * give up when no binary is found.
 */
#include "ImageTestSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#if defined(__SANITIZE_ADDRESS__)
#define VEMO_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEMO_ASAN 1
#endif
#endif

#ifdef VEMO_ASAN
// Freeing a 16 GiB block costs AddressSanitizer gigabytes of shadow writes.
extern "C" const char* __asan_default_options() {
  // Returning null instead of aborting lets a huge request fail like an ordinary allocation
  // failure, and requests above 4096 MB are refused.
  return "allocator_may_return_null=1:max_allocation_size_mb=4096";
}
bool hugeAllocationsRefused() { return true; }
#else
bool hugeAllocationsRefused() { return false; }
#endif

// Tests that claim huge sizes expect IMAGE_MEMORY_ERROR when such allocations are refused, and
// IMAGE_DATA_ERROR otherwise.
vemo_ImageStatus hugeClaimStatus() {
  return hugeAllocationsRefused() ? IMAGE_MEMORY_ERROR : IMAGE_DATA_ERROR;
}

vemo_Image patternImage(int w, int h, bool withAlpha) {
  vemo_Image image(w, h);
  // Channels are fixed functions of x and y, so every size can be rebuilt exactly. Alpha (x + 2y +
  // 1) & 255 is 1 at (0, 0) and wraps to 0 where x + 2y is 255.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image.setRGBA(x, y, (x * 7 + y * 3) & 255, (x * 13 + y * 29 + 5) & 255, (x ^ y) & 255,
                    withAlpha ? (x + 2 * y + 1) & 255 : 255);
  return image;
}

std::vector<uint8_t> imagePixels(const vemo_Image& image) {
  int w = image.getWidth();
  int h = image.getHeight();
  std::vector<uint8_t> out(size_t(w) * h * 4);
  // Rows are copied one by one from getPixelOffset(0, y) because the buffer can be wider than the
  // image. The result is packed at w * 4 bytes per row.
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = image.getBufPointer() + image.getPixelOffset(0, y);
    std::copy(row, row + size_t(w) * 4, out.begin() + size_t(y) * w * 4);
  }
  return out;
}

::testing::AssertionResult samePixels(const vemo_Image& image, const std::vector<uint8_t>& rgba,
                                      int w, int h, int tolerance, bool checkAlpha) {
  if (image.getWidth() != w || image.getHeight() != h)
    return ::testing::AssertionFailure() << "size " << image.getWidth() << " x "
                                         << image.getHeight() << ", expected " << w << " x " << h;
  if (rgba.size() != size_t(w) * h * 4)
    return ::testing::AssertionFailure() << "reference has " << rgba.size() << " bytes";
  std::vector<uint8_t> ours = imagePixels(image);
  int worst = 0;
  size_t mismatches = 0;
  size_t first = 0;
  // The post-increment sets first only at the first mismatch, while worst covers every compared
  // channel. With w 2, first 13 is pixel 3, reported as x 1, y 1, channel 1.
  for (size_t i = 0; i < ours.size(); ++i) {
    if (!checkAlpha && i % 4 == 3) continue;
    int d = std::abs(int(ours[i]) - int(rgba[i]));
    if (d > tolerance && mismatches++ == 0) first = i;
    worst = d > worst ? d : worst;
  }
  if (mismatches == 0) return ::testing::AssertionSuccess();
  size_t pixel = first / 4;
  return ::testing::AssertionFailure()
         << mismatches << " channels differ by more than " << tolerance << " (worst " << worst
         << "); first at x " << pixel % w << " y " << pixel / w << " channel " << first % 4
         << ": ours " << int(ours[first]) << ", expected " << int(rgba[first]);
}

// Stores the low byte first; put32 stores the low 16 bits, then the high 16 bits.
void put16(Bytes& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}

void put32(Bytes& b, size_t at, uint32_t v) {
  put16(b, at, v);
  put16(b, at + 2, v >> 16);
}

Bytes bmpFile(const BmpLayout& s) {
  // Pixel data follows the 14-byte file header, the info header, the masks and the table. With a
  // 40-byte info header, no masks and 16 four-byte entries, it starts at 14 + 40 + 64 = 118. The
  // header fields reach byte 33, so infoSize must be at least 20.
  size_t offset = 14 + s.infoSize + s.masks.size() + s.table.size();
  Bytes b(14 + s.infoSize, 0);
  b[0] = 'B';
  b[1] = 'M';
  put32(b, 2, uint32_t(offset + s.pixels.size()));
  put32(b, 10, uint32_t(offset));
  put32(b, 14, s.infoSize);
  put32(b, 18, uint32_t(s.width));
  put32(b, 22, uint32_t(s.height));
  put16(b, 26, 1);
  put16(b, 28, s.bits);
  put32(b, 30, s.compression);
  b.insert(b.end(), s.masks.begin(), s.masks.end());
  b.insert(b.end(), s.table.begin(), s.table.end());
  b.insert(b.end(), s.pixels.begin(), s.pixels.end());
  return b;
}

// A file that cannot be opened gives an empty vector.
std::vector<uint8_t> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TempDir::TempDir() {
  // mkdtemp replaces the XXXXXX in place, so it needs a writable NUL-terminated copy. On failure
  // path_ stays empty and the destructor removes nothing.
  std::string pattern = (std::filesystem::temp_directory_path() / "vemo-image-XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) != nullptr) path_ = buffer.data();
}

TempDir::~TempDir() {
  // The error_code overload keeps remove_all from throwing out of a destructor.
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

const std::string& magickConvert() {
  // The Debian binary itself, not a wrapper that may stand before it on the path.
  static const std::string path = [] {
    for (const char* candidate : {"/usr/bin/convert-im6.q16", "/usr/bin/convert"})
      if (access(candidate, X_OK) == 0) return std::string(candidate);
    return std::string();
  }();
  return path;
}

bool magick(const std::string& arguments) {
  // Standard error is discarded, and without a binary the result is false and no command runs.
  std::string command = magickConvert() + " " + arguments + " 2>/dev/null";
  return !magickConvert().empty() && std::system(command.c_str()) == 0;
}

bool magickDecode(const std::string& path, std::vector<uint8_t>& rgba, int& w, int& h) {
  std::string size = path + ".size";
  std::string raw = path + ".rgba";
  // One convert run writes the width and height to path.size through the info: format, and 8-bit
  // RGBA samples to path.rgba. The byte count must then equal w * h * 4.
  if (!magick("'" + path + "' -format '%w %h' -write 'info:" + size + "' -depth 8 'rgba:" + raw + "'"))
    return false;
  std::ifstream in(size);
  if (!(in >> w >> h)) return false;
  rgba = readBytes(raw);
  return rgba.size() == size_t(w) * size_t(h) * 4;
}
