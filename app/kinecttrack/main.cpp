// kinecttrack: the body tracker on a recording, without a window.
#include <cstdio>

#include "app/TrackCommand.h"

int main(int argc, char** argv) { return runTrackCommand(argc, argv, stdout, stderr); }
