/*
 * Opens output files with the system's reason recorded on failure, and closes them so that an
 * earlier write error, a failed flush or a failed close each become a failure message.
 */
#include "engine/file/WriterBase.h"

#include <cerrno>
#include <cstring>

vemo_FilePtr vemo_WriterBase::openOutput(const std::string& fileName, const char* mode) {
  clearFailure();
  // Cleared so strerror reports fopen's own reason.
  errno = 0;
  vemo_FilePtr file(std::fopen(fileName.c_str(), mode), std::fclose);
  if (!file) fail("cannot open " + fileName + " for writing: " + std::strerror(errno));
  return file;
}

bool vemo_WriterBase::finishOutput(vemo_FilePtr& file, const std::string& fileName) {
  // A write that failed earlier (a large block goes straight to the system)
  // left its reason in errno.
  const int writeError = std::ferror(file.get()) ? errno : 0;
  errno = 0;
  const bool flushed = std::fflush(file.get()) == 0 && !std::ferror(file.get());
  const int flushError = errno != 0 ? errno : writeError;
  errno = 0;
  // release hands the file to fclose so the pointer does not close it a second time.
  const bool closed = std::fclose(file.release()) == 0;
  if (flushed && closed) return true;
  const int error = flushed ? errno : flushError;
  return fail("cannot write " + fileName + ": " + (error != 0 ? std::strerror(error) : "write error"));
}
