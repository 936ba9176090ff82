#pragma once
// A growable array addressed by IDs: an ID released by its user is handed out
// again (the most recently released first), and slot i always holds the value
// of ID i, so the storage can be handed to OpenGL as it is. The capacity
// starts at one slot and doubles whenever a new ID reaches it. Reports nothing.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/solid/IDAdmin.h"

template <typename T>
class vemo_Array {
public:
  vemo_Array() : ids_(0) {}
  virtual ~vemo_Array() = default;

  // The ID under which the value is stored.
  int push(const T& value) {
    const int id = ids_.newID();
    if (id >= capacity_) grow(id);
    data_[static_cast<size_t>(id)] = value;
    return id;
  }
  bool release(int id) { return ids_.releaseID(id); }
  bool exists(int id) const { return ids_.existID(id); }
  // Forgets every ID; the storage stays for the next pushes.
  void resetIDs() { ids_.reset(0); }

  T* at(int id) { return exists(id) ? &data_[static_cast<size_t>(id)] : nullptr; }
  const T* at(int id) const { return exists(id) ? &data_[static_cast<size_t>(id)] : nullptr; }
  // Slot i holds ID i; slots of released IDs keep their last value.
  const T* data() const { return data_.data(); }
  int getCapacity() const { return capacity_; }
  int count() const { return ids_.countIDs(); }
  // -1 when no ID is in use.
  int maxUsedID() const { return ids_.maxUsedID(); }

private:
  void grow(int id) {
    int capacity = capacity_ == 0 ? 1 : capacity_;
    while (capacity <= id) capacity *= 2;
    data_.resize(static_cast<size_t>(capacity));
    capacity_ = capacity;
  }

  std::vector<T> data_;
  int32_t capacity_ = 0;
  vemo_IDAdmin ids_;
};
