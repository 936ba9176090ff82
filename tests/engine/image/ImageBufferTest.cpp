/*
 * Tests vemo_Image as an RGBA byte buffer whose sides round up to a power of two of at least 64,
 * with rows stored bottom row first. Pixel getters and setters check the range and clamp each
 * channel, and every change marks the whole image for upload. The helpers check three states:
 * empty, "whole image changed" (an update area of -1 in every field) and "uploaded" (update off,
 * zero area). A fixture installs recordRelease as the class-wide texture release hook, so tests
 * can see which texture IDs are released when an image is cleared, resized into a new buffer,
 * copied over or destroyed.
 */
#include "engine/image/Image.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "ImageTestSupport.h"
#include "support/ErrorCapture.h"

namespace {
// This is the state left by clearImage, by a rejected newImage and by a default-constructed image:
// zero image and buffer sizes and no buffer at all.
void expectEmpty(const vemo_Image& image) {
  EXPECT_EQ(image.getWidth(), 0);
  EXPECT_EQ(image.getHeight(), 0);
  EXPECT_EQ(image.getBufferSize()->w, 0);
  EXPECT_EQ(image.getBufferSize()->h, 0);
  EXPECT_EQ(image.getBufPointer(), nullptr);
}

// An update area of all -1 is how the image asks for the whole texture to be re-sent;
// setUpdateArea reports a sub-rectangle instead.
void expectWholeChanged(const vemo_Image& image) {
  EXPECT_TRUE(image.getUpdate());
  vemo_Rect area = image.getUpdateArea();
  EXPECT_EQ(area.x, -1);
  EXPECT_EQ(area.y, -1);
  EXPECT_EQ(area.w, -1);
  EXPECT_EQ(area.h, -1);
}

// After setUpdate(false) the area reads back as all zeros, so the tests treat this as "nothing
// pending".
void expectUploaded(const vemo_Image& image) {
  EXPECT_FALSE(image.getUpdate());
  vemo_Rect area = image.getUpdateArea();
  EXPECT_EQ(area.x, 0);
  EXPECT_EQ(area.y, 0);
  EXPECT_EQ(area.w, 0);
  EXPECT_EQ(area.h, 0);
}

// Goes through getPixelOffset, so checks see the same row flip the image uses; the bytes come out
// R, G, B, A, as setRGBA(1, 2, 300, -4, 128, 255) reading back 255, 0, 128, 255 shows.
std::vector<uint8_t> pixelAt(const vemo_Image& image, int x, int y) {
  const uint8_t* p = image.getBufPointer() + image.getPixelOffset(x, y);
  return {p[0], p[1], p[2], p[3]};
}

// Stands in for the texture registry: records releases and does what it does.
std::vector<uint32_t> released;
// Records the ID, then zeroes it and the update flag, so getTexID reads 0 after a release;
// released is global because the hook is a plain function with no context of its own.
void recordRelease(vemo_Image& image) {
  released.push_back(image.getTexID());
  image.setTexID(0);
  image.setUpdate(false);
}

class TextureReleaseTest : public ::testing::Test {
protected:
  // Clearing released first means each test sees only its own releases.
  void SetUp() override {
    released.clear();
    vemo_Image::setTextureRelease(recordRelease);
  }
  // Puts back a null hook so recordRelease is not left installed for the tests that do not use
  // this fixture.
  void TearDown() override { vemo_Image::setTextureRelease(nullptr); }
};
}  // namespace

// Each side rounds up on its own to the smallest power of two that is at least the size, with 64
// as the floor: 65 gives 128, and 320 gives 512 because 256 < 320; the side of 1 still gets 64.
TEST(ImageBuffer, BufferSizeIsSmallestPowerOfTwoFromSixtyFour) {
  struct Case {
    int size;
    int buffer;
  };
  const Case cases[] = {{1, 64},     {10, 64},     {64, 64},     {65, 128},
                        {240, 256},  {320, 512},   {480, 512},   {640, 1024},
                        {1024, 1024}, {1025, 2048}, {4097, 8192}, {65536, 65536}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    vemo_Image wide(c.size, 1);
    EXPECT_EQ(wide.getBufferSize()->w, c.buffer);
    EXPECT_EQ(wide.getBufferSize()->h, 64);
    vemo_Image tall(1, c.size);
    EXPECT_EQ(tall.getBufferSize()->h, c.buffer);
  }
}

