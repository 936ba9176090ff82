/*
 * Builds a small replay recording on disk from fixed pixel functions, so a test can compare what
 * the sensor delivers with recordedRaw and recordedRgb for the same frame and pixel.
 * writeRecording makes a fresh folder and writes one depth and one colour file per frame, named by
 * recordedFile. It lists them in INDEX.txt as a depth line, then a colour line, for each frame.
 * removeRecording deletes the folder afterwards.
 */
#include "support/FakenectRecording.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <vector>

#include "platform/sensor/FreenectSensor.h"
#include "support/FileText.h"

using namespace platform;

uint16_t recordedRaw(int frame, int x, int y) {
  // Every x divisible by 50 is a no-reading pixel, and all other values stay below 1100; for
  // example, frame 1, x 10, y 20 gives (30 + 40 + 7) % 1100 = 77.
  return x % 50 == 0 ? FREENECT_RAW_NO_READING : uint16_t((x * 3 + y * 2 + frame * 7) % 1100);
}

void recordedRgb(int frame, int x, int y, uint8_t rgb[3]) {
  rgb[0] = uint8_t(x + frame * 40);
  rgb[1] = uint8_t(y * 3);
  rgb[2] = uint8_t((x ^ y) + frame);
}

std::string writeRecording() {
  char folder[] = "/tmp/vemo-replay-XXXXXX";
  if (mkdtemp(folder) == nullptr) return "";
  std::string index;
  for (int i = 0; i < RECORDED_FRAMES; ++i) {
    std::vector<uint8_t> depth(640 * 480 * 2), rgb(640 * 480 * 3);
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        const uint16_t raw = recordedRaw(i, x, y);
        // Each raw word is stored low byte first, so 300 is written as 44 then 1.
        depth[(y * 640 + x) * 2] = uint8_t(raw & 0xFF);
        depth[(y * 640 + x) * 2 + 1] = uint8_t(raw >> 8);
        recordedRgb(i, x, y, &rgb[(y * 640 + x) * 3]);
      }
    }
    const std::string depthPath = recordedFile(folder, 'd', i), colorPath = recordedFile(folder, 'r', i);
    if (!writeFile(depthPath, "P5 640 480 65535\n", depth)) return "";
    if (!writeFile(colorPath, "P6 640 480 255\n", rgb)) return "";
    index += depthPath.substr(depthPath.rfind('/') + 1) + "\n" + colorPath.substr(colorPath.rfind('/') + 1) + "\n";
  }
  if (!writeFile(std::string(folder) + "/INDEX.txt", index)) return "";
  return folder;
}

void removeRecording(const std::string& folder) {
  std::string command = "rm -rf '" + folder + "'";
  EXPECT_EQ(std::system(command.c_str()), 0);
}


std::string recordedFile(const std::string& folder, char kind, int frame) {
  char name[64];
  // The replay sleeps the recorded gaps, so later frames come after the streams are open.
  if (kind == 'd')
    std::snprintf(name, sizeof name, "d-%.6f-%u.pgm", 1.0 + frame * 0.2, 1000u + unsigned(frame));
  else
    std::snprintf(name, sizeof name, "r-%.6f-%u.ppm", 1.01 + frame * 0.2, 2000u + unsigned(frame));
  return folder + "/" + name;
}
