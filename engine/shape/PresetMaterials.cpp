/*
 * Defines the forty preset material globals and a table of their values, one row per material in
 * number order. vemo_InitPresetMaterials walks that table: it resets each material with init(),
 * always sets the diffuse colour, and sets ambient, specular and shininess only where the row asks
 * for them. vemo_getPresetMaterial turns a number into a pointer to the matching global, using the
 * table's size as the bound. A namespace-scope constant at the end of the file runs the
 * initialisation once during static initialisation, and any later call rewrites the same table
 * values.
 */
#include "engine/shape/PresetMaterials.h"

#include "engine/diag/ErrorQueue.h"

// Each global's row in PRESETS sits at the index given by its number suffix, which is what lets
// vemo_getPresetMaterial index the table directly.
vemo_Material PresetMaterial00;
vemo_Material PresetMaterial01;
vemo_Material PresetMaterial02;
vemo_Material PresetMaterial03;
vemo_Material PresetMaterial04;
vemo_Material PresetMaterial05;
vemo_Material PresetMaterial06;
vemo_Material PresetMaterial07;
vemo_Material PresetMaterial08;
vemo_Material PresetMaterial09;
vemo_Material PresetMaterial10;
vemo_Material PresetMaterial11;
vemo_Material PresetMaterial12;
vemo_Material PresetMaterial13;
vemo_Material PresetMaterial14;
vemo_Material PresetMaterial15;
vemo_Material PresetMaterial16;
vemo_Material PresetMaterial17;
vemo_Material PresetMaterial18;
vemo_Material PresetMaterial19;
vemo_Material PresetMaterial20;
vemo_Material PresetMaterial21;
vemo_Material PresetMaterial22;
vemo_Material PresetMaterial23;
vemo_Material PresetMaterial24;
vemo_Material PresetMaterial25;
vemo_Material PresetMaterial26;
vemo_Material PresetMaterial27;
vemo_Material PresetMaterial28;
vemo_Material PresetMaterial29;
vemo_Material PresetMaterial30;
vemo_Material PresetMaterial31;
vemo_Material PresetMaterial32;
vemo_Material PresetMaterial33;
vemo_Material PresetMaterial34;
vemo_Material PresetMaterial35;
vemo_Material PresetMaterial36;
vemo_Material PresetMaterial37;
vemo_Material PresetMaterial38;
vemo_Material PresetMaterial39;

