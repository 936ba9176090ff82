/*
 * Round-trip and layout tests for the image's BMP, PNG and JPEG readers and writers. Most tests
 * write a file into a TempDir or build its bytes by hand, read it back through the file or
 * in-memory readers, and compare with samePixels from the support code. Lossless formats must
 * match exactly and JPEG within a tolerance. Other tests pin the byte layout of written BMPs,
 * hand-made BMP variants, status codes after failed opens and writes, how a read replaces an
 * image's buffer, and the refusal of non-regular files and bad PNG checksums.
 */
#include "engine/image/Image.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ImageTestSupport.h"

namespace {
// Assembles four bytes starting at at as a little-endian value, the byte order of BMP header
// fields; bytes {78, 0, 0, 0} give 78. The caller must keep at + 3 in range.
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
         uint32_t(b[at + 3]) << 24;
}

struct Size {
  int w, h;
};
// Shapes that stress row handling: 1x1 is the smallest image, and widths 3 and 65 give 24-bit BMP
// rows of 9 and 195 bytes that need padding to 12 and 196. The tall narrow shapes give many short
// rows.
const Size ROUND_TRIP_SIZES[] = {{1, 1}, {3, 5}, {65, 2}, {640, 480}, {1, 300}, {2, 1000}};

// Labels a case in SCOPED_TRACE output, so {3, 5} prints as "3x5".
std::string sizeName(const Size& s) { return std::to_string(s.w) + "x" + std::to_string(s.h); }

// Continuous with slope 1: smooth enough for JPEG at any size.
int triangle(int v) { return std::abs(v % 200 - 100); }

// Alpha of every pixel 255, for comparing writes without alpha.
std::vector<uint8_t> opaque(std::vector<uint8_t> rgba) {
  // The vector is taken by value so the caller's reference stays untouched; index 3 and every
  // fourth byte after it is an RGBA pixel's alpha.
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return rgba;
}
}  // namespace

// Each size is written with and without alpha, then read three ways: from the file, from its bytes
// with a length, and from its bytes with no length. All three reads must give the same pixels.
TEST(ImageFile, BmpRoundTripsEveryPixel) {
  TempDir dir;
  for (const Size& s : ROUND_TRIP_SIZES) {
    for (bool alpha : {true, false}) {
      SCOPED_TRACE(sizeName(s) + (alpha ? " alpha" : " opaque"));
      vemo_Image source = patternImage(s.w, s.h, true);
      std::string path = dir.file("round.bmp");
      ASSERT_TRUE(source.writeBMP(path.c_str(), alpha));
      // Reading into a 7x7 image checks that readBMP replaces whatever size the image had before.
      vemo_Image read(7, 7);
      ASSERT_TRUE(read.readBMP(path.c_str()));
      EXPECT_EQ(read.getLastStatus(), IMAGE_OK);
      std::vector<uint8_t> expected = imagePixels(source);
      // A write without alpha stores none, so the read gives opaque pixels and the reference is
      // forced to alpha 255.
      EXPECT_TRUE(samePixels(read, alpha ? expected : opaque(expected), s.w, s.h));

      std::vector<uint8_t> bytes = readBytes(path);
      vemo_Image fromMemory;
      ASSERT_TRUE(fromMemory.readBMPData(bytes.data(), bytes.size()));
      EXPECT_TRUE(samePixels(fromMemory, imagePixels(read), s.w, s.h));
      vemo_Image unsized;
      // The one-argument readBMPData gets no size and must decode the whole buffer from the header
      // alone.
      ASSERT_TRUE(unsized.readBMPData(bytes.data()));
      EXPECT_TRUE(samePixels(unsized, imagePixels(read), s.w, s.h));
    }
  }
}

