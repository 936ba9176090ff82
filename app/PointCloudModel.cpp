#include "app/PointCloudModel.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>

#include <cstring>

#include "app/KinectDevice.h"
#include "engine/ChangeCount.h"
#include "engine/image/Image.h"

namespace {

constexpr int COLOR_W = 640, COLOR_H = 480;
constexpr float POINT_SIZE = 2.0f;

constexpr size_t POSITION_BYTES = sizeof(float) * 3 * PointCloudModel::PIXELS;
constexpr size_t BUFFER_BYTES = POSITION_BYTES + 4 * PointCloudModel::PIXELS;
// The colour picture's shift at 1 mm, in colour pixels.
constexpr float COLOR_SHIFT_PIXEL_MM = 2.0f * PointCloudModel::FOCAL_PIXELS * PointCloudModel::COLOR_BASELINE_M * 1000.0f;

}  // namespace

PointCloudModel::PointCloudModel()
    : positions_(static_cast<size_t>(PIXELS) * 3),
      colors_(static_cast<size_t>(PIXELS) * 4),
      columnFactor_(WIDTH),
      rowFactor_(HEIGHT) {
  setShape(&anchor_);
  setPickable(false);
  // Through the pixel's centre, as the tracker places joints.
  for (int u = 0; u < WIDTH; ++u) columnFactor_[u] = (u + 0.5f - WIDTH / 2) / FOCAL_PIXELS;
  for (int v = 0; v < HEIGHT; ++v) rowFactor_[v] = (HEIGHT / 2 - v - 0.5f) / FOCAL_PIXELS;
}

void PointCloudModel::update(const uint16_t* depth, const vemo_Image* color) {
  const uint8_t* colorRows = nullptr;
  int colorStride = 0;
  if (color != nullptr && color->getBufPointer() != nullptr && color->getWidth() == COLOR_W &&
      color->getHeight() == COLOR_H) {
    colorRows = color->getBufPointer();
    colorStride = color->getBufferSize()->w * 4;
  }
  const uint32_t* playerColors = KinectDevice::depthColorTable();
  float* __restrict pos = positions_.data();
  uint8_t* __restrict rgba = colors_.data();
  int count = 0;
  for (int v = 0; v < HEIGHT; ++v) {
    const uint16_t* row = depth + static_cast<size_t>(v) * WIDTH;
    const float rowFactor = rowFactor_[v];
    for (int u = 0; u < WIDTH; ++u) {
      const uint16_t value = row[u];
      const int mm = value >> 3;
      if (mm == 0) continue;
      const float z = mm * (UNITS_PER_METRE / 1000.0f);
      float* p = pos + 3 * count;
      p[0] = columnFactor_[u] * z;
      p[1] = rowFactor * z;
      p[2] = z;
      uint8_t* c = rgba + 4 * count;
      const int cx = 2 * u - static_cast<int>(COLOR_SHIFT_PIXEL_MM / mm + 0.5f);
      if (colorRows != nullptr && cx >= 0) {
        std::memcpy(c, colorRows + static_cast<size_t>(COLOR_H - 1 - 2 * v) * colorStride + cx * 4, 4);
      } else {
        std::memcpy(c, &playerColors[value], 4);
      }
      c[3] = 255;
      ++count;
    }
  }
  count_ = count;
  bufferCurrent_ = false;
  vemo_noteChange();
}

// Binds the buffer object, made on first use in this context, and streams
// the last update into it once. The window's context stays current while
// the scene is drawn, so the names are this context's.
bool PointCloudModel::bindBuffer() {
  const void* context = glXGetCurrentContext();
  const unsigned long drawable = glXGetCurrentDrawable();
  if (context == nullptr) return false;
  if (buffer_ == 0 || context != bufferContext_ || drawable != bufferDrawable_) {
    glGenBuffers(1, &buffer_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(BUFFER_BYTES), nullptr, GL_STREAM_DRAW);
    bufferContext_ = context;
    bufferDrawable_ = drawable;
    bufferCurrent_ = false;
  } else {
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  }
  if (!bufferCurrent_) {
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(sizeof(float) * 3 * count_), positions_.data());
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(POSITION_BYTES), static_cast<GLsizeiptr>(4 * count_),
                    colors_.data());
    bufferCurrent_ = true;
  }
  return true;
}

void PointCloudModel::afterDraw() {
  if (count_ == 0) return;
  glPushAttrib(GL_ENABLE_BIT | GL_POINT_BIT | GL_CURRENT_BIT);
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  // Smoothed points cost a software rasteriser several times the square
  // ones, and 76,800 of them touching each other gain nothing from it.
  glDisable(GL_POINT_SMOOTH);
  // Every point is opaque (update sets alpha), so blending and the alpha test would
  // leave the same pixels; without them the rasteriser skips reading the
  // colour buffer back.
  glDisable(GL_BLEND);
  glDisable(GL_ALPHA_TEST);
  glPointSize(POINT_SIZE);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  if (bindBuffer()) {
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, reinterpret_cast<const void*>(POSITION_BYTES));
    glDrawArrays(GL_POINTS, 0, count_);
    // The engine's drawers hand OpenGL client memory.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
  }
  glPopClientAttrib();
  glPopAttrib();
}
