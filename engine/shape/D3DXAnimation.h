#pragma once
// Skin animation that moves the vertices of an index face set: a hierarchy of
// frames (bones), each with a transform, an optional skin binding and an
// optional key-framed animation, and per vertex a list of weighted frame
// influences. setTime poses every frame; getAnimatedPosition blends the skin
// matrices of a vertex's frames. An animation never filled has no frames and
// moves every vertex to (0, 0, 0). Nothing here reports to the error queue.
#include <memory>
#include <string>
#include <vector>

#include "engine/math/GeneralMatrix.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"
#include "engine/scene/Tree.h"

class vemo_BVHMotion;

// The vertices bound to one frame with their weights, and the matrix that
// takes the rest mesh into the frame's space.
class vemo_D3DXSkinData {
public:
  virtual ~vemo_D3DXSkinData();

  std::string frameName;
  std::vector<int> vertexIndices;
  std::vector<double> weights;
  vemo_GeneralMatrix offsetMatrix;
};

// Three key tracks (rotation, scale, position) evaluated into a local matrix.
class vemo_D3DXFrameAnimation {
public:
  virtual ~vemo_D3DXFrameAnimation();

  // The common first key time of the three tracks; -1 when a track is empty
  // or the first times differ by more than 1e-8.
  double getStartTime() const;
  // Evaluates the tracks at t into localMatrix = T(position) R(rotation) S(scale);
  // an empty track contributes nothing to the product.
  void evaluate(double t);

  std::vector<double> rotationTimes;
  std::vector<vemo_Quaternion> rotations;
  std::vector<double> scaleTimes;
  std::vector<vemo_Vector> scales;
  std::vector<double> positionTimes;
  std::vector<vemo_Vector> positions;
  vemo_GeneralMatrix localMatrix;
};

// A frame is also the payload of its node in the animation's frame tree.
class vemo_D3DXFrame : public vemo_TreeBaseObject {
public:
  explicit vemo_D3DXFrame(const std::string& frameName);
  ~vemo_D3DXFrame() override;

  std::string name;
  std::unique_ptr<vemo_D3DXSkinData> skinData;
  std::unique_ptr<vemo_D3DXFrameAnimation> animation;
  vemo_GeneralMatrix transformMatrix;
  vemo_GeneralMatrix offsetMatrix;
  vemo_GeneralMatrix globalMatrix;
  vemo_GeneralMatrix skinMatrix;
  const vemo_GeneralMatrix* parentGlobal = nullptr;
};

// One influence on a vertex: the frame's index and its weight.
struct vemo_D3DXSkinMap {
  int frame = -1;
  double weight = -1.0;
};

class vemo_D3DXAnimation {
public:
  vemo_D3DXAnimation();
  virtual ~vemo_D3DXAnimation();
  vemo_D3DXAnimation(const vemo_D3DXAnimation&) = delete;
  vemo_D3DXAnimation& operator=(const vemo_D3DXAnimation&) = delete;

  // Frames come parents first; parent -1 makes a top frame. Returns the new
  // frame's index, or -1 for a parent index that names no earlier frame.
  int addFrame(const std::string& name, int parent, const vemo_GeneralMatrix& transform);
  int getFrameCount() const { return static_cast<int>(frames_.size()); }
  vemo_D3DXFrame* getFrame(int index) const;
  // The first frame of that name, -1 when none.
  int findFrame(const std::string& name) const;
  // Drops every frame and influence.
  void clear();
  // The frame hierarchy of the file: below the root "_D3DXAnimation_root",
  // one node per frame, named as the frame, under its parent frame's node,
  // with the frame (owned by the animation) as its payload.
  const vemo_Tree& getFrameTree() const { return frameTree_; }
  // The frame of a node of the frame tree; null for the root or another tree's node.
  vemo_D3DXFrame* getNodeFrame(const vemo_TreeData* node) const;

  // Rebuilds the per-vertex influences for vertexCount vertices from the
  // frames' skin data; vertex numbers outside 0 .. vertexCount - 1 are skipped.
  void buildInfluences(int vertexCount);
  const std::vector<vemo_D3DXSkinMap>& getInfluences(int vertex) const;
  int getInfluenceVertexCount() const { return static_cast<int>(influences_.size()); }

  // Brings every frame, in order, to its pose at t seconds.
  void setTime(double t);
  // Sum over the vertex's influences of weight x (skin matrix (rest, 1));
  // (0, 0, 0) for a vertex outside the influence table.
  vemo_Vector getAnimatedPosition(int vertex, const vemo_Vector& rest) const;

  // Replaces every frame animation by key tracks made from the joints of the
  // motion, given to the frames of the same names. False without a motion.
  bool setBVHMotion(const vemo_BVHMotion* motion);

private:
  void poseFrame(vemo_D3DXFrame& frame, double t);

  std::vector<std::unique_ptr<vemo_D3DXFrame>> frames_;
  vemo_Tree frameTree_;
  std::vector<vemo_TreeData*> frameNodes_;  // per frame
  std::vector<std::vector<vemo_D3DXSkinMap>> influences_;
};
