#pragma once
// Reader of SRF surface files: "V" vertex lines, then faces from "F" to "E".
// The target is cleared before the file is opened, so a failed read leaves
// it empty.
#include <cstddef>
#include <string>

#include "engine/file/ParserBase.h"

class vemo_SRFParser : public vemo_ParserBase {
public:
  ~vemo_SRFParser() override;

  bool readSRFFile(const std::string& fileName);
  bool readSRFData(const char* data, size_t size);

private:
  bool readSRF(vemo_TextInput& in);
};
