#include "engine/diag/FileFailure.h"

#include "engine/diag/ErrorQueue.h"

bool vemo_FileFailure::track(const std::string& fileName, const std::function<bool(std::string& reason)>& run) {
  vemo_ErrorFileScope scope(fileName);
  std::string reason;
  if (run(reason)) {
    text_.clear();
    return true;
  }
  if (reason.empty()) reason = scope.getFirstReport();
  else if (!scope.getFirstReport().empty()) reason += " (" + scope.getFirstReport() + ")";
  if (reason.empty()) reason = "refused without a reason";
  // A reason that already names the file (cannot open x) gets no second name.
  text_ = reason.find(fileName) == std::string::npos ? fileName + ": " + reason : reason;
  return false;
}
