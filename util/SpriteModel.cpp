#include "util/SpriteModel.h"

#include <cmath>

#include "engine/scene/DisplayLink.h"
#include "engine/scene/Projection.h"
#include "engine/window/Window.h"

namespace {
// Distance of the parent beyond the near plane.
const double NEAR_OFFSET = 1.0;
const double ZERO_EPS = 1e-12;
}  // namespace

vemout_SpriteModel::vemout_SpriteModel() {
  attachTo(&parent_, false);
  texture_.setTextureMode(TEX_MODE_MODULATE);
  texture_.setFilterMode(TEX_FILTER_LINEAR);
  setShape(&texture_);
  // Black under every light but emitting white: modulated with the picture,
  // the lit colour leaves the picture's own colours.
  material_.setAmbientAndDiffuse(0.0f, 0.0f, 0.0f);
  material_.setEmissionColor(1.0f, 1.0f, 1.0f);
  material_.setAlpha(1.0);
  setMaterial(material_);
}

vemout_SpriteModel::~vemout_SpriteModel() = default;

bool vemout_SpriteModel::setSpriteImage(const std::string& fileName) {
  if (!texture_.readBMP(fileName.c_str())) return false;
  setSpriteSize(-1.0, -1.0);
  return true;
}

void vemout_SpriteModel::setSpriteSize(double w, double h) {
  const vemo_Dimension* size = texture_.getImageSize();
  if (w < 0.0) w = size != nullptr ? size->w : 0.0;
  if (h < 0.0) h = size != nullptr ? size->h : 0.0;
  texture_.setTextureSize(w, h);
}

void vemout_SpriteModel::fitToWindow(vemo_Window* window, vemo_DisplayLink* link) {
  if (window == nullptr || link == nullptr || link->getCamera() == nullptr) return;
  const double W = window->w(), H = window->h();
  // A window that has no size yet has no pixel scale.
  if (W <= 0.0 || H <= 0.0) return;
  parent_.attachTo(link->getCamera(), false);
  vemo_ProjectBase* projection = link->getProjection();
  const int mode = projection != nullptr ? projection->getMode() : PROJECTION_NONE;
  if (mode == PROJECTION_PERSPECTIVE) {
    if (auto* p = dynamic_cast<vemo_Perspective*>(projection)) {
      const double d = p->getNear() + NEAR_OFFSET;
      const double s = std::tan(p->getFovy() / 2.0) * d * 2.0 / H;
      parent_.glPlaceAt(0.0, 0.0, -d);
      parent_.setScale(s, s, 1.0);
    }
  } else if (mode == PROJECTION_FRUSTUM) {
    auto* v = dynamic_cast<vemo_ViewVolume*>(projection);
    // A near plane at the eye has no view volume to map pixels into.
    if (v != nullptr && std::fabs(v->getNear()) > ZERO_EPS) {
      const double n = v->getNear(), d = n + NEAR_OFFSET;
      const double L = v->getLeft() / n * d, R = v->getRight() / n * d;
      const double B = v->getBottom() / n * d, T = v->getTop() / n * d;
      parent_.glPlaceAt((L + R) / 2.0, (B + T) / 2.0, -d);
      parent_.setScale((R - L) / W, (T - B) / H, 1.0);
    }
  } else if (mode == PROJECTION_ORTHO) {
    if (auto* v = dynamic_cast<vemo_ViewVolume*>(projection)) {
      parent_.glPlaceAt(0.0, 0.0, -(v->getNear() + NEAR_OFFSET));
      parent_.setScale((v->getRight() - v->getLeft()) / W, (v->getTop() - v->getBottom()) / H, 1.0);
    }
  }
  parent_.glOrient(0.0, 0.0, 0.0);
}
