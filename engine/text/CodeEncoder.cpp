/*
 * Records are written as bytes: UnicodeEncoder writes UTF-8 or UTF-16 in a chosen byte order, and
 * SJISEncoder writes one or two Shift_JIS bytes. Each encode appends at buffer[position], moves
 * position past what it wrote and answers the count. Records it refuses write nothing. The caller
 * must leave maxBytes of room after position.
 */
#include "engine/text/CodeEncoder.h"

namespace {
const uint32_t UNICODE_LAST = 0x10FFFF;
}  // namespace

UnicodeEncoder::UnicodeEncoder(int form, int order, bool markWritten)
    : form_(form), order_(order), markWritten_(markWritten) {}

void UnicodeEncoder::unit(uint32_t value, uint8_t* buffer, int& position) const {
  const uint8_t high = static_cast<uint8_t>(value >> 8);
  const uint8_t low = static_cast<uint8_t>(value);
  // Orders 1 and 3 put the low byte first.
  buffer[position++] = order_ & 1 ? low : high;
  buffer[position++] = order_ & 1 ? high : low;
}

int UnicodeEncoder::encode(const CodeChar* record, uint8_t* buffer, int& position) {
  if (record->set < 0 || record->code < 0) return 0;
  const int start = position;
  const uint32_t v = static_cast<uint32_t>(record->code);
  if (form_ == 8) {
    if (v < 0x80) {
      buffer[position++] = static_cast<uint8_t>(v);
      return 1;
    }
    // Lead byte marks and payload bits of the two- to six-byte forms.
    static const uint32_t LIMITS[] = {0x7FF, 0xFFFF, 0x1FFFFF, 0x3FFFFFF};
    static const uint8_t MARKS[] = {0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
    // continuation counts the bytes after the lead. 0x3042 exceeds 0x7FF but not 0xFFFF, so it is
    // 2; the lead is 0xE0 | 0x3042 >> 12 = 0xE3, followed by 0x81 and 0x82.
    int continuation = 1;
    while (continuation <= 4 && v > LIMITS[continuation - 1]) ++continuation;
    buffer[position++] = static_cast<uint8_t>(MARKS[continuation - 1] | v >> (6 * continuation));
    for (int shift = 6 * (continuation - 1); shift >= 0; shift -= 6)
      buffer[position++] = static_cast<uint8_t>(0x80 | ((v >> shift) & 0x3F));
    return position - start;
  }
  // A value beyond Unicode has no UTF-16 form; cutting it to 16 bits would
  // write a different character.
  if (v > UNICODE_LAST) return 0;
  // The mark goes out once per encoder, before the first record that writes UTF-16, and its two
  // bytes count toward that record's total.
  if (!markWritten_) {
    unit(0xFEFF, buffer, position);
    markWritten_ = true;
  }
  // 0x1F600 - 0x10000 = 0xF600; its top ten bits give 0xD83D and its low ten 0xDE00.
  if (v >= 0x10000) {
    unit(0xD800 + ((v - 0x10000) >> 10), buffer, position);
    unit(0xDC00 + (v & 0x3FF), buffer, position);
  } else {
    unit(v, buffer, position);
  }
  return position - start;
}

int SJISEncoder::encode(const CodeChar* record, uint8_t* buffer, int& position) {
  const int32_t set = record->set;
  // A CS_INVALID record writes nothing even when it carries a code, such as the one
  // UnicodeToSJISModule gives for an unmapped character.
  if (set < 0 || set == CS_JIS_X0212 || set > CS_ISO8859_BASE) return 0;
  // These four sets hold the Shift_JIS code itself, written high byte first; the other sets keep
  // only the code's low byte.
  if (set >= CS_JIS_X0208 && set <= CS_IBM_EXTENSION) {
    buffer[position++] = static_cast<uint8_t>(record->code >> 8);
    buffer[position++] = static_cast<uint8_t>(record->code);
    return 2;
  }
  buffer[position++] = static_cast<uint8_t>(record->code);
  return 1;
}
