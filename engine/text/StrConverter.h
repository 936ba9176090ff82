#pragma once
// Converts byte strings between UTF-16, UTF-8, ISO-2022-JP, Shift_JIS and
// EUC-JP through twelve conversion pipelines, each built on first use and kept.
// The end of input is never fed, so an unfinished character or a shift state
// carries into the next conversion through the same pipeline. Bytes that
// cannot be converted vanish; nothing is reported.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/text/ConversionPipeline.h"
#include "engine/text/UniStr.h"

class vemo_StrConverter {
public:
  vemo_StrConverter();
  virtual ~vemo_StrConverter();
  vemo_StrConverter(const vemo_StrConverter&) = delete;
  vemo_StrConverter& operator=(const vemo_StrConverter&) = delete;

  // Each clears output, then appends the converted input; a null output is ignored.
  void JIStoUTF8(const std::string& input, std::string* output);
  void SJIStoUTF8(const std::string& input, std::string* output);
  void EUCtoUTF8(const std::string& input, std::string* output);
  void UTF16toUTF8(const std::string& input, std::string* output);
  // An unknown code leaves output untouched.
  void convertToUTF8(const std::string& input, std::string* output, vemo_StringCode code);

  void JIStoSJIS(const std::string& input, std::string* output);
  void EUCtoSJIS(const std::string& input, std::string* output);
  void UTF8toSJIS(const std::string& input, std::string* output);
  void UTF16toSJIS(const std::string& input, std::string* output);
  void convertToSJIS(const std::string& input, std::string* output, vemo_StringCode code);

  // Append the UTF-16 units of the converted input to the string.
  void JIStoUniStr(const std::string& input, vemo_UniStr* output);
  void SJIStoUniStr(const std::string& input, vemo_UniStr* output);
  void EUCtoUniStr(const std::string& input, vemo_UniStr* output);
  void UTF8toUniStr(const std::string& input, vemo_UniStr* output);

private:
  enum Route {
    JIS_UTF8, SJIS_UTF8, EUC_UTF8, UTF16_UTF8,
    JIS_UTF16, SJIS_UTF16, EUC_UTF16, UTF8_UTF16,
    JIS_SJIS, EUC_SJIS, UTF8_SJIS, UTF16_SJIS,
    ROUTE_COUNT
  };

  ConversionPipeline& pipeline(Route route);
  void toBytes(Route route, const std::string& input, std::string* output);
  void toUniStr(Route route, const std::string& input, vemo_UniStr* output);

  std::unique_ptr<ConversionPipeline> pipelines_[ROUTE_COUNT];
  std::vector<uint8_t> buffer_;
};

// The process-wide converter behind vemo_UniStr and the cached functions.
vemo_StrConverter& getStrConverter();

// The source encoding of the one-argument getUTF8Text and getSJISText.
void setDefaultSourceCode(vemo_StringCode code);
// The converted text of input, made on the first request for that input and
// kept until the program ends; later requests answer the same text whatever
// code they pass.
const char* getUTF8Text(const std::string& input, vemo_StringCode code);
const char* getUTF8Text(const std::string& input);
const char* getSJISText(const std::string& input, vemo_StringCode code);
const char* getSJISText(const std::string& input);
