/*
 * Runs each frame and each pick pass for the engine's display link. draw and drawStereo set the
 * projection. setupScene then applies blending, fog and the clear colour. drawModels sets the
 * lights after the camera matrix, then walks the models and the overlays. pick repeats the same
 * walk in selection mode and maps the hits back to models through pickModels_, which is filled in
 * draw order. readMatrices, windowRay and getWindowPosition share viewport_ with the pick setup to
 * convert between world coordinates and window coordinates, which are counted from the top.
 */
#include "engine/draw/GraphicsEngine.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <climits>
#include <cmath>
#include <cstring>

#include "engine/draw/DrawSupport.h"
#include "engine/draw/FaceDraw.h"
#include "engine/draw/LineDraw.h"
#include "engine/draw/PointDraw.h"
#include "engine/draw/TextureDraw.h"
#include "engine/image/Image.h"
#include "engine/math/Plane.h"
#include "engine/scene/DisplayLink.h"
#include "engine/scene/Light.h"
#include "engine/scene/Model.h"
#include "engine/scene/PickData.h"
#include "engine/scene/Projection.h"
#include "engine/scene/Scene.h"

namespace {

constexpr double PI = 3.141592653589793;
constexpr double TO_DEGREES = 180.0 / PI;

// Without a display link the engine shows an empty frame through this perspective.
constexpr double DEFAULT_FOVY_DEGREES = 40.0;
constexpr double DEFAULT_NEAR = 1.0;
constexpr double DEFAULT_FAR = 6000.0;

// The selection buffer stores depths scaled to the full unsigned 32-bit range, so dividing by this
// maps them back to 0..1.
constexpr double DEPTH_SCALE = 4294967295.0;
// A ray end or projected point whose homogeneous w is closer to zero than this is reported as a
// failure instead of being divided by.
constexpr double MIN_W = 1e-8;

// Element names are stride * index + slot, and the slot (name % stride) picks the kind from this
// table. Its order must therefore match the slots the face, line and point drawers push; the line
// drawer pushes PICK_NAME_EDGE, which maps to OBJ_PICK_EDGE here.
const int PICK_KIND_BY_NAME[PICK_NAME_STRIDE] = {OBJ_PICK_FACE, OBJ_PICK_EDGE, OBJ_PICK_VERTEX};

void lookDownMinusZ() { gluLookAt(0, 0, 0, 0, 0, -1, 0, 1, 0); }

// out = m (row-major) * in.
void transform(const double* m, const double in[4], double out[4]) {
  for (int r = 0; r < 4; ++r)
    out[r] = m[4 * r] * in[0] + m[4 * r + 1] * in[1] + m[4 * r + 2] * in[2] + m[4 * r + 3] * in[3];
}

// OpenGL keeps matrices column by column.
void fromColumnMajor(const double* gl, vemo_GeneralMatrix& m) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m.m[4 * r + c] = gl[4 * c + r];
}

// A light's colours come from its model's global material: ambient, diffuse and specular.
void setLightColors(GLenum light, const vemo_Material& material) {
  glLightfv(light, GL_AMBIENT, material.getAmbientColor()->col);
  glLightfv(light, GL_DIFFUSE, material.getDiffuseColor()->col);
  glLightfv(light, GL_SPECULAR, material.getSpecularColor()->col);
}

void setAttenuation(GLenum light, const vemo_Light& shape) {
  glLightf(light, GL_LINEAR_ATTENUATION, static_cast<GLfloat>(shape.getAttenuation(0)));
  glLightf(light, GL_QUADRATIC_ATTENUATION, static_cast<GLfloat>(shape.getAttenuation(1)));
  glLightf(light, GL_CONSTANT_ATTENUATION, static_cast<GLfloat>(shape.getAttenuation(2)));
}

