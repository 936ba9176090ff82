#pragma once
// A shape of independent line segments: a half-edge solid whose every edge is
// a free segment between two vertices of its own. Segment k (counted from 0 in
// the order of creation) owns vertices 2k + 1 and 2k + 2, its start and end.
// Segments are added or rebuilt, never removed singly.
#include <vector>

#include "engine/solid/Solid.h"

class vemo_Line : public vemo_Solid {
public:
  explicit vemo_Line(const std::vector<vemo_Vector>* list = nullptr);
  ~vemo_Line() override;

  // One segment per consecutive pair (0-1, 2-3, ...); an odd last entry is ignored.
  void setLines(const std::vector<vemo_Vector>* list);
  void setLine(const vemo_Vector ends[2]);
};
