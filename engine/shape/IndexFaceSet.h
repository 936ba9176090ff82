#pragma once
// The engine's polygon mesh: all triangles or all quadrilaterals, each face a
// list of vertex indices. Positions and normals are packed float triples and
// indices packed 32-bit integers so the drawers hand them to OpenGL as they
// are. Normals are computed on demand and, after vertices move, only around
// the moved vertices. Builds that are rejected return false and keep the
// earlier content; nothing is reported to the error queue.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/shape/Palette.h"
#include "engine/shape/ParserData.h"

class vemo_D3DXAnimation;

enum : int32_t {
  FACE_TYPE_NONE = 0,
  FACE_TYPE_TRIANGLE = 1,
  FACE_TYPE_QUAD = 2,
};

class vemo_IndexFaceSet : public vemo_ParserData {
public:
  vemo_IndexFaceSet();
  ~vemo_IndexFaceSet() override;
  vemo_IndexFaceSet(const vemo_IndexFaceSet&) = delete;
  vemo_IndexFaceSet& operator=(const vemo_IndexFaceSet&) = delete;

  // Counts and geometry.
  int getVertexCount() const { return vertexCount_ < 0 ? 0 : vertexCount_; }
  int getFaceCount() const { return faceCount_ < 0 ? 0 : faceCount_; }
  int getFaceType() const { return faceType_; }
  int getCornerCount() const;
  vemo_Vector getVertexPosition(int vertex) const;
  bool extendBounds(vemo_Box& box) const override;
  int getFaceVertex(int face, int corner) const;
  std::vector<int> getFaceVertices(int face) const;
  bool moveVertex(int vertex, const vemo_Vector& p, int order = 0);
  bool moveVertex(int vertex, double x, double y, double z, int order = 0);
  bool moveVertex(int vertex, const double p[3], int order = 0);

  // Stored normals at index (face or vertex) - order; no recomputation.
  vemo_Vector getFaceNormal(int face, int order = 0) const;
  bool setFaceNormal(int face, const vemo_Vector& n, int order = 0);
  vemo_Vector getVertexNormal(int vertex, int order = 0) const;
  bool setVertexNormal(int vertex, const vemo_Vector& n, int order = 0);

  bool setFaceMaterialID(int face, int id);
  int getFaceMaterialID(int face) const;
  bool isFaceMaterialUsed() const { return faceMaterialUsed_; }

  // Raw arrays for the drawers: 3 floats per vertex or face normal, corner
  // count ints per face, 2 ints per edge. Null while empty.
  const float* getPositionArray() const { return pos_.empty() ? nullptr : pos_.data(); }
  const float* getVertexNormalArray() const { return vertexNormal_.empty() ? nullptr : vertexNormal_.data(); }
  const float* getFaceNormalArray() const { return faceNormal_.empty() ? nullptr : faceNormal_.data(); }
  const int32_t* getFaceIndexArray() const { return faceIndex_.empty() ? nullptr : faceIndex_.data(); }
  const int32_t* getEdgeIndexArray() const { return edgeIndex_.empty() ? nullptr : edgeIndex_.data(); }
  int getEdgeIndexCount() const { return static_cast<int>(edgeIndex_.size()); }
  const int32_t* getFaceMaterialIDArray() const { return faceMaterialID_.empty() ? nullptr : faceMaterialID_.data(); }

  // Building. Faces hold 1-based indices; the flag is not used here.
  bool buildFromFaces(const std::vector<vemo_Vector>& vertices, const std::vector<std::vector<int>>& faces,
                      const std::vector<int>* materialIDs, int flag) override;
  bool buildFromFaceList(const vemo_FaceList& list, const std::vector<int>* materialIDs, int flag) override;
  // Takes the corner array over as the positions.
  bool buildFromTriangles(std::vector<float>& corners, int flag) override;
  bool keepsFloatPositions() const override { return true; }
  bool buildFromArrays(int faceCount, int vertsPerFace, const int* indices, int vertexCount,
                       const vemo_Vector* positions, int order);
  // Copies the source's content and borrows its skin animation.
  void cloneShape(vemo_IndexFaceSet* source);
  bool isClone() const { return cloneFlag_; }
  vemo_IndexFaceSet* getCloneSource() const { return cloneSource_; }
  const std::vector<vemo_IndexFaceSet*>& getClones() const { return clones_; }

  // Changes whenever positions, vertex normals or faces change; process-wide
  // unique, so a drawer's copy of the geometry can tell whether it is current.
  uint64_t getGeometryVersion() const { return geometryVersion_; }

  // Normals.
  void updateFaceNormals();
  void updateVertexNormals();
  void updateNormals();
  // Faces whose normal was computed since the face set was built; lets tests
  // and benchmarks see how much an update did.
  uint64_t getFaceNormalComputations() const { return faceNormalComputations_; }

