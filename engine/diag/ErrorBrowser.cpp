/*
 * Keeps a text list window that exists only between the first append and destroy. append builds
 * the window on demand, splits its text into lines and scrolls to the end, while clear, lineCount
 * and line answer harmlessly when no window exists.
 */
#include "engine/diag/ErrorBrowser.h"

#include <FL/Fl_Multi_Browser.H>
#include <FL/Fl_Window.H>

namespace {
constexpr int WINDOW_W = 320;
constexpr int WINDOW_H = 520;
constexpr const char* LINE_SUFFIX = "\t\t\t ";
}  // namespace

vemo_ErrorBrowser::~vemo_ErrorBrowser() { destroy(); }

std::vector<std::string> vemo_ErrorBrowser::splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string::size_type start = 0;
  // Each line end closes a piece, so "a\n\nb" gives "a", "", "b"; text after the last line end
  // becomes one more piece only when it is not empty.
  for (std::string::size_type end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

void vemo_ErrorBrowser::append(const std::string& text) {
  if (!window_) create();
  for (const std::string& piece : splitLines(text)) browser_->add((piece + LINE_SUFFIX).c_str());
  browser_->lineposition(99999999, Fl_Browser::BOTTOM);
}

void vemo_ErrorBrowser::clear() {
  if (browser_) browser_->clear();
}

void vemo_ErrorBrowser::destroy() {
  // Deleting an FLTK window also deletes the browser it holds, so both pointers are reset.
  delete window_;
  window_ = nullptr;
  browser_ = nullptr;
}

int vemo_ErrorBrowser::lineCount() const { return browser_ ? browser_->size() : 0; }

std::string vemo_ErrorBrowser::line(int index) const {
  if (!browser_ || index < 1 || index > browser_->size()) return std::string();
  const char* text = browser_->text(index);
  return text ? text : "";
}

void vemo_ErrorBrowser::create() {
  // The current group is cleared so the new window is not added as a child of a group still being
  // built, and restored afterwards.
  Fl_Group* current = Fl_Group::current();
  Fl_Group::current(nullptr);
  window_ = new Fl_Window(WINDOW_W, WINDOW_H, title_);
  browser_ = new Fl_Multi_Browser(10, 10, 300, 500);
  window_->size_range(WINDOW_W, WINDOW_H, 0, 0);
  window_->resizable(browser_);
  window_->end();
  Fl_Group::current(current);
  window_->show();
}
