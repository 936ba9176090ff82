// The MQO reader on arbitrary bytes, filling a real shape chosen by the last
// byte: a face set, a half-edge solid, an index face set texture or a mesh
// texture. After a successful read every face must name a vertex of the list
// the reader handed over.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/file/MQOParser.h"
#include "engine/image/IFSTexture.h"
#include "engine/image/Image.h"
#include "engine/image/MeshTexture.h"
#include "engine/shape/IndexFaceSet.h"
#include "engine/solid/Solid.h"

namespace {
void checkLists(const vemo_MQOParser& parser) {
  const int count = static_cast<int>(parser.getVertices().size());
  if (parser.getCornerCoords().size() != 3 * parser.getFaceCount()) std::abort();
  if (parser.getFaceCorners().size() != 3 * parser.getFaceCount()) std::abort();
  for (int32_t n : parser.getFaceCorners())
    if (n < 1 || n > count) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  const uint8_t options = size > 0 ? data[size - 1] : 0;
  const int filter = (options & 8) ? (options >> 4) % 3 : -1;
  vemo_MQOParser parser;
  parser.setSplitSeams(options & 4 ? 1 : 0);
  parser.setMaterialFlag(options & 4 ? 0 : 1);
  vemo_IndexFaceSet faceSet;
  vemo_Solid solid;
  vemo_Image image(64, 64);
  vemo_IFSTexture ifsTexture(&image);
  vemo_MeshTexture meshTexture;
  switch (options & 3) {
    case 0: parser.setTarget(&faceSet); break;
    case 1: parser.setTarget(&solid); break;
    case 2: parser.setIFSTexture(&ifsTexture); break;
    default: parser.setMeshTexture(&meshTexture); break;
  }
  if (parser.readMQOData(text, size, "obj1", filter, 1)) checkLists(parser);
  if ((options & 3) == 2) ifsTexture.connectNormals();
  return 0;
}
