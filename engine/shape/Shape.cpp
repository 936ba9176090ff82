/*
 * Implements the shape base. Palette calls are forwarded to the palette a concrete shape
 * installed, and when there is none they change nothing but the material mode. Out-of-range
 * lookups fall back to one shared static material. Each vemo_ShapeRef registers in the shape's
 * refs_ list, and the shape's destructor nulls every registered reference.
 */
#include "engine/shape/Shape.h"

#include "engine/ChangeCount.h"

#include <algorithm>

namespace {
// A function-local static, built on first use and shared by every shape, so a write through it
// affects every later out-of-range lookup.
vemo_Material* fallbackMaterial() {
  static vemo_Material material;
  return &material;
}
}  // namespace

vemo_Shape::vemo_Shape(int32_t objectType)
    : vemo_BaseObject(objectType), palette_(nullptr), materialMode_(SHAPE_MATERIAL_NONE) {}

// refs_ starts empty: the references registered on the source still point at the source, not at
// the copy.
vemo_Shape::vemo_Shape(const vemo_Shape& other)
    : vemo_Attribute(other), vemo_BaseObject(other), palette_(nullptr),
      materialMode_(other.materialMode_) {}

// palette_ and refs_ are left as they are, and only the type tag is taken from the base object.
vemo_Shape& vemo_Shape::operator=(const vemo_Shape& other) {
  vemo_Attribute::operator=(other);
  setObjectType(other.getObjectType());
  materialMode_ = other.materialMode_;
  return *this;
}

// The pointers are nulled directly rather than through reset(), which would erase from refs_ while
// this loop walks it.
vemo_Shape::~vemo_Shape() {
  for (vemo_ShapeRef* ref : refs_) ref->shape_ = nullptr;
}

// The change is noted even when there is no palette, and the material mode is left untouched.
void vemo_Shape::clearPalette() {
  vemo_noteChange();
  if (!palette_) return;
  palette_->setMaterialCount(0);
  palette_->setColorID(-1);
}

// The mode becomes whole even without a palette, in which case getColorID still returns -1.
void vemo_Shape::setColorID(int index) {
  if (palette_) palette_->setColorID(index);
  materialMode_ = SHAPE_MATERIAL_WHOLE;
}

int vemo_Shape::getColorID() const { return palette_ ? palette_->getColorID() : -1; }

void vemo_Shape::appendMaterial(const vemo_Material& m) {
  if (palette_) palette_->appendMaterial(m);
  materialMode_ = SHAPE_MATERIAL_ELEMENTS;
}

void vemo_Shape::placeMaterial(const vemo_Material& m, int index) {
  if (palette_) palette_->placeMaterial(m, index);
  materialMode_ = SHAPE_MATERIAL_ELEMENTS;
}

int vemo_Shape::getPaletteSize() const {
  return palette_ ? static_cast<int>(palette_->getMaterials()->size()) : 0;
}

// getPaletteSize returns 0 without a palette, so a null palette_ always takes the fallback path
// and is never dereferenced.
vemo_Material* vemo_Shape::getPaletteMaterial(int index) {
  if (index < 0 || index >= getPaletteSize()) return fallbackMaterial();
  return &(*palette_->getMaterials())[static_cast<size_t>(index)];
}

std::vector<vemo_Material>* vemo_Shape::getMaterials() {
  return palette_ ? palette_->getMaterials() : nullptr;
}

// Returning early for the same shape keeps a reference from being listed twice in one shape's
// refs_.
void vemo_ShapeRef::reset(vemo_Shape* shape) {
  if (shape == shape_) return;
  if (shape_) {
    std::vector<vemo_ShapeRef*>& refs = shape_->refs_;
    refs.erase(std::find(refs.begin(), refs.end(), this));
  }
  shape_ = shape;
  if (shape_) shape_->refs_.push_back(this);
}
