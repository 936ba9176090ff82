/*
 * Keeps, for each display link, the lists of models, lights and overlay models, the camera, and
 * the projection with its per-eye stereo variants, plus one process-wide registry of link
 * identifiers and live links. List and projection changes call vemo_noteChange, and projection
 * changes also raise projectionRevision_. Projections are copied by value into the link's own
 * ProjectionStore objects, so projection_ and eyeProjection_ always point into this link's
 * storage. forgetModel walks the registry so that a model is dropped from every live link.
 */
#include "engine/scene/DisplayLink.h"

#include "engine/ChangeCount.h"

#include <algorithm>

namespace {
// The engine-wide identifier pool and the list of live links. Never
// destroyed, so links and models that go during static destruction still find it.
struct LinkRegistry {
  int nextID = 1;
  // IDs of destroyed links are reused last in, first out. Example: with links 1, 2 and 3,
  // destroying 2 and then 3 leaves [2, 3], so the next two links get 3 and then 2, and only the
  // one after gets 4.
  std::vector<int> freedIDs;  // the most recently freed at the back
  std::vector<vemo_DisplayLink*> live;
};

LinkRegistry& registry() {
  static LinkRegistry* instance = new LinkRegistry();
  return *instance;
}

int takeID() {
  LinkRegistry& r = registry();
  if (r.freedIDs.empty()) return r.nextID++;
  const int id = r.freedIDs.back();
  r.freedIDs.pop_back();
  return id;
}

void eraseAll(std::vector<vemo_Model*>& list, const vemo_Model* model) {
  list.erase(std::remove(list.begin(), list.end(), model), list.end());
}

bool isLightModel(const vemo_Model* model) {
  const vemo_Shape* shape = model->getShape();
  return shape && shape->getObjectType() == OBJ_LIGHT;
}

bool validEye(int eye) { return eye == 0 || eye == 1; }
}  // namespace

vemo_DisplayLink::vemo_DisplayLink()
    : vemo_BaseObject(OBJ_DISPLAY_LINK), linkID_(takeID()), camera_(&defaultCamera_),
      projection_(&store_.perspective), projectionRevision_(0), eyeCamera_{nullptr, nullptr},
      eyeProjection_{&store_.perspective, &store_.perspective}, overlayInheritsView_(true) {
  registry().live.push_back(this);
}

vemo_DisplayLink::~vemo_DisplayLink() {
  LinkRegistry& r = registry();
  // This runs before the members are destroyed, so a forgetModel call made during member
  // destruction no longer reaches this link.
  r.live.erase(std::remove(r.live.begin(), r.live.end(), this), r.live.end());
  r.freedIDs.push_back(linkID_);
}

void vemo_DisplayLink::addModel(vemo_Model* model) {
  if (!model) return;
  // The list is chosen by the shape at the time of adding; a model whose shape changes later stays
  // in the list it went to.
  std::vector<vemo_Model*>& list = isLightModel(model) ? lights_ : models_;
  // Removing first keeps each model at most once per list.
  eraseAll(list, model);
  list.push_back(model);
  vemo_noteChange();
}

void vemo_DisplayLink::removeModel(vemo_Model* model) {
  eraseAll(models_, model);
  eraseAll(lights_, model);
  vemo_noteChange();
}

void vemo_DisplayLink::removeAllModels() {
  models_.clear();
  lights_.clear();
  vemo_noteChange();
}

void vemo_DisplayLink::addOverlayModel(vemo_Model* model) {
  if (!model || isLightModel(model)) return;
  eraseAll(overlayModels_, model);
  overlayModels_.push_back(model);
  vemo_noteChange();
}

void vemo_DisplayLink::removeOverlayModel(vemo_Model* model) {
  eraseAll(overlayModels_, model);
  vemo_noteChange();
}

void vemo_DisplayLink::removeAllOverlayModels() {
  overlayModels_.clear();
  vemo_noteChange();
}

