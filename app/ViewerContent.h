#pragma once
// What the viewer shows, run by the entry function at four fixed points:
// start-up before any window exists, set-up in two halves around open(),
// one step per frame, and teardown before the application window goes.
// The content owns the sensor device, so the device outlives the window.
#include <array>
#include <memory>

#include <string>

#include "app/FrameRecorder.h"
#include "app/KinectDevice.h"
#include "app/PointCloudModel.h"
#include "util/SphereModel.h"
#include "util/SpriteModel.h"

class vemout_ApplicationWindow;
class vemo_Scene;
class vemo_Window;

class ViewerContent {
public:
  ViewerContent();

  // False when no sensor could be opened; the alerts have been shown.
  bool startUp();
  void setUpBeforeOpen(vemout_ApplicationWindow& app);
  void setUpAfterOpen(vemout_ApplicationWindow& app);
  // Also handles the keys: r starts and stops recording, p saves a snapshot,
  // c shows and hides the point cloud, s saves it, b learns the background again.
  void frameStep();
  void tearDown();

  // Records into the folder from now on; false (with a message) when it cannot.
  bool startRecording(const std::string& folder, std::string* refusal = nullptr);
  void toggleRecording();
  // Saves the window as a time-stamped PNG in the working folder and prints
  // its path; empty when it could not be saved.
  std::string saveSnapshot();
  // Saves the current depth frame's points, in metres in skeleton space with
  // their colours, as a time-stamped binary PLY in the working folder and
  // prints its path; empty when it could not be saved.
  std::string savePointCloud();
  const FrameRecorder& getRecorder() const { return recorder_; }
  void showPointCloud(bool on);
  bool isPointCloudShown() const { return cloudShown_; }
  const PointCloudModel* getPointCloud() const { return cloud_.get(); }

  const vemout_SpriteModel* getColorSprite() const { return colorSprite_.get(); }
  const vemout_SpriteModel* getDepthSprite() const { return depthSprite_.get(); }
  const vemout_SphereModel* getJoint(int j) const { return joints_ ? &(*joints_)[j] : nullptr; }

private:
  bool holdLonePicture();

  using Joints = std::array<vemout_SphereModel, KinectDevice::JOINT_COUNT>;

  // The folder the program was started in: the application window moves
  // to the executable's own.
  std::string workFolder_;
  FrameRecorder recorder_;
  KinectDevice device_;
  vemo_Window* window_ = nullptr;
  bool recordKey_ = false;
  bool snapshotKey_ = false;
  bool cloudKey_ = false;
  bool cloudSaveKey_ = false;
  bool backgroundKey_ = false;
  bool cloudShown_ = false;
  bool pictureHeld_ = false;
  uint32_t cloudFrame_ = 0;
  vemo_Scene* scene_ = nullptr;
  std::unique_ptr<vemout_SpriteModel> colorSprite_;
  std::unique_ptr<vemout_SpriteModel> depthSprite_;
  std::unique_ptr<Joints> joints_;
  std::unique_ptr<PointCloudModel> cloud_;
  vemo_MatrixAdmin* jointPointers_[KinectDevice::JOINT_COUNT] = {};
};
