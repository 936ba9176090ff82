/*
 * Unit tests, run under GoogleTest, for vemo_Material, vemo_Palette and the forty preset
 * materials. Each test builds objects, drives their setters, then compares getters against fixed
 * expected values. ErrorCapture collects both reported errors and Print output, so a test can
 * check the exact printed lines, that a rejected call reported its error, and that valid calls
 * reported nothing. Helpers at the top supply a four-channel colour check, the expected Print
 * lines of a default material, and a material whose every field differs from the default.
 */
#include "engine/shape/Material.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/shape/Palette.h"
#include "engine/shape/PresetMaterials.h"
#include "support/ErrorCapture.h"

namespace {
// EXPECT_FLOAT_EQ allows a few units of float rounding, so values set through double overloads
// such as 0.1 still match the float literals given here.
void expectColor(const vemo_Color* c, float r, float g, float b, float a) {
  EXPECT_FLOAT_EQ(c->getRed(), r);
  EXPECT_FLOAT_EQ(c->getGreen(), g);
  EXPECT_FLOAT_EQ(c->getBlue(), b);
  EXPECT_FLOAT_EQ(c->getAlpha(), a);
}

// Each call drains the capture through take(), so repeated calls in one test see only the output
// since the previous call, as PrintDefault depends on; every record must be a plain line, not a
// header.
std::vector<std::string> messages(ErrorCapture& capture) {
  std::vector<std::string> lines;
  for (const vemo_ErrorRecord& r : capture.take()) {
    EXPECT_FALSE(r.header);
    lines.push_back(r.message);
  }
  return lines;
}

// p is the indent prefix and goes before every line, header and closing brace included, while
// field lines add one more tab; the values match the defaults checked in DefaultMaterial.
std::vector<std::string> defaultMaterialLines(const std::string& p, const std::string& header) {
  return {p + header,
          p + "\talpha = 1;",
          p + "\tamb = (0.3, 0.3, 0.3, 1);",
          p + "\tdiff = (0, 0, 0, 1);",
          p + "\tspec = (0.2, 0.2, 0.2, 1);",
          p + "\temis = (0, 0, 0, 1);",
          p + "\tshini = 17;",
          p + "}"};
}

// Every field is set away from its default, using both float and double overloads, so comparing
// against this material exposes any field that a copy, init or rejected setter loses or changes.
vemo_Material distinctive() {
  vemo_Material m;
  m.setAlpha(0.5);
  m.setAmbientColor(0.1, 0.2, 0.3);
  m.setDiffuseColor(0.4f, 0.5f, 0.6f);
  m.setEmissionColor(0.7, 0.8, 0.9);
  m.setSpecularColor(1.0, 0.0, 0.5);
  m.setShininess(99.0);
  return m;
}
}  // namespace

// A fresh material reports the OBJ_MATERIAL type and these defaults, and construction reports no
// error.
TEST(Material, DefaultMaterial) {
  ErrorCapture capture;
  vemo_Material m;
  EXPECT_EQ(m.getObjectType(), OBJ_MATERIAL);
  EXPECT_FLOAT_EQ(m.getAlpha(), 1.0f);
  expectColor(m.getAmbientColor(), 0.3f, 0.3f, 0.3f, 1.0f);
  expectColor(m.getDiffuseColor(), 0.0f, 0.0f, 0.0f, 1.0f);
  expectColor(m.getEmissionColor(), 0.0f, 0.0f, 0.0f, 1.0f);
  expectColor(m.getSpecularColor(), 0.2f, 0.2f, 0.2f, 1.0f);
  EXPECT_FLOAT_EQ(m.getShininess(), 17.0f);
  EXPECT_TRUE(noErrors(capture));
}

// The EXPECT_NE first proves distinctive() really differs from the default, so the final equality
// shows that init reset every field rather than passing trivially.
TEST(Material, InitRestoresDefault) {
  vemo_Material m = distinctive();
  EXPECT_NE(m, vemo_Material());
  m.init();
  EXPECT_EQ(m, vemo_Material());
}

