#pragma once
// The result of a pick: one entry per hit with the model, the element of its
// shape, the element kind and the window depth range, in hit order (the order
// the drawer met them, not by depth: getNearest finds what the user sees).
#include <vector>

#include "engine/BaseObject.h"
#include "engine/scene/Model.h"

class vemo_PickData : public vemo_BaseObject {
public:
  vemo_PickData();
  vemo_PickData(const vemo_PickData& other) = default;
  vemo_PickData& operator=(const vemo_PickData& other) = default;
  ~vemo_PickData() override;

  // elementKind is OBJ_PICK_VERTEX, OBJ_PICK_EDGE or OBJ_PICK_FACE.
  void push(vemo_Model* model, int elementID, int elementKind, double nearDepth, double farDepth);
  int getSize() const { return static_cast<int>(model_.size()); }
  // Out of range: null, -1, 0, 0.0 and 0.0.
  vemo_Model* getModel(int i) const;
  int getID(int i) const;
  int getKind(int i) const;
  double getNearDepth(int i) const;
  double getFarDepth(int i) const;
  // The hit nearest to the viewer (smallest near depth; the first of equals),
  // or -1 when nothing was hit. Hits stay in hit order.
  int getNearest() const;
  void clear();

private:
  bool inRange(int i) const { return i >= 0 && i < getSize(); }

  std::vector<vemo_Model*> model_;
  std::vector<int> elementID_;
  std::vector<int> elementKind_;
  std::vector<double> nearDepth_;
  std::vector<double> farDepth_;
};