void setLightPlacement(GLenum light, vemo_Model& model, const vemo_Light& shape) {
  const int type = shape.getLightType();
  // OpenGL reads a w of 0 as a direction pointing toward the light, so the model's direction is
  // negated.
  if (type == LIGHT_PARALLEL) {
    vemo_HVector d = model.getGlobalDirection();
    const GLfloat position[4] = {GLfloat(-d.x), GLfloat(-d.y), GLfloat(-d.z), 0.0f};
    glLightfv(light, GL_POSITION, position);
    return;
  }
  // Light types other than parallel, point and spot get only their colours and no placement.
  if (type != LIGHT_POINT && type != LIGHT_SPOT) return;
  vemo_HVector p = model.getGlobalPosition();
  const GLfloat position[4] = {GLfloat(p.x), GLfloat(p.y), GLfloat(p.z), 1.0f};
  // OpenGL transforms the position by the modelview that is current at this call, which drawModels
  // holds at the camera transform.
  glLightfv(light, GL_POSITION, position);
  setAttenuation(light, shape);
  if (type == LIGHT_POINT) {
    // A cutoff of 180 is OpenGL's value for a light with no cone. It also clears any cone an
    // earlier spot light left in this slot.
    glLightf(light, GL_SPOT_CUTOFF, 180.0f);
    return;
  }
  vemo_HVector d = model.getGlobalDirection();
  const GLfloat direction[4] = {GLfloat(d.x), GLfloat(d.y), GLfloat(d.z), 0.0f};
  glLightfv(light, GL_SPOT_DIRECTION, direction);
  glLightf(light, GL_SPOT_EXPONENT, static_cast<GLfloat>(shape.getSpotExponent()));
  // The cutoff is stored in radians; for example, 0.5236 becomes about 30 degrees.
  glLightf(light, GL_SPOT_CUTOFF, static_cast<GLfloat>(shape.getSpotCutOff() * TO_DEGREES));
}

// Only a link of type OBJ_SCENE gets fog, blending and a background colour; any other link draws
// on black.
vemo_Scene* asScene(vemo_DisplayLink* link) {
  return link && link->getObjectType() == OBJ_SCENE ? static_cast<vemo_Scene*>(link) : nullptr;
}

}  // namespace

// Starts at 1. Each initEngine takes the next value as its engine ID, and clearTextureMemory
// increments it as well. projectionOnEveryCall tests it against 2, so once it passes 2 the
// projection is reloaded on every draw and query.
int32_t vemo_GraphicsEngine::engineCounter_ = 1;

void vemo_draw::setDrawBuffer(int eye) {
  if (eye == 0)
    glDrawBuffer(GL_BACK_LEFT);
  else if (eye == 1)
    glDrawBuffer(GL_BACK_RIGHT);
  else
    glDrawBuffer(GL_BACK);
}

// The engine owns the four drawers and deletes them in its destructor; copying is disabled so no
// drawer is deleted twice.
vemo_GraphicsEngine::vemo_GraphicsEngine()
    : pointDraw_(new vemo_PointDraw()), lineDraw_(new vemo_LineDraw()), faceDraw_(new vemo_FaceDraw()),
      textureDraw_(new vemo_TextureDraw()) {}

vemo_GraphicsEngine::~vemo_GraphicsEngine() {
  delete pointDraw_;
  delete lineDraw_;
  delete faceDraw_;
  delete textureDraw_;
}

// Setting the last link and projection revision to -1 makes the first setupScene load the
// projection and the fog. Array mode and the texture cache both start on.
void vemo_GraphicsEngine::initEngine(int width, int height) {
  engineID_ = engineCounter_++;
  lastLinkID_ = -1;
  lastProjectionCount_ = -1;
  width_ = width;
  height_ = height;
  resized_ = false;
  textureOn_ = false;
  setArrayMode(true);
  textureDraw_->setTextureCache(true);
}

// Only records the size; the viewport and projection are set on the next draw.
void vemo_GraphicsEngine::resize(int width, int height) {
  width_ = width;
  height_ = height;
  resized_ = true;
}

