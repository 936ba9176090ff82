// ImageMagick as the independent oracle: it writes reference files in the
// variants below, and our reader must give the pixels ImageMagick decodes from
// the same file; and it must read back what our writers produce.
#include "engine/image/Image.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ImageTestSupport.h"

namespace {
enum class Format { BMP, PNG, JPEG };

struct Reference {
  const char* name;       // file written by ImageMagick
  const char* arguments;  // convert arguments before the output file
  Format format;
  int tolerance;
};

bool readAs(vemo_Image& image, Format format, const std::string& path) {
  switch (format) {
    case Format::BMP: return image.readBMP(path.c_str());
    case Format::PNG: return image.readPNG(path.c_str());
    default: return image.readJPG(path.c_str());
  }
}

// The colour picture that ImageMagick carries built in (70 x 46).
const char* const ROSE = "rose:";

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
    {"jpeg-420.jpg", "rose: -quality 90 JPEG:", Format::JPEG, 1},
    {"jpeg-444.jpg", "rose: -quality 75 -sampling-factor 1x1 JPEG:", Format::JPEG, 1},
    {"jpeg-grey.jpg", "rose: -colorspace gray -quality 85 JPEG:", Format::JPEG, 1},
    {"jpeg-progressive.jpg", "rose: -interlace JPEG -quality 80 JPEG:", Format::JPEG, 1},
};

// Variants outside what the readers convert: each must fail cleanly.
const Reference UNSUPPORTED[] = {
    {"bmp2-os2.bmp", "rose: BMP2:", Format::BMP, 0},
    {"bmp3-rle8.bmp", "rose: -colors 50 -type Palette -compress RLE BMP3:", Format::BMP, 0},
    {"bmp5-16.bmp", "rose: -define bmp:subtype=RGB565 BMP:", Format::BMP, 0},
    {"png-grey-alpha.png",
     "-size 37x19 gradient:'rgba(0,0,0,0.1)'-'rgba(255,255,255,0.9)' -colorspace gray "
     "-depth 8 -define png:color-type=4 PNG:",
     Format::PNG, 0},
    {"png-palette4.png", "rose: -colors 12 -define png:color-type=3 -define png:bit-depth=4 PNG:",
     Format::PNG, 0},
    {"png-grey4.png", "rose: -colorspace gray -depth 4 -define png:color-type=0 -define png:bit-depth=4 PNG:",
     Format::PNG, 0},
    {"jpeg-cmyk.jpg", "rose: -colorspace CMYK JPEG:", Format::JPEG, 0},
};

class ImageOracle : public ::testing::Test {
protected:
  void SetUp() override {
    if (magickConvert().empty()) GTEST_SKIP() << "ImageMagick is not installed";
  }
  std::string make(const Reference& r) {
    std::string path = dir_.file(r.name);
    EXPECT_TRUE(magick(std::string(r.arguments) + "'" + path + "'")) << r.arguments;
    return path;
  }
  TempDir dir_;
};
}  // namespace

TEST_F(ImageOracle, ReadsWhatImageMagickWrites) {
  for (const Reference& r : READABLE) {
    SCOPED_TRACE(r.name);
    std::string path = make(r);
    std::vector<uint8_t> expected;
    int w = 0, h = 0;
    ASSERT_TRUE(magickDecode(path, expected, w, h));
    vemo_Image image;
    ASSERT_TRUE(readAs(image, r.format, path)) << "status " << image.getLastStatus();
    EXPECT_TRUE(samePixels(image, expected, w, h, r.tolerance));
  }
}

TEST_F(ImageOracle, PngColourTypesAreTheOnesAsked) {
  // Guards the table above: ImageMagick may pick another PNG layout on its own.
  const struct {
    const char* name;
    int depth, type;
  } layouts[] = {{"png-rgb8.png", 8, 2},     {"png-rgba8.png", 8, 6}, {"png-grey8.png", 8, 0},
                 {"png-grey1.png", 1, 0},    {"png-palette8.png", 8, 3},
                 {"png-grey-alpha.png", 8, 4}, {"png-palette4.png", 4, 3}, {"png-grey4.png", 4, 0}};
  for (const auto& layout : layouts) {
    SCOPED_TRACE(layout.name);
    const Reference* r = nullptr;
    for (const Reference& c : READABLE) r = std::string(c.name) == layout.name ? &c : r;
    for (const Reference& c : UNSUPPORTED) r = std::string(c.name) == layout.name ? &c : r;
    ASSERT_NE(r, nullptr);
    std::vector<uint8_t> bytes = readBytes(make(*r));
    ASSERT_GT(bytes.size(), 26u);
    EXPECT_EQ(bytes[24], layout.depth);
    EXPECT_EQ(bytes[25], layout.type);
  }
}

TEST_F(ImageOracle, UnsupportedVariantsFailWithDataError) {
  for (const Reference& r : UNSUPPORTED) {
    SCOPED_TRACE(r.name);
    std::string path = make(r);
    vemo_Image image = patternImage(5, 5, true);
    EXPECT_FALSE(readAs(image, r.format, path));
    EXPECT_EQ(image.getLastStatus(), IMAGE_DATA_ERROR);
  }
}

TEST_F(ImageOracle, SixteenBitPngLeavesTheImageUnchanged) {
  std::string path = dir_.file("png-rgb16.png");
  ASSERT_TRUE(magick(std::string(ROSE) + " -depth 16 -define png:bit-depth=16 'PNG:" + path + "'"));
  ASSERT_EQ(readBytes(path)[24], 16);
  vemo_Image image = patternImage(5, 4, true);
  vemo_Image before(image);
  EXPECT_FALSE(image.readPNG(path.c_str()));
  EXPECT_EQ(image.getLastStatus(), IMAGE_DATA_ERROR);
  EXPECT_TRUE(samePixels(image, imagePixels(before), 5, 4));
}

TEST_F(ImageOracle, UnsupportedPngTakesItsSizeInTransparentBlack) {
  std::string path = make(UNSUPPORTED[3]);
  vemo_Image image = patternImage(5, 4, true);
  EXPECT_FALSE(image.readPNG(path.c_str()));
  EXPECT_TRUE(samePixels(image, std::vector<uint8_t>(37 * 19 * 4, 0), 37, 19));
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
    for (size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
    std::vector<uint8_t> transparency = pixels;  // a 32-bit BMP stores 255 - alpha
    for (size_t i = 3; i < transparency.size(); i += 4) transparency[i] = uint8_t(255 - pixels[i]);

    const struct {
      const char* name;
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
    EXPECT_TRUE(samePixels(back, decoded, w, h, 1));
  }
}
