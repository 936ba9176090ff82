#pragma once
// Keys a viewer child process answers with a printed line.
#include <cstdlib>
#include <string>

#include "platform/Clock.h"
#include "support/FileText.h"

// The rest of the first line of the file that starts with prefix; empty
// while there is no such whole line.
inline std::string printedLine(const std::string& path, const std::string& prefix) {
  const std::string text = readFile(path);
  const size_t at = text.find(prefix);
  if (at == std::string::npos) return std::string();
  const size_t end = text.find('\n', at);
  return end == std::string::npos ? std::string() : text.substr(at + prefix.size(), end - at - prefix.size());
}

// Holds the key down until the viewer prints the line that answers it, at
// most timeoutMs. The viewer polls the keyboard once a frame, so a short
// press is missed when frames are slow on a loaded machine; a held key is
// one press. Returns the printed rest of the line, empty when none came.
inline std::string pressUntilPrinted(const std::string& key, const std::string& output, const std::string& prefix,
                                     int timeoutMs = 15000) {
  if (std::system(("xdotool keydown " + key).c_str()) != 0) return std::string();
  std::string line;
  for (int waited = 0; waited < timeoutMs && (line = printedLine(output, prefix)).empty(); waited += 100)
    platform::sleepMs(100);
  const bool released = std::system(("xdotool keyup " + key).c_str()) == 0;
  return released ? line : std::string();
}
