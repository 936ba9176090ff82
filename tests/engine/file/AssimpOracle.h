#pragma once
// assimp's command-line tool as the oracle of the model-file tests: `assimp
// info -r` (a raw import, no post-processing) for the counts.
#include <sys/stat.h>

#include <cstdio>
#include <string>

inline const std::string ASSIMP_MODELS = "/usr/share/assimp/models/";

inline bool fileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

struct AssimpCounts {
  long vertices = -1;
  long faces = -1;
};

inline AssimpCounts assimpCounts(const std::string& path) {
  AssimpCounts counts;
  FILE* p = popen(("assimp info '" + path + "' -r 2>/dev/null").c_str(), "r");
  if (!p) return counts;
  char line[512];
  while (std::fgets(line, sizeof line, p)) {
    std::sscanf(line, "Vertices: %ld", &counts.vertices);
    std::sscanf(line, "Faces: %ld", &counts.faces);
  }
  pclose(p);
  return counts;
}
