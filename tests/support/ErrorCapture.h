#pragma once
// Keeps every error-queue record pushed during a test so the test can pin the
// exact class, method, code and message; restores the previous mode after.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/diag/ErrorQueue.h"

class ErrorCapture {
public:
  ErrorCapture();
  ~ErrorCapture();
  ErrorCapture(const ErrorCapture&) = delete;
  ErrorCapture& operator=(const ErrorCapture&) = delete;

  // Removes and returns the records pushed so far, oldest first.
  std::vector<vemo_ErrorRecord> take();
  size_t count() const { return static_cast<size_t>(getErrorCount()); }

private:
  vemo_ErrorMode previousMode_;
};

// Exactly one record was pushed, with this header and message.
::testing::AssertionResult onlyError(ErrorCapture& capture, const std::string& className,
                                     const std::string& methodName, int32_t code,
                                     const std::string& message);
::testing::AssertionResult noErrors(ErrorCapture& capture);