// The -1 markers make the next setupScene treat the link as new, so for a scene the fog is also
// set again in the new context.
void vemo_GraphicsEngine::adoptNewContext() {
  resized_ = true;
  lastProjectionCount_ = -1;
  lastLinkID_ = -1;
  textureDraw_->adoptNewContext();
}

// Polygon offset pushes filled faces slightly back in depth, so edges drawn on them pass the depth
// test. GL_NORMALIZE keeps normals at unit length under applyModelMatrix's scaling. The alpha test
// drops fragments with alpha up to 0.01. Alignment 1 lets snapImage read tightly packed RGB rows.
// Blending starts off and is switched each frame by setupScene.
void vemo_GraphicsEngine::initOpenGL() {
  glDisable(GL_LIGHTING);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_ALPHA_TEST);
  glEnable(GL_NORMALIZE);
  glEnable(GL_POINT_SMOOTH);
  glEnable(GL_LINE_SMOOTH);
  glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
  glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glCullFace(GL_BACK);
  glEnable(GL_CULL_FACE);
  glShadeModel(GL_FLAT);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.0f, 1.0f);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPolygonMode(GL_FRONT, GL_FILL);
  glDisable(GL_BLEND);
  glAlphaFunc(GL_GREATER, 0.01f);
}

void vemo_GraphicsEngine::draw() {
  // The projection is loaded first. setupScene may load it again when the link or its projection
  // revision changed.
  if (resized_ || projectionOnEveryCall()) {
    setupProjection();
    resized_ = false;
  }
  setupScene(true);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // The push and pop keep the eye-origin modelview from multiplyProjection for the next frame; the
  // camera is applied only between them.
  glPushMatrix();
  if (link_) applyCamera(link_->getCamera());
  drawModels(false, false);
  glPopMatrix();
  glFlush();
}

void vemo_GraphicsEngine::drawStereo(int eye) {
  // setupStereoProjection sets the viewport and the eye's projection on every call, so the flag
  // only needs clearing. setupScene is passed false so it doesn't load the mono projection.
  if (resized_ || projectionOnEveryCall()) resized_ = false;
  setupScene(false);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  setupStereoProjection(eye);
  glPushMatrix();
  if (link_) {
    // An eye without its own camera uses the link's camera.
    vemo_Model* camera = link_->getEyeCamera(eye);
    applyCamera(camera ? camera : link_->getCamera());
  }
  drawModels(false, true);
  glPopMatrix();
  glFlush();
}

void vemo_GraphicsEngine::applyProjection(const vemo_ProjectBase* projection) {
  // A zero height uses an aspect of 1 instead of dividing by zero.
  const double aspect = height_ > 0 ? double(width_) / double(height_) : 1.0;
  switch (projection ? projection->getMode() : PROJECTION_NONE) {
    case PROJECTION_PERSPECTIVE: {
      const auto* p = static_cast<const vemo_Perspective*>(projection);
      // The field of view is stored in radians, and gluPerspective takes degrees.
      gluPerspective(p->getFovy() * TO_DEGREES, aspect, p->getNear(), p->getFar());
      break;
    }
    case PROJECTION_FRUSTUM: {
      const auto* v = static_cast<const vemo_ViewVolume*>(projection);
      glFrustum(v->getLeft(), v->getRight(), v->getBottom(), v->getTop(), v->getNear(), v->getFar());
      break;
    }
    case PROJECTION_ORTHO: {
      const auto* v = static_cast<const vemo_ViewVolume*>(projection);
      glOrtho(v->getLeft(), v->getRight(), v->getBottom(), v->getTop(), v->getNear(), v->getFar());
      break;
    }
    // With no projection or an unknown mode nothing is multiplied, and the matrix stays as the
    // caller left it.
    default:
      break;
  }
}

void vemo_GraphicsEngine::loadProjection(const vemo_ProjectBase* projection) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  multiplyProjection(projection);
}

