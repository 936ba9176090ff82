/*
 * Exercises vemo_Model: defaults, draw mode picked from the shape kind, material and colour
 * inheritance through parents, attaching and detaching with or without keeping global values,
 * composed global matrices and angles, saved poses, bounding-sphere and swept contact, and
 * bounding boxes. Every model that joins a hierarchy gets a node in the one shared tree returned
 * by getModelTree(). Tests therefore compare node counts against a snapshot taken at their start,
 * not against fixed totals, and check the tree with consistent(). ErrorCapture collects the errors
 * the engine reports, so a test can assert that a refused call reported exactly one, or none at
 * all.
 */
#include "engine/scene/Model.h"

#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/scene/Light.h"
#include "engine/shape/IndexFaceSet.h"
#include "support/ErrorCapture.h"
#include "TreeCheck.h"

namespace {
// Checks only x, y and z and ignores w, so callers test w separately. Results that pass through a
// pi/2 rotation leave rounding, so those checks pass a looser tolerance of 1e-6.
void expectVector(const vemo_Vector& v, double x, double y, double z, double tolerance = 1e-9) {
  EXPECT_NEAR(v.x, x, tolerance);
  EXPECT_NEAR(v.y, y, tolerance);
  EXPECT_NEAR(v.z, z, tolerance);
}

::testing::AssertionResult sameMatrix(const vemo_OrthoMatrix& a, const vemo_OrthoMatrix& b) {
  // Compares all 16 entries within 1e-9 and returns a failure naming the first differing cell, so
  // EXPECT_TRUE prints where the matrices part.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (std::fabs(a[r][c] - b[r][c]) > 1e-9)
        return ::testing::AssertionFailure() << "differ at (" << r << ", " << c << "): " << a[r][c]
                                             << " vs " << b[r][c];
  return ::testing::AssertionSuccess();
}

// Changes only the diffuse red from a default material, so two calls with the same value compare
// equal and each ancestor's material can be told apart by its red.
vemo_Material tinted(double red) {
  vemo_Material m;
  m.setDiffuseColor(red, 0.0, 0.0);
  return m;
}

// A parent turned and moved, without scale, so global matrices stay rigid.
void placeTurned(vemo_Model& m, double x, double y, double z, double h, double p, double b) {
  // Orients before placing, the same order SavedPose uses to build its reference matrix.
  m.glOrient(vemo_Angle(h, p, b));
  m.glPlaceAt(vemo_Vector(x, y, z));
}

// True while the model's tree node is still one of the nodes of the shared model tree.
bool inModelTree(const vemo_Model& m) { return getModelTree().contains(m.getTreeNode()); }
}  // namespace

// With no shape the draw mode is 0, so nothing is drawn. The saved position already has w = 1
// before any save. The three hook calls at the end must run on a bare model without a shape or a
// tree node.
TEST(Model, Defaults) {
  vemo_Model m;
  EXPECT_EQ(m.getObjectType(), OBJ_MODEL);
  EXPECT_EQ(m.getShape(), nullptr);
  EXPECT_EQ(m.getDrawMode(), 0);
  EXPECT_EQ(m.getMaterialMode(), 1);
  EXPECT_FALSE(m.hasOwnMaterial());
  EXPECT_EQ(*m.getMaterial(), vemo_Material());
  EXPECT_EQ(m.getPointColor(), nullptr);
  EXPECT_EQ(m.getLineColor(), nullptr);
  EXPECT_EQ(m.getPointSize(), 1.0);
  EXPECT_EQ(m.getLineWidth(), 1.0);
  EXPECT_FALSE(m.isPickable());
  EXPECT_FALSE(m.isSmoothShading());
  EXPECT_FALSE(m.isReverseDraw());
  EXPECT_EQ(m.getBoundaryRadius(), 0.0);
  EXPECT_FALSE(m.isPoseSaved());
  EXPECT_EQ(m.getSavedPosition().w, 1.0);
  EXPECT_FALSE(m.isInTree());
  EXPECT_EQ(m.getParent(), nullptr);
  EXPECT_EQ(m.nextChild(nullptr), nullptr);
  m.beforeDraw();
  m.afterDraw();
  m.onTextureBound(3);
}

