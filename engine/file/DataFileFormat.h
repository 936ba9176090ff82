#pragma once
// The layout constants of the engine data file shared by its writer and its
// reader: the two modes, the header of each variant and the smallest size a
// record can take, by which the reader caps counts before it allocates.
#include <cstddef>
#include <cstdint>

enum : int {
  DATA_TEXT = 0,
  DATA_BINARY = 1,
};

namespace vemo_datafile {
constexpr int32_t MAGIC = 0x556b00b;
constexpr int32_t VERSION[3] = {2, 0, 1};
constexpr const char* TEXT_MAGIC = "$VEMO_DATA_FILE$";
constexpr const char* VERTEX_TAG = "vData";
constexpr const char* HALF_TAG = "hData";
constexpr const char* EDGE_TAG = "eData";
constexpr const char* LOOP_TAG = "lData";
constexpr const char* ADMIN_NAMES[4] = {"vadmin", "hadmin", "eadmin", "ladmin"};
constexpr size_t RECORD_LINE_CHARS = 511;
constexpr size_t SECTION_LINE_CHARS = 255;

// Text: the tag and every number take at least one character and one separator.
constexpr size_t MIN_TEXT_VERTEX = 16;
constexpr size_t MIN_TEXT_HALF = 12;
constexpr size_t MIN_TEXT_EDGE = 12;
constexpr size_t MIN_TEXT_LOOP = 10;
constexpr size_t MIN_TEXT_MATERIAL = 40;
// Binary: the sized forms add one double.
constexpr size_t BINARY_VERTEX = 3 * 4 + 3 * 8;
constexpr size_t BINARY_HALF = 4 * 4;
constexpr size_t BINARY_EDGE = 4 * 4;
constexpr size_t BINARY_LOOP = 3 * 4;
constexpr size_t BINARY_MATERIAL = 14 * 4;
}  // namespace vemo_datafile