// Multiplies the current projection matrix by the display link's projection,
// or the default perspective without a link; then the eye at the origin.
void vemo_GraphicsEngine::multiplyProjection(const vemo_ProjectBase* projection) {
  if (link_)
    applyProjection(projection);
  else
    gluPerspective(DEFAULT_FOVY_DEGREES, height_ > 0 ? double(width_) / double(height_) : 1.0, DEFAULT_NEAR,
                   DEFAULT_FAR);
  // Returns in modelview mode with the eye at the origin looking down -Z. This is the base that
  // draw, pick and readMatrices apply the camera onto.
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  lookDownMinusZ();
}

void vemo_GraphicsEngine::setupProjection() {
  glViewport(0, 0, width_, height_);
  loadProjection(link_ ? link_->getProjection() : nullptr);
}

void vemo_GraphicsEngine::setupStereoProjection(int eye) {
  glViewport(0, 0, width_, height_);
  loadProjection(link_ ? link_->getEyeProjection(eye) : nullptr);
}

void vemo_GraphicsEngine::setupPick(int size, int x, int y) {
  glViewport(0, 0, width_, height_);
  // viewport_ is read back for gluPickMatrix. Name 0 is pushed so that drawModel's glLoadName has
  // a stack entry to replace.
  glGetIntegerv(GL_VIEWPORT, viewport_);
  std::memset(selectBuffer_, 0, sizeof selectBuffer_);
  glSelectBuffer(SELECT_BUFFER_SIZE, selectBuffer_);
  glRenderMode(GL_SELECT);
  glInitNames();
  glPushName(0);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Window y is counted from the top and OpenGL's from the bottom, hence height_ - y. The pick
  // matrix narrows the view to a size by size square around the point before the link's projection
  // is multiplied on.
  gluPickMatrix(x, height_ - y, size, size, viewport_);
  multiplyProjection(link_ ? link_->getProjection() : nullptr);
}

// Walks from the camera up through its parents and undoes each one's own placement. It applies
// bank, pitch, heading and translation, with the model's signs negated and in reverse order.
// Because OpenGL multiplies on the right, the camera's inverse lands left of its parent's, giving
// the inverse of parent times camera. Scaling is ignored.
void vemo_GraphicsEngine::applyCamera(const vemo_Model* camera) {
  for (; camera; camera = camera->getParent()) {
    const vemo_Angle a = camera->getAngle();
    const vemo_Vector p = camera->getPosition();
    glRotated(a.b * TO_DEGREES, 0, 0, 1);
    glRotated(a.p * -TO_DEGREES, 1, 0, 0);
    glRotated(a.h * TO_DEGREES, 0, 1, 0);
    glTranslated(-p.x, -p.y, -p.z);
  }
}

void vemo_GraphicsEngine::applyModelMatrix(const vemo_Model* model) {
  // Parents are applied first, so the result is root * ... * parent * model. Each level adds
  // translation, heading about Y, pitch about X, bank about Z, then scale.
  if (model->getParent()) applyModelMatrix(model->getParent());
  const vemo_Angle a = model->getAngle();
  const vemo_Vector p = model->getPosition();
  glTranslated(p.x, p.y, p.z);
  glRotated(a.h * -TO_DEGREES, 0, 1, 0);
  glRotated(a.p * TO_DEGREES, 1, 0, 0);
  glRotated(a.b * -TO_DEGREES, 0, 0, 1);
  if (model->hasScaling()) {
    const double s = model->getScale();
    // Each axis scale is multiplied by the uniform scale; for example, a scale of 2 with an X
    // scale of 1.5 stretches X by 3.
    glScaled(model->getScale(AXIS_X) * s, model->getScale(AXIS_Y) * s, model->getScale(AXIS_Z) * s);
  }
}

