/*
 * Implements models: transformable nodes that own a shape, may carry their own material and point
 * and line colours, and hold a place in one process-wide model tree. Parent links are mirrored in
 * that tree; attaching, detaching and destruction keep both in step, and enterTree gives a model
 * its node the first time it takes part. Global matrices, positions and angles are composed by
 * walking parent_ to the root, and an unset material or colour is inherited the same way. savePose
 * records a pose that the sweep tests start from and that returnToPose restores or interpolates
 * back toward.
 */
#include "engine/scene/Model.h"

#include <vector>

#include "engine/ChangeCount.h"
#include "engine/diag/ErrorQueue.h"
#include "engine/math/Quaternion.h"
#include "engine/scene/DisplayLink.h"
#include "engine/scene/SphereBoundary.h"

namespace {
const double SIZE_MINIMUM = 1e-8;
const double POSE_T_LOW = 1e-8;
const double POSE_T_HIGH = 1.00000001;

// IDs start at 1 and rise by one for each model made; they name the model's tree node as m1, m2
// and so on.
unsigned nextModelID() {
  static unsigned counter = 0;
  return ++counter;
}

// Any kind not listed gives draw mode 0.
int drawModeForKind(int32_t kind) {
  switch (kind) {
    case OBJ_INDEX_FACE_SET: case OBJ_HALF_EDGE_SOLID: case OBJ_SOLID_A: case OBJ_FACE_SET_A:
    case OBJ_FACE_SET_B: case OBJ_FACE_SET_C: case OBJ_FACE_SET_D: case OBJ_FACE_SET_E:
      return DRAW_FACE;
    case OBJ_LINE: case OBJ_SOLID_B: case OBJ_SOLID_C:
      return DRAW_LINE;
    case OBJ_POINT:
      return DRAW_POINT;
    case OBJ_RECT_TEXTURE: case OBJ_TRI_TEXTURE: case OBJ_MESH_TEXTURE: case OBJ_IFS_TEXTURE:
      return DRAW_TEXTURE;
    default:
      return 0;
  }
}

// Gives null for a node whose object is not a vemo_ModelTreeObject.
vemo_Model* modelOf(const vemo_TreeData* node) {
  const vemo_ModelTreeObject* object = dynamic_cast<const vemo_ModelTreeObject*>(node->getObject());
  return object ? object->getModel() : nullptr;
}

// Creates the colour on first use; a rejected value creates and changes nothing.
bool storeColor(std::unique_ptr<vemo_Color>& slot, float r, float g, float b) {
  vemo_Color value;
  // init validates first, so a rejected value leaves an existing colour, or its absence, exactly
  // as it was.
  if (!value.init(r, g, b, 1.0f)) return false;
  if (!slot) slot = std::make_unique<vemo_Color>();
  *slot = value;
  vemo_noteChange();
  return true;
}

// from and to are the sphere's start and end centres; passing one point for both gives a sphere
// that does not move.
vemo_SphereBoundary boundaryOf(const vemo_Model* model, const vemo_Vector& from, const vemo_Vector& to) {
  vemo_SphereBoundary sphere;
  sphere.setRadius(model->getBoundaryRadius());
  sphere.setCenter(from);
  sphere.setEndCenter(to);
  return sphere;
}
}  // namespace

vemo_ModelTreeObject::~vemo_ModelTreeObject() = default;

vemo_Tree& getModelTree() {
  // Never destroyed, so models that outlive static destruction still find it.
  static vemo_Tree* tree = new vemo_Tree("modelTree");
  return *tree;
}

vemo_Model::vemo_Model(vemo_Shape* shape)
    : vemo_MatrixAdmin(OBJ_MODEL), hasOwnMaterial_(false), parent_(nullptr), treeNode_(nullptr),
      inTree_(false), drawMode_(0), materialMode_(1), pointSize_(1.0), lineWidth_(1.0), pickable_(false),
      smoothShading_(false), reverseDraw_(false), modelID_(nextModelID()),
      savedPosition_(0.0, 0.0, 0.0, 1.0), savedGlobalPosition_(0.0, 0.0, 0.0, 1.0), poseSaved_(false),
      boundaryRadius_(0.0) {
  // setShape picks the draw mode from the shape's kind; a null shape leaves the mode at 0.
  setShape(shape);
}

