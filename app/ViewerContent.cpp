#include "app/ViewerContent.h"

#include <FL/fl_ask.H>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <vector>

#include "engine/file/PLYOut.h"
#include "engine/image/Image.h"
#include "engine/shape/PLYFormat.h"
#include "engine/shape/PresetMaterials.h"
#include "engine/window/Window.h"
#include "platform/Directory.h"
#include "util/ApplicationWindow.h"

namespace {

constexpr float BACKGROUND_R = 0.3f, BACKGROUND_G = 0.6f, BACKGROUND_B = 0.8f;
constexpr int COLOR_W = 640, COLOR_H = 480;
constexpr int DEPTH_W = 320, DEPTH_H = 240;
constexpr double COLOR_SCALE = 0.5;
constexpr int SPHERE_DIVISIONS = 8;
constexpr double SPHERE_RADIUS = 1.0;
constexpr int GRID_DIVISIONS = 100;
constexpr int SNAPSHOT_PNG = 1;
constexpr int SNAPSHOT_BACK_BUFFER = 1;
constexpr char RECORD_KEY = 'r';
constexpr char SNAPSHOT_KEY = 'p';
constexpr char CLOUD_KEY = 'c';
constexpr char CLOUD_SAVE_KEY = 's';
constexpr char BACKGROUND_KEY = 'b';

// True once when the key goes down.
bool pressed(vemo_Window* window, char key, bool& wasDown) {
  const bool down = window->getKeyState(key, false);
  const bool press = down && !wasDown;
  wasDown = down;
  return press;
}

// A file of the viewer's data: beside the executable when it is there, else
// in the installed data folder, share/kinectviewer beside the executable's
// bin folder (/usr/share/kinectviewer for /usr/bin/kinectviewer).
std::string viewerDataFile(const std::string& name) {
  const std::string beside = getExecutableDirectory() + "/" + name;
  std::error_code error;
  if (std::filesystem::is_regular_file(beside, error)) return beside;
  return getExecutableDirectory() + "/../share/kinectviewer/" + name;
}

// Loads the placeholder picture; a failed read (a missing, damaged or cut
// short file, or one that is not a regular file) or a picture of another
// size gives an empty picture of the size the frame copies expect, so the
// live frames still show and nothing is written outside the image.
void loadPicture(vemout_SpriteModel& sprite, const char* fileName, int w, int h) {
  const std::string path = viewerDataFile(fileName);
  const bool read = sprite.setSpriteImage(path.c_str());
  vemo_Image* image = sprite.getImage();
  if (!image || (read && image->getWidth() == w && image->getHeight() == h)) return;
  std::fprintf(stderr, "kinectviewer: no placeholder picture %s of %d x %d; showing a blank one\n", path.c_str(), w, h);
  image->newImage(w, h, true);
  sprite.setSpriteSize(-1.0, -1.0);
}

// A name with the local time, to the millisecond, after the prefix.
std::string timeStamped(const std::string& prefix) {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[64];
  const int ms = int(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d-%03d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, ms);
  return prefix + text;
}

}  // namespace

ViewerContent::ViewerContent() : workFolder_(std::filesystem::current_path().string()) {
  device_.setRecorder(&recorder_);
}

bool ViewerContent::startRecording(const std::string& folder, std::string* refusal) {
  return recorder_.start(std::filesystem::absolute(folder).string(), refusal);
}

void ViewerContent::toggleRecording() {
  if (recorder_.isRecording())
    recorder_.stop();
  else
    recorder_.start(timeStamped(workFolder_ + "/kinectviewer-"));
}

std::string ViewerContent::saveSnapshot() {
  const std::string path = timeStamped(workFolder_ + "/kinectviewer-") + ".png";
  if (window_ == nullptr || !window_->saveImage(path, SNAPSHOT_PNG, SNAPSHOT_BACK_BUFFER)) {
    std::remove(path.c_str());
    std::printf("Snapshot not saved: %s\n", path.c_str());
    std::fflush(stdout);
    return "";
  }
  std::printf("Snapshot saved: %s\n", path.c_str());
  std::fflush(stdout);
  return path;
}

std::string ViewerContent::savePointCloud() {
  const std::string path = timeStamped(workFolder_ + "/kinectviewer-") + ".ply";
  bool saved = false;
  if (cloud_) {
    cloud_->update(device_.getDepthValues(), device_.getColorFrames() > 0 ? colorSprite_->getImage() : nullptr);
    cloudFrame_ = device_.getDepthFrames();
    std::vector<float> metres(cloud_->getCloudPositions(), cloud_->getCloudPositions() + 3 * cloud_->getCloudSize());
    for (float& value : metres) value /= PointCloudModel::UNITS_PER_METRE;
    vemo_PLYPoints points;
    points.count = static_cast<size_t>(cloud_->getCloudSize());
    points.positions = metres.data();
    points.colors = cloud_->getCloudColors();
    saved = vemo_PLYOut().writePoints(path, PLY_BINARY_LITTLE_ENDIAN, points);
  }
  if (!saved) std::remove(path.c_str());
  std::printf("Point cloud %s: %s\n", saved ? "saved" : "not saved", path.c_str());
  std::fflush(stdout);
  return saved ? path : "";
}

