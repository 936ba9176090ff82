// A textured cube turning beside a red sphere; click the sphere and it turns
// green.  example_textured_cube [frames [snapshot.png]]  ends after that many
// frames, saving the last one as PNG when a file name is given.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/diag/ErrorQueue.h"
#include "engine/image/IFSTexture.h"
#include "engine/scene/PickData.h"
#include "engine/shape/PresetMaterials.h"
#include "util/ApplicationWindow.h"
#include "util/SphereModel.h"

// Texture coordinates belong to vertices, so each face has four of its own;
// corners counter-clockwise seen from outside.
void buildBox(vemo_IFSTexture& box, double h) {
  const int square[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  const vemo_TexCoord coords[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  vemo_Vector corners[24];
  int indices[24];
  for (int i = 0; i < 24; ++i) {
    const int axis = i / 8, sign = (i / 4) % 2 ? -1 : 1;  // the face's side of the cube
    const int u = (axis + (sign > 0 ? 1 : 2)) % 3, v = (axis + (sign > 0 ? 2 : 1)) % 3;
    double p[3];
    p[axis] = sign * h;
    p[u] = square[i % 4][0] * h;
    p[v] = square[i % 4][1] * h;
    corners[i] = vemo_Vector(p[0], p[1], p[2]);
    indices[i] = i;  // 0-based here; buildFromFaces counts from 1
  }
  box.getIndexFaceSet()->buildFromArrays(6, 4, indices, 24, corners, 0);
  for (int i = 0; i < 24; ++i) box.setTextureCoord(i / 4, i % 4, coords[i % 4]);
}

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 0;
  // The application window changes to the executable's folder: resolve first.
  const std::string snapshot = argc > 2 ? std::filesystem::absolute(argv[2]).string() : "";
  setErrorMode(ERROR_MODE_STDERR);  // records are dropped unless a mode is set

  vemout_ApplicationWindow app;
  app.open();
  vemo_Scene& scene = app.getScene();
  scene.setBackgroundColor(0.2f, 0.2f, 0.3f);

  vemo_Image checker(64, 64);  // red and white squares of 8 pixels
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) checker.setRGB(x, y, 255, (x / 8 + y / 8) % 2 * 255, (x / 8 + y / 8) % 2 * 255);
  vemo_IFSTexture cubeShape(&checker);
  buildBox(cubeShape, 10);
  cubeShape.setTextureMode(TEX_MODE_REPLACE);  // the default multiplies by the lighting
  vemo_Model cube(&cubeShape);
  cube.glPlaceAt(-16, 0, 0);
  scene.addModel(&cube);

  vemout_SphereModel sphere;
  sphere.setSphere(24, 10);
  sphere.setMaterial(PresetMaterial13);
  sphere.setPickable(true);  // models are left out of picks until this
  sphere.glPlaceAt(18, 0, 0);
  scene.addModel(&sphere);

  vemo_Window* window = app.getRenderWindow();
  for (int frame = 1; app.update(); ++frame) {
    cube.loRotateWithVec(0, 0, 0, AXIS_Y, 0.02);
    if (window->getMouseButton(MOUSE_LEFT, true)) {
      int x = 0, y = 0;
      window->getMousePosition(x, y, true);
      vemo_PickData picked;
      window->pick(&picked, 3, x, y);
      // Hits come in drawing order; the nearest is what the user clicked.
      if (picked.getModel(picked.getNearest()) == &sphere)
        sphere.getMaterial()->setAmbientAndDiffuse(0.0f, 0.7f, 0.0f);
    }
    if (frame == frames) {
      if (!snapshot.empty()) window->saveImage(snapshot, IMAGE_FORMAT_PNG, CAPTURE_BACK_BUFFER);
      break;
    }
  }
  return 0;
}
