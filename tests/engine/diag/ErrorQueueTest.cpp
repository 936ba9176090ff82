/*
 * Tests the error queue, whose mode decides what each report does. A report can be dropped,
 * queued, printed at once to stdout, stderr or a file, or kept until printNextError discards it.
 * The queue, mode and error file are shared global state, so the fixture drains the queue and
 * returns to drop mode before and after every test, and also closes any error file. The tests
 * cover record text with and without a header, print order, what happens when an immediate mode
 * meets a filled queue, null arguments and the 1023-character cut of formatted text.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine/diag/ErrorQueue.h"
#include "support/ErrorCapture.h"
#include "support/FileText.h"

#include <vector>

namespace {

// Runs each test from mode 0 with an empty queue and leaves it that way.
class ErrorQueueTest : public ::testing::Test {
protected:
  void SetUp() override { reset(); }
  void TearDown() override {
    reset();
    setErrorFile(nullptr);
  }
  static void reset() {
    vemo_ErrorRecord record;
    // takeNextError returns false once the queue is empty, so this loop throws away every record
    // still waiting.
    while (takeNextError(record)) {}
    setErrorMode(ERROR_MODE_DROP);
  }
};

std::string tempPath(const char* name) {
  // Adding the process id gives runs in separate processes separate files under the shared temp
  // directory.
  return std::string(::testing::TempDir()) + name + std::to_string(getpid());
}

}  // namespace

TEST_F(ErrorQueueTest, ModeZeroKeepsNothing) {
  reportError("vemo_MatrixAdmin", "setScale", 1, "Zero Scale Error.");
  reportMessage("dump");
  EXPECT_EQ(getErrorCount(), 0);
  EXPECT_FALSE(printNextError());
}

// A header record renders as "class::method -- ErrorCode n" plus a line end and then the message.
// The line end stays even when the message is empty, and negative codes print unchanged. A record
// without a header is its message alone.
TEST_F(ErrorQueueTest, RecordTextWithAndWithoutHeader) {
  struct Case {
    vemo_ErrorRecord record;
    const char* text;
  } cases[] = {
      {{"vemo_MatrixAdmin", "setScale", 1, "Zero Scale Error.", true},
       "vemo_MatrixAdmin::setScale -- ErrorCode 1\nZero Scale Error."},
      {{"vemo_UniStr", "readFile", 1, "", true}, "vemo_UniStr::readFile -- ErrorCode 1\n"},
      {{"", "", -1, "plain message", false}, "plain message"},
      {{"c", "m", -7, "", true}, "c::m -- ErrorCode -7\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.record.text(), c.text);
}

TEST_F(ErrorQueueTest, QueuedRecordsPrintInReportOrderUnderTheNewMode) {
  setErrorMode(ERROR_MODE_ALERT_QUEUED);
  reportError("vemo_A", "first", 1, "one");
  reportErrorCode("vemo_B", "second", 2);
  reportMessage("three");
  EXPECT_EQ(getErrorCount(), 3);

  // Records queued under one mode are printed under whatever mode is set when printNextError runs.
  setErrorMode(ERROR_MODE_STDOUT);
  ::testing::internal::CaptureStdout();
  EXPECT_TRUE(printNextError());
  EXPECT_TRUE(printNextError());
  EXPECT_TRUE(printNextError());
  // Once all three records are printed, the queue is empty and printNextError reports false.
  EXPECT_FALSE(printNextError());
  std::string out = ::testing::internal::GetCapturedStdout();
  // The header-only record ends in its own line end, so an empty line follows it.
  EXPECT_EQ(out,
            "vemo_A::first -- ErrorCode 1\none\n"
            "vemo_B::second -- ErrorCode 2\n\n"
            "three\n");
}

TEST_F(ErrorQueueTest, OddModesPrintAtOnceAndKeepNothing) {
  setErrorMode(ERROR_MODE_STDERR);
  ::testing::internal::CaptureStderr();
  reportErrorCode("vemo_UniStr", "readFile", 1);
  std::string err = ::testing::internal::GetCapturedStderr();
  // The header-only text already ends in "\n" and printing adds another, hence two line ends.
  EXPECT_EQ(err, "vemo_UniStr::readFile -- ErrorCode 1\n\n");
  EXPECT_EQ(getErrorCount(), 0);
}

TEST_F(ErrorQueueTest, AnOddModePrintsTheOldestQueuedRecordFirst) {
  setErrorMode(ERROR_MODE_STDOUT_QUEUED);
  // With "old" still queued, a report made in an immediate mode prints the oldest record first and
  // queues "new" in its place, so the count stays at 1.
  reportMessage("old");
  setErrorMode(ERROR_MODE_STDOUT);
  ::testing::internal::CaptureStdout();
  reportMessage("new");
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "old\n");
  EXPECT_EQ(getErrorCount(), 1);
}

TEST_F(ErrorQueueTest, FileModeAppendsToTheErrorFile) {
  std::string path = tempPath("vemo_errors_");
  std::remove(path.c_str());
  ASSERT_TRUE(setErrorFile(path.c_str()));
  setErrorMode(ERROR_MODE_FILE);
  reportError("vemo_Color", "setColor", 2, "Color Range Error.");
  reportMessage("second");
  // Passing nullptr closes the open file, and the call returns false because no file is open
  // afterwards.
  EXPECT_FALSE(setErrorFile(nullptr));  // closes the file
  EXPECT_EQ(readFile(path), "vemo_Color::setColor -- ErrorCode 2\nColor Range Error.\nsecond\n");
  std::remove(path.c_str());
}

// The open fails, so file mode has nowhere to write. printNextError still takes "a" off the queue
// and returns true, and each later report prints the oldest record and keeps the new one.
TEST_F(ErrorQueueTest, FileModeWithoutAFileConsumesRecords) {
  EXPECT_FALSE(setErrorFile("/nonexistent-folder/errors.txt"));
  setErrorMode(ERROR_MODE_KEEP);
  reportMessage("a");
  reportMessage("b");
  setErrorMode(ERROR_MODE_FILE);
  EXPECT_TRUE(printNextError());
  EXPECT_EQ(getErrorCount(), 1);
  reportMessage("c");  // prints "b", keeps "c"
  EXPECT_EQ(getErrorCount(), 1);
}

TEST_F(ErrorQueueTest, KeepModeDiscardsOnPrint) {
  // A mode value of ERROR_MODE_KEEP + 5 still keeps records. Printing then discards the record
  // without writing to stdout or stderr.
  setErrorMode(ERROR_MODE_KEEP + 5);
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  reportMessage("kept");
  EXPECT_EQ(getErrorCount(), 1);
  EXPECT_TRUE(printNextError());
  EXPECT_EQ(getErrorCount(), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(ErrorQueueTest, NullArgumentsBecomeEmptyTexts) {
  ErrorCapture capture;
  // Null class and method names become empty texts, so the header reads ":: -- ErrorCode 3" with
  // its line end.
  reportError(nullptr, nullptr, 3, static_cast<const char*>(nullptr));
  reportMessage(static_cast<const char*>(nullptr));
  reportMessageF(nullptr);
  std::vector<vemo_ErrorRecord> records = capture.take();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].text(), ":: -- ErrorCode 3\n");
  EXPECT_EQ(records[1].text(), "");
  EXPECT_EQ(records[2].text(), "");
  EXPECT_EQ(formatString(nullptr), "");
}

TEST_F(ErrorQueueTest, FormattedTextsAreCutAt1023Characters) {
  std::string longText(5000, 'x');
  // 5000 characters are cut down to 1023, while short formatted texts pass through whole.
  EXPECT_EQ(formatString("%s", longText.c_str()), std::string(1023, 'x'));
  EXPECT_EQ(formatString("%d/%s", 42, "ok"), "42/ok");

  ErrorCapture capture;
  // The "tail" falls beyond the cut, so the message holds only the 1023 x's. Formatted messages
  // carry no header and error code -1.
  reportMessageF("%s%s", longText.c_str(), "tail");
  std::vector<vemo_ErrorRecord> records = capture.take();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].message, std::string(1023, 'x'));
  EXPECT_FALSE(records[0].header);
  EXPECT_EQ(records[0].errorCode, -1);
}

TEST_F(ErrorQueueTest, SetErrorFileOnAnUnwritablePathFails) {
  // An unwritable path under /proc and an empty path both fail to open.
  EXPECT_FALSE(setErrorFile("/proc/vemo-cannot-write-here"));
  EXPECT_FALSE(setErrorFile(""));
}
