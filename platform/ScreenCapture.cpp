/*
 * Reads a rectangle of the X root window with XGetImage and converts each pixel into 8-bit red,
 * green, blue and opaque alpha in a buffer sized to the request. Channels are pulled out with the
 * visual's masks, so the conversion works for any channel layout.
 */
#include "platform/ScreenCapture.h"

#include <X11/Xutil.h>

#include <algorithm>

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
  rgba.assign(static_cast<size_t>(width) * height * 4, 0);
  // Clips the request to the screen. With x = -10 and width 50, left is 0 and right is 40, so the
  // first 10 output columns are never written.
  const int left = std::max(x, 0), top = std::max(y, 0);
  const int right = std::min(x + width, DisplayWidth(display, screen));
  const int bottom = std::min(y + height, DisplayHeight(display, screen));
  // A request wholly off the screen still succeeds, leaving an all-zero buffer.
  if (left >= right || top >= bottom) return true;
  XImage* image = XGetImage(display, RootWindow(display, screen), left, top, static_cast<unsigned>(right - left),
                            static_cast<unsigned>(bottom - top), AllPlanes, ZPixmap);
  if (!image) return false;
  for (int row = top; row < bottom; ++row) {
    // The offset counts from the requested corner (x, y), not the clipped one, so clipped rows and
    // columns keep their zero bytes.
    uint8_t* out = &rgba[(static_cast<size_t>(row - y) * width + (left - x)) * 4];
    for (int column = left; column < right; ++column, out += 4) {
      const unsigned long pixel = XGetPixel(image, column - left, row - top);
      out[0] = channel(pixel, image->red_mask);
      out[1] = channel(pixel, image->green_mask);
      out[2] = channel(pixel, image->blue_mask);
      out[3] = 255;
    }
  }
  XDestroyImage(image);
  return true;
}

}  // namespace platform
