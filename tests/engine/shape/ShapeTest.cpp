/*
 * Tests for vemo_Shape's palette handling and material modes, for vemo_Attribute's six keyed
 * tables, and for vemo_ShapeRef, which becomes null when the shape it refers to is destroyed. A
 * shape here reaches its palette through a pointer set by setPalette, so the test subclass points
 * the base at its own member and must point it again after copying. Attribute tests check return
 * values, rejected keys, reuse of freed slots, independent tables and deep copies.
 */
#include "engine/shape/Shape.h"

#include <gtest/gtest.h>

#include "engine/shape/ParserData.h"
#include "support/ErrorCapture.h"

namespace {
// The smallest concrete shape: keeps its palette as a member, like every shape.
class PaletteShape : public vemo_Shape {
public:
  PaletteShape() : vemo_Shape(OBJ_SHAPE) { setPalette(&palette_); }
  // Calling setPalette again after the copy makes the new shape use its own palette_ rather than
  // other's, which CopyUsesItsOwnPalette checks.
  PaletteShape(const PaletteShape& other) : vemo_Shape(other), palette_(other.palette_) {
    setPalette(&palette_);
  }
  vemo_Palette palette_;
};

// Differs from the default only in shininess 100, enough to tell a placed material from the
// default padding.
vemo_Material shiny() {
  vemo_Material m;
  m.setShininess(100.0);
  return m;
}
}  // namespace

static_assert(std::is_abstract<vemo_ParserData>::value, "polygon shapes must implement the interface");

// A new shape has no material mode, an empty palette and colour ID -1; getMaterials returns the
// palette member's own vector, and the type passed to the constructor is what getObjectType
// reports.
TEST(Shape, NewShape) {
  PaletteShape s;
  EXPECT_EQ(s.getObjectType(), OBJ_SHAPE);
  EXPECT_EQ(s.getMaterialMode(), SHAPE_MATERIAL_NONE);
  EXPECT_EQ(s.getPaletteSize(), 0);
  EXPECT_EQ(s.getColorID(), -1);
  EXPECT_EQ(s.getMaterials(), s.palette_.getMaterials());
  EXPECT_FALSE(s.hasAttributeData());
  EXPECT_EQ(vemo_Shape(OBJ_LIGHT).getObjectType(), OBJ_LIGHT);
}

// Setting a colour ID selects whole mode, while appending or placing a material selects
// per-element mode, even after whole mode was set directly. Placing at 2 pads index 1 with a
// default, and getPaletteMaterial points into the palette's vector. clearPalette empties the
// palette and resets the colour ID but keeps the mode.
TEST(Shape, MaterialModesFollowThePaletteOperations) {
  PaletteShape s;
  s.setColorID(3);
  EXPECT_EQ(s.getMaterialMode(), SHAPE_MATERIAL_WHOLE);
  EXPECT_EQ(s.getColorID(), 3);
  EXPECT_EQ(*s.getPaletteMaterial(3), vemo_Material());
  s.appendMaterial(shiny());
  EXPECT_EQ(s.getMaterialMode(), SHAPE_MATERIAL_ELEMENTS);
  s.setMaterialMode(SHAPE_MATERIAL_WHOLE);
  s.placeMaterial(shiny(), 2);
  EXPECT_EQ(s.getMaterialMode(), SHAPE_MATERIAL_ELEMENTS);
  EXPECT_EQ(s.getPaletteSize(), 3);
  EXPECT_EQ(*s.getPaletteMaterial(2), shiny());
  EXPECT_EQ(*s.getPaletteMaterial(1), vemo_Material());
  EXPECT_EQ(s.getPaletteMaterial(2), &(*s.getMaterials())[2]);

  s.clearPalette();
  EXPECT_EQ(s.getPaletteSize(), 0);
  EXPECT_EQ(s.getColorID(), -1);
  EXPECT_EQ(s.getMaterialMode(), SHAPE_MATERIAL_ELEMENTS);
}

// Every index outside the palette, on either side and on any shape, returns the same default
// material pointer and reports nothing.
TEST(Shape, OutOfRangePaletteIndexGivesTheSharedDefault) {
  ErrorCapture capture;
  PaletteShape s;
  s.appendMaterial(shiny());
  vemo_Material* low = s.getPaletteMaterial(-1);
  vemo_Material* high = s.getPaletteMaterial(1);
  ASSERT_NE(low, nullptr);
  EXPECT_EQ(low, high);
  EXPECT_EQ(*low, vemo_Material());
  EXPECT_EQ(PaletteShape().getPaletteMaterial(0), low);
  EXPECT_TRUE(noErrors(capture));
}

