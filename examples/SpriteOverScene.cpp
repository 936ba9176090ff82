// A picture shown pixel for pixel over a 3-D scene: a 128 x 64 sprite in the
// upper-left corner, in front of a turning grid of spheres.
//   example_sprite_over_scene [frames [snapshot.png]]
// With a frame count the program ends after that many frames, saving the
// last one as a PNG file when a name is given.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/diag/ErrorQueue.h"
#include "engine/shape/PresetMaterials.h"
#include "util/ApplicationWindow.h"
#include "util/SphereModel.h"
#include "util/SpriteModel.h"

// Yellow on the left half, blue on the right.
void paintBanner(vemo_Image& image) {
  image.newImage(128, 64, true);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 128; ++x) {
      if (x < 64)
        image.setRGB(x, y, 255, 255, 0);
      else
        image.setRGB(x, y, 0, 0, 255);
    }
}

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 0;
  const std::string snapshot = argc > 2 ? std::filesystem::absolute(argv[2]).string() : "";
  setErrorMode(ERROR_MODE_STDERR);

  vemout_ApplicationWindow app;
  app.open();
  vemo_Scene& scene = app.getScene();
  scene.setBackgroundColor(0.0f, 0.0f, 0.0f);
  vemo_Window* window = app.getRenderWindow();

  vemo_Model ring;  // the spheres hang under it and turn with it
  vemout_SphereModel spheres[8];
  for (int i = 0; i < 8; ++i) {
    spheres[i].setSphere(16, 5);
    spheres[i].setMaterial(i % 2 ? PresetMaterial13 : PresetMaterial35);
    spheres[i].attachTo(&ring, false);
    spheres[i].glPlaceAt(20 * (i % 4 - 1.5), i < 4 ? 12 : -12, 0);
    scene.addModel(&spheres[i]);
  }
  scene.addModel(&ring);

  vemo_Image banner;
  paintBanner(banner);
  vemout_SpriteModel sprite;
  sprite.getTexture().setImage(&banner);
  sprite.setSpriteSize(-1, -1);
  // Placed in pixels from the window centre, y up: its centre 64 + 10 pixels
  // from the left edge and 32 + 10 from the top.
  sprite.glPlaceAt(-window->w() / 2.0 + 74, window->h() / 2.0 - 42, 0);
  sprite.fitToWindow(window, &scene);  // again whenever the window's size changes
  scene.addOverlayModel(&sprite);

  for (int frame = 1; app.update(); ++frame) {
    ring.loRotateWithVec(0, 0, 0, AXIS_Y, 0.01);
    if (frame == frames) {
      if (!snapshot.empty()) window->saveImage(snapshot, IMAGE_FORMAT_PNG, CAPTURE_BACK_BUFFER);
      break;
    }
  }
  return 0;
}
