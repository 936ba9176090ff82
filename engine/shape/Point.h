#pragma once
// A point cloud: positions kept by ID in one packed float array, each point
// visible or hidden and optionally coloured with a palette index. A removed
// point's ID is reused, most recently removed first, and the reused point
// starts visible and uncoloured. Invalid IDs are answered with false, null or
// -2; nothing is reported to the error queue.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/diag/FileFailure.h"
#include "engine/math/FVector.h"
#include "engine/math/Vector.h"
#include "engine/shape/Array.h"
#include "engine/shape/Palette.h"
#include "engine/shape/Shape.h"

class vemo_Point : public vemo_Shape {
public:
  explicit vemo_Point(const std::vector<vemo_Vector>* list = nullptr);
  ~vemo_Point() override;
  vemo_Point(const vemo_Point&) = delete;
  vemo_Point& operator=(const vemo_Point&) = delete;

  // Both start the IDs again at 0; a null list leaves the set empty.
  bool setPointList(const std::vector<vemo_Vector>* list);
  // count < 0 gives false; a null array gives true and changes nothing.
  bool setPointArray(int count, const vemo_Vector* array);
  int addPoint(const vemo_Vector& p);
  bool setPointPosition(int id, const vemo_Vector& p);
  // The position, visibility and colour stay until the ID is reused.
  bool removePoint(int id);
  const float* getPointPosition(int id) const;
  bool extendBounds(vemo_Box& box) const override;
  int getPointCount() const { return points_.count(); }
  bool isPointAlive(int id) const { return points_.exists(id); }
  int getMaxPointID() const { return points_.maxUsedID(); }

  void setPointVisible(int id, bool visible);
  bool isPointVisible(int id) const;
  // A negative colour stores -1 (none).
  void setPointColorID(int id, int color);
  // -2 when the ID is not alive.
  int getPointColorID(int id) const;
  bool allPointsVisible() const { return hiddenCount_ == 0; }
  bool noPointColors() const { return coloredCount_ == 0; }
  void clearPoints(bool clearPalette);

  // PLY files: the vertices of any PLY file (its faces are skipped); each
  // colour the file gives becomes one palette material (ambient and diffuse)
  // and the material mode SHAPE_MATERIAL_ELEMENTS. Saving writes the live
  // points, with the colour of their palette material when any point has
  // one (white for the others); format is one of vemo_PLYFormat.
  bool loadPLY(const std::string& fileName);
  bool savePLY(const std::string& fileName, int format);
  // Why the last loadPLY or savePLY failed, beginning with the file's name
  // ("scan.ply: line 4: unknown property type \"int64\""); empty after one
  // that succeeded.
  const std::string& getLastFailure() const { return lastFailure_.get(); }

  // For the drawers: three floats per ID, slot i holding ID i.
  const float* getPositionArray() const;
  int getCapacity() const { return points_.getCapacity(); }

private:
  void resetPoints();

  vemo_Palette palette_;
  vemo_Array<vemo_FVector> points_;
  std::vector<uint8_t> visible_;
  int32_t hiddenCount_ = 0;
  std::vector<int32_t> colorID_;
  int32_t coloredCount_ = 0;
  vemo_FileFailure lastFailure_;
};
