/*
 * Keeps the palette's materials in a vector indexed by material number and counts each change to
 * it.
 */
#include "engine/shape/Palette.h"

#include "engine/ChangeCount.h"
#include "engine/diag/ErrorQueue.h"

vemo_Palette::vemo_Palette() : vemo_BaseObject(OBJ_PALETTE), thisColorID_(-1) {}

vemo_Palette::~vemo_Palette() {
  matVec_.clear();
  thisColorID_ = -1;
}

void vemo_Palette::placeMaterial(const vemo_Material& m, int id) {
  vemo_noteChange();
  // The change is counted even for a negative id. With 2 materials and id 5, indices 2 to 4 get
  // default materials and the new one lands at 5, leaving 6.
  if (id < 0) return;
  const size_t index = static_cast<size_t>(id);
  if (index < matVec_.size()) {
    matVec_[index] = m;
    return;
  }
  matVec_.resize(index);
  matVec_.push_back(m);
}

void vemo_Palette::setMaterialCount(int n) {
  matVec_.resize(n > 0 ? static_cast<size_t>(n) : 0u);
  vemo_noteChange();
}

void vemo_Palette::Print(int tabCount, const std::string& tag) const {
  const std::string p(tabCount > 0 ? static_cast<size_t>(tabCount) : 0u, '\t');
  if (tag.empty())
    reportMessage(p + "MatAdmin {");
  else
    reportMessage(p + "MatAdmin[" + tag + "] = {");
  reportMessageF("%s\tthisColorID = %d;", p.c_str(), thisColorID_);
  for (size_t i = 0; i < matVec_.size(); ++i)
    matVec_[i].Print(tabCount + 1, formatString("PAL%d", static_cast<int>(i)));
  reportMessage(p + "\tColID = {");
  reportMessage(p + "\t}");
  reportMessage(p + "}");
}
