#pragma once
// The half-edge solid as a drawable polygon shape: built from face lists,
// from the primitive generators or by the modelling operations. A failed
// build leaves an empty solid. STL, OBJ, SMF, DXF, VRML, HRC, RDS, SRF and
// MQO files are read and STL, OBJ, DXF, VRML and MQO files written.
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/solid/BulkBuild.h"
#include "engine/solid/SolidBase.h"

class vemo_Solid : public vemo_SolidBase {
public:
  vemo_Solid();
  ~vemo_Solid() override;

  // Empties the topology and the attributes, with true also the palette.
  void clearSolid(bool clearPalette);
  // Faces name vertex IDs; the positions become vertices after those already
  // present (in an empty solid the k-th position is vertex k). With material
  // IDs and a palette, loop i + 1 gets the i-th ID.
  bool buildFromFaces(const std::vector<vemo_Vector>& vertices, const std::vector<std::vector<int>>& faces,
                      const std::vector<int>* materialIDs, int flag) override;
  bool buildFromFaceList(const vemo_FaceList& list, const std::vector<int>* materialIDs, int flag) override;
  // Faces hold indices counted from order.
  bool buildFromIndexFaces(const std::vector<vemo_Vector>& vertices, const std::vector<std::vector<int>>& faces,
                           int order);
  void clearData() override;
  // The other solid's topology with the same IDs; the drawing lists start again.
  void copySolid(const vemo_Solid& other);

  // Polygon-model files: loadSTL, saveDXF and the others shared with the
  // face set are vemo_ParserData's. Loading, the solid builds with shared
  // sides tolerantly: degenerate faces and faces on an edge that is already
  // full are skipped, and a vertex where several fans of faces meet is split
  // into one per fan; one line on the error queue says what was repaired in
  // which file. With strict loads it builds exactly as buildFromFaces does
  // and refuses such files.
  void setStrictLoad(bool strict) { strictLoad_ = strict; }
  bool isStrictLoad() const { return strictLoad_; }
  // What the last tolerant load repaired.
  const vemo_BuildRepairs& getLoadRepairs() const { return loadRepairs_; }
  bool runLoad(const char* method, const std::string& fileName, const std::function<bool()>& read) override;
  bool loadSRF(std::string fileName);
  bool saveMQO(std::string fileName);

  // The engine data file (DATA_TEXT or DATA_BINARY): the element store with
  // its IDs and free-ID lists, point sizes and line widths. The stream forms
  // carry no header. A failed read leaves the solid empty.
  bool writeData(const std::string& fileName, int mode);
  bool writeData(FILE* fp, int mode);
  // writeData always writes sizes, so pass true for its files; false reads
  // files whose vertex and edge records end without a size.
  bool readData(const std::string& fileName, bool withSizes);
  bool readData(FILE* fp, int mode, bool withSizes);
  bool readDataBlock(const char* data, size_t size, bool withSizes);

private:
  bool strictLoad_ = false;
  bool loading_ = false;  // a loader runs with the tolerant build
  vemo_BuildRepairs loadRepairs_;

  bool build(const vemo_FaceList* list, const std::vector<vemo_Vector>* vertices,
             const std::vector<std::vector<int>>* faces, const std::vector<int>* materialIDs, int flag);
  // Clears the solid, runs read on the input, and lists the elements read.
  template <typename Read>
  bool readDataWith(bool withSizes, Read read);
};
