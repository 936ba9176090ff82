#pragma once
// The engine's OpenGL window, placed inside one of the application's FLTK
// windows. It draws its display link through its graphics engine, picks,
// captures and converts coordinates through it, and is the application's
// polled source of mouse and keyboard state: it reads FLTK's event state and
// handles no events itself. Capture failures are reported only by results.
#include <FL/Fl_Gl_Window.H>

#include <cstdint>
#include <string>

#include "engine/BaseObject.h"
#include "engine/draw/GraphicsEngine.h"
#include "engine/image/Image.h"

class vemo_DisplayLink;
class vemo_PickData;
class vemo_Plane;

enum vemo_MouseButtonIndex : int32_t {
  MOUSE_LEFT = 0,
  MOUSE_MIDDLE = 1,
  MOUSE_RIGHT = 2,
};

enum vemo_NamedKey : int32_t {
  KEY_RIGHT_SHIFT = 0, KEY_LEFT_SHIFT, KEY_RIGHT_CONTROL, KEY_LEFT_CONTROL,
  KEY_RIGHT_ALT, KEY_LEFT_ALT, KEY_ENTER, KEY_BACKSPACE, KEY_DELETE,
  KEY_CAPS_LOCK, KEY_TAB, KEY_PAGE_UP, KEY_PAGE_DOWN, KEY_HOME, KEY_END,
  KEY_INSERT, KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN,
  KEY_F1, KEY_F2, KEY_F3, KEY_F4, KEY_F5, KEY_F6, KEY_F7, KEY_F8, KEY_F9,
  KEY_F10, KEY_F11, KEY_F12,
  KEY_NAMED_COUNT
};

enum : int32_t {
  FRAME_MODE_OFF = 0,
  FRAME_MODE_WAIT = 1,  // wait in FLTK's event loop for the frame interval
  FRAME_MODE_SKIP = 2,  // drop redraw requests that are already late
};

// Capture modes of snapImage and saveImage. The front buffer is not portable:
// some drivers (Mesa's software renderer among them) read it back all black
// and the call still succeeds. The back buffer holds the last frame drawn and
// is the one to use; the screen mode copies what the X server shows.
enum : int32_t {
  CAPTURE_FRONT_BUFFER = 0,
  CAPTURE_BACK_BUFFER = 1,
  CAPTURE_SCREEN = 2,
};

// File formats of saveImage.
enum : int32_t {
  IMAGE_FORMAT_BMP = 0,
  IMAGE_FORMAT_PNG = 1,
  IMAGE_FORMAT_JPEG = 2,  // quality 80
};

class vemo_Window : public Fl_Gl_Window, public vemo_BaseObject {
public:
  vemo_Window(int x, int y, int w, int h, const char* label);
  ~vemo_Window() override;

  void setWindowGeometry(int x, int y, int w, int h);
  // Requests a redraw under the frame mode; false when the window has no parent.
  bool drawWindow(bool drawNow);
  void setFrameMode(int32_t mode);
  int32_t getFrameMode() const { return frameMode_; }
  void setFrameInterval(int32_t ms);
  int32_t getFrameInterval() const { return frameInterval_; }
  int32_t getSkipCount() const { return skipCounter_ - 1; }
  bool hasDrawn() const { return drawn_; }
  // Whether the picture on screen is out of date: something drawn changed
  // since the last draw (see ChangeCount.h), requestRedraw was called, the
  // window has a new size or a new context, or it never drew. Reading only.
  bool needsRedraw() const;
  // For what the engine cannot see, such as an application's own OpenGL.
  void requestRedraw() { redrawRequested_ = true; }

