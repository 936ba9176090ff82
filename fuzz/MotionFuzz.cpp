// The motion readers on arbitrary bytes. After a BVH read every frame must be
// showable and every joint's key tracks makeable; after a .x read the face
// numbers must name vertices and every skin influence a frame, and posing and
// skinning at a few times must stay inside the arrays.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/file/BVHMotion.h"
#include "engine/file/D3DXParser.h"
#include "engine/math/Vector.h"
#include "engine/shape/D3DXAnimation.h"
#include "tests/support/ListTarget.h"

namespace {
class CheckingTarget : public ListTarget {
public:
  size_t vertexCount = 0;
  bool buildFromFaces(const std::vector<vemo_Vector>& v, const std::vector<std::vector<int>>& faces,
                      const std::vector<int>*, int) override {
    for (const std::vector<int>& face : faces) {
      if (face.size() != faces.front().size()) std::abort();
      for (int n : face)
        if (n < 1 || n > static_cast<int>(v.size())) std::abort();
    }
    vertexCount = v.size();
    return !faces.empty();
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
#if defined(FUZZ_BVH)
  vemo_BVHMotion motion;
  if (!motion.readBVHData(text, size)) return 0;
  for (int f = -1; f <= motion.getFrameCount(); ++f) motion.setFrame(f);
  motion.nextFrame();
  motion.setTime(size * 0.01);
  for (int j = 0; j < motion.getJointCount(); ++j) motion.makeFrameAnimation(j);
#elif defined(FUZZ_D3DX)
  CheckingTarget target;
  vemo_D3DXAnimation animation;
  vemo_D3DXParser parser;
  parser.setTarget(&target);
  parser.setAnimation(&animation);
  const int option = size > 0 ? static_cast<int>(data[size - 1] % 3) - 1 : -1;
  if (!parser.readD3DXData(text, size, "", option)) return 0;
  for (double t : {-1.0, 0.0, 0.5, 1e9}) {
    animation.setTime(t);
    for (size_t v = 0; v < target.vertexCount; ++v) {
      for (const vemo_D3DXSkinMap& influence : animation.getInfluences(static_cast<int>(v)))
        if (!animation.getFrame(influence.frame)) std::abort();
      animation.getAnimatedPosition(static_cast<int>(v), vemo_Vector(1.0, 2.0, 3.0));
    }
  }
#endif
  return 0;
}
