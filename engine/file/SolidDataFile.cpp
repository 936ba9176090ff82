// The solid's engine data file operations.
#include "engine/file/FileInput.h"
#include "engine/file/FileOutput.h"
#include "engine/solid/Solid.h"

bool vemo_Solid::writeData(const std::string& fileName, int mode) {
  return vemo_FileOutput(db_).writeData(fileName, mode);
}

bool vemo_Solid::writeData(FILE* fp, int mode) { return vemo_FileOutput(db_).writeData(fp, mode); }

template <typename Read>
bool vemo_Solid::readDataWith(bool withSizes, Read read) {
  if (!db_) return false;
  clearSolid(false);
  vemo_FileInput input(db_);
  input.setWithSizes(withSizes);
  const bool ok = read(input);
  rebuildDrawLists();
  return ok;
}

bool vemo_Solid::readData(const std::string& fileName, bool withSizes) {
  return readDataWith(withSizes, [&](vemo_FileInput& in) { return in.readData(fileName); });
}

bool vemo_Solid::readData(FILE* fp, int mode, bool withSizes) {
  return readDataWith(withSizes, [&](vemo_FileInput& in) { return in.readData(fp, mode); });
}

bool vemo_Solid::readDataBlock(const char* data, size_t size, bool withSizes) {
  return readDataWith(withSizes, [&](vemo_FileInput& in) { return in.readDataBlock(data, size); });
}
