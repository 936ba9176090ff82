/*
 * lockDisplay serialises tests that share one X display: it takes an exclusive flock on a file
 * under /tmp named after DISPLAY and keeps the descriptor open for the life of the process.
 * pumpEvents runs the FLTK event loop in 10 ms waits until the given time has passed.
 */
#include "support/Display.h"

#include <FL/Fl.H>
#include <fcntl.h>
#include <sys/file.h>

#include <string>

#include "platform/Clock.h"

bool lockDisplay() {
  static int lockFd = -1;
  const char* display = std::getenv("DISPLAY");
  if (!display) return false;
  if (lockFd >= 0) return true;
  std::string name = "/tmp/vemo-display-";
  // Each '/' is replaced with '_', so the display name forms a single file name.
  for (const char* c = display; *c; ++c) name += (*c == '/' ? '_' : *c);
  lockFd = open((name + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (lockFd >= 0) flock(lockFd, LOCK_EX);  // released when the process ends
  return true;
}

void pumpEvents(double seconds) {
  uint32_t start = platform::timeGetTime();
  uint32_t span = static_cast<uint32_t>(seconds * 1000.0);
  while (platform::timeGetTime() - start < span) Fl::wait(0.01);
}
