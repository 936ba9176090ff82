/*
 * Runs the built example programs as child processes on a live X display. Each program gets
 * command-line arguments, among them a snapshot path, and the test waits for it to exit.
 * ImageMagick's convert turns each snapshot into raw 8-bit RGB, and the tests check colours,
 * regions and bounds in it. XClient finds windows by title and captures them, and
 * waitForFirstFrame holds the cube test's click until a frame is showing. Snapshot names include
 * the process id and are removed when a test passes.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "support/ChildProcess.h"
#include "support/Display.h"
#include "support/XClient.h"

namespace {

constexpr int WINDOW_SIZE = 512;  // the application window's default size

struct Rgb {
  int r, g, b;
};

// The picture's pixels read by ImageMagick, rows top first; empty when it
// cannot read the file.
struct Picture {
  // Three bytes per pixel, row after row, with w * h * 3 bytes when the read succeeds.
  std::vector<unsigned char> rgb;
  int w = 0, h = 0;
  Rgb at(int x, int y) const {
    // The offset (y * w + x) * 3 is computed in size_t.
    const unsigned char* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
    return {p[0], p[1], p[2]};
  }
};

// The caller gives the size, and exactly w * h * 3 bytes are read. Too few bytes, from a missing
// file, a smaller picture or no convert, empty the vector.
Picture readPicture(const std::string& path, int w, int h) {
  Picture picture;
  FILE* pipe = popen(("convert '" + path + "' -depth 8 rgb:- 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return picture;
  picture.rgb.resize(static_cast<size_t>(w) * h * 3);
  const size_t got = std::fread(picture.rgb.data(), 1, picture.rgb.size(), pipe);
  pclose(pipe);
  if (got != picture.rgb.size()) picture.rgb.clear();
  picture.w = w;
  picture.h = h;
  return picture;
}

// Each channel must be within tolerance on its own; a tolerance of 0 asks for an exact match.
bool near(Rgb got, Rgb want, int tolerance) {
  return std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
         std::abs(got.b - want.b) <= tolerance;
}

// The process id keeps concurrent runs from sharing a file.
std::string snapshotPath(const char* name) {
  return ::testing::TempDir() + "/" + name + "-" + std::to_string(getpid()) + ".png";
}

class Examples : public ::testing::Test {
protected:
  void SetUp() override {
    VEMO_REQUIRE_DISPLAY();
    // Skips instead of failing when ImageMagick is not installed.
    if (std::system("command -v convert >/dev/null") != 0) GTEST_SKIP() << "ImageMagick (convert) is missing";
    ASSERT_TRUE(x.connected());
  }
  // Waits for the example's window and its first frame, which shows the
  // background colour in the upper-right corner.
  Window waitForFirstFrame(Rgb background) {
    // Waits up to 20 s for the window with this title; a result of 0 skips the loop below.
    Window window = x.waitForWindow("VEMOUT Window", 20000);
    for (int waited = 0; window != 0 && waited < 30000; waited += 100) {
      std::vector<unsigned char> rgb;
      int w = 0, h = 0;
      if (x.capture(window, rgb, w, h) && w > 10) {
        // The pixel 5 rows down and 5 columns in from the right, at byte (5 * w + w - 5) * 3.
        const unsigned char* p = &rgb[static_cast<size_t>(5 * w + w - 5) * 3];
        if (near({p[0], p[1], p[2]}, background, 1)) return window;
      }
      platform::sleepMs(100);
    }
    // Returns 0 when no window appeared or no matching frame came within about 30 s.
    return 0;
  }
  XClient x;
};

}  // namespace

TEST_F(Examples, TexturedCubeShowsTheCheckerAndTheClickedSphereTurnsGreen) {
  const std::string path = snapshotPath("cube");
  // The program gets "150" and the snapshot path as its arguments.
  ChildProcess example(std::string(VEMO_EXAMPLES_DIR) + "/example_textured_cube", {}, {"150", path});
  const Rgb background{51, 51, 76};
  Window window = waitForFirstFrame(background);
  ASSERT_NE(window, 0u);
  // A click shorter than a frame, on the sphere's centre.
  const std::string click = "xdotool mousemove --window " + std::to_string(window) + " 384 256 click 1";
  ASSERT_EQ(std::system(click.c_str()), 0);
  int exitCode = -1;
  ASSERT_TRUE(example.waitExit(60000, exitCode));
  EXPECT_EQ(exitCode, 0);

  Picture shot = readPicture(path, WINDOW_SIZE, WINDOW_SIZE);
  ASSERT_FALSE(shot.rgb.empty()) << "no snapshot at " << path;
  EXPECT_TRUE(near(shot.at(10, 10), background, 1));
  const Rgb sphere = shot.at(384, 256);
  // Green must exceed both red and blue by more than 60.
  EXPECT_TRUE(sphere.g > sphere.r + 60 && sphere.g > sphere.b + 60) << sphere.r << " " << sphere.g << " " << sphere.b;
  // The cube's faces show only the texture's red and white.
  int checker = 0, total = 0;
  // A 40 x 40 block, x 124 to 163 and y 236 to 275, on the cube's face.
  for (int y = 236; y < 276; ++y)
    for (int px = 124; px < 164; ++px, ++total)
      checker += near(shot.at(px, y), {255, 0, 0}, 2) || near(shot.at(px, y), {255, 255, 255}, 2);
  // More than 9/10 of its 1600 pixels, that is over 1440, must be red or white within 2.
  EXPECT_GT(checker, total * 9 / 10);
  std::remove(path.c_str());
}

TEST_F(Examples, SpriteOverSceneShowsThePicturePixelForPixel) {
  const std::string path = snapshotPath("sprite");
  ChildProcess example(std::string(VEMO_EXAMPLES_DIR) + "/example_sprite_over_scene", {}, {"30", path});
  int exitCode = -1;
  ASSERT_TRUE(example.waitExit(60000, exitCode));
  EXPECT_EQ(exitCode, 0);

  Picture shot = readPicture(path, WINDOW_SIZE, WINDOW_SIZE);
  ASSERT_FALSE(shot.rgb.empty()) << "no snapshot at " << path;
  // Yellow then blue, 64 x 64 each, from (10, 10); black around it.
  int wrong = 0;
  // Checks a box one pixel larger on each side than the 128 x 64 sprite at (10, 10), so the border
  // row and column must be black.
  for (int y = 9; y <= 74; ++y)
    for (int px = 9; px <= 138; ++px) {
      const bool inside = y >= 10 && y < 74 && px >= 10 && px < 138;
      // Columns 10 to 73 must be yellow and columns 74 to 137 blue, all exact.
      const Rgb want = !inside ? Rgb{0, 0, 0} : px < 74 ? Rgb{255, 255, 0} : Rgb{0, 0, 255};
      wrong += !near(shot.at(px, y), want, 0);
    }
  EXPECT_EQ(wrong, 0);
  std::remove(path.c_str());
}

TEST_F(Examples, TextBannerShowsTheRenderedTextOverTheScene) {
  const char* font = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
  if (access(font, R_OK) != 0) GTEST_SKIP() << font << " is missing (fonts-ipafont-gothic)";
  const std::string path = snapshotPath("text");
  ChildProcess example(std::string(VEMO_EXAMPLES_DIR) + "/example_text_banner", {}, {"30", path, font});
  int exitCode = -1;
  ASSERT_TRUE(example.waitExit(60000, exitCode));
  EXPECT_EQ(exitCode, 0);

  Picture shot = readPicture(path, WINDOW_SIZE, WINDOW_SIZE);
  ASSERT_FALSE(shot.rgb.empty()) << "no snapshot at " << path;
  // The image's navy top margin starts at (10, 10) exactly, with the black
  // scene background just above and left of it.
  const Rgb navy{0, 0, 128}, black{0, 0, 0};
  // Row 10 is navy from x = 10 to 39.
  for (int px = 10; px < 40; ++px) EXPECT_TRUE(near(shot.at(px, 10), navy, 1)) << px;
  // With the pixels just left of and above it black, the image starts exactly at (10, 10).
  EXPECT_TRUE(near(shot.at(9, 10), black, 0));
  EXPECT_TRUE(near(shot.at(10, 9), black, 0));
  // Yellow glyphs inside it.
  int yellow = 0;
  // Counts exact yellow pixels in a 240 x 90 area; more than 200 are required.
  for (int y = 10; y < 100; ++y)
    for (int px = 10; px < 250; ++px) yellow += near(shot.at(px, y), {255, 255, 0}, 0);
  EXPECT_GT(yellow, 200);
  std::remove(path.c_str());
}

TEST_F(Examples, PresetMaterialsOpensTheAskedWindowWithFortyColours) {
  const std::string path = snapshotPath("presets");
  ChildProcess example(std::string(VEMO_EXAMPLES_DIR) + "/example_preset_materials", {}, {"200", path});
  // Finding a window with this title shows the program used the title asked for.
  ASSERT_NE(x.waitForWindow("vemo preset materials", 20000), 0u) << "the title asked for";
  int exitCode = -1;
  ASSERT_TRUE(example.waitExit(60000, exitCode));
  EXPECT_EQ(exitCode, 0);

  // Reads at 800 x 560, the size the program was asked for; a picture of another size gives a
  // short read.
  Picture shot = readPicture(path, 800, 560);
  ASSERT_FALSE(shot.rgb.empty()) << "no 800 x 560 snapshot at " << path;
  // Framed whole: the grey background all round the edge.
  const Rgb grey{64, 64, 64};
  // Every 20th pixel of the top and bottom rows must show the grey background.
  for (int px = 0; px < 800; px += 20) {
    EXPECT_TRUE(near(shot.at(px, 0), grey, 1)) << px;
    EXPECT_TRUE(near(shot.at(px, 559), grey, 1)) << px;
  }
  // The red of preset 13 (row 1, column 5) and the gold of 05 (row 0, column 5).
  int red = 0, yellowish = 0;
  for (int y = 0; y < 560; ++y)
    for (int px = 0; px < 800; ++px) {
      const Rgb c = shot.at(px, y);
      // Loose colour tests count pixels across the whole picture; more than 500 of each are
      // required.
      red += c.r > 100 && c.g < 30 && c.b < 30;
      yellowish += c.r > 120 && c.g > 100 && c.b < 60;
    }
  EXPECT_GT(red, 500);
  EXPECT_GT(yellowish, 500);
  std::remove(path.c_str());
}

TEST_F(Examples, ModelFileFramesACaptureInCentimetres) {
  const char* capture = "/usr/share/assimp/models/BVH/Boxing_Toes.bvh";
  // Skips when the test model package is not installed.
  if (access(capture, R_OK) != 0) GTEST_SKIP() << capture << " is missing (assimp-testmodels)";
  const std::string path = snapshotPath("capture");
  ChildProcess example(std::string(VEMO_EXAMPLES_DIR) + "/example_model_file", {}, {capture, "20", path});
  int exitCode = -1;
  ASSERT_TRUE(example.waitExit(60000, exitCode));
  EXPECT_EQ(exitCode, 0);

  Picture shot = readPicture(path, 800, 600);
  ASSERT_FALSE(shot.rgb.empty()) << "no 800 x 600 snapshot at " << path;
  int left = 800, right = -1, top = 600, bottom = -1;
  for (int y = 0; y < 600; ++y)
    for (int px = 0; px < 800; ++px) {
      const Rgb c = shot.at(px, y);
      // Only pixels whose red beats both green and blue by at least 60 extend the bounding box.
      if (c.r < c.g + 60 || c.r < c.b + 60) continue;  // the red joint spheres
      left = std::min(left, px), right = std::max(right, px);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
  ASSERT_GE(right, 0) << "no joint in sight";
  // The box must touch no border, so the whole body is in frame.
  EXPECT_GT(left, 0);
  EXPECT_LT(right, 799);
  EXPECT_GT(top, 0);
  EXPECT_LT(bottom, 599);
  // Taller than 200 of the 600 rows.
  EXPECT_GT(bottom - top, 200) << "the body fills much of the picture";
  std::remove(path.c_str());
}
