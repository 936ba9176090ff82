/*
 * Reads BVH motion text into one model per joint, each hung on its parent, and into per-frame
 * tables of joint positions and orientations. The input is first split into lines_. parse then
 * hands the HIERARCHY and MOTION sections to readers that return how many lines they used, or 0
 * after recording a failure, and a failed parse clears everything. Once read, nextFrame, setFrame
 * and setTime place every joint model for one frame. makeFrameAnimation turns one joint's tables
 * into key lists, which vemo_D3DXAnimation::setBVHMotion hands to frames of the same name.
 */
#include "engine/file/BVHMotion.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/math/OrthoMatrix.h"
#include "engine/math/Quaternion.h"
#include "engine/scene/MatrixAdmin.h"
#include "engine/scene/Model.h"
#include "engine/shape/D3DXAnimation.h"

namespace {
// Channel values are in degrees; this converts them to radians for makeRotation.
constexpr double DEGREE = 3.14159265358979323846 / 180.0;
const char* const END_SITE = "End Site";
// Channel types 0-2 set a position component, 3-5 rotate about X, Y, Z.
const char* const CHANNEL_NAMES[] = {"Xposition", "Yposition", "Zposition", "Xrotation", "Yrotation", "Zrotation"};

// An unknown name gives -1. storeFrame still reads one value for that channel and ignores it, so
// later values keep their places.
int channelType(std::string_view name) {
  for (int type = 0; type < 6; ++type)
    if (name == CHANNEL_NAMES[type]) return type;
  return -1;
}

bool contains(const std::string& line, const char* word) { return line.find(word) != std::string::npos; }

// The number after the first colon, or after the keyword when there is none.
std::string_view valueAfter(const std::string& line, const char* key) {
  size_t at = line.find(':');
  if (at == std::string::npos) at = line.find(key) + std::char_traits<char>::length(key) - 1;
  return std::string_view(line).substr(at + 1);
}
}  // namespace

vemo_BVHMotion::vemo_BVHMotion() = default;

vemo_BVHMotion::~vemo_BVHMotion() { clear(); }

void vemo_BVHMotion::clear() {
  // Children go before their parents, so no model outlives the joint it hangs on.
  while (!jointModels_.empty()) jointModels_.pop_back();
  jointNames_.clear();
  nameMap_.clear();
  basePositions_.clear();
  channels_.clear();
  positions_.clear();
  angles_.clear();
  currentFrame_ = 0;
  frameCount_ = 0;
  frameTime_ = 0.0;
  motionSeen_ = false;
}

bool vemo_BVHMotion::readBVHFile(const std::string& fileName) {
  // Earlier failure and data are cleared first, so a failed read leaves an empty motion.
  clearFailure();
  clear();
  vemo_TextInput in;
  if (!openInput(in, fileName)) return false;
  return readLines(in) && parse();
}

bool vemo_BVHMotion::readBVHData(const char* data, size_t size) {
  clearFailure();
  clear();
  vemo_TextInput in(data, size);
  return readLines(in) && parse();
}

bool vemo_BVHMotion::readLines(vemo_TextInput& in) {
  lines_.clear();
  std::string line;
  while (readLine(in, line)) lines_.push_back(line);
  return true;
}

bool vemo_BVHMotion::parse() {
  bool ok = true;
  // Each pass moves at least one line; lines outside the two sections are passed over one by one.
  for (size_t i = 0; ok && i < lines_.size();) {
    int used = 1;
    if (contains(lines_[i], "HIERARCHY"))
      used = readHierarchy(i);
    else if (contains(lines_[i], "MOTION"))
      used = readMotion(i);
    // A reader returns 0 after refuse has recorded why, which ends the loop.
    if (used < 1) ok = false;
    i += static_cast<size_t>(std::max(used, 1));
  }
  // The text is freed once parsed, whether or not the parse succeeded.
  lines_.clear();
  lines_.shrink_to_fit();
  if (ok && jointModels_.empty()) ok = fail("no joint");
  if (ok && frameCount_ < 1) ok = fail("no MOTION section with frames");
  // On any failure nothing of the partial read is kept.
  if (!ok) clear();
  return ok;
}

