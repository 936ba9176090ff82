#include "support/Display.h"

#include <FL/Fl.H>

#include "platform/Clock.h"

void pumpEvents(double seconds) {
  uint32_t start = platform::timeGetTime();
  uint32_t span = static_cast<uint32_t>(seconds * 1000.0);
  while (platform::timeGetTime() - start < span) Fl::wait(0.01);
}
