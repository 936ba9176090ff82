/*
 * Runs a source's function on its own thread. stop sets stopping_ under the mutex and notifies, so
 * a sleeping waitUntil returns false at once; stop then joins the thread.
 */
#include "platform/sensor/SourceThread.h"

namespace platform {

bool SourceThread::start(std::function<void()> run) {
  if (thread_.joinable()) return false;
  stopping_ = false;
  thread_ = std::thread(std::move(run));
  return true;
}

void SourceThread::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool SourceThread::waitUntil(std::chrono::steady_clock::time_point when) {
  std::unique_lock<std::mutex> lock(mutex_);
  return !wake_.wait_until(lock, when, [this] { return stopping_; });
}

}  // namespace platform
