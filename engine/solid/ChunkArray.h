#pragma once
// Growable array of fixed-size chunks: growing never moves an element, never
// copies the old contents and never holds more than one spare chunk, so a
// million-element table is a few dozen allocations with no transient copy.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

template <typename T>
class vemo_ChunkArray {
public:
  static const int32_t CHUNK_BITS = 10;
  static const int32_t CHUNK_SIZE = 1 << CHUNK_BITS;

  explicit vemo_ChunkArray(const T& fill = T()) : fill_(fill) {}
  vemo_ChunkArray(const vemo_ChunkArray& other) : fill_(other.fill_) { *this = other; }
  vemo_ChunkArray& operator=(const vemo_ChunkArray& other) {
    if (this == &other) return *this;
    fill_ = other.fill_;
    chunks_.clear();
    chunks_.reserve(other.chunks_.size());
    for (const std::unique_ptr<T[]>& chunk : other.chunks_) {
      chunks_.emplace_back(new T[CHUNK_SIZE]);
      std::copy(chunk.get(), chunk.get() + CHUNK_SIZE, chunks_.back().get());
    }
    size_ = other.size_;
    return *this;
  }

  int32_t size() const { return size_; }

  T& operator[](int32_t i) { return chunks_[i >> CHUNK_BITS][i & (CHUNK_SIZE - 1)]; }
  const T& operator[](int32_t i) const { return chunks_[i >> CHUNK_BITS][i & (CHUNK_SIZE - 1)]; }

  // Grows with the fill value or drops the tail; a dropped slot gets the fill
  // value again if the array grows back over it.
  void resize(int32_t n) {
    // Slots past the size in allocated chunks always hold the fill value.
    if (n >= size_ && static_cast<size_t>(n) <= chunks_.size() * CHUNK_SIZE) {
      size_ = n;
      return;
    }
    reshape(n);
  }

  void push_back(const T& value) {
    resize(size_ + 1);
    (*this)[size_ - 1] = value;
  }

  void clear() {
    chunks_.clear();
    size_ = 0;
  }

  // Bytes held by the chunks.
  size_t bytes() const { return chunks_.size() * CHUNK_SIZE * sizeof(T); }

private:
  // Chunks added or dropped: kept apart so that growing within a chunk stays inline.
  void reshape(int32_t n) {
    const size_t chunksNeeded = (static_cast<size_t>(n) + CHUNK_SIZE - 1) >> CHUNK_BITS;
    chunks_.resize(std::min(chunks_.size(), chunksNeeded));
    for (int32_t i = n; i < size_ && i < static_cast<int32_t>(chunks_.size()) * CHUNK_SIZE; ++i)
      (*this)[i] = fill_;
    while (chunks_.size() < chunksNeeded) {
      chunks_.emplace_back(new T[CHUNK_SIZE]);
      std::fill(chunks_.back().get(), chunks_.back().get() + CHUNK_SIZE, fill_);
    }
    size_ = n;
  }

  std::vector<std::unique_ptr<T[]>> chunks_;
  int32_t size_ = 0;
  T fill_;
};
