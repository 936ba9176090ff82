#include "app/PointCloudModel.h"

#include <GL/gl.h>

#include <cstring>

#include "app/KinectDevice.h"
#include "engine/image/Image.h"

namespace {

constexpr int COLOR_W = 640, COLOR_H = 480;
constexpr float POINT_SIZE = 2.0f;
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
  for (int u = 0; u < WIDTH; ++u) columnFactor_[u] = (u - WIDTH / 2) / FOCAL_PIXELS;
  for (int v = 0; v < HEIGHT; ++v) rowFactor_[v] = (HEIGHT / 2 - v) / FOCAL_PIXELS;
}

void PointCloudModel::pixelToScene(int u, int v, int mm, float xyz[3]) {
  const float z = mm * (UNITS_PER_METRE / 1000.0f);
  xyz[0] = (u - WIDTH / 2) / FOCAL_PIXELS * z;
  xyz[1] = (HEIGHT / 2 - v) / FOCAL_PIXELS * z;
  xyz[2] = z;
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
      ++count;
    }
  }
  count_ = count;
}

void PointCloudModel::afterDraw() {
  if (count_ == 0) return;
  glPushAttrib(GL_ENABLE_BIT | GL_POINT_BIT | GL_CURRENT_BIT);
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glPointSize(POINT_SIZE);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, positions_.data());
  glColorPointer(4, GL_UNSIGNED_BYTE, 0, colors_.data());
  glDrawArrays(GL_POINTS, 0, count_);
  glPopClientAttrib();
  glPopAttrib();
}
