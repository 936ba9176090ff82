#pragma once
// A list of independent textured triangles: triangle i has its corners at
// 3i, 3i + 1 and 3i + 2 of the position and coordinate arrays. Setters that
// name a triangle beyond the count grow the mesh to it. Reports bad triangle
// and corner ids, array lengths and coordinates outside the image.
#include <string>
#include <vector>

#include "engine/image/Texture.h"
#include "engine/math/Vector.h"

class vemo_IndexFaceSet;

class vemo_MeshTexture : public vemo_Texture {
public:
  explicit vemo_MeshTexture(vemo_Image* image = nullptr);
  ~vemo_MeshTexture() override;

  void initTexture() override;

  bool setTriNum(int n);
  int getTriNum() const { return triNum_; }

  bool setVertexPos(int tri, int v, double x, double y, double z);
  bool setVertexPos(int tri, int v, const vemo_Vector& p);
  bool setTriPos(int tri, const std::vector<vemo_Vector>& corners);
  bool setTriPos(int tri, const vemo_Vector* corners);
  bool setTextureCoord(int tri, int v, double s, double t);
  bool setTextureCoord(int tri, int v, const vemo_TexCoord& coord);
  bool setTriTextureCoord(int tri, const std::vector<vemo_TexCoord>& coords);
  bool setTriTextureCoord(int tri, const vemo_TexCoord* coords);
  vemo_Vector getVertexPos(int tri, int v) const;
  vemo_TexCoord getTextureCoord(int tri, int v) const;

  // 3 x triangle count entries each.
  const std::vector<vemo_Vector>& getPositions() const { return pos_; }
  bool extendBounds(vemo_Box& box) const override;
  const std::vector<vemo_TexCoord>& getTexCoords() const { return texCoord_; }

  // One face per triangle; the triangles share no vertices.
  void putIndexFaceSet(vemo_IndexFaceSet* faceSet) const;

  // The named object of an MQO document as triangles with their coordinates;
  // splitSeams only changes how many vertices the reader makes on the way.
  bool readMQOFile(const std::string& fileName, const std::string& objectName, int splitSeams);

private:
  bool validCorner(int tri, int v) const { return tri >= 0 && tri < triNum_ && v >= 0 && v <= 2; }
  void growTo(int tri);

  int32_t triNum_;
  std::vector<vemo_Vector> pos_;
  std::vector<vemo_TexCoord> texCoord_;
};
