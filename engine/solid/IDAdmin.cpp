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

int32_t vemo_IDAdmin::newID() {
  if (!released_.empty()) {
    const int32_t id = released_.back();
    released_.pop_back();
    used_[id - first_] = 1;
    return id;
  }
  ++highest_;
  used_.push_back(1);
  return highest_;
}

bool vemo_IDAdmin::claimID(int32_t id) {
  if (!inRange(id) || used_[id - first_]) return false;
  // Claims usually take back what was released last, so search from the end.
  const auto found = std::find(released_.rbegin(), released_.rend(), id);
  released_.erase(std::next(found).base());
  used_[id - first_] = 1;
  return true;
}

bool vemo_IDAdmin::releaseID(int32_t id) {
  if (!existID(id)) return false;
  released_.push_back(id);
  used_[id - first_] = 0;
  return true;
}

int32_t vemo_IDAdmin::countIDs() const {
  return highest_ - static_cast<int32_t>(released_.size()) - first_ + 1;
}

int32_t vemo_IDAdmin::maxUsedID() const {
  for (int32_t id = highest_; id >= first_; --id)
    if (used_[id - first_]) return id;
  return first_ - 1;
}

int32_t vemo_IDAdmin::nextUsedID(int32_t id) const {
  if (id > maxUsedID()) return nextUsedID(first_ - 1);
  for (int32_t next = std::max(id + 1, first_); next <= highest_; ++next)
    if (used_[next - first_]) return next;
  return first_ - 1;
}

int32_t vemo_IDAdmin::peekNewID() const {
  return released_.empty() ? highest_ + 1 : released_.back();
}

void vemo_IDAdmin::fill(int32_t n) {
  reset(first_);
  if (n <= 0) return;
  highest_ = first_ + n - 1;
  used_.assign(static_cast<size_t>(n), 1);
}
