// The polygon shapes' model-file operations, one body for the face set and the
// solid alike: the readers fill any vemo_ParserData through its builds, the
// writers take the face set or the solid behind it.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/diag/FileFailure.h"
#include "engine/file/D3DXParser.h"
#include "engine/file/DXFOut.h"
#include "engine/file/DXFParser.h"
#include "engine/file/HRCParser.h"
#include "engine/file/MQOOut.h"
#include "engine/file/MQOParser.h"
#include "engine/file/OBJOut.h"
#include "engine/file/OBJParser.h"
#include "engine/file/RDSParser.h"
#include "engine/file/SMFParser.h"
#include "engine/file/SRFParser.h"
#include "engine/file/STLOut.h"
#include "engine/file/STLParser.h"
#include "engine/file/ShapeFaces.h"
#include "engine/file/VRMLOut.h"
#include "engine/file/VRMLParser.h"
#include "engine/shape/IndexFaceSet.h"
#include "engine/shape/ParserData.h"
#include "engine/solid/Solid.h"

namespace {
// A writer of the shape; one with neither a solid nor a face set fails to
// write.
template <typename Writer>
Writer writerFor(vemo_ParserData* shape) {
  // The solid cast is tried first, so a shape that is a solid is written as one. For any other
  // shape the face-set cast runs, and when it gives null the writer holds neither shape.
  if (auto* solid = dynamic_cast<vemo_Solid*>(shape)) return Writer(solid);
  return Writer(dynamic_cast<vemo_IndexFaceSet*>(shape));
}

// This is shared by loadMQO and loadMQOData so both readers are set up alike. Any nonzero int
// becomes 1 in the uint8_t setting: a splitSeams of 5 becomes 1, and 0 stays 0.
void prepareMQO(vemo_MQOParser& parser, vemo_ParserData* target, int splitSeams, int materialFlag) {
  parser.setTarget(target);
  parser.setSplitSeams(static_cast<uint8_t>(splitSeams != 0));
  parser.setMaterialFlag(static_cast<uint8_t>(materialFlag != 0));
}
}  // namespace

