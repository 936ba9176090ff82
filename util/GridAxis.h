#pragma once
// The application window's ground grid and coordinate axes. The object is
// itself the line shape of the grid: unit-spaced segments on the XZ plane,
// shown by three models (the XZ plane, and turned into the XY and YZ planes)
// scaled by the spacing. Three one-unit axis lines, red X, green Y and blue Z,
// are scaled to the grid's half size. The application adds the models it
// wants to its scene.
#include <cstdint>

#include "engine/scene/Model.h"
#include "engine/shape/Line.h"

class vemout_GridAxis : public vemo_Line {
public:
  vemout_GridAxis();
  ~vemout_GridAxis() override;
  vemout_GridAxis(const vemout_GridAxis&) = delete;
  vemout_GridAxis& operator=(const vemout_GridAxis&) = delete;

  // Spacings below 1e-8 change nothing.
  void setGridSpacing(double spacing);
  // Counts below 1 change nothing. An odd count n runs from -n/2 to n/2 + 1.
  void setGridDivisions(int32_t divisions);
  double getGridSpacing() const { return spacing_; }
  int32_t getGridDivisions() const { return divisions_; }

  // Plane 0 is XZ, 1 is XY, 2 is YZ; axis 0 is X, 1 is Y, 2 is Z.
  vemo_Model& getGridModel(int plane) { return gridModels_[plane]; }
  vemo_Model& getAxisModel(int axis) { return axisModels_[axis]; }
  vemo_Line& getAxisLine(int axis) { return axisLines_[axis]; }

private:
  void scaleAxes();

  vemo_Model gridModels_[3];
  vemo_Line axisLines_[3];
  vemo_Model axisModels_[3];
  int32_t divisions_ = 20;
  double spacing_ = 5.0;
};