void vemo_GraphicsEngine::setupScene(bool loadProjection) {
  if (!link_) {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    return;
  }
  vemo_Scene* scene = asScene(link_);
  bool fogChanged = false;
  // A new link or projection revision reloads the projection, unless the caller sets its own as
  // drawStereo does. It also forces fog setup and discards the scene's pending fog flag so the
  // change isn't applied twice. Otherwise fog is set up only when the scene reports a change.
  if (link_->getLinkID() != lastLinkID_ || link_->getProjectionRevision() != lastProjectionCount_) {
    lastLinkID_ = link_->getLinkID();
    lastProjectionCount_ = link_->getProjectionRevision();
    if (loadProjection) setupProjection();
    if (scene) {
      scene->consumeFogChange();
      fogChanged = true;
    }
  } else if (scene) {
    fogChanged = scene->consumeFogChange();
  }
  if (!scene) {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    return;
  }
  // Blending follows the scene on every frame.
  if (scene->isBlending())
    glEnable(GL_BLEND);
  else
    glDisable(GL_BLEND);
  if (fogChanged) setupFog(*scene);
  const vemo_Color& background = scene->getBackgroundColor();
  glClearColor(background.getRed(), background.getGreen(), background.getBlue(), 1.0f);
}

void vemo_GraphicsEngine::setupFog(vemo_Scene& scene) {
  const int mode = scene.getFogFunction();
  if (mode == FOG_NONE) {
    glDisable(GL_FOG);
    return;
  }
  glEnable(GL_FOG);
  // A mode other than these three keeps the previous GL_FOG_MODE while fog stays enabled.
  if (mode == FOG_LINEAR) glFogi(GL_FOG_MODE, GL_LINEAR);
  if (mode == FOG_EXP) glFogi(GL_FOG_MODE, GL_EXP);
  if (mode == FOG_EXP2) glFogi(GL_FOG_MODE, GL_EXP2);
  const int hint = scene.getFogHint();
  if (hint == FOG_HINT_FASTEST) glHint(GL_FOG_HINT, GL_FASTEST);
  if (hint == FOG_HINT_NICEST) glHint(GL_FOG_HINT, GL_NICEST);
  if (hint == FOG_HINT_DONT_CARE) glHint(GL_FOG_HINT, GL_DONT_CARE);
  // OpenGL uses the density only for exponential fog and start and end only for linear fog; all
  // three are set in every case.
  glFogf(GL_FOG_DENSITY, static_cast<GLfloat>(scene.getFogDensity()));
  glFogf(GL_FOG_START, static_cast<GLfloat>(scene.getFogStart()));
  glFogf(GL_FOG_END, static_cast<GLfloat>(scene.getFogEnd()));
  glFogfv(GL_FOG_COLOR, scene.getFogColor().col);
}

bool vemo_GraphicsEngine::setupLights() {
  // All slots are switched off first, so a light that was removed from the list goes dark.
  for (int i = 0; i < MAX_LIGHTS; ++i) glDisable(GL_LIGHT0 + i);
  const std::vector<vemo_Model*>& lights = link_->getLights();
  if (lights.empty()) return false;
  // Slot i follows list index i. A skipped entry leaves its slot dark, and entries past MAX_LIGHTS
  // are not lit.
  for (size_t i = 0; i < lights.size() && i < MAX_LIGHTS; ++i) {
    vemo_Model* model = lights[i];
    vemo_Shape* shape = model->getShape();
    // A light model may have been given another shape after it was listed.
    if (!shape || shape->getObjectType() != OBJ_LIGHT) continue;
    const GLenum light = GL_LIGHT0 + static_cast<GLenum>(i);
    setLightColors(light, *model->getGlobalMaterial());
    setLightPlacement(light, *model, static_cast<const vemo_Light&>(*shape));
    glEnable(light);
  }
  // True whenever the list is non-empty, even if every entry was skipped.
  return true;
}

