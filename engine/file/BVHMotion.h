#pragma once
// A BVH motion capture: one model per joint (ROOT, JOINT and End Site, in
// file order, each attached to its parent joint) and the recorded pose of
// every joint in every frame, replayed on the joint models frame by frame.
// A refused file gives false with getFailure telling why; nothing is
// reported to the error queue. The motion owns its joint models (they go
// with it or with the next read): give them shapes and add them to a scene,
// or attach models of your own to them, but never delete them.
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/file/ParserBase.h"
#include "engine/math/Angle.h"
#include "engine/math/Vector.h"

class vemo_Model;
class vemo_D3DXFrameAnimation;

class vemo_BVHMotion : public vemo_ParserBase {
public:
  vemo_BVHMotion();
  ~vemo_BVHMotion() override;

  bool readBVHFile(const std::string& fileName);
  bool readBVHData(const char* data, size_t size);

  // Shows the current frame, then advances it (0 after the last); the new current frame.
  int nextFrame();
  // Clamps to 0 .. frame count - 1, makes it current and shows it.
  int setFrame(int frame);
  int setTime(double seconds);

  int getFrameCount() const { return frameCount_; }
  double getFrameTime() const { return frameTime_; }
  int getJointCount() const { return static_cast<int>(jointModels_.size()); }
  vemo_Model* getJointModel(int joint) const;
  std::string getJointName(int joint) const;
  vemo_Model* findJointModel(const std::string& name) const;
  int getCurrentFrame() const { return currentFrame_; }
  // The joint's recorded position (relative to its parent) and angle in a frame;
  // (0, 0, 0) outside the ranges.
  vemo_Vector getJointPosition(int joint, int frame) const;
  vemo_Angle getJointAngle(int joint, int frame) const;
  // Key tracks of one joint, a key per frame at frame x frame time; null
  // for an End Site or a joint out of range.
  std::unique_ptr<vemo_D3DXFrameAnimation> makeFrameAnimation(int joint) const;

private:
  struct Channel {
    int joint;
    int type;
  };

  void clear();
  bool readLines(vemo_TextInput& in);
  bool parse();
  int readHierarchy(size_t first);
  int readMotion(size_t first);
  void storeFrame(const std::string& line);
  void showFrame(int frame);
  bool isEndSite(int joint) const;
  // Records the reason with the line number; 0, the hierarchy and motion readers' failure.
  int refuse(size_t lineIndex, const std::string& reason);

  std::vector<std::string> lines_;
  std::vector<std::unique_ptr<vemo_Model>> jointModels_;
  std::vector<std::string> jointNames_;
  std::map<std::string, vemo_Model*> nameMap_;
  std::vector<vemo_Vector> basePositions_;
  std::vector<Channel> channels_;
  std::vector<std::vector<vemo_Vector>> positions_;
  std::vector<std::vector<vemo_Angle>> angles_;
  int currentFrame_ = 0;
  int frameCount_ = 0;
  double frameTime_ = 0.0;
  bool motionSeen_ = false;
};
