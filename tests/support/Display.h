#pragma once
// Window tests need an X server; the test command runs them under Xvfb.
// Tests that show windows or move the pointer share one screen, so each such
// test process holds the display lock until it exits: ctest may run tests in
// parallel, but never two that show windows on the same display.
#include <gtest/gtest.h>

#include <cstdlib>

// Blocks until this process owns the display; false when there is no DISPLAY.
bool lockDisplay();

#define VEMO_REQUIRE_DISPLAY()                                                       \
  do {                                                                               \
    if (!lockDisplay()) FAIL() << "no DISPLAY: run the tests under xvfb-run";        \
  } while (0)

// Lets FLTK process events for about the given time.
void pumpEvents(double seconds);
