#pragma once
// Reader of DirectX .x files in text form: the first Mesh (or the one of a
// requested object name) fills a polygon shape, and the frame hierarchy, the
// skin weights and the first animation keys that name each frame fill a skin
// animation. Binary and compressed files are refused. Failures go to the
// error queue in code-only form under vemo_D3DXParser :: ReadData (and the
// shape parser's own codes); getFailure tells the reason in words.
//
// The file stores matrices for row vectors (translation in the last row) and
// its rotation keys in that sense; both are turned into this engine's
// column-vector form on reading. Texture coordinates count v downwards from
// the image's top; they are handed out with t = 1 - v.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/file/ParserBase.h"
#include "engine/math/GeneralMatrix.h"
#include "engine/math/Vector.h"
#include "engine/scene/Tree.h"
#include "engine/shape/ParserData.h"

class vemo_D3DXAnimation;
class vemo_D3DXFrameAnimation;
class vemo_D3DXSkinData;

// The payload of a chunk node of the reader's chunk tree: the chunk's template
// and object names, for a Frame the matrix of its FrameTransformMatrix
// (identity without one), and the flag, set on the Mesh chunk that was read.
class vemo_D3DXPropertyList : public vemo_TreeBaseObject {
public:
  vemo_D3DXPropertyList(std::string templateName, std::string objectName)
      : templateName(std::move(templateName)), objectName(std::move(objectName)) {}
  ~vemo_D3DXPropertyList() override;

  vemo_GeneralMatrix matrix;
  std::string templateName;
  std::string objectName;
  bool flag = false;
};

// The mesh block of a .x file and the blocks read into it.
class vemo_D3DXShapeParser {
public:
  vemo_D3DXShapeParser();
  ~vemo_D3DXShapeParser();

  // "count; x; y; z;, ... count; n; i, j, k;, ..." with 3 or 4 corners a face.
  bool ReadMeshData(std::string_view data);
  // The enclosing chunk's frame becomes the mesh's frame; false (and
  // reported) for a mesh outside every chunk.
  bool SetFrameMatrix(bool enclosed, int frame);
  bool readTextureCoords(std::string_view data);
  bool readMaterialList(std::string_view data);
  // With option >= 0 and a material number on every face, keeps the faces of
  // that material and the vertices they use, renumbered; the old-to-new
  // vertex map (-1 for a dropped vertex) goes to vertexMap. Faces of mixed
  // sizes are split into triangles.
  void prepare(int option, std::vector<int>& vertexMap);
  // The lists through the message output.
  void print() const;

  // The vertices and the faces (1-based vertex numbers) in flat lists.
  vemo_FaceList mesh;
  std::vector<std::pair<double, double>> texCoords;
  std::vector<int> faceMaterials;
  int frame = -1;

private:
  void keepMaterial(int option, std::vector<int>& vertexMap);
  void splitIntoTriangles();
};

class vemo_D3DXParser : public vemo_ParserBase {
public:
  vemo_D3DXParser();
  ~vemo_D3DXParser() override;

  // The animation to fill (cleared first); none leaves the motion unread.
  void setAnimation(vemo_D3DXAnimation* animation) { animation_ = animation; }

  bool ReadData(const std::string& fileName, const std::string& objectName, int option);
  bool readD3DXData(const char* data, size_t size, const std::string& objectName, int option);

  // After a successful read: one (s, t) per vertex that the file gave one,
  // in the numbering of the built shape.
  const std::vector<std::pair<double, double>>& getTextureCoords() const { return shape_.texCoords; }
  const vemo_D3DXShapeParser& getShapeParser() const { return shape_; }
  // Every chunk of the last read below the root "_D3DXParser_root", named by
  // its template, with a vemo_D3DXPropertyList payload.
  const vemo_Tree& getChunkTree() const { return chunkTree_; }

private:
  struct Chunk {
    std::string templateName;
    std::string objectName;
    std::string data;
    int frame = -1;
    bool done = false;
  };
  struct FrameRecord {
    std::string name;
    int parent;
    vemo_GeneralMatrix transform;
  };
  struct AnimationRecord {
    std::string frameName;
    std::unique_ptr<vemo_D3DXFrameAnimation> animation;
  };

  bool read(vemo_TextInput& in, const std::string& objectName, int option);
  bool readHeader(vemo_TextInput& in);
  bool handleLine(std::string_view line, const std::string& objectName);
  bool openChunk(std::string_view header, const std::string& objectName);
  bool closeChunk();
  bool finishChunk(size_t index);
  bool isMeshSelected(const Chunk& chunk, const std::string& objectName) const;
  bool insideMesh() const;
  static vemo_D3DXPropertyList* chunkProperties(vemo_TreeData* node);
  int enclosingFrame() const;
  bool readSkinWeights(std::string_view data);
  bool readAnimationKey(std::string_view data);
  bool build(int option);
  void fillAnimation(const std::vector<int>& vertexMap);
  bool refuse(int code, const std::string& reason);

  vemo_D3DXShapeParser shape_;
  vemo_Tree chunkTree_;
  vemo_TreeData* currentChunk_ = nullptr;
  vemo_D3DXAnimation* animation_ = nullptr;
  std::vector<Chunk> chunks_;  // the open chunks, outermost first
  std::vector<FrameRecord> frames_;
  std::vector<std::unique_ptr<vemo_D3DXSkinData>> skins_;
  std::vector<AnimationRecord> animations_;
  int animationSetDepth_ = -1;
  bool meshRead_ = false;
  size_t meshDepth_ = 0;  // the open Mesh chunk's place in chunks_
};
