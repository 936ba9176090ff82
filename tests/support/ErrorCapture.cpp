/*
 * Gives a test its own view of the engine's error queue. Construction saves the error mode,
 * empties the queue and switches to keep mode; take then pulls the kept records, and destruction
 * empties the queue again before putting the saved mode back. onlyError and noErrors each take
 * every pending record, so each check sees only what was pushed after the previous one.
 */
#include "support/ErrorCapture.h"

namespace {
void drain() {
  vemo_ErrorRecord record;
  while (takeNextError(record)) {}
}
}  // namespace

ErrorCapture::ErrorCapture() : previousMode_(getErrorMode()) {
  drain();
  setErrorMode(ERROR_MODE_KEEP);
}

ErrorCapture::~ErrorCapture() {
  drain();
  setErrorMode(previousMode_);
}

std::vector<vemo_ErrorRecord> ErrorCapture::take() {
  std::vector<vemo_ErrorRecord> records;
  vemo_ErrorRecord record;
  while (takeNextError(record)) records.push_back(record);
  return records;
}

::testing::AssertionResult onlyError(ErrorCapture& capture, const std::string& className,
                                     const std::string& methodName, int32_t code,
                                     const std::string& message) {
  std::vector<vemo_ErrorRecord> records = capture.take();
  if (records.size() != 1) {
    ::testing::AssertionResult result = ::testing::AssertionFailure();
    result << "expected one record, got " << records.size();
    for (const vemo_ErrorRecord& r : records) result << "\n  " << r.text();
    return result;
  }
  const vemo_ErrorRecord& r = records.front();
  // The class name, method name, code and message must all match, and the header flag must be set;
  // any mismatch fails and shows the record's text.
  if (r.className != className || r.methodName != methodName || r.errorCode != code ||
      r.message != message || !r.header)
    return ::testing::AssertionFailure() << "got record: " << r.text();
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult noErrors(ErrorCapture& capture) {
  std::vector<vemo_ErrorRecord> records = capture.take();
  if (records.empty()) return ::testing::AssertionSuccess();
  ::testing::AssertionResult result = ::testing::AssertionFailure();
  result << records.size() << " unexpected record(s)";
  for (const vemo_ErrorRecord& r : records) result << "\n  " << r.text();
  return result;
}
