#pragma once
// The scene node: a placement that carries a shape, a material, optional
// point and line colours and drawing attributes, with a place in the
// engine-wide model tree. A child's placement is relative to its parent;
// material and colours are inherited from the nearest ancestor that sets them.
// Reports nothing of its own: a refused attach is reported by the tree.
#include <memory>

#include "engine/math/Angle.h"
#include "engine/math/GeneralMatrix.h"
#include "engine/math/HVector.h"
#include "engine/scene/MatrixAdmin.h"
#include "engine/scene/Tree.h"
#include "engine/shape/Color.h"
#include "engine/shape/Material.h"
#include "engine/shape/Shape.h"
#include "engine/shape/ShapeRef.h"

enum : int {
  DRAW_POINT = 1,
  DRAW_LINE = 2,
  DRAW_FACE = 4,
  DRAW_BACK_FACE = 8,
  DRAW_BOTH_FACES = 16,
  DRAW_TEXTURE = 32,
};

class vemo_Model;

// The payload of a model's tree node.
class vemo_ModelTreeObject : public vemo_TreeBaseObject {
public:
  explicit vemo_ModelTreeObject(vemo_Model* model) : model_(model) {}
  ~vemo_ModelTreeObject() override;
  vemo_Model* getModel() const { return model_; }

private:
  vemo_Model* model_;
};

// The engine-wide tree "modelTree" that holds the model hierarchy; created on
// first use and kept until the program ends. Change it only through models.
vemo_Tree& getModelTree();

class vemo_Model : public vemo_MatrixAdmin {
public:
  explicit vemo_Model(vemo_Shape* shape = nullptr);
  ~vemo_Model() override;
  vemo_Model(const vemo_Model&) = delete;
  vemo_Model& operator=(const vemo_Model&) = delete;

  // Called by the drawing engine around the shape, with the model matrix applied.
  virtual void beforeDraw();
  virtual void afterDraw();
  // Called by the texture drawer with the bound texture object's name.
  virtual void onTextureBound(int textureName);

  // A shape of a new kind chooses the draw mode; the same kind keeps it.
  void setShape(vemo_Shape* shape);
  vemo_Shape* getShape() const { return shape_.get(); }
  void setDrawMode(int mode);
  int getDrawMode() const { return drawMode_; }
  void setMaterialMode(int mode);
  int getMaterialMode() const { return materialMode_; }

  void setMaterial(const vemo_Material& material);
  // Makes the material inherited again.
  void clearMaterial();
  bool hasOwnMaterial() const { return hasOwnMaterial_; }
  vemo_Material* getMaterial() { return &material_; }
  // The material of the nearest ancestor (or self) that set one, else the root's own.
  vemo_Material* getGlobalMaterial();
  const vemo_Material* getGlobalMaterial() const;

  // Alpha is always 1; a rejected colour reports and changes nothing.
  bool setPointColor(float r, float g, float b);
  bool setPointColor(const vemo_Color& color);
  vemo_Color* getPointColor() const { return pointColor_.get(); }
  vemo_Color* getGlobalPointColor() const;
  void deletePointColor();
  bool setLineColor(float r, float g, float b);
  bool setLineColor(const vemo_Color& color);
  vemo_Color* getLineColor() const { return lineColor_.get(); }
  vemo_Color* getGlobalLineColor() const;
  void deleteLineColor();

  // Values at or below 1e-8 (radius: at or below 0) are ignored.
  void setPointSize(double size);
  double getPointSize() const { return pointSize_; }
  void setLineWidth(double width);
  double getLineWidth() const { return lineWidth_; }
  void setPickable(bool b) { pickable_ = b; }
  bool isPickable() const { return pickable_; }
  void setSmoothShading(bool b);
  bool isSmoothShading() const { return smoothShading_; }
  void setReverseDraw(bool b);
  bool isReverseDraw() const { return reverseDraw_; }
  void setBoundaryRadius(double r);
  double getBoundaryRadius() const { return boundaryRadius_; }

  // keepGlobal keeps the model's place in the world; otherwise its local
  // values become relative to the new parent. False when the tree refuses
  // (newParent is this model or below it); the model is then a root.
  bool attachTo(vemo_Model* newParent, bool keepGlobal);
  void detachFromParent(bool keepGlobal);
  bool adoptChild(vemo_Model* child, bool keepGlobal);
  bool releaseChild(vemo_Model* child, bool keepGlobal);
  void releaseAllChildren(bool keepGlobal);
  // The first child for null, else the child after previous; children keep attach order.
  vemo_Model* nextChild(const vemo_Model* previous) const;
  vemo_Model* getParent() const { return parent_; }

  unsigned getModelID() const { return modelID_; }
  bool isInTree() const { return inTree_; }
  vemo_TreeData* getTreeNode() const { return treeNode_; }

  vemo_GeneralMatrix getGlobalMatrix() const;
  vemo_GeneralMatrix getGlobalInverse() const;
  vemo_OrthoMatrix getGlobalRigidMatrix() const;
  vemo_OrthoMatrix getGlobalRigidInverse() const;
  // Through the parents' full matrices, so their scales show in the lengths.
  vemo_HVector getGlobalPosition() const;
  vemo_HVector getGlobalDirection() const;
  vemo_HVector getGlobalUpDirection() const;
  vemo_Angle getGlobalAngle() const;

  // Bounding spheres of boundaryRadius: at the global positions, and moving
  // from the saved global position to the current one.
  bool overlapsModel(const vemo_Model* other) const;
  bool sweptHitsModel(const vemo_Model* other) const;
  double sweptHitTimeWith(const vemo_Model* other) const;

  void savePose();
  bool returnToPose();
  // Interpolates from the saved pose (t near 0) to the current one (t = 1).
  bool returnToPose(double t);
  bool isPoseSaved() const { return poseSaved_; }
  const vemo_HVector& getSavedPosition() const { return savedPosition_; }
  const vemo_HVector& getSavedGlobalPosition() const { return savedGlobalPosition_; }
  const vemo_Angle& getSavedAngle() const { return savedAngle_; }

private:
  void enterTree();
  // Places this model so that its local values equal m applied to the unit frame.
  void placeFrom(const vemo_GeneralMatrix& m);

  vemo_Material material_;
  bool hasOwnMaterial_;
  std::unique_ptr<vemo_Color> pointColor_;
  std::unique_ptr<vemo_Color> lineColor_;
  vemo_ShapeRef shape_;
  vemo_Model* parent_;
  vemo_TreeData* treeNode_;
  bool inTree_;
  int drawMode_;
  int materialMode_;
  double pointSize_;
  double lineWidth_;
  bool pickable_;
  bool smoothShading_;
  bool reverseDraw_;
  unsigned modelID_;
  vemo_HVector savedPosition_;
  vemo_HVector savedGlobalPosition_;
  vemo_Angle savedAngle_;
  bool poseSaved_;
  double boundaryRadius_;
};
