#pragma once
// A numbered table of materials owned by a shape, with the index of the
// material currently chosen for the whole shape (-1 for none). Reports nothing.
#include <string>
#include <vector>

#include "engine/BaseObject.h"
#include "engine/ChangeCount.h"
#include "engine/shape/Material.h"

class vemo_Palette : public vemo_BaseObject {
public:
  vemo_Palette();
  ~vemo_Palette() override;

  void setColorID(int id) { thisColorID_ = vemo_changed(id); }
  int getColorID() const { return thisColorID_; }

  // Valid until the next operation that grows or shrinks the palette.
  std::vector<vemo_Material>* getMaterials() { return &matVec_; }
  const std::vector<vemo_Material>* getMaterials() const { return &matVec_; }

  void appendMaterial(const vemo_Material& m) {
    matVec_.push_back(m);
    vemo_noteChange();
  }
  // A negative index does nothing; a gap before the index fills with default materials.
  void placeMaterial(const vemo_Material& m, int id);
  // Shrinks to n materials or grows with default materials; n below 0 empties it.
  void setMaterialCount(int n);

  void Print(int tabCount = 0, const std::string& tag = std::string()) const;

private:
  int thisColorID_;
  std::vector<vemo_Material> matVec_;
};