// Same three reads as the BMP test, through the PNG reader. PNG is lossless, so no tolerance is
// allowed.
TEST(ImageFile, PngRoundTripsEveryPixel) {
  TempDir dir;
  for (const Size& s : ROUND_TRIP_SIZES) {
    for (bool alpha : {true, false}) {
      SCOPED_TRACE(sizeName(s) + (alpha ? " alpha" : " opaque"));
      vemo_Image source = patternImage(s.w, s.h, true);
      std::string path = dir.file("round.png");
      ASSERT_TRUE(source.writePNG(path.c_str(), alpha));
      vemo_Image read;
      ASSERT_TRUE(read.readPNG(path.c_str()));
      std::vector<uint8_t> expected = imagePixels(source);
      EXPECT_TRUE(samePixels(read, alpha ? expected : opaque(expected), s.w, s.h));

      std::vector<uint8_t> bytes = readBytes(path);
      vemo_Image fromMemory;
      ASSERT_TRUE(fromMemory.readPNGData(bytes.data(), bytes.size()));
      EXPECT_TRUE(samePixels(fromMemory, imagePixels(read), s.w, s.h));
      vemo_Image unsized;
      ASSERT_TRUE(unsized.readPNGData(bytes.data()));
      EXPECT_TRUE(samePixels(unsized, imagePixels(read), s.w, s.h));
    }
  }
}

TEST(ImageFile, JpegRoundTripsWithinTolerance) {
  TempDir dir;
  for (const Size& s : ROUND_TRIP_SIZES) {
    SCOPED_TRACE(sizeName(s));
    // A smooth picture: JPEG is lossy on sharp edges by design.
    vemo_Image source(s.w, s.h);
    // triangle(0) is 100, triangle(100) is 0 and triangle(250) is 50, so red stays in 40..140,
    // green in 100..200 and blue in 90..140. Alpha 7 is set, but a JPEG holds no alpha, so the
    // reference is made opaque and compared within 6 per channel at quality 100.
    for (int y = 0; y < s.h; ++y)
      for (int x = 0; x < s.w; ++x) source.setRGBA(x, y, 40 + triangle(x), 200 - triangle(y), 90 + triangle(x + y) / 2, 7);
    std::string path = dir.file("round.jpg");
    ASSERT_TRUE(source.writeJPG(path.c_str(), 100));
    vemo_Image read;
    ASSERT_TRUE(read.readJPG(path.c_str()));
    EXPECT_TRUE(samePixels(read, opaque(imagePixels(source)), s.w, s.h, 6));
  }
}

TEST(ImageFile, JpegQualityIsClampedAndMatters) {
  TempDir dir;
  vemo_Image source = patternImage(50, 40, false);
  // Each case writes the out-of-range quality and the value it should clamp to, and the two files
  // must be byte-identical: 150 must act as 100 and -20 as 0.
  const struct {
    int asked, used;
  } cases[] = {{150, 100}, {-20, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    ASSERT_TRUE(source.writeJPG(dir.file("asked.jpg").c_str(), c.asked));
    ASSERT_TRUE(source.writeJPG(dir.file("used.jpg").c_str(), c.used));
    EXPECT_EQ(readBytes(dir.file("asked.jpg")), readBytes(dir.file("used.jpg")));
  }
  ASSERT_TRUE(source.writeJPG(dir.file("q10.jpg").c_str(), 10));
  ASSERT_TRUE(source.writeJPG(dir.file("q90.jpg").c_str(), 90));
  // Quality must change the output: the file at 10 is expected to be smaller than the file at 90.
  EXPECT_LT(readBytes(dir.file("q10.jpg")).size(), readBytes(dir.file("q90.jpg")).size());
}

// A 3-wide 24-bit row is 9 pixel bytes plus 3 padding bytes, so the file is 54 header bytes plus 2
// * 12, or 78. With alpha a row is 12 bytes with no padding, so the size is the same.
TEST(ImageFile, BmpWriterLayout) {
  TempDir dir;
  vemo_Image image(3, 2);
  image.fillColor(10u, 20u, 30u, 200u);
  image.setRGBA(0, 1, 1, 2, 3, 4);  // bottom-left: first pixel in the file
  std::string path = dir.file("layout.bmp");

  ASSERT_TRUE(image.writeBMP(path.c_str(), false));
  std::vector<uint8_t> b = readBytes(path);
  ASSERT_EQ(b.size(), 54u + 2 * 12);
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  // Standard BMP header fields: file size at 2, pixel data offset at 10, info header size at 14,
  // width at 18, height at 22, planes at 26 and bits per pixel at 28.
  EXPECT_EQ(le32(b, 2), 78u);
  EXPECT_EQ(le32(b, 10), 54u);
  EXPECT_EQ(le32(b, 14), 40u);
  EXPECT_EQ(le32(b, 18), 3u);
  EXPECT_EQ(le32(b, 22), 2u);
  EXPECT_EQ(b[26], 1);
  EXPECT_EQ(b[28], 24);
  // Bytes 30 to 53 must all be zero: no compression and the remaining info fields unset.
  for (size_t i = 30; i < 54; ++i) EXPECT_EQ(b[i], 0) << i;
  // Pixels are stored blue, green, red, so the bottom-left pixel (1, 2, 3) appears as 3, 2, 1 at
  // offset 54.
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 54, b.begin() + 57), (std::vector<uint8_t>{3, 2, 1}));
  // Offsets 63 to 65 are the three padding bytes after the first stored row's nine pixel bytes.
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 63, b.begin() + 66), (std::vector<uint8_t>{0, 0, 0}));

  ASSERT_TRUE(image.writeBMP(path.c_str(), true));
  b = readBytes(path);
  ASSERT_EQ(b.size(), 54u + 2 * 12);
  EXPECT_EQ(b[28], 32);
  // With alpha each pixel takes four bytes, and the fourth stores 255 minus alpha. Offset 57 holds
  // the first pixel's (alpha 4) and offset 61 the second's (alpha 200). Reading the file back must
  // restore the original alpha.
  EXPECT_EQ(b[57], 255 - 4);
  EXPECT_EQ(b[61], 255 - 200);
  vemo_Image back;
  ASSERT_TRUE(back.readBMP(path.c_str()));
  EXPECT_EQ(back.getA(0, 1), 4);
  EXPECT_EQ(back.getA(2, 0), 200);
}

