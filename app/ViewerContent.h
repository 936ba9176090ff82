#pragma once
// What the viewer shows, run by the entry function at four fixed points:
// start-up before any window exists, set-up in two halves around open(),
// one step per frame, and teardown before the application window goes.
// The content owns the sensor device, so the device outlives the window.
#include <array>
#include <memory>

#include "app/KinectDevice.h"
#include "util/SphereModel.h"
#include "util/SpriteModel.h"

class vemout_ApplicationWindow;

class ViewerContent {
public:
  ViewerContent();

  // False when no sensor could be opened; the alerts have been shown.
  bool startUp();
  void setUpBeforeOpen(vemout_ApplicationWindow& app);
  void setUpAfterOpen(vemout_ApplicationWindow& app);
  void frameStep();
  void tearDown();

  const vemout_SpriteModel* getColorSprite() const { return colorSprite_.get(); }
  const vemout_SpriteModel* getDepthSprite() const { return depthSprite_.get(); }
  const vemout_SphereModel* getJoint(int j) const { return joints_ ? &(*joints_)[j] : nullptr; }

private:
  using Joints = std::array<vemout_SphereModel, KinectDevice::JOINT_COUNT>;

  KinectDevice device_;
  std::unique_ptr<vemout_SpriteModel> colorSprite_;
  std::unique_ptr<vemout_SpriteModel> depthSprite_;
  std::unique_ptr<Joints> joints_;
  vemo_MatrixAdmin* jointPointers_[KinectDevice::JOINT_COUNT] = {};
};
