#pragma once
// The solid's mass-property layer between its data access and its drawing lists.
#include "engine/solid/DataAccess.h"

class vemo_MassProperty : public vemo_DataAccess {
public:
  vemo_MassProperty() = default;
  explicit vemo_MassProperty(vemo_DataBase* db) : vemo_DataAccess(db) {}
  ~vemo_MassProperty() override;
};