bool ViewerContent::startUp() {
  if (device_.initialize()) return true;
  fl_alert("%s", "Kinect not found!");
  return false;
}

void ViewerContent::setUpBeforeOpen(vemout_ApplicationWindow& app) {
  app.getScene().setBackgroundColor(BACKGROUND_R, BACKGROUND_G, BACKGROUND_B);
  app.setCameraControl(true);
  // The sensor delivers 30 pictures a second and the window paces 60 steps:
  // a step draws only when a picture, a joint or the camera changed.
  app.setRedrawOnChange(true);
  // The axes and the XZ grid only; the grid's other two planes stay out.
  app.getGrid().setGridDivisions(GRID_DIVISIONS);
  vemo_Scene& scene = app.getScene();
  for (int axis = 0; axis < 3; ++axis) scene.addModel(&app.getAxisModel(axis));
  scene.addModel(&app.getGridModel(0));
}

void ViewerContent::setUpAfterOpen(vemout_ApplicationWindow& app) {
  vemo_Scene& scene = app.getScene();
  vemo_Window* window = app.getRenderWindow();
  window_ = window;

  colorSprite_ = std::make_unique<vemout_SpriteModel>();
  depthSprite_ = std::make_unique<vemout_SpriteModel>();
  loadPicture(*colorSprite_, "vga.bmp", COLOR_W, COLOR_H);
  colorSprite_->setScale(COLOR_SCALE);
  colorSprite_->glPlaceAt(-320.0, 152.0, 0.0);
  colorSprite_->fitToWindow(window, &scene);
  scene.addOverlayModel(colorSprite_.get());

  loadPicture(*depthSprite_, "qvga.bmp", DEPTH_W, DEPTH_H);
  depthSprite_->glPlaceAt(-320.0, -152.0, 0.0);
  depthSprite_->fitToWindow(window, &scene);
  scene.addOverlayModel(depthSprite_.get());

  scene_ = &scene;
  cloud_ = std::make_unique<PointCloudModel>();
  joints_ = std::make_unique<Joints>();
  for (int j = 0; j < KinectDevice::JOINT_COUNT; ++j) {
    vemout_SphereModel& sphere = (*joints_)[j];
    sphere.setSphere(SPHERE_DIVISIONS, SPHERE_RADIUS);
    sphere.setMaterial(PresetMaterial13);
    scene.addModel(&sphere);
    jointPointers_[j] = &sphere;
  }
}

void ViewerContent::showPointCloud(bool on) {
  if (!cloud_ || on == cloudShown_) return;
  cloudShown_ = on;
  if (!on) {
    scene_->removeModel(cloud_.get());
    return;
  }
  cloud_->update(device_.getDepthValues(), device_.getColorFrames() > 0 ? colorSprite_->getImage() : nullptr);
  cloudFrame_ = device_.getDepthFrames();
  scene_->addModel(cloud_.get());
}

// A sensor frame's colour and depth pictures (and its skeleton) come one
// after the other, and a step that read only some of them would draw the
// frame twice. A lone picture waits in the runtime's queue for one step, the
// skeleton with it, once both picture streams have delivered (a device with
// one live stream never waits).
bool ViewerContent::holdLonePicture() {
  const bool color = platform::waitForEvent(device_.getColorEvent(), 0) == platform::WAIT_SIGNALLED;
  const bool depth = platform::waitForEvent(device_.getDepthEvent(), 0) == platform::WAIT_SIGNALLED;
  const bool bothLive = device_.getColorFrames() > 0 && device_.getDepthFrames() > 0;
  pictureHeld_ = color != depth && bothLive && !pictureHeld_;
  return pictureHeld_;
}

void ViewerContent::frameStep() {
  if (!joints_) return;
  recorder_.check();
  if (pressed(window_, RECORD_KEY, recordKey_)) toggleRecording();
  if (pressed(window_, SNAPSHOT_KEY, snapshotKey_)) saveSnapshot();
  if (pressed(window_, CLOUD_KEY, cloudKey_)) showPointCloud(!cloudShown_);
  if (pressed(window_, CLOUD_SAVE_KEY, cloudSaveKey_)) savePointCloud();
  if (pressed(window_, BACKGROUND_KEY, backgroundKey_)) device_.relearnBackground();
  if (holdLonePicture()) return;
  vemo_Image* color = colorSprite_->getImage();
  if (color) device_.readColorFrame(*color);
  if (vemo_Image* depth = depthSprite_->getImage()) device_.readDepthFrame(*depth);
  if (cloudShown_ && cloudFrame_ != device_.getDepthFrames()) {
    cloudFrame_ = device_.getDepthFrames();
    cloud_->update(device_.getDepthValues(), device_.getColorFrames() > 0 ? color : nullptr);
  }
  if (platform::waitForEvent(device_.getSkeletonEvent(), 0) == platform::WAIT_SIGNALLED)
    device_.readSkeletonFrame(jointPointers_);
}

// An array destroys its elements from the highest index down, so the spheres
// go in that order, then the depth sprite, then the colour sprite; all before
// the application window, whose scene lists them.
void ViewerContent::tearDown() {
  recorder_.stop();
  showPointCloud(false);
  cloud_.reset();
  joints_.reset();
  depthSprite_.reset();
  colorSprite_.reset();
}
