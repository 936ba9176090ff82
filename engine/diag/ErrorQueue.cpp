/*
 * Holds the one error queue and its output settings, made on first use. Every report builds a
 * record, lets the innermost file scope annotate it, then drops, queues or prints it as the mode
 * says. printNextError and takeNextError each remove the oldest record; the first prints it and
 * the second hands it to the caller. File scopes form a stack through innermostScope: each
 * constructor pushes and each destructor pops, so scopes must end in the reverse order of their
 * creation.
 */
#include "engine/diag/ErrorQueue.h"

#include <FL/fl_ask.H>

#include <cstdarg>
#include <cstdio>
#include <deque>
#include <utility>

#include "engine/diag/ErrorBrowser.h"

namespace {

constexpr size_t FORMAT_BUFFER = 1024;

struct ErrorQueue {
  std::deque<vemo_ErrorRecord> records;
  vemo_ErrorMode mode = ERROR_MODE_DROP;
  FILE* file = nullptr;
  vemo_ErrorBrowser window{"VEMO Error Window"};

  ~ErrorQueue() { closeFile(); }

  void closeFile() {
    if (file) std::fclose(file);
    file = nullptr;
  }
};

// Top of the scope stack; null when no file is being read or written.
vemo_ErrorFileScope* innermostScope = nullptr;

ErrorQueue& queue() {
  static ErrorQueue theQueue;
  return theQueue;
}

// Odd modes 1 to 9 print each record as it arrives, so mode 3 prints at once and mode 4 queues;
// even modes 2 to 8 and mode 10 keep records until they are printed or taken.
bool printsAtOnce(vemo_ErrorMode mode) { return mode >= 1 && mode <= 9 && (mode & 1); }

void push(vemo_ErrorRecord record) {
  vemo_ErrorFileScope::annotate(record);
  ErrorQueue& q = queue();
  // Annotating before the drop check keeps a scope's first report even in mode 0, where nothing is
  // queued.
  if (q.mode == ERROR_MODE_DROP) return;
  q.records.push_back(std::move(record));
  if (printsAtOnce(q.mode)) printNextError();
}

vemo_ErrorRecord headed(const char* className, const char* methodName, int32_t code, const char* message) {
  vemo_ErrorRecord record;
  record.className = className ? className : "";
  record.methodName = methodName ? methodName : "";
  record.errorCode = code;
  record.message = message ? message : "";
  record.header = true;
  return record;
}

std::string formatV(const char* format, va_list args) {
  if (!format) return std::string();
  char buffer[FORMAT_BUFFER];
  // vsnprintf stops at 1023 characters plus the terminator, so longer output comes back cut; a
  // negative result is a format error and gives empty text.
  int written = std::vsnprintf(buffer, sizeof buffer, format, args);
  if (written < 0) return std::string();
  return buffer;
}

void writeLine(FILE* stream, const std::string& text) {
  std::fputs(text.c_str(), stream);
  std::fputs("\n", stream);
  std::fflush(stream);
}

}  // namespace

vemo_ErrorFileScope::vemo_ErrorFileScope(std::string fileName)
    : fileName_(std::move(fileName)), outer_(innermostScope) {
  innermostScope = this;
}

vemo_ErrorFileScope::~vemo_ErrorFileScope() { innermostScope = outer_; }

void vemo_ErrorFileScope::annotate(vemo_ErrorRecord& record) {
  vemo_ErrorFileScope* scope = innermostScope;
  if (!scope) return;
  // Only the first record in a scope is kept. A plain message is kept as it is; a header record
  // becomes "Loader::read code 7" without a message, or "Loader::read: bad size" with one.
  if (scope->firstReport_.empty())
    scope->firstReport_ =
        !record.header ? record.message
        : record.message.empty()
            ? record.className + "::" + record.methodName + " code " + std::to_string(record.errorCode)
            : record.className + "::" + record.methodName + ": " + record.message;
  // The file name is added after the first report is taken, so that report lacks it; for example,
  // "bad size" inside "part.stl" becomes "part.stl: bad size".
  record.message = record.message.empty() ? scope->fileName_ : scope->fileName_ + ": " + record.message;
}

void reportError(const char* className, const char* methodName, int32_t code, const char* message) {
  push(headed(className, methodName, code, message));
}

void reportError(const char* className, const char* methodName, int32_t code, const std::string& message) {
  push(headed(className, methodName, code, message.c_str()));
}

void reportErrorCode(const char* className, const char* methodName, int32_t code) {
  push(headed(className, methodName, code, ""));
}

void reportMessage(const char* message) {
  vemo_ErrorRecord record;
  record.message = message ? message : "";
  push(std::move(record));
}

void reportMessage(const std::string& message) { reportMessage(message.c_str()); }

void reportMessageF(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string message = formatV(format, args);
  va_end(args);
  reportMessage(message);
}

std::string formatString(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = formatV(format, args);
  va_end(args);
  return text;
}

void setErrorMode(vemo_ErrorMode mode) { queue().mode = mode; }

vemo_ErrorMode getErrorMode() { return queue().mode; }

bool setErrorFile(const char* fileName) {
  ErrorQueue& q = queue();
  // Any earlier file is closed first, so a null name or a failed open leaves no file and returns
  // false; a file that does open is appended to.
  q.closeFile();
  if (fileName) q.file = std::fopen(fileName, "a");
  return q.file != nullptr;
}

bool printNextError() {
  ErrorQueue& q = queue();
  if (q.mode == ERROR_MODE_DROP || q.records.empty()) return false;
  // The record is removed even when the mode prints nothing, as in mode 10 or in mode 9 without an
  // open file.
  std::string text = q.records.front().text();
  q.records.pop_front();
  switch (q.mode) {
    case ERROR_MODE_ALERT:
    case ERROR_MODE_ALERT_QUEUED: fl_alert("%s", text.c_str()); break;
    case ERROR_MODE_STDERR:
    case ERROR_MODE_STDERR_QUEUED: writeLine(stderr, text); break;
    case ERROR_MODE_STDOUT:
    case ERROR_MODE_STDOUT_QUEUED: writeLine(stdout, text); break;
    case ERROR_MODE_WINDOW:
    case ERROR_MODE_WINDOW_QUEUED: q.window.append(text); break;
    case ERROR_MODE_FILE:
      if (q.file) writeLine(q.file, text);
      break;
    default: break;
  }
  return true;
}

int32_t getErrorCount() { return static_cast<int32_t>(queue().records.size()); }

bool takeNextError(vemo_ErrorRecord& record) {
  ErrorQueue& q = queue();
  if (q.records.empty()) return false;
  record = std::move(q.records.front());
  q.records.pop_front();
  return true;
}

const vemo_ErrorBrowser& getErrorBrowser() { return queue().window; }
