#include "engine/window/Window.h"

#include <FL/Fl.H>
#include <FL/gl.h>
#include <FL/x.H>

#include <vector>

#include "engine/ChangeCount.h"
#include "engine/diag/PutString.h"
#include "engine/scene/PickData.h"
#include "platform/Clock.h"
#include "platform/ScreenCapture.h"

namespace {

// Redraw waits stop this many milliseconds before the target, so that a late
// wake-up from the event loop does not miss the frame.
constexpr uint32_t WAIT_MARGIN_MS = 25;

const int NAMED_KEYS[KEY_NAMED_COUNT] = {
    FL_Shift_R, FL_Shift_L, FL_Control_R, FL_Control_L, FL_Alt_R, FL_Alt_L,
    FL_Enter, FL_BackSpace, FL_Delete, FL_Caps_Lock, FL_Tab, FL_Page_Up,
    FL_Page_Down, FL_Home, FL_End, FL_Insert, FL_Left, FL_Right, FL_Up, FL_Down,
    FL_F + 1, FL_F + 2, FL_F + 3, FL_F + 4, FL_F + 5, FL_F + 6,
    FL_F + 7, FL_F + 8, FL_F + 9, FL_F + 10, FL_F + 11, FL_F + 12,
};

const int MOUSE_BUTTON_STATES[3] = {FL_BUTTON1, FL_BUTTON2, FL_BUTTON3};

constexpr int JPEG_QUALITY = 80;

// FLTK's key test asks the X server for the key map, so before any window has
// opened the display no key can be down.
bool keyDown(int flKey) { return fl_display && Fl::event_key(flKey) != 0; }

}  // namespace

int32_t vemo_Window::windowCount_ = 0;

vemo_Window::vemo_Window(int x, int y, int w, int h, const char* label)
    : Fl_Gl_Window(x, y, w, h), vemo_BaseObject(OBJ_WINDOW), width_(w), height_(h), x_(x), y_(y) {
  copy_label(label);
  engine_.initEngine(w, h);
  setFrameMode(FRAME_MODE_OFF);
  ++windowCount_;
  Fl::add_check(endButtonPoll, this);
}

vemo_Window::~vemo_Window() {
  Fl::remove_check(endButtonPoll, this);
  // Texture objects go while the context that owns them still exists.
  bool current = makeContextCurrent();
  snapshot_.clearImage();
  engine_.clearTextureMemory();
  // Without this window's context the names could be another context's.
  if (current)
    engine_.releaseBufferObjects();
  else
    engine_.forgetBufferObjects();
  if (--windowCount_ == 0) releasePutStringOutput();
}

void vemo_Window::setWindowGeometry(int x, int y, int w, int h) {
  x_ = x;
  y_ = y;
  width_ = w;
  height_ = h;
  engine_.resize(w, h);
  resize(x, y, w, h);
}

bool vemo_Window::drawWindow(bool drawNow) {
  if (!parent()) return false;
  if (!drawNow) return true;
  if (frameMode_ != FRAME_MODE_OFF) {
    now_ = platform::timeGetTime();
    if (frameMode_ & FRAME_MODE_SKIP) {
      if (static_cast<uint32_t>(frameInterval_) * static_cast<uint32_t>(skipCounter_) + lastDrawTime_ < now_) {
        ++skipCounter_;
        return true;
      }
      skipCounter_ = 1;
    }
    if (frameMode_ & FRAME_MODE_WAIT) {
      uint32_t target = static_cast<uint32_t>(frameInterval_) + lastDrawTime_;
      while (target > now_ + WAIT_MARGIN_MS) {
        Fl::wait((target - now_ - WAIT_MARGIN_MS) / 1000.0);
        now_ = platform::timeGetTime();
      }
    }
  }
  redraw();
  if (frameMode_ != FRAME_MODE_OFF) lastDrawTime_ = now_;
  return true;
}

void vemo_Window::setFrameMode(int32_t mode) {
  frameMode_ = mode;
  if (mode != FRAME_MODE_OFF) lastDrawTime_ = platform::timeGetTime();
}

