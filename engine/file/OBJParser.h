#pragma once
// Reader of Wavefront OBJ files: vertices (v), texture coordinates (vt),
// normals (vn) and faces (f) of any number of corners in all four corner
// forms, with negative indices counted back from the last element read;
// every object and group (o, g), or the one named; materials (usemtl) become
// palette materials from the MTL files that mtllib names (Kd, Ka, Ks, Ke, Ns,
// d or Tr, and map_Kd as a picture's name), looked up relative to the OBJ
// file's folder. The file's normals are given per built vertex (the
// normalised sum of the normals its corners name), and with texture
// coordinates split on, each pair of vertex and texture coordinate becomes a
// vertex of its own. Lines and points (l, p) are skipped; free-form geometry
// is refused by name, as is a file without faces. The file is streamed line
// by line; a refusal names the line ("line 12: face names vertex 40 of 37")
// and leaves the target as it was; only a build the shape refuses empties it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/file/ParserBase.h"
#include "engine/shape/Material.h"
#include "engine/shape/ParserData.h"

class vemo_OBJParser : public vemo_ParserBase {
public:
  ~vemo_OBJParser() override;

  // Polygons become triangles (ear clipping in the polygon's plane), as a
  // face set needs; a file of quadrilaterals only keeps them. Off, every
  // polygon stays one face (a solid's loop).
  void setTriangulate(bool flag) { triangulate_ = flag; }
  // Only the faces read while the last o or one of the last g names was
  // this; the vertices no kept face uses are dropped. Empty: every face.
  void setObjectName(const std::string& name) { objectName_ = name; }
  // A vertex met with different texture coordinates becomes one vertex per
  // coordinate (a seam), as a shape with one coordinate per vertex needs.
  void setSplitTexCoords(bool flag) { splitTexCoords_ = flag; }

  // materialFlag: faces are drawn with their own materials (material mode 2)
  // when the file names any, otherwise the shape with one (mode 1).
  bool readOBJFile(const std::string& fileName, bool materialFlag);
  // A memory block; mtllib files are looked up in folder.
  bool readOBJData(const char* data, size_t size, bool materialFlag, const std::string& folder = "");

  // After a read, per built vertex (numbered as the shape numbers them from
  // 0): the sum of the unit normals its corners name, x y z, zero when they
  // name none; empty when no corner names one. vemo_putVertexNormals makes
  // them unit length as it gives them to the shape.
  const std::vector<float>& getVertexNormals() const { return vertexNormals_; }
  // With texture coordinates split: per built vertex its s and t (0, 0 when
  // its corners name none), and the file's vertex (1-based) it copies.
  const std::vector<float>& getVertexTexCoords() const { return vertexTexCoords_; }
  const std::vector<int32_t>& getVertexSources() const { return vertexSources_; }
  // The picture (map_Kd, with the MTL file's folder) of the first material
  // the kept faces use that names one; empty when none does.
  const std::string& getTextureFile() const { return textureFile_; }

private:
  struct NamedMaterial {
    std::string name;
    vemo_Material material;
    std::string picture;
  };

  bool readOBJ(vemo_TextInput& in, bool materialFlag);
  bool handleLine(vemo_TextInput& in, std::string_view line);
  bool readVertex(vemo_TextInput& in, std::string_view rest);
  bool readFace(vemo_TextInput& in, std::string_view rest);
  void useMaterial(std::string_view name);
  void readMaterialLibrary(std::string_view names);
  bool readMaterialFile(const std::string& path);
  void handleName(std::string_view word, std::string_view names);
  std::string missingObject() const;
  bool build(bool materialFlag);
  void renumber();
  void gatherNormals();

  bool triangulate_ = true;
  std::string folder_;
  vemo_FaceList faces_;
  std::vector<float> texCoords_;  // s, t per vt
  std::vector<float> normals_;    // x, y, z per vn
  // Per corner, the 1-based vt and vn it names, 0 for none; filled only
  // from the first corner that names one (the rest count as 0).
  std::vector<int32_t> cornerTexCoord_;
  std::vector<int32_t> cornerNormal_;
  std::string objectName_;
  bool splitTexCoords_ = false;
  bool selected_ = true;
  bool objectMatches_ = false;
  bool groupMatches_ = false;
  bool nameMatched_ = false;
  std::vector<std::string> names_;  // every o and g name once, for a refusal
  std::unordered_set<std::string> knownNames_;
  std::vector<float> vertexNormals_;
  std::vector<float> vertexTexCoords_;
  std::vector<int32_t> vertexSources_;
  std::string textureFile_;
  // Per face, the number of its usemtl name in usedNames_ (-1 before any).
  std::vector<int32_t> faceMaterial_;
  std::vector<std::string> usedNames_;
  int32_t currentMaterial_ = -1;
  std::vector<NamedMaterial> library_;
  size_t skippedElements_ = 0;
};
