// The PLY reader on arbitrary bytes, both ways: into a target that checks the
// face lists (every number names a vertex; with triangulation every face has
// the size of the first, three or four), and into a point set whose every
// colour must be a palette entry.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/file/PLYParser.h"
#include "engine/math/Vector.h"
#include "engine/shape/Point.h"
#include "tests/support/ListTarget.h"

namespace {
class CheckingTarget : public ListTarget {
public:
  bool uniform = false;
  bool buildFromFaces(const std::vector<vemo_Vector>& v, const std::vector<std::vector<int>>& faces,
                      const std::vector<int>*, int) override {
    if (faces.empty()) std::abort();
    const size_t size = faces.front().size();
    if (uniform && size != 3 && size != 4) std::abort();
    for (const std::vector<int>& face : faces) {
      if (face.size() < 3 || (uniform && face.size() != size)) std::abort();
      for (int n : face)
        if (n < 1 || n > static_cast<int>(v.size())) std::abort();
    }
    return true;
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  CheckingTarget target;
  target.uniform = size > 0 && (data[size - 1] & 1);
  vemo_PLYParser parser;
  parser.setTarget(&target);
  parser.setTriangulate(target.uniform);
  parser.readPLYData(bytes, size);
  vemo_Point points;
  if (parser.readPLYPointData(bytes, size, points))
    for (int id = 0; id <= points.getMaxPointID(); ++id)
      if (points.getPointColorID(id) >= points.getPaletteSize()) std::abort();
  return 0;
}
