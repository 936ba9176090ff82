#pragma once
// The running executable's folder and the process's current directory.
#include <string>

// The folder of the running executable without a trailing '/'; empty when the
// executable's path cannot be read.
std::string getExecutableDirectory();
std::string getCurrentDirectory();
// Makes the executable's folder the current directory; false when it is unknown.
bool setExecutableDirectory();

namespace platform {
// The folder part of a path: everything before the last '/', or the whole
// path when it has none.
std::string folderOf(const std::string& path);
}  // namespace platform
