#pragma once
// Makes the half-edge machinery a shape: the solid owns its element database
// and its palette, and is a polygon shape that the model-file readers fill.
#include "engine/shape/Palette.h"
#include "engine/shape/ParserData.h"
#include "engine/solid/DataBase.h"
#include "engine/solid/Modify.h"

class vemo_SolidBase : public vemo_Modify, public vemo_ParserData {
public:
  vemo_SolidBase();
  ~vemo_SolidBase() override;
  vemo_SolidBase(const vemo_SolidBase&) = delete;
  vemo_SolidBase& operator=(const vemo_SolidBase&) = delete;

  bool extendBounds(vemo_Box& box) const override;

protected:
  vemo_DataBase& database() { return database_; }

private:
  vemo_DataBase database_;
  vemo_Palette palette_;
};
