// A model file shown whole, whatever its units: STL, VRML, DXF, SMF, RDS or
// HRC into a face set, or a BVH capture as joint spheres replayed.
// The camera frames the model once it is loaded; a click prints what the
// nearest pick found.
//   example_model_file FILE [frames [snapshot.png]]
// ends after that many frames, saving the last one as PNG when a file name
// is given.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/diag/ErrorQueue.h"
#include "engine/file/BVHMotion.h"
#include "engine/scene/PickData.h"
#include "engine/shape/IndexFaceSet.h"
#include "engine/shape/PresetMaterials.h"
#include "util/ApplicationWindow.h"

namespace {
bool loadMesh(vemo_IndexFaceSet& mesh, const std::string& file, const std::string& extension) {
  if (extension == ".stl") return mesh.loadSTL(file, true);
  if (extension == ".wrl") return mesh.loadVRML(file, true, true);
  if (extension == ".dxf") return mesh.loadDXF(file, true);
  if (extension == ".smf") return mesh.loadSMF(file);
  if (extension == ".rds") return mesh.loadRDS(file, true);
  if (extension == ".hrc") return mesh.loadHRC(file);
  return false;
}

// One sphere per joint, sized from the capture's own extent.
void showJoints(vemo_BVHMotion& motion, vemo_IndexFaceSet& ball, vemo_Scene& scene) {
  vemo_Box joints;
  for (int j = 0; j < motion.getJointCount(); ++j) {
    const vemo_HVector p = motion.getJointModel(j)->getGlobalPosition();
    joints.extend(p.x, p.y, p.z);
  }
  ball.buildSphere(12, joints.radius() / 40);
  for (int j = 0; j < motion.getJointCount(); ++j) {
    vemo_Model* joint = motion.getJointModel(j);  // owned by the motion
    joint->setShape(&ball);
    joint->setMaterial(PresetMaterial13);
    joint->setPickable(true);
    scene.addModel(joint);
  }
}

void reportPick(vemo_Window* window, const vemo_BVHMotion& motion) {
  int x = 0, y = 0;
  window->getMousePosition(x, y, true);
  vemo_PickData picked;
  window->pick(&picked, 3, x, y);
  const int nearest = picked.getNearest();  // hits come in drawing order
  if (nearest < 0) return;
  for (int j = 0; j < motion.getJointCount(); ++j)
    if (motion.getJointModel(j) == picked.getModel(nearest))
      std::printf("joint %s\n", motion.getJointName(j).c_str());
  if (motion.getJointCount() == 0) std::printf("face %d\n", picked.getID(nearest));
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: example_model_file FILE [frames [snapshot.png]]\n");
    return 2;
  }
  // The application window changes to the executable's folder: resolve first.
  const std::string file = std::filesystem::absolute(argv[1]).string();
  const int frames = argc > 2 ? std::atoi(argv[2]) : 0;
  const std::string snapshot = argc > 3 ? std::filesystem::absolute(argv[3]).string() : "";
  std::string extension = std::filesystem::path(file).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  setErrorMode(ERROR_MODE_STDERR);

  vemout_ApplicationWindow app;
  app.setWindowSize(800, 600);
  app.setTitle(std::filesystem::path(file).filename().string());
  app.open();
  app.setCameraControl(true);
  vemo_Scene& scene = app.getScene();

  vemo_IndexFaceSet mesh, ball;
  vemo_Model model(&mesh);
  vemo_BVHMotion motion;
  if (extension == ".bvh") {
    if (!motion.readBVHFile(file)) {
      std::fprintf(stderr, "%s: %s\n", file.c_str(), motion.getFailure().c_str());
      return 1;
    }
    showJoints(motion, ball, scene);
    app.frameModel(motion.getJointModel(0));  // the root joint carries the others
  } else {
    if (!loadMesh(mesh, file, extension)) {
      std::fprintf(stderr, "%s: not read\n", file.c_str());
      return 1;
    }
    model.setMaterial(PresetMaterial05);
    model.setPickable(true);
    scene.addModel(&model);
    app.frameModel(&model);
  }

  vemo_Window* window = app.getRenderWindow();
  for (int frame = 1; app.update(); ++frame) {
    if (motion.getJointCount() > 0) motion.nextFrame();
    if (window->getMouseButton(MOUSE_LEFT, true)) reportPick(window, motion);
    if (frame == frames) {
      if (!snapshot.empty()) window->saveImage(snapshot, IMAGE_FORMAT_PNG, CAPTURE_BACK_BUFFER);
      break;
    }
  }
  return 0;
}
