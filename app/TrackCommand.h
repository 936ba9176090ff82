#pragma once
// kinecttrack: tracks the skeletons of a recording (libfreenect's folder
// format) as fast as it can, writes them as CSV and one player's as BVH, and
// prints frames, persons and tracker milliseconds per frame at the end.
// Damaged frames are skipped with the replay's one-line messages.
#include <cstdio>

extern const char* const TRACK_USAGE;

// The command's exit code: 0 done, 1 the recording or an output failed,
// 2 the command line is wrong (one line on err).
int runTrackCommand(int argc, const char* const argv[], FILE* out, FILE* err);
