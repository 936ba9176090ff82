#pragma once
// The engine's OpenGL window, placed inside one of the application's FLTK
// windows. Besides drawing, it is the application's polled source of mouse
// and keyboard state: it reads FLTK's event state and handles no events itself.
#include <FL/Fl_Gl_Window.H>

#include <cstdint>

#include "engine/BaseObject.h"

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

  // With insideOnly true and the pointer outside the window, the queries
  // answer as if nothing were pressed, and positions are (-1, -1).
  bool isMouseInside() const;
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

private:
  void initOpenGL();
  void drawScene();

  bool drawn_ = false;
  int32_t width_, height_;
  int32_t x_, y_;
  uint8_t lastKey_ = 0;
  int32_t frameMode_ = FRAME_MODE_OFF;
  uint32_t now_ = 0;
  uint32_t lastDrawTime_ = 0;
  int32_t frameInterval_ = 16;
  int32_t skipCounter_ = 1;

  static int32_t windowCount_;
};