// Identifiers rise by one per construction, but no tree node exists until the first attach.
// Attaching to nullptr hangs the node under the root named "modelTree", and the node is named "m"
// plus the identifier, for example "m7" for identifier 7.
TEST(Model, IdentifiersCountUpAndNameTheNode) {
  vemo_Model a;
  vemo_Model b;
  EXPECT_EQ(b.getModelID(), a.getModelID() + 1);
  EXPECT_EQ(b.getTreeNode(), nullptr);
  b.attachTo(nullptr, false);
  ASSERT_TRUE(b.isInTree());
  EXPECT_EQ(b.getTreeNode()->getName(), "m" + std::to_string(b.getModelID()));
  EXPECT_EQ(b.getTreeNode()->getParent(), getModelTree().getRoot());
  EXPECT_EQ(getModelTree().getRoot()->getName(), "modelTree");
  // The node's payload is a vemo_ModelTreeObject that points back to the model that owns it.
  const auto* object = dynamic_cast<const vemo_ModelTreeObject*>(b.getTreeNode()->getObject());
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->getModel(), &b);
}

// Face, solid, line, point and texture kinds map to a draw mode. Plain shapes, lights and textures
// get 0 and are not drawn.
TEST(Model, DrawModeFollowsTheShapeKind) {
  struct Case {
    int32_t kind;
    int mode;
  } cases[] = {
      {OBJ_INDEX_FACE_SET, DRAW_FACE}, {OBJ_HALF_EDGE_SOLID, DRAW_FACE}, {OBJ_SOLID_A, DRAW_FACE},
      {OBJ_FACE_SET_A, DRAW_FACE},     {OBJ_FACE_SET_E, DRAW_FACE},      {OBJ_LINE, DRAW_LINE},
      {OBJ_SOLID_B, DRAW_LINE},        {OBJ_SOLID_C, DRAW_LINE},         {OBJ_POINT, DRAW_POINT},
      {OBJ_RECT_TEXTURE, DRAW_TEXTURE}, {OBJ_TRI_TEXTURE, DRAW_TEXTURE}, {OBJ_MESH_TEXTURE, DRAW_TEXTURE},
      {OBJ_IFS_TEXTURE, DRAW_TEXTURE}, {OBJ_SHAPE, 0},                   {OBJ_LIGHT, 0},
      {OBJ_TEXTURE, 0},
  };
  for (const Case& k : cases) {
    // Tags any failure with the kind, since the loop reuses the same two expectations for every
    // case.
    SCOPED_TRACE(k.kind);
    vemo_Shape shape(k.kind);
    vemo_Model m(&shape);
    EXPECT_EQ(m.getShape(), &shape);
    EXPECT_EQ(m.getDrawMode(), k.mode);
  }
}

// The draw mode is reset only when the new shape's kind differs from the old one. A custom mode
// survives a swap to another face set, and the test expects DRAW_FACE | DRAW_LINE to read back as
// 6.
TEST(Model, SameKindKeepsTheDrawMode) {
  vemo_Shape faces(OBJ_INDEX_FACE_SET), moreFaces(OBJ_INDEX_FACE_SET), points(OBJ_POINT);
  vemo_Model m(&faces);
  EXPECT_EQ(m.getDrawMode(), DRAW_FACE);
  m.setDrawMode(DRAW_FACE | DRAW_LINE);
  m.setShape(&moreFaces);
  EXPECT_EQ(m.getShape(), &moreFaces);
  EXPECT_EQ(m.getDrawMode(), 6);
  m.setShape(&points);
  EXPECT_EQ(m.getDrawMode(), DRAW_POINT);
  // Clearing the shape keeps the last mode, here DRAW_POINT. Setting the faces shape afterwards
  // resets it to DRAW_FACE because the kind changed.
  m.setShape(nullptr);
  EXPECT_EQ(m.getShape(), nullptr);
  EXPECT_EQ(m.getDrawMode(), DRAW_POINT);
  m.setShape(&faces);
  EXPECT_EQ(m.getDrawMode(), DRAW_FACE);
}

// Destroying a shape clears it from every model that used it. Each model keeps its draw mode and
// can take a new shape afterwards.
TEST(Model, DestroyedShapeLeavesNoDanglingReference) {
  vemo_Model a, b;
  {
    vemo_Shape shape(OBJ_LINE);
    a.setShape(&shape);
    b.setShape(&shape);
  }
  EXPECT_EQ(a.getShape(), nullptr);
  EXPECT_EQ(b.getShape(), nullptr);
  EXPECT_EQ(a.getDrawMode(), DRAW_LINE);
  vemo_Shape next(OBJ_LINE);
  a.setShape(&next);
  EXPECT_EQ(a.getShape(), &next);
}

