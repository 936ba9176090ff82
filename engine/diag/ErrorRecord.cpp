#include "engine/diag/ErrorRecord.h"

#include <cstdio>

// A plain message prints unchanged; a header record prints as "Mesh::load -- ErrorCode 4", a line
// end, then its message.
std::string vemo_ErrorRecord::text() const {
  if (!header) return message;
  char code[64];
  std::snprintf(code, sizeof code, " -- ErrorCode %d\n", static_cast<int>(errorCode));
  return className + "::" + methodName + code + message;
}