// Every loader below has the same form. It builds a stack parser aimed at this shape and hands
// loadFile a lambda that captures by reference. The parser and fileName must outlive that lambda,
// which holds because loadFile runs it before returning.
bool vemo_ParserData::loadSMF(std::string fileName) {
  vemo_SMFParser parser;
  parser.setTarget(this);
  return loadFile("loadSMF", fileName, parser, [&] { return parser.readSMFFile(fileName); });
}
bool vemo_ParserData::loadVRML(std::string fileName, bool materialFlag, bool mergeFlag) {
  vemo_VRMLParser parser;
  parser.setTarget(this);
  return loadFile("loadVRML", fileName, parser, [&] { return parser.readVRMLFile(fileName, materialFlag, mergeFlag); });
}
// The unnamed double parameter is accepted and ignored.
bool vemo_ParserData::loadSTL(std::string fileName, bool mergeFlag, double) {
  vemo_STLParser parser;
  parser.setTarget(this);
  return loadFile("loadSTL", fileName, parser, [&] { return parser.readSTLFile(fileName, mergeFlag); });
}
bool vemo_ParserData::loadHRC(std::string fileName) {
  vemo_HRCParser parser;
  parser.setTarget(this);
  return loadFile("loadHRC", fileName, parser, [&] { return parser.readHRCFile(fileName); });
}
bool vemo_ParserData::loadRDS(std::string fileName, bool mergeFlag) {
  vemo_RDSParser parser;
  parser.setTarget(this);
  return loadFile("loadRDS", fileName, parser, [&] { return parser.readRDSFile(fileName, mergeFlag); });
}
bool vemo_ParserData::loadDXF(std::string fileName, bool mergeFlag) {
  vemo_DXFParser parser;
  parser.setTarget(this);
  return loadFile("loadDXF", fileName, parser, [&] { return parser.readDXFFile(fileName, mergeFlag); });
}
bool vemo_ParserData::loadMQO(std::string fileName, std::string objectName, int buildFlag, int splitSeams,
                              int materialFlag) {
  vemo_MQOParser parser;
  prepareMQO(parser, this, splitSeams, materialFlag);
  // The -1 takes the place that loadMQOData fills with its materialFilter argument.
  return loadFile("loadMQO", fileName, parser, [&] { return parser.readMQOFile(fileName, objectName, -1, buildFlag); });
}
bool vemo_ParserData::loadOBJ(std::string fileName, bool materialFlag, std::string objectName) {
  vemo_OBJParser parser;
  parser.setTarget(this);
  // Only a target that is not a solid asks the parser to triangulate.
  parser.setTriangulate(dynamic_cast<vemo_Solid*>(this) == nullptr);
  parser.setObjectName(objectName);
  // Vertex normals are put on the shape only after a successful read, so a failed read leaves the
  // existing normals untouched.
  if (!loadFile("loadOBJ", fileName, parser, [&] { return parser.readOBJFile(fileName, materialFlag); })) return false;
  vemo_putVertexNormals(*this, parser.getVertexNormals());
  return true;
}
bool vemo_ParserData::saveVRML(std::string fileName, const std::vector<double>& keyTimes,
                               const std::vector<vemo_Vector>& keyPositions, const vemo_Material* material,
                               bool triFlag) {
  // The writer is picked by the shape's dynamic type, and the write runs inside trackFile under
  // the file's name.
  vemo_VRMLOut writer = writerFor<vemo_VRMLOut>(this);
  return trackFile(fileName, vemo_withFailureOf(writer, [&] {
                     return writer.writeVRMLFile(fileName, keyTimes, keyPositions, material, triFlag);
                   }));
}
bool vemo_ParserData::saveVRML(std::string fileName, const vemo_Material* material, bool triFlag) {
  vemo_VRMLOut writer = writerFor<vemo_VRMLOut>(this);
  return trackFile(fileName, vemo_withFailureOf(writer, [&] { return writer.writeVRMLFile(fileName, material, triFlag); }));
}
// With no flag, the ASCII form is written.
bool vemo_ParserData::saveSTL(std::string fileName) { return saveSTL(fileName, false); }
bool vemo_ParserData::saveSTL(std::string fileName, bool binaryFlag) {
  vemo_STLOut writer = writerFor<vemo_STLOut>(this);
  return trackFile(fileName, vemo_withFailureOf(writer, [&] {
                     return binaryFlag ? writer.writeBinarySTLFile(fileName) : writer.writeSTLFile(fileName);
                   }));
}
bool vemo_ParserData::saveDXF(std::string fileName, bool triFlag) {
  vemo_DXFOut writer = writerFor<vemo_DXFOut>(this);
  return trackFile(fileName, vemo_withFailureOf(writer, [&] { return writer.writeDXFFile(fileName, triFlag); }));
}
bool vemo_ParserData::saveOBJ(std::string fileName) {
  vemo_OBJOut writer = writerFor<vemo_OBJOut>(this);
  return trackFile(fileName, vemo_withFailureOf(writer, [&] { return writer.writeOBJFile(fileName); }));
}
// Every tracked load and save ends here, so lastFailure_ sees each file operation together with
// its file name.
bool vemo_ParserData::trackFile(const std::string& fileName, const std::function<bool(std::string& reason)>& run) {
  return lastFailure_.track(fileName, run);
}
bool vemo_ParserData::loadFile(const char* method, const std::string& fileName, const vemo_ParserBase& reader,
                               const std::function<bool()>& read) {
  // The reader is passed beside the read so its failure text can go with the result, and runLoad
  // receives the calling method's name.
  return trackFile(fileName, vemo_withFailureOf(reader, [&] { return runLoad(method, fileName, read); }));
}

bool vemo_IndexFaceSet::loadD3DX(std::string fileName, std::string objectName, int option) {
  vemo_D3DXParser parser;
  parser.setTarget(this);
  // The D3DX parser is also given this face set's own animation.
  parser.setAnimation(getOwnAnimation());
  return loadFile("loadD3DX", fileName, parser, [&] { return parser.ReadData(fileName, objectName, option); });
}
bool vemo_IndexFaceSet::loadMQOData(const char* text, size_t size, std::string objectName, int materialFilter,
                                    int buildFlag, int splitSeams, int materialFlag) {
  vemo_MQOParser parser;
  prepareMQO(parser, this, splitSeams, materialFlag);
  // Reading from memory returns the parser's result directly, without trackFile. lastFailure_ is
  // therefore left as it was, whatever the outcome.
  return parser.readMQOData(text, size, objectName, materialFilter, buildFlag);
}
// The face set and the solid each have their own saveMQO that builds the writer straight from
// this, not through writerFor.
bool vemo_IndexFaceSet::saveMQO(std::string fileName) {
  vemo_MQOOut writer(this);
  return trackFile(fileName, vemo_withFailureOf(writer, [&] { return writer.writeMQOFile(fileName); }));
}

bool vemo_Solid::loadSRF(std::string fileName) {
  vemo_SRFParser parser;
  parser.setTarget(this);
  return loadFile("loadSRF", fileName, parser, [&] { return parser.readSRFFile(fileName); });
}
bool vemo_Solid::saveMQO(std::string fileName) {
  vemo_MQOOut writer(this);
  return trackFile(fileName, vemo_withFailureOf(writer, [&] { return writer.writeMQOFile(fileName); }));
}
