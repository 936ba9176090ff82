// Writes the viewer's placeholder pictures, shown until the first frames
// arrive: "vga.bmp" (640 x 480) and "qvga.bmp" (320 x 240), a dark grey
// picture with a lighter 32-pixel grid, into the folder given.
#include <cstdio>
#include <string>

#include "engine/image/Image.h"

namespace {

constexpr int GRID = 32;

bool writePlaceholder(const std::string& path, int w, int h) {
  vemo_Image image(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      unsigned char level = (x % GRID == 0 || y % GRID == 0) ? 96 : 48;
      image.setRGBA(x, y, level, level, level, 255);
    }
  return image.writeBMP(path.c_str(), false);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  std::string folder = argv[1];
  if (!writePlaceholder(folder + "/vga.bmp", 640, 480) || !writePlaceholder(folder + "/qvga.bmp", 320, 240)) {
    std::fprintf(stderr, "%s: cannot write the placeholder pictures into %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
