#pragma once
// Hands out integer IDs from a first ID upwards and takes them back; a new ID
// is the most recently released one, else one above the highest ever given.
// Reports nothing: refused requests answer false. Which IDs are in use is one
// bit each, so the existence checks of the modelling operations on a solid
// of millions of elements stay within the cache.
#include <cstddef>
#include <cstdint>
#include <vector>

class vemo_IDAdmin {
public:
  explicit vemo_IDAdmin(int32_t firstID = 1);
  virtual ~vemo_IDAdmin();

  void reset(int32_t firstID);
  int32_t newID() {
    if (!released_.empty()) {
      const int32_t id = released_.back();
      released_.pop_back();
      setUsed(id - first_, true);
      return id;
    }
    ++highest_;
    const size_t k = static_cast<size_t>(highest_ - first_);
    if ((k >> 6) >= used_.size()) used_.push_back(0);
    used_[k >> 6] |= uint64_t(1) << (k & 63);
    return highest_;
  }
  // Takes a released ID back into use; false when out of range or in use.
  bool claimID(int32_t id);
  // claimID would succeed.
  bool canClaimID(int32_t id) const { return inRange(id) && !isUsed(id - first_); }
  bool releaseID(int32_t id);
  bool existID(int32_t id) const { return inRange(id) && isUsed(id - first_); }
  int32_t countIDs() const;
  int32_t maxUsedID() const;
  // The next ID in use above id; first - 1 after the last one.
  int32_t nextUsedID(int32_t id) const;
  int32_t peekNewID() const;
  // Calls fn with every ID in use, ascending.
  template <typename Fn>
  void forEachUsed(Fn fn) const {
    for (size_t w = 0; w < used_.size(); ++w)
      for (uint64_t bits = used_[w]; bits != 0; bits &= bits - 1)
        fn(first_ + static_cast<int32_t>(w * 64 + static_cast<size_t>(__builtin_ctzll(bits))));
  }
  void fill(int32_t n);

  int32_t getFirstID() const { return first_; }
  // The highest ID ever handed out (first - 1 when none).
  int32_t getHighestID() const { return highest_; }
  const std::vector<int32_t>& getReleasedIDs() const { return released_; }

private:
  bool inRange(int32_t id) const { return id >= first_ && id <= highest_; }
  bool isUsed(int32_t k) const { return (used_[static_cast<size_t>(k) >> 6] >> (k & 63)) & 1; }
  void setUsed(int32_t k, bool used) {
    const uint64_t bit = uint64_t(1) << (k & 63);
    uint64_t& word = used_[static_cast<size_t>(k) >> 6];
    word = used ? word | bit : word & ~bit;
  }

  int32_t first_;
  int32_t highest_;
  std::vector<int32_t> released_;
  std::vector<uint64_t> used_;  // bit id - first; bits above the highest ID are 0
};
