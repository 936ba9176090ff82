// The texture shapes' model-file operations: the MQO reader fills an index face
// set texture or a mesh texture, the .x reader the face set of a texture.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/file/D3DXParser.h"
#include "engine/file/MQOParser.h"
#include "engine/image/IFSTexture.h"
#include "engine/image/MeshTexture.h"
#include "engine/shape/D3DXAnimation.h"
#include "engine/shape/IndexFaceSet.h"

namespace {
// The MQO read of an index face set texture; reason gets the reader's
// failure.
template <typename Read>
bool readMQOInto(vemo_IFSTexture& texture, int splitSeams, std::string& reason, Read read) {
  vemo_MQOParser parser;
  parser.setIFSTexture(&texture);
  parser.setSplitSeams(static_cast<uint8_t>(splitSeams != 0));
  if (!read(parser)) {
    reason = parser.getFailure();
    return false;
  }
  if (texture.getConnectMode()) texture.connectNormals();
  return true;
}
}  // namespace

bool vemo_IFSTexture::readMQOFile(const std::string& fileName, const std::string& objectName, int materialFilter,
                                  int splitSeams) {
  return trackFile(fileName, [&](std::string& reason) {
    return readMQOInto(*this, splitSeams, reason, [&](vemo_MQOParser& parser) {
      return parser.readMQOFile(fileName, objectName, materialFilter, 1);
    });
  });
}

bool vemo_IFSTexture::readMQOData(const uint8_t* data, size_t size, const std::string& objectName,
                                  int materialFilter, int splitSeams) {
  return trackFile("memory block", [&](std::string& reason) {
    return readMQOInto(*this, splitSeams, reason, [&](vemo_MQOParser& parser) {
      return parser.readMQOData(reinterpret_cast<const char*>(data), size, objectName, materialFilter, 1);
    });
  });
}

bool vemo_IFSTexture::readD3DXFile(const std::string& fileName, const std::string& objectName, int option) {
  vemo_D3DXParser parser;
  parser.setTarget(faceSet_.get());
  vemo_D3DXAnimation* animation = faceSet_->getOwnAnimation();
  parser.setAnimation(animation);
  if (!trackFile(fileName, vemo_reading(parser, [&] { return parser.ReadData(fileName, objectName, option); })))
    return false;
  texCoord_.clear();
  const std::vector<std::pair<double, double>>& coords = parser.getTextureCoords();
  const int corners = faceSet_->getFaceType() == 2 ? 4 : 3;
  for (int face = 0; face < faceSet_->getFaceCount(); ++face)
    for (int corner = 0; corner < corners; ++corner) {
      const int v = faceSet_->getFaceVertex(face, corner);
      if (v >= 0 && static_cast<size_t>(v) < coords.size())
        setTextureCoord(face, corner, {static_cast<float>(coords[static_cast<size_t>(v)].first),
                                        static_cast<float>(coords[static_cast<size_t>(v)].second)});
    }
  if (animation->getFrameCount() > 0) faceSet_->applyAnimation(-1.0);
  return true;
}

bool vemo_MeshTexture::readMQOFile(const std::string& fileName, const std::string& objectName, int splitSeams) {
  vemo_MQOParser parser;
  parser.setMeshTexture(this);
  parser.setSplitSeams(static_cast<uint8_t>(splitSeams != 0));
  return trackFile(fileName, vemo_reading(parser, [&] { return parser.readMQOFile(fileName, objectName, -1, 1); }));
}