int vemo_BVHMotion::readHierarchy(size_t first) {
  // Frames hold one pose per joint known when they were read.
  if (motionSeen_) return refuse(first, "HIERARCHY after MOTION");
  // parents holds the index of each joint whose "{" is still open. The last of them is the parent
  // of the next JOINT or End Site.
  std::vector<int> parents;
  size_t i = first + 1;
  for (; i < lines_.size(); ++i) {
    std::string_view rest(lines_[i]);
    const std::string_view key = nextWord(rest);
    // Taken before this line's joint is added, so OFFSET and CHANNELS apply to the joint declared
    // last.
    const int newest = static_cast<int>(jointModels_.size()) - 1;
    // The loop stops on the MOTION line without counting it, so parse sees that line next and
    // starts readMotion.
    if (key == "MOTION") break;
    if (key == "ROOT" || key == "JOINT" || key == "End") {
      const bool endSite = key == "End";
      // Every End Site shares one name, which isEndSite compares against.
      const std::string name = endSite ? END_SITE : std::string(nextWord(rest));
      if (key != "ROOT" && parents.empty()) return refuse(i, "joint without parent");
      auto model = std::make_unique<vemo_Model>();
      // Example: "ROOT Hips {" then "JOINT Spine" hangs Spine on Hips, because Hips's index was
      // pushed at its "{".
      if (key != "ROOT") model->attachTo(jointModels_[static_cast<size_t>(parents.back())].get(), false);
      nameMap_.emplace(name, model.get());
      jointModels_.push_back(std::move(model));
      jointNames_.push_back(name);
      basePositions_.emplace_back();
    } else if (key == "{") {
      if (newest < 0) return refuse(i, "\"{\" before any joint");
      parents.push_back(newest);
    } else if (key == "}") {
      if (parents.empty()) return refuse(i, "\"}\" without open joint");
      parents.pop_back();
    } else if (key == "OFFSET" && newest >= 0) {
      vemo_Vector offset;
      offset.x = toDouble(nextWord(rest));
      offset.y = toDouble(nextWord(rest));
      offset.z = toDouble(nextWord(rest));
      // The OFFSET places the joint model now and is also kept as the base position that every
      // frame starts from.
      jointModels_.back()->glPlaceAt(offset);
      basePositions_.back() = offset;
    } else if (key == "CHANNELS" && newest >= 0) {
      // Names are read up to the declared count or the end of the line, whichever comes first.
      // Each becomes one channel of the newest joint, in file order.
      const int count = toInt(nextWord(rest));
      for (int c = 0; c < count; ++c) {
        const std::string_view name = nextWord(rest);
        if (name.empty()) break;
        channels_.push_back({newest, channelType(name)});
      }
    }
  }
  // Lines used, the HIERARCHY line included.
  return static_cast<int>(i - first);
}

int vemo_BVHMotion::readMotion(size_t first) {
  if (motionSeen_) return refuse(first, "second MOTION section");
  motionSeen_ = true;
  long declared = -1;
  bool timeSeen = false;
  size_t i = first + 1;
  // The header scan ends once both a Frames count and a Frame Time have been read; frame lines
  // start after that.
  for (; i < lines_.size() && (declared < 0 || !timeSeen); ++i) {
    if (contains(lines_[i], "Frame Time")) {
      frameTime_ = toDouble(valueAfter(lines_[i], "Frame Time"));
      timeSeen = true;
    } else if (contains(lines_[i], "Frames")) {
      declared = toInt(valueAfter(lines_[i], "Frames"));
    }
  }
  // A missing count stays -1 and is refused here, as is a count of 0.
  if (declared < 1) return refuse(first, "no positive \"Frames\" count after MOTION");
  // The count only bounds the loop: storage grows with the lines actually present.
  const size_t jointCount = jointModels_.size();
  // One table per joint known now, which is why HIERARCHY after MOTION is refused.
  positions_.assign(jointCount, {});
  angles_.assign(jointCount, {});
  for (; i < lines_.size() && frameCount_ < declared; ++i) {
    // Blank lines are skipped and not counted as frames.
    if (lines_[i].find_first_not_of(" \t\r") == std::string::npos) continue;
    storeFrame(lines_[i]);
    ++frameCount_;
  }
  // Fewer frame lines than declared fails the whole read; lines past the count are left for parse
  // to scan.
  if (frameCount_ < declared)
    return refuse(first, "\"Frames\" says " + std::to_string(declared) + " but " + std::to_string(frameCount_) +
                             " frame lines follow");
  return static_cast<int>(i - first);
}

void vemo_BVHMotion::storeFrame(const std::string& line) {
  std::string_view rest(line);
  // Positions start from each joint's OFFSET; a position channel replaces one component.
  std::vector<vemo_Vector> position(basePositions_);
  std::vector<vemo_OrthoMatrix> rotation(jointModels_.size());
  for (const Channel& channel : channels_) {
    const double value = toDouble(nextWord(rest));
    const size_t j = static_cast<size_t>(channel.joint);
    if (channel.type >= 0 && channel.type < 3) {
      double* component[] = {&position[j].x, &position[j].y, &position[j].z};
      *component[channel.type] = value;
    } else if (channel.type >= 3) {
      vemo_OrthoMatrix turn;
      // Rotations multiply in channel order: Zrotation, Xrotation, Yrotation give rotation = Z x X
      // x Y.
      turn.makeRotation(value * DEGREE, channel.type - 3);
      rotation[j] *= turn;
    }
  }
  for (size_t j = 0; j < jointModels_.size(); ++j) {
    // Orientation is stored as the angle angleFromVectors gives for the rotated view direction (0,
    // 0, -1) and up (0, 1, 0).
    vemo_Vector direction(0.0, 0.0, -1.0), up(0.0, 1.0, 0.0);
    direction *= rotation[j];
    up *= rotation[j];
    positions_[j].push_back(position[j]);
    angles_[j].push_back(vemo_MatrixAdmin::angleFromVectors(direction, up));
  }
}

