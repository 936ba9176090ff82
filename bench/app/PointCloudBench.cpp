// One 320 x 240 depth frame through the point cloud's update and through the
// player segmentation, against a memcpy of the same frame; the three
// alternate round by round in one run (variant 0 memcpy, 1 cloud, 2
// segmentation).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "tracking/PlayerSegmenter.h"
#include "app/PointCloudModel.h"
#include "engine/image/Image.h"
#include "platform/sensor/SimulatedSensor.h"

namespace {

constexpr int PIXELS = PointCloudModel::PIXELS;

// The simulated person's frame with its player index taken away, as a
// sensor without a tracker gives it.
std::vector<uint16_t> untrackedFrame(uint32_t n) {
  std::vector<uint16_t> frame(PIXELS);
  platform::simulatedDepthFrame(n, reinterpret_cast<uint8_t*>(frame.data()));
  for (uint16_t& value : frame) value = static_cast<uint16_t>(value & ~7u);
  return frame;
}

void BM_DepthFrame(benchmark::State& state) {
  std::vector<uint16_t> frame = untrackedFrame(0), copy(PIXELS);
  vemo_Image color(640, 480);
  PointCloudModel cloud;
  vemotrack::PlayerSegmenter segmenter;
  // The room without the person: wall above the horizon, floor below.
  std::vector<uint16_t> room(PIXELS);
  for (int i = 0; i < PIXELS; ++i) {
    const int v = i / PointCloudModel::WIDTH;
    const int mm = v < platform::SIMULATED_HORIZON_ROW
                       ? platform::SIMULATED_WALL_MM
                       : platform::SIMULATED_WALL_MM - (v - platform::SIMULATED_HORIZON_ROW) * platform::SIMULATED_FLOOR_MM_PER_ROW;
    room[i] = static_cast<uint16_t>(mm << 3);
  }
  for (uint32_t n = 0; n < vemotrack::PlayerSegmenter::LEARNING_FRAMES; ++n) {
    std::vector<uint16_t> learning = room;
    segmenter.segment(learning.data());
  }
  const int variant = static_cast<int>(state.range(0));
  for (auto _ : state) {
    if (variant == 0) {
      std::memcpy(copy.data(), frame.data(), PIXELS * sizeof(uint16_t));
      benchmark::DoNotOptimize(copy.data());
    } else if (variant == 1) {
      cloud.update(frame.data(), &color);
      benchmark::DoNotOptimize(cloud.getCloudPositions());
    } else {
      segmenter.segment(frame.data());
      benchmark::DoNotOptimize(frame.data());
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DepthFrame)
    ->Args({0, 1})->Args({1, 1})->Args({2, 1})->Args({0, 2})->Args({1, 2})->Args({2, 2})
    ->Args({0, 3})->Args({1, 3})->Args({2, 3})->ArgNames({"variant", "round"})->Unit(benchmark::kMicrosecond);

}  // namespace
