// Writes a recording in the folder format of libfreenect's replay library
// for the whole-viewer measurement: FRAMES depth and colour frames 1/30 s
// apart. Ten distinct frames are written; the others are symbolic links to
// them, since every index line needs a file name of its own (the name holds
// the frame's time).
//
//   make-recording <folder> [frames]
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int WIDTH = 640, HEIGHT = 480;
constexpr int DISTINCT = 10;
constexpr double PERIOD_S = 1.0 / 30.0;
constexpr uint16_t NO_READING = 2047;

bool writeFile(const std::string& path, const std::string& header, const std::vector<unsigned char>& body) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(header.data(), 1, header.size(), f) == header.size() &&
            std::fwrite(body.data(), 1, body.size(), f) == body.size();
  return std::fclose(f) == 0 && ok;
}

// A person-sized blob that walks across a sloping floor, so the depth
// picture changes every frame.
void makeFrame(int frame, std::vector<unsigned char>& depth, std::vector<unsigned char>& rgb) {
  const int cx = 160 + frame * 32, cy = 260;
  for (int y = 0; y < HEIGHT; ++y)
    for (int x = 0; x < WIDTH; ++x) {
      const int dx = x - cx, dy = y - cy;
      uint16_t raw = static_cast<uint16_t>(700 + y / 2);
      if (dx * dx * 4 + dy * dy < 110 * 110) raw = 600;
      if (x < 8) raw = NO_READING;
      unsigned char* d = &depth[2 * (static_cast<size_t>(y) * WIDTH + x)];
      d[0] = static_cast<unsigned char>(raw & 0xFF);
      d[1] = static_cast<unsigned char>(raw >> 8);
      unsigned char* c = &rgb[3 * (static_cast<size_t>(y) * WIDTH + x)];
      c[0] = static_cast<unsigned char>(x / 3 + frame * 20);
      c[1] = static_cast<unsigned char>(y / 2);
      c[2] = static_cast<unsigned char>((x ^ y) + frame);
    }
}

std::string name(char kind, int frame) {
  char text[64];
  std::snprintf(text, sizeof text, "%c-%.6f-%u.%s", kind, 1.0 + frame * PERIOD_S + (kind == 'r' ? 0.01 : 0.0),
                1000u + static_cast<unsigned>(frame), kind == 'd' ? "pgm" : "ppm");
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <folder> [frames]\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  const int frames = argc > 2 ? std::atoi(argv[2]) : 300;
  if (frames < 1 || (mkdir(folder.c_str(), 0755) != 0 && access(folder.c_str(), W_OK) != 0)) {
    std::fprintf(stderr, "cannot write %d frames into %s\n", frames, folder.c_str());
    return 1;
  }
  std::vector<unsigned char> depth(2 * WIDTH * HEIGHT), rgb(3 * WIDTH * HEIGHT);
  std::string index;
  for (int i = 0; i < frames; ++i) {
    const std::string d = name('d', i), r = name('r', i);
    if (i < DISTINCT) {
      makeFrame(i, depth, rgb);
      if (!writeFile(folder + "/" + d, "P5 640 480 65535\n", depth) ||
          !writeFile(folder + "/" + r, "P6 640 480 255\n", rgb))
        return 1;
    } else if (symlink(name('d', i % DISTINCT).c_str(), (folder + "/" + d).c_str()) != 0 ||
               symlink(name('r', i % DISTINCT).c_str(), (folder + "/" + r).c_str()) != 0) {
      return 1;
    }
    index += d + "\n" + r + "\n";
  }
  FILE* f = std::fopen((folder + "/INDEX.txt").c_str(), "w");
  if (!f || std::fputs(index.c_str(), f) < 0 || std::fclose(f) != 0) return 1;
  return 0;
}
