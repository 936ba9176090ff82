#pragma once
// Turns a display link into fixed-function OpenGL: projection, camera, up to
// eight lights, fog and blending, then the models and the overlay models,
// each placed by its parent chain and handed to the face, line, point or
// texture drawer. The same walk in selection mode picks; the engine also
// reads the frame buffer back and converts between window and world
// coordinates. Runs with the owning window's context current; reports nothing.
#include <cstdint>
#include <vector>

#include "engine/math/GeneralMatrix.h"
#include "engine/math/Vector.h"
#include "engine/scene/DisplayLink.h"

class vemo_FaceDraw;
class vemo_Image;
class vemo_LineDraw;
class vemo_Model;
class vemo_PickData;
class vemo_Plane;
class vemo_PointDraw;
class vemo_ProjectBase;
class vemo_Scene;
class vemo_TextureDraw;

namespace vemo_draw {
// Which back buffer a stereo eye draws into: GL_BACK_LEFT for 0,
// GL_BACK_RIGHT for 1, GL_BACK otherwise.
void setDrawBuffer(int eye);
}  // namespace vemo_draw

class vemo_GraphicsEngine {
public:
  static constexpr int SELECT_BUFFER_SIZE = 2560;
  static constexpr int MAX_LIGHTS = 8;

  vemo_GraphicsEngine();
  virtual ~vemo_GraphicsEngine();
  vemo_GraphicsEngine(const vemo_GraphicsEngine&) = delete;
  vemo_GraphicsEngine& operator=(const vemo_GraphicsEngine&) = delete;

  void initEngine(int width, int height);
  void resize(int width, int height);
  void setDisplayLink(vemo_DisplayLink* link) { link_ = link; }
  vemo_DisplayLink* getDisplayLink() const { return link_; }
  void initOpenGL();
  // After the window's OpenGL context was (re-)created: the projection is set
  // again and texture objects of a lost context are made anew.
  void adoptNewContext();
  void draw();
  void drawStereo(int eye);

  // Selection pass around window point (x, y), y counted from the top.
  void pick(vemo_PickData* data, int size, int x, int y);
  // buffer 1 reads the back buffer, anything else the front buffer.
  bool snapImage(vemo_Image* image, int buffer);
  bool getProjectPosition(double x, double y, const vemo_Plane* plane, vemo_Vector* out);
  bool getProjectPosition(double x, double y, double distance, vemo_Vector* out);
  bool getWindowPosition(const vemo_Vector& world, vemo_Vector* out);

  void setArrayMode(bool on);
  bool getArrayMode() const { return arrayMode_; }
  void setTextureCache(bool on);
  bool getTextureCache() const;
  void clearTextureMemory();
  int getTextureMemory() const;
  // The face drawer's buffer objects: forgotten when the context is new (they
  // went with the old one), released while the context that made them is current.
  void forgetBufferObjects();
  void releaseBufferObjects();
  int getBufferedFaceSetCount() const;

  int getEngineID() const { return engineID_; }
  static int getEngineCounter() { return engineCounter_; }

private:
  void setupProjection();
  void setupStereoProjection(int eye);
  void applyProjection(const vemo_ProjectBase* projection);
  void loadProjection(const vemo_ProjectBase* projection);
  void multiplyProjection(const vemo_ProjectBase* projection);
  void setupPick(int size, int x, int y);
  void applyCamera(const vemo_Model* camera);
  void applyModelMatrix(const vemo_Model* model);
  void setupScene(bool loadProjection);
  void setupFog(vemo_Scene& scene);
  bool setupLights();
  void drawModels(bool picking, bool stereo);
  void drawModel(vemo_Model* model, bool lightsOn, bool picking);
  void drawShape(vemo_Model* model, bool lightsOn, bool picking);
  void decodeHits(vemo_PickData* data, int hits);
  bool readMatrices(vemo_GeneralMatrix& m);
  bool windowRay(double x, double y, vemo_Vector& nearPoint, vemo_Vector& farPoint);
  bool projectionOnEveryCall() const { return engineCounter_ > 2; }

  vemo_PointDraw* pointDraw_;
  vemo_LineDraw* lineDraw_;
  vemo_FaceDraw* faceDraw_;
  vemo_TextureDraw* textureDraw_;
  int32_t engineID_ = 0;
  vemo_DisplayLink* link_ = nullptr;
  int32_t lastProjectionCount_ = -1;
  int32_t lastLinkID_ = -1;
  int32_t width_ = 0;
  int32_t height_ = 0;
  uint32_t selectBuffer_[SELECT_BUFFER_SIZE] = {};
  bool arrayMode_ = false;
  bool resized_ = false;
  bool textureOn_ = false;
  std::vector<vemo_Model*> pickModels_;
  int32_t viewport_[4] = {0, 0, 0, 0};
  std::vector<uint8_t> snapshot_;

  static int32_t engineCounter_;
};
