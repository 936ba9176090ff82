// ImageMagick as the independent oracle: it writes reference files in the
// variants below, and our reader must give the pixels ImageMagick decodes from
// the same file; and it must read back what our writers produce.
#include "engine/image/Image.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <jpeglib.h>

#include <algorithm>
#include <cstdio>

#include "ImageTestSupport.h"

namespace {
// Selects which of the image's readers readAs calls.
enum class Format { BMP, PNG, JPEG };

// One reference file: its name in the temp dir, the convert arguments that make it, the reader to
// use and the largest per-channel difference allowed against ImageMagick's decode. The tolerance
// is 0 for lossless formats and 1 for JPEG.
struct Reference {
  const char* name;       // file written by ImageMagick
  const char* arguments;  // convert arguments before the output file
  Format format;
  int tolerance;
};

// Any format other than BMP or PNG goes to the JPEG reader.
bool readAs(vemo_Image& image, Format format, const std::string& path) {
  switch (format) {
    case Format::BMP: return image.readBMP(path.c_str());
    case Format::PNG: return image.readPNG(path.c_str());
    default: return image.readJPG(path.c_str());
  }
}

// make builds each row into a convert command and appends the quoted output path right after the
// trailing prefix, such as BMP3:. The shell then joins the prefix and the path into one argument.
// The jpeg-cmyk row must stay last, since VariantsAreTheOnesAsked finds it by position.
const Reference READABLE[] = {
    {"bmp3-24.bmp", "rose: BMP3:", Format::BMP, 0},
    {"bmp3-8.bmp", "rose: -colors 200 -type Palette -compress None BMP3:", Format::BMP, 0},
    {"bmp3-4.bmp", "rose: -colors 16 -type Palette -compress None BMP3:", Format::BMP, 0},
    {"bmp3-1.bmp", "rose: -crop 33x17+0+0 +repage -monochrome BMP3:", Format::BMP, 0},
    {"bmp5-24.bmp", "rose: BMP:", Format::BMP, 0},
    {"bmp5-8.bmp", "rose: -colors 100 -type Palette -compress None BMP:", Format::BMP, 0},
    {"bmp5-32-alpha.bmp", "-size 37x19 gradient:'rgba(255,0,0,0.1)'-'rgba(0,40,255,0.95)' BMP:",
     Format::BMP, 0},
    {"png-rgb8.png", "rose: -define png:color-type=2 -define png:bit-depth=8 PNG:", Format::PNG, 0},
    {"png-rgba8.png",
     "-size 37x19 gradient:'rgba(255,0,0,0.1)'-'rgba(0,40,255,0.95)' -define png:color-type=6 "
     "-define png:bit-depth=8 PNG:",
     Format::PNG, 0},
    {"png-grey8.png", "rose: -colorspace gray -define png:color-type=0 -define png:bit-depth=8 PNG:",
     Format::PNG, 0},
    {"png-grey1.png", "rose: -monochrome -define png:color-type=0 -define png:bit-depth=1 PNG:",
     Format::PNG, 0},
    {"png-palette8.png",
     "rose: -colors 180 -define png:color-type=3 -define png:bit-depth=8 PNG:", Format::PNG, 0},
    {"png-interlaced.png", "rose: -interlace PNG -define png:color-type=2 PNG:", Format::PNG, 0},
    {"png-grey-alpha.png",
     "-size 37x19 gradient:'rgba(0,0,0,0.1)'-'rgba(255,255,255,0.9)' -colorspace gray "
     "-depth 8 -define png:color-type=4 PNG:",
     Format::PNG, 0},
    {"png-palette4.png", "rose: -colors 12 -define png:color-type=3 -define png:bit-depth=4 PNG:",
     Format::PNG, 0},
    {"png-grey4.png", "rose: -colorspace gray -depth 4 -define png:color-type=0 -define png:bit-depth=4 PNG:",
     Format::PNG, 0},
    // From 8-bit samples: ImageMagick's rounding to 8 bits and libpng's high byte agree.
    {"png-rgb16.png", "rose: -depth 16 -define png:bit-depth=16 PNG:", Format::PNG, 0},
    {"bmp2-os2.bmp", "rose: BMP2:", Format::BMP, 0},
    {"bmp2-os2-4.bmp", "rose: -colors 16 -type Palette BMP2:", Format::BMP, 0},
    {"bmp3-rle8.bmp", "rose: -colors 50 -type Palette -compress RLE BMP3:", Format::BMP, 0},
    {"bmp5-565.bmp", "rose: -define bmp:subtype=RGB565 BMP:", Format::BMP, 0},
    {"bmp5-555.bmp", "rose: -define bmp:subtype=RGB555 BMP:", Format::BMP, 0},
    {"jpeg-420.jpg", "rose: -quality 90 JPEG:", Format::JPEG, 1},
    {"jpeg-444.jpg", "rose: -quality 75 -sampling-factor 1x1 JPEG:", Format::JPEG, 1},
    {"jpeg-grey.jpg", "rose: -colorspace gray -quality 85 JPEG:", Format::JPEG, 1},
    {"jpeg-progressive.jpg", "rose: -interlace JPEG -quality 80 JPEG:", Format::JPEG, 1},
    {"jpeg-cmyk.jpg", "rose: -colorspace CMYK JPEG:", Format::JPEG, 1},
};

// 9 x 3, 4 bits, run-length coded: runs of alternating pairs and listed
// stretches of odd and even length. (ImageMagick takes the table to be full
// when the header gives no count, so it has all 16 entries.)
BmpLayout runLength4() {
  // Compression 2 is BMP's 4-bit run-length coding. The table holds 16 blue, green, red, reserved
  // entries; entry 1, for example, is {16, 240, 1, 0}.
  BmpLayout s;
  s.width = 9;
  s.height = 3;
  s.bits = 4;
  s.compression = 2;
  for (int i = 0; i < 16; ++i)
    s.table.insert(s.table.end(), {uint8_t(16 * i), uint8_t(255 - 15 * i), uint8_t(i * i), 0});
  s.pixels = {9, 0x12, 0, 0,                                // bottom row: 1 2 1 2 1 2 1 2 1
              4, 0x45, 0, 5, 0x01, 0x23, 0x40, 0, 0, 0,     // 4 5 4 5, then 0 1 2 3 4 listed
              3, 0x0F, 0, 6, 0x54, 0x32, 0x1E, 0, 0, 1};    // top row: 0 15 0, 5 4 3 2 1 14; end
  return s;
}

// 6 x 2, 16 bits without bit fields: 5-5-5, the top bit unused.
BmpLayout rgb555() {
  BmpLayout s;
  s.width = 6;
  s.bits = 16;
  // 6 pixels of 2 bytes are 12 bytes, already a multiple of 4, so the 24 bytes fill two rows with
  // no padding.
  s.pixels = {0xFF, 0xFF, 0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0x21, 0x04, 0x35, 0x5A,
              0x00, 0x00, 0x10, 0x42, 0xEF, 0x3D, 0x5A, 0x6B, 0x00, 0x80, 0xAB, 0x2C};
  return s;
}

// JPEGs ImageMagick does not write, made with libjpeg: YCCK (Adobe's
// inverted CMYK, stored as YCC plus black) and arithmetic-coded colour.
bool writeJpegAs(const std::string& path, J_COLOR_SPACE stored, bool arithmetic) {
  // Returns false only when the file cannot be opened or closed. jpeg_std_error's handler ends the
  // process on a libjpeg error.
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  jpeg_compress_struct info;
  jpeg_error_mgr err;
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = 37;
  info.image_height = 21;
  // For YCCK the input is four-component CMYK that libjpeg converts to YCCK; otherwise RGB input
  // is converted to the stored space.
  bool cmyk = stored == JCS_YCCK;
  info.input_components = cmyk ? 4 : 3;
  info.in_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  // jpeg_set_defaults reads in_color_space, so that must be set first. jpeg_set_colorspace then
  // replaces the stored space the defaults chose.
  jpeg_set_defaults(&info);
  jpeg_set_colorspace(&info, stored);
  info.arith_code = arithmetic ? TRUE : FALSE;
  jpeg_set_quality(&info, 90, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row(size_t(info.image_width) * size_t(info.input_components));
  while (info.next_scanline < info.image_height) {
    // Synthetic samples from the byte index within the row and the scanline number, with i % 4 *
    // 60 making neighbouring bytes differ.
    for (size_t i = 0; i < row.size(); ++i) row[i] = uint8_t((i * 7 + info.next_scanline * 5 + i % 4 * 60) & 255);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  // Compression is finished and the compressor destroyed before fclose, so the compressed tail is
  // in the file when the close result is returned.
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return std::fclose(file) == 0;
}

class ImageOracle : public ::testing::Test {
protected:
  // Every test in this fixture is skipped when no convert binary is found.
  void SetUp() override {
    if (magickConvert().empty()) GTEST_SKIP() << "ImageMagick is not installed";
  }
  // A failed convert is recorded, but the path is still returned, so the read that follows reports
  // the missing or bad file.
  std::string make(const Reference& r) {
    std::string path = dir_.file(r.name);
    EXPECT_TRUE(magick(std::string(r.arguments) + "'" + path + "'")) << r.arguments;
    return path;
  }
  // Our reader gives the pixels ImageMagick decodes from the same file.
  void expectReadAsImageMagick(const std::string& path, Format format, int tolerance) {
    // ImageMagick's decode sets the expected size. The ASSERTs here leave only this helper, so the
    // calling loop goes on with the next reference.
    std::vector<uint8_t> expected;
    int w = 0, h = 0;
    ASSERT_TRUE(magickDecode(path, expected, w, h));
    vemo_Image image;
    ASSERT_TRUE(readAs(image, format, path)) << "status " << image.getLastStatus();
    EXPECT_TRUE(samePixels(image, expected, w, h, tolerance));
  }
  TempDir dir_;
};
}  // namespace

TEST_F(ImageOracle, ReadsWhatImageMagickWrites) {
  for (const Reference& r : READABLE) {
    SCOPED_TRACE(r.name);
    expectReadAsImageMagick(make(r), r.format, r.tolerance);
  }
}

// Variants ImageMagick does not write, made here and decoded by it.
TEST_F(ImageOracle, ReadsHandMadeVariantsAsImageMagickDoes) {
  writeBytes(dir_.file("rle4.bmp"), bmpFile(runLength4()));
  writeBytes(dir_.file("rgb555.bmp"), bmpFile(rgb555()));
  ASSERT_TRUE(writeJpegAs(dir_.file("ycck.jpg"), JCS_YCCK, false));
  ASSERT_TRUE(writeJpegAs(dir_.file("arithmetic.jpg"), JCS_YCbCr, true));
  // Empty arguments, since these files are written above and not by make.
  const Reference made[] = {{"rle4.bmp", "", Format::BMP, 0},
                            {"rgb555.bmp", "", Format::BMP, 0},
                            {"ycck.jpg", "", Format::JPEG, 1},
                            {"arithmetic.jpg", "", Format::JPEG, 1}};
  for (const Reference& r : made) {
    SCOPED_TRACE(r.name);
    expectReadAsImageMagick(dir_.file(r.name), r.format, r.tolerance);
  }
}

TEST_F(ImageOracle, VariantsAreTheOnesAsked) {
  // Guards the table above: ImageMagick may pick another layout on its own.
  const struct {
    const char* name;
    size_t at;  // a header byte: PNG bit depth 24, colour type 25; BMP header size 14, bits 28, compression 30
    int value;
  } layouts[] = {{"png-rgb8.png", 24, 8},       {"png-rgb8.png", 25, 2},      {"png-rgba8.png", 25, 6},
                 {"png-grey8.png", 25, 0},      {"png-grey1.png", 24, 1},     {"png-palette8.png", 25, 3},
                 {"png-grey-alpha.png", 25, 4}, {"png-palette4.png", 24, 4},  {"png-palette4.png", 25, 3},
                 {"png-grey4.png", 24, 4},      {"png-grey4.png", 25, 0},     {"png-rgb16.png", 24, 16},
                 {"bmp2-os2.bmp", 14, 12},      {"bmp2-os2-4.bmp", 14, 12},   {"bmp2-os2-4.bmp", 24, 4},
                 {"bmp3-rle8.bmp", 30, 1},      {"bmp5-565.bmp", 28, 16},     {"bmp5-565.bmp", 30, 3},
                 {"bmp5-565.bmp", 59, 0x07}, {"bmp5-555.bmp", 28, 16}, {"bmp5-555.bmp", 59, 0x03},
};
  for (const auto& layout : layouts) {
    SCOPED_TRACE(testing::Message() << layout.name << " byte " << layout.at);
    const Reference* r = nullptr;
    // The scan keeps the last READABLE entry with the name, and ASSERT_NE stops the case if there
    // is none. make then runs the entry's convert command again.
    for (const Reference& c : READABLE) r = std::string(c.name) == layout.name ? &c : r;
    ASSERT_NE(r, nullptr);
    std::vector<uint8_t> bytes = readBytes(make(*r));
    ASSERT_GT(bytes.size(), layout.at);
    EXPECT_EQ(bytes[layout.at], layout.value);
  }
  // The CMYK JPEG: four components in its frame header, and Adobe's marker.
  std::vector<uint8_t> cmyk = readBytes(make(READABLE[sizeof READABLE / sizeof READABLE[0] - 1]));
  // The FF C0 marker is followed by a 2-byte length, the precision byte, a 2-byte height and a
  // 2-byte width, so sof[9] is the component count, which is 4 for CMYK.
  const uint8_t frame[] = {0xFF, 0xC0};
  auto sof = std::search(cmyk.begin(), cmyk.end(), frame, frame + 2);
  ASSERT_LT(sof + 9, cmyk.end());
  EXPECT_EQ(sof[9], 4);
  // The search length 5 leaves out the string's terminating NUL.
  const char adobe[] = "Adobe";
  EXPECT_NE(std::search(cmyk.begin(), cmyk.end(), adobe, adobe + 5), cmyk.end());
}

TEST_F(ImageOracle, ImageMagickReadsWhatWeWrite) {
  const struct {
    int w, h;
  } sizes[] = {{37, 23}, {640, 480}, {1, 1}, {3, 200}};
  for (const auto& s : sizes) {
    SCOPED_TRACE(testing::Message() << s.w << " x " << s.h);
    vemo_Image source = patternImage(s.w, s.h, true);
    std::vector<uint8_t> pixels = imagePixels(source);
    std::vector<uint8_t> opaque = pixels;
    // What ImageMagick should decode from the writes made without alpha.
    for (size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
    std::vector<uint8_t> transparency = pixels;  // a 32-bit BMP stores 255 - alpha
    for (size_t i = 3; i < transparency.size(); i += 4) transparency[i] = uint8_t(255 - pixels[i]);

    const struct {
      const char* name;
      // Captureless lambdas convert to plain function pointers, so one table drives all four
      // writes. Each write is paired with the pixels ImageMagick should decode from it.
      bool (*write)(const vemo_Image&, const std::string&);
      const std::vector<uint8_t>* expected;
    } writes[] = {
        {"ours24.bmp", [](const vemo_Image& i, const std::string& p) { return i.writeBMP(p.c_str(), false); }, &opaque},
        {"ours32.bmp", [](const vemo_Image& i, const std::string& p) { return i.writeBMP(p.c_str(), true); }, &transparency},
        {"ours-rgb.png", [](const vemo_Image& i, const std::string& p) { return i.writePNG(p.c_str(), false); }, &opaque},
        {"ours-rgba.png", [](const vemo_Image& i, const std::string& p) { return i.writePNG(p.c_str(), true); }, &pixels},
    };
    for (const auto& write : writes) {
      SCOPED_TRACE(write.name);
      std::string path = dir_.file(write.name);
      ASSERT_TRUE(write.write(source, path));
      std::vector<uint8_t> decoded;
      int w = 0, h = 0;
      ASSERT_TRUE(magickDecode(path, decoded, w, h));
      ASSERT_EQ(w, s.w);
      ASSERT_EQ(h, s.h);
      // Lossless files must decode to exactly the expected bytes, with no tolerance.
      EXPECT_EQ(decoded, *write.expected);
    }

    // JPEG: ImageMagick's decode of our file must equal ours.
    std::string jpeg = dir_.file("ours.jpg");
    ASSERT_TRUE(source.writeJPG(jpeg.c_str(), 85));
    std::vector<uint8_t> decoded;
    int w = 0, h = 0;
    ASSERT_TRUE(magickDecode(jpeg, decoded, w, h));
    vemo_Image back;
    ASSERT_TRUE(back.readJPG(jpeg.c_str()));
    // JPEG is lossy, so ImageMagick's decode of our file is compared with our own reader's result
    // of the same file, within 1.
    EXPECT_TRUE(samePixels(back, decoded, w, h, 1));
  }
}
