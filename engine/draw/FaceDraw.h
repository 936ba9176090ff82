#pragma once
// Draws the faces of one model's shape (a face set or a half-edge solid): culling by the draw mode, the
// material by the model's and the shape's material modes, smooth or flat
// shading, and in pick passes one selection name per face. In the array path
// smooth face sets are drawn from OpenGL buffer objects (OpenGL 1.5) that are
// uploaded again only when the face set's geometry changed. Reports nothing.
#include <cstddef>
#include <cstdint>
#include <unordered_map>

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

  // Called at the start of every pass; now and then deletes the buffer
  // objects of face sets that were not drawn for a while.
  void beginPass();
  // The context is new: the buffer objects went with the old one.
  void forgetBufferObjects();
  // Deletes the buffer objects; the context that made them must be current.
  void releaseBufferObjects();
  int getBufferedFaceSetCount() const { return static_cast<int>(buffers_.size()); }

private:
  struct FaceSetBuffers {
    uint32_t vertices = 0;  // positions, then vertex normals
    uint32_t indices = 0;
    uint64_t version = 0;   // the face set's geometry version as uploaded
    uint64_t lastPass = 0;
    size_t vertexBytes = 0;
  };
  bool buffersSupported();
  void drawSmoothFromBuffers(vemo_IndexFaceSet& set, unsigned int primitive, int count);
  void upload(vemo_IndexFaceSet& set, FaceSetBuffers& buffers);

  void drawSmooth(vemo_IndexFaceSet& set);
  void drawFlat(vemo_IndexFaceSet& set);
  void drawPerElement(vemo_Model* model, vemo_IndexFaceSet& set, bool lightsOn);
  void drawPick(vemo_IndexFaceSet& set);
  void drawSolid(vemo_Model* model, vemo_SolidBase& solid, bool lightsOn, bool picking);

  bool arrayMode_ = false;
  // The key is only compared: a face set drawn no more is dropped by age, and
  // one made at the same address has a new geometry version.
  std::unordered_map<const vemo_IndexFaceSet*, FaceSetBuffers> buffers_;
  uint64_t pass_ = 0;
  int bufferSupport_ = -1;  // unknown until asked in the current context
};