void vemo_Window::setFrameInterval(int32_t ms) {
  if (ms >= 0) frameInterval_ = ms;
}

bool vemo_Window::isMouseInside() const {
  const Fl_Window* top = top_window();
  if (!top) return false;
  int px, py;
  Fl::get_mouse(px, py);
  px -= top->x_root();
  py -= top->y_root();
  return x_ <= px && px < x_ + width_ && y_ <= py && py < y_ + height_;
}

bool vemo_Window::getMouseButton(int32_t button, bool insideOnly) const {
  if (button < MOUSE_LEFT || button > MOUSE_RIGHT) return false;
  if (insideOnly && !isMouseInside()) return false;
  const uint8_t bit = uint8_t(1u << button);
  if (latchedButtons_ & bit) {
    reportedButtons_ |= bit;
    return true;
  }
  return Fl::event_state(MOUSE_BUTTON_STATES[button]) != 0;
}

int vemo_Window::handle(int event) {
  const int button = Fl::event_button() - FL_LEFT_MOUSE;
  if (event == FL_PUSH && button >= MOUSE_LEFT && button <= MOUSE_RIGHT) {
    latchedButtons_ |= uint8_t(1u << button);
    reportedButtons_ &= uint8_t(~(1u << button));
  }
  return Fl_Gl_Window::handle(event);
}

void vemo_Window::endButtonPoll(void* data) {
  vemo_Window* window = static_cast<vemo_Window*>(data);
  window->latchedButtons_ &= uint8_t(~window->reportedButtons_);
  window->reportedButtons_ = 0;
}

void vemo_Window::getMousePosition(int& x, int& y, bool insideOnly) const {
  if (insideOnly && !isMouseInside()) {
    x = y = -1;
    return;
  }
  // FLTK gives event positions relative to whichever window received the
  // event; the screen position makes the answer relative to this window.
  const Fl_Window* top = top_window();
  int topX = top ? top->x_root() : 0;
  int topY = top ? top->y_root() : 0;
  x = Fl::event_x_root() - topX - x_;
  y = Fl::event_y_root() - topY - y_;
}

int32_t vemo_Window::getMouseWheel() {
  int32_t wheel = Fl::event_dy();
  Fl::e_dy = 0;
  return wheel;
}

bool vemo_Window::getKeyState(char key, bool insideOnly) const {
  if (insideOnly && !isMouseInside()) return false;
  return keyDown(static_cast<int>(key));
}

bool vemo_Window::getNamedKeyState(int32_t key, bool insideOnly) const {
  if (key < 0 || key >= KEY_NAMED_COUNT) return false;
  if (insideOnly && !isMouseInside()) return false;
  return keyDown(NAMED_KEYS[key]);
}

uint8_t vemo_Window::getLastKey() {
  if (Fl::focus() && Fl::focus() == top_window()) lastKey_ = static_cast<uint8_t>(Fl::event_key() & 0xff);
  return lastKey_;
}

void vemo_Window::waitClick(int& x, int& y) {
  x = y = -1;
  // Only a click from now on counts, not one latched before the wait.
  latchedButtons_ = reportedButtons_ = 0;
  while (!getMouseButton(MOUSE_LEFT, true)) {
    if (getMouseButton(MOUSE_MIDDLE, true) || getMouseButton(MOUSE_RIGHT, true)) break;
    if (!Fl::check()) break;
    if (drawn_) getMousePosition(x, y, true);
  }
}

void vemo_Window::draw() {
  if (!context_valid()) engine_.forgetBufferObjects();
  if (!valid()) {
    // FLTK makes a new context when it re-creates the native window (a
    // fullscreen switch without a window manager); it knows nothing drawn before.
    if (!context_valid()) engine_.adoptNewContext();
    beforeInit();
    engine_.initOpenGL();
    afterInit();
  }
  beforeDraw();
  if (stereo_) {
    vemo_draw::setDrawBuffer(0);
    beforeDrawLeft();
    engine_.drawStereo(0);
    afterDrawLeft();
    vemo_draw::setDrawBuffer(1);
    beforeDrawRight();
    engine_.drawStereo(1);
    afterDrawRight();
  } else {
    engine_.draw();
  }
  afterDraw();
  drawn_ = true;
  // What the draw itself changed (a hook placing a model) is in this picture.
  drawnChangeCount_ = vemo_getChangeCount();
  drawnWidth_ = w();
  drawnHeight_ = h();
  redrawRequested_ = false;
}