void vemo_DisplayLink::resetDisplay() {
  removeAllModels();
  removeAllOverlayModels();
  ++projectionRevision_;
  camera_ = &defaultCamera_;
  // Reset before clearStereo so that the eyes fall back to the perspective store, not to the
  // projection that was in use before the reset.
  projection_ = &store_.perspective;
  clearStereo();
}

void vemo_DisplayLink::setCamera(vemo_Model* model) { camera_ = vemo_changed(model ? model : &defaultCamera_); }

void vemo_DisplayLink::setProjection(const vemo_ProjectBase* p) {
  // A null, unsupported or mismatched projection leaves projection_ as it was, yet the revision is
  // still raised.
  if (vemo_ProjectBase* stored = copyInto(store_, p)) projection_ = stored;
  ++projectionRevision_;
  vemo_noteChange();
}

void vemo_DisplayLink::setEyeCamera(int eye, vemo_Model* model) {
  if (validEye(eye)) eyeCamera_[eye] = vemo_changed(model);
}

vemo_Model* vemo_DisplayLink::getEyeCamera(int eye) const { return validEye(eye) ? eyeCamera_[eye] : nullptr; }

void vemo_DisplayLink::setEyeProjection(int eye, const vemo_ProjectBase* p) {
  if (!validEye(eye)) return;
  vemo_noteChange();
  if (!p) {
    // The eye shares the pointer rather than taking a copy: later setProjection calls of the same
    // mode change what it sees, but a switch to another mode does not move it.
    eyeProjection_[eye] = projection_;
    return;
  }
  if (vemo_ProjectBase* stored = copyInto(eyeStore_[eye], p)) eyeProjection_[eye] = stored;
}

vemo_ProjectBase* vemo_DisplayLink::getEyeProjection(int eye) const {
  return validEye(eye) ? eyeProjection_[eye] : nullptr;
}

void vemo_DisplayLink::clearStereo() {
  for (int eye = 0; eye < 2; ++eye) {
    eyeCamera_[eye] = nullptr;
    eyeProjection_[eye] = projection_;
  }
  vemo_noteChange();
}

void vemo_DisplayLink::forgetModel(const vemo_Model* model) {
  // dropModel changes only that link's lists and cameras, not the registry, so the loop over live
  // stays intact.
  for (vemo_DisplayLink* link : registry().live) link->dropModel(model);
}

void vemo_DisplayLink::dropModel(const vemo_Model* model) {
  eraseAll(models_, model);
  eraseAll(lights_, model);
  eraseAll(overlayModels_, model);
  // The main camera falls back to the default, while eye cameras are set to null instead.
  if (camera_ == model) camera_ = &defaultCamera_;
  for (vemo_Model*& eyeCamera : eyeCamera_)
    if (eyeCamera == model) eyeCamera = nullptr;
  vemo_noteChange();
}

// Copies by the actual class, not by the mode alone, so a base object whose
// mode was set by hand is never read as a projection it is not.
vemo_ProjectBase* vemo_DisplayLink::copyInto(ProjectionStore& store, const vemo_ProjectBase* p) {
  if (!p) return nullptr;
  switch (p->getMode()) {
    case PROJECTION_PERSPECTIVE:
      if (const vemo_Perspective* q = dynamic_cast<const vemo_Perspective*>(p)) {
        store.perspective = *q;
        return &store.perspective;
      }
      return nullptr;
    case PROJECTION_FRUSTUM:
    case PROJECTION_ORTHO:
      if (const vemo_ViewVolume* q = dynamic_cast<const vemo_ViewVolume*>(p)) {
        // The mode, already checked above, picks which store object receives the six bounds
        // through setAll.
        vemo_ViewVolume& target = p->getMode() == PROJECTION_FRUSTUM
                                      ? static_cast<vemo_ViewVolume&>(store.frustum)
                                      : static_cast<vemo_ViewVolume&>(store.ortho);
        target.setAll(q->getLeft(), q->getRight(), q->getBottom(), q->getTop(), q->getNear(), q->getFar());
        return &target;
      }
      return nullptr;
    default:
      return nullptr;
  }
}
