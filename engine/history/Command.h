#pragma once
// One entry of the command history: the client's command code, where its
// arguments start in each of the history's pools, and a client mark.
#include <cstdint>

class vemo_Command {
public:
  vemo_Command() = default;
  vemo_Command(int32_t commandID_, uint32_t boolStart_, uint32_t intStart_, uint32_t vecStart_,
               uint32_t doubleStart_, uint32_t strStart_)
      : commandID(commandID_), boolStart(boolStart_), intStart(intStart_), vecStart(vecStart_),
        doubleStart(doubleStart_), strStart(strStart_) {}
  virtual ~vemo_Command() = default;

  int32_t commandID = -1;  // -1 in an empty command
  uint32_t boolStart = 0;
  uint32_t intStart = 0;
  uint32_t vecStart = 0;
  uint32_t doubleStart = 0;
  uint32_t strStart = 0;
  bool mark = false;
};
