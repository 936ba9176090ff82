#pragma once
// Reads an engine data file, text or binary, from a file, an open stream or a
// memory block into a half-edge element store, or its material variant into
// a palette. A file is read in blocks, never whole. Counts are checked against
// the bytes that remain before anything is allocated for them. A failed read
// leaves the store empty and the palette unchanged. Record failures are
// reported under vemo_FileInput::GetElem ("VertexData Error" and the rest);
// a wrong header, count, free-ID list or link fails without a report.
#include <cstddef>
#include <cstdio>
#include <string>

#include "engine/file/DataFileFormat.h"
#include "engine/file/ParserBase.h"

class vemo_DataBase;
class vemo_Palette;

class vemo_FileInput : public vemo_ParserBase {
public:
  vemo_FileInput() = default;
  explicit vemo_FileInput(vemo_DataBase* db) : dataBase(db) {}
  ~vemo_FileInput() override;

  void setDataBase(vemo_DataBase* db) { dataBase = db; }
  void setPalette(vemo_Palette* palette) { this->palette = palette; }
  // Whether the records carry point sizes and line widths; the binary
  // variant has no marker for it, so it must match the writer's.
  void setWithSizes(bool flag) { withSizes = flag; }

  // Header and data; the variant is told by the first bytes.
  bool readData(const std::string& fileName);
  // The data without header from an open stream, in the given mode.
  bool readData(FILE* fp, int mode);
  // Header and data from a memory block.
  bool readDataBlock(const char* data, size_t size);
  bool readMaterialData(const std::string& fileName);
  bool readMaterialBlock(const char* data, size_t size);

private:
  vemo_DataBase* dataBase = nullptr;
  vemo_Palette* palette = nullptr;
  bool withSizes = false;
};
