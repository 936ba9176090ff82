/*
 * Sends single text lines to standard output, standard error, a list window or an appended file,
 * chosen by one process-wide mode. The window and file live in a state made on first use.
 * putStringF formats into a 64 KiB buffer before sending, and releasePutStringOutput frees both
 * the window and the file.
 */
#include "engine/diag/PutString.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "engine/diag/ErrorBrowser.h"

namespace {

constexpr size_t FORMAT_BUFFER = 65536;

struct PutStringOutput {
  // The default mode is the window, which is created by the first line sent there.
  int32_t mode = PUTSTR_WINDOW;
  vemo_ErrorBrowser window{"VEMO PutStr Window"};
  FILE* file = nullptr;

  ~PutStringOutput() { closeFile(); }

  void closeFile() {
    if (file) std::fclose(file);
    file = nullptr;
  }
};

PutStringOutput& output() {
  static PutStringOutput theOutput;
  return theOutput;
}

}  // namespace

void putString(const char* text) {
  if (!text) text = "";
  PutStringOutput& out = output();
  // An unknown mode, or file mode with no open file, drops the text.
  switch (out.mode) {
    case PUTSTR_STDOUT: std::fprintf(stdout, "%s\n", text); std::fflush(stdout); break;
    case PUTSTR_STDERR: std::fprintf(stderr, "%s\n", text); std::fflush(stderr); break;
    case PUTSTR_WINDOW: out.window.append(text); break;
    case PUTSTR_FILE:
      if (out.file) std::fprintf(out.file, "%s\n", text);
      break;
    default: break;
  }
}

void putStringF(const char* format, ...) {
  if (!format) return putString("");
  // The buffer is on the heap because of its size; vsnprintf cuts output at 65535 characters, and
  // a negative result sends an empty line.
  std::vector<char> buffer(FORMAT_BUFFER);
  va_list args;
  va_start(args, format);
  int written = std::vsnprintf(buffer.data(), buffer.size(), format, args);
  va_end(args);
  putString(written < 0 ? "" : buffer.data());
}

void setPutStringMode(int32_t mode) { output().mode = mode; }

int32_t getPutStringMode() { return output().mode; }

bool setPutStringFile(const char* fileName) {
  PutStringOutput& out = output();
  out.closeFile();
  if (fileName) out.file = std::fopen(fileName, "a");
  return out.file != nullptr;
}

void clearPutStringWindow() { output().window.clear(); }

void releasePutStringOutput() {
  PutStringOutput& out = output();
  out.window.destroy();
  out.closeFile();
}

const vemo_ErrorBrowser& getPutStringBrowser() { return output().window; }
