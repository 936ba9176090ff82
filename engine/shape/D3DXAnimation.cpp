/*
 * Evaluates key-framed bone animation and skins vertices with it. addFrame fills the flat frame
 * list, the parallel node list and the frame tree together, and links each frame to its parent's
 * global matrix. buildInfluences turns the per-frame skin bindings into per-vertex lists. setTime
 * poses frames in list order, so each one reads its parent's global matrix already updated in the
 * same pass. getAnimatedPosition then blends the resulting skin matrices.
 */
#include "engine/shape/D3DXAnimation.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {
constexpr double KEY_EPSILON = 1e-8;

// The key pair around t and the fraction between them; false for an empty track.
bool locateKey(const std::vector<double>& times, double t, size_t& before, size_t& after, double& fraction) {
  if (times.empty()) return false;
  fraction = 0.0;
  if (t < times.front() + KEY_EPSILON) {
    before = after = 0;
    return true;
  }
  if (t > times.back() - KEY_EPSILON) {
    before = after = times.size() - 1;
    return true;
  }
  after = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin());
  before = after - 1;
  const double span = times[after] - times[before];
  // Two keys at almost the same time would divide by nearly zero, so the earlier key is used
  // alone.
  fraction = span > KEY_EPSILON ? (t - times[before]) / span : 0.0;
  return true;
}

vemo_Vector blend(const std::vector<double>& times, const std::vector<vemo_Vector>& values, double t, bool& found) {
  size_t a = 0, b = 0;
  double f = 0.0;
  // A value track shorter than its time track counts as missing. before never exceeds after, so
  // checking after covers both.
  found = locateKey(times, t, a, b, f) && b < values.size();
  if (!found) return vemo_Vector();
  return values[a] * (1.0 - f) + values[b] * f;
}

const std::vector<vemo_D3DXSkinMap> NO_INFLUENCES;
}  // namespace

vemo_D3DXSkinData::~vemo_D3DXSkinData() = default;
vemo_D3DXFrameAnimation::~vemo_D3DXFrameAnimation() = default;

double vemo_D3DXFrameAnimation::getStartTime() const {
  if (rotationTimes.empty() || scaleTimes.empty() || positionTimes.empty()) return -1.0;
  const double start = rotationTimes.front();
  if (std::fabs(scaleTimes.front() - start) > KEY_EPSILON || std::fabs(positionTimes.front() - start) > KEY_EPSILON)
    return -1.0;
  return start;
}

void vemo_D3DXFrameAnimation::evaluate(double t) {
  // Starting from identity lets each missing track drop out of the product. The factors are
  // applied in the order translation, rotation, scale.
  localMatrix.makeIdentity();
  bool found = false;
  const vemo_Vector position = blend(positionTimes, positions, t, found);
  if (found) localMatrix.makeTranslation(position);
  size_t a = 0, b = 0;
  double f = 0.0;
  if (locateKey(rotationTimes, t, a, b, f) && b < rotations.size())
    localMatrix *= vemo_Quaternion::slerp(rotations[a], rotations[b], f).getMatrix();
  const vemo_Vector scale = blend(scaleTimes, scales, t, found);
  if (found) {
    vemo_GeneralMatrix scaling;
    scaling.makeScaling(scale);
    localMatrix *= scaling;
  }
}

vemo_D3DXFrame::vemo_D3DXFrame(const std::string& frameName) : name(frameName) {}
vemo_D3DXFrame::~vemo_D3DXFrame() = default;

namespace {
const char* const FRAME_ROOT = "_D3DXAnimation_root";
}  // namespace

vemo_D3DXAnimation::vemo_D3DXAnimation() : frameTree_(FRAME_ROOT) {}

vemo_D3DXAnimation::~vemo_D3DXAnimation() = default;

int vemo_D3DXAnimation::addFrame(const std::string& name, int parent, const vemo_GeneralMatrix& transform) {
  // Only an existing frame can be a parent, which keeps the list in parent-first order for
  // setTime.
  if (parent < -1 || parent >= getFrameCount()) return -1;
  auto frame = std::make_unique<vemo_D3DXFrame>(name);
  frame->transformMatrix = transform;
  // The frame is held by unique_ptr, so this pointer to the parent's matrix stays valid when
  // frames_ grows.
  if (parent >= 0) frame->parentGlobal = &frames_[static_cast<size_t>(parent)]->globalMatrix;
  vemo_TreeData* node =
      frameTree_.addNode(parent >= 0 ? frameNodes_[static_cast<size_t>(parent)] : frameTree_.getRoot(), name);
  // The node does not own the payload; frames_ does. frameNodes_ keeps each frame's node at the
  // frame's index.
  frameTree_.setObject(node, frame.get(), false);
  frameNodes_.push_back(node);
  frames_.push_back(std::move(frame));
  return getFrameCount() - 1;
}

