#pragma once
// The engine-wide error queue. Engine operations never throw: one that rejects
// its arguments pushes one record here and returns its failure value. The
// output mode decides whether records are dropped, kept, or printed at once.
#include <cstdint>
#include <string>

#include "engine/diag/ErrorRecord.h"

typedef int32_t vemo_ErrorMode;

enum : int32_t {
  ERROR_MODE_DROP = 0,
  ERROR_MODE_ALERT = 1,          // printed at once
  ERROR_MODE_ALERT_QUEUED = 2,   // kept until printNextError
  ERROR_MODE_STDERR = 3,
  ERROR_MODE_STDERR_QUEUED = 4,
  ERROR_MODE_STDOUT = 5,
  ERROR_MODE_STDOUT_QUEUED = 6,
  ERROR_MODE_WINDOW = 7,
  ERROR_MODE_WINDOW_QUEUED = 8,
  ERROR_MODE_FILE = 9,
  ERROR_MODE_KEEP = 10,          // kept; printing discards
};

#define VEMO_PRINTF_FORMAT(f, a) __attribute__((format(printf, f, a)))

void reportError(const char* className, const char* methodName, int32_t code, const char* message);
void reportError(const char* className, const char* methodName, int32_t code, const std::string& message);
void reportErrorCode(const char* className, const char* methodName, int32_t code);
void reportMessage(const char* message);
void reportMessage(const std::string& message);
void reportMessageF(const char* format, ...) VEMO_PRINTF_FORMAT(1, 2);

// At most 1023 characters; longer output is cut.
std::string formatString(const char* format, ...) VEMO_PRINTF_FORMAT(1, 2);

// While one lives, every record reported names the file being read or
// written (its message begins with "<file>: ", or is the name when it was
// empty), and the first one is kept,
// whatever the mode, so a failed load can say what went wrong inside it.
// Scopes nest; the innermost names the file.
class vemo_ErrorFileScope {
public:
  explicit vemo_ErrorFileScope(std::string fileName);
  ~vemo_ErrorFileScope();
  vemo_ErrorFileScope(const vemo_ErrorFileScope&) = delete;
  vemo_ErrorFileScope& operator=(const vemo_ErrorFileScope&) = delete;

  // "class::method: message" of the first record reported, without the file's
  // name; empty when none was.
  const std::string& getFirstReport() const { return firstReport_; }

  // The queue's hook: prefixes the record's message with the innermost
  // scope's file and keeps it as that scope's first report.
  static void annotate(vemo_ErrorRecord& record);

private:
  std::string fileName_;
  std::string firstReport_;
  vemo_ErrorFileScope* outer_;
};

void setErrorMode(vemo_ErrorMode mode);
vemo_ErrorMode getErrorMode();
bool setErrorFile(const char* fileName);

// Removes the oldest record and prints it by the current mode; false when the
// mode is 0 or nothing is queued.
bool printNextError();

// Direct access for applications that show errors their own way.
int32_t getErrorCount();
bool takeNextError(vemo_ErrorRecord& record);
// The error list window (modes 7 and 8); its window exists once a record was listed.
class vemo_ErrorBrowser;
const vemo_ErrorBrowser& getErrorBrowser();
