/*
 * Checks the on-screen text lists that show diagnostics. It covers how the error browser cuts
 * reported text into lines, and how window error mode fills a 320 by 520 window labelled "VEMO
 * Error Window". Each listed line carries the tab-and-space SUFFIX. It also checks that the
 * put-string browser goes away with the last render window and is made again when it is next used.
 */
#include <gtest/gtest.h>

#include <FL/Fl_Window.H>

#include <string>
#include <vector>

#include "engine/diag/ErrorBrowser.h"
#include "engine/diag/ErrorQueue.h"
#include "engine/diag/PutString.h"
#include "engine/window/Window.h"
#include "support/Display.h"

namespace {
const std::string SUFFIX = "\t\t\t ";

// Browser lines are numbered from 1 up to lineCount() inclusive, so the loop starts at 1 rather
// than 0.
std::vector<std::string> lines(const vemo_ErrorBrowser& browser) {
  std::vector<std::string> out;
  for (int i = 1; i <= browser.lineCount(); ++i) out.push_back(browser.line(i));
  return out;
}
}  // namespace

// The cases fix the edge rules: empty text gives no pieces, a final line end adds no empty piece,
// and "\n" alone still gives one empty piece.
TEST(ErrorBrowserSplit, PiecesBetweenLineEndsAreKept) {
  using V = std::vector<std::string>;
  struct Case {
    const char* text;
    V pieces;
  } cases[] = {
      {"", V{}},
      {"a", V{"a"}},
      {"a\n", V{"a"}},
      {"\n", V{""}},
      {"a\n\nb", V{"a", "", "b"}},
      {"head\nmessage", V{"head", "message"}},
      {"head\n\n", V{"head", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(vemo_ErrorBrowser::splitLines(c.text), c.pieces) << c.text;
}

TEST(ErrorWindow, WindowModeListsEachLineWithTheSuffix) {
  VEMO_REQUIRE_DISPLAY();
  // Switching back to drop mode right after the two reports stops later reports from reaching the
  // window, while the browser keeps what it already holds.
  setErrorMode(ERROR_MODE_WINDOW);
  reportMessage("a\n\nb");
  reportError("vemo_Color", "setColor", 2, "Color Range Error.");
  setErrorMode(ERROR_MODE_DROP);

  const vemo_ErrorBrowser& browser = getErrorBrowser();
  ASSERT_TRUE(browser.exists());
  EXPECT_STREQ(browser.window()->label(), "VEMO Error Window");
  EXPECT_EQ(browser.window()->w(), 320);
  EXPECT_EQ(browser.window()->h(), 520);
  // "a\n\nb" becomes three lines, the middle one empty. The error record becomes its header line
  // and then its message line, and every line ends in SUFFIX.
  EXPECT_EQ(lines(browser), (std::vector<std::string>{"a" + SUFFIX, SUFFIX, "b" + SUFFIX,
                                                      "vemo_Color::setColor -- ErrorCode 2" + SUFFIX,
                                                      "Color Range Error." + SUFFIX}));
}

// Both render windows live only inside the inner block, so the window count drops from 2 to 0 when
// it ends.
TEST(PutStringWindow, LastRenderWindowReleasesTheWindowAndANewOneIsMadeOnUse) {
  VEMO_REQUIRE_DISPLAY();
  setPutStringMode(PUTSTR_WINDOW);
  {
    vemo_Window first(0, 0, 64, 64, "first");
    vemo_Window second(0, 0, 64, 64, "second");
    EXPECT_EQ(vemo_Window::getWindowCount(), 2);
    putString("one");
    EXPECT_TRUE(getPutStringBrowser().exists());
    EXPECT_STREQ(getPutStringBrowser().window()->label(), "VEMO PutStr Window");
  }
  EXPECT_EQ(vemo_Window::getWindowCount(), 0);
  // With no render window left, the put-string browser no longer exists.
  EXPECT_FALSE(getPutStringBrowser().exists());

  // The next output makes the browser again, holding just the new formatted line.
  putStringF("%s %d", "two", 2);
  ASSERT_TRUE(getPutStringBrowser().exists());
  EXPECT_EQ(lines(getPutStringBrowser()), std::vector<std::string>{"two 2" + SUFFIX});
  clearPutStringWindow();
  EXPECT_EQ(getPutStringBrowser().lineCount(), 0);
  releasePutStringOutput();
}
