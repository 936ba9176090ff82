/*
 * Reads recording folders in the format described in Recording.h and writes their names and
 * headers. The index reader splits INDEX.txt into checked entries. openCheckedFrame opens one
 * colour or depth file, compares its header with recordingHeader, checks its size and keeps the
 * first bytes it read. readRecordingFrame builds on openCheckedFrame to load a picture, and
 * checkRecordingFiles runs openCheckedFrame over every indexed picture file without reading the
 * pictures.
 */
#include "platform/sensor/Recording.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/sensor/FreenectSensor.h"

namespace platform {

namespace {

// Longest header peeked at once; the colour header of 640 by 480 is 15 bytes and the depth header
// 17, both well under it.
constexpr size_t MAX_HEADER = 64;
// Reading of the index stops once this much text has been gathered.
constexpr size_t MAX_INDEX_BYTES = size_t(64) << 20;

// A descriptor of a regular file, or -1 with errno set: a FIFO or device
// must not block or feed the reader.
int openRegular(const std::string& path) {
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer before fstat can turn it away.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

// Loops because read may return fewer bytes than asked; end of file or an error before size bytes
// arrive returns false.
bool readAll(int fd, uint8_t* into, size_t size) {
  while (size > 0) {
    const ssize_t n = ::read(fd, into, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    into += n;
    size -= size_t(n);
  }
  return true;
}

bool parseEntry(const std::string& name, RecordingEntry& entry) {
  // Needs at least a kind, a dash and one more character, and rejects anything that could leave
  // the folder.
  if (name.size() < 3 || name[1] != '-' || name.find('/') != std::string::npos || name == "." || name == "..") {
    return false;
  }
  const char kind = name[0];
  if (kind != RECORDING_COLOR && kind != RECORDING_DEPTH && kind != RECORDING_ACCELEROMETER) return false;
  const char* start = name.c_str() + 2;
  char* end = nullptr;
  // Example: "d-12.500000-7.pgm" parses 12.5 from index 2 and stops at the dash before the device
  // time, which the check below requires.
  const double seconds = std::strtod(start, &end);
  if (end == start || *end != '-' || !std::isfinite(seconds)) return false;
  entry = {kind, seconds, name};
  return true;
}

// The header is the one line the record tool writes for the kind; its
// length comes back in `length`.
bool parseHeader(const uint8_t* text, size_t size, char kind, size_t& length) {
  // The exact line is rebuilt for the kind and compared byte for byte, so a file with other
  // dimensions or maximum value fails.
  const std::string expected = recordingHeader(kind);
  if (size < expected.size() || std::memcmp(text, expected.data(), expected.size()) != 0) return false;
  length = expected.size();
  return true;
}

std::string fileProblem(const std::string& path, const std::string& what) { return path + ": " + what; }

}  // namespace

bool readRecordingIndex(const std::string& folder, std::vector<RecordingEntry>& entries,
                        std::vector<std::string>& skipped, std::string& problem) {
  // Both lists are emptied first, so a failed read still leaves them empty.
  entries.clear();
  skipped.clear();
  const std::string path = folder + "/" + RECORDING_INDEX;
  const int fd = openRegular(path);
  if (fd < 0) {
    problem = fileProblem(path, std::strerror(errno));
    return false;
  }
  std::string text;
  char block[4096];
  ssize_t n;
  while ((n = ::read(fd, block, sizeof block)) > 0 && text.size() < MAX_INDEX_BYTES) text.append(block, size_t(n));
  ::close(fd);
  // Only a read error fails; an index cut at the size limit is parsed as far as it was read.
  if (n < 0) {
    problem = fileProblem(path, std::strerror(errno));
    return false;
  }
  size_t at = 0;
  // Counts from 1 so the reasons match the line numbers an editor shows; blank lines still count.
  for (int line = 1; at < text.size(); ++line) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string name = text.substr(at, end - at);
    // Drops the carriage return of a line ending written with CRLF.
    if (!name.empty() && name.back() == '\r') name.pop_back();
    at = end + 1;
    if (name.empty()) continue;
    RecordingEntry entry;
    if (parseEntry(name, entry))
      entries.push_back(entry);
    else
      skipped.push_back(fileProblem(path, "line " + std::to_string(line) + " is no recording file name"));
  }
  return true;
}

namespace {

// Opens the file and checks its header and size. The open descriptor and the
// header bytes read (some of the picture may follow the header in them) on
// success; -1 with the reason otherwise.
struct CheckedFrame {
  // Stays -1 unless openCheckedFrame succeeds; the caller closes it otherwise.
  int fd = -1;
  uint8_t header[MAX_HEADER];
  // How many of the file's first bytes were read into header: the smaller of its size and
  // MAX_HEADER.
  size_t peeked = 0;
  size_t headerLength = 0;
};

bool openCheckedFrame(const std::string& path, char kind, CheckedFrame& frame, std::string& problem) {
  const size_t pictureBytes = kind == RECORDING_COLOR ? FREENECT_VIDEO_BYTES : FREENECT_DEPTH_BYTES;
  frame.fd = openRegular(path);
  if (frame.fd < 0) {
    problem = fileProblem(path, errno == EINVAL ? "not a regular file" : std::strerror(errno));
    return false;
  }
  struct stat info;
  const bool statted = fstat(frame.fd, &info) == 0;
  const size_t fileSize = statted ? size_t(info.st_size) : 0;
  // A file shorter than MAX_HEADER is peeked whole, so the header check below sees all it has.
  frame.peeked = fileSize < MAX_HEADER ? fileSize : MAX_HEADER;
  bool ok = statted && readAll(frame.fd, frame.header, frame.peeked) &&
            parseHeader(frame.header, frame.peeked, kind, frame.headerLength);
  if (!ok) {
    std::string expected = recordingHeader(kind);
    // Drops the header's newline so the reason stays on one line.
    expected.pop_back();
    problem = fileProblem(path, "the header is not \"" + expected + "\"");
  } else if (fileSize != frame.headerLength + pictureBytes) {
    ok = false;
    problem = fileProblem(path, std::to_string(fileSize - frame.headerLength) + " picture bytes instead of " +
                                    std::to_string(pictureBytes));
  }
  if (!ok) {
    ::close(frame.fd);
    frame.fd = -1;
  }
  return ok;
}

constexpr double SLOW_CHECK_SECONDS = 1.0;

}  // namespace

bool readRecordingFrame(const std::string& path, char kind, std::vector<uint8_t>& bytes, std::string& problem) {
  CheckedFrame frame;
  if (!openCheckedFrame(path, kind, frame, problem)) return false;
  const size_t pictureBytes = kind == RECORDING_COLOR ? FREENECT_VIDEO_BYTES : FREENECT_DEPTH_BYTES;
  // Picture bytes already read along with the header; for a full depth file 64 - 17 = 47.
  const size_t inHeader = frame.peeked - frame.headerLength;
  bytes.resize(pictureBytes);
  std::memcpy(bytes.data(), frame.header + frame.headerLength, inHeader);
  const bool ok = readAll(frame.fd, bytes.data() + inHeader, pictureBytes - inHeader);
  if (!ok) problem = fileProblem(path, "cut short while reading");
  ::close(frame.fd);
  return ok;
}

bool checkRecordingFiles(const std::string& folder, std::string& problem) {
  std::vector<RecordingEntry> entries;
  std::vector<std::string> skipped;
  if (!readRecordingIndex(folder, entries, skipped, problem)) return false;
  const auto start = std::chrono::steady_clock::now();
  bool said = false;
  for (const RecordingEntry& entry : entries) {
    if (entry.kind == RECORDING_ACCELEROMETER) continue;
    const std::string path = folder + "/" + entry.name;
    // Files listed but absent are passed over; only files that exist must be well formed.
    if (access(path.c_str(), F_OK) != 0) continue;
    CheckedFrame frame;
    if (!openCheckedFrame(path, entry.kind, frame, problem)) return false;
    ::close(frame.fd);
    // The slow notice is printed at most once, after the first check that ends more than a second
    // after the start.
    if (!said && std::chrono::steady_clock::now() - start > std::chrono::duration<double>(SLOW_CHECK_SECONDS)) {
      said = true;
      std::fprintf(stderr, "replay: checking the %zu files of %s before libfreenect replays them\n", entries.size(),
                   folder.c_str());
      std::fflush(stderr);
    }
  }
  return true;
}

std::string recordingFileName(char kind, double seconds, uint32_t number) {
  char name[64];
  const char* extension = kind == RECORDING_COLOR ? "ppm" : kind == RECORDING_DEPTH ? "pgm" : "dump";
  // Example: kind 'd', 12.5 seconds, number 7 gives "d-12.500000-7.pgm", which parseEntry reads
  // back.
  std::snprintf(name, sizeof name, "%c-%.6f-%u.%s", kind, seconds, number, extension);
  return name;
}

std::string recordingHeader(char kind) {
  char header[32];
  if (kind == RECORDING_COLOR)
    std::snprintf(header, sizeof header, "P6 %d %d 255\n", FREENECT_FRAME_WIDTH, FREENECT_FRAME_HEIGHT);
  else
    std::snprintf(header, sizeof header, "P5 %d %d 65535\n", FREENECT_FRAME_WIDTH, FREENECT_FRAME_HEIGHT);
  return header;
}

}  // namespace platform