// getGlobalMaterial walks up to the nearest model that has its own material. When no model in the
// chain has one, it returns the root's material, as the pointer comparison below shows.
TEST(Model, MaterialIsInheritedFromTheNearestAncestor) {
  vemo_Model root, middle, leaf;
  middle.attachTo(&root, false);
  leaf.attachTo(&middle, false);
  EXPECT_EQ(leaf.getGlobalMaterial(), root.getMaterial());
  root.setMaterial(tinted(0.9));
  EXPECT_EQ(*leaf.getGlobalMaterial(), tinted(0.9));
  middle.setMaterial(tinted(0.5));
  EXPECT_EQ(leaf.getGlobalMaterial(), middle.getMaterial());
  EXPECT_EQ(*leaf.getGlobalMaterial(), tinted(0.5));
  leaf.setMaterial(tinted(0.1));
  EXPECT_EQ(leaf.getGlobalMaterial(), leaf.getMaterial());
  leaf.clearMaterial();
  EXPECT_EQ(leaf.getGlobalMaterial(), middle.getMaterial());
  // The const overload must find the same ancestor.
  const vemo_Model& constLeaf = leaf;
  EXPECT_EQ(constLeaf.getGlobalMaterial(), middle.getMaterial());
  middle.clearMaterial();
  EXPECT_EQ(*leaf.getGlobalMaterial(), tinted(0.9));
  // Detached, the leaf shows its own (default) material again.
  leaf.detachFromParent(false);
  EXPECT_EQ(leaf.getGlobalMaterial(), leaf.getMaterial());
}

// Line and point colours are looked up independently. Each is nullptr until some model in the
// chain sets it.
TEST(Model, ColoursAreInheritedFromTheNearestAncestor) {
  vemo_Model root, middle, leaf;
  middle.attachTo(&root, false);
  leaf.attachTo(&middle, false);
  EXPECT_EQ(leaf.getGlobalLineColor(), nullptr);
  EXPECT_EQ(leaf.getGlobalPointColor(), nullptr);
  EXPECT_TRUE(root.setLineColor(0.1f, 0.2f, 0.3f));
  EXPECT_EQ(leaf.getGlobalLineColor(), root.getLineColor());
  EXPECT_TRUE(middle.setLineColor(vemo_Color(0.4, 0.5, 0.6)));
  EXPECT_EQ(leaf.getGlobalLineColor(), middle.getLineColor());
  EXPECT_EQ(leaf.getGlobalPointColor(), nullptr);
  EXPECT_TRUE(root.setPointColor(0.7f, 0.8f, 0.9f));
  EXPECT_EQ(leaf.getGlobalPointColor(), root.getPointColor());
  middle.deleteLineColor();
  EXPECT_EQ(middle.getLineColor(), nullptr);
  EXPECT_EQ(leaf.getGlobalLineColor(), root.getLineColor());
  EXPECT_EQ(*leaf.getGlobalLineColor(), vemo_Color(0.1, 0.2, 0.3));
}

// Setters store an opaque copy, so an alpha of 0.25 reads back as 1. An out-of-range component
// makes vemo_Color::init report one error, the setter return false, and the stored colour stay as
// it was: null for the line colour, 0.3 and 0.4 for the point colour.
TEST(Model, ColourSettersForceOpaqueAndValidate) {
  ErrorCapture capture;
  vemo_Model m;
  vemo_Color translucent;
  ASSERT_TRUE(translucent.init(0.3, 0.4, 0.5, 0.25));
  EXPECT_TRUE(m.setPointColor(translucent));
  EXPECT_FLOAT_EQ(m.getPointColor()->getAlpha(), 1.0f);
  EXPECT_FLOAT_EQ(m.getPointColor()->getRed(), 0.3f);
  EXPECT_TRUE(noErrors(capture));

  EXPECT_FALSE(m.setLineColor(1.5f, 0.0f, 0.0f));
  EXPECT_TRUE(onlyError(capture, "vemo_Color", "init", 1, "Color Value Error,"));
  EXPECT_EQ(m.getLineColor(), nullptr);
  EXPECT_FALSE(m.setPointColor(0.0f, -2.0f, 0.0f));
  EXPECT_TRUE(onlyError(capture, "vemo_Color", "init", 1, "Color Value Error,"));
  EXPECT_FLOAT_EQ(m.getPointColor()->getRed(), 0.3f);
  EXPECT_FLOAT_EQ(m.getPointColor()->getGreen(), 0.4f);
}

