#pragma once
// Window tests need an X server; the test command runs them under Xvfb.
#include <gtest/gtest.h>

#include <cstdlib>

#define VEMO_REQUIRE_DISPLAY()                                                        \
  do {                                                                                \
    if (!std::getenv("DISPLAY")) FAIL() << "no DISPLAY: run the tests under xvfb-run"; \
  } while (0)

// Lets FLTK process events for about the given time.
void pumpEvents(double seconds);
