/*
 * Finds the executable's folder by reading the /proc/self/exe link and cutting it at its last
 * slash, and the current directory through getcwd; both double their buffer until the answer fits.
 */
#include "platform/Directory.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

namespace platform {

std::string folderOf(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos) return path;
  // A path such as "/app" gives "/" rather than an empty folder.
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace platform

std::string getExecutableDirectory() {
  std::vector<char> buffer(256);
  for (;;) {
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return std::string();
    // readlink adds no terminating null and fills the whole buffer when the path is longer, so
    // only a length below the size proves the path is complete.
    if (static_cast<size_t>(length) < buffer.size())
      return platform::folderOf(std::string(buffer.data(), static_cast<size_t>(length)));
    buffer.resize(buffer.size() * 2);
  }
}

std::string getCurrentDirectory() {
  std::vector<char> buffer(256);
  while (!getcwd(buffer.data(), buffer.size())) {
    if (errno != ERANGE) return std::string();
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

bool setExecutableDirectory() {
  std::string folder = getExecutableDirectory();
  if (folder.empty()) return false;
  return chdir(folder.c_str()) == 0;
}