// 33 one-bit pixels need 5 bytes, padded to a multiple of 4 this gives 8-byte rows. After the
// 54-byte header and the 8-byte two-entry table, pixel data starts at 62.
TEST(ImageFile, OneBitBmpThirtyThreeWideHasEightByteRows) {
  // Hand-made: 33 x 2, two-entry table, row 0 (bottom) alternating, row 1 all set.
  std::vector<uint8_t> file(54 + 8 + 2 * 8, 0);
  file[0] = 'B';
  file[1] = 'M';
  file[10] = 62;
  file[14] = 40;
  file[18] = 33;
  file[22] = 2;
  file[26] = 1;
  file[28] = 1;
  // Table entries are in blue, green, red, reserved order.
  const uint8_t table[8] = {0, 0, 255, 0, 255, 0, 0, 0};  // 0 red, 1 blue
  std::memcpy(&file[54], table, 8);
  // Only the first 5 bytes of each row hold pixels, and the bits after pixel 32 are padding. 0xAA
  // reads 1, 0, 1, 0 from its top bit, so even x takes table entry 1.
  for (int i = 0; i < 5; ++i) file[62 + i] = 0xAA;  // bottom row: 1,0,1,0 ...
  for (int i = 0; i < 5; ++i) file[70 + i] = 0xFF;
  vemo_Image image;
  ASSERT_TRUE(image.readBMPData(file.data(), file.size()));
  ASSERT_EQ(image.getWidth(), 33);
  // The first stored row is the bottom one, image row 1, so y 1 alternates blue and red and y 0 is
  // all blue. Alpha must be 255, not the table's reserved 0.
  for (int x = 0; x < 33; ++x) {
    SCOPED_TRACE(x);
    bool set = x % 2 == 0;
    EXPECT_EQ(image.getB(x, 1), set ? 255 : 0);
    EXPECT_EQ(image.getR(x, 1), set ? 0 : 255);
    EXPECT_EQ(image.getB(x, 0), 255);
    EXPECT_EQ(image.getA(x, 0), 255);
  }
}

TEST(ImageFile, TopDownBmpReadsTopRowFirst) {
  vemo_Image source = patternImage(5, 4, false);
  TempDir dir;
  std::string path = dir.file("bottomup.bmp");
  ASSERT_TRUE(source.writeBMP(path.c_str(), false));
  std::vector<uint8_t> b = readBytes(path);
  // Flip the rows and negate the height.
  std::vector<uint8_t> flipped(b.begin(), b.begin() + 54);
  // 5 pixels of 3 bytes are 15 bytes, padded to 16 per row. The rows are copied last to first and
  // the height set to -4. A negative height marks top-down order, so the read must match the
  // bottom-up original.
  size_t row = 16;
  for (int r = 3; r >= 0; --r) flipped.insert(flipped.end(), b.begin() + 54 + r * row, b.begin() + 54 + (r + 1) * row);
  int32_t negative = -4;
  std::memcpy(&flipped[22], &negative, 4);
  vemo_Image read;
  ASSERT_TRUE(read.readBMPData(flipped.data(), flipped.size()));
  EXPECT_TRUE(samePixels(read, imagePixels(source), 5, 4));
}

