#include "platform/ScreenCapture.h"

#include <X11/Xutil.h>

namespace platform {

namespace {

// Scales a channel given by its mask in the pixel to 0 ... 255.
uint8_t channel(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  const unsigned long max = mask >> shift;
  return static_cast<uint8_t>(((pixel & mask) >> shift) * 255 / max);
}

}  // namespace

bool captureScreenArea(Display* display, int x, int y, int width, int height, std::vector<uint8_t>& rgba) {
  if (!display || width <= 0 || height <= 0) return false;
  const int screen = DefaultScreen(display);
  if (x < 0 || y < 0 || x + width > DisplayWidth(display, screen) || y + height > DisplayHeight(display, screen))
    return false;
  XImage* image = XGetImage(display, RootWindow(display, screen), x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) return false;
  rgba.resize(static_cast<size_t>(width) * height * 4);
  uint8_t* out = rgba.data();
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column, out += 4) {
      const unsigned long pixel = XGetPixel(image, column, row);
      out[0] = channel(pixel, image->red_mask);
      out[1] = channel(pixel, image->green_mask);
      out[2] = channel(pixel, image->blue_mask);
      out[3] = 255;
    }
  XDestroyImage(image);
  return true;
}

}  // namespace platform
