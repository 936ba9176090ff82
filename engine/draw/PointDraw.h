#pragma once
// Draws the vertices of one model's shape (a face set, a half-edge solid or a
// point set) unlit, in the colour chosen by the
// model's and the shape's material modes, and in pick passes one selection
// name per vertex or point. Hidden points of a point set are neither drawn
// nor picked. Reports nothing.
class vemo_Model;
class vemo_IndexFaceSet;
class vemo_Point;
class vemo_SolidBase;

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
  void drawPointSet(vemo_Model* model, vemo_Point& points, bool picking);
  void drawColored(const vemo_Point& points, const float* color);
  void drawPerElement(vemo_Model* model, vemo_Point& points);
  void drawPick(const vemo_Point& points);
  void drawSolid(vemo_Model* model, vemo_SolidBase& solid, bool picking);

  bool arrayMode_ = false;
};
