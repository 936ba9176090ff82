#pragma once
// What the viewer shows, run by the entry function at four fixed points:
// start-up before any window exists, set-up in two halves around open(),
// one step per frame, and teardown before the application window goes.
// The content owns the sensor device, so the device outlives the window.
#include "app/KinectDevice.h"
#include "engine/image/Image.h"
#include "engine/scene/MatrixAdmin.h"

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

  const vemo_Image& getColorImage() const { return colorImage_; }
  const vemo_Image& getDepthImage() const { return depthImage_; }
  const vemo_MatrixAdmin& getJoint(int j) const { return joints_[j]; }

private:
  KinectDevice device_;
  // The frames land here until the sprites that show them and the joint
  // spheres join the scene.
  vemo_Image colorImage_;
  vemo_Image depthImage_;
  vemo_MatrixAdmin joints_[KinectDevice::JOINT_COUNT];
  vemo_MatrixAdmin* jointPointers_[KinectDevice::JOINT_COUNT];
};