// Tiny or non-positive sizes and radii are ignored silently: each value keeps its last good
// setting and no error is reported.
TEST(Model, SizeThresholds) {
  ErrorCapture capture;
  vemo_Model m;
  m.setPointSize(3.0);
  m.setPointSize(1e-8);
  m.setLineWidth(2.0);
  m.setLineWidth(0.0);
  m.setBoundaryRadius(4.0);
  m.setBoundaryRadius(0.0);
  m.setBoundaryRadius(-1.0);
  EXPECT_EQ(m.getPointSize(), 3.0);
  EXPECT_EQ(m.getLineWidth(), 2.0);
  EXPECT_EQ(m.getBoundaryRadius(), 4.0);
  EXPECT_TRUE(noErrors(capture));
}

// Without keeping, the local offset stays and the global position becomes (1,0,0) + (0,0,5) =
// (1,0,5). With keeping, the local value is recomputed so the global stays (1,0,0), giving a local
// of (1,0,-5).
TEST(Model, AttachKeepingLocalOrGlobalValues) {
  vemo_Model parent;
  parent.glPlaceAt(vemo_Vector(0, 0, 5));
  vemo_Model local, global;
  local.glPlaceAt(vemo_Vector(1, 0, 0));
  global.glPlaceAt(vemo_Vector(1, 0, 0));
  EXPECT_TRUE(local.attachTo(&parent, false));
  expectVector(local.getGlobalPosition(), 1, 0, 5);
  expectVector(local.getPosition(), 1, 0, 0);
  EXPECT_TRUE(global.attachTo(&parent, true));
  expectVector(global.getPosition(), 1, 0, -5);
  expectVector(global.getGlobalPosition(), 1, 0, 0);
  EXPECT_EQ(global.getParent(), &parent);
}

// With rotated parents and grandparents, keeping global values through attach, re-parent and
// detach leaves the global matrix unchanged within 1e-9. Once detached, the full matrix equals the
// global one.
TEST(Model, KeepGlobalLeavesTheGlobalMatrixUnchanged) {
  vemo_Model grand, parent, child, other;
  placeTurned(grand, 3, -2, 1, 0.7, -0.3, 0.2);
  placeTurned(parent, 1, 2, 3, -1.1, 0.4, 0.9);
  placeTurned(child, -4, 0.5, 2, 2.0, 0.1, -0.6);
  placeTurned(other, 5, 5, -5, -0.2, -1.0, 1.3);
  parent.attachTo(&grand, false);

  const vemo_GeneralMatrix before = child.getGlobalMatrix();
  ASSERT_TRUE(child.attachTo(&parent, true));
  EXPECT_TRUE(sameMatrix(child.getGlobalMatrix(), before));
  ASSERT_TRUE(child.attachTo(&other, true));  // re-parenting detaches first
  EXPECT_TRUE(sameMatrix(child.getGlobalMatrix(), before));
  child.detachFromParent(true);
  EXPECT_EQ(child.getParent(), nullptr);
  EXPECT_TRUE(sameMatrix(child.getGlobalMatrix(), before));
  EXPECT_TRUE(sameMatrix(child.getFullMatrix(), before));

  // Attaching without keeping makes the global matrix the parent's global matrix times the child's
  // local full matrix. Releasing the child while keeping then preserves that composed matrix.
  child.attachTo(&parent, false);
  const vemo_GeneralMatrix local = child.getFullMatrix();
  const vemo_GeneralMatrix attached = child.getGlobalMatrix();
  EXPECT_TRUE(sameMatrix(attached, parent.getGlobalMatrix() * local));
  EXPECT_TRUE(parent.releaseChild(&child, true));
  EXPECT_TRUE(sameMatrix(child.getGlobalMatrix(), attached));
  // Adopting nullptr is accepted and reports success.
  EXPECT_TRUE(child.adoptChild(nullptr, true));
}

// Detaching without keeping turns the old local matrix into the global one, so the model jumps to
// where its local values place it with no parent.
TEST(Model, DetachWithoutKeepingMakesLocalValuesGlobal) {
  vemo_Model parent, child;
  placeTurned(parent, 1, 2, 3, 0.5, 0, 0);
  placeTurned(child, 4, 5, 6, 0.25, 0, 0);
  child.attachTo(&parent, false);
  const vemo_GeneralMatrix local = child.getFullMatrix();
  child.detachFromParent(false);
  EXPECT_TRUE(sameMatrix(child.getGlobalMatrix(), local));
}

