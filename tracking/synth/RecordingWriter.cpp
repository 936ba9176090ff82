/*
 * Turns a scene plan into a recording folder. makeFolder checks the target, a SceneRenderer
 * renders each frame in order, and each frame gets a colour file and a depth file, both with the
 * platform header, listed in the index. truthRow adds one CSV line per visible person. The colour
 * picture is drawn from the renderer's true depth and labels, while the depth file carries the raw
 * readings as little-endian 16-bit words. Any failing open, write, link or flush stops the run
 * with its reason in problem, and files already written stay in place.
 */
#include "tracking/synth/RecordingWriter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/sensor/Recording.h"

namespace vemosynth {

using namespace vemotrack;

namespace {

// Lets unique_ptr close the index and truth files on every early return; a failed open leaves a
// null pointer, which is skipped.
struct FileCloser {
  void operator()(FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Writes the header, then the body, to a new file. When fopen fails, f is null, so neither write
// nor close runs and the errno from fopen is reported.
bool writeWhole(const std::string& path, const std::string& header, const void* body, size_t bytes,
                std::string& problem) {
  FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f && std::fwrite(header.data(), 1, header.size(), f) == header.size() &&
            std::fwrite(body, 1, bytes, f) == bytes;
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok) problem = path + ": " + std::strerror(errno);
  return ok;
}

// An existing folder is accepted, but one that already has an index file is refused, so one
// recording is never written over another. mkdir makes only the last level, so a missing parent
// folder fails.
bool makeFolder(const std::string& folder, std::string& problem) {
  if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
    problem = folder + ": " + std::strerror(errno);
    return false;
  }
  if (access((folder + "/" + platform::RECORDING_INDEX).c_str(), F_OK) == 0) {
    problem = folder + " already holds a recording";
    return false;
  }
  return true;
}

// Writes the fields in the order truthHeader names them, with the joints to four decimals.
void truthRow(FILE* f, const std::string& file, const PersonTruth& t) {
  std::fprintf(f, "%s,%d", file.c_str(), t.person);
  for (const Point3& p : t.joints) std::fprintf(f, ",%.4f,%.4f,%.4f", p.x, p.y, p.z);
  std::fprintf(f, ",%d,%d\n", t.pixels, t.jointsInView);
}

}  // namespace

// Builds names that line up with truthRow's joint order; joint 0 gives j0_x,j0_y,j0_z.
std::string truthHeader() {
  std::string h = "file,player";
  for (int j = 0; j < JOINT_COUNT; ++j)
    for (const char* axis : {"x", "y", "z"}) h += ",j" + std::to_string(j) + "_" + axis;
  return h + ",pixels,joints_in_view";
}

void colorPicture(const DepthRenderer& picture, unsigned char* rgb) {
  static const unsigned char palette[6][3] = {{220, 90, 60}, {70, 170, 90}, {80, 110, 210},
                                              {210, 180, 60}, {170, 80, 190}, {60, 180, 190}};
  const std::vector<float>& depth = picture.trueDepth();
  const std::vector<uint8_t>& labels = picture.labels();
  const int w = picture.width(), h = picture.height(), s = picture.step();
  for (int y = 0; y < DepthRenderer::FULL_HEIGHT; ++y)
    for (int x = 0; x < DepthRenderer::FULL_WIDTH; ++x) {
      // Maps a full-size pixel to the rendered picture by dividing by the step and clamping to the
      // last row and column; at step 2, full pixel (5,3) reads rendered pixel (2,1).
      const size_t src = size_t(std::min(h - 1, y / s)) * size_t(w) + size_t(std::min(w - 1, x / s));
      const double z = depth[src];
      // Nearer is brighter. A depth of 2 m gives 1.1 - 0.24 = 0.86, and 7 m or more hits the 0.35
      // floor. A pixel with no depth (z <= 0) gets 0.25.
      const double shade = z > 0 ? std::max(0.35, 1.1 - 0.12 * z) : 0.25;
      unsigned char* out = rgb + (size_t(y) * DepthRenderer::FULL_WIDTH + size_t(x)) * 3;
      for (int c = 0; c < 3; ++c) {
        // Label 0 is the room, grey 190; person labels from 1 pick palette colours, and label 7
        // wraps round to the first colour.
        const double base = labels[src] ? palette[(labels[src] - 1) % 6][c] : 190.0;
        out[c] = (unsigned char)std::min(255.0, base * shade);
      }
    }
}

bool writeRecording(const ScenePlan& plan, const std::string& folder, const WriteOptions& options,
                    std::string& problem) {
  if (!makeFolder(folder, problem)) return false;
  // Step 1 renders the full 640 x 480 picture, the size of the rgb and raw buffers.
  SceneRenderer scene(1);
  if (!scene.open(plan, problem)) return false;
  File index(std::fopen((folder + "/" + platform::RECORDING_INDEX).c_str(), "w"));
  File truth(std::fopen((folder + "/TRUTH.csv").c_str(), "w"));
  if (!index || !truth) {
    problem = folder + ": " + std::strerror(errno);
    return false;
  }
  std::fprintf(truth.get(), "%s\n", truthHeader().c_str());
  std::vector<unsigned char> rgb(size_t(DepthRenderer::FULL_WIDTH) * DepthRenderer::FULL_HEIGHT * 3);
  std::vector<unsigned char> raw(size_t(DepthRenderer::FULL_WIDTH) * DepthRenderer::FULL_HEIGHT * 2);
  std::string firstColor;
  for (int frame = 0; frame < scene.frameCount(); ++frame) {
    scene.render(frame);
    // Frame times start at 1 s, and each colour name is 2 ms later than its depth partner; frame 3
    // is depth 1.100 s and colour 1.102 s.
    const double seconds = 1.0 + frame * plan.framePeriod;
    const std::string colorName = platform::recordingFileName(platform::RECORDING_COLOR, seconds + 0.002, uint32_t(frame));
    const std::string depthName = platform::recordingFileName(platform::RECORDING_DEPTH, seconds, uint32_t(frame));
    // The symlink target is only the file name, so the link resolves inside the folder wherever
    // the folder is moved.
    if (options.stillColor && !firstColor.empty()) {
      if (symlink(firstColor.c_str(), (folder + "/" + colorName).c_str()) != 0) {
        problem = folder + "/" + colorName + ": " + std::strerror(errno);
        return false;
      }
    } else {
      colorPicture(scene.picture(), rgb.data());
      if (!writeWhole(folder + "/" + colorName, platform::recordingHeader(platform::RECORDING_COLOR), rgb.data(),
                      rgb.size(), problem))
        return false;
      firstColor = colorName;
    }
    const std::vector<uint16_t>& readings = scene.picture().raw();
    for (size_t i = 0; i < readings.size(); ++i) {
      // Low byte first, so the file is little-endian whatever the machine's byte order.
      raw[2 * i] = uint8_t(readings[i] & 0xFF);
      raw[2 * i + 1] = uint8_t(readings[i] >> 8);
    }
    if (!writeWhole(folder + "/" + depthName, platform::recordingHeader(platform::RECORDING_DEPTH), raw.data(),
                    raw.size(), problem))
      return false;
    // The index lists the colour name, then the depth name, for each frame; truth rows are keyed
    // by the depth name.
    std::fprintf(index.get(), "%s\n%s\n", colorName.c_str(), depthName.c_str());
    for (const PersonTruth& t : scene.truth()) truthRow(truth.get(), depthName, t);
  }
  // Index and truth lines are buffered, so write errors show up here; the later closes done by
  // File are not checked.
  if (std::fflush(index.get()) != 0 || std::fflush(truth.get()) != 0) {
    problem = folder + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace vemosynth
