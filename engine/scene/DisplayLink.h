#pragma once
// What a render window shows: the models, lights and overlay models to draw,
// the camera and the projection, and optional per-eye cameras and
// projections for stereo. The lists refer to models without owning them; a
// model that is destroyed is taken out of every display link first.
#include <vector>

#include "engine/BaseObject.h"
#include "engine/ChangeCount.h"
#include "engine/scene/Model.h"
#include "engine/scene/Projection.h"

class vemo_DisplayLink : public vemo_BaseObject {
public:
  vemo_DisplayLink();
  ~vemo_DisplayLink() override;
  vemo_DisplayLink(const vemo_DisplayLink&) = delete;
  vemo_DisplayLink& operator=(const vemo_DisplayLink&) = delete;

  // A model whose shape is a light goes to the light list, any other to the
  // model list; an earlier entry of the model there moves to the end.
  void addModel(vemo_Model* model);
  void removeModel(vemo_Model* model);
  void removeAllModels();
  // Drawn after the others with the depth test off; lights are not taken.
  void addOverlayModel(vemo_Model* model);
  void removeOverlayModel(vemo_Model* model);
  void removeAllOverlayModels();
  const std::vector<vemo_Model*>& getModels() const { return models_; }
  const std::vector<vemo_Model*>& getLights() const { return lights_; }
  const std::vector<vemo_Model*>& getOverlayModels() const { return overlayModels_; }

  // Empties the lists, brings back the default camera and the perspective
  // storage, clears stereo and counts as a projection change.
  void resetDisplay();

  // Null brings back the default camera.
  void setCamera(vemo_Model* model);
  vemo_Model* getCamera() const { return camera_; }
  // Copies p by its mode into the link's own storage, which comes into use;
  // counts as a projection change in every case.
  void setProjection(const vemo_ProjectBase* p);
  vemo_ProjectBase* getProjection() const { return projection_; }

  int getLinkID() const { return linkID_; }
  int getProjectionRevision() const { return projectionRevision_; }

  // Eyes are 0 and 1; other values are ignored or give null.
  void setEyeCamera(int eye, vemo_Model* model);
  vemo_Model* getEyeCamera(int eye) const;
  // Null makes the eye use the projection in use.
  void setEyeProjection(int eye, const vemo_ProjectBase* p);
  vemo_ProjectBase* getEyeProjection(int eye) const;
  void clearStereo();
  void setOverlayInheritsView(bool b) { overlayInheritsView_ = vemo_changed(b); }
  bool getOverlayInheritsView() const { return overlayInheritsView_; }

  // Takes the model out of every live display link: lists, camera and eye cameras.
  static void forgetModel(const vemo_Model* model);

private:
  struct ProjectionStore {
    vemo_Perspective perspective;
    vemo_Frustum frustum;
    vemo_Ortho ortho;
  };

  void dropModel(const vemo_Model* model);
  // The store's projection that now holds p's values, or null for other modes.
  static vemo_ProjectBase* copyInto(ProjectionStore& store, const vemo_ProjectBase* p);

  std::vector<vemo_Model*> models_;
  std::vector<vemo_Model*> lights_;
  std::vector<vemo_Model*> overlayModels_;
  int linkID_;
  vemo_Model defaultCamera_;
  vemo_Model* camera_;
  ProjectionStore store_;
  vemo_ProjectBase* projection_;
  int projectionRevision_;
  vemo_Model* eyeCamera_[2];
  ProjectionStore eyeStore_[2];
  vemo_ProjectBase* eyeProjection_[2];
  bool overlayInheritsView_;
};