void vemo_GraphicsEngine::drawModels(bool picking, bool stereo) {
  if (!link_) return;
  // Lights are set here, after the caller applied the camera, so their positions are fixed in
  // world space before any model matrix is applied.
  const bool lightsOn = setupLights();
  // Pick names index into pickModels_, so the list restarts with each pass.
  if (picking) pickModels_.clear();
  textureDraw_->resetBinding();
  faceDraw_->beginPass();
  // By index: a model's draw hooks may change the lists.
  const std::vector<vemo_Model*>& models = link_->getModels();
  for (size_t i = 0; i < models.size(); ++i) drawModel(models[i], lightsOn, picking);
  // In stereo, unless overlays inherit the eye view, the mono projection and the link's camera are
  // loaded again so overlays look the same in both eyes.
  if (stereo && !link_->getOverlayInheritsView()) {
    setupProjection();
    applyCamera(link_->getCamera());
  }
  const std::vector<vemo_Model*>& overlays = link_->getOverlayModels();
  if (overlays.empty()) return;
  // With the depth test off, overlays show on top of the models; the test is turned back on
  // afterwards.
  glDisable(GL_DEPTH_TEST);
  for (size_t i = 0; i < overlays.size(); ++i) drawModel(overlays[i], lightsOn, picking);
  glEnable(GL_DEPTH_TEST);
}

void vemo_GraphicsEngine::drawModel(vemo_Model* model, bool lightsOn, bool picking) {
  if (picking) {
    // A model that can't be picked gets no name and is not drawn in a pick pass. The name is the
    // model's index in pickModels_ and is taken before the shape check, so decodeHits can index
    // the list directly.
    if (!model->isPickable()) return;
    glLoadName(static_cast<GLuint>(pickModels_.size()));
    pickModels_.push_back(model);
  }
  vemo_Shape* shape = model->getShape();
  if (!shape) return;
  glPushMatrix();
  applyModelMatrix(model);
  model->beforeDraw();
  if (vemo_draw::isTextureKind(shape->getObjectType())) {
    // textureOn_ mirrors GL_TEXTURE_2D, so the state changes only when a textured shape follows an
    // untextured one or the other way round.
    if (!textureOn_) {
      glEnable(GL_TEXTURE_2D);
      textureOn_ = true;
    }
    textureDraw_->drawTextureModel(model, lightsOn, picking);
  } else {
    drawShape(model, lightsOn, picking);
  }
  model->afterDraw();
  glPopMatrix();
}

void vemo_GraphicsEngine::drawShape(vemo_Model* model, bool lightsOn, bool picking) {
  const int mode = model->getDrawMode();
  // The draw mode is a bit set. Zero draws nothing and leaves the texture state alone.
  if (mode == 0) return;
  if (textureOn_) {
    glDisable(GL_TEXTURE_2D);
    textureOn_ = false;
  }
  if (mode & DRAW_FACE) faceDraw_->drawFaceModel(model, lightsOn, mode, picking);
  if (mode & DRAW_POINT) pointDraw_->drawPointModel(model, picking);
  if (mode & DRAW_LINE) lineDraw_->drawLineModel(model, picking);
  // The line drawer turns lighting off, so it is restored here for the next model.
  if (lightsOn)
    glEnable(GL_LIGHTING);
  else
    glDisable(GL_LIGHTING);
}

void vemo_GraphicsEngine::pick(vemo_PickData* data, int size, int x, int y) {
  if (!data) return;
  setupPick(size, x, y);
  if (link_) applyCamera(link_->getCamera());
  drawModels(true, false);
  // Leaving selection mode returns the hit count, which is negative when the buffer overflowed.
  const int hits = glRenderMode(GL_RENDER);
  data->clear();
  decodeHits(data, hits);
  // The pick matrix is still on the projection stack, so the normal viewport and projection are
  // loaded again.
  setupProjection();
}

