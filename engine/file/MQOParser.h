#pragma once
// Reader of one named object of a Metasequoia document (MQO text), with the
// document's materials and the faces' texture coordinates. It fills a polygon
// shape, an index face set texture (face set, per-corner coordinates, vertex
// groups of the seam copies) or a mesh texture. Faces become triangles with
// 1-based vertex numbers. A failure while reading leaves the target as it
// was; a failed build leaves what the shape's build did. Nothing is reported
// to the error queue; getFailure tells why a read failed.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/file/ParserBase.h"
#include "engine/image/Texture.h"
#include "engine/math/Vector.h"
#include "engine/scene/Tree.h"
#include "engine/shape/Material.h"

class vemo_IFSTexture;
class vemo_MeshTexture;

// The payload of a chunk node: its name and its argument without quotes.
class _vemo_MQOPropertyList : public vemo_TreeBaseObject {
public:
  _vemo_MQOPropertyList(std::string chunkName, std::string chunkArgument)
      : name(std::move(chunkName)), argument(std::move(chunkArgument)) {}
  ~_vemo_MQOPropertyList() override;

  std::string name;
  std::string argument;
};

class vemo_MQOParser : public vemo_ParserBase {
public:
  vemo_MQOParser();
  ~vemo_MQOParser() override;

  void setMeshTexture(vemo_MeshTexture* mesh);
  void setIFSTexture(vemo_IFSTexture* texture);
  void setSplitSeams(uint8_t split) { splitSeams = split; }
  void setMaterialFlag(uint8_t flag) { materialFlag = flag; }

  // materialFilter -1 keeps every face, otherwise only the faces of that
  // material number; buildFlag goes to the shape's buildFromFaces.
  bool readMQOFile(const std::string& fileName, const std::string& objectName, int materialFilter, int buildFlag);
  // The text ends at its first NUL or after size bytes, whichever comes first.
  bool readMQOData(const char* text, size_t size, const std::string& objectName, int materialFilter,
                   int buildFlag);
  bool readMQOData(const char* text, const std::string& objectName, int materialFilter, int buildFlag);

  // What the last read collected.
  const std::vector<vemo_Vector>& getVertices() const { return vertices; }
  // Every face is a triangle: face f holds the 1-based vertex numbers
  // getFaceCorners()[3f .. 3f + 2] and, when faceHasCoords(f), the texture
  // coordinates getCornerCoords()[3f .. 3f + 2].
  size_t getFaceCount() const { return faceMaterials.size(); }
  const std::vector<int32_t>& getFaceCorners() const { return faceCorners; }
  const std::vector<vemo_TexCoord>& getCornerCoords() const { return cornerCoords; }
  bool faceHasCoords(size_t face) const { return faceHasCoords_[face] != 0; }
  const std::vector<vemo_Material>& getMaterials() const { return mqoMaterials; }
  const std::vector<int>& getFaceMaterials() const { return faceMaterials; }
  const vemo_Tree& getChunkTree() const { return chunkTree; }

private:
  // Hands out the next line and its number in the text.
  using LineSource = std::function<bool(std::string_view&, long&)>;

  bool readMQO(const LineSource& next, const std::string& objectName, int materialFilter, int buildFlag);
  void reset();
  bool walkLine(std::string_view line, const std::string& objectName, int materialFilter);
  bool openChunk(std::string_view head, const std::string& objectName);
  bool closeChunk();
  bool readFaceLine(std::string_view line, int materialFilter);
  bool readMaterialLine(std::string_view line);
  bool checkFaces();
  void dropUnusedVertices();
  void splitSeamVertices(std::vector<std::vector<int32_t>>& groups);
  bool buildTarget(int buildFlag);
  void fillMeshTexture();
  void fillIFSTexture(std::vector<std::vector<int32_t>>& groups);
  bool failAt(const std::string& reason);

  vemo_MeshTexture* meshTexture = nullptr;
  vemo_IFSTexture* ifsTexture = nullptr;
  vemo_Tree chunkTree;
  std::vector<vemo_Vector> fileVertices;
  std::vector<vemo_Vector> vertices;
  std::vector<int32_t> faceCorners;
  std::vector<vemo_TexCoord> cornerCoords;
  std::vector<uint8_t> faceHasCoords_;
  std::vector<vemo_Material> mqoMaterials;
  std::vector<int> faceMaterials;
  uint8_t splitSeams = 1;
  uint8_t materialFlag = 0;

  // Walk state.
  vemo_TreeData* current_ = nullptr;
  bool inObject_ = false;
  bool inVertex_ = false;
  bool inFace_ = false;
  bool inMaterial_ = false;
  long declaredVertices_ = -1;
  size_t vertexChunkStart_ = 0;
  long lineNumber_ = 0;
};
