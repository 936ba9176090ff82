#pragma once
// A model that owns its index face set and shows it smoothly shaded, so an
// application gets a visible solid from one object.
#include "engine/scene/Model.h"
#include "engine/shape/IndexFaceSet.h"

class vemout_CubicModel : public vemo_Model {
public:
  vemout_CubicModel();
  ~vemout_CubicModel() override;

  vemo_IndexFaceSet& getFaceSet() { return faceSet_; }
  const vemo_IndexFaceSet& getFaceSet() const { return faceSet_; }

protected:
  vemo_IndexFaceSet faceSet_;
};
