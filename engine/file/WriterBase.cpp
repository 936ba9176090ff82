#include "engine/file/WriterBase.h"

#include <cerrno>
#include <cstring>

vemo_FilePtr vemo_WriterBase::openOutput(const std::string& fileName, const char* mode) {
  clearFailure();
  errno = 0;
  vemo_FilePtr file(std::fopen(fileName.c_str(), mode), std::fclose);
  if (!file) fail("cannot open " + fileName + " for writing: " + std::strerror(errno));
  return file;
}

bool vemo_WriterBase::finishOutput(vemo_FilePtr& file, const std::string& fileName) {
  errno = 0;
  const bool flushed = std::fflush(file.get()) == 0 && !std::ferror(file.get());
  const int flushError = errno;
  const bool closed = std::fclose(file.release()) == 0;
  if (flushed && closed) return true;
  return fail("cannot write " + fileName + ": " + std::strerror(flushed ? errno : flushError));
}
