// One frame step of the viewer (colour, depth and skeleton reads on frames
// that are always ready) against memcpy of the same byte counts; the colour
// copy alone, in each variant this processor runs and at each start of the
// rows within a cache line, against memcpy of the colour picture's bytes;
// the depth copy in each variant. Run with --benchmark_repetitions and
// --benchmark_enable_random_interleaving and compare CPU-time medians.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/PixelCopy.h"
#include "app/KinectDevice.h"
#include "engine/image/Image.h"
#include "engine/scene/MatrixAdmin.h"
#include "platform/sensor/SimulatedSensor.h"

using namespace platform;

namespace {

constexpr size_t COLOR_IMAGE_BYTES = 640 * 480 * 4;
constexpr size_t DEPTH_IMAGE_BYTES = 320 * 240 * 4;

struct ReadyTexture final : FrameTexture {
  SensorStatus lockRect(uint32_t, LockedRect* locked, SensorRect*, uint32_t) override {
    *locked = {pitch, int32_t(pixels.size()), pixels.data()};
    return SENSOR_OK;
  }
  SensorStatus unlockRect(uint32_t) override { return SENSOR_OK; }
  std::vector<uint8_t> pixels;
  int32_t pitch = 0;
};

struct ReadyStream {
  ImageFrame frame{};
  ReadyTexture texture;
};

struct ReadySensor final : Sensor {
  uint32_t release() override { return 0; }
  SensorStatus status() override { return SENSOR_OK; }
  SensorStatus initialize(uint32_t) override { return SENSOR_OK; }
  SensorStatus enableSkeletonTracking(EventHandle event, uint32_t) override {
    setEvent(event);
    return SENSOR_OK;
  }
  SensorStatus openImageStream(int32_t, int32_t, uint32_t, uint32_t, EventHandle event,
                               StreamHandle* stream) override {
    setEvent(event);
    *stream = color;
    return SENSOR_OK;
  }
  ReadyStream* color = nullptr;
};

// Every stream always has its simulated frame 0 waiting.
class ReadyRuntime final : public SensorRuntime {
public:
  ReadyRuntime() {
    color_.texture.pixels.resize(COLOR_PITCH * COLOR_HEIGHT);
    color_.texture.pitch = COLOR_PITCH;
    simulatedColorFrame(0, color_.texture.pixels.data());
    depth_.texture.pixels.resize(DEPTH_PITCH * DEPTH_HEIGHT);
    depth_.texture.pitch = DEPTH_PITCH;
    simulatedDepthFrame(0, depth_.texture.pixels.data());
    simulatedSkeletonFrame(0, skeleton_);
    sensor_.color = &color_;
  }
  SensorStatus sensorCount(int* count) override {
    *count = 1;
    return SENSOR_OK;
  }
  SensorStatus createSensor(int, Sensor** sensor) override {
    *sensor = &sensor_;
    return SENSOR_OK;
  }
  SensorStatus openImageStream(int32_t, int32_t, uint32_t, uint32_t, EventHandle event,
                               StreamHandle* stream) override {
    setEvent(event);
    *stream = &depth_;
    return SENSOR_OK;
  }
  SensorStatus nextFrame(StreamHandle stream, uint32_t, const ImageFrame** frame) override {
    auto* s = static_cast<ReadyStream*>(stream);
    s->frame.texture = &s->texture;
    *frame = &s->frame;
    return SENSOR_OK;
  }
  SensorStatus releaseFrame(StreamHandle, const ImageFrame*) override { return SENSOR_OK; }
  SensorStatus nextSkeletonFrame(uint32_t, SkeletonFrame* frame) override {
    *frame = skeleton_;
    return SENSOR_OK;
  }
  SensorStatus smoothSkeletonFrame(SkeletonFrame*, const SmoothParameters*) override { return SENSOR_OK; }
  void shutdown() override {}

private:
  ReadySensor sensor_;
  ReadyStream color_, depth_;
  SkeletonFrame skeleton_{};
};

constexpr const char* WIDEST[] = {"avx512", "avx2", "ssse3", "plain"};

// The argument limits the copies as a processor without the wider
// instructions would have them; the label names the variants taken.
void BM_FrameStep(benchmark::State& state) {
  limitPixelCopies(WIDEST[state.range(0)]);
  const std::string taken = std::string("color ") + colorCopyName() + ", depth " + depthCopyName();
  ReadyRuntime runtime;
  KinectDevice device(runtime, [](const char*) {});
  if (!device.initialize()) state.SkipWithError("the ready runtime did not open");
  vemo_Image color(640, 480), depth(320, 240);
  vemo_MatrixAdmin joints[KinectDevice::JOINT_COUNT];
  vemo_MatrixAdmin* pointers[KinectDevice::JOINT_COUNT];
  for (int j = 0; j < KinectDevice::JOINT_COUNT; ++j) pointers[j] = &joints[j];
  for (auto _ : state) {
    device.readColorFrame(color);
    device.readDepthFrame(depth);
    device.readSkeletonFrame(pointers);
    benchmark::DoNotOptimize(color.getBufPointer());
    benchmark::DoNotOptimize(depth.getBufPointer());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(COLOR_IMAGE_BYTES + DEPTH_IMAGE_BYTES));
  state.SetLabel(taken);
  limitPixelCopies(WIDEST[0]);
}
BENCHMARK(BM_FrameStep)->DenseRange(0, 3);

void BM_ColorRead(benchmark::State& state) {
  ReadyRuntime runtime;
  KinectDevice device(runtime, [](const char*) {});
  device.initialize();
  vemo_Image color(640, 480);
  for (auto _ : state) {
    device.readColorFrame(color);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ColorRead);

void BM_DepthRead(benchmark::State& state) {
  ReadyRuntime runtime;
  KinectDevice device(runtime, [](const char*) {});
  device.initialize();
  vemo_Image depth(320, 240);
  for (auto _ : state) {
    device.readDepthFrame(depth);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DepthRead);

// One copy variant from a camera frame into a buffer of the image's layout
// (1024 pixels a row for colour, 512 for depth), starting the second
// argument's bytes past a page: an image's buffer comes from the heap at any
// 16-byte boundary, and the streamed stores care where the rows start.
struct CopyCase {
  int (*variants)(PixelCopyVariant*);
  void (*frame)(uint32_t, uint8_t*);
  int pitch, width, height, bufferWidth;
  size_t imageBytes;
};

struct FreeBuffer {
  void operator()(uint8_t* p) const { std::free(p); }
};

void runCopy(benchmark::State& state, const CopyCase& c) {
  PixelCopyVariant variants[PIXEL_COPY_VARIANTS];
  if (state.range(0) >= c.variants(variants)) {
    state.SkipWithError("this processor lacks the variant");
    return;
  }
  const PixelCopyVariant& variant = variants[state.range(0)];
  std::vector<uint8_t> camera(size_t(c.pitch) * size_t(c.height));
  c.frame(0, camera.data());
  const size_t imagePitch = size_t(c.bufferWidth) * 4, offset = size_t(state.range(1));
  const size_t bytes = (imagePitch * size_t(c.height) + offset + 4095) / 4096 * 4096;
  std::unique_ptr<uint8_t, FreeBuffer> buffer(static_cast<uint8_t*>(std::aligned_alloc(4096, bytes)));
  std::memset(buffer.get(), 0, bytes);
  uint8_t* image = buffer.get() + offset;
  for (auto _ : state) {
    variant.copy(camera.data(), size_t(c.pitch), image, imagePitch, c.width, c.height);
    benchmark::DoNotOptimize(image);
    benchmark::ClobberMemory();
  }
  state.SetLabel(std::string(variant.name) + " at +" + std::to_string(offset));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(c.imageBytes));
}

void BM_ColorCopy(benchmark::State& state) {
  runCopy(state,
          {colorCopyVariants, simulatedColorFrame, COLOR_PITCH, COLOR_WIDTH, COLOR_HEIGHT, 1024, COLOR_IMAGE_BYTES});
}
BENCHMARK(BM_ColorCopy)->ArgsProduct({benchmark::CreateDenseRange(0, PIXEL_COPY_VARIANTS - 1, 1), {0, 16, 32, 48}});

void BM_DepthCopy(benchmark::State& state) {
  runCopy(state,
          {depthCopyVariants, simulatedDepthFrame, DEPTH_PITCH, DEPTH_WIDTH, DEPTH_HEIGHT, 512, DEPTH_IMAGE_BYTES});
}
BENCHMARK(BM_DepthCopy)->ArgsProduct({benchmark::CreateDenseRange(0, PIXEL_COPY_VARIANTS - 1, 1), {0}});

// The colour copy's reference: memcpy of the picture's bytes.
void BM_MemcpyColorBytes(benchmark::State& state) {
  std::vector<uint8_t> source(COLOR_IMAGE_BYTES, 1), destination(COLOR_IMAGE_BYTES);
  for (auto _ : state) {
    std::memcpy(destination.data(), source.data(), COLOR_IMAGE_BYTES);
    benchmark::DoNotOptimize(destination.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(COLOR_IMAGE_BYTES));
}
BENCHMARK(BM_MemcpyColorBytes);

// The reference: the bytes the step writes, copied with memcpy.
void BM_MemcpySameBytes(benchmark::State& state) {
  std::vector<uint8_t> colorSrc(COLOR_IMAGE_BYTES, 1), colorDst(COLOR_IMAGE_BYTES);
  std::vector<uint8_t> depthSrc(DEPTH_IMAGE_BYTES, 2), depthDst(DEPTH_IMAGE_BYTES);
  SkeletonFrame skeletonSrc{}, skeletonDst{};
  for (auto _ : state) {
    std::memcpy(colorDst.data(), colorSrc.data(), COLOR_IMAGE_BYTES);
    std::memcpy(depthDst.data(), depthSrc.data(), DEPTH_IMAGE_BYTES);
    std::memcpy(&skeletonDst, &skeletonSrc, sizeof skeletonDst);
    benchmark::DoNotOptimize(colorDst.data());
    benchmark::DoNotOptimize(depthDst.data());
    benchmark::DoNotOptimize(&skeletonDst);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(COLOR_IMAGE_BYTES + DEPTH_IMAGE_BYTES));
}
BENCHMARK(BM_MemcpySameBytes);

}  // namespace
