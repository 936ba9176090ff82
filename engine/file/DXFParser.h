#pragma once
// Reader of the 3DFACE entities of DXF files: three or four corners each.
// A file that fails to parse leaves the target as it was.
#include <cstddef>
#include <string>

#include "engine/file/ParserBase.h"

class vemo_DXFParser : public vemo_ParserBase {
public:
  ~vemo_DXFParser() override;

  bool readDXFFile(const std::string& fileName, bool mergeFlag);
  bool readDXFData(const char* data, size_t size, bool mergeFlag);

private:
  bool recognise(vemo_TextInput& in);
  bool readDXF(vemo_TextInput& in, bool mergeFlag);
};
