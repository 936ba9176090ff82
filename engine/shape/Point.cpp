/*
 * Stores a point cloud as a packed float array keyed by ID, beside two per-ID vectors of
 * visibility flags and colour IDs indexed by the same slot. Two counters track the hidden and
 * coloured entries, so allPointsVisible and noPointColors answer without a scan. The setters count
 * a change before they check the ID.
 */
#include "engine/shape/Point.h"

#include "engine/ChangeCount.h"

// getPositionArray hands out the packed vectors as one float array, three floats per ID.
static_assert(sizeof(vemo_FVector) == 3 * sizeof(float), "positions must pack as float triples");

vemo_Point::vemo_Point(const std::vector<vemo_Vector>* list) : vemo_Shape(OBJ_SHAPE) {
  // The shape draws its materials from the point's own palette.
  setPalette(&palette_);
  setObjectType(OBJ_POINT);
  setPointList(list);
}

vemo_Point::~vemo_Point() = default;

void vemo_Point::resetPoints() {
  vemo_noteChange();
  points_.resetIDs();
  visible_.clear();
  colorID_.clear();
  hiddenCount_ = 0;
  coloredCount_ = 0;
}

bool vemo_Point::setPointList(const std::vector<vemo_Vector>* list) {
  vemo_noteChange();
  resetPoints();
  if (list)
    for (const vemo_Vector& p : *list) addPoint(p);
  return true;
}

bool vemo_Point::setPointArray(int count, const vemo_Vector* array) {
  vemo_noteChange();
  if (count < 0) return false;
  // A null array returns before the reset, so the current points stay.
  if (!array) return true;
  resetPoints();
  for (int i = 0; i < count; ++i) addPoint(array[i]);
  return true;
}

// A reused ID may have been hidden or coloured before its removal; the two
// counters keep counting the entries that are hidden or coloured now.
int vemo_Point::addPoint(const vemo_Vector& p) {
  vemo_noteChange();
  const int id = points_.push(vemo_FVector(p));
  const size_t slot = static_cast<size_t>(id);
  // An ID equal to the vector size is new and grows both vectors; a smaller ID is reused, and its
  // old flags are undone.
  if (slot == visible_.size()) {
    visible_.push_back(1);
    colorID_.push_back(-1);
    return id;
  }
  if (visible_[slot] == 0) --hiddenCount_;
  if (colorID_[slot] >= 0) --coloredCount_;
  visible_[slot] = 1;
  colorID_[slot] = -1;
  return id;
}

bool vemo_Point::setPointPosition(int id, const vemo_Vector& p) {
  vemo_noteChange();
  vemo_FVector* slot = points_.at(id);
  if (!slot) return false;
  *slot = vemo_FVector(p);
  return true;
}

bool vemo_Point::removePoint(int id) { return points_.release(id); }

const float* vemo_Point::getPointPosition(int id) const {
  const vemo_FVector* slot = points_.at(id);
  return slot ? &slot->x : nullptr;
}

void vemo_Point::setPointVisible(int id, bool visible) {
  vemo_noteChange();
  if (!points_.exists(id)) return;
  uint8_t& flag = visible_[static_cast<size_t>(id)];
  // The counters move only when the flag actually flips, so repeated calls keep them right.
  if (flag && !visible) ++hiddenCount_;
  if (!flag && visible) --hiddenCount_;
  flag = visible ? 1 : 0;
}

bool vemo_Point::isPointVisible(int id) const { return points_.exists(id) && visible_[static_cast<size_t>(id)]; }

void vemo_Point::setPointColorID(int id, int color) {
  vemo_noteChange();
  if (!points_.exists(id)) return;
  int32_t& stored = colorID_[static_cast<size_t>(id)];
  if (color < 0) {
    if (stored >= 0) --coloredCount_;
    stored = -1;
    return;
  }
  // Recolouring an already coloured point leaves the count as it is.
  if (stored < 0) ++coloredCount_;
  stored = color;
}

int vemo_Point::getPointColorID(int id) const {
  // -2 keeps a dead ID apart from -1, which marks an uncoloured live point.
  return points_.exists(id) ? colorID_[static_cast<size_t>(id)] : -2;
}

void vemo_Point::clearPoints(bool clearPaletteToo) {
  vemo_noteChange();
  resetPoints();
  if (clearPaletteToo) clearPalette();
}

const float* vemo_Point::getPositionArray() const {
  const vemo_FVector* data = points_.data();
  return data ? &data->x : nullptr;
}