// Without a palette, palette operations leave nothing behind: colour ID -1, size 0, a null
// material list, while getPaletteMaterial still yields a default material.
TEST(Shape, ShapeWithoutPaletteIsSafe) {
  vemo_Shape bare;
  bare.setColorID(2);
  bare.appendMaterial(shiny());
  bare.placeMaterial(shiny(), 4);
  bare.clearPalette();
  EXPECT_EQ(bare.getColorID(), -1);
  EXPECT_EQ(bare.getPaletteSize(), 0);
  EXPECT_EQ(bare.getMaterials(), nullptr);
  EXPECT_EQ(*bare.getPaletteMaterial(0), vemo_Material());
}

// After the copy, palette and attributes are independent: growing b's palette and changing its
// attribute leave a's untouched.
TEST(Shape, CopyUsesItsOwnPalette) {
  PaletteShape a;
  a.appendMaterial(shiny());
  a.setAttrII(1, 2);
  PaletteShape b(a);
  EXPECT_EQ(b.getPaletteSize(), 1);
  EXPECT_EQ(b.getAttrII(1), 2);
  b.appendMaterial(shiny());
  b.setAttrII(1, 3);
  EXPECT_EQ(a.getPaletteSize(), 1);
  EXPECT_EQ(a.getAttrII(1), 2);
  EXPECT_EQ(b.getMaterials(), b.palette_.getMaterials());
}

// A setter returns false when it creates an entry and true when it replaces one; a missing key
// reads as 0. Key 7 is stored after key 5 was removed, and key 6 keeps its value.
TEST(Attribute, SetReplaceRemoveAndReuse) {
  ErrorCapture capture;
  vemo_Attribute a;
  EXPECT_FALSE(a.setAttrII(5, 10));
  EXPECT_TRUE(a.setAttrII(5, 20));
  EXPECT_EQ(a.getAttrII(5), 20);
  EXPECT_FALSE(a.setAttrII(6, 30));
  EXPECT_TRUE(a.removeAttrII(5));
  EXPECT_FALSE(a.removeAttrII(5));
  EXPECT_FALSE(a.hasAttrII(5));
  EXPECT_EQ(a.getAttrII(5), 0);
  // The freed marker is never a key.
  EXPECT_EQ(a.getAttrII(-1), 0);
  EXPECT_FALSE(a.hasAttrII(-1));
  EXPECT_FALSE(a.removeAttrII(-1));
  EXPECT_FALSE(a.setAttrII(7, 1));
  EXPECT_EQ(a.getAttrII(7), 1);
  EXPECT_EQ(a.getAttrII(6), 30);
  EXPECT_TRUE(noErrors(capture));
}

// Copying after a removal and a reinsertion must keep every live entry wherever it sits; neither
// the removed key nor the empty key is present, and a missing string key reads as empty.
TEST(Attribute, CopyKeepsEntriesAfterSlotReuse) {
  vemo_Attribute a;
  a.setAttrSS("a", "1");
  a.setAttrSS("b", "2");
  a.removeAttrSS("a");
  a.setAttrSS("c", "3");
  a.setAttrSS("d", "4");
  vemo_Attribute copy(a);
  EXPECT_EQ(copy.getAttrSS("c"), "3");
  EXPECT_EQ(copy.getAttrSS("d"), "4");
  EXPECT_EQ(copy.getAttrSS("b"), "2");
  EXPECT_FALSE(copy.hasAttrSS("a"));
  EXPECT_EQ(copy.getAttrSS(""), "");
}