  // Generators: every face counter-clockwise seen from outside.
  void buildBlock(double x, double y, double z);
  void buildCircle(int div, double radius);
  void buildSphere(int div, double radius);
  void buildPrism(int div, double topRadius, double bottomRadius, double height);
  void buildCone(int div, double radius, double height);
  void redivideCircle(int div);
  void redivideSphere(int div);
  void redividePrism(int div);
  void redivideCone(int div);
  void resizeBlock(double x, double y, double z);
  void resizeBlock(double length, int axis);
  void scaleBlock(double factor, int axis);
  void scaleBlock(double fx, double fy, double fz);
  void scaleBlock(double factor);
  void resizeCircle(double radius);
  void scaleCircle(double factor);
  void resizeSphere(double radius);
  void scaleSphere(double factor);
  void resizePrismTop(double radius);
  void resizePrismBottom(double radius);
  void resizePrismHeight(double height);
  void resizeCone(double radius);
  void resizeConeHeight(double height);

  // Skin animation.
  vemo_D3DXAnimation* getAnimation();
  // The face set's own animation, made when it has none or borrows its
  // source's as a clone (the clone then stops being one).
  vemo_D3DXAnimation* getOwnAnimation();
  bool hasAnimation() const { return animation_ != nullptr; }
  void applyAnimation(double time);

  // Polygon-model files: loadSTL, saveDXF and the others shared with the
  // solid are vemo_ParserData's. The face set has no topology of its own to
  // clear.
  void clearData() override;
  // A text .x file's mesh (of the named object, any when empty; option >= 0
  // keeps the faces of that material) and its skin animation.
  bool loadD3DX(std::string fileName, std::string objectName, int option);
  // MQO text in memory, ending at its first NUL or after size bytes.
  bool loadMQOData(const char* text, size_t size, std::string objectName, int materialFilter, int buildFlag,
                   int splitSeams, int materialFlag);
  bool saveMQO(std::string fileName);

private:
  // The positions start as zeros, or are taken over from positions when given.
  bool allocate(int faceCount, int vertsPerFace, int vertexCount, std::vector<float>* positions = nullptr);
  // Edges, normals and material IDs of a face list just placed.
  void finishFaceBuild(const std::vector<int>* materialIDs);
  void buildEdgeList();
  // Every vertex is the corner of its own number and of no other (an STL
  // read without merging): edges and vertex normals follow without tables.
  bool cornersUnshared() const;
  void buildUnsharedEdgeList();
  void computeUnsharedVertexNormals();
  void computeUnsharedTriangleNormals();
  void buildVertexFaces();
  void computeFaceNormal(int face);
  void computeVertexNormal(int vertex);
  void computeAllFaceNormals();
  void computeAllVertexNormals();
  void storePosition(int index, double x, double y, double z);
  void markGeometryChanged();
  bool isBlock() const { return vertexCount_ == 8 && faceCount_ == 6; }
  void placeBlock(double x, double y, double z);
  vemo_Vector blockLengths() const;
  int prismDivisions() const { return vertexCount_ / 2 - 1; }
  // Drops this face set's hold on animations and clone links, as at destruction.
  void releaseAnimationLinks();
  void forgetSource();
  void clearCloneAnimations();

  vemo_Palette palette_;
  std::vector<float> pos_;
  std::vector<float> restPos_;
  std::vector<float> vertexNormal_;
  std::vector<float> faceNormal_;
  std::vector<int32_t> faceIndex_;
  std::vector<int32_t> edgeIndex_;
  // Faces around each vertex: those of vertex v are
  // vertexFaceList_[vertexFaceStart_[v] .. vertexFaceStart_[v + 1]).
  std::vector<int32_t> vertexFaceStart_;
  std::vector<int32_t> vertexFaceList_;
  bool modifyFlag_ = true;
  std::vector<uint8_t> vertexNormalFlag_;
  // Vertices whose flag is set, so an update visits only those.
  std::vector<int32_t> pendingVertices_;
  // A face may still be recomputed in the current pass; set between passes.
  std::vector<uint8_t> faceNormalFlag_;
  std::vector<int32_t> movedVertices_;
  std::vector<uint8_t> movedMark_;
  std::vector<int32_t> faceMaterialID_;
  bool faceMaterialUsed_ = false;
  vemo_D3DXAnimation* animation_ = nullptr;
  bool ownsAnimation_ = false;
  int32_t vertexCount_ = -1;
  int32_t faceCount_ = -1;
  int32_t faceType_ = FACE_TYPE_NONE;
  bool cloneFlag_ = false;
  vemo_IndexFaceSet* cloneSource_ = nullptr;
  std::vector<vemo_IndexFaceSet*> clones_;
  uint64_t faceNormalComputations_ = 0;
  uint64_t geometryVersion_ = 0;
};
