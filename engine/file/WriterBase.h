#pragma once
// What the model-file writers share: the output file opened with a reason
// when it cannot be, closed with a reason when what was written did not reach
// it (a full disk), and the reason the last write failed (getFailure).
#include <cstdio>
#include <memory>
#include <string>

using vemo_FilePtr = std::unique_ptr<FILE, int (*)(FILE*)>;

class vemo_WriterBase {
public:
  // Why the last write failed ("cannot open out.stl for writing: Permission
  // denied"); empty after success.
  const std::string& getFailure() const { return failure_; }

protected:
  vemo_WriterBase() = default;
  ~vemo_WriterBase() = default;
  vemo_WriterBase(const vemo_WriterBase&) = default;
  vemo_WriterBase& operator=(const vemo_WriterBase&) = default;

  // Null, with the reason recorded, when the file cannot be opened.
  vemo_FilePtr openOutput(const std::string& fileName, const char* mode);
  // Closes the file; false, with the reason, when a write or the close failed.
  bool finishOutput(vemo_FilePtr& file, const std::string& fileName);
  bool fail(const std::string& reason) {
    failure_ = reason;
    return false;
  }
  void clearFailure() { failure_.clear(); }

private:
  std::string failure_;
};