namespace {
// One table row: the global to fill and its values, where each flag decides whether the triple
// after it is applied or the field is left as init() set it.
struct PresetValues {
  vemo_Material* material;
  bool hasAmbient;
  double ambient[3];
  double diffuse[3];
  bool hasSpecular;
  double specular[3];
  double shininess;  // below 0: keep the default
};

// Each macro fills two fields, a flag and a triple, so a row reads in struct order; KEEP's zero
// triple is never read because its false flag skips the setter.
#define KEEP false, {0.0, 0.0, 0.0}
#define SET(r, g, b) true, {r, g, b}

// clang-format off
const PresetValues PRESETS[] = {
    {&PresetMaterial00, SET(0.1, 0.2, 0.2), {0.0, 0.5, 0.5}, SET(0.2, 0.2, 0.2), 60.0},
    {&PresetMaterial01, SET(0.2, 0.2, 0.2), {0.4, 0.4, 0.4}, SET(0.01, 0.01, 0.01), 10.0},
    {&PresetMaterial02, SET(0.1, 0.07, 0.07), {0.44, 0.17, 0.1}, SET(0.6, 0.39, 0.1), 16.0},
    {&PresetMaterial03, SET(0.04, 0.11, 0.07), {0.09, 0.39, 0.18}, SET(0.08, 0.67, 0.1), 14.0},
    {&PresetMaterial04, SET(0.01, 0.03, 0.21), {0.07, 0.12, 0.49}, SET(0.53, 0.52, 0.91), 11.0},
    {&PresetMaterial05, SET(0.36, 0.28, 0.18), {0.56, 0.52, 0.29}, SET(0.72, 0.45, 0.4), 33.0},
    {&PresetMaterial06, SET(0.15, 0.28, 0.23), {0.23, 0.47, 0.19}, SET(0.37, 0.68, 0.28), 20.0},
    {&PresetMaterial07, SET(0.32, 0.29, 0.18), {0.64, 0.61, 0.5}, SET(0.4, 0.29, 0.17), 15.0},
    {&PresetMaterial08, SET(0.21, 0.09, 0.23), {0.64, 0.54, 0.6}, SET(0.4, 0.26, 0.37), 15.0},
    {&PresetMaterial09, SET(0.01, 0.22, 0.4), {0.2, 0.66, 0.92}, SET(0.47, 0.74, 0.74), -1.0},
    {&PresetMaterial10, SET(0.18, 0.14, 0.0), {0.84, 0.86, 0.07}, SET(0.92, 0.82, 0.49), -1.0},
    {&PresetMaterial11, SET(0.14, 0.0, 0.0), {0.62, 0.0, 0.0}, SET(1.0, 0.46, 0.46), 18.0},
    {&PresetMaterial12, SET(0.0, 0.1, 0.0), {0.0, 0.7, 0.0}, SET(0.47, 0.98, 0.49), -1.0},
    {&PresetMaterial13, KEEP, {0.7, 0.0, 0.0}, KEEP, -1.0},
    {&PresetMaterial14, SET(0.6, 0.2, 0.3), {0.9, 0.55, 0.55}, KEEP, -1.0},
    {&PresetMaterial15, SET(0.2, 0.0, 0.0), {0.4, 0.0, 0.0}, KEEP, -1.0},
    {&PresetMaterial16, KEEP, {0.8, 0.3, 0.0}, SET(0.2, 0.2, 0.2), -1.0},
    {&PresetMaterial17, KEEP, {0.8, 0.6, 0.4}, KEEP, -1.0},
    {&PresetMaterial18, SET(0.2, 0.1, 0.0), {0.35, 0.15, 0.0}, KEEP, -1.0},
    {&PresetMaterial19, KEEP, {0.8, 0.6, 0.0}, KEEP, -1.0},
    {&PresetMaterial20, KEEP, {0.8, 0.7, 0.6}, KEEP, -1.0},
    {&PresetMaterial21, KEEP, {0.4, 0.3, 0.0}, KEEP, -1.0},
    {&PresetMaterial22, KEEP, {0.0, 0.5, 0.0}, KEEP, -1.0},
    {&PresetMaterial23, KEEP, {0.5, 0.7, 0.3}, KEEP, -1.0},
    {&PresetMaterial24, KEEP, {0.0, 0.6, 0.6}, KEEP, -1.0},
    {&PresetMaterial25, KEEP, {0.5, 0.7, 0.7}, KEEP, -1.0},
    {&PresetMaterial26, KEEP, {0.0, 0.0, 0.7}, KEEP, -1.0},
    {&PresetMaterial27, KEEP, {0.4, 0.4, 0.9}, KEEP, -1.0},
    {&PresetMaterial28, SET(0.1, 0.4, 0.1), {0.0, 0.2, 0.0}, KEEP, -1.0},
    {&PresetMaterial29, SET(0.1, 0.1, 0.4), {0.0, 0.0, 0.25}, KEEP, -1.0},
    {&PresetMaterial30, SET(0.3, 0.1, 0.3), {0.3, 0.0, 0.3}, KEEP, -1.0},
    {&PresetMaterial31, KEEP, {0.4, 0.0, 0.8}, KEEP, -1.0},
    {&PresetMaterial32, KEEP, {0.7, 0.0, 0.7}, KEEP, -1.0},
    {&PresetMaterial33, KEEP, {0.5, 0.4, 0.9}, KEEP, -1.0},
    {&PresetMaterial34, SET(0.5, 0.3, 0.4), {0.9, 0.5, 0.7}, KEEP, -1.0},
    {&PresetMaterial35, KEEP, {0.8, 0.8, 0.8}, SET(0.1, 0.1, 0.1), -1.0},
    {&PresetMaterial36, KEEP, {0.6, 0.6, 0.6}, SET(0.1, 0.1, 0.1), -1.0},
    {&PresetMaterial37, KEEP, {0.2, 0.2, 0.2}, SET(0.1, 0.1, 0.1), -1.0},
    {&PresetMaterial38, KEEP, {0.04, 0.04, 0.04}, KEEP, -1.0},
    {&PresetMaterial39, SET(0.0, 0.0, 0.0), {0.0, 0.0, 0.0}, SET(0.0, 0.0, 0.0), -1.0},
};
// clang-format on

#undef KEEP
#undef SET
}  // namespace

// Row 13 is a worked case: KEEP, {0.7, 0.0, 0.0}, KEEP, -1.0 leads only to init() followed by
// setDiffuseColor(0.7, 0.0, 0.0), with everything else left as init() gives it.
void vemo_InitPresetMaterials() {
  for (const PresetValues& p : PRESETS) {
    // init() comes before the setters so that a field the row keeps returns to init's value and
    // not to whatever a program last wrote there; a setter placed before it would be overwritten.
    p.material->init();
    if (p.hasAmbient) p.material->setAmbientColor(p.ambient[0], p.ambient[1], p.ambient[2]);
    p.material->setDiffuseColor(p.diffuse[0], p.diffuse[1], p.diffuse[2]);
    if (p.hasSpecular) p.material->setSpecularColor(p.specular[0], p.specular[1], p.specular[2]);
    // Rows holding -1.0 skip this, while 0.0 would still be applied because the test is >= 0.0.
    if (p.shininess >= 0.0) p.material->setShininess(p.shininess);
  }
}

// Returns the shared global itself, so changes made through the pointer persist until
// vemo_InitPresetMaterials runs again.
vemo_Material* vemo_getPresetMaterial(int number) {
  // Computed from the array at compile time: 40 rows give the valid range 0 to 39.
  constexpr int COUNT = static_cast<int>(sizeof PRESETS / sizeof PRESETS[0]);
  if (number < 0 || number >= COUNT) {
    // Both -1 and 40 land here and report through the error queue with code 1 before returning
    // null.
    reportError("vemo_PresetMaterials", "getPresetMaterial", 1, "Preset Number Error.");
    return nullptr;
  }
  return PRESETS[number].material;
}

namespace {
// The presets are defined above in this file, so they are constructed before
// this runs: a program that uses one before any window exists sees its colour.
const bool presetsSet = (vemo_InitPresetMaterials(), true);
}  // namespace
