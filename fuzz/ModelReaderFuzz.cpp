// One model-file reader on arbitrary bytes, filling a target that checks the
// lists it is handed: every face number must name a vertex of the list
// (SMF and HRC pass the file's numbers through and leave that check to the
// shape).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/file/DXFParser.h"
#include "engine/file/HRCParser.h"
#include "engine/file/OBJParser.h"
#include "engine/file/RDSParser.h"
#include "engine/file/SMFParser.h"
#include "engine/file/SRFParser.h"
#include "engine/file/STLParser.h"
#include "engine/file/VRMLParser.h"
#include "engine/math/Vector.h"
#include "tests/support/ListTarget.h"

namespace {
class CheckingTarget : public ListTarget {
public:
  bool checkNumbers = true;
  bool buildFromFaces(const std::vector<vemo_Vector>& v, const std::vector<std::vector<int>>& faces,
                      const std::vector<int>* ids, int) override {
    if (ids && ids->size() != faces.size()) std::abort();
    for (const std::vector<int>& face : faces)
      for (int n : face)
        if (checkNumbers && (n < 1 || n > static_cast<int>(v.size()))) std::abort();
    return true;
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  [[maybe_unused]] const bool merge = size > 0 && (data[size - 1] & 1);
  CheckingTarget target;
#if defined(FUZZ_STL)
  vemo_STLParser parser;
  parser.setTarget(&target);
  parser.readSTLData(text, size, merge);
#elif defined(FUZZ_SMF)
  target.checkNumbers = false;
  vemo_SMFParser parser;
  parser.setTarget(&target);
  parser.readSMFData(text, size);
#elif defined(FUZZ_DXF)
  vemo_DXFParser parser;
  parser.setTarget(&target);
  parser.readDXFData(text, size, merge);
#elif defined(FUZZ_VRML)
  vemo_VRMLParser parser;
  parser.setTarget(&target);
  parser.readVRMLData(text, size, merge, merge);
#elif defined(FUZZ_HRC)
  target.checkNumbers = false;
  vemo_HRCParser parser;
  parser.setTarget(&target);
  parser.readHRCData(text, size);
#elif defined(FUZZ_RDS)
  vemo_RDSParser parser;
  parser.setTarget(&target);
  parser.readRDSData(text, size, merge);
#elif defined(FUZZ_SRF)
  vemo_SRFParser parser;
  parser.setTarget(&target);
  parser.readSRFData(text, size);
#elif defined(FUZZ_OBJ)
  // MTL files named by the input are looked up where none are.
  // The last byte's next bits split texture coordinate seams and pick the
  // object or group "a".
  vemo_OBJParser parser;
  parser.setTarget(&target);
  parser.setTriangulate(merge);
  const uint8_t last = size > 0 ? data[size - 1] : 0;
  parser.setSplitTexCoords(last & 2);
  parser.setObjectName(last & 4 ? "a" : "");
  parser.readOBJData(text, size, true, "/nonexistent-folder/");
#endif
  return 0;
}
