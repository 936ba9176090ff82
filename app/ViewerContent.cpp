#include "app/ViewerContent.h"

#include <FL/fl_ask.H>

#include "util/ApplicationWindow.h"

namespace {
constexpr int COLOR_W = 640, COLOR_H = 480;
constexpr int DEPTH_W = 320, DEPTH_H = 240;
}  // namespace

ViewerContent::ViewerContent() : colorImage_(COLOR_W, COLOR_H), depthImage_(DEPTH_W, DEPTH_H) {
  for (int j = 0; j < KinectDevice::JOINT_COUNT; ++j) jointPointers_[j] = &joints_[j];
}

bool ViewerContent::startUp() {
  if (device_.initialize()) return true;
  fl_alert("%s", "Kinect not found!");
  return false;
}

void ViewerContent::setUpBeforeOpen(vemout_ApplicationWindow& app) { app.setCameraControl(true); }

void ViewerContent::setUpAfterOpen(vemout_ApplicationWindow&) {}

void ViewerContent::frameStep() {
  device_.readColorFrame(colorImage_);
  device_.readDepthFrame(depthImage_);
  if (platform::waitForEvent(device_.getSkeletonEvent(), 0) == platform::WAIT_SIGNALLED) {
    device_.readSkeletonFrame(jointPointers_);
  }
}

void ViewerContent::tearDown() {}