// Each record: name count, minimum depth, maximum depth, then the names,
// model name first and element name last. After an overflow (a negative
// count) the complete records in the buffer are still read.
void vemo_GraphicsEngine::decodeHits(vemo_PickData* data, int hits) {
  const int records = hits < 0 ? INT_MAX : hits;
  size_t at = 0;
  for (int h = 0; h < records; ++h) {
    // Stops when a record's three-entry header would run past the buffer.
    if (at + 3 > SELECT_BUFFER_SIZE) break;
    const uint32_t names = selectBuffer_[at];
    if (names == 0 || at + 3 + names > SELECT_BUFFER_SIZE) break;
    // Records with fewer than two names carry only a model name and no element, so they are
    // skipped. For example, the record 2, zmin, zmax, 5, 9 gives model 5 and element 9, and the
    // next record starts 5 entries later.
    if (names >= 2) {
      const uint32_t modelName = selectBuffer_[at + 3];
      const uint32_t element = selectBuffer_[at + 2 + names];
      if (modelName < pickModels_.size())
        data->push(pickModels_[modelName], static_cast<int>(element / PICK_NAME_STRIDE),
                   PICK_KIND_BY_NAME[element % PICK_NAME_STRIDE], selectBuffer_[at + 1] / DEPTH_SCALE,
                   selectBuffer_[at + 2] / DEPTH_SCALE);
    }
    at += 3 + names;
  }
}

bool vemo_GraphicsEngine::snapImage(vemo_Image* image, int buffer) {
  if (!image || width_ <= 0 || height_ <= 0) return false;
  if (image->getWidth() != width_ || image->getHeight() != height_) {
    if (!image->newImage(width_, height_, true)) return false;
  }
  // Three bytes per pixel with no row padding, because the pack alignment is 1.
  snapshot_.resize(static_cast<size_t>(width_) * height_ * 3);
  glReadBuffer(buffer == 1 ? GL_BACK : GL_FRONT);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGB, GL_UNSIGNED_BYTE, snapshot_.data());
  const uint8_t* row = snapshot_.data();
  // OpenGL returns the bottom row first, so row i goes to image row height_ - 1 - i and the
  // image's row 0 is the top. With a height of 600, the first row read goes to y 599.
  for (int i = 0; i < height_; ++i, row += 3 * static_cast<size_t>(width_))
    for (int x = 0; x < width_; ++x) image->setRGB(x, height_ - 1 - i, row[3 * x], row[3 * x + 1], row[3 * x + 2]);
  return true;
}

bool vemo_GraphicsEngine::readMatrices(vemo_GeneralMatrix& m) {
  double projection[16], modelView[16];
  // The camera is applied on a pushed copy, so the matrix includes it and the modelview stack is
  // left as it was.
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  if (link_) applyCamera(link_->getCamera());
  glGetIntegerv(GL_VIEWPORT, viewport_);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
  glPopMatrix();
  vemo_GeneralMatrix p, mv;
  fromColumnMajor(projection, p);
  fromColumnMajor(modelView, mv);
  // Combined so that clip = projection * modelview * world.
  m = p * mv;
  // A viewport with zero width or height cannot map to window coordinates.
  return viewport_[2] > 0 && viewport_[3] > 0;
}

bool vemo_GraphicsEngine::windowRay(double x, double y, vemo_Vector& nearPoint, vemo_Vector& farPoint) {
  vemo_GeneralMatrix m;
  if (!readMatrices(m) || !m.invert()) return false;
  // Converts window coordinates to normalized device coordinates, flipping y from top-down. In an
  // 800 by 600 viewport at the origin, x 400 and y 299 give nx = 0 and ny = (600 - 299 - 1) * 2 /
  // 600 - 1 = 0.
  const double nx = (x - viewport_[0]) * 2.0 / viewport_[2] - 1.0;
  const double ny = (height_ - y - 1.0 - viewport_[1]) * 2.0 / viewport_[3] - 1.0;
  // Depths -1 and +1 are the near and far clip planes; the inverted matrix takes them back to
  // world points, which are then divided by w.
  const double nearIn[4] = {nx, ny, -1.0, 1.0}, farIn[4] = {nx, ny, 1.0, 1.0};
  double n[4], f[4];
  transform(m.m, nearIn, n);
  transform(m.m, farIn, f);
  if (std::fabs(n[3]) < MIN_W || std::fabs(f[3]) < MIN_W) return false;
  nearPoint.set(n[0] / n[3], n[1] / n[3], n[2] / n[3]);
  farPoint.set(f[0] / f[3], f[1] / f[3], f[2] / f[3]);
  return true;
}

