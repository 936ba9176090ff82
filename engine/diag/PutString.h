#pragma once
// The put-string output: single text lines to standard output (mode 1),
// standard error (2), a list window (3, the default) or a file (4).
#include <cstdint>

#include "engine/diag/ErrorQueue.h"

class vemo_ErrorBrowser;

enum : int32_t {
  PUTSTR_STDOUT = 1,
  PUTSTR_STDERR = 2,
  PUTSTR_WINDOW = 3,
  PUTSTR_FILE = 4,
};

void putString(const char* text);
// At most 65535 characters; longer output is cut.
void putStringF(const char* format, ...) VEMO_PRINTF_FORMAT(1, 2);
void setPutStringMode(int32_t mode);
int32_t getPutStringMode();
bool setPutStringFile(const char* fileName);
void clearPutStringWindow();

// Deletes the put-string window and closes the put-string file; the render
// window calls this when the last of them is destroyed.
void releasePutStringOutput();
const vemo_ErrorBrowser& getPutStringBrowser();
