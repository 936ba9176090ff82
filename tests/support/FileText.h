#pragma once
// A whole file's bytes, for tests that compare what a program wrote; empty
// when the file cannot be read.
#include <fstream>
#include <iterator>
#include <string>

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
