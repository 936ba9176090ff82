#pragma once
// The three encodings a PLY file can have, chosen when a shape is saved.
enum vemo_PLYFormat : int {
  PLY_ASCII = 0,
  PLY_BINARY_LITTLE_ENDIAN = 1,
  PLY_BINARY_BIG_ENDIAN = 2,
};