// An empty name, a null name and null data all succeed and leave no pixels. newImage refills the
// image between checks, so each call must do the clearing itself.
TEST(ImageFile, EmptyBmpsAndNamesReadAsEmptyImages) {
  vemo_Image image(4, 4);
  EXPECT_TRUE(image.readBMP(""));
  EXPECT_EQ(image.getBufPointer(), nullptr);
  image.newImage(4, 4, true);
  EXPECT_TRUE(image.readBMP(nullptr));
  EXPECT_EQ(image.getWidth(), 0);
  image.newImage(4, 4, true);
  EXPECT_TRUE(image.readBMPData(nullptr));
  EXPECT_EQ(image.getWidth(), 0);

  vemo_Image source(3, 3);
  TempDir dir;
  std::string path = dir.file("zero.bmp");
  ASSERT_TRUE(source.writeBMP(path.c_str(), false));
  std::vector<uint8_t> b = readBytes(path);
  // Zeroing the four height bytes at 22 gives a 3-wide, 0-high header, which also reads as an
  // empty image rather than an error.
  b[22] = b[23] = b[24] = b[25] = 0;  // height 0
  EXPECT_TRUE(image.readBMPData(b.data(), b.size()));
  EXPECT_EQ(image.getBufPointer(), nullptr);
}

TEST(ImageFile, StatusOfFilesThatCannotBeOpenedOrWritten) {
  TempDir dir;
  std::string missing = dir.file("missing");
  vemo_Image image = patternImage(4, 4, false);
  // A copy taken before the failed reads, used as the reference for pixels that must survive them.
  vemo_Image kept(image);

  // A failed PNG or JPEG open leaves the old pixels in place and sets IMAGE_OPEN_ERROR.
  EXPECT_FALSE(image.readPNG(missing.c_str()));
  EXPECT_EQ(image.getLastStatus(), IMAGE_OPEN_ERROR);
  EXPECT_TRUE(samePixels(image, imagePixels(kept), 4, 4));
  EXPECT_FALSE(image.readJPG(missing.c_str()));
  EXPECT_EQ(image.getLastStatus(), IMAGE_OPEN_ERROR);
  EXPECT_TRUE(samePixels(image, imagePixels(kept), 4, 4));
  EXPECT_FALSE(image.readBMP(missing.c_str()));
  EXPECT_EQ(image.getLastStatus(), IMAGE_OPEN_ERROR);
  EXPECT_EQ(image.getWidth(), 0);  // BMP reading clears first

  std::string noFolder = dir.file("no/such/folder.img");
  using Write = bool (vemo_Image::*)(const char*, bool) const;
  // writeBMP and writePNG share one signature, so one member pointer runs both through the same
  // checks. writeJPG takes a quality instead and is checked on its own below. A folder that does
  // not exist must give IMAGE_OPEN_ERROR.
  for (Write write : {Write(&vemo_Image::writeBMP), Write(&vemo_Image::writePNG)}) {
    EXPECT_FALSE((kept.*write)(noFolder.c_str(), true));
    EXPECT_EQ(kept.getLastStatus(), IMAGE_OPEN_ERROR);
    // A device that accepts the open but no data: the failed write must not pass as success.
    EXPECT_FALSE((kept.*write)("/dev/full", true));
    EXPECT_EQ(kept.getLastStatus(), IMAGE_DATA_ERROR);
  }
  EXPECT_FALSE(kept.writeJPG(noFolder.c_str(), 80));
  EXPECT_EQ(kept.getLastStatus(), IMAGE_OPEN_ERROR);
  EXPECT_FALSE(kept.writeJPG("/dev/full", 80));
  EXPECT_EQ(kept.getLastStatus(), IMAGE_DATA_ERROR);
}

// All three writers refuse an image with no pixels and report IMAGE_DATA_ERROR.
TEST(ImageFile, EmptyImagesAreNotWritten) {
  TempDir dir;
  vemo_Image empty;
  std::string path = dir.file("empty.img");
  EXPECT_FALSE(empty.writeBMP(path.c_str(), false));
  EXPECT_EQ(empty.getLastStatus(), IMAGE_DATA_ERROR);
  EXPECT_FALSE(empty.writePNG(path.c_str(), false));
  EXPECT_EQ(empty.getLastStatus(), IMAGE_DATA_ERROR);
  EXPECT_FALSE(empty.writeJPG(path.c_str(), 50));
  EXPECT_EQ(empty.getLastStatus(), IMAGE_DATA_ERROR);
}

