#pragma once
// Conversion modules: rewrite a character record from one character set into
// another, in place. A character that cannot be mapped becomes CS_INVALID.
#include "engine/text/CodeChar.h"

class ConversionModule {
public:
  virtual ~ConversionModule() = default;
  virtual int expansion() const { return 1; }
  // Rewrites the record and answers it as a one-record list.
  virtual CodeChar* convert(CodeChar* record) = 0;
};

// EUC-JP two-byte and JIS X 0212 codes to their JIS row/cell form.
class EUCtoJISModule : public ConversionModule {
public:
  CodeChar* convert(CodeChar* record) override;
};

// JIS X 0201, JIS X 0208 (code page 932's values), JIS X 0212 and ISO 8859 to
// Unicode; with the NEC switch on, JIS row 13 and rows 89-92 take the NEC and
// NEC-selected IBM characters.
class JIStoUnicodeModule : public ConversionModule {
public:
  explicit JIStoUnicodeModule(bool necExtension = true) : necExtension_(necExtension) {}
  CodeChar* convert(CodeChar* record) override;

private:
  bool necExtension_;
};

// Shift_JIS in the code page 932 repertoire to Unicode.
class SJIStoUnicodeModule : public ConversionModule {
public:
  CodeChar* convert(CodeChar* record) override;
};

// Unicode to Shift_JIS in the code page 932 repertoire.
class UnicodeToSJISModule : public ConversionModule {
public:
  CodeChar* convert(CodeChar* record) override;
};