// With a parent scale of 2, full matrices include the scale while the rigid matrices compose
// rotation and translation only. Both products times their inverses must give the identity.
TEST(Model, GlobalMatricesComposeWithAncestors) {
  vemo_Model parent, child;
  placeTurned(parent, 1, 2, 3, 0.5, 0.2, -0.1);
  ASSERT_TRUE(parent.setScale(2.0));
  placeTurned(child, 4, 5, 6, 0.25, -0.4, 0.3);
  child.attachTo(&parent, false);
  EXPECT_TRUE(sameMatrix(child.getGlobalMatrix(), parent.getFullMatrix() * child.getFullMatrix()));
  EXPECT_TRUE(sameMatrix(child.getGlobalMatrix() * child.getGlobalInverse(), vemo_OrthoMatrix()));
  EXPECT_TRUE(sameMatrix(child.getGlobalRigidMatrix(), parent.getRigidMatrix() * child.getRigidMatrix()));
  EXPECT_TRUE(sameMatrix(child.getGlobalRigidMatrix() * child.getGlobalRigidInverse(), vemo_OrthoMatrix()));

  // Not renormalised: the parent's scale shows in the length.
  const vemo_HVector direction = child.getGlobalDirection();
  // Directions are rotated and scaled without renormalising, so the length is 2 and w stays 0.
  // Positions keep w = 1.
  EXPECT_NEAR(direction.length(), 2.0, 1e-9);
  EXPECT_EQ(direction.w, 0.0);
  EXPECT_NEAR(child.getGlobalUpDirection().length(), 2.0, 1e-9);
  const vemo_HVector position = child.getGlobalPosition();
  EXPECT_EQ(position.w, 1.0);
  const vemo_HVector expected = parent.getFullMatrix() * vemo_HVector(child.getPosition(), 1.0);
  expectVector(position, expected.x, expected.y, expected.z);
}

// Unattached, the global angle equals the local one. Under a parent turned about the same axis the
// headings add: pi/2 + pi/4 = 3pi/4.
TEST(Model, GlobalAngle) {
  vemo_Model parent, child;
  parent.glOrient(vemo_Angle(M_PI / 2, 0, 0));
  child.glOrient(vemo_Angle(M_PI / 4, 0, 0));
  EXPECT_NEAR(child.getGlobalAngle().h, M_PI / 4, 1e-12);
  child.attachTo(&parent, false);
  const vemo_Angle a = child.getGlobalAngle();
  EXPECT_NEAR(a.h, 3 * M_PI / 4, 1e-9);
  EXPECT_NEAR(a.p, 0.0, 1e-9);
  EXPECT_NEAR(a.b, 0.0, 1e-9);
  // With a banked and pitched parent, the angle's rotation is the global rigid rotation.
  parent.glOrient(vemo_Angle(0.4, -0.2, 0.3));
  vemo_OrthoMatrix rotation;
  rotation.makeEuler(child.getGlobalAngle());
  const vemo_OrthoMatrix global = child.getGlobalRigidMatrix();
  // Compares only the upper-left 3x3 rotation block, because the translation column differs
  // between the two matrices.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(rotation[r][c], global[r][c], 1e-9) << r << ", " << c;
}

// Moving a model under itself or under its own descendant makes vemo_Tree::moveBranch report code
// 3, and the hierarchy stays as it was. Depth counts from the root, so c sits at depth 3.
TEST(Model, AttachingUnderOwnDescendantIsRefused) {
  vemo_Model a, b, c;
  ASSERT_TRUE(b.attachTo(&a, false));
  ASSERT_TRUE(c.attachTo(&b, false));
  ErrorCapture capture;
  for (vemo_Model* target : {&b, &c, &a}) {
    EXPECT_FALSE(a.attachTo(target, false));
    EXPECT_TRUE(onlyError(capture, "vemo_Tree", "moveBranch", 3, "dst-node is under the src-node."));
    EXPECT_EQ(a.getParent(), nullptr);
    EXPECT_EQ(b.getParent(), &a);
    EXPECT_EQ(c.getParent(), &b);
    EXPECT_EQ(a.getTreeNode()->getParent(), getModelTree().getRoot());
    EXPECT_EQ(c.getTreeNode()->getDepth(), 3);
    EXPECT_TRUE(consistent(getModelTree()));
  }
  EXPECT_FALSE(a.adoptChild(&a, false));
  EXPECT_TRUE(onlyError(capture, "vemo_Tree", "moveBranch", 3, "dst-node is under the src-node."));
}