TEST(ImageFile, ReadsReplaceTheContentsAndMarkChanged) {
  TempDir dir;
  vemo_Image small = patternImage(3, 3, true);
  ASSERT_TRUE(small.writePNG(dir.file("a.png").c_str(), true));
  ASSERT_TRUE(small.writeBMP(dir.file("a.bmp").c_str(), true));
  ASSERT_TRUE(small.writeJPG(dir.file("a.jpg").c_str(), 90));
  // One 3x3 source is saved in all three formats. Each is read into a larger, filled image whose
  // update flag was cleared.
  for (const char* name : {"a.png", "a.bmp", "a.jpg"}) {
    SCOPED_TRACE(name);
    vemo_Image image(200, 100);
    image.fillColor(1u, 2u, 3u, 4u);
    image.setUpdate(false);
    std::string path = dir.file(name);
    // The third character of the name picks the reader: 'p' for a.png, 'b' for a.bmp, anything
    // else for a.jpg.
    bool ok = name[2] == 'p' ? image.readPNG(path.c_str())
              : name[2] == 'b' ? image.readBMP(path.c_str())
                               : image.readJPG(path.c_str());
    ASSERT_TRUE(ok);
    EXPECT_EQ(image.getWidth(), 3);
    // For a 3-wide image the test expects a 64-wide buffer, the update flag set and an update area
    // width of -1.
    EXPECT_EQ(image.getBufferSize()->w, 64);
    EXPECT_TRUE(image.getUpdate());
    EXPECT_EQ(image.getUpdateArea().w, -1);
    // The padding is reset like a new image's.
    EXPECT_EQ(image.getBufPointer()[4 * 63], 0);
  }
}

// A FIFO would block the open until a writer comes; each read runs in a child
// that an alarm ends, so a hang shows as a failure rather than a stuck test.
TEST(ImageFile, OnlyRegularFilesAreRead) {
  TempDir dir;
  const std::string fifo = dir.file("picture.fifo");
  // mkfifo creates a named pipe readable and writable by the owner; if it fails, the test stops.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  using Read = bool (vemo_Image::*)(const char*);
  for (Read read : {Read(&vemo_Image::readBMP), Read(&vemo_Image::readPNG), Read(&vemo_Image::readJPG)}) {
    // Each reader is tried on the FIFO and on the path dir.file gives for an empty name. Both must
    // fail with IMAGE_OPEN_ERROR.
    for (const std::string& path : {fifo, dir.file("")}) {
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      // alarm(5) sends SIGALRM after five seconds and kills a blocked read. The verdict leaves as
      // exit code 0 or 1, and _exit ends the child without running exit handlers or flushing stdio
      // buffers inherited from the parent.
      if (child == 0) {
        alarm(5);
        vemo_Image image;
        _exit(!(image.*read)(path.c_str()) && image.getLastStatus() == IMAGE_OPEN_ERROR ? 0 : 1);
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      // A child killed by the alarm did not exit normally, so WIFEXITED fails and the path is
      // reported.
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << path << " status " << status;
    }
  }
}

// Outside the fuzz build a chunk with a wrong checksum is refused.
TEST(ImageFile, PngChunkWithAWrongChecksumIsRefused) {
  TempDir dir;
  const std::string path = dir.file("crc.png");
  ASSERT_TRUE(patternImage(5, 3, false).writePNG(path.c_str(), false));
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The 8-byte PNG signature plus the header chunk's 4-byte length, 4-byte type, 13 data bytes and
  // 4-byte checksum make 33 bytes, so the file must be longer than that.
  ASSERT_GT(png.size(), 33u);
  png[29] ^= 0x5A;  // the last byte of the header chunk's checksum
  vemo_Image image;
  // The header's data is untouched, so the read must fail on the checksum alone, with
  // IMAGE_DATA_ERROR.
  EXPECT_FALSE(image.readPNGData(png.data(), png.size()));
  EXPECT_EQ(image.getLastStatus(), IMAGE_DATA_ERROR);
}
