#pragma once
// The geometry behind a loop's normal and its triangulation for drawing, on
// plain positions so it can be used and tested without a solid.
#include <cstdint>
#include <vector>

#include "engine/math/Vector.h"

// The normalised sum of the corner normals (P_k - P_k-1) x (P_k+1 - P_k),
// those that disagree with the overall turn negated first; false for a zero sum.
bool polygonNormal(const std::vector<vemo_Vector>& points, vemo_Vector& normal);

// Cuts ears off the polygon in the plane of the normal and appends three
// indices per triangle. False when no ear is left to cut while more than
// three corners remain; the triangles found so far stay appended.
bool cutEars(const std::vector<vemo_Vector>& points, const vemo_Vector& normal, std::vector<int32_t>& indices);