vemo_D3DXFrame* vemo_D3DXAnimation::getFrame(int index) const {
  if (index < 0 || index >= getFrameCount()) return nullptr;
  return frames_[static_cast<size_t>(index)].get();
}

int vemo_D3DXAnimation::findFrame(const std::string& name) const {
  for (size_t i = 0; i < frames_.size(); ++i)
    if (frames_[i]->name == name) return static_cast<int>(i);
  return -1;
}

vemo_D3DXFrame* vemo_D3DXAnimation::getNodeFrame(const vemo_TreeData* node) const {
  // The membership check keeps a node of another tree from being cast to a frame.
  if (!node || !frameTree_.contains(node)) return nullptr;
  return static_cast<vemo_D3DXFrame*>(node->getObject());
}

void vemo_D3DXAnimation::clear() {
  // The tree is rebuilt under the same root name, and the lists are emptied together so their
  // indices stay parallel.
  frameTree_.clearTree(FRAME_ROOT);
  frameNodes_.clear();
  frames_.clear();
  influences_.clear();
}

void vemo_D3DXAnimation::buildInfluences(int vertexCount) {
  // Each vertex's list is reset, and a negative count gives an empty table. Example: frame 2
  // binding vertices {5, 9} with weights {0.7, 0.3}, with vertexCount 8, adds {2, 0.7} to vertex 5
  // and skips 9.
  influences_.assign(static_cast<size_t>(std::max(vertexCount, 0)), {});
  for (size_t f = 0; f < frames_.size(); ++f) {
    const vemo_D3DXSkinData* skin = frames_[f]->skinData.get();
    if (!skin) continue;
    // Entries without a partner in the other array are ignored.
    const size_t n = std::min(skin->vertexIndices.size(), skin->weights.size());
    for (size_t k = 0; k < n; ++k) {
      const int v = skin->vertexIndices[k];
      if (v < 0 || v >= vertexCount) continue;
      influences_[static_cast<size_t>(v)].push_back({static_cast<int>(f), skin->weights[k]});
    }
  }
}

const std::vector<vemo_D3DXSkinMap>& vemo_D3DXAnimation::getInfluences(int vertex) const {
  if (vertex < 0 || vertex >= getInfluenceVertexCount()) return NO_INFLUENCES;
  return influences_[static_cast<size_t>(vertex)];
}

void vemo_D3DXAnimation::setTime(double t) {
  for (std::unique_ptr<vemo_D3DXFrame>& frame : frames_) poseFrame(*frame, t);
}

void vemo_D3DXAnimation::poseFrame(vemo_D3DXFrame& frame, double t) {
  const double start = frame.animation ? frame.animation->getStartTime() : -1.0;
  // The rest pose is used without an animation, when the tracks share no start time (start -1), or
  // before the start. Example: start 0.5 and t = 0.2 keep the bind transform.
  const bool rest = !frame.animation || start < -KEY_EPSILON || t < start - KEY_EPSILON;
  // The offset is taken in the animated pose too: a frame first posed after
  // its start time would otherwise skin with the identity.
  frame.offsetMatrix = frame.skinData ? frame.skinData->offsetMatrix : vemo_GeneralMatrix();
  if (rest) {
    frame.globalMatrix = frame.parentGlobal ? *frame.parentGlobal * frame.transformMatrix : frame.transformMatrix;
  } else {
    frame.animation->evaluate(t);
    const vemo_GeneralMatrix& local = frame.animation->localMatrix;
    frame.globalMatrix = frame.parentGlobal ? *frame.parentGlobal * local : local;
  }
  // The offset takes a rest vertex into frame space, and the global matrix then carries it to its
  // posed position.
  frame.skinMatrix = frame.globalMatrix * frame.offsetMatrix;
}

vemo_Vector vemo_D3DXAnimation::getAnimatedPosition(int vertex, const vemo_Vector& rest) const {
  vemo_Vector sum;
  if (vertex < 0 || vertex >= getInfluenceVertexCount()) return sum;
  // The weights are summed as given, without normalising, so a vertex with an empty list ends at
  // the origin.
  for (const vemo_D3DXSkinMap& influence : influences_[static_cast<size_t>(vertex)]) {
    double out[4];
    // The rest point is taken with w = 1 so that translation applies; only x, y and z of the
    // result are kept.
    vemo_multiply4x1(frames_[static_cast<size_t>(influence.frame)]->skinMatrix.m, rest.x, rest.y, rest.z, 1.0, out);
    sum += vemo_Vector(out[0], out[1], out[2]) * influence.weight;
  }
  return sum;
}
