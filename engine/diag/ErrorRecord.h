#pragma once
// One report of the engine-wide error queue and the text it prints as.
#include <cstdint>
#include <string>

struct vemo_ErrorRecord {
  std::string className;
  std::string methodName;
  int32_t errorCode = -1;
  std::string message;
  bool header = false;

  // "class::method -- ErrorCode n\n" then the message; the message alone without header.
  std::string text() const;
};
