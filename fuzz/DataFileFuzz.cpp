// The engine data file reader on arbitrary bytes, text or binary by build.
// A store that reads must hold no link to a freed slot and must come back
// the same when written and read again; the material variant runs on the
// same bytes. The last byte chooses whether records carry sizes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/file/FileInput.h"
#include "engine/file/FileOutput.h"
#include "engine/shape/Palette.h"
#include "engine/solid/DataBase.h"

namespace {
#if defined(FUZZ_TEXT)
constexpr int MODE = DATA_TEXT;
#else
constexpr int MODE = DATA_BINARY;
#endif

bool linkOK(bool exists, int32_t id) { return id == 0 || exists; }

void checkLinks(const vemo_DataBase& db) {
  for (vemo_Vertex v = db.nextVertex(vemo_Vertex()); v; v = db.nextVertex(v))
    if (!linkOK(db.existHalf(db.vertexData(v.getID()).oneH), db.vertexData(v.getID()).oneH)) std::abort();
  for (vemo_Half h = db.nextHalf(vemo_Half()); h; h = db.nextHalf(h)) {
    const vemo_HalfData& d = db.halfData(h.getID());
    if (!linkOK(db.existVertex(d.v), d.v) || !linkOK(db.existHalf(d.nH), d.nH) ||
        !linkOK(db.existHalf(d.pH), d.pH) || !linkOK(db.existEdge(d.pE), d.pE) || !linkOK(db.existLoop(d.pL), d.pL))
      std::abort();
  }
  for (vemo_Edge e = db.nextEdge(vemo_Edge()); e; e = db.nextEdge(e)) {
    const vemo_EdgeData& d = db.edgeData(e.getID());
    if (!linkOK(db.existHalf(d.lH), d.lH) || !linkOK(db.existHalf(d.rH), d.rH)) std::abort();
  }
  for (vemo_Loop l = db.nextLoop(vemo_Loop()); l; l = db.nextLoop(l))
    if (!linkOK(db.existHalf(db.loopData(l.getID()).oneH), db.loopData(l.getID()).oneH)) std::abort();
}

std::string written(vemo_DataBase& db, bool withSizes) {
  vemo_FileOutput out(&db);
  out.setWithSizes(withSizes);
  std::string block;
  if (!out.writeDataBlock(block, MODE)) std::abort();
  return block;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  const bool withSizes = size == 0 || !(data[size - 1] & 1);
  vemo_DataBase db;
  vemo_FileInput in(&db);
  in.setWithSizes(withSizes);
  if (in.readDataBlock(bytes, size)) {
    checkLinks(db);
    const std::string first = written(db, withSizes);
    vemo_DataBase again;
    vemo_FileInput reread(&again);
    reread.setWithSizes(withSizes);
    if (!reread.readDataBlock(first.data(), first.size()) || written(again, withSizes) != first) std::abort();
  } else if (db.getVertexIDs().getHighestID() != 0 || db.getLoopIDs().getHighestID() != 0) {
    std::abort();
  }
  vemo_Palette palette;
  vemo_FileInput materials;
  materials.setPalette(&palette);
  materials.readMaterialBlock(bytes, size);
  return 0;
}
