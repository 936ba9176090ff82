#pragma once
// The engine's Unicode string: UTF-16 code units filled from byte strings in
// five encodings or read line by line from a text file, and walked one line at
// a time. Only readFile reports (when the file cannot be opened); bytes that
// cannot be converted vanish from the result.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/BaseObject.h"
#include "engine/diag/ErrorQueue.h"

// The encoding of a byte string.
typedef int32_t vemo_StringCode;

enum : int32_t {
  STR_UTF16 = 0,  // little-endian units
  STR_UTF8 = 1,
  STR_JIS = 2,    // ISO-2022-JP
  STR_SJIS = 3,   // Shift_JIS in the code page 932 repertoire
  STR_EUC = 4,    // EUC-JP
};

class vemo_UniStr : public vemo_BaseObject {
public:
  vemo_UniStr();
  vemo_UniStr(const vemo_UniStr& other);
  vemo_UniStr& operator=(const vemo_UniStr& other);
  ~vemo_UniStr() override;

  int getLength() const { return static_cast<int>(units_.size()); }
  // -1 when index is outside 0 ... length - 1.
  int getCode(int index) const;
  // Index of the first unit equal to code at or after start, or -1.
  int find(int start, int code) const;

  void clear();
  void removeLast();
  void pushBack(int code) { units_.push_back(code); }
  // Copies other's units and rewinds the line cursor; 0 and no change for null.
  int copyFrom(const vemo_UniStr* other);

  // The units from the line cursor up to the next line feed (not copied) into
  // out; false at the end of the string or for a null out.
  bool getLine(vemo_UniStr* out);

  // STR_UTF16 replaces the content with the little-endian units of bytes; the
  // other codes append the converted text; an unknown code changes nothing.
  void convert(const std::string& bytes, vemo_StringCode code);
  // Replaces the content with the file's text. UTF-16 files keep line feeds
  // only; in the other codes the line ends stay as they are in the file.
  bool readFile(const char* path, vemo_StringCode code);
  // printf into a 0xFFFF-byte buffer, then convert with code.
  void format(vemo_StringCode code, const char* fmt, ...) VEMO_PRINTF_FORMAT(3, 4);
  // One message line per unit: "label[i] = unit" ("str" for an empty label).
  void dump(const char* label) const;

private:
  bool readLine(std::FILE* file, vemo_StringCode code);
  bool readUTF16Line(std::FILE* file);

  std::vector<int32_t> units_;
  int32_t cursor_ = 0;
};
