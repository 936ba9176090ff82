#pragma once
// Reader of STL files, ASCII and binary: every "outer loop" … "endloop" of
// an ASCII file and every 50-byte facet record of a binary one becomes one
// face. A file is binary when its size is exactly what the facet count after
// the 80-byte header promises, whatever the header holds (many begin with
// "solid"). The target is cleared before the file is opened, so a failed read
// leaves it empty.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/file/ParserBase.h"

struct vemo_FaceList;

class vemo_STLParser : public vemo_ParserBase {
public:
  ~vemo_STLParser() override;

  bool readSTLFile(const std::string& fileName, bool mergeFlag);
  bool readSTLData(const char* data, size_t size, bool mergeFlag);

private:
  bool readSTL(vemo_TextInput& in, bool mergeFlag);
  bool readASCII(vemo_TextInput& in, bool mergeFlag);
  bool readBinary(vemo_TextInput& in, uint32_t facets, bool mergeFlag);
  bool readBinaryMerged(vemo_TextInput& in, uint32_t facets);
  // Unmerged corners kept as floats, built as triangles when every loop has
  // three, otherwise as a face list.
  bool buildFloatCorners(std::vector<float>& corners, vemo_FaceList& list);
};
