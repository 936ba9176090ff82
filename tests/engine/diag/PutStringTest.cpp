/*
 * Tests put-string output. Stdout and stderr modes write the text plus a line end, formatted text
 * is cut at 65535 characters, and file mode writes only while a file is open. An unknown mode
 * writes nothing yet is still stored as the mode. The mode and file are global, so TearDown closes
 * any file and goes back to window mode.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/diag/PutString.h"

namespace {
class PutStringTest : public ::testing::Test {
protected:
  void TearDown() override {
    setPutStringFile(nullptr);
    setPutStringMode(PUTSTR_WINDOW);
  }
};
}  // namespace

TEST_F(PutStringTest, ConsoleModesWriteTheLineAndALineEnd) {
  setPutStringMode(PUTSTR_STDOUT);
  ::testing::internal::CaptureStdout();
  putString("hello");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "hello\n");

  setPutStringMode(PUTSTR_STDERR);
  ::testing::internal::CaptureStderr();
  putStringF("%d-%s", 7, "x");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "7-x\n");
}

TEST_F(PutStringTest, FormattedOutputIsCutAt65535Characters) {
  setPutStringMode(PUTSTR_STDOUT);
  std::string longText(70000, 'y');
  ::testing::internal::CaptureStdout();
  putStringF("%s", longText.c_str());
  // 70000 characters come out as 65535 of them, and the line end is still added after the cut.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), std::string(65535, 'y') + "\n");
}

TEST_F(PutStringTest, FileModeAppendsOnlyWhenAFileIsOpen) {
  std::string path = std::string(::testing::TempDir()) + "vemo_putstr_" + std::to_string(getpid());
  std::remove(path.c_str());
  setPutStringMode(PUTSTR_FILE);
  // No file is open yet, so this line is dropped and never shows up in the file read back below.
  putString("lost");
  ASSERT_TRUE(setPutStringFile(path.c_str()));
  putString("kept");
  putString("again");
  // After this failed open, the test reads the earlier file and expects exactly the two lines
  // written while it was open.
  EXPECT_FALSE(setPutStringFile("/nonexistent-folder/putstr.txt"));
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "kept\nagain\n");
  std::remove(path.c_str());
}

TEST_F(PutStringTest, UnknownModesWriteNothing) {
  setPutStringMode(0);
  ::testing::internal::CaptureStdout();
  putString("nothing");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  // Mode 0 is unknown, yet getPutStringMode still reports it.
  EXPECT_EQ(getPutStringMode(), 0);
}