void vemo_BVHMotion::showFrame(int frame) {
  for (size_t j = 0; j < jointModels_.size(); ++j) {
    // No bounds check here: every caller passes a frame already in range.
    jointModels_[j]->glPlaceAt(positions_[j][static_cast<size_t>(frame)]);
    jointModels_[j]->glOrient(angles_[j][static_cast<size_t>(frame)]);
  }
}

int vemo_BVHMotion::nextFrame() {
  if (frameCount_ < 1) return 0;
  // Shows the current frame and returns the following one: with 3 frames, at frame 2 it shows 2
  // and returns 0.
  showFrame(currentFrame_);
  currentFrame_ = currentFrame_ + 1 < frameCount_ ? currentFrame_ + 1 : 0;
  return currentFrame_;
}

int vemo_BVHMotion::setFrame(int frame) {
  if (frameCount_ < 1) return 0;
  // Out-of-range frames clamp: with 100 frames, -5 shows frame 0 and 999 shows frame 99.
  currentFrame_ = std::clamp(frame, 0, frameCount_ - 1);
  showFrame(currentFrame_);
  return currentFrame_;
}

int vemo_BVHMotion::setTime(double seconds) {
  // Clamped before truncation: a double beyond int's range has no int value.
  const double frame = frameTime_ > 0.0 ? seconds / frameTime_ : 0.0;
  const double limit = static_cast<double>(std::numeric_limits<int>::max());
  return setFrame(std::isnan(frame) ? 0 : static_cast<int>(std::clamp(frame, -limit, limit)));
}

vemo_Model* vemo_BVHMotion::getJointModel(int joint) const {
  if (joint < 0 || joint >= getJointCount()) return nullptr;
  return jointModels_[static_cast<size_t>(joint)].get();
}

std::string vemo_BVHMotion::getJointName(int joint) const {
  if (joint < 0 || joint >= getJointCount()) return std::string();
  return jointNames_[static_cast<size_t>(joint)];
}

vemo_Model* vemo_BVHMotion::findJointModel(const std::string& name) const {
  const auto found = nameMap_.find(name);
  return found == nameMap_.end() ? nullptr : found->second;
}

vemo_Vector vemo_BVHMotion::getJointPosition(int joint, int frame) const {
  if (joint < 0 || joint >= getJointCount() || frame < 0 || frame >= frameCount_) return vemo_Vector();
  return positions_[static_cast<size_t>(joint)][static_cast<size_t>(frame)];
}

vemo_Angle vemo_BVHMotion::getJointAngle(int joint, int frame) const {
  if (joint < 0 || joint >= getJointCount() || frame < 0 || frame >= frameCount_) return vemo_Angle();
  return angles_[static_cast<size_t>(joint)][static_cast<size_t>(frame)];
}

int vemo_BVHMotion::refuse(size_t lineIndex, const std::string& reason) {
  // Line numbers are reported from 1; returning 0 tells parse to stop.
  fail("line " + std::to_string(lineIndex + 1) + ": " + reason);
  return 0;
}

bool vemo_BVHMotion::isEndSite(int joint) const { return jointNames_[static_cast<size_t>(joint)] == END_SITE; }

std::unique_ptr<vemo_D3DXFrameAnimation> vemo_BVHMotion::makeFrameAnimation(int joint) const {
  // End sites and out-of-range joints get no animation.
  if (joint < 0 || joint >= getJointCount() || isEndSite(joint)) return nullptr;
  auto animation = std::make_unique<vemo_D3DXFrameAnimation>();
  const size_t j = static_cast<size_t>(joint);
  for (int f = 0; f < frameCount_; ++f) {
    // Every kind of key falls on the same times, f x frameTime, and scale stays 1 on every axis.
    const double t = f * frameTime_;
    vemo_Quaternion rotation;
    rotation.makeEuler(angles_[j][static_cast<size_t>(f)]);
    animation->rotationTimes.push_back(t);
    animation->rotations.push_back(rotation);
    animation->scaleTimes.push_back(t);
    animation->scales.emplace_back(1.0, 1.0, 1.0);
    animation->positionTimes.push_back(t);
    animation->positions.push_back(positions_[j][static_cast<size_t>(f)]);
  }
  return animation;
}

// Defined beside the motion it reads, so the shape folder needs nothing
// from the file folder.
bool vemo_D3DXAnimation::setBVHMotion(const vemo_BVHMotion* motion) {
  if (!motion) return false;
  // Every frame's animation is dropped first, so frames with no joint of their name end with none.
  for (int f = 0; f < getFrameCount(); ++f) getFrame(f)->animation.reset();
  for (int j = 0; j < motion->getJointCount(); ++j) {
    // Joints are matched to frames by name. An unmatched joint is skipped, and the call still
    // returns true.
    const int frame = findFrame(motion->getJointName(j));
    if (frame < 0) continue;
    getFrame(frame)->animation = motion->makeFrameAnimation(j);
  }
  return true;
}
