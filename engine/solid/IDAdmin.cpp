/*
 * Bodies of the ID administrator. Use is kept as one bit per offset from the first ID, and
 * released IDs are stacked for reuse. Counts come from the highest ID minus the stack, and scans
 * over used IDs skip whole empty 64-bit words.
 */
#include "engine/solid/IDAdmin.h"

#include <algorithm>

vemo_IDAdmin::vemo_IDAdmin(int32_t firstID) { reset(firstID); }

vemo_IDAdmin::~vemo_IDAdmin() = default;

void vemo_IDAdmin::reset(int32_t firstID) {
  first_ = firstID;
  highest_ = firstID - 1;
  released_.clear();
  used_.clear();
}

bool vemo_IDAdmin::claimID(int32_t id) {
  if (!inRange(id) || isUsed(id - first_)) return false;
  // Claims usually take back what was released last, so search from the end.
  const auto found = std::find(released_.rbegin(), released_.rend(), id);
  // An ID that is in range but not in use is always on the released stack, so found points at a
  // real element here.
  released_.erase(std::next(found).base());
  setUsed(id - first_, true);
  return true;
}

bool vemo_IDAdmin::releaseID(int32_t id) {
  if (!existID(id)) return false;
  released_.push_back(id);
  setUsed(id - first_, false);
  return true;
}

int32_t vemo_IDAdmin::countIDs() const {
  return highest_ - static_cast<int32_t>(released_.size()) - first_ + 1;
}

int32_t vemo_IDAdmin::maxUsedID() const {
  for (size_t w = used_.size(); w-- > 0;)
    if (used_[w]) return first_ + static_cast<int32_t>(w * 64 + 63 - static_cast<size_t>(__builtin_clzll(used_[w])));
  return first_ - 1;
}

int32_t vemo_IDAdmin::nextUsedID(int32_t id) const {
  // Above the last used ID the scan starts again from the lowest used one.
  if (id > maxUsedID()) return nextUsedID(first_ - 1);
  const int32_t from = std::max(id + 1, first_) - first_;
  for (size_t w = static_cast<size_t>(from) >> 6; w < used_.size(); ++w) {
    uint64_t bits = used_[w];
    if (w == (static_cast<size_t>(from) >> 6)) bits &= ~uint64_t(0) << (from & 63);
    if (bits) return first_ + static_cast<int32_t>(w * 64 + static_cast<size_t>(__builtin_ctzll(bits)));
  }
  return first_ - 1;
}

int32_t vemo_IDAdmin::peekNewID() const {
  return released_.empty() ? highest_ + 1 : released_.back();
}

void vemo_IDAdmin::fill(int32_t n) {
  reset(first_);
  if (n <= 0) return;
  highest_ = first_ + n - 1;
  const size_t n64 = static_cast<size_t>(n);
  used_.assign((n64 + 63) / 64, ~uint64_t(0));
  if (n64 % 64) used_.back() = (uint64_t(1) << (n64 % 64)) - 1;
}
