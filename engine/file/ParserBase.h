#pragma once
// The small text toolkit shared by the model-file readers: word splitting,
// number tests and conversions, and line reading with comment stripping.
// A reader fills its target shape through buildFromFaces; a reader without
// target fails at once. Readers report nothing to the error queue: a failure
// is the result false, and getFailure tells what and on which line.
#include <string>
#include <string_view>
#include <vector>

#include "engine/file/TextInput.h"

class vemo_ParserData;

class vemo_ParserBase {
public:
  vemo_ParserBase() = default;
  virtual ~vemo_ParserBase();
  vemo_ParserBase(const vemo_ParserBase&) = delete;
  vemo_ParserBase& operator=(const vemo_ParserBase&) = delete;

  void setTarget(vemo_ParserData* data) { target = data; }
  void addCommentMarker(const std::string& marker);

  static void toLower(std::string& text);
  static void trimWord(std::string& text);
  static std::string popWord(std::string& line, const std::string& specials);
  static long findWord(std::string_view text, std::string_view word, long start);
  static bool isIntegerText(std::string_view text);
  static bool isNumberText(std::string_view text);

  bool readLine(vemo_TextInput& in, std::string& line);
  bool readStrippedLine(vemo_TextInput& in, std::string& line);
  // The next line without its comment, as a view valid until the next read.
  bool nextStrippedLine(vemo_TextInput& in, std::string_view& line);
  bool getNextWord(vemo_TextInput& in, std::string& line, std::string& word, const std::string& blanks);

  // Why the last read failed ("line 12: endloop without outer loop"); empty after success.
  const std::string& getFailure() const { return failure_; }

  // Number conversions of a word in the manner of atof and atoi: leading
  // blanks and a sign are taken, anything unreadable gives 0.
  static double toDouble(std::string_view word);
  static int toInt(std::string_view word);
  // The decimal number that begins at p (a minus sign at most, no blanks),
  // converted as from_chars converts it; p moves past it. False, with p
  // where it was, when none begins there or it is out of range.
  static bool readNumber(const char*& p, const char* end, double& value);
  // Pops the next word (separators space, tab, CR, LF, comma) off the view.
  static std::string_view nextWord(std::string_view& text);

protected:
  bool fail(const vemo_TextInput& in, const std::string& reason);
  bool fail(const std::string& reason);
  // Opens the named file into the input; fails with a reason when it cannot.
  bool openInput(vemo_TextInput& in, const std::string& fileName);
  void clearFailure() { failure_.clear(); }

  std::vector<std::string> commentMarkers;
  vemo_ParserData* target = nullptr;

private:
  std::string failure_;
};

// Case-insensitive search of a lower-case needle; npos when absent.
size_t vemo_findNoCase(std::string_view text, std::string_view lowerNeedle, size_t start = 0);
