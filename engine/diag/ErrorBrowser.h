#pragma once
// A list window of text lines, created on first use: the error queue and the
// put-string output each keep one. Closing it by hand only hides it.
#include <FL/Fl_Window.H>

#include <string>
#include <vector>

class Fl_Multi_Browser;

class vemo_ErrorBrowser {
public:
  explicit vemo_ErrorBrowser(const char* title) : title_(title) {}
  ~vemo_ErrorBrowser();
  vemo_ErrorBrowser(const vemo_ErrorBrowser&) = delete;
  vemo_ErrorBrowser& operator=(const vemo_ErrorBrowser&) = delete;

  // Adds the text's lines, creating and showing the window if it does not exist.
  void append(const std::string& text);
  void clear();
  void destroy();

  bool exists() const { return window_ != nullptr; }
  int lineCount() const;
  std::string line(int index) const;  // 1-based, as the browser counts
  Fl_Window* window() const { return window_; }

  // The lines a text becomes: split at line ends, an empty piece kept when a
  // line end follows it, a final piece only when it is not empty.
  static std::vector<std::string> splitLines(const std::string& text);

private:
  void create();

  const char* title_;
  Fl_Window* window_ = nullptr;
  Fl_Multi_Browser* browser_ = nullptr;
};
