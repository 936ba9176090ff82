/*
 * Fills the line shape with segments from a list of point pairs or from one pair, clearing earlier
 * segments first.
 */
#include "engine/shape/Line.h"

#include "engine/ChangeCount.h"

vemo_Line::vemo_Line(const std::vector<vemo_Vector>* list) {
  setObjectType(OBJ_LINE);
  setLines(list);
}

vemo_Line::~vemo_Line() = default;

void vemo_Line::setLines(const std::vector<vemo_Vector>* list) {
  // The change is counted even when there is no database and nothing is built.
  vemo_noteChange();
  if (!getDataBase()) return;
  clearSolid(false);
  if (!list) return;
  for (size_t i = 0; i + 1 < list->size(); i += 2) addLine((*list)[i], (*list)[i + 1]);
}

void vemo_Line::setLine(const vemo_Vector ends[2]) {
  vemo_noteChange();
  if (!getDataBase()) return;
  clearSolid(false);
  addLine(ends[0], ends[1]);
}