vemo_Model::~vemo_Model() {
  // A model that ever entered the tree moves its children to the root first, so they are not part
  // of the branch removed, and then leaves its parent without keeping global placement.
  vemo_DisplayLink::forgetModel(this);
  pointColor_.reset();
  lineColor_.reset();
  if (inTree_) {
    releaseAllChildren(false);
    detachFromParent(false);
    getModelTree().removeBranch(treeNode_);
  }
}

void vemo_Model::beforeDraw() {}

void vemo_Model::afterDraw() {}

void vemo_Model::onTextureBound(int) {}

void vemo_Model::setShape(vemo_Shape* shape) {
  vemo_Shape* current = shape_.get();
  // The draw mode is reset only when the new shape's kind differs from the old one's, so a mode
  // set by hand survives swapping in a shape of the same kind. reset releases the previous shape.
  if (shape && !(current && current->getObjectType() == shape->getObjectType()))
    drawMode_ = drawModeForKind(shape->getObjectType());
  shape_.reset(shape);
  vemo_noteChange();
}

void vemo_Model::setDrawMode(int mode) { drawMode_ = vemo_changed(mode); }

void vemo_Model::setMaterialMode(int mode) { materialMode_ = vemo_changed(mode); }

void vemo_Model::clearMaterial() { hasOwnMaterial_ = vemo_changed(false); }

void vemo_Model::deletePointColor() {
  pointColor_.reset();
  vemo_noteChange();
}

void vemo_Model::deleteLineColor() {
  lineColor_.reset();
  vemo_noteChange();
}

void vemo_Model::setSmoothShading(bool b) { smoothShading_ = vemo_changed(b); }

void vemo_Model::setReverseDraw(bool b) { reverseDraw_ = vemo_changed(b); }

void vemo_Model::setMaterial(const vemo_Material& material) {
  material_ = material;
  hasOwnMaterial_ = true;
  vemo_noteChange();
}

vemo_Material* vemo_Model::getGlobalMaterial() {
  vemo_Model* m = this;
  while (!m->hasOwnMaterial_ && m->parent_) m = m->parent_;
  return &m->material_;
}

const vemo_Material* vemo_Model::getGlobalMaterial() const {
  return const_cast<vemo_Model*>(this)->getGlobalMaterial();
}

bool vemo_Model::setPointColor(float r, float g, float b) { return storeColor(pointColor_, r, g, b); }

bool vemo_Model::setPointColor(const vemo_Color& color) {
  return storeColor(pointColor_, color.col[0], color.col[1], color.col[2]);
}

vemo_Color* vemo_Model::getGlobalPointColor() const {
  const vemo_Model* m = this;
  while (!m->pointColor_ && m->parent_) m = m->parent_;
  return m->pointColor_.get();
}

bool vemo_Model::setLineColor(float r, float g, float b) { return storeColor(lineColor_, r, g, b); }

bool vemo_Model::setLineColor(const vemo_Color& color) {
  return storeColor(lineColor_, color.col[0], color.col[1], color.col[2]);
}

vemo_Color* vemo_Model::getGlobalLineColor() const {
  const vemo_Model* m = this;
  while (!m->lineColor_ && m->parent_) m = m->parent_;
  return m->lineColor_.get();
}

void vemo_Model::setPointSize(double size) {
  // Sizes of 1e-8 or less are ignored, with no report and no change mark, as are widths below.
  if (size <= SIZE_MINIMUM) return;
  pointSize_ = size;
  vemo_noteChange();
}

void vemo_Model::setLineWidth(double width) {
  if (width <= SIZE_MINIMUM) return;
  lineWidth_ = width;
  vemo_noteChange();
}

void vemo_Model::setBoundaryRadius(double r) {
  // Non-positive radii are ignored, and no change is noted for the radius.
  if (r > 0.0) boundaryRadius_ = r;
}

