#include "engine/solid/SolidBase.h"

vemo_SolidBase::vemo_SolidBase() : vemo_ParserData(OBJ_SHAPE) {
  setDataBase(&database_);
  setPalette(&palette_);
}

vemo_SolidBase::~vemo_SolidBase() = default;