  // With insideOnly true and the pointer outside the window, the queries
  // answer as if nothing were pressed, and positions are (-1, -1).
  bool isMouseInside() const;
  // Pressed while down, and also for a click that went down and up again
  // since the last poll: such a button reads pressed until FLTK's next round
  // of events (the next frame) and released after it, so no click is lost.
  bool getMouseButton(int32_t button, bool insideOnly) const;
  void getMousePosition(int& x, int& y, bool insideOnly) const;
  int32_t getMouseWheel();
  bool getKeyState(char key, bool insideOnly) const;
  bool getNamedKeyState(int32_t key, bool insideOnly) const;
  uint8_t getLastKey();
  // Follows the pointer until the left button goes down; middle or right
  // button, or the last window closing, ends the wait. (-1, -1) when no
  // position was read.
  void waitClick(int& x, int& y);

  static int32_t getWindowCount() { return windowCount_; }

  // Drawing.
  void setScene(vemo_DisplayLink* link) { engine_.setDisplayLink(link); }
  // Quad-buffer stereo; a driver without stereo visuals leaves the window in mono.
  void setStereo(bool on);
  bool isStereo() const { return stereo_; }
  // Draw into the current context without FLTK: a mono frame, or one eye.
  void drawMono() { engine_.draw(); }
  void drawStereo(int eye) { engine_.drawStereo(eye); }
  vemo_GraphicsEngine& getEngine() { return engine_; }

  // Picking at a window point (y from the top) with a square of size pixels;
  // the forms with wait take the point from waitClick first.
  void pick(vemo_PickData* data, int size);
  void pick(vemo_PickData* data, int size, int x, int y);
  void pick(bool wait, vemo_PickData* data, int size, int& x, int& y);

  // Capture in one of the CAPTURE_ modes; false for a null image or a failed
  // read-back. The image takes the window's size.
  bool snapImage(vemo_Image* image, int mode);
  // snapImage into the window's snapshot image, then written in one of the
  // IMAGE_FORMAT_ formats (any other number writes BMP).
  bool saveImage(const std::string& fileName, int format, int mode);

  // Forwarded to the engine with this window's context current.
  void clearTextureMemory();
  int getTextureMemory() const { return engine_.getTextureMemory(); }
  void setArrayMode(bool on) { engine_.setArrayMode(on); }
  bool getArrayMode() const { return engine_.getArrayMode(); }
  void setTextureCache(bool on) { engine_.setTextureCache(on); }
  bool getTextureCache() const { return engine_.getTextureCache(); }
  bool getProjectPosition(double x, double y, const vemo_Plane* plane, vemo_Vector* out);
  bool getProjectPosition(double x, double y, double distance, vemo_Vector* out);
  bool getWindowPosition(const vemo_Vector& world, vemo_Vector* out);

  // Hooks for subclasses, called by the draw callback.
  virtual void beforeInit() {}
  virtual void afterInit() {}
  virtual void beforeDraw() {}
  virtual void afterDraw() {}
  virtual void beforeDrawLeft() {}
  virtual void afterDrawLeft() {}
  virtual void beforeDrawRight() {}
  virtual void afterDrawRight() {}

protected:
  void draw() override;
  // Notes button presses for getMouseButton and passes every event on.
  int handle(int event) override;

private:
  // Run by FLTK before each round of events: latched presses that a poll has
  // read are let go.
  static void endButtonPoll(void* window);
  // Makes this window's context current; false while it has none.
  bool makeContextCurrent();
  bool captureScreen(vemo_Image* image);

  vemo_GraphicsEngine engine_;
  vemo_Image snapshot_;
  bool drawn_ = false;
  int32_t width_, height_;
  int32_t x_, y_;
  uint8_t lastKey_ = 0;
  int32_t frameMode_ = FRAME_MODE_OFF;
  uint32_t now_ = 0;
  uint32_t lastDrawTime_ = 0;
  int32_t frameInterval_ = 16;
  int32_t skipCounter_ = 1;
  bool stereo_ = false;
  uint64_t drawnChangeCount_ = 0;
  int drawnWidth_ = 0, drawnHeight_ = 0;
  bool redrawRequested_ = false;
  // Buttons pressed since the last poll, and those of them a poll has read.
  uint8_t latchedButtons_ = 0;
  mutable uint8_t reportedButtons_ = 0;

  static int32_t windowCount_;
};
