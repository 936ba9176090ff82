#pragma once
// Decoders: turn the bytes of one encoding, fed one at a time, into character
// records. A byte that cannot be decoded becomes a CS_INVALID record; nothing
// is reported. The byte -1 is the end marker: pending bytes come out invalid,
// followed by one CS_END record.
#include <cstdint>

#include "engine/text/CodeChar.h"

class CodeDecoder {
public:
  static const int END_MARKER = -1;

  virtual ~CodeDecoder() = default;
  // Records given out per input byte, for buffer sizing.
  virtual int expansion() const { return 1; }
  // The records for one byte (0 ... 255 or END_MARKER); null when none. The
  // list stays valid until the next call.
  virtual CodeChar* decode(int byte) = 0;

protected:
  CodeCharList out_;
};

// ISO 2022 with the designations of ISO-2022-JP and its extensions.
class JISDecoder : public CodeDecoder {
public:
  // G0 ASCII, G1 JIS X 0208, G2 ISO 8859-1, G3 JIS X 0212, GL = G0, GR = G2;
  // a designation into G0 also invokes it into GL when invokeOnDesignate is set.
  explicit JISDecoder(bool invokeOnDesignate = true);
  CodeChar* decode(int byte) override;

private:
  void handle(int byte);
  void handleEscape(int byte);
  void designate(int g, int32_t set, bool invoke);
  void give(int32_t code, int32_t set);
  void flushEscape();

  int32_t g_[4];
  int32_t gl_;
  int32_t gr_;
  int32_t savedGL_ = 0;
  int32_t savedGR_ = 0;
  bool shiftedGL_ = false;
  bool shiftedGR_ = false;
  int pending_ = -1;
  uint8_t escape_[3] = {0, 0, 0};
  int escapeLength_ = 0;
  bool invokeOnDesignate_;
};

class EUCDecoder : public CodeDecoder {
public:
  CodeChar* decode(int byte) override;

private:
  int lead_ = -1;
  int second_ = -1;  // after the lead 0x8F
};

class SJISDecoder : public CodeDecoder {
public:
  CodeChar* decode(int byte) override;
  // True when no lead byte waits for its trail.
  bool idle() const { return lead_ < 0; }

private:
  int lead_ = -1;
};

// UTF-8 (form 8) or UTF-16 (form 16). Byte orders: 0 big-endian, 1 little-
// endian, both switched by a byte-order mark; 2 and 3 the same orders fixed.
class UnicodeDecoder : public CodeDecoder {
public:
  explicit UnicodeDecoder(int form, int order = 0);
  CodeChar* decode(int byte) override;
  // True when no partial character is held.
  bool idle() const { return missing_ == 0 && pendingByte_ < 0 && highSurrogate_ < 0; }

private:
  void decodeUTF8(int byte);
  void decodeUTF16(int byte);
  void unitUTF16(int32_t unit);
  void flushUTF8();
  void end();

  int form_;
  int order_;
  bool expectMark_ = true;
  int pendingByte_ = -1;        // UTF-16: first byte of a unit
  int32_t highSurrogate_ = -1;  // UTF-16: held high surrogate
  int32_t value_ = 0;           // UTF-8: bits collected so far
  int missing_ = 0;             // UTF-8: continuation bytes still expected
  int length_ = 0;              // UTF-8: bytes of the open sequence
};
