// The forty preset materials on forty spheres, numbered 00 to 39 row by row
// from the top left, in a window of the size and title asked for, with the
// camera framing the whole scene.
//   example_preset_materials [frames [snapshot.png [font file]]]
// ends after that many frames, saving the last one as PNG when a file name is
// given. docs/make-materials.sh makes docs/materials.png with it.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/diag/ErrorQueue.h"
#include "engine/image/RectTexture.h"
#include "engine/shape/PresetMaterials.h"
#include "engine/text/TextImage.h"
#include "util/ApplicationWindow.h"
#include "util/SphereModel.h"

namespace {
constexpr int COLUMNS = 8, ROWS = 5;
constexpr double SPACING = 30, RADIUS = 11;

// A preset's number as a small picture under its sphere.
struct Label {
  vemo_TextImage text;
  vemo_RectTexture plate{&text};
  vemo_Model model{&plate};
};
}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 0;
  const std::string snapshot = argc > 2 ? std::filesystem::absolute(argv[2]).string() : "";
  const std::string font = argc > 3 ? std::filesystem::absolute(argv[3]).string()
                                    : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  setErrorMode(ERROR_MODE_STDERR);

  vemout_ApplicationWindow app;
  app.setWindowSize(800, 560);  // before open; 512 x 512 otherwise
  app.setTitle("vemo preset materials");
  app.open();
  vemo_Scene& scene = app.getScene();
  scene.setBackgroundColor(0.25f, 0.25f, 0.25f);

  std::vector<std::unique_ptr<vemout_SphereModel>> spheres;
  std::vector<std::unique_ptr<Label>> labels;
  for (int i = 0; i < COLUMNS * ROWS; ++i) {
    const double x = (i % COLUMNS - (COLUMNS - 1) / 2.0) * SPACING;
    const double y = ((ROWS - 1) / 2.0 - i / COLUMNS) * SPACING;
    auto sphere = std::make_unique<vemout_SphereModel>();
    sphere->setSphere(24, RADIUS);
    sphere->setMaterial(*vemo_getPresetMaterial(i));  // valid from the program's start
    sphere->glPlaceAt(x, y + 3, 0);
    scene.addModel(sphere.get());
    spheres.push_back(std::move(sphere));

    auto label = std::make_unique<Label>();
    char number[4];
    std::snprintf(number, sizeof number, "%02d", i);
    vemo_UniStr words;
    words.convert(number, STR_UTF8);
    if (!label->text.openFont(font)) return 1;
    label->text.setFontSize(14);
    label->text.setResolution(96);
    label->text.setForegroundColor(1.0f, 1.0f, 1.0f, 1.0f);
    label->text.setBackgroundColor(0.25f, 0.25f, 0.25f, 1.0f);
    label->text.loadUniStr(&words);
    label->plate.setTextureSize(label->text.getWidth() / 3.0, label->text.getHeight() / 3.0);
    label->plate.setTextureMode(TEX_MODE_REPLACE);
    label->model.glPlaceAt(x, y - RADIUS - 1, 0);
    scene.addModel(&label->model);
    labels.push_back(std::move(label));
  }
  app.frameModel();  // every model of the scene

  for (int frame = 1; app.update(); ++frame) {
    if (frame == frames) {
      if (!snapshot.empty()) app.getRenderWindow()->saveImage(snapshot, IMAGE_FORMAT_PNG, CAPTURE_BACK_BUFFER);
      break;
    }
  }
  return 0;
}
