#pragma once
// A small recording in the folder format of libfreenect's replay library,
// written from our own pixels, for tests that run the sensor on it.
#include <cstdint>
#include <string>

constexpr const char* REPLAY_LIBRARY_DIR = "/usr/lib/x86_64-linux-gnu/fakenect";
constexpr int RECORDED_FRAMES = 3;

// The recording's pixels: raw depth with a column of "no reading" every 50
// pixels, and a colour picture that differs per frame.
uint16_t recordedRaw(int frame, int x, int y);
void recordedRgb(int frame, int x, int y, uint8_t rgb[3]);

// Writes the recording into a new folder under /tmp; empty when it fails.
// INDEX.txt names one file a line, depth as 16-bit little-endian raw words,
// colour as packed RGB; the frames are 0.2 s apart.
std::string writeRecording();
void removeRecording(const std::string& folder);
// The path of a frame's colour ('r') or depth ('d') file in such a recording.
std::string recordedFile(const std::string& folder, char kind, int frame);
