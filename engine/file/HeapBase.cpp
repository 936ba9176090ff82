/*
 * Numbers positions in order of first appearance and appends vertices, merging equal ones on
 * request.
 */
#include "engine/file/HeapBase.h"

vemo_HeapBase::~vemo_HeapBase() = default;

int vemo_HeapBase::lookupOrInsert(const vemo_Vector& position) {
  const int next = static_cast<int>(numbers_.size()) + 1;
  return numbers_.emplace(position, next).first->second;
}

int vemo_appendVertex(std::vector<vemo_Vector>& vertices, vemo_HeapBase& merged, bool mergeFlag,
                      const vemo_Vector& position) {
  const int next = static_cast<int>(vertices.size()) + 1;
  const int number = mergeFlag ? merged.lookupOrInsert(position) : next;
  // A new position is recognised by its number equalling vertices.size() + 1, which holds only
  // while merged has numbered exactly the positions in vertices.
  if (number == next) vertices.push_back(position);
  return number;
}