// Colours read alpha 0.5 because distinctive() sets alpha before the colours, and colours set
// afterwards take the material's alpha instead of their own 1.
TEST(Material, CopyKeepsEveryField) {
  const vemo_Material source = distinctive();
  vemo_Material copy(source);
  vemo_Material assigned;
  assigned = source;
  for (const vemo_Material* m : {&copy, &assigned}) {
    EXPECT_FLOAT_EQ(m->getAlpha(), 0.5f);
    expectColor(m->getAmbientColor(), 0.1f, 0.2f, 0.3f, 0.5f);
    expectColor(m->getDiffuseColor(), 0.4f, 0.5f, 0.6f, 0.5f);
    expectColor(m->getEmissionColor(), 0.7f, 0.8f, 0.9f, 0.5f);
    expectColor(m->getSpecularColor(), 1.0f, 0.0f, 0.5f, 0.5f);
    EXPECT_FLOAT_EQ(m->getShininess(), 99.0f);
  }
}

// The material's alpha is written into all four colours and overrides the alpha of any colour
// passed in later: opaque has alpha 1, yet the stored diffuse has 0.5. setAmbientAndDiffuse writes
// the same RGB into ambient and diffuse in both its float and vemo_Color forms.
TEST(Material, AlphaReachesEveryColourAndStaysThere) {
  vemo_Material m;
  ASSERT_TRUE(m.setAlpha(0.5));
  for (const vemo_Color* c : {m.getAmbientColor(), m.getDiffuseColor(), m.getEmissionColor(),
                              m.getSpecularColor()})
    EXPECT_FLOAT_EQ(c->getAlpha(), 0.5f);
  vemo_Color opaque(0.9, 0.8, 0.7);
  ASSERT_FLOAT_EQ(opaque.getAlpha(), 1.0f);
  EXPECT_TRUE(m.setDiffuseColor(opaque));
  expectColor(m.getDiffuseColor(), 0.9f, 0.8f, 0.7f, 0.5f);
  EXPECT_TRUE(m.setAmbientAndDiffuse(0.25f, 0.5f, 0.75f));
  expectColor(m.getAmbientColor(), 0.25f, 0.5f, 0.75f, 0.5f);
  expectColor(m.getDiffuseColor(), 0.25f, 0.5f, 0.75f, 0.5f);
  EXPECT_TRUE(m.setAmbientAndDiffuse(vemo_Color(0.1, 0.1, 0.1)));
  expectColor(m.getAmbientColor(), 0.1f, 0.1f, 0.1f, 0.5f);
  expectColor(m.getDiffuseColor(), 0.1f, 0.1f, 0.1f, 0.5f);
}

