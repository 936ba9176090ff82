#pragma once
// Reader of SMF files: "#$vertices n" and "#$faces m" give the counts, "v"
// lines the positions and "f" lines the faces. A file numbered from 0 is
// read as numbered from 1. The target is cleared before the file is opened.
#include <cstddef>
#include <string>

#include "engine/file/ParserBase.h"

class vemo_SMFParser : public vemo_ParserBase {
public:
  ~vemo_SMFParser() override;

  bool readSMFFile(const std::string& fileName);
  bool readSMFData(const char* data, size_t size);

private:
  bool readSMF(vemo_TextInput& in);
};
