#pragma once
// The delivery thread of a frame source: it runs a function that sleeps
// between frames in waitUntil, and stop() wakes it and joins it.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

class SourceThread {
public:
  SourceThread() = default;
  ~SourceThread() { stop(); }
  SourceThread(const SourceThread&) = delete;
  SourceThread& operator=(const SourceThread&) = delete;

  // False when the thread already runs.
  bool start(std::function<void()> run);
  void stop();
  // On the thread: false when stop was asked for before the time came.
  bool waitUntil(std::chrono::steady_clock::time_point when);

private:
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
};

}  // namespace platform
