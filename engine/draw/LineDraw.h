#pragma once
// Draws the edges of one model's shape (a face set or a half-edge solid, line
// shapes included) unlit, in the colour chosen by the model's and the shape's
// material modes, and in pick passes one selection name per edge. Reports nothing.
#include <cstdint>

class vemo_DataBase;
class vemo_Model;
class vemo_IndexFaceSet;
class vemo_SolidBase;

class vemo_LineDraw {
public:
  vemo_LineDraw() = default;
  virtual ~vemo_LineDraw();

  void drawLineModel(vemo_Model* model, bool picking);
  void setArrayMode(bool on) { arrayMode_ = on; }
  bool getArrayMode() const { return arrayMode_; }

private:
  void drawColored(const vemo_IndexFaceSet& set, const float* color);
  void drawPick(const vemo_IndexFaceSet& set);
  void drawSolid(vemo_Model* model, vemo_SolidBase& solid, bool picking);

  // An edge's two end points, or its curve's samples as a strip between two
  // GL_LINES primitives; the caller has begun GL_LINES.
  static void edgeGeometry(vemo_DataBase& db, int32_t edge);

  bool arrayMode_ = false;
};
