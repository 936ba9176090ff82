#pragma once
// A first-generation sensor through libfreenect: colour turned into the
// runtime's blue-green-red-unused pixels, raw 11-bit depth turned into
// millimetres and halved to 320 x 240 with player index 0. It tracks no
// skeletons. When libfreenect stops processing events (the end of a replayed
// recording, an unplugged device) the sensor simply delivers no more frames.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/sensor/SensorSource.h"

namespace platform {

constexpr uint16_t FREENECT_RAW_NO_READING = 2047;
// One frame as libfreenect delivers it: 640 x 480 packed red-green-blue
// bytes, and 640 x 480 raw 11-bit readings as little-endian 16-bit words.
constexpr int FREENECT_FRAME_WIDTH = 640;
constexpr int FREENECT_FRAME_HEIGHT = 480;
constexpr size_t FREENECT_VIDEO_BYTES = size_t(FREENECT_FRAME_WIDTH) * FREENECT_FRAME_HEIGHT * 3;
constexpr size_t FREENECT_DEPTH_BYTES = size_t(FREENECT_FRAME_WIDTH) * FREENECT_FRAME_HEIGHT * 2;

std::unique_ptr<SensorBackend> makeFreenectBackend();

// Millimetres for one raw 11-bit reading; 0 for no reading or one out of range.
uint16_t freenectRawToMillimetres(uint16_t raw);
// The inverse: the raw reading whose millimetres lie nearest; 0 mm (no
// reading) gives FREENECT_RAW_NO_READING. Distances nearer than raw 0's
// 305 mm become raw 0.
uint16_t freenectMillimetresToRaw(uint16_t millimetres);

// A whole libfreenect frame into the runtime's stream pixels (COLOR_PITCH and
// DEPTH_PITCH rows): colour as blue-green-red-unused, depth as millimetres
// << 3 of every second pixel of every second row. The input must hold
// FREENECT_VIDEO_BYTES or FREENECT_DEPTH_BYTES.
void freenectVideoToColor(const uint8_t* rgb, uint8_t* bgrx);
void freenectDepthToDepth(const uint8_t* raw, uint8_t* depth);

}  // namespace platform
