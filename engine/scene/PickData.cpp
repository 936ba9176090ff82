/*
 * Records pick hits as five parallel vectors that push grows together and clear empties together,
 * so one index names the same hit in each. The getters check that index first, and getNearest
 * scans the near depths.
 */
#include "engine/scene/PickData.h"

vemo_PickData::vemo_PickData() : vemo_BaseObject(OBJ_PICK_DATA) {}

vemo_PickData::~vemo_PickData() = default;

void vemo_PickData::push(vemo_Model* model, int elementID, int elementKind, double nearDepth,
                         double farDepth) {
  model_.push_back(model);
  elementID_.push_back(elementID);
  elementKind_.push_back(elementKind);
  nearDepth_.push_back(nearDepth);
  farDepth_.push_back(farDepth);
}

vemo_Model* vemo_PickData::getModel(int i) const { return inRange(i) ? model_[i] : nullptr; }

int vemo_PickData::getID(int i) const { return inRange(i) ? elementID_[i] : -1; }

int vemo_PickData::getKind(int i) const { return inRange(i) ? elementKind_[i] : 0; }

double vemo_PickData::getNearDepth(int i) const { return inRange(i) ? nearDepth_[i] : 0.0; }

double vemo_PickData::getFarDepth(int i) const { return inRange(i) ? farDepth_[i] : 0.0; }

// A linear scan where strict less-than keeps the first of equal depths; for example, near depths
// 0.4, 0.2, 0.2 give index 1.
int vemo_PickData::getNearest() const {
  int nearest = -1;
  for (int i = 0; i < getSize(); ++i)
    if (nearest < 0 || nearDepth_[i] < nearDepth_[nearest]) nearest = i;
  return nearest;
}

void vemo_PickData::clear() {
  model_.clear();
  elementID_.clear();
  elementKind_.clear();
  nearDepth_.clear();
  farDepth_.clear();
}
