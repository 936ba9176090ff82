#pragma once
// Whole files for tests: what a program wrote, and what a test gives it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// A path in the test folder that no other test process uses: ctest runs the
// tests of one program side by side, each in a process of its own.
inline std::string tempPath(const std::string& name) {
  return ::testing::TempDir() + std::to_string(getpid()) + "-" + name;
}

// The file's bytes; empty when it cannot be read.
inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the file's content with the header's bytes, then the body's;
// false when it cannot be written.
inline bool writeFile(const std::string& path, const std::string& header, const std::vector<uint8_t>& body = {}) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(header.data(), 1, header.size(), f) == header.size() &&
                  (body.empty() || std::fwrite(body.data(), 1, body.size(), f) == body.size());
  return std::fclose(f) == 0 && ok;
}
