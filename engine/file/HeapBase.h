#pragma once
// A sorted store of distinct positions that numbers them in order of first
// appearance; the readers merge equal vertices through it. Positions whose
// components differ by less than 1e-12 count as equal.
#include <map>
#include <vector>

#include "engine/math/Vector.h"

class vemo_HeapBase {
public:
  vemo_HeapBase() = default;
  virtual ~vemo_HeapBase();

  // The number of the stored equal position, or the new number count + 1.
  int lookupOrInsert(const vemo_Vector& position);
  void clear() { numbers_.clear(); }
  int getCount() const { return static_cast<int>(numbers_.size()); }

private:
  struct Less {
    bool operator()(const vemo_Vector& a, const vemo_Vector& b) const { return a < b; }
  };
  // A balanced tree instead of a sorted array keeps insertion logarithmic.
  std::map<vemo_Vector, int, Less> numbers_;
};

// Appends the position as the next vertex, or with mergeFlag reuses the
// vertex of an equal position seen before; returns its 1-based number.
int vemo_appendVertex(std::vector<vemo_Vector>& vertices, vemo_HeapBase& merged, bool mergeFlag,
                      const vemo_Vector& position);
