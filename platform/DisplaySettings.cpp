/*
 * Reads and switches display modes through XRandR on the first connected output that drives a
 * CRTC. Each public call fetches fresh screen resources through the Resources guard, finds that
 * output, and turns mode ids into size and whole-hertz refresh by searching the resources' mode
 * list. The first change that can read the screen size records the CRTC, its mode, rotation,
 * output and the screen's pixel and millimetre size; restore replays that record. The one static
 * instance puts the mode back from its destructor.
 */
#include "platform/DisplaySettings.h"

#include <X11/extensions/Xrandr.h>

#include <cmath>
#include <vector>

namespace platform {
namespace {

struct Output {
  RRCrtc crtc = 0;
  RROutput output = 0;
  std::vector<RRMode> modes;  // the output's own order, preferred first
};

// Example: a dot clock of 148500000 with totals 2200 and 1125 gives 148500000 / 2475000 = 60.0, so
// 60.
int refreshOf(const XRRModeInfo& info) { return refreshRate(info.dotClock, info.hTotal, info.vTotal); }

class XRandrSettings final : public DisplaySettings {
public:
  explicit XRandrSettings(Display* display) : display_(display) {}
  ~XRandrSettings() override { restore(); }

  bool current(DisplayMode& mode) override {
    Resources res(display_);
    Output out;
    if (!res.ok() || !activeOutput(res, out)) return false;
    XRRCrtcInfo* crtc = XRRGetCrtcInfo(display_, res.get(), out.crtc);
    if (!crtc) return false;
    bool found = describe(res, crtc->mode, mode);
    XRRFreeCrtcInfo(crtc);
    return found;
  }

  bool mode(int index, DisplayMode& mode) override {
    Resources res(display_);
    Output out;
    if (index < 0 || !res.ok() || !activeOutput(res, out)) return false;
    // A past-the-end index answers false, so callers list the modes by counting up from 0 until a
    // call fails.
    if (static_cast<size_t>(index) >= out.modes.size()) return false;
    return describe(res, out.modes[static_cast<size_t>(index)], mode);
  }

  bool change(const DisplayMode& wanted) override {
    Resources res(display_);
    Output out;
    if (!res.ok() || !activeOutput(res, out)) return false;
    RRMode target = 0;
    // Only the output's own modes are searched and the first one with equal width, height and
    // rounded refresh wins; depth is not compared.
    for (RRMode id : out.modes) {
      DisplayMode m;
      if (describe(res, id, m) && m.width == wanted.width && m.height == wanted.height &&
          m.refresh == wanted.refresh) {
        target = id;
        break;
      }
    }
    // RRMode 0 is None in X, so it stands for no matching mode.
    if (!target) return false;
    XRRCrtcInfo* crtc = XRRGetCrtcInfo(display_, res.get(), out.crtc);
    if (!crtc) return false;
    int screenWidth = 0, screenHeight = 0;
    // Recorded only once, so after several changes restore still goes back to the mode in use
    // before the first one.
    if (!saved_ && screenSize(screenWidth, screenHeight)) {
      saved_ = true;
      savedCrtc_ = out.crtc;
      savedMode_ = crtc->mode;
      savedRotation_ = crtc->rotation;
      savedOutput_ = out.output;
      int screen = DefaultScreen(display_);
      savedWidth_ = screenWidth;
      savedHeight_ = screenHeight;
      savedMmWidth_ = DisplayWidthMM(display_, screen);
      savedMmHeight_ = DisplayHeightMM(display_, screen);
    }
    // The new mode keeps the output's current rotation, and the screen is sized to exactly the
    // mode's width and height.
    bool ok = setCrtc(res.get(), out.crtc, target, crtc->rotation, out.output, wanted.width, wanted.height);
    XRRFreeCrtcInfo(crtc);
    return ok;
  }

  bool restore() override {
    if (!saved_) return true;
    Resources res(display_);
    if (!res.ok()) return false;
    bool ok = setCrtc(res.get(), savedCrtc_, savedMode_, savedRotation_, savedOutput_, savedWidth_, savedHeight_);
    // On failure the record stays, so a later restore, the destructor's included, tries again.
    if (ok) saved_ = false;
    return ok;
  }

private:
  // Owns the screen resources for one call.
  class Resources {
  public:
    explicit Resources(Display* display)
        : res_(XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display))) {}
    ~Resources() {
      if (res_) XRRFreeScreenResources(res_);
    }
    bool ok() const { return res_ != nullptr; }
    XRRScreenResources* get() const { return res_; }

