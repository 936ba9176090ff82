#pragma once
// Reader of RDS files (first line "3DC"): "Posn" vertices and "Pgon" faces.
// A file that fails to parse leaves the target as it was.
#include <cstddef>
#include <string>

#include "engine/file/ParserBase.h"

class vemo_RDSParser : public vemo_ParserBase {
public:
  ~vemo_RDSParser() override;

  bool readRDSFile(const std::string& fileName, bool mergeFlag);
  bool readRDSData(const char* data, size_t size, bool mergeFlag);

private:
  bool readRDS(vemo_TextInput& in, bool mergeFlag);
};