// The old parent is released before the move is tried. A refused move therefore leaves the model
// detached under the root, while its own subtree stays whole.
TEST(Model, RefusedAttachLeavesTheModelAtTheRoot) {
  vemo_Model top, a, b;
  a.attachTo(&top, false);
  b.attachTo(&a, false);
  ErrorCapture capture;
  EXPECT_FALSE(a.attachTo(&b, false));
  EXPECT_EQ(capture.take().size(), 1u);
  // The model left its old parent before the move was refused.
  EXPECT_EQ(a.getParent(), nullptr);
  EXPECT_EQ(top.nextChild(nullptr), nullptr);
  EXPECT_EQ(b.getParent(), &a);
  EXPECT_EQ(b.getTreeNode()->getDepth(), 2);
  EXPECT_TRUE(consistent(getModelTree()));
}

// Children are kept in attach order. nextChild(nullptr) gives the first child; passing the last
// child or a non-child gives nullptr. releaseChild fails for a non-child, for null and for another
// model's child.
TEST(Model, ChildrenKeepAttachOrder) {
  vemo_Model parent, a, b, c, stranger;
  EXPECT_TRUE(parent.adoptChild(&a, false));
  EXPECT_TRUE(parent.adoptChild(&b, false));
  EXPECT_TRUE(parent.adoptChild(&c, false));
  EXPECT_EQ(parent.nextChild(nullptr), &a);
  EXPECT_EQ(parent.nextChild(&a), &b);
  EXPECT_EQ(parent.nextChild(&c), nullptr);
  EXPECT_EQ(parent.nextChild(&stranger), nullptr);
  EXPECT_FALSE(parent.releaseChild(&stranger, false));
  EXPECT_FALSE(parent.releaseChild(nullptr, false));
  EXPECT_FALSE(a.releaseChild(&b, false));
  EXPECT_TRUE(parent.releaseChild(&b, false));
  EXPECT_EQ(parent.nextChild(&a), &c);
  // A re-attached child goes to the end of the list, after c.
  b.attachTo(&parent, false);
  EXPECT_EQ(parent.nextChild(&c), &b);
  parent.releaseAllChildren(false);
  EXPECT_EQ(parent.nextChild(nullptr), nullptr);
  for (vemo_Model* m : {&a, &b, &c}) EXPECT_EQ(m->getParent(), nullptr);
  EXPECT_TRUE(consistent(getModelTree()));
}

// A destroyed parent leaves its children as roots with their local values unchanged: child stays
// at (1,2,3), not at the (11,2,3) it had globally.
TEST(Model, DestroyingAParentLeavesChildrenAsRoots) {
  vemo_Model grandchild;
  vemo_Model child;
  child.glPlaceAt(vemo_Vector(1, 2, 3));
  child.glOrient(vemo_Angle(0.5, 0, 0));
  const size_t before = getModelTree().getNodeList().size();
  {
    vemo_Model parent;
    parent.glPlaceAt(vemo_Vector(10, 0, 0));
    child.attachTo(&parent, false);
    grandchild.attachTo(&child, false);
    EXPECT_EQ(grandchild.getTreeNode()->getDepth(), 3);
  }
  EXPECT_EQ(child.getParent(), nullptr);
  expectVector(child.getPosition(), 1, 2, 3);
  expectVector(child.getGlobalPosition(), 1, 2, 3);
  EXPECT_NEAR(child.getAngle().h, 0.5, 1e-12);
  EXPECT_EQ(grandchild.getParent(), &child);
  EXPECT_EQ(child.getTreeNode()->getDepth(), 1);
  EXPECT_EQ(grandchild.getTreeNode()->getDepth(), 2);
  // The two added nodes belong to child and grandchild, which got nodes when they were attached
  // inside the block. The parent's node is gone.
  EXPECT_EQ(getModelTree().getNodeList().size(), before + 2);
  EXPECT_TRUE(consistent(getModelTree()));
}

