#pragma once
// One character on its way through a conversion pipeline: its code, the set
// the code belongs to, and the link to the next record of the same list.
#include <cstdint>

enum CharSet : int32_t {
  CS_END = -1,                // end of input
  CS_INVALID = -2,            // undecodable bytes or an unmappable character
  CS_DOUBLE_BYTE = 0,         // raw two-byte EUC-JP or Shift_JIS code, or a decoded Unicode value
  CS_ASCII = 1,
  CS_JIS_ROMAN = 2,           // JIS X 0201 Roman
  CS_JIS_KANA = 3,            // JIS X 0201 half-width katakana
  CS_JIS_X0208 = 4,
  CS_NEC_ROW13 = 5,           // Shift_JIS 0x8740 ... 0x879C
  CS_NEC_SELECTED_IBM = 6,    // Shift_JIS 0xED40 ... 0xEEFC
  CS_IBM_EXTENSION = 7,       // Shift_JIS 0xFA40 ... 0xFC4B
  CS_JIS_X0212 = 9,
  CS_ISO8859_BASE = 885900,   // + n for ISO 8859 part n, code = the byte's low seven bits
};

struct CodeChar {
  CodeChar* next = nullptr;
  int32_t code = 0;
  int32_t origin = 0;      // the code as decoded
  int32_t vendorCode = 0;  // Shift_JIS code of a vendor character whose Unicode value is shared
  int32_t set = CS_INVALID;
};

// Records a stage hands out, kept in the stage and reused on its next call: a
// list stays valid until the stage that made it is called again.
class CodeCharList {
public:
  static const int CAPACITY = 8;

  CodeChar* head() { return count_ ? &records_[0] : nullptr; }
  void reset() { count_ = 0; }
  // No stage gives out more than four records for one byte; the bound only
  // keeps a faulty stage inside the array.
  void add(int32_t code, int32_t set) {
    if (count_ == CAPACITY) return;
    CodeChar& r = records_[count_];
    r.next = nullptr;
    r.code = r.origin = code;
    r.vendorCode = 0;
    r.set = set;
    if (count_) records_[count_ - 1].next = &r;
    ++count_;
  }

private:
  CodeChar records_[CAPACITY];
  int count_ = 0;
};
