#include "engine/solid/Solid.h"

#include "engine/file/DXFOut.h"
#include "engine/file/DXFParser.h"
#include "engine/file/HRCParser.h"
#include "engine/file/MQOOut.h"
#include "engine/file/MQOParser.h"
#include "engine/file/RDSParser.h"
#include "engine/file/SMFParser.h"
#include "engine/file/SRFParser.h"
#include "engine/file/STLOut.h"
#include "engine/file/STLParser.h"
#include "engine/file/VRMLOut.h"
#include "engine/file/VRMLParser.h"
#include "engine/solid/IFSetHandle.h"

vemo_Solid::vemo_Solid() { setObjectType(OBJ_HALF_EDGE_SOLID); }

vemo_Solid::~vemo_Solid() = default;

void vemo_Solid::clearSolid(bool clearPaletteToo) {
  clearAllData();
  clearAllAttr();
  if (clearPaletteToo) clearPalette();
}

bool vemo_Solid::buildFromFaces(const std::vector<vemo_Vector>& vertices, const std::vector<std::vector<int>>& faces,
                                const std::vector<int>* materialIDs, int flag) {
  return build(nullptr, &vertices, &faces, materialIDs, flag);
}

bool vemo_Solid::buildFromFaceList(const vemo_FaceList& list, const std::vector<int>* materialIDs, int flag) {
  return build(&list, nullptr, nullptr, materialIDs, flag);
}

bool vemo_Solid::build(const vemo_FaceList* list, const std::vector<vemo_Vector>* vertices,
                       const std::vector<std::vector<int>>* faces, const std::vector<int>* materialIDs, int flag) {
  if (!db_) return false;
  clearDrawLists();
  vemo_IFSetHandle builder(db_);
  if (!(list ? builder.buildTopology(*list, flag) : builder.buildTopology(*vertices, *faces, flag))) return false;
  rebuildDrawLists();
  if (materialIDs && getPaletteSize() > 0) {
    for (size_t i = 0; i < materialIDs->size(); ++i) {
      vemo_Loop loop = getLoop(static_cast<int32_t>(i) + 1);
      if (loop) loop.setMaterialID((*materialIDs)[i]);
    }
  }
  return true;
}

bool vemo_Solid::buildFromIndexFaces(const std::vector<vemo_Vector>& vertices,
                                     const std::vector<std::vector<int>>& faces, int order) {
  std::vector<std::vector<int>> shifted = faces;
  for (std::vector<int>& face : shifted)
    for (int& index : face) index += 1 - order;
  return buildFromFaces(vertices, shifted, nullptr, 1);
}

void vemo_Solid::clearData() { clearAllData(); }

void vemo_Solid::copySolid(const vemo_Solid& other) {
  if (!db_ || !other.db_ || &other == this) return;
  *db_ = *other.db_;
  clearDrawLists();
}

bool vemo_Solid::loadSMF(std::string fileName) {
  vemo_SMFParser parser;
  parser.setTarget(this);
  return parser.readSMFFile(fileName);
}
bool vemo_Solid::loadVRML(std::string fileName, bool materialFlag, bool mergeFlag) {
  vemo_VRMLParser parser;
  parser.setTarget(this);
  return parser.readVRMLFile(fileName, materialFlag, mergeFlag);
}
bool vemo_Solid::loadSTL(std::string fileName, bool mergeFlag, double) {
  vemo_STLParser parser;
  parser.setTarget(this);
  return parser.readSTLFile(fileName, mergeFlag);
}
bool vemo_Solid::loadHRC(std::string fileName) {
  vemo_HRCParser parser;
  parser.setTarget(this);
  return parser.readHRCFile(fileName);
}
bool vemo_Solid::loadRDS(std::string fileName, bool mergeFlag) {
  vemo_RDSParser parser;
  parser.setTarget(this);
  return parser.readRDSFile(fileName, mergeFlag);
}

bool vemo_Solid::loadSRF(std::string fileName) {
  vemo_SRFParser parser;
  parser.setTarget(this);
  return parser.readSRFFile(fileName);
}
bool vemo_Solid::loadDXF(std::string fileName, bool mergeFlag) {
  vemo_DXFParser parser;
  parser.setTarget(this);
  return parser.readDXFFile(fileName, mergeFlag);
}
bool vemo_Solid::loadMQO(std::string fileName, std::string objectName, int buildFlag, int splitSeams,
                         int materialFlag) {
  vemo_MQOParser parser;
  parser.setTarget(this);
  parser.setSplitSeams(static_cast<uint8_t>(splitSeams != 0));
  parser.setMaterialFlag(static_cast<uint8_t>(materialFlag != 0));
  return parser.readMQOFile(fileName, objectName, -1, buildFlag);
}
bool vemo_Solid::saveVRML(std::string fileName, const std::vector<double>& keyTimes,
                          const std::vector<vemo_Vector>& keyPositions, const vemo_Material* material,
                          bool triFlag) {
  return vemo_VRMLOut(this).writeVRMLFile(fileName, keyTimes, keyPositions, material, triFlag);
}
bool vemo_Solid::saveVRML(std::string fileName, const vemo_Material* material, bool triFlag) {
  return vemo_VRMLOut(this).writeVRMLFile(fileName, material, triFlag);
}
bool vemo_Solid::saveSTL(std::string fileName) { return vemo_STLOut(this).writeSTLFile(fileName); }
bool vemo_Solid::saveDXF(std::string fileName, bool triFlag) { return vemo_DXFOut(this).writeDXFFile(fileName, triFlag); }
bool vemo_Solid::saveMQO(std::string fileName) { return vemo_MQOOut(this).writeMQOFile(fileName); }
