#pragma once
// Reader of Softimage HRC files: a vertex list and polygons of vertex nodes.
// A file that fails to parse leaves the target as it was.
#include <cstddef>
#include <string>

#include "engine/file/ParserBase.h"

class vemo_HRCParser : public vemo_ParserBase {
public:
  ~vemo_HRCParser() override;

  bool readHRCFile(const std::string& fileName);
  bool readHRCData(const char* data, size_t size);

private:
  bool readHRC(vemo_TextInput& in);
};
