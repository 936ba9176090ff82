#pragma once
// Reader of ASCII STL files: every "outer loop" … "endloop" becomes one face.
// The target is cleared before the file is opened, so a failed read leaves
// it empty.
#include <cstddef>
#include <string>

#include "engine/file/ParserBase.h"

class vemo_STLParser : public vemo_ParserBase {
public:
  ~vemo_STLParser() override;

  bool readSTLFile(const std::string& fileName, bool mergeFlag);
  bool readSTLData(const char* data, size_t size, bool mergeFlag);

private:
  bool readSTL(vemo_TextInput& in, bool mergeFlag);
};