bool vemo_Model::attachTo(vemo_Model* newParent, bool keepGlobal) {
  // Both models get tree nodes before the branch moves. Leaving the old parent with keepGlobal
  // makes the full matrix global; the new parent's global inverse then re-expresses it locally, so
  // the model stays put in the world.
  enterTree();
  if (!newParent) {
    detachFromParent(keepGlobal);
    return true;
  }
  if (parent_) detachFromParent(keepGlobal);
  newParent->enterTree();
  if (!getModelTree().moveBranch(newParent->treeNode_, treeNode_)) return false;
  parent_ = newParent;
  vemo_noteChange();
  if (keepGlobal) placeFrom(newParent->getGlobalInverse() * getFullMatrix());
  return true;
}

void vemo_Model::detachFromParent(bool keepGlobal) {
  enterTree();
  if (!parent_) return;
  // Taken before the move, while parent_ still names the old parent.
  const vemo_GeneralMatrix global = getGlobalMatrix();
  vemo_Tree& tree = getModelTree();
  tree.moveBranch(tree.getRoot(), treeNode_);
  if (keepGlobal) placeFrom(global);
  parent_ = nullptr;
  vemo_noteChange();
}

bool vemo_Model::adoptChild(vemo_Model* child, bool keepGlobal) {
  if (!child) return true;
  return child->attachTo(this, keepGlobal);
}

bool vemo_Model::releaseChild(vemo_Model* child, bool keepGlobal) {
  // Refuses a model that is not this model's child in the tree.
  if (!child || child->parent_ != this || !child->inTree_) return false;
  child->detachFromParent(keepGlobal);
  return true;
}

void vemo_Model::releaseAllChildren(bool keepGlobal) {
  if (!inTree_) return;
  // Children are collected first because each detach moves a node out of this node's child list,
  // which would disturb a live walk.
  std::vector<vemo_Model*> children;
  for (const vemo_TreeData* node : treeNode_->getChildren())
    if (vemo_Model* child = modelOf(node)) children.push_back(child);
  for (vemo_Model* child : children) child->detachFromParent(keepGlobal);
}

vemo_Model* vemo_Model::nextChild(const vemo_Model* previous) const {
  if (!inTree_) return nullptr;
  if (previous && !previous->inTree_) return nullptr;
  // A null previous starts at the first child; a previous model without a tree node ends the walk.
  const vemo_TreeData* node = getModelTree().nextChild(treeNode_, previous ? previous->treeNode_ : nullptr);
  return node ? modelOf(node) : nullptr;
}

vemo_GeneralMatrix vemo_Model::getGlobalMatrix() const {
  // Composes parent-first, so global = root * ... * parent * this, scales included; the inverse
  // below multiplies in the reverse order.
  if (!parent_) return getFullMatrix();
  return parent_->getGlobalMatrix() * getFullMatrix();
}

vemo_GeneralMatrix vemo_Model::getGlobalInverse() const {
  if (!parent_) return getFullInverse();
  return getFullInverse() * parent_->getGlobalInverse();
}

vemo_OrthoMatrix vemo_Model::getGlobalRigidMatrix() const {
  if (!parent_) return getRigidMatrix();
  return parent_->getGlobalRigidMatrix() * getRigidMatrix();
}

vemo_OrthoMatrix vemo_Model::getGlobalRigidInverse() const {
  if (!parent_) return getRigidInverse();
  return getRigidInverse() * parent_->getGlobalRigidInverse();
}

vemo_HVector vemo_Model::getGlobalPosition() const {
  const vemo_HVector local(getPosition(), 1.0);
  // The local position is a point in the parent's frame, so only the parent chain applies.
  // Direction and up use w 0, which skips translation but not the parents' scales.
  return parent_ ? parent_->getGlobalMatrix() * local : local;
}

vemo_HVector vemo_Model::getGlobalDirection() const {
  const vemo_HVector local(getDirection(), 0.0);
  return parent_ ? parent_->getGlobalMatrix() * local : local;
}

