// The solid's engine data file operations.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "engine/file/FileInput.h"
#include "engine/file/FileOutput.h"
#include "engine/solid/Solid.h"

bool vemo_Solid::writeData(const std::string& fileName, int mode) {
  return trackFile(fileName, [&](std::string& reason) {
    // Cleared so that a value left by an earlier call is not reported as the cause of this write's
    // failure.
    errno = 0;
    if (vemo_FileOutput(db_).writeData(fileName, mode)) return true;
    // An unknown mode is reported first, since it fails whatever the file; only then is errno
    // used, with a bare message when nothing set it.
    reason = mode != DATA_TEXT && mode != DATA_BINARY ? "no data file mode " + std::to_string(mode)
             : errno != 0                             ? "cannot write " + fileName + ": " + std::strerror(errno)
                                                      : "cannot write " + fileName;
    return false;
  });
}

bool vemo_Solid::writeData(FILE* fp, int mode) { return vemo_FileOutput(db_).writeData(fp, mode); }

template <typename Read>
bool vemo_Solid::readDataWith(bool withSizes, Read read) {
  // Without a database nothing is cleared or read.
  if (!db_) return false;
  clearSolid(false);
  vemo_FileInput input(db_);
  input.setWithSizes(withSizes);
  const bool ok = read(input);
  // Rebuilt whether or not the read succeeded, so the draw lists match whatever the read left in
  // the solid.
  rebuildDrawLists();
  return ok;
}

bool vemo_Solid::readData(const std::string& fileName, bool withSizes) {
  return trackFile(fileName, [&](std::string& reason) {
    if (readDataWith(withSizes, [&](vemo_FileInput& in) { return in.readData(fileName); })) return true;
    // The file is opened again only to tell an unopenable file from one with bad content; the
    // unique_ptr closes it on return.
    std::unique_ptr<FILE, int (*)(FILE*)> probe(std::fopen(fileName.c_str(), "rb"), std::fclose);
    reason = probe ? "not an engine data file, or a damaged one" : "cannot open " + fileName;
    return false;
  });
}

bool vemo_Solid::readData(FILE* fp, int mode, bool withSizes) {
  return readDataWith(withSizes, [&](vemo_FileInput& in) { return in.readData(fp, mode); });
}

bool vemo_Solid::readDataBlock(const char* data, size_t size, bool withSizes) {
  return readDataWith(withSizes, [&](vemo_FileInput& in) { return in.readDataBlock(data, size); });
}
