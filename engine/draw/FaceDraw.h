#pragma once
// Draws the faces of one model's shape (a face set or a half-edge solid): culling by the draw mode, the
// material by the model's and the shape's material modes, smooth or flat
// shading, and in pick passes one selection name per face. Reports nothing.
class vemo_Model;
class vemo_IndexFaceSet;
class vemo_SolidBase;

class vemo_FaceDraw {
public:
  vemo_FaceDraw() = default;
  virtual ~vemo_FaceDraw();

  void drawFaceModel(vemo_Model* model, bool lightsOn, int drawMode, bool picking);
  void setArrayMode(bool on) { arrayMode_ = on; }
  bool getArrayMode() const { return arrayMode_; }

private:
  void drawSmooth(vemo_IndexFaceSet& set);
  void drawFlat(vemo_IndexFaceSet& set);
  void drawPerElement(vemo_Model* model, vemo_IndexFaceSet& set, bool lightsOn);
  void drawPick(vemo_IndexFaceSet& set);
  void drawSolid(vemo_Model* model, vemo_SolidBase& solid, bool lightsOn, bool picking);

  bool arrayMode_ = false;
};
