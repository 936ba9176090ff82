/*
 * Four decoders share one pattern: decode clears the inherited out_ list, moves a small state
 * machine on by one byte, and answers the head of that list, so each call's records replace those
 * of the call before. JISDecoder keeps four designated sets, the sets invoked into GL and GR, the
 * sets saved across single shifts, a held first byte and up to three escape bytes. EUCDecoder and
 * SJISDecoder hold lead bytes. UnicodeDecoder holds half a UTF-16 unit, a high surrogate or a
 * partial UTF-8 value. The end marker sends each held state out as CS_INVALID records before the
 * CS_END record.
 */
#include "engine/text/CodeDecoder.h"

#include <cstring>

namespace {
const int ESC = 0x1B;
const int SO = 0x0E;
const int SI = 0x0F;
const int SS2 = 0x8E;
const int SS3 = 0x8F;
// Final bytes designating ISO 8859 part n sit at position n.
const char ISO8859_FINALS[] = " ABCDLGFHMV";

bool isTwoByte(int32_t set) { return set >= CS_JIS_X0208 && set <= CS_JIS_X0212; }
bool isGL(int byte) { return byte >= 0x20 && byte <= 0x7E; }
bool isGR(int byte) { return byte >= 0xA0 && byte <= 0xFF; }
bool isDesignator(int byte) { return byte >= '(' && byte <= '+'; }

// Smallest value each UTF-8 sequence length may carry; a smaller one is an
// overlong form.
const int32_t UTF8_SMALLEST[7] = {0, 0, 0x80, 0x800, 0x10000, 0x200000, 0x4000000};
const int32_t UNICODE_LAST = 0x10FFFF;
}  // namespace

JISDecoder::JISDecoder(bool invokeOnDesignate)
    : g_{CS_ASCII, CS_JIS_X0208, CS_ISO8859_BASE + 1, CS_JIS_X0212},
      gl_(CS_ASCII),
      gr_(CS_ISO8859_BASE + 1),
      invokeOnDesignate_(invokeOnDesignate) {}

CodeChar* JISDecoder::decode(int byte) {
  out_.reset();
  if (byte == END_MARKER) {
    if (pending_ >= 0) out_.add(pending_, CS_INVALID);
    pending_ = -1;
    flushEscape();
    out_.add(-1, CS_END);
  } else {
    handle(byte & 0xFF);
  }
  return out_.head();
}

// Characters leave through here, which is what makes ESC N, ESC O, SS2 and SS3 last for one
// character: after that character the saved GL or GR comes back.
void JISDecoder::give(int32_t code, int32_t set) {
  out_.add(code, set);
  if (shiftedGL_) gl_ = savedGL_;
  if (shiftedGR_) gr_ = savedGR_;
  shiftedGL_ = shiftedGR_ = false;
}

void JISDecoder::flushEscape() {
  for (int i = 0; i < escapeLength_; ++i) out_.add(escape_[i], CS_INVALID);
  escapeLength_ = 0;
}

// Only a G0 designation can change GL, and only when both the caller and the constructor flag
// allow it. ISO 8859 designations pass invoke as false, so they fill a register without invoking
// it.
void JISDecoder::designate(int g, int32_t set, bool invoke) {
  g_[g] = set;
  if (g == 0 && invoke && invokeOnDesignate_) gl_ = set;
}

void JISDecoder::handle(int byte) {
  if (escapeLength_) {
    handleEscape(byte);
    return;
  }
  // A held first byte pairs with this one. Two GL bytes keep their values under GL's set, so 0x24
  // 0x22 gives 0x2422. With a GR second byte both bytes are masked to seven bits under GR's set,
  // so 0xA4 0xA2 also gives 0x2422. Any other byte sends the first byte out invalid and is then
  // decoded afresh.
  if (pending_ >= 0) {
    const int first = pending_;
    pending_ = -1;
    if (isGL(first) && isGL(byte)) return give(first << 8 | byte, gl_);
    if (isGR(byte)) return give((first & 0x7F) << 8 | (byte & 0x7F), gr_);
    give(first, CS_INVALID);
  }
  switch (byte) {
    case ESC:
      if (shiftedGL_) gl_ = savedGL_;
      if (shiftedGR_) gr_ = savedGR_;
      shiftedGL_ = shiftedGR_ = false;
      escape_[0] = ESC;
      escapeLength_ = 1;
      return;
    case SO: gl_ = g_[1]; return;
    case SI: gl_ = g_[0]; return;
    case SS2:
    case SS3:
      if (!shiftedGR_) savedGR_ = gr_;
      shiftedGR_ = true;
      gr_ = g_[byte == SS2 ? 2 : 3];
      return;
    default: break;
  }
  if (isGL(byte)) {
    // JIS X 0201 katakana invoked into GL is raised by 0x80, so 0x21 to 0x5F carry the same 0xA1
    // to 0xDF codes as in EUC-JP and Shift_JIS.
    if (isTwoByte(gl_)) pending_ = byte;
    else give(byte + (gl_ == CS_JIS_KANA ? 0x80 : 0), gl_);
  } else if (isGR(byte)) {
    // One-byte GR sets other than katakana keep the low seven bits; under ISO 8859-1, 0xE9 gives
    // 0x69.
    if (isTwoByte(gr_)) pending_ = byte;
    else give(gr_ == CS_JIS_KANA ? byte : byte & 0x7F, gr_);
  } else {
    // Control bytes pass unchanged with GL's set: those below 0x20, 0x7F, and 0x80 to 0x9F apart
    // from the shifts. They also end a single shift.
    give(byte, gl_);
  }
}

