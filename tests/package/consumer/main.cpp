// A program built against the installed engine: a model and an image.
#include <cstdio>

#include "engine/image/Image.h"
#include "engine/scene/Model.h"
#include "engine/shape/IndexFaceSet.h"

int main() {
  vemo_IndexFaceSet block;
  block.buildBlock(2.0, 1.0, 1.0);
  vemo_Model model(&block);
  vemo_Image image(320, 240);
  std::printf("model: %d vertices, %d faces\n", block.getVertexCount(), block.getFaceCount());
  std::printf("image: %d x %d\n", image.getWidth(), image.getHeight());
  return 0;
}
