#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/KinectDevice.h"
#include "app/PixelCopy.h"

namespace {

constexpr int ALIGNMENTS = 64;  // the widest vector's bytes

std::vector<PixelCopyVariant> variantsOf(int (*list)(PixelCopyVariant*)) {
  PixelCopyVariant variants[PIXEL_COPY_VARIANTS];
  return std::vector<PixelCopyVariant>(variants, variants + list(variants));
}

// The copies as plain loops, pixel by pixel, source top row first.
void expectedColor(const uint8_t* src, size_t srcPitch, uint8_t* dst, size_t dstPitch, int width, int height) {
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c) {
      const uint8_t* s = src + r * srcPitch + 4 * c;
      uint8_t* d = dst + (height - 1 - r) * dstPitch + 4 * c;
      d[0] = s[2];
      d[1] = s[1];
      d[2] = s[0];
      d[3] = 255;
    }
}

void expectedDepth(const uint8_t* src, size_t srcPitch, uint8_t* dst, size_t dstPitch, int width, int height) {
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c) {
      uint16_t value;
      std::memcpy(&value, src + r * srcPitch + 2 * c, 2);
      KinectDevice::depthToColor(value, dst + (height - 1 - r) * dstPitch + 4 * c);
    }
}

// Pseudo-random bytes, so no shuffle of equal bytes can pass unnoticed.
void fill(std::vector<uint8_t>& bytes, uint32_t seed) {
  for (uint8_t& b : bytes) {
    seed = seed * 1664525u + 1013904223u;
    b = uint8_t(seed >> 24);
  }
}

// Every variant, source and destination each at every byte offset within
// the widest vector, rows of a width that leaves every kind of head and
// tail; bytes around the destination rows stay as they were.
void expectAllAlignments(int (*list)(PixelCopyVariant*), PixelCopyFunction expected, int srcPixelBytes) {
  const int width = 83, height = 3;
  const size_t srcPitch = size_t(width) * srcPixelBytes + 8, dstPitch = size_t(width) * 4 + 20;
  std::vector<uint8_t> src(srcPitch * height + ALIGNMENTS), dst(dstPitch * height + ALIGNMENTS);
  std::vector<uint8_t> want(dst.size()), background(dst.size());
  fill(src, 1);
  fill(background, 2);
  for (const PixelCopyVariant& variant : variantsOf(list))
    for (int srcOffset = 0; srcOffset < ALIGNMENTS; ++srcOffset)
      for (int dstOffset = 0; dstOffset < ALIGNMENTS; ++dstOffset) {
        want = background;
        dst = background;
        expected(src.data() + srcOffset, srcPitch, want.data() + dstOffset, dstPitch, width, height);
        variant.copy(src.data() + srcOffset, srcPitch, dst.data() + dstOffset, dstPitch, width, height);
        ASSERT_TRUE(dst == want) << variant.name << ", source offset " << srcOffset << ", destination offset "
                             << dstOffset;
      }
}

}  // namespace

TEST(PixelCopy, ThePlainLoopIsAlwaysThereAndLast) {
  for (auto list : {colorCopyVariants, depthCopyVariants}) {
    const std::vector<PixelCopyVariant> variants = variantsOf(list);
    ASSERT_FALSE(variants.empty());
    EXPECT_STREQ(variants.back().name, "plain");
  }
}

TEST(PixelCopy, ColourCopyEqualsThePlainLoopOnEveryAlignment) {
  expectAllAlignments(colorCopyVariants, expectedColor, 4);
}

TEST(PixelCopy, DepthCopyEqualsThePlainLoopOnEveryAlignment) {
  expectAllAlignments(depthCopyVariants, expectedDepth, 2);
}

TEST(PixelCopy, DepthCopyColoursEverySixteenBitValue) {
  // All 65536 depth and player values as one 256 x 256 picture.
  std::vector<uint8_t> src(65536 * 2), want(65536 * 4), got(65536 * 4);
  for (unsigned v = 0; v < 65536; ++v) std::memcpy(&src[2 * v], &v, 2);
  expectedDepth(src.data(), 512, want.data(), 1024, 256, 256);
  for (const PixelCopyVariant& variant : variantsOf(depthCopyVariants)) {
    std::fill(got.begin(), got.end(), 0);
    variant.copy(src.data(), 512, got.data(), 1024, 256, 256);
    EXPECT_TRUE(got == want) << variant.name;
  }
}

TEST(PixelCopy, WholeCameraFrameIntoTheImageBuffer) {
  // 640 x 480 camera rows into a 1024-pixel-wide buffer, as the viewer copies.
  std::vector<uint8_t> src(2560 * 480), want(4096 * 480), got(4096 * 480);
  fill(src, 3);
  expectedColor(src.data(), 2560, want.data(), 4096, 640, 480);
  for (const PixelCopyVariant& variant : variantsOf(colorCopyVariants)) {
    std::fill(got.begin(), got.end(), 0);
    variant.copy(src.data(), 2560, got.data(), 4096, 640, 480);
    EXPECT_TRUE(got == want) << variant.name;
  }
}

TEST(PixelCopy, LimitChoosesTheWidestVariantNoWiderThanNamed) {
  const std::string widestColor = variantsOf(colorCopyVariants).front().name;
  EXPECT_EQ(colorCopyName(), widestColor);
  EXPECT_STREQ(depthCopyName(), variantsOf(depthCopyVariants).front().name);

  EXPECT_FALSE(limitPixelCopies("sse9"));
  EXPECT_EQ(colorCopyName(), widestColor);

  ASSERT_TRUE(limitPixelCopies("ssse3"));
  const bool hasSsse3 = variantsOf(colorCopyVariants).size() > 1 &&
                        std::string(variantsOf(colorCopyVariants).end()[-2].name) == "ssse3";
  EXPECT_STREQ(colorCopyName(), hasSsse3 ? "ssse3" : "plain");
  EXPECT_STREQ(depthCopyName(), "plain");  // no depth variant between the widest and the plain loop

  // The limited copy still writes what the plain loop writes.
  std::vector<uint8_t> src(2560 * 4), want(4096 * 4), got(4096 * 4);
  fill(src, 4);
  expectedColor(src.data(), 2560, want.data(), 4096, 640, 4);
  copyColorRows(src.data(), 2560, got.data(), 4096, 640, 4);
  EXPECT_TRUE(got == want);

  ASSERT_TRUE(limitPixelCopies("plain"));
  EXPECT_STREQ(colorCopyName(), "plain");
  ASSERT_TRUE(limitPixelCopies("avx512"));
  EXPECT_EQ(colorCopyName(), widestColor);
}
