/*
 * Declares the preset globals defined next to their value table, the function that rewrites them
 * from that table, and the lookup by number. The globals are ordinary mutable objects, so any code
 * that includes this header can change them directly or through a returned pointer.
 */
#pragma once
// The forty preset materials (their colours: docs/materials.md). They hold
// their own values from the program's start; vemo_InitPresetMaterials puts
// them back after a program changed them.
#include "engine/shape/Material.h"

// The number in each name is also its index, so vemo_getPresetMaterial(7) returns
// &PresetMaterial07.
extern vemo_Material PresetMaterial00;
extern vemo_Material PresetMaterial01;
extern vemo_Material PresetMaterial02;
extern vemo_Material PresetMaterial03;
extern vemo_Material PresetMaterial04;
extern vemo_Material PresetMaterial05;
extern vemo_Material PresetMaterial06;
extern vemo_Material PresetMaterial07;
extern vemo_Material PresetMaterial08;
extern vemo_Material PresetMaterial09;
extern vemo_Material PresetMaterial10;
extern vemo_Material PresetMaterial11;
extern vemo_Material PresetMaterial12;
extern vemo_Material PresetMaterial13;
extern vemo_Material PresetMaterial14;
extern vemo_Material PresetMaterial15;
extern vemo_Material PresetMaterial16;
extern vemo_Material PresetMaterial17;
extern vemo_Material PresetMaterial18;
extern vemo_Material PresetMaterial19;
extern vemo_Material PresetMaterial20;
extern vemo_Material PresetMaterial21;
extern vemo_Material PresetMaterial22;
extern vemo_Material PresetMaterial23;
extern vemo_Material PresetMaterial24;
extern vemo_Material PresetMaterial25;
extern vemo_Material PresetMaterial26;
extern vemo_Material PresetMaterial27;
extern vemo_Material PresetMaterial28;
extern vemo_Material PresetMaterial29;
extern vemo_Material PresetMaterial30;
extern vemo_Material PresetMaterial31;
extern vemo_Material PresetMaterial32;
extern vemo_Material PresetMaterial33;
extern vemo_Material PresetMaterial34;
extern vemo_Material PresetMaterial35;
extern vemo_Material PresetMaterial36;
extern vemo_Material PresetMaterial37;
extern vemo_Material PresetMaterial38;
extern vemo_Material PresetMaterial39;

// Each call runs init() on every preset and then reapplies its table values, so it can be called
// at any time and as often as needed.
void vemo_InitPresetMaterials();
// PresetMaterial00 ... 39 by number; null (and a report) outside 0 ... 39.
vemo_Material* vemo_getPresetMaterial(int number);
