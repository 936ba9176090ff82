#pragma once
// The mapping tables of the Japanese code conversion, written by generate.py
// beside this file. Every table is Unicode values; 0 marks an empty position.
#include <cstdint>

const int JIS_CELLS = 94;

// JIS X 0208 (code page 932's values) and JIS X 0212, (row - 1) * 94 + cell - 1.
extern const uint16_t JIS_X0208_TO_UNICODE[JIS_CELLS * JIS_CELLS];
extern const uint16_t JIS_X0212_TO_UNICODE[JIS_CELLS * JIS_CELLS];
// Shift_JIS 0x8740 ... 0x879C.
extern const uint16_t NEC_ROW13_TO_UNICODE[0x879C - 0x8740 + 1];
// Shift_JIS 0xED40 + i, then 0xEE40 + i, i = 0 ... 188.
extern const uint16_t NEC_SELECTED_IBM_TO_UNICODE[2 * 189];
// Shift_JIS 0xFA40 + i, 0xFB40 + i (i = 0 ... 188), then 0xFC40 ... 0xFC4B.
extern const uint16_t IBM_EXTENSION_TO_UNICODE[2 * 189 + 12];
// ISO 8859 part n (2 ... 10), byte 0xA0 + k at (n - 2) * 96 + k.
extern const uint16_t ISO8859_UPPER_TO_UNICODE[9 * 96];
