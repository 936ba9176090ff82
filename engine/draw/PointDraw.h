#pragma once
// Draws the vertices of one model's shape unlit, in the colour chosen by the
// model's and the shape's material modes, and in pick passes one selection
// name per vertex. Reports nothing.
class vemo_Model;
class vemo_IndexFaceSet;

class vemo_PointDraw {
public:
  vemo_PointDraw() = default;
  virtual ~vemo_PointDraw();

  void drawPointModel(vemo_Model* model, bool picking);
  void setArrayMode(bool on) { arrayMode_ = on; }
  bool getArrayMode() const { return arrayMode_; }

private:
  void drawColored(const vemo_IndexFaceSet& set, const float* color);
  void drawPick(const vemo_IndexFaceSet& set);

  bool arrayMode_ = false;
};