void JISDecoder::handleEscape(int byte) {
  if (byte == ESC) {
    flushEscape();
    escape_[0] = ESC;
    escapeLength_ = 1;
    return;
  }
  // ESC and one more byte: locking and single shifts, or the first intermediate.
  if (escapeLength_ == 1) {
    escapeLength_ = 0;
    switch (byte) {
      case 'n': gl_ = g_[2]; return;
      case 'o': gl_ = g_[3]; return;
      case 'N':
      case 'O':
        if (!shiftedGL_) savedGL_ = gl_;
        shiftedGL_ = true;
        gl_ = g_[byte == 'N' ? 2 : 3];
        return;
      case '~': gr_ = g_[1]; return;
      case '}': gr_ = g_[2]; return;
      case '|': gr_ = g_[3]; return;
      default: break;
    }
    if (byte == '$' || isDesignator(byte) || (byte >= '-' && byte <= '/')) {
      escape_[1] = static_cast<uint8_t>(byte);
      escapeLength_ = 2;
      return;
    }
    out_.add(ESC, CS_INVALID);
    handle(byte);
    return;
  }
  const int intermediate = escape_[1];
  // ESC $ ( F to ESC $ + F: the second intermediate picks G0 to G3. An unknown final designates
  // CS_INVALID, so bytes in that register later come out as one-byte invalid records.
  if (escapeLength_ == 3) {
    escapeLength_ = 0;
    const int32_t set = byte == 'B' || byte == 0x40 ? CS_JIS_X0208
                        : byte == 'D'               ? CS_JIS_X0212
                                                    : CS_INVALID;
    designate(escape_[2] - '(', set, true);
    return;
  }
  escapeLength_ = 0;
  if (intermediate == '$' && (byte == 'B' || byte == 0x40)) {
    designate(0, CS_JIS_X0208, true);
  } else if (intermediate == '$' && isDesignator(byte)) {
    escape_[2] = static_cast<uint8_t>(byte);
    escapeLength_ = 3;
  } else if (isDesignator(intermediate)) {
    const int32_t set = byte == 'B' ? CS_ASCII : byte == 'J' ? CS_JIS_ROMAN : byte == 'I' ? CS_JIS_KANA : CS_INVALID;
    if (set == CS_INVALID) out_.add(ESC << 16 | intermediate << 8 | byte, CS_INVALID);
    else designate(intermediate - '(', set, true);
  } else {
    // The low two bits of the intermediate pick the register, so ESC - A puts ISO 8859-1 into G1,
    // from A's position 1. Byte 0 is kept out because strchr would match it at the terminator.
    const char* found = byte ? std::strchr(ISO8859_FINALS + 1, byte) : nullptr;
    designate(intermediate & 3, found ? CS_ISO8859_BASE + int32_t(found - ISO8859_FINALS) : CS_INVALID, false);
  }
}

CodeChar* EUCDecoder::decode(int byte) {
  out_.reset();
  if (byte == END_MARKER) {
    if (lead_ >= 0) out_.add(second_ >= 0 ? lead_ << 8 | second_ : lead_, CS_INVALID);
    lead_ = second_ = -1;
    out_.add(-1, CS_END);
    return out_.head();
  }
  byte &= 0xFF;
  // A seven-bit byte never continues a character: it would otherwise be
  // masked into a JIS cell and come out as a character nobody wrote.
  if (lead_ >= 0 && byte < 0x80) {
    out_.add(second_ >= 0 ? lead_ << 8 | second_ : lead_, CS_INVALID);
    lead_ = second_ = -1;
  }
  // Any byte from 0x80 up opens a character. The record keeps the high bits, so 0xA4 0xA2 gives
  // 0xA4A2, and EUCtoJISModule strips them. SS3 sequences drop the lead: 0x8F 0xB0 0xA1 gives
  // 0xB0A1.
  if (lead_ < 0) {
    if (byte < 0x80) out_.add(byte, CS_ASCII);
    else lead_ = byte;
  } else if (lead_ == SS2) {
    const bool kana = byte >= 0xA1 && byte <= 0xDF;
    out_.add(kana ? byte : SS2 << 8 | byte, kana ? CS_JIS_KANA : CS_INVALID);
    lead_ = -1;
  } else if (lead_ == SS3 && second_ < 0) {
    second_ = byte;
  } else if (lead_ == SS3) {
    out_.add(second_ << 8 | byte, CS_JIS_X0212);
    lead_ = second_ = -1;
  } else {
    out_.add(lead_ << 8 | byte, CS_DOUBLE_BYTE);
    lead_ = -1;
  }
  return out_.head();
}

