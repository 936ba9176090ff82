#pragma once
// Why the last load or save of a file failed, as an object that reads or
// writes files keeps it for its user: one text beginning with the file's name
// and, for a refused line, its number ("part.stl: line 12: endloop without
// outer loop"); empty after one that succeeded.
#include <functional>
#include <string>

class vemo_FileFailure {
public:
  const std::string& get() const { return text_; }

  // Runs one load or save of fileName: error-queue records made meanwhile
  // name the file, and the text gets the outcome. run gives the reason with
  // its false; without one, the first record reported meanwhile says why.
  bool track(const std::string& fileName, const std::function<bool(std::string& reason)>& run);

private:
  std::string text_;
};

// run as track takes it: its result, with the reason the reader's or
// writer's getFailure() gives.
template <typename Reporter, typename Run>
std::function<bool(std::string&)> vemo_withFailureOf(const Reporter& reporter, Run run) {
  return [&reporter, run](std::string& reason) {
    const bool ok = run();
    reason = reporter.getFailure();
    return ok;
  };
}