bool vemo_Window::needsRedraw() const {
  return redrawRequested_ || !drawn_ || !valid() || vemo_getChangeCount() != drawnChangeCount_ ||
         w() != drawnWidth_ || h() != drawnHeight_;
}

bool vemo_Window::makeContextCurrent() {
  if (!shown()) return false;
  make_current();
  return context() != nullptr;
}

void vemo_Window::setStereo(bool on) {
  makeContextCurrent();
  engine_.clearTextureMemory();
  if (on) {
    Fl_Window* top = top_window();
    if (!top) return;
    top->show();
    // Asking FLTK for a visual the server lacks would leave the window
    // unshown behind an error dialog, so such a request stays mono.
    if (can_do(mode() | FL_STEREO)) {
      mode(mode() | FL_STEREO);
      Fl::check();
      GLboolean granted = GL_FALSE;
      if (makeContextCurrent()) glGetBooleanv(GL_STEREO, &granted);
      if (granted) {
        stereo_ = true;
        return;
      }
    }
  }
  mode(mode() & ~FL_STEREO);
  Fl::check();
  stereo_ = false;
}

void vemo_Window::pick(vemo_PickData* data, int size) {
  int x, y;
  waitClick(x, y);
  pick(data, size, x, y);
}

void vemo_Window::pick(vemo_PickData* data, int size, int x, int y) {
  if (data && makeContextCurrent()) engine_.pick(data, size, x, y);
}

void vemo_Window::pick(bool wait, vemo_PickData* data, int size, int& x, int& y) {
  if (wait) waitClick(x, y);
  pick(data, size, x, y);
}

bool vemo_Window::snapImage(vemo_Image* image, int mode) {
  redraw();
  if (!image) return false;
  if (mode == CAPTURE_SCREEN) return captureScreen(image);
  return makeContextCurrent() && engine_.snapImage(image, mode);
}

bool vemo_Window::saveImage(const std::string& fileName, int format, int mode) {
  if (!snapImage(&snapshot_, mode)) return false;
  if (format == IMAGE_FORMAT_PNG) return snapshot_.writePNG(fileName.c_str(), false);
  if (format == IMAGE_FORMAT_JPEG) return snapshot_.writeJPG(fileName.c_str(), JPEG_QUALITY);
  return snapshot_.writeBMP(fileName.c_str(), false);
}

// The window's screen area as it is on the screen, whether the window shows
// there or not; what lies beyond the screen's edges stays clear.
bool vemo_Window::captureScreen(vemo_Image* image) {
  fl_open_display();
  XSync(fl_display, False);
  std::vector<uint8_t> rgba;
  const int width = w(), height = h();
  if (!platform::captureScreenArea(fl_display, x_root(), y_root(), width, height, rgba)) return false;
  if (!image->newImage(width, height, true)) return false;
  const uint8_t* pixel = rgba.data();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x, pixel += 4) image->setRGBA(x, y, pixel[0], pixel[1], pixel[2], pixel[3]);
  return true;
}

void vemo_Window::clearTextureMemory() {
  makeContextCurrent();
  engine_.clearTextureMemory();
}

bool vemo_Window::getProjectPosition(double x, double y, const vemo_Plane* plane, vemo_Vector* out) {
  return makeContextCurrent() && engine_.getProjectPosition(x, y, plane, out);
}

bool vemo_Window::getProjectPosition(double x, double y, double distance, vemo_Vector* out) {
  return makeContextCurrent() && engine_.getProjectPosition(x, y, distance, out);
}

bool vemo_Window::getWindowPosition(const vemo_Vector& world, vemo_Vector* out) {
  return makeContextCurrent() && engine_.getWindowPosition(world, out);
}
