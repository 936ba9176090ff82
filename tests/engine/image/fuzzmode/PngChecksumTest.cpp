// The PNG reader as the fuzz build compiles it (this program links its own
// copy built with FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION): checksums are not
// checked, so a mutated chunk still reaches the decoder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/image/Image.h"

namespace {

// A small RGB picture as PNG bytes, written by the engine.
std::vector<uint8_t> pngBytes() {
  vemo_Image image(5, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) image.setRGBA(x, y, uint8_t(40 * x), uint8_t(80 * y), 7, 255);
  const std::string path = ::testing::TempDir() + "/vemo-crc-" + std::to_string(getpid()) + ".png";
  EXPECT_TRUE(image.writePNG(path.c_str(), false));
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(path.c_str());
  return bytes;
}

// Offset of the first chunk of this type, or 0.
size_t chunkAt(const std::vector<uint8_t>& png, const char* type) {
  for (size_t at = 8; at + 12 <= png.size();) {
    const size_t length = size_t(png[at]) << 24 | size_t(png[at + 1]) << 16 | size_t(png[at + 2]) << 8 | png[at + 3];
    if (std::string(png.begin() + long(at) + 4, png.begin() + long(at) + 8) == type) return at;
    at += 12 + length;
  }
  return 0;
}

}  // namespace

TEST(FuzzBuildPng, ChunksWithWrongChecksumsAreStillDecoded) {
  std::vector<uint8_t> png = pngBytes();
  for (const char* type : {"IHDR", "IDAT"}) {
    const size_t at = chunkAt(png, type);
    ASSERT_NE(at, 0u) << type;
    const size_t length = size_t(png[at + 2]) << 8 | png[at + 3];
    png[at + 8 + length] ^= 0x5A;  // the chunk's checksum
  }
  vemo_Image image;
  ASSERT_TRUE(image.readPNGData(png.data(), png.size()));
  ASSERT_EQ(image.getWidth(), 5);
  ASSERT_EQ(image.getHeight(), 3);
  EXPECT_EQ(image.getR(4, 2), 160);
  EXPECT_EQ(image.getG(4, 2), 160);
  EXPECT_EQ(image.getB(4, 2), 7);
}
