#pragma once
// Writes a half-edge element store, or a palette, as an engine data file in
// text or binary: every slot of every element kind with its ID (-1 for a free
// slot) and links, then the free-ID lists, so that reading it back restores
// the very same IDs. Reports nothing: false for an unknown mode, a missing
// store or palette, or a file that cannot be opened or written.
#include <cstdio>
#include <string>

#include "engine/file/DataFileFormat.h"
#include "engine/file/ParserBase.h"

class vemo_DataBase;
class vemo_Palette;

class vemo_FileOutput : public vemo_ParserBase {
public:
  vemo_FileOutput() = default;
  explicit vemo_FileOutput(vemo_DataBase* db) : dataBase(db) {}
  ~vemo_FileOutput() override;

  void setDataBase(vemo_DataBase* db) { dataBase = db; }
  void setPalette(vemo_Palette* palette) { this->palette = palette; }
  void setWithSizes(bool flag) { withSizes = flag; }

  // Header and data into a new file.
  bool writeData(const std::string& fileName, int mode);
  // The data without header into an open stream.
  bool writeData(FILE* fp, int mode);
  // Header and data appended to a memory block.
  bool writeDataBlock(std::string& out, int mode);
  bool writeMaterialData(const std::string& fileName, int mode);
  bool writeMaterialBlock(std::string& out, int mode);

private:
  vemo_DataBase* dataBase = nullptr;
  vemo_Palette* palette = nullptr;
  bool withSizes = true;
};
