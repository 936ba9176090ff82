#pragma once
// The interface through which the model-file readers and writers fill and
// dump a polygon shape; the index face set and the half-edge solid implement
// the builds. The file operations are written once for every shape, beside
// the readers and writers in engine/file; a target that is no face set or
// solid can still override them.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/diag/FileFailure.h"
#include "engine/shape/Shape.h"

class vemo_ParserBase;
class vemo_Vector;

// A reader's faces in flat arrays, so a file of millions of faces costs a few
// allocations: vertex k (1-based) sits at positions[3k - 3 .. 3k - 1], and the
// corners of face f are corners[faceStart[f] .. faceStart[f + 1]), each a
// 1-based vertex number. faceStart begins with 0.
struct vemo_FaceList {
  std::vector<double> positions;
  std::vector<int32_t> corners;
  std::vector<int32_t> faceStart{0};

  size_t vertexCount() const { return positions.size() / 3; }
  size_t faceCount() const { return faceStart.size() - 1; }
  // Every corner its own vertex: the positions from xyz (three floats per
  // corner), the corners 1, 2, 3 and so on; faceStart is left as it is.
  void setUnsharedCorners(const std::vector<float>& xyz);
};

class vemo_ParserData : public vemo_Shape {
public:
  explicit vemo_ParserData(int32_t objectType = OBJ_SHAPE) : vemo_Shape(objectType) {}
  ~vemo_ParserData() override;

  // Faces hold 1-based vertex indices; materialIDs may be null.
  virtual bool buildFromFaces(const std::vector<vemo_Vector>& vertices,
                              const std::vector<std::vector<int>>& faces,
                              const std::vector<int>* materialIDs, int flag) = 0;
  // The same build from flat lists; unless a shape builds from them in bulk,
  // they are turned into the per-face lists of buildFromFaces.
  virtual bool buildFromFaceList(const vemo_FaceList& list, const std::vector<int>* materialIDs, int flag);
  // Triangles that share no corner: nine floats (three x, y, z corners) per
  // triangle, in order. A shape may take the array over, leaving it empty;
  // unless it builds from it directly, it becomes a face list of its own
  // corners 1, 2, 3, then 4, 5, 6 and so on.
  virtual bool buildFromTriangles(std::vector<float>& corners, int flag);
  // The shape keeps positions as floats, so a reader may convert them to
  // float itself without changing a bit of what the shape holds.
  virtual bool keepsFloatPositions() const { return false; }
  virtual void clearData() = 0;
  // Polygon-model files. A reader builds the shape through buildFromFaces; a
  // writer takes a face set or a solid and fails for any other shape.
  virtual bool loadSMF(std::string fileName);
  virtual bool loadVRML(std::string fileName, bool materialFlag, bool mergeFlag);
  // The third parameter is not used; it keeps the reader interface's shape.
  virtual bool loadSTL(std::string fileName, bool mergeFlag, double unused = 0.0);
  virtual bool loadHRC(std::string fileName);
  virtual bool loadRDS(std::string fileName, bool mergeFlag);
  virtual bool loadDXF(std::string fileName, bool mergeFlag);
  virtual bool loadMQO(std::string fileName, std::string objectName, int buildFlag, int splitSeams,
                       int materialFlag);
  // Wavefront OBJ with its MTL materials as the palette; materialFlag draws
  // each face with its own (material mode 2). A face set gets triangles
  // (unless every face is a quadrilateral), a solid every polygon as a loop;
  // the file's normals become vertex normals. A non-empty objectName keeps
  // only the faces of that object (o) or group (g).
  virtual bool loadOBJ(std::string fileName, bool materialFlag = true, std::string objectName = "");
  virtual bool saveVRML(std::string fileName, const std::vector<double>& keyTimes,
                        const std::vector<vemo_Vector>& keyPositions, const vemo_Material* material,
                        bool triFlag);
  virtual bool saveVRML(std::string fileName, const vemo_Material* material, bool triFlag);
  virtual bool saveSTL(std::string fileName);
  // With binaryFlag set the file is binary STL (triangles only), otherwise ASCII.
  virtual bool saveSTL(std::string fileName, bool binaryFlag);
  virtual bool saveDXF(std::string fileName, bool triFlag);
  // The palette goes to an MTL file of the same name with ".mtl".
  virtual bool saveOBJ(std::string fileName);
  // PLY: faces of more than four corners (or mixed sizes) become triangles in
  // a face set; a file without faces is refused (vemo_Point reads it).
  // format is one of vemo_PLYFormat.
  virtual bool loadPLY(std::string fileName);
  virtual bool savePLY(std::string fileName, int format);
  // Runs a loader's read of fileName; method names the loader. A shape that
  // builds differently while it loads a file (the solid) wraps it.
  virtual bool runLoad(const char* method, const std::string& fileName, const std::function<bool()>& read);

  // Why the last load or save of a file failed, beginning with the file's
  // name and, for a refused line, its number ("part.stl: line 12: endloop
  // without outer loop"); empty after one that succeeded.
  const std::string& getLastFailure() const { return lastFailure_.get(); }

protected:
  // Every load and save of a file runs through trackFile: the error-queue
  // records it makes name the file, and getLastFailure gets its outcome. run
  // gives the reason with its false; without one, the first record reported
  // meanwhile says why.
  bool trackFile(const std::string& fileName, const std::function<bool(std::string& reason)>& run);
  // A load through runLoad with the reader's getFailure as the reason.
  bool loadFile(const char* method, const std::string& fileName, const vemo_ParserBase& reader,
                const std::function<bool()>& read);

  vemo_ParserData(const vemo_ParserData& other) = default;
  vemo_ParserData& operator=(const vemo_ParserData& other) = default;

private:
  vemo_FileFailure lastFailure_;
};
