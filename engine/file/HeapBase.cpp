#include "engine/file/HeapBase.h"

vemo_HeapBase::~vemo_HeapBase() = default;

int vemo_HeapBase::lookupOrInsert(const vemo_Vector& position) {
  const int next = static_cast<int>(numbers_.size()) + 1;
  return numbers_.emplace(position, next).first->second;
}
