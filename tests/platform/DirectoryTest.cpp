/*
 * Tests folderOf path splitting, the executable directory taken from /proc/self/exe, and
 * setExecutableDirectory moving the current directory there. It also tests nesting of clock
 * periods and sleepMs.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "platform/Clock.h"
#include "platform/Directory.h"

// folderOf drops a trailing slash, keeps "/" for a file at the root, and returns a bare name or an
// empty string unchanged.
TEST(Directory, FolderOfAPath) {
  struct Case {
    const char* path;
    const char* folder;
  } cases[] = {
      {"/usr/bin/viewer", "/usr/bin"},
      {"/viewer", "/"},
      {"viewer", "viewer"},
      {"a/b/", "a/b"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::folderOf(c.path), c.folder) << c.path;
}

TEST(Directory, ExecutableDirectoryIsTheFolderOfThisProgram) {
  char resolved[PATH_MAX];
  ASSERT_NE(realpath("/proc/self/exe", resolved), nullptr);
  std::string folder = getExecutableDirectory();
  EXPECT_EQ(folder, platform::folderOf(resolved));
  // The folder never ends in a slash.
  EXPECT_NE(folder.back(), '/');
}

TEST(Directory, SetExecutableDirectoryChangesTheCurrentDirectory) {
  std::string before = getCurrentDirectory();
  ASSERT_EQ(chdir("/"), 0);
  EXPECT_EQ(getCurrentDirectory(), "/");
  EXPECT_TRUE(setExecutableDirectory());
  EXPECT_EQ(getCurrentDirectory(), getExecutableDirectory());
  // Restores the starting directory so later tests see the usual working directory.
  ASSERT_EQ(chdir(before.c_str()), 0);
}

TEST(Clock, PeriodsNestAndUnbalancedEndsFail) {
  // A period of 0 is refused. Each begin needs its own end, so a third end fails.
  EXPECT_FALSE(platform::timeBeginPeriod(0));
  EXPECT_TRUE(platform::timeBeginPeriod(1));
  EXPECT_TRUE(platform::timeBeginPeriod(1));
  EXPECT_TRUE(platform::timeEndPeriod(1));
  EXPECT_TRUE(platform::timeEndPeriod(1));
  EXPECT_FALSE(platform::timeEndPeriod(1));
}

TEST(Clock, SleepAdvancesTheMillisecondClock) {
  uint32_t start = platform::timeGetTime();
  platform::sleepMs(5);
  EXPECT_GE(platform::timeGetTime() - start, 5u);
}
