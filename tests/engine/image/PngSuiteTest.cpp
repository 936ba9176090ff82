// The basic images of the PNG test suite (every colour type and bit depth,
// with and without transparency, plain and interlaced; copied with their
// licence into data/pngsuite) read as netpbm's pngtopam reads them. pngtopam
// keeps 16-bit samples and small depths as they are; the reference cuts 16
// bits to their high byte and stretches 1, 2 and 4 bits to 0..255, as the
// reader's libpng transformations do. netpbm 11.01 drops the transparent
// colour of truecolour images (its alpha comes out opaque where libpng and
// ImageMagick make that colour transparent), so for those six the alpha
// channel is ImageMagick's. (ImageMagick's colours are no reference here: it
// applies the files' gamma.)
#include "engine/image/Image.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ImageTestSupport.h"

namespace {
const char* const PNGTOPAM = "/usr/bin/pngtopam";
const std::string SUITE = std::string(VEMO_TEST_SOURCE_DIR) + "/engine/image/data/pngsuite";
const size_t SUITE_SIZE = 60;

struct Pam {
  int width = 0, height = 0, depth = 0;
  unsigned maxval = 0;
  std::vector<uint8_t> samples;
};

bool parsePam(const std::vector<uint8_t>& bytes, Pam& pam) {
  const std::string end = "ENDHDR\n";
  std::string text(bytes.begin(), bytes.end());
  size_t header = text.find(end);
  if (text.compare(0, 3, "P7\n") != 0 || header == std::string::npos) return false;
  std::istringstream in(text.substr(3, header - 3));
  std::string key;
  while (in >> key) {
    if (key == "WIDTH") in >> pam.width;
    else if (key == "HEIGHT") in >> pam.height;
    else if (key == "DEPTH") in >> pam.depth;
    else if (key == "MAXVAL") in >> pam.maxval;
    else in.ignore(1 << 10, '\n');
  }
  pam.samples.assign(bytes.begin() + long(header + end.size()), bytes.end());
  return pam.width > 0 && pam.height > 0 && pam.depth >= 1 && pam.depth <= 4 && pam.maxval > 0;
}

// 8-bit top-down RGBA as libpng delivers it, or empty when the PAM is not one
// this conversion knows.
std::vector<uint8_t> eightBitRgba(const Pam& pam) {
  bool wide = pam.maxval > 255;
  if (wide ? pam.maxval != 65535 : 255 % pam.maxval != 0) return {};
  size_t pixels = size_t(pam.width) * size_t(pam.height);
  size_t sampleBytes = wide ? 2 : 1;
  if (pam.samples.size() != pixels * size_t(pam.depth) * sampleBytes) return {};
  auto sample = [&](size_t i) -> uint8_t {
    if (wide) return pam.samples[2 * i];  // the high byte
    return uint8_t(pam.samples[i] * (255 / pam.maxval));
  };
  bool grey = pam.depth <= 2;
  bool alpha = pam.depth == 2 || pam.depth == 4;
  std::vector<uint8_t> rgba(pixels * 4);
  for (size_t p = 0; p < pixels; ++p) {
    size_t s = p * size_t(pam.depth);
    for (size_t c = 0; c < 3; ++c) rgba[4 * p + c] = sample(grey ? s : s + c);
    rgba[4 * p + 3] = alpha ? sample(s + size_t(pam.depth) - 1) : 255;
  }
  return rgba;
}

bool truecolourWithTransparentColour(const std::vector<uint8_t>& png) {
  const char tRNS[] = "tRNS";
  return png.size() > 25 && png[25] == 2 &&
         std::search(png.begin(), png.end(), tRNS, tRNS + 4) != png.end();
}

std::vector<std::string> suiteFiles() {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(SUITE))
    if (entry.path().extension() == ".png") files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  return files;
}
}  // namespace

TEST(PngSuite, EveryImageReadsAsNetpbmReadsIt) {
  if (access(PNGTOPAM, X_OK) != 0) GTEST_SKIP() << "netpbm's pngtopam is not installed";
  if (magickConvert().empty()) GTEST_SKIP() << "ImageMagick is not installed";
  std::vector<std::string> files = suiteFiles();
  ASSERT_EQ(files.size(), SUITE_SIZE);
  TempDir dir;
  size_t equal = 0, alphaFromMagick = 0;
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    std::string pamPath = dir.file("out.pam");
    std::string command = std::string(PNGTOPAM) + " -alphapam '" + path + "' > '" + pamPath + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    Pam pam;
    ASSERT_TRUE(parsePam(readBytes(pamPath), pam));
    std::vector<uint8_t> expected = eightBitRgba(pam);
    ASSERT_FALSE(expected.empty()) << "maxval " << pam.maxval << ", depth " << pam.depth;
    std::vector<uint8_t> bytes = readBytes(path);
    if (truecolourWithTransparentColour(bytes)) {
      std::vector<uint8_t> magick;
      int w = 0, h = 0;
      std::string copy = dir.file("copy.png");  // ImageMagick's output goes beside its input
      writeBytes(copy, bytes);
      ASSERT_TRUE(magickDecode(copy, magick, w, h));
      ASSERT_EQ(magick.size(), expected.size());
      for (size_t i = 3; i < expected.size(); i += 4) expected[i] = magick[i];
      ++alphaFromMagick;
    }

    vemo_Image fromFile;
    ASSERT_TRUE(fromFile.readPNG(path.c_str())) << "status " << fromFile.getLastStatus();
    ::testing::AssertionResult same = samePixels(fromFile, expected, pam.width, pam.height);
    EXPECT_TRUE(same);
    vemo_Image fromMemory;
    ASSERT_TRUE(fromMemory.readPNGData(bytes.data(), bytes.size()));
    EXPECT_EQ(imagePixels(fromMemory), imagePixels(fromFile));
    equal += same ? 1 : 0;
  }
  EXPECT_EQ(equal, SUITE_SIZE);
  EXPECT_EQ(alphaFromMagick, 6u);
  std::cout << equal << " of " << files.size() << " equal netpbm (" << alphaFromMagick
            << " with ImageMagick's alpha)\n";
}

// Each image, cut short at a few places, still fails with a data error.
TEST(PngSuite, EveryImageCutShortIsRefused) {
  for (const std::string& path : suiteFiles()) {
    SCOPED_TRACE(path);
    std::vector<uint8_t> bytes = readBytes(path);
    for (size_t keep : {size_t(8), size_t(40), bytes.size() / 2, bytes.size() - 13}) {
      SCOPED_TRACE(keep);
      vemo_Image image;
      EXPECT_FALSE(image.readPNGData(bytes.data(), keep));
      EXPECT_EQ(image.getLastStatus(), IMAGE_DATA_ERROR);
    }
  }
}