CodeChar* SJISDecoder::decode(int byte) {
  out_.reset();
  if (byte == END_MARKER) {
    if (lead_ >= 0) out_.add(lead_, CS_INVALID);
    lead_ = -1;
    out_.add(-1, CS_END);
    return out_.head();
  }
  byte &= 0xFF;
  // No trail byte lies below 0x40: such a byte (a line feed after a cut
  // character) is decoded on its own instead of being swallowed.
  if (lead_ >= 0 && byte < 0x40) {
    out_.add(lead_, CS_INVALID);
    lead_ = -1;
  }
  if (lead_ >= 0) {
    out_.add(lead_ << 8 | byte, CS_DOUBLE_BYTE);
    lead_ = -1;
  } else if (byte < 0x80 || byte >= 0xFD) {
    out_.add(byte, CS_ASCII);
  } else if (byte >= 0xA1 && byte <= 0xDF) {
    out_.add(byte, CS_JIS_KANA);
  } else {
    lead_ = byte;
  }
  return out_.head();
}

UnicodeDecoder::UnicodeDecoder(int form, int order) : form_(form), order_(order) {}

CodeChar* UnicodeDecoder::decode(int byte) {
  out_.reset();
  if (byte == END_MARKER) end();
  else if (form_ == 8) decodeUTF8(byte & 0xFF);
  else decodeUTF16(byte & 0xFF);
  return out_.head();
}

void UnicodeDecoder::end() {
  if (pendingByte_ >= 0) out_.add(pendingByte_, CS_INVALID);
  if (highSurrogate_ >= 0) out_.add(highSurrogate_, CS_INVALID);
  if (missing_) flushUTF8();
  pendingByte_ = highSurrogate_ = -1;
  expectMark_ = true;
  out_.add(-1, CS_END);
}

void UnicodeDecoder::decodeUTF16(int byte) {
  if (pendingByte_ < 0) {
    pendingByte_ = byte;
    return;
  }
  const int32_t raw = pendingByte_ << 8 | byte;
  pendingByte_ = -1;
  // Only the first unit after the start or an end marker can be a mark. Under a switchable order,
  // FE FF or FF FE is consumed and sets the order. Under a fixed order, only the mark matching
  // that order is consumed; the opposite one goes on as a character.
  if (expectMark_) {
    expectMark_ = false;
    if (raw == 0xFEFF && order_ != 3) {
      if (order_ == 1) order_ = 0;
      return;
    }
    if (raw == 0xFFFE && order_ != 2) {
      if (order_ == 0) order_ = 1;
      return;
    }
  }
  unitUTF16(order_ & 1 ? (raw & 0xFF) << 8 | raw >> 8 : raw);
}

void UnicodeDecoder::unitUTF16(int32_t unit) {
  const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
  if (highSurrogate_ >= 0) {
    if (low) {
      // 0xD83D then 0xDE00 gives (0x3D << 10) + 0x200 + 0x10000 = 0x1F600.
      out_.add(((highSurrogate_ & 0x3FF) << 10) + (unit & 0x3FF) + 0x10000, CS_DOUBLE_BYTE);
      highSurrogate_ = -1;
      return;
    }
    out_.add(highSurrogate_, CS_INVALID);
    highSurrogate_ = -1;
  }
  if (unit >= 0xD800 && unit <= 0xDBFF) highSurrogate_ = unit;
  else out_.add(unit, CS_DOUBLE_BYTE);
}

void UnicodeDecoder::flushUTF8() {
  // The value is shifted as if the missing continuation bytes were zeros. E3 81 cut short holds
  // 0xC1 with one byte missing and comes out as 0x3040.
  out_.add(static_cast<int32_t>(uint32_t(value_) << (6 * missing_)), CS_INVALID);
  missing_ = 0;
}

void UnicodeDecoder::decodeUTF8(int byte) {
  if (byte >= 0x80 && byte <= 0xBF) {
    if (!missing_) return;
    value_ = value_ << 6 | (byte & 0x3F);
    if (--missing_) return;
    // Overlong forms and values beyond Unicode are refused: they would let
    // a second spelling of a character through, or turn into a wrong unit.
    const bool valid = value_ >= UTF8_SMALLEST[length_] && value_ <= UNICODE_LAST;
    out_.add(value_, valid ? CS_DOUBLE_BYTE : CS_INVALID);
    return;
  }
  if (missing_) flushUTF8();
  if (byte < 0x80) {
    out_.add(byte, CS_ASCII);
    return;
  }
  // Entries rise by last byte, so the first match gives the length. 0xE3 passes 0xDF and stops at
  // 0xEF, keeping 0x03 with two bytes to come. Leads 0xC0 and 0xC1 are accepted and caught as
  // overlong on completion.
  static const struct { int last, length, mask; } LEADS[] = {
      {0xDF, 2, 0x1F}, {0xEF, 3, 0x0F}, {0xF7, 4, 0x07}, {0xFB, 5, 0x03}, {0xFD, 6, 0x01}};
  for (const auto& lead : LEADS) {
    if (byte <= lead.last) {
      value_ = byte & lead.mask;
      length_ = lead.length;
      missing_ = lead.length - 1;
      return;
    }
  }
}
