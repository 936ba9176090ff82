#pragma once
// The recording folder format of libfreenect's record tool and replay
// library: INDEX.txt names one file a line, in the order they were taken;
// each name is <kind>-<seconds>-<device time>.<extension> with kind 'r' for a
// colour picture ("P6 640 480 255", packed red-green-blue), 'd' for a depth
// picture ("P5 640 480 65535", raw 11-bit readings as little-endian words)
// and 'a' for an accelerometer record. Every name and header is checked
// before a file is trusted; failures come back as one-line reasons.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

constexpr const char* RECORDING_INDEX = "INDEX.txt";
constexpr char RECORDING_COLOR = 'r';
constexpr char RECORDING_DEPTH = 'd';
constexpr char RECORDING_ACCELEROMETER = 'a';

struct RecordingEntry {
  char kind;
  double seconds;  // the time it was taken
  std::string name;
};

// The entries of the folder's index. Lines that are no plain file name of a
// known kind (a path, "..", a malformed time) are left out with a reason in
// `skipped`. False with a reason when the index cannot be read.
bool readRecordingIndex(const std::string& folder, std::vector<RecordingEntry>& entries,
                        std::vector<std::string>& skipped, std::string& problem);

// The picture bytes of a colour or depth file, without its header: exactly
// FREENECT_VIDEO_BYTES or FREENECT_DEPTH_BYTES. False with a reason naming
// the file when it is missing, not a regular file, or its header or size is
// not that of its kind.
bool readRecordingFrame(const std::string& path, char kind, std::vector<uint8_t>& bytes, std::string& problem);

// Checks the header and size of every colour and depth file that the index
// lists and that exists, without reading the pictures; false with the first
// damaged file's reason. Says on standard error when that takes over a second.
bool checkRecordingFiles(const std::string& folder, std::string& problem);

// The file name and header of a frame taken at `seconds`, `number` its count.
std::string recordingFileName(char kind, double seconds, uint32_t number);
std::string recordingHeader(char kind);

}  // namespace platform
