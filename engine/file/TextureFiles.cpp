// The texture shapes' model-file operations: the MQO reader fills an index face
// set texture or a mesh texture, the .x reader the face set of a texture.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/diag/FileFailure.h"
#include "engine/file/D3DXParser.h"
#include "engine/file/MQOParser.h"
#include "engine/file/OBJOut.h"
#include "engine/file/OBJParser.h"
#include "engine/file/ShapeFaces.h"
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
  // Any nonzero splitSeams turns seam splitting on.
  parser.setSplitSeams(static_cast<uint8_t>(splitSeams != 0));
  if (!read(parser)) {
    reason = parser.getFailure();
    return false;
  }
  // Normals are connected only after a successful read, and only when the texture's connect mode
  // is on.
  if (texture.getConnectMode()) texture.connectNormals();
  return true;
}

// Reads the picture by its name's ending into the texture's own image; the
// reason it failed, empty when it did not.
std::string readPicture(vemo_IFSTexture& texture, const std::string& name) {
  // The ending after the last dot, lowercased, picks the reader; a name without a dot gets an
  // empty ending and the unsupported message.
  const size_t dot = name.find_last_of('.');
  std::string ending = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  bool ok;
  if (ending == "png") ok = texture.readPNG(name.c_str());
  else if (ending == "jpg" || ending == "jpeg") ok = texture.readJPG(name.c_str());
  else if (ending == "bmp") ok = texture.readBMP(name.c_str());
  else return name + ": only PNG, JPEG and BMP pictures are read";
  return ok ? std::string() : texture.getLastFailure();
}

// The seam copies of each vertex: the vertices made from the same file vertex.
std::vector<std::vector<int32_t>> seamGroups(const std::vector<int32_t>& sources) {
  // Groups vertex numbers by the file vertex they came from; sources {5, 7, 5} give groups {{2},
  // {}, {0}}, each vertex listing its copies but not itself.
  std::unordered_map<int32_t, std::vector<int32_t>> bySource;
  for (size_t v = 0; v < sources.size(); ++v) bySource[sources[v]].push_back(static_cast<int32_t>(v));
  std::vector<std::vector<int32_t>> groups(sources.size());
  for (size_t v = 0; v < sources.size(); ++v)
    for (int32_t other : bySource[sources[v]])
      if (other != static_cast<int32_t>(v)) groups[v].push_back(other);
  return groups;
}
}  // namespace

void vemo_IFSTexture::putVertexTexCoords(const std::vector<std::pair<double, double>>& coords) {
  texCoord_.clear();
  // Four corners per face when the face type is 2, three otherwise.
  const int corners = faceSet_->getFaceType() == 2 ? 4 : 3;
  for (int face = 0; face < faceSet_->getFaceCount(); ++face)
    for (int corner = 0; corner < corners; ++corner) {
      const int v = faceSet_->getFaceVertex(face, corner);
      // A corner whose vertex is negative or has no coordinate pair gets no setTextureCoord call.
      if (v >= 0 && static_cast<size_t>(v) < coords.size())
        setTextureCoord(face, corner, {static_cast<float>(coords[static_cast<size_t>(v)].first),
                                        static_cast<float>(coords[static_cast<size_t>(v)].second)});
    }
}

bool vemo_IFSTexture::readOBJFile(const std::string& fileName, const std::string& objectName) {
  vemo_OBJParser parser;
  parser.setTarget(faceSet_.get());
  parser.setObjectName(objectName);
  // Texture coordinates may split a file vertex into several, which getVertexSources later ties
  // back together as seam groups.
  parser.setSplitTexCoords(true);
  return trackFile(fileName, [&](std::string& reason) {
    if (!parser.readOBJFile(fileName, true)) {
      reason = parser.getFailure();
      return false;
    }
    // The file's normals go in before connectNormals, so connecting starts from them.
    vemo_putVertexNormals(*faceSet_, parser.getVertexNormals());
    vertexGroups_ = seamGroups(parser.getVertexSources());
    if (connectMode_) connectNormals();
    const vemo_Dimension* buffer = getBufferSize();
    // A picture named by the file is read only when the texture has no image of positive width
    // yet; an image already set is kept.
    const bool hasImage = buffer != nullptr && buffer->w > 0;
    const std::string pictureFailure = hasImage || parser.getTextureFile().empty()
                                           ? std::string()
                                           : readPicture(*this, parser.getTextureFile());
    if (!pictureFailure.empty()) {
      reason = "its map_Kd picture: " + pictureFailure;
      return false;
    }
    const std::vector<float>& st = parser.getVertexTexCoords();
    // Two floats per vertex; an odd trailing float is dropped.
    std::vector<std::pair<double, double>> coords(st.size() / 2);
    for (size_t v = 0; v < coords.size(); ++v) coords[v] = {st[2 * v], st[2 * v + 1]};
    putVertexTexCoords(coords);
    return true;
  });
}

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
  if (!trackFile(fileName, vemo_withFailureOf(parser, [&] { return parser.ReadData(fileName, objectName, option); })))
    return false;
  putVertexTexCoords(parser.getTextureCoords());
  // The face set is posed only when the file brought animation frames.
  if (animation->getFrameCount() > 0) faceSet_->applyAnimation(-1.0);
  return true;
}

bool vemo_IFSTexture::saveOBJ(const std::string& fileName) {
  vemo_OBJOut writer(faceSet_.get());
  // Coordinates are written only when getCoordScale yields the scales; each s and t is divided by
  // them, so s 0.25 with a scale of 0.5 is written as 0.5.
  double a = 1.0, b = 1.0;
  if (getCoordScale(a, b)) {
    std::vector<float> st;
    st.reserve(2 * texCoord_.size());
    for (const vemo_TexCoord& c : texCoord_) st.insert(st.end(), {static_cast<float>(c.s / a), static_cast<float>(c.t / b)});
    writer.setTexCoords(std::move(st));
  }
  // Each vertex maps to the lowest number among itself and its seam copies, so copies share one
  // written position: groups {{2}, {}, {0}} give {0, 1, 0}.
  std::vector<int32_t> first(vertexGroups_.size());
  for (size_t v = 0; v < first.size(); ++v) {
    first[v] = static_cast<int32_t>(v);
    for (int32_t other : vertexGroups_[v]) first[v] = std::min(first[v], other);
  }
  writer.setSharedPositions(std::move(first));
  return trackFile(fileName, vemo_withFailureOf(writer, [&] { return writer.writeOBJFile(fileName); }));
}

bool vemo_MeshTexture::readMQOFile(const std::string& fileName, const std::string& objectName, int splitSeams) {
  vemo_MQOParser parser;
  parser.setMeshTexture(this);
  // Any nonzero splitSeams turns seam splitting on; the material filter is -1 here.
  parser.setSplitSeams(static_cast<uint8_t>(splitSeams != 0));
  return trackFile(fileName, vemo_withFailureOf(parser, [&] { return parser.readMQOFile(fileName, objectName, -1, 1); }));
}
