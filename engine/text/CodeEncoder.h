#pragma once
// Encoders: write character records as bytes. Records with a negative set
// (invalid characters, the end marker) write nothing.
#include <cstdint>

#include "engine/text/CodeChar.h"

class CodeEncoder {
public:
  virtual ~CodeEncoder() = default;
  // Most bytes written for one record.
  virtual int maxBytes() const = 0;
  // Writes at buffer[position ...], advances position, answers the byte count.
  virtual int encode(const CodeChar* record, uint8_t* buffer, int& position) = 0;
};

// UTF-8 (form 8, up to the six-byte form) or UTF-16 (form 16). Byte orders 0
// and 2 are big-endian, 1 and 3 little-endian. Without markWritten the first
// UTF-16 record is preceded by a byte-order mark.
class UnicodeEncoder : public CodeEncoder {
public:
  UnicodeEncoder(int form, int order, bool markWritten);
  int maxBytes() const override { return 8; }
  int encode(const CodeChar* record, uint8_t* buffer, int& position) override;

private:
  void unit(uint32_t value, uint8_t* buffer, int& position) const;

  int form_;
  int order_;
  bool markWritten_;
};

// Shift_JIS: two bytes for JIS X 0208 and the vendor sets, one for the one-byte
// sets; nothing for JIS X 0212 and ISO 8859, which have no Shift_JIS form.
class SJISEncoder : public CodeEncoder {
public:
  int maxBytes() const override { return 2; }
  int encode(const CodeChar* record, uint8_t* buffer, int& position) override;
};
