#pragma once
// Base of everything a model can carry: the object-kind tag by which models
// and drawers recognise the shape, the palette of the concrete shape with the
// material mode, and the user attributes.
#include <cstdint>
#include <vector>

#include "engine/BaseObject.h"
#include "engine/ChangeCount.h"
#include "engine/shape/Attribute.h"
#include "engine/shape/Material.h"
#include "engine/shape/Palette.h"
#include "engine/shape/ShapeRef.h"

// How a shape's own materials are used by the drawers.
enum : uint8_t {
  SHAPE_MATERIAL_NONE = 0,     // no material of its own
  SHAPE_MATERIAL_WHOLE = 1,    // the palette material at the palette's colour ID
  SHAPE_MATERIAL_ELEMENTS = 2, // elements carry palette indices
};

class vemo_Shape : public vemo_Attribute, public vemo_BaseObject {
public:
  explicit vemo_Shape(int32_t objectType = OBJ_SHAPE);
  ~vemo_Shape() override;

  void clearPalette();
  void setColorID(int index);
  int getColorID() const;
  void appendMaterial(const vemo_Material& m);
  void placeMaterial(const vemo_Material& m, int index);
  void setMaterialMode(uint8_t mode) { materialMode_ = vemo_changed(mode); }
  uint8_t getMaterialMode() const { return materialMode_; }
  int getPaletteSize() const;
  // Out of range gives the engine-wide default material, never null.
  vemo_Material* getPaletteMaterial(int index);
  // Null only for a shape without a palette.
  std::vector<vemo_Material>* getMaterials();

protected:
  // A copy keeps the tag, mode and attributes but never the source's palette
  // pointer: the copying shape installs its own palette.
  vemo_Shape(const vemo_Shape& other);
  vemo_Shape& operator=(const vemo_Shape& other);

  // Each concrete shape installs the palette it keeps as a member.
  void setPalette(vemo_Palette* palette) { palette_ = vemo_changed(palette); }

private:
  friend class vemo_ShapeRef;

  vemo_Palette* palette_;
  uint8_t materialMode_;
  // The references to clear when this shape goes.
  std::vector<vemo_ShapeRef*> refs_;
};