  private:
    XRRScreenResources* res_;
  };

  // Outputs that are disconnected or have no CRTC are skipped; the output info is freed on both
  // paths before returning.
  bool activeOutput(const Resources& res, Output& out) {
    XRRScreenResources* r = res.get();
    for (int i = 0; i < r->noutput; ++i) {
      XRROutputInfo* info = XRRGetOutputInfo(display_, r, r->outputs[i]);
      if (!info) continue;
      bool active = info->connection == RR_Connected && info->crtc != 0;
      if (active) {
        out.crtc = info->crtc;
        out.output = r->outputs[i];
        out.modes.assign(info->modes, info->modes + info->nmode);
      }
      XRRFreeOutputInfo(info);
      if (active) return true;
    }
    return false;
  }

  // The depth is the default screen's, the same for every mode.
  bool describe(const Resources& res, RRMode id, DisplayMode& mode) {
    XRRScreenResources* r = res.get();
    for (int i = 0; i < r->nmode; ++i) {
      if (r->modes[i].id != id) continue;
      mode.width = static_cast<int>(r->modes[i].width);
      mode.height = static_cast<int>(r->modes[i].height);
      mode.refresh = refreshOf(r->modes[i]);
      mode.depth = DefaultDepth(display_, DefaultScreen(display_));
      return true;
    }
    return false;
  }

  // Xlib's screen size is the one at connection time unless the program
  // handles the resize events itself, so the root window is asked.
  bool screenSize(int& width, int& height) {
    Window root;
    int x, y;
    unsigned int w, h, border, depth;
    if (!XGetGeometry(display_, DefaultRootWindow(display_), &root, &x, &y, &w, &h, &border, &depth)) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
  }

  // Growing needs the screen enlarged before the output, shrinking after it.
  bool setCrtc(XRRScreenResources* res, RRCrtc crtc, RRMode mode, Rotation rotation, RROutput output,
               int width, int height) {
    Window root = DefaultRootWindow(display_);
    int screen = DefaultScreen(display_);
    int screenWidth = 0, screenHeight = 0;
    if (!screenSize(screenWidth, screenHeight)) return false;
    // Either dimension larger counts as growing. Example: 1920x1080 to 2560x1440 sets the screen
    // size first; to 1280x720 it sets the CRTC first and the screen after.
    bool grow = width > screenWidth || height > screenHeight;
    // The saved millimetre size, when there is one, keeps the physical size reported the same
    // across changes and the restore.
    int mmW = savedMmWidth_ > 0 ? savedMmWidth_ : DisplayWidthMM(display_, screen);
    int mmH = savedMmHeight_ > 0 ? savedMmHeight_ : DisplayHeightMM(display_, screen);
    // The grab keeps other clients' requests from being handled between the size and CRTC
    // requests.
    XGrabServer(display_);
    if (grow) XRRSetScreenSize(display_, root, width, height, mmW, mmH);
    Status status = XRRSetCrtcConfig(display_, res, crtc, CurrentTime, 0, 0, mode, rotation, &output, 1);
    // The screen is only shrunk once the CRTC has taken the smaller mode.
    if (status == RRSetConfigSuccess && !grow) XRRSetScreenSize(display_, root, width, height, mmW, mmH);
    XUngrabServer(display_);
    XSync(display_, False);
    return status == RRSetConfigSuccess;
  }

  Display* display_;
  bool saved_ = false;
  RRCrtc savedCrtc_ = 0;
  RRMode savedMode_ = 0;
  Rotation savedRotation_ = RR_Rotate_0;
  RROutput savedOutput_ = 0;
  int savedWidth_ = 0, savedHeight_ = 0;
  int savedMmWidth_ = 0, savedMmHeight_ = 0;
};

}  // namespace

int refreshRate(unsigned long dotClock, unsigned int hTotal, unsigned int vTotal) {
  // Zero totals give 0, the unknown refresh, instead of dividing by zero.
  if (hTotal == 0 || vTotal == 0) return 0;
  double hz = static_cast<double>(dotClock) / (static_cast<double>(hTotal) * vTotal);
  return static_cast<int>(std::lround(hz));
}

// The display is used only on the first call; later calls return the same object whatever display
// they pass.
DisplaySettings& x11DisplaySettings(Display* display) {
  // A static object, so that its destructor puts a changed mode back at exit.
  static XRandrSettings settings(display);
  return settings;
}

}  // namespace platform
