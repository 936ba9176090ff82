/*
 * Writes a solid or a face set as ASCII or binary STL. Both writers open the file, gather
 * positions and faces with vemo_ShapeFaces::collect, and emit one normal per face with its
 * corners. The binary writer first splits every face into triangles, because the triangle count
 * comes before the records. A return after the file is open leaves whatever was already written.
 * Every path that opened the file, except a missing normal, ends in finishOutput.
 */
#include "engine/file/STLOut.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/file/ShapeFaces.h"

namespace {
// The normal of face i: a solid loop's own, or for a face set the normalised
// (p1 - p0) x (p2 - p1) of its first three corners. False when a loop has none.
bool faceNormal(vemo_ShapeFaces& shape, bool isSolid, size_t i, vemo_Vector& normal) {
  if (isSolid) {
    const vemo_Vector* n = shape.loops[i].getNormal();
    if (!n) return false;
    normal = *n;
    return true;
  }
  const std::vector<int>& face = shape.faces[i];
  const vemo_Vector& p0 = shape.positions[size_t(face[0])];
  const vemo_Vector& p1 = shape.positions[size_t(face[1])];
  const vemo_Vector& p2 = shape.positions[size_t(face[2])];
  // The face needs at least three corners. For p0 (0,0,0), p1 (1,0,0) and p2 (1,1,0): (1,0,0) %
  // (0,1,0) gives (0,0,1).
  normal = (p1 - p0) % (p2 - p1);
  normal.normalize();
  return true;
}

void putLittle(unsigned char* out, uint32_t word) {
  // Bytes go out lowest first whatever the host order, so 0x01020304 is written as 04 03 02 01.
  for (int k = 0; k < 4; ++k) out[k] = static_cast<unsigned char>(word >> (8 * k));
}

void putFloat(unsigned char* out, double value) {
  const float f = static_cast<float>(value);
  uint32_t word;
  // The double is narrowed to float, and its bits are copied with memcpy to get the word without
  // aliasing through pointers.
  std::memcpy(&word, &f, sizeof word);
  putLittle(out, word);
}

// One 50-byte facet record: normal, three corners, an attribute word of 0.
bool putFacet(FILE* f, const vemo_Vector& normal, const vemo_Vector* corners[3]) {
  // Zero-filled so bytes 48-49, the attribute word, stay 0. The normal fills bytes 0-11, and
  // corner c starts at 12 + 12c.
  unsigned char record[50] = {};
  putFloat(record, normal.x);
  putFloat(record + 4, normal.y);
  putFloat(record + 8, normal.z);
  for (int c = 0; c < 3; ++c) {
    putFloat(record + 12 + 12 * c, corners[c]->x);
    putFloat(record + 16 + 12 * c, corners[c]->y);
    putFloat(record + 20 + 12 * c, corners[c]->z);
  }
  return std::fwrite(record, 1, sizeof record, f) == sizeof record;
}

// The triangles of face i as vertex numbers, three each.
std::vector<int> faceTriangles(vemo_ShapeFaces& shape, bool isSolid, size_t i) {
  const std::vector<int>& face = shape.faces[i];
  std::vector<int> corners;
  // Triangles pass through unchanged. A face-set face of five or more corners gives an empty list
  // and so no facets.
  if (face.size() == 3) return face;
  if (isSolid) shape.tesselate(i, corners);
  else if (face.size() == 4) corners = {face[0], face[1], face[2], face[0], face[2], face[3]};
  return corners;
}
}  // namespace

vemo_STLOut::~vemo_STLOut() = default;

bool vemo_STLOut::writeSTLFile(const std::string& fileName) {
  vemo_ShapeFaces shape;
  if (!solid && !faceSet) return fail("neither a face set nor a solid to write");
  vemo_FilePtr file = openOutput(fileName, "w");
  if (!file) return false;
  FILE* f = file.get();
  shape.collect(solid, faceSet);
  std::fputs("solid design\n", f);
  for (size_t i = 0; i < shape.faces.size(); ++i) {
    const std::vector<int>& face = shape.faces[i];
    vemo_Vector normal;
    // A solid loop without a normal stops the write with the face's number counted from 1.
    if (!faceNormal(shape, solid != nullptr, i, normal)) return failNormal(i);
    // Every face's own corners are written, whatever their number.
    std::fprintf(f, " facet normal %e %e %e\n  outer loop\n", normal.x, normal.y, normal.z);
    for (int v : face) {
      const vemo_Vector& p = shape.positions[static_cast<size_t>(v)];
      std::fprintf(f, "   vertex %e %e %e\n", p.x, p.y, p.z);
    }
    std::fputs("  endloop\n endfacet\n", f);
  }
  std::fputs("endsolid design\n", f);
  return finishOutput(file, fileName);
}

bool vemo_STLOut::writeBinarySTLFile(const std::string& fileName) {
  vemo_ShapeFaces shape;
  if (!solid && !faceSet) return fail("neither a face set nor a solid to write");
  vemo_FilePtr file = openOutput(fileName, "wb");
  if (!file) return false;
  FILE* f = file.get();
  shape.collect(solid, faceSet);
  // All faces are split before the header because the count field precedes the records.
  std::vector<std::vector<int>> triangles(shape.faces.size());
  uint64_t count = 0;
  for (size_t i = 0; i < shape.faces.size(); ++i) {
    triangles[i] = faceTriangles(shape, solid != nullptr, i);
    count += triangles[i].size() / 3;
  }
  // The count must fit the header's 32-bit field.
  if (count > UINT32_MAX) return fail("more than 2^32 - 1 triangles for binary STL");
  // The header must not begin with "solid", or readers take the file for ASCII.
  unsigned char head[84] = {};
  const char title[] = "binary STL written by vemo";
  std::memcpy(head, title, sizeof title - 1);
  putLittle(head + 80, static_cast<uint32_t>(count));
  // A short write ends the file at once, and finishOutput gives the result.
  if (std::fwrite(head, 1, sizeof head, f) != sizeof head) return finishOutput(file, fileName);
  for (size_t i = 0; i < shape.faces.size(); ++i) {
    vemo_Vector normal;
    // All triangles of one face share that face's normal.
    if (!faceNormal(shape, solid != nullptr, i, normal)) return failNormal(i);
    const std::vector<int>& t = triangles[i];
    // The k + 2 bound keeps a list whose length is not a multiple of three from reading past its
    // end.
    for (size_t k = 0; k + 2 < t.size(); k += 3) {
      const vemo_Vector* corners[3] = {&shape.positions[size_t(t[k])], &shape.positions[size_t(t[k + 1])],
                                       &shape.positions[size_t(t[k + 2])]};
      if (!putFacet(f, normal, corners)) return finishOutput(file, fileName);
    }
  }
  return finishOutput(file, fileName);
}

// Faces are counted from 1 in the message, so index 0 is reported as face 1.
bool vemo_STLOut::failNormal(size_t face) { return fail("face " + std::to_string(face + 1) + " has no normal"); }
