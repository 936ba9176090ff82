#pragma once
// Hands out integer IDs from a first ID upwards and takes them back; a new ID
// is the most recently released one, else one above the highest ever given.
// Reports nothing: refused requests answer false.
#include <cstddef>
#include <cstdint>
#include <vector>

class vemo_IDAdmin {
public:
  explicit vemo_IDAdmin(int32_t firstID = 1);
  virtual ~vemo_IDAdmin();

  void reset(int32_t firstID);
  int32_t newID();
  // Takes a released ID back into use; false when out of range or in use.
  bool claimID(int32_t id);
  // claimID would succeed.
  bool canClaimID(int32_t id) const { return inRange(id) && !used_[id - first_]; }
  bool releaseID(int32_t id);
  bool existID(int32_t id) const { return inRange(id) && used_[id - first_]; }
  int32_t countIDs() const;
  int32_t maxUsedID() const;
  // The next ID in use above id; first - 1 after the last one.
  int32_t nextUsedID(int32_t id) const;
  int32_t peekNewID() const;
  // Calls fn with every ID in use, ascending.
  template <typename Fn>
  void forEachUsed(Fn fn) const {
    for (size_t k = 0; k < used_.size(); ++k)
      if (used_[k]) fn(first_ + static_cast<int32_t>(k));
  }
  void fill(int32_t n);

  int32_t getFirstID() const { return first_; }
  // The highest ID ever handed out (first - 1 when none).
  int32_t getHighestID() const { return highest_; }
  const std::vector<int32_t>& getReleasedIDs() const { return released_; }

private:
  bool inRange(int32_t id) const { return id >= first_ && id <= highest_; }

  int32_t first_;
  int32_t highest_;
  std::vector<int32_t> released_;
  std::vector<uint8_t> used_;  // entry id - first
};