TEST(ImageBuffer, VgaLayoutIsBottomRowFirst) {
  vemo_Image image(640, 480);
  EXPECT_EQ(image.getObjectType(), OBJ_IMAGE);
  EXPECT_EQ(image.getImageSize()->w, 640);
  EXPECT_EQ(image.getImageSize()->h, 480);
  EXPECT_EQ(image.getBufferSize()->w, 1024);
  EXPECT_EQ(image.getBufferSize()->h, 512);
  // Offset is 4 * (x + (h - 1 - y) * bufferWidth): (0, 0) lands on stored row 479, and (639, 479)
  // gives 4 * 639; the row stride is the buffer width, 1024, not 640.
  EXPECT_EQ(image.getPixelOffset(0, 0), 4 * 479 * 1024);
  EXPECT_EQ(image.getPixelOffset(0, 479), 0);
  EXPECT_EQ(image.getPixelOffset(639, 479), 4 * 639);
  // A new image is transparent black everywhere, the texture padding included.
  const uint8_t* buffer = image.getBufPointer();
  // Compares all 1024 * 512 * 4 bytes, so the padding beyond 640 x 480 must be zero as well.
  std::vector<uint8_t> zeros(1024 * 512 * 4, 0);
  EXPECT_EQ(std::memcmp(buffer, zeros.data(), zeros.size()), 0);
  ASSERT_TRUE(image.setRGBA(5, 0, 1, 2, 3, 4));
  // Pixel (5, 0) sits in stored row 479, and byte 2 of it is the blue value 3.
  EXPECT_EQ(buffer[4 * (5 + 479 * 1024) + 2], 3);
  EXPECT_EQ(image.getTexID(), 0u);
}

TEST(ImageBuffer, NonPositiveOrOversizedDimensionsLeaveItEmpty) {
  // 65537 is one past the largest side accepted above, and 2^30 squared cannot be counted in 32
  // bits; each case fails even on an image that held an 8 x 8 buffer.
  const int sizes[][2] = {{0, 5}, {5, 0}, {-3, 4}, {4, -3}, {65537, 1}, {1, 65537}, {1 << 30, 1 << 30}};
  for (const auto& s : sizes) {
    SCOPED_TRACE(testing::Message() << s[0] << " x " << s[1]);
    vemo_Image image(8, 8);
    EXPECT_FALSE(image.newImage(s[0], s[1], true));
    expectEmpty(image);
    expectWholeChanged(image);
  }
}

