/*
 * Builds the grid and axis models and keeps their scales in step with the grid's spacing and
 * division count. The constructor points the three grid models at this object's own segments and
 * the axis models at their unit lines, then applies the default spacing and divisions. Both
 * setters end in scaleAxes, so the axis length follows the current spacing and division count.
 */
#include "util/GridAxis.h"

namespace {

constexpr double HALF_PI = 1.5707963267948966;
constexpr double MIN_SPACING = 1e-8;
constexpr double AXIS_WIDTH = 4.0;
constexpr double GRID_WIDTH = 1.0;
constexpr double DEFAULT_SPACING = 5.0;
constexpr int32_t DEFAULT_DIVISIONS = 20;

// Heading, pitch and bank of grid models 0 to 2.
const double GRID_ORIENTATION[3][3] = {{0.0, 0.0, 0.0}, {0.0, HALF_PI, 0.0}, {0.0, 0.0, HALF_PI}};
const float AXIS_COLOR[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};

}  // namespace

vemout_GridAxis::vemout_GridAxis() {
  for (int i = 0; i < 3; ++i) {
    vemo_Model& grid = gridModels_[i];
    grid.setShape(this);
    grid.glOrient(GRID_ORIENTATION[i][0], GRID_ORIENTATION[i][1], GRID_ORIENTATION[i][2]);
    grid.setLineWidth(GRID_WIDTH);

    // Each axis runs from the origin one unit along X, Y or Z; its model's scale stretches it to
    // length.
    axisLines_[i].addLine(vemo_Vector(), vemo_Vector(i == 0 ? 1.0 : 0.0, i == 1 ? 1.0 : 0.0, i == 2 ? 1.0 : 0.0));
    vemo_Model& axis = axisModels_[i];
    axis.setShape(&axisLines_[i]);
    axis.setLineColor(AXIS_COLOR[i][0], AXIS_COLOR[i][1], AXIS_COLOR[i][2]);
    axis.setLineWidth(AXIS_WIDTH);
  }
  setGridSpacing(DEFAULT_SPACING);
  setGridDivisions(DEFAULT_DIVISIONS);
}

vemout_GridAxis::~vemout_GridAxis() = default;

void vemout_GridAxis::setGridSpacing(double spacing) {
  if (spacing < MIN_SPACING) return;
  spacing_ = spacing;
  scaleAxes();
  for (vemo_Model& grid : gridModels_) grid.setScale(spacing_);
}

void vemout_GridAxis::setGridDivisions(int32_t divisions) {
  if (divisions < 1) return;
  divisions_ = divisions;
  clearSolid(false);
  // The count is halved as an integer before conversion: 20 gives h = 10 and 21 lines each way
  // from -10 to 10, while 5 gives h = 2 and lines from -2 to 3.
  const double h = divisions / 2;
  for (int32_t i = 0; i <= divisions; ++i) {
    addLine(vemo_Vector(i - h, 0.0, h), vemo_Vector(i - h, 0.0, -h));
    addLine(vemo_Vector(-h, 0.0, h - i), vemo_Vector(h, 0.0, h - i));
  }
  scaleAxes();
}

void vemout_GridAxis::scaleAxes() {
  // With the defaults, 20 / 2 * 5.0 makes each axis 50 units long; the integer halving ignores an
  // odd count's extra line.
  for (vemo_Model& axis : axisModels_) axis.setScale((divisions_ / 2) * spacing_);
}
