#pragma once
// Reader of the indexed face sets of VRML 2.0 files: each Shape node gives
// its points, faces and optionally one palette material. A file that fails
// to parse leaves the target as it was (its palette emptied).
#include <cstddef>
#include <string>

#include "engine/file/ParserBase.h"

class vemo_VRMLParser : public vemo_ParserBase {
public:
  ~vemo_VRMLParser() override;

  bool readVRMLFile(const std::string& fileName, bool materialFlag, bool mergeFlag);
  bool readVRMLData(const char* data, size_t size, bool materialFlag, bool mergeFlag);

private:
  bool readVRML(vemo_TextInput& in, bool materialFlag, bool mergeFlag);
};