// A 20 x 20 image has a 64 x 64 buffer, so 60 x 30 fits and the same storage is reused; passing
// true zeroes it (the 9s are gone at (59, 29)).
TEST(ImageBuffer, ResizeWithinBufferKeepsStorageAndReinitialises) {
  vemo_Image image(20, 20);
  image.fillColor(9u, 9u, 9u, 9u);
  const uint8_t* before = image.getBufPointer();
  image.setUpdate(false);
  ASSERT_TRUE(image.newImage(60, 30, true));
  EXPECT_EQ(image.getBufPointer(), before);
  EXPECT_EQ(image.getWidth(), 60);
  expectWholeChanged(image);
  EXPECT_EQ(pixelAt(image, 59, 29), (std::vector<uint8_t>{0, 0, 0, 0}));
  image.fillColor(7u, 7u, 7u, 7u);
  // With false the old bytes stay: the 7s filled before are still at (0, 0).
  ASSERT_TRUE(image.newImage(10, 10, false));
  EXPECT_EQ(pixelAt(image, 0, 0), (std::vector<uint8_t>{7, 7, 7, 7}));
  // Width 100 needs a 128-wide buffer, so new storage is taken and cleared.
  ASSERT_TRUE(image.newImage(100, 10, true));
  EXPECT_EQ(image.getBufferSize()->w, 128);
  EXPECT_EQ(pixelAt(image, 0, 0), (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST(ImageBuffer, ClearImageEmptiesAndMarksChanged) {
  vemo_Image image(3, 3);
  image.setUpdate(false);
  image.clearImage();
  expectEmpty(image);
  expectWholeChanged(image);
}

TEST(ImageBuffer, PixelAccessRangeAndClamping) {
  vemo_Image image(4, 3);
  // Valid coordinates are 0 <= x < width and 0 <= y < height; outside them a getter returns -1 and
  // a setter returns false.
  EXPECT_EQ(image.getR(4, 0), -1);
  EXPECT_EQ(image.getG(0, 3), -1);
  EXPECT_EQ(image.getB(-1, 0), -1);
  EXPECT_EQ(image.getA(0, -1), -1);
  EXPECT_FALSE(image.setRGB(-1, 0, 1, 2, 3));
  EXPECT_FALSE(image.setRGBA(0, 3, 1, 2, 3, 4));
  EXPECT_FALSE(image.setA(4, 0, 9));

  // Channels clamp to 0..255 rather than wrap: 300 becomes 255 and -4 becomes 0.
  ASSERT_TRUE(image.setRGBA(1, 2, 300, -4, 128, 255));
  EXPECT_EQ(pixelAt(image, 1, 2), (std::vector<uint8_t>{255, 0, 128, 255}));
  ASSERT_TRUE(image.setRGB(3, 0, 10, 20, 30));
  EXPECT_EQ(image.getR(3, 0), 10);
  EXPECT_EQ(image.getG(3, 0), 20);
  EXPECT_EQ(image.getB(3, 0), 30);
  // setRGB leaves the pixel opaque: alpha reads 255.
  EXPECT_EQ(image.getA(3, 0), 255);
  EXPECT_TRUE(image.setR(0, 0, 999));
  EXPECT_TRUE(image.setG(0, 0, -1));
  EXPECT_TRUE(image.setB(0, 0, 77));
  EXPECT_TRUE(image.setA(0, 0, 256));
  EXPECT_EQ(pixelAt(image, 0, 0), (std::vector<uint8_t>{255, 0, 77, 255}));

  // A default-constructed image has no pixels, so even (0, 0) is out of range.
  vemo_Image empty;
  EXPECT_EQ(empty.getR(0, 0), -1);
  EXPECT_FALSE(empty.setRGB(0, 0, 1, 1, 1));
}

TEST(ImageBuffer, EverySuccessfulSetMarksTheWholeImage) {
  vemo_Image image(4, 4);
  // Each check asserts success and the whole-image mark, then clears the flag, so the next call's
  // marking is seen on its own; fillColor and putImage return nothing, hence check(true).
  auto check = [&](bool done) {
    EXPECT_TRUE(done);
    expectWholeChanged(image);
    image.setUpdate(false);
  };
  image.setUpdate(false);
  check(image.setRGBA(0, 0, 1, 1, 1, 1));
  check(image.setR(1, 1, 5));
  check(image.setColor(2, 2, vemo_Color(0.5f, 0.5f, 0.5f)));
  image.fillColor(1u, 2u, 3u, 4u);
  check(true);
  image.putImage(vemo_Image(1, 1), 0, 0);
  check(true);
  // A rejected call leaves the state as it was.
  EXPECT_FALSE(image.setRGB(9, 9, 1, 1, 1));
  // The rejected call leaves the uploaded state from the last reset in check.
  expectUploaded(image);
}

TEST(ImageBuffer, ColourConversion) {
  ErrorCapture capture;
  vemo_Image image(2, 2);
  ASSERT_TRUE(image.setColor(0, 0, vemo_Color(0.2f, 0.5f, 1.0f)));
  // Float components are scaled by 255 and truncated: 0.2 gives 51, and 0.5 gives 127 (127.5 cut
  // down), not 128.
  EXPECT_EQ(pixelAt(image, 0, 0), (std::vector<uint8_t>{51, 127, 255, 255}));
  vemo_Color edge(0.0f, 0.0f, 0.0f);
  edge.init(1.0001f, -0.0001f, 0.999f, 0.0f);
  ASSERT_TRUE(image.setColor(1, 0, edge));
  // 1.0001 and -0.0001 clamp to 255 and 0, 0.999 * 255 = 254.7 truncates to 254, and alpha 0.0
  // gives 0.
  EXPECT_EQ(pixelAt(image, 1, 0), (std::vector<uint8_t>{255, 0, 254, 0}));
  // Components pushed outside the range by hand are clamped, not wrapped.
  vemo_Color wild;
  // Writing col directly skips init, so the clamping seen here happens in setColor itself.
  wild.col[0] = 2.0f;
  wild.col[1] = -3.0f;
  ASSERT_TRUE(image.setColor(0, 1, wild));
  EXPECT_EQ(image.getR(0, 1), 255);
  EXPECT_EQ(image.getG(0, 1), 0);
  // x = 2 is outside a 2 x 2 image.
  EXPECT_FALSE(image.setColor(2, 0, edge));

  image.setRGBA(1, 1, 255, 51, 0, 128);
  // Reading back divides by 255: 51 / 255 = 0.2 and alpha 128 / 255.
  vemo_Color read = image.getColor(1, 1);
  EXPECT_FLOAT_EQ(read.getRed(), 1.0f);
  EXPECT_FLOAT_EQ(read.getGreen(), 0.2f);
  EXPECT_FLOAT_EQ(read.getBlue(), 0.0f);
  EXPECT_FLOAT_EQ(read.getAlpha(), 128 / 255.0f);
  // Out of range, getColor yields opaque black instead of the -1 the integer getters give.
  vemo_Color outside = image.getColor(-1, 0);
  EXPECT_FLOAT_EQ(outside.getRed(), 0.0f);
  EXPECT_FLOAT_EQ(outside.getGreen(), 0.0f);
  EXPECT_FLOAT_EQ(outside.getBlue(), 0.0f);
  EXPECT_FLOAT_EQ(outside.getAlpha(), 1.0f);
  // ErrorCapture confirms that none of these conversions reported anything.
  EXPECT_TRUE(noErrors(capture));
}

TEST(ImageBuffer, FillCoversTheWholeBufferAndRejectsBadChannels) {
  // All 128 * 64 = 8192 pixels must be filled, the padding included.
  vemo_Image image(65, 3);  // 128 x 64 buffer: padding on both sides
  image.fillColor(10u, 20u, 30u, 40u);
  const uint8_t* buffer = image.getBufPointer();
  size_t pixels = size_t(128) * 64;
  for (size_t i = 0; i < pixels; ++i) {
    ASSERT_EQ(buffer[4 * i], 10) << i;
    ASSERT_EQ(buffer[4 * i + 3], 40) << i;
  }
  image.setUpdate(false);
  // A channel of 256 makes the whole fill a no-op: the pixels keep 10, 20, 30, 40 and the update
  // flag stays off.
  image.fillColor(0u, 0u, 0u, 256u);
  image.fillColor(256u, 0u, 0u, 0u);
  EXPECT_EQ(pixelAt(image, 64, 2), (std::vector<uint8_t>{10, 20, 30, 40}));
  expectUploaded(image);
  image.fillColor(vemo_Color(1.0f, 0.0f, 0.2f));
  EXPECT_EQ(pixelAt(image, 0, 0), (std::vector<uint8_t>{255, 0, 51, 255}));
  // The last byte of the buffer is padding, yet it also took the colour fill.
  EXPECT_EQ(buffer[4 * (pixels - 1)], 255);

  vemo_Image empty;
  // Filling an empty image allocates nothing.
  empty.fillColor(1u, 1u, 1u, 1u);
  expectEmpty(empty);
}

TEST(ImageBuffer, CopyDuplicatesTheWholeBuffer) {
  vemo_Image source = patternImage(70, 5, true);
  source.setTexID(42);
  vemo_Image copy(source);
  // The copy gets its own buffer holding the same 128 * 64 * 4 bytes, but its texture ID is 0: a
  // texture is never shared.
  EXPECT_EQ(copy.getTexID(), 0u);
  EXPECT_EQ(copy.getWidth(), 70);
  EXPECT_EQ(copy.getHeight(), 5);
  EXPECT_NE(copy.getBufPointer(), source.getBufPointer());
  EXPECT_EQ(std::memcmp(copy.getBufPointer(), source.getBufPointer(), 128 * 64 * 4), 0);

  vemo_Image assigned(3, 3);
  assigned = source;
  EXPECT_EQ(std::memcmp(assigned.getBufPointer(), source.getBufPointer(), 128 * 64 * 4), 0);
  // Copying onto itself keeps the image (still 70 wide), and copying from an empty image empties
  // it.
  assigned.copyImage(assigned);
  EXPECT_EQ(assigned.getWidth(), 70);
  assigned.copyImage(vemo_Image());
  expectEmpty(assigned);
  // Clears the made-up ID 42 before the image goes out of scope.
  source.setTexID(0);
}

TEST(ImageBuffer, SubImageCopiesTheRectangle) {
  vemo_Image source = patternImage(10, 8, true);
  vemo_Image part;
  // (x, y, w, h) = (3, 2, 5, 6): pixel (x, y) of the part equals (x + 3, y + 2) of the source, in
  // top-down coordinates.
  ASSERT_TRUE(part.subImage(&source, 3, 2, 5, 6));
  EXPECT_EQ(part.getWidth(), 5);
  EXPECT_EQ(part.getHeight(), 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 5; ++x)
      ASSERT_EQ(pixelAt(part, x, y), pixelAt(source, x + 3, y + 2)) << x << "," << y;

  struct Bad {
    int x, y, w, h;
  };
  // The rejected cases are a negative origin, a zero side, a rectangle past the edge (6 + 5 > 10,
  // 5 + 4 > 8), and x + w or y + h beyond the largest int.
  const Bad bad[] = {{-1, 0, 2, 2}, {0, -1, 2, 2}, {0, 0, 0, 2}, {0, 0, 2, 0},
                     {6, 0, 5, 1},  {0, 5, 1, 4},  {1, 1, 2147483647, 1}, {1, 1, 1, 2147483647}};
  for (const Bad& b : bad) {
    SCOPED_TRACE(testing::Message() << b.x << "," << b.y << " " << b.w << "x" << b.h);
    EXPECT_FALSE(part.subImage(&source, b.x, b.y, b.w, b.h));
    // A failed call leaves the earlier 5 x 6 part as it was.
    EXPECT_EQ(part.getWidth(), 5);
  }
  EXPECT_FALSE(part.subImage(nullptr, 0, 0, 1, 1));
  EXPECT_FALSE(part.subImage(&part, 0, 0, 1, 1));
  // The whole source, 10 x 8 from (0, 0), is still accepted.
  EXPECT_TRUE(part.subImage(&source, 0, 0, 10, 8));
}

TEST(ImageBuffer, PutImagePastesOnlyWhenItFits) {
  vemo_Image target(6, 5);
  vemo_Image patch = patternImage(2, 3, true);
  // The patch fits exactly: 4 + 2 = 6 columns and 2 + 3 = 5 rows; the pixels beside it stay zero.
  target.putImage(patch, 4, 2);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 2; ++x) ASSERT_EQ(pixelAt(target, 4 + x, 2 + y), pixelAt(patch, x, y));
  EXPECT_EQ(pixelAt(target, 3, 2), (std::vector<uint8_t>{0, 0, 0, 0}));

  vemo_Image before(target);
  target.setUpdate(false);
  // Each offset would stick out (5 + 2 > 6, 3 + 3 > 5), is negative, or overflows int, so nothing
  // is pasted.
  const int bad[][2] = {{5, 0}, {0, 3}, {-1, 0}, {0, -1}, {2147483647, 0}};
  for (const auto& b : bad) target.putImage(patch, b[0], b[1]);
  // 64 * 64 * 4 is the whole buffer of a 6 x 5 image, so no byte changed; the update flag also
  // stays off.
  EXPECT_EQ(std::memcmp(target.getBufPointer(), before.getBufPointer(), 64 * 64 * 4), 0);
  expectUploaded(target);
  // Pasting an image onto itself leaves the bytes unchanged.
  target.putImage(target, 0, 0);
  EXPECT_EQ(std::memcmp(target.getBufPointer(), before.getBufPointer(), 64 * 64 * 4), 0);
}

TEST(ImageBuffer, UpdateStateOperations) {
  // Zero sizes leave the image empty but still marked as wholly changed.
  vemo_Image image(0, 0);
  expectWholeChanged(image);
  image.setUpdate(false);
  expectUploaded(image);
  // setUpdateArea turns the update on with exactly the given rectangle; setUpdate(true) and
  // markChanged both widen it back to the whole image.
  image.setUpdateArea(3, 4, 5, 6);
  EXPECT_TRUE(image.getUpdate());
  vemo_Rect area = image.getUpdateArea();
  EXPECT_EQ(area.x, 3);
  EXPECT_EQ(area.y, 4);
  EXPECT_EQ(area.w, 5);
  EXPECT_EQ(area.h, 6);
  image.setUpdate(true);
  expectWholeChanged(image);
  image.setUpdate(false);
  image.markChanged();
  expectWholeChanged(image);
  image.setTexID(17);
  EXPECT_EQ(image.getTexID(), 17u);
  image.setTexID(0);
}

TEST_F(TextureReleaseTest, ClearResizeAndDestroyReleaseTheTexture) {
  {
    // 100 x 100 uses a 128 x 128 buffer, and 120 x 90 still fits it; 300 needs 512 wide, so the
    // buffer is replaced and texture 5 goes to the hook.
    vemo_Image image(100, 100);
    image.setTexID(5);
    image.setUpdate(false);
    ASSERT_TRUE(image.newImage(120, 90, true));  // same 128 x 128 buffer: texture kept
    EXPECT_TRUE(released.empty());
    EXPECT_EQ(image.getTexID(), 5u);
    ASSERT_TRUE(image.newImage(300, 90, true));  // new buffer: released
    EXPECT_EQ(released, std::vector<uint32_t>{5});
    EXPECT_EQ(image.getTexID(), 0u);
    image.setTexID(6);
    image.clearImage();
    EXPECT_EQ(released, (std::vector<uint32_t>{5, 6}));
    // The ID is already 0 after the first clear, so the hook is not called again.
    image.clearImage();  // no texture left: no call
    EXPECT_EQ(released.size(), 2u);
    ASSERT_TRUE(image.newImage(4, 4, true));
    image.setTexID(7);
  }
  // Leaving the block destroys the image, which releases texture 7.
  EXPECT_EQ(released, (std::vector<uint32_t>{5, 6, 7}));
}

TEST_F(TextureReleaseTest, CopyNeverSharesTheTexture) {
  vemo_Image source(4, 4);
  source.setTexID(11);
  vemo_Image target(4, 4);
  target.setTexID(12);
  // copyImage first releases the target's own texture 12, leaves the target with none, and does
  // not touch the source's 11.
  target.copyImage(source);
  EXPECT_EQ(released, std::vector<uint32_t>{12});
  EXPECT_EQ(target.getTexID(), 0u);
  EXPECT_EQ(source.getTexID(), 11u);
  // A nonzero ID would be released when the source is destroyed at the end of the test, so it is
  // zeroed first.
  source.setTexID(0);
}