vemo_HVector vemo_Model::getGlobalUpDirection() const {
  const vemo_HVector local(getUpDirection(), 0.0);
  return parent_ ? parent_->getGlobalMatrix() * local : local;
}

vemo_Angle vemo_Model::getGlobalAngle() const {
  if (!parent_) return getAngle();
  // With a parent, the angle is recomputed from the global direction and up rather than summed
  // along the chain.
  return angleFromVectors(getGlobalDirection(), getGlobalUpDirection());
}

bool vemo_Model::overlapsModel(const vemo_Model* other) const {
  if (!other) return false;
  const vemo_Vector here = getGlobalPosition();
  const vemo_Vector there = other->getGlobalPosition();
  return boundaryOf(this, here, here).overlaps(boundaryOf(other, there, there));
}

bool vemo_Model::sweptHitsModel(const vemo_Model* other) const {
  // Both models need a saved pose; each sphere sweeps from its saved global position to its
  // current one.
  if (!other || !poseSaved_ || !other->poseSaved_) return false;
  return boundaryOf(this, savedGlobalPosition_, getGlobalPosition())
      .sweptHit(boundaryOf(other, other->savedGlobalPosition_, other->getGlobalPosition()));
}

double vemo_Model::sweptHitTimeWith(const vemo_Model* other) const {
  // Gives 0.0 when either model has no saved pose.
  if (!other || !poseSaved_ || !other->poseSaved_) return 0.0;
  return boundaryOf(this, savedGlobalPosition_, getGlobalPosition())
      .sweptHitTime(boundaryOf(other, other->savedGlobalPosition_, other->getGlobalPosition()));
}

void vemo_Model::savePose() {
  // The local position and angle serve returnToPose; the global position is the start point for
  // the sweep tests.
  savedPosition_ = vemo_HVector(getPosition(), 1.0);
  savedGlobalPosition_ = getGlobalPosition();
  savedAngle_ = getAngle();
  poseSaved_ = true;
}

bool vemo_Model::returnToPose() {
  if (!poseSaved_) return false;
  glOrient(savedAngle_);
  glPlaceAt(savedPosition_);
  return true;
}

bool vemo_Model::returnToPose(double t) {
  // t must lie in 1e-8 ... 1.00000001, so 0 is refused and a t just above 1 from rounding passes.
  // t = 1 keeps the current pose. E.g. t 0.25 with saved position (0,0,0) and current (4,0,0)
  // gives (1,0,0), and the angle is slerped a quarter of the way from the saved one.
  if (!poseSaved_ || !(t >= POSE_T_LOW && t <= POSE_T_HIGH)) return false;
  vemo_Quaternion from, to;
  from.makeEuler(savedAngle_);
  to.makeEuler(getAngle());
  const vemo_Angle angle = vemo_Quaternion::slerp(from, to, t).getAngle();
  const vemo_Vector position = t * getPosition() + (1.0 - t) * savedPosition_;
  glOrient(angle);
  glPlaceAt(position);
  return true;
}

void vemo_Model::enterTree() {
  // Only the first call does anything. It adds a node under the root named from the model ID and
  // hands the tree a wrapper pointing back at this model; parent_ is cleared because the new node
  // has no parent.
  if (inTree_) return;
  vemo_Tree& tree = getModelTree();
  inTree_ = true;
  treeNode_ = tree.addNode(tree.getRoot(), formatString("m%u", modelID_));
  tree.setObject(treeNode_, new vemo_ModelTreeObject(this), true);
  parent_ = nullptr;
}

void vemo_Model::placeFrom(const vemo_GeneralMatrix& m) {
  // The position is the image of the local origin, the direction the image of -Z and the up the
  // image of +Y. They are set in that order so that glUpvec checks against the new direction.
  glPlaceAt(m * vemo_HVector(0.0, 0.0, 0.0, 1.0));
  glVec(m * vemo_HVector(0.0, 0.0, -1.0, 0.0));
  glUpvec(m * vemo_HVector(0.0, 1.0, 0.0, 0.0));
}