// Table-driven: each out-of-range setter must return false, leave the expected error in the
// capture, and leave the material unchanged. Colour errors are reported under vemo_Color::init
// rather than the material setter, and their message ends with a comma, not a period.
TEST(Material, RejectedValuesReportAndChangeNothing) {
  struct Case {
    const char* name;
    bool (*apply)(vemo_Material&);
    const char* className;
    const char* method;
    const char* message;
  } cases[] = {
      {"alpha high", [](vemo_Material& m) { return m.setAlpha(1.5); }, "vemo_Material", "setAlpha",
       "Alpha Value Error."},
      {"alpha negative", [](vemo_Material& m) { return m.setAlpha(-0.01f); }, "vemo_Material",
       "setAlpha", "Alpha Value Error."},
      {"shininess 129", [](vemo_Material& m) { return m.setShininess(129.0); }, "vemo_Material",
       "setShininess", "Shininess Value Error."},
      {"shininess negative", [](vemo_Material& m) { return m.setShininess(-1.0f); },
       "vemo_Material", "setShininess", "Shininess Value Error."},
      {"ambient red", [](vemo_Material& m) { return m.setAmbientColor(1.2, 0.0, 0.0); },
       "vemo_Color", "init", "Color Value Error,"},
      {"specular float", [](vemo_Material& m) { return m.setSpecularColor(0.0f, -1.0f, 0.0f); },
       "vemo_Color", "init", "Color Value Error,"},
      {"emission colour", [](vemo_Material& m) {
         // Writing the blue channel directly bypasses vemo_Color's own checks, so the rejection
         // has to come from setEmissionColor checking the colour it receives.
         vemo_Color bad;
         bad.col[2] = 5.0f;
         return m.setEmissionColor(bad);
       }, "vemo_Color", "init", "Color Value Error,"},
      {"ambient and diffuse", [](vemo_Material& m) { return m.setAmbientAndDiffuse(0.0, 0.0, 9.0); },
       "vemo_Color", "init", "Color Value Error,"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // A fresh copy of distinctive() and a fresh capture for each case keep one case's changes and
    // errors out of the next.
    const vemo_Material before = distinctive();
    vemo_Material m = before;
    ErrorCapture capture;
    EXPECT_FALSE(k.apply(m));
    EXPECT_TRUE(onlyError(capture, k.className, k.method, 1, k.message));
    EXPECT_FLOAT_EQ(m.getAlpha(), before.getAlpha());
    EXPECT_FLOAT_EQ(m.getShininess(), before.getShininess());
    // Channels are compared exactly rather than with the float tolerance, so even a rounding-level
    // change made by a rejected call fails.
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(m.getAmbientColor()->col[i], before.getAmbientColor()->col[i]);
      EXPECT_EQ(m.getDiffuseColor()->col[i], before.getDiffuseColor()->col[i]);
      EXPECT_EQ(m.getEmissionColor()->col[i], before.getEmissionColor()->col[i]);
      EXPECT_EQ(m.getSpecularColor()->col[i], before.getSpecularColor()->col[i]);
    }
  }
}

// Both ends of 0 to 128 are accepted without error; 129 is refused and the value stays at the last
// accepted 0.
TEST(Material, ShininessBounds) {
  ErrorCapture capture;
  vemo_Material m;
  EXPECT_TRUE(m.setShininess(128.0));
  EXPECT_TRUE(m.setShininess(0.0f));
  EXPECT_TRUE(noErrors(capture));
  EXPECT_FALSE(m.setShininess(129.0));
  EXPECT_TRUE(onlyError(capture, "vemo_Material", "setShininess", 1, "Shininess Value Error."));
  EXPECT_FLOAT_EQ(m.getShininess(), 0.0f);
}

// Equality is tolerant: a diffuse difference of 0.00005 still compares equal, while 0.001 in
// diffuse or in shininess (17 against 17.001) makes the materials unequal.
TEST(Material, EqualityTolerance) {
  vemo_Material a, b, c;
  a.setDiffuseColor(0.5, 0.5, 0.5);
  b.setDiffuseColor(0.50005, 0.5, 0.5);
  c.setDiffuseColor(0.501, 0.5, 0.5);
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a == c);
  b.setShininess(17.001);
  EXPECT_FALSE(a == b);
}

// The first argument is the indent depth, giving that many leading tabs, and a negative depth
// prints like zero; a non-empty name becomes a bracketed tag after Mat, and Print(-3) with its
// default name prints like the empty name.
TEST(Material, PrintDefault) {
  ErrorCapture capture;
  vemo_Material().Print(0, "");
  EXPECT_EQ(messages(capture), defaultMaterialLines("", "Mat = {"));
  vemo_Material().Print(2, "x");
  EXPECT_EQ(messages(capture), defaultMaterialLines("\t\t", "Mat[x] = {"));
  vemo_Material().Print(-3);
  EXPECT_EQ(messages(capture), defaultMaterialLines("", "Mat = {"));
}

// A new palette has type OBJ_PALETTE, colour ID -1 and no materials.
TEST(Palette, NewPalette) {
  vemo_Palette p;
  EXPECT_EQ(p.getObjectType(), OBJ_PALETTE);
  EXPECT_EQ(p.getColorID(), -1);
  EXPECT_TRUE(p.getMaterials()->empty());
  p.setColorID(1234);
  EXPECT_EQ(p.getColorID(), 1234);
}

