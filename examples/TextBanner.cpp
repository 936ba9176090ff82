// Japanese text rendered into an image with FreeType and shown pixel for
// pixel as a sprite over a turning sphere.
//   example_text_banner [frames [snapshot.png [font file]]]
// ends after that many frames, saving the last one as PNG when a file name is
// given. The font defaults to IPA Gothic (Debian's fonts-ipafont-gothic).
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/diag/ErrorQueue.h"
#include "engine/shape/PresetMaterials.h"
#include "engine/text/TextImage.h"
#include "util/ApplicationWindow.h"
#include "util/SphereModel.h"
#include "util/SpriteModel.h"

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 0;
  const std::string snapshot = argc > 2 ? std::filesystem::absolute(argv[2]).string() : "";
  const std::string font = argc > 3 ? std::filesystem::absolute(argv[3]).string()
                                    : "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
  setErrorMode(ERROR_MODE_STDERR);

  vemout_ApplicationWindow app;
  app.open();
  vemo_Scene& scene = app.getScene();
  scene.setBackgroundColor(0.0f, 0.0f, 0.0f);
  vemo_Window* window = app.getRenderWindow();

  vemout_SphereModel sphere;
  sphere.setSphere(24, 15);
  sphere.setMaterial(PresetMaterial13);
  scene.addModel(&sphere);

  vemo_TextImage text;  // a vemo_Image: whatever shows images shows it
  if (!text.openFont(font.c_str())) return 1;
  text.setFontSize(24);
  text.setResolution(96);
  text.setForegroundColor(1.0f, 1.0f, 0.0f, 1.0f);
  text.setBackgroundColor(0.0f, 0.0f, 0.5f, 1.0f);
  text.setMargins(6, 6, 8, 8);
  vemo_UniStr words;
  words.convert("こんにちは、vemo\n文字を画像に", STR_UTF8);
  text.loadUniStr(&words);
  // Even sizes keep the sprite's edges on pixel boundaries.
  text.setMargins(6, 6 + text.getHeight() % 2, 8, 8 + text.getWidth() % 2);
  text.loadUniStr(nullptr);

  vemout_SpriteModel sprite;
  sprite.getTexture().setImage(&text);
  sprite.getTexture().setFilterMode(TEX_FILTER_NEAREST);
  sprite.setSpriteSize(-1, -1);
  // Its top-left pixel at (10, 10) from the window's top-left corner.
  sprite.glPlaceAt(-window->w() / 2.0 + 10 + text.getWidth() / 2, window->h() / 2.0 - 10 - text.getHeight() / 2, 0);
  sprite.fitToWindow(window, &scene);
  scene.addOverlayModel(&sprite);

  for (int frame = 1; app.update(); ++frame) {
    sphere.loRotateWithVec(0, 0, 0, AXIS_Y, 0.02);
    if (frame == frames) {
      if (!snapshot.empty()) window->saveImage(snapshot, IMAGE_FORMAT_PNG, CAPTURE_BACK_BUFFER);
      break;
    }
  }
  return 0;
}
