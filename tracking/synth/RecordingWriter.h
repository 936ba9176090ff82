#pragma once
// Writes a synthetic recording: a folder in the recording format the replay
// reads (INDEX.txt, a colour and a depth picture per frame, 1/30 s apart)
// and TRUTH.csv with the true joints: a header
// "file,player,j0_x,j0_y,j0_z,...,j19_z,pixels,joints_in_view", then one row
// per depth picture and visible person (the depth file's name, the plan's
// person number, the joints in metres in skeleton space, the person's
// pixels in the 640 x 480 picture and how many joints lie inside it).
#include <string>

#include "tracking/synth/SynthScene.h"

namespace vemosynth {

struct WriteOptions {
  // Every colour picture after the first is a link to the first: a tenth of the disk.
  bool stillColor = false;
};

// False with a reason; the folder is made when missing and must not hold a recording.
bool writeRecording(const ScenePlan& plan, const std::string& folder, const WriteOptions& options,
                    std::string& problem);

// The header line of TRUTH.csv, without its line end.
std::string truthHeader();

// The colour picture of a rendered frame (640 x 480 red-green-blue): the room
// grey, each person a colour, both shaded by distance.
void colorPicture(const DepthRenderer& picture, unsigned char* rgb);

}  // namespace vemosynth
