#pragma once
// A first-generation sensor through libfreenect: colour turned into the
// runtime's blue-green-red-unused pixels, raw 11-bit depth turned into
// millimetres and halved to 320 x 240 with player index 0. It tracks no
// skeletons. When libfreenect stops processing events (the end of a replayed
// recording, an unplugged device) the sensor simply delivers no more frames.
#include <cstdint>
#include <memory>

#include "platform/sensor/SensorSource.h"

namespace platform {

constexpr uint16_t FREENECT_RAW_NO_READING = 2047;

std::unique_ptr<SensorBackend> makeFreenectBackend();

// Millimetres for one raw 11-bit reading; 0 for no reading or one out of range.
uint16_t freenectRawToMillimetres(uint16_t raw);

}  // namespace platform