bool vemo_GraphicsEngine::getProjectPosition(double x, double y, const vemo_Plane* plane, vemo_Vector* out) {
  if (!link_ || !plane || !out) return false;
  if (projectionOnEveryCall()) setupProjection();
  vemo_Vector nearPoint, farPoint;
  if (!windowRay(x, y, nearPoint, farPoint)) return false;
  return plane->intersectPoint(nearPoint, farPoint, *out);
}

bool vemo_GraphicsEngine::getProjectPosition(double x, double y, double distance, vemo_Vector* out) {
  if (!link_ || !out) return false;
  if (projectionOnEveryCall()) setupProjection();
  vemo_Vector nearPoint, farPoint;
  if (!windowRay(x, y, nearPoint, farPoint)) return false;
  vemo_Vector direction = farPoint - nearPoint;
  direction.normalize();
  const vemo_Model* camera = link_->getCamera();
  // The distance is measured along the ray from the camera's global position, or from the origin
  // when there is no camera.
  const vemo_Vector eye = camera ? camera->getGlobalPosition().getVector() : vemo_Vector();
  *out = eye + direction * distance;
  return true;
}

bool vemo_GraphicsEngine::getWindowPosition(const vemo_Vector& world, vemo_Vector* out) {
  if (!out) return false;
  if (projectionOnEveryCall()) setupProjection();
  vemo_GeneralMatrix m;
  if (!readMatrices(m)) return false;
  const double in[4] = {world.x, world.y, world.z, 1.0};
  double v[4];
  transform(m.m, in, v);
  if (std::fabs(v[3]) < MIN_W) return false;
  const double x = v[0] / v[3], y = v[1] / v[3], z = v[2] / v[3];
  // Converts normalized device coordinates to window coordinates with y from the top. In an 800 by
  // 600 viewport, x 0 and y 0 give (400, 299), and z maps -1..1 to a depth of 0..1.
  out->set(viewport_[2] * (x + 1.0) / 2.0 + viewport_[0], viewport_[1] + height_ - 1.0 - viewport_[3] * (y + 1.0) / 2.0,
           (z + 1.0) / 2.0);
  return true;
}

// Forwarded to all four drawers so they use the same mode.
void vemo_GraphicsEngine::setArrayMode(bool on) {
  arrayMode_ = on;
  pointDraw_->setArrayMode(on);
  lineDraw_->setArrayMode(on);
  faceDraw_->setArrayMode(on);
  textureDraw_->setArrayMode(on);
}

void vemo_GraphicsEngine::setTextureCache(bool on) { textureDraw_->setTextureCache(on); }

bool vemo_GraphicsEngine::getTextureCache() const { return textureDraw_->getTextureCache(); }

void vemo_GraphicsEngine::clearTextureMemory() {
  textureDraw_->clearTextureMemory();
  ++engineCounter_;
}

int vemo_GraphicsEngine::getTextureMemory() const { return textureDraw_->getTextureMemory(); }

void vemo_GraphicsEngine::forgetBufferObjects() { faceDraw_->forgetBufferObjects(); }

void vemo_GraphicsEngine::releaseBufferObjects() { faceDraw_->releaseBufferObjects(); }

int vemo_GraphicsEngine::getBufferedFaceSetCount() const { return faceDraw_->getBufferedFaceSetCount(); }