// Destroying a model removes its node, so the count returns to the snapshot. A child destroyed
// first also vanishes from its parent's child list.
TEST(Model, DestroyingAModelTakesItsNodeOutOfTheTree) {
  const size_t before = getModelTree().getNodeList().size();
  {
    vemo_Model a, b;
    b.attachTo(&a, false);
    EXPECT_EQ(getModelTree().getNodeList().size(), before + 2);
    EXPECT_TRUE(inModelTree(a));
  }
  EXPECT_EQ(getModelTree().getNodeList().size(), before);
  EXPECT_TRUE(consistent(getModelTree()));
  // Child destroyed before its parent.
  vemo_Model parent;
  {
    vemo_Model child;
    child.attachTo(&parent, false);
  }
  EXPECT_EQ(parent.nextChild(nullptr), nullptr);
  EXPECT_TRUE(consistent(getModelTree()));
}

// returnToPose fails before savePose. Its argument is the weight kept of the current pose and must
// lie in (0, 1]: 1.0 stays at (3,4,0), and 0.5 gives the midpoint (2,2,0) with heading (0.6 + 0.2)
// / 2 = 0.4. With no argument the model goes all the way back to the saved pose.
TEST(Model, SavedPose) {
  vemo_Model m;
  EXPECT_FALSE(m.returnToPose());
  EXPECT_FALSE(m.returnToPose(0.5));
  m.glPlaceAt(vemo_Vector(1, 0, 0));
  m.glOrient(vemo_Angle(0.2, 0, 0));
  m.savePose();
  EXPECT_TRUE(m.isPoseSaved());
  expectVector(m.getSavedPosition(), 1, 0, 0);
  EXPECT_EQ(m.getSavedPosition().w, 1.0);
  EXPECT_NEAR(m.getSavedAngle().h, 0.2, 1e-12);

  m.glPlaceAt(vemo_Vector(3, 4, 0));
  m.glOrient(vemo_Angle(0.6, 0, 0));
  EXPECT_FALSE(m.returnToPose(0.0));
  EXPECT_FALSE(m.returnToPose(1.1));
  expectVector(m.getPosition(), 3, 4, 0);
  EXPECT_TRUE(m.returnToPose(1.0));
  expectVector(m.getPosition(), 3, 4, 0);
  EXPECT_NEAR(m.getAngle().h, 0.6, 1e-9);
  EXPECT_TRUE(m.returnToPose(0.5));
  expectVector(m.getPosition(), 2, 2, 0);
  EXPECT_NEAR(m.getAngle().h, 0.4, 1e-9);
  // Heading 0 faces -z, so heading 0.4 gives (sin 0.4, 0, -cos 0.4).
  expectVector(m.getDirection(), std::sin(0.4), 0, -std::cos(0.4));
  EXPECT_TRUE(m.returnToPose());
  expectVector(m.getPosition(), 1, 0, 0);
  EXPECT_NEAR(m.getAngle().h, 0.2, 1e-12);
  EXPECT_TRUE(sameMatrix(m.getRigidMatrix(), [] {
    vemo_Model reference;
    reference.glOrient(vemo_Angle(0.2, 0, 0));
    reference.glPlaceAt(vemo_Vector(1, 0, 0));
    return reference.getRigidMatrix();
  }()));
}

// The saved global position is the saved local one seen through the parent: (0,0,0) under a parent
// at (0,0,5) gives (0,0,5).
TEST(Model, SavedGlobalPositionFollowsTheParent) {
  vemo_Model parent, child;
  parent.glPlaceAt(vemo_Vector(0, 0, 5));
  child.attachTo(&parent, false);
  child.savePose();
  expectVector(child.getSavedGlobalPosition(), 0, 0, 5);
  expectVector(child.getSavedPosition(), 0, 0, 0);
}

// Spheres that just touch count as overlapping: centres 2 apart with radii 1 + 1. Global positions
// decide, so attaching b to a holder at x = -1 moves it from 2.0001 to 1.0001 and makes it overlap
// again.
TEST(Model, OverlapByBoundingSpheres) {
  vemo_Model a, b, holder;
  a.setBoundaryRadius(1.0);
  b.setBoundaryRadius(1.0);
  b.glPlaceAt(vemo_Vector(2, 0, 0));
  EXPECT_TRUE(a.overlapsModel(&b));
  EXPECT_FALSE(a.overlapsModel(nullptr));
  b.glPlaceAt(vemo_Vector(2.0001, 0, 0));
  EXPECT_FALSE(a.overlapsModel(&b));
  // Global positions decide.
  holder.glPlaceAt(vemo_Vector(-1, 0, 0));
  b.attachTo(&holder, false);
  EXPECT_TRUE(a.overlapsModel(&b));
}