// A negative index is ignored. An index past the end pads with default materials, so index 3 on an
// empty palette gives size 4. An index inside the list replaces that entry without resizing. None
// of these report an error.
TEST(Palette, PlaceMaterialFillsGapWithDefaults) {
  ErrorCapture capture;
  vemo_Palette p;
  const vemo_Material m = distinctive();
  p.placeMaterial(m, -1);
  EXPECT_TRUE(p.getMaterials()->empty());
  p.placeMaterial(m, 3);
  ASSERT_EQ(p.getMaterials()->size(), 4u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ((*p.getMaterials())[i], vemo_Material());
  EXPECT_EQ((*p.getMaterials())[3], m);
  p.placeMaterial(vemo_Material(), 3);
  EXPECT_EQ((*p.getMaterials())[3], vemo_Material());
  p.placeMaterial(m, 1);
  EXPECT_EQ(p.getMaterials()->size(), 4u);
  EXPECT_EQ((*p.getMaterials())[1], m);
  p.appendMaterial(m);
  EXPECT_EQ(p.getMaterials()->size(), 5u);
  EXPECT_TRUE(noErrors(capture));
}

// setMaterialCount pads with defaults or truncates, keeps the surviving entries, and treats a
// negative count as zero.
TEST(Palette, SetMaterialCount) {
  vemo_Palette p;
  p.setMaterialCount(3);
  ASSERT_EQ(p.getMaterials()->size(), 3u);
  EXPECT_EQ((*p.getMaterials())[2], vemo_Material());
  (*p.getMaterials())[0] = distinctive();
  p.setMaterialCount(1);
  ASSERT_EQ(p.getMaterials()->size(), 1u);
  EXPECT_EQ((*p.getMaterials())[0], distinctive());
  p.setMaterialCount(-4);
  EXPECT_TRUE(p.getMaterials()->empty());
}

// The body is wrapped in MatAdmin and holds thisColorID, each material tagged PAL plus its index
// one level deeper, then a ColID block, empty here. With no materials, thisColorID is followed
// directly by ColID. The indent and name tag follow the same rules as for a material.
TEST(Palette, Print) {
  ErrorCapture capture;
  vemo_Palette p;
  p.appendMaterial(vemo_Material());
  p.appendMaterial(vemo_Material());
  p.Print(0, "");
  std::vector<std::string> expected = {"MatAdmin {", "\tthisColorID = -1;"};
  for (const char* tag : {"Mat[PAL0] = {", "Mat[PAL1] = {"})
    for (const std::string& line : defaultMaterialLines("\t", tag)) expected.push_back(line);
  expected.insert(expected.end(), {"\tColID = {", "\t}", "}"});
  EXPECT_EQ(messages(capture), expected);
  p.setColorID(0);
  p.setMaterialCount(0);
  p.Print(1, "t");
  EXPECT_EQ(messages(capture), (std::vector<std::string>{"\tMatAdmin[t] = {", "\t\tthisColorID = 0;",
                                                         "\t\tColID = {", "\t\t}", "\t}"}));
}

// The presets must already hold their table values before any init call. vemo_InitPresetMaterials
// must leave them as they were and report nothing, and a second call must restore a modified
// preset, bringing preset 05's shininess from 1 back to 33.
TEST(PresetMaterials, TableValuesFromTheStartAndAfterInit) {
  vemo_Material* all[] = {
      &PresetMaterial00, &PresetMaterial01, &PresetMaterial02, &PresetMaterial03, &PresetMaterial04,
      &PresetMaterial05, &PresetMaterial06, &PresetMaterial07, &PresetMaterial08, &PresetMaterial09,
      &PresetMaterial10, &PresetMaterial11, &PresetMaterial12, &PresetMaterial13, &PresetMaterial14,
      &PresetMaterial15, &PresetMaterial16, &PresetMaterial17, &PresetMaterial18, &PresetMaterial19,
      &PresetMaterial20, &PresetMaterial21, &PresetMaterial22, &PresetMaterial23, &PresetMaterial24,
      &PresetMaterial25, &PresetMaterial26, &PresetMaterial27, &PresetMaterial28, &PresetMaterial29,
      &PresetMaterial30, &PresetMaterial31, &PresetMaterial32, &PresetMaterial33, &PresetMaterial34,
      &PresetMaterial35, &PresetMaterial36, &PresetMaterial37, &PresetMaterial38, &PresetMaterial39};
  // No test of this program sets the presets before this point.
  std::vector<vemo_Material> before;
  // Copies taken before the init call let the loop below show the values were already in place,
  // not written by vemo_InitPresetMaterials.
  for (vemo_Material* m : all) before.push_back(*m);

  ErrorCapture capture;
  vemo_InitPresetMaterials();
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(before[i], *all[i]) << "preset " << i;
  // Keeps the comparison above from passing merely because both the snapshot and the presets are
  // default materials.
  EXPECT_NE(PresetMaterial13, vemo_Material());
  EXPECT_TRUE(noErrors(capture));
  for (vemo_Material* m : all) {
    EXPECT_FLOAT_EQ(m->getAlpha(), 1.0f);
    expectColor(m->getEmissionColor(), 0.0f, 0.0f, 0.0f, 1.0f);
  }
  expectColor(PresetMaterial00.getAmbientColor(), 0.1f, 0.2f, 0.2f, 1.0f);
  expectColor(PresetMaterial00.getDiffuseColor(), 0.0f, 0.5f, 0.5f, 1.0f);
  EXPECT_FLOAT_EQ(PresetMaterial00.getShininess(), 60.0f);
  expectColor(PresetMaterial11.getSpecularColor(), 1.0f, 0.46f, 0.46f, 1.0f);
  EXPECT_FLOAT_EQ(PresetMaterial11.getShininess(), 18.0f);
  // Preset 13 paints the viewer's joint spheres; only its diffuse colour differs.
  vemo_Material red;
  // The comparison is the tolerant material equality, so it also pins alpha, shininess and the
  // other colours of preset 13 to the defaults.
  red.setDiffuseColor(0.7, 0.0, 0.0);
  EXPECT_EQ(PresetMaterial13, red);
  expectColor(PresetMaterial35.getDiffuseColor(), 0.8f, 0.8f, 0.8f, 1.0f);
  expectColor(PresetMaterial35.getSpecularColor(), 0.1f, 0.1f, 0.1f, 1.0f);
  expectColor(PresetMaterial39.getAmbientColor(), 0.0f, 0.0f, 0.0f, 1.0f);
  expectColor(PresetMaterial39.getSpecularColor(), 0.0f, 0.0f, 0.0f, 1.0f);
  EXPECT_FLOAT_EQ(PresetMaterial39.getShininess(), 17.0f);

  PresetMaterial05.setShininess(1.0);
  vemo_InitPresetMaterials();
  EXPECT_FLOAT_EQ(PresetMaterial05.getShininess(), 33.0f);
}

// Numbers 0 to 39 return the address of the matching global preset itself, not a copy. -1 and 40,
// just outside that range, return nullptr and report "Preset Number Error." under
// vemo_PresetMaterials.
TEST(PresetMaterials, ByNumberAndRefusedOutsideTheForty) {
  ErrorCapture capture;
  EXPECT_EQ(vemo_getPresetMaterial(0), &PresetMaterial00);
  EXPECT_EQ(vemo_getPresetMaterial(13), &PresetMaterial13);
  EXPECT_EQ(vemo_getPresetMaterial(39), &PresetMaterial39);
  EXPECT_TRUE(noErrors(capture));
  for (int wrong : {-1, 40}) {
    EXPECT_EQ(vemo_getPresetMaterial(wrong), nullptr) << wrong;
    EXPECT_TRUE(onlyError(capture, "vemo_PresetMaterials", "getPresetMaterial", 1, "Preset Number Error.")) << wrong;
  }
}