// Each setter refuses its invalid key (a negative number or the empty string), returns false and
// reports "Key Value Error." under its own name. A slot is freed first, and the checks show the
// refused call stored nothing there, under key -1, 0 or any other.
TEST(Attribute, RejectedKeysReportUnderTheirSetter) {
  struct Case {
    const char* method;
    bool (*apply)(vemo_Attribute&);
  } cases[] = {
      {"setAttrII", [](vemo_Attribute& a) { return a.setAttrII(-1, 4); }},
      {"setAttrID", [](vemo_Attribute& a) { return a.setAttrID(-7, 4.0); }},
      {"setAttrIS", [](vemo_Attribute& a) { return a.setAttrIS(-2, "x"); }},
      {"setAttrSI", [](vemo_Attribute& a) { return a.setAttrSI("", 4); }},
      {"setAttrSD", [](vemo_Attribute& a) { return a.setAttrSD("", 4.0); }},
      {"setAttrSS", [](vemo_Attribute& a) { return a.setAttrSS("", "x"); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.method);
    ErrorCapture capture;
    vemo_Attribute a;
    a.setAttrII(0, 9);
    a.removeAttrII(0);
    EXPECT_FALSE(k.apply(a));
    EXPECT_TRUE(onlyError(capture, "vemo_Attribute", k.method, 1, "Key Value Error."));
    EXPECT_EQ(a.getAttrII(-1), 0);
    EXPECT_FALSE(a.hasAttrII(0));
    EXPECT_FALSE(a.setAttrII(3, 3));  // still a new entry: nothing was stored
  }
}

// Reads, presence checks, removals and clearAllAttr on a fresh object leave hasAttributeData
// false, yet even a refused setter turns it true, so it does not mean any entry is stored.
TEST(Attribute, ReadersCreateNoData) {
  vemo_Attribute a;
  EXPECT_EQ(a.getAttrIS(2), "");
  EXPECT_EQ(a.getAttrSD("x"), 0.0);
  EXPECT_FALSE(a.hasAttrSI("x"));
  EXPECT_FALSE(a.removeAttrID(0));
  a.clearAllAttr();
  EXPECT_FALSE(a.hasAttributeData());
  // Absorbs the error from the refused key below.
  ErrorCapture capture;
  a.setAttrII(-1, 1);
  EXPECT_TRUE(a.hasAttributeData());
}

// The same key 1 or "k" holds a different value in each table, and removing from one table leaves
// the others. After clearAllAttr no entries remain but hasAttributeData stays true, and a later
// set counts as new.
TEST(Attribute, TablesAreIndependent) {
  vemo_Attribute a;
  EXPECT_FALSE(a.setAttrII(1, 1));
  EXPECT_FALSE(a.setAttrID(1, 2.5));
  EXPECT_FALSE(a.setAttrIS(1, "one"));
  EXPECT_FALSE(a.setAttrSI("k", 4));
  EXPECT_FALSE(a.setAttrSD("k", 4.5));
  EXPECT_FALSE(a.setAttrSS("k", "four"));
  EXPECT_EQ(a.getAttrII(1), 1);
  EXPECT_EQ(a.getAttrID(1), 2.5);
  EXPECT_EQ(a.getAttrIS(1), "one");
  EXPECT_EQ(a.getAttrSI("k"), 4);
  EXPECT_EQ(a.getAttrSD("k"), 4.5);
  EXPECT_EQ(a.getAttrSS("k"), "four");
  EXPECT_TRUE(a.removeAttrID(1));
  EXPECT_TRUE(a.hasAttrII(1));
  EXPECT_TRUE(a.hasAttrIS(1));
  EXPECT_TRUE(a.removeAttrSD("k"));
  EXPECT_TRUE(a.hasAttrSI("k"));
  EXPECT_TRUE(a.hasAttrSS("k"));

  a.clearAllAttr();
  EXPECT_TRUE(a.hasAttributeData());
  EXPECT_FALSE(a.hasAttrII(1));
  EXPECT_FALSE(a.hasAttrSS("k"));
  EXPECT_FALSE(a.setAttrSS("k", "again"));
}

// Assignment copies the data rather than sharing it, and assigning a fresh object drops all of it.
TEST(Attribute, AssignmentIsDeep) {
  vemo_Attribute a, b;
  a.setAttrSD("x", 1.0);
  b = a;
  b.setAttrSD("x", 2.0);
  EXPECT_EQ(a.getAttrSD("x"), 1.0);
  b = vemo_Attribute();
  EXPECT_FALSE(b.hasAttributeData());
}

// Every reference to a shape is cleared when that shape is destroyed, including one moved to a
// copy and back, so the copy's destruction, which comes first, must not drop it from the original.
TEST(ShapeRef, ClearsWhenTheShapeGoes) {
  vemo_ShapeRef first, second;
  {
    PaletteShape shape;
    first.reset(&shape);
    second.reset(&shape);
    EXPECT_EQ(first.get(), &shape);
    PaletteShape copy(shape);  // a copy is referenced by nobody
    second.reset(&copy);
    second.reset(&shape);
  }
  EXPECT_EQ(first.get(), nullptr);
  EXPECT_EQ(second.get(), nullptr);
}

// A reference moved between shapes and null, then destroyed before its shape, must leave the shape
// usable by a new reference.
TEST(ShapeRef, ReferenceThatGoesFirstUnregisters) {
  PaletteShape shape;
  PaletteShape other;
  {
    vemo_ShapeRef ref;
    ref.reset(&shape);
    ref.reset(&other);
    ref.reset(nullptr);
    ref.reset(&shape);
  }
  vemo_ShapeRef later;
  later.reset(&shape);
  EXPECT_EQ(later.get(), &shape);
}