// The loop sets radius 0.5, then the two movers are reset to 0.25. Before any save, the swept
// checks report no hit and time 0.
TEST(Model, MovingContactBetweenTwoPoses) {
  vemo_Model still, through, beside;
  for (vemo_Model* m : {&still, &through, &beside}) m->setBoundaryRadius(0.5);
  through.setBoundaryRadius(0.25);
  beside.setBoundaryRadius(0.25);
  through.glPlaceAt(vemo_Vector(-10, 0, 0));
  beside.glPlaceAt(vemo_Vector(-10, 1, 0));
  EXPECT_FALSE(through.sweptHitsModel(&still));
  EXPECT_EQ(through.sweptHitTimeWith(&still), 0.0);
  for (vemo_Model* m : {&still, &through, &beside}) m->savePose();
  through.glShift(vemo_Vector(20, 0, 0));
  beside.glShift(vemo_Vector(20, 0, 0));
  // Neither pose overlaps; the movement between them does.
  EXPECT_FALSE(through.overlapsModel(&still));
  EXPECT_TRUE(through.sweptHitsModel(&still));
  // Moving from -10 to +10 past a sphere at the origin, contact starts at centre distance 0.5 +
  // 0.25 = 0.75, after 9.25 of 20 units, so t = 0.4625.
  EXPECT_NEAR(through.sweptHitTimeWith(&still), (10.0 - 0.75) / 20.0, 1e-12);
  // beside passes 1 away in y, more than 0.75, so it never touches.
  EXPECT_FALSE(beside.sweptHitsModel(&still));
  EXPECT_FALSE(through.sweptHitsModel(nullptr));
  EXPECT_EQ(through.sweptHitTimeWith(nullptr), 0.0);
  vemo_Model unsaved;
  EXPECT_FALSE(through.sweptHitsModel(&unsaved));
  EXPECT_EQ(unsaved.sweptHitTimeWith(&through), 0.0);
}

TEST(Model, LightShapeDrawsNothingByMode) {
  vemo_Light light(LIGHT_POINT);
  vemo_Model m(&light);
  EXPECT_EQ(m.getDrawMode(), 0);
  EXPECT_EQ(m.getShape()->getObjectType(), OBJ_LIGHT);
}

// The block spans 20 by 10 by 4 about its origin. With scale 2 at x = 100 that gives x 80..120, y
// ±10, z ±4. A model without a shape and without children returns false and leaves the box empty.
TEST(Model, BoundingBoxIsPlacedScaledAndTakesChildren) {
  vemo_IndexFaceSet block;
  block.buildBlock(20, 10, 4);
  vemo_Model parent(&block), child(&block), empty;
  vemo_Box box;
  EXPECT_FALSE(empty.extendBoundingBox(box));
  EXPECT_TRUE(box.isEmpty());

  parent.glPlaceAt(100, 0, 0);
  parent.setScale(2);
  ASSERT_TRUE(parent.extendBoundingBox(box));
  expectVector(box.low, 80, -10, -4);
  expectVector(box.high, 120, 10, 4);

  // A child a quarter turn about y, 50 up in the parent's scaled frame.
  ASSERT_TRUE(child.attachTo(&parent, false));
  child.glPlaceAt(0, 50, 0);
  // The quarter turn about y swaps the child's x and z extents. In parent units the child spans x
  // ±2, y 50 ± 5, z ±10, and doubled by the scale it reaches y 110 and z ±20.
  child.loRotateWithVec(0, 0, 0, AXIS_Y, M_PI / 2);
  vemo_Box own, all;
  // Passing false leaves children out, so own keeps only the parent's box.
  ASSERT_TRUE(parent.extendBoundingBox(own, false));
  ASSERT_TRUE(parent.extendBoundingBox(all));
  expectVector(own.high, 120, 10, 4);
  expectVector(all.low, 80, -10, -20, 1e-6);
  expectVector(all.high, 120, 110, 20, 1e-6);
  // The radius is half the diagonal of the combined 40 by 120 by 40 box.
  EXPECT_NEAR(all.radius(), std::sqrt(40.0 * 40 + 120 * 120 + 40 * 40) / 2, 1e-6);

  // An empty parent still reaches its children.
  vemo_Model holder;
  // The shapeless holder still returns true because its child's box is included, and keeping
  // global values leaves that box where it was.
  ASSERT_TRUE(parent.attachTo(&holder, true));
  vemo_Box held;
  EXPECT_TRUE(holder.extendBoundingBox(held));
  expectVector(held.high, 120, 110, 20, 1e-6);
}
