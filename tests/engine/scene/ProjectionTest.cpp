/*
 * Unit tests for the projection, light and fog scene objects. They check defaults and show which
 * setters reject input, which clamp it and which store it untouched. ErrorCapture collects the
 * error records the objects raise, and noErrors and onlyError assert on what it holds. Perspective
 * setters reject bad values and report them, Ortho, Frustum and Fog store whatever they get
 * without a record, and Light clamps silently.
 */
#include "engine/scene/Projection.h"

#include <cmath>

#include <gtest/gtest.h>

#include "engine/scene/Fog.h"
#include "engine/scene/Light.h"
#include "support/ErrorCapture.h"

TEST(Projection, ModesAndKinds) {
  vemo_ProjectBase base;
  EXPECT_EQ(base.getMode(), PROJECTION_NONE);
  EXPECT_EQ(base.getObjectType(), OBJ_PROJECTION);
  EXPECT_EQ(vemo_Perspective().getObjectType(), OBJ_PERSPECTIVE);
  EXPECT_EQ(vemo_Frustum().getObjectType(), OBJ_FRUSTUM);
  EXPECT_EQ(vemo_Ortho().getObjectType(), OBJ_ORTHO);
  EXPECT_EQ(vemo_Ortho().getMode(), PROJECTION_ORTHO);
  // Changing the mode of the base object also changes the object type it reports.
  base.setMode(PROJECTION_FRUSTUM);
  EXPECT_EQ(base.getObjectType(), OBJ_FRUSTUM);
  // An unknown mode such as 7 is stored as given, yet the object type stays at the OBJ_FRUSTUM set
  // by the previous call.
  base.setMode(7);
  EXPECT_EQ(base.getMode(), 7);
  EXPECT_EQ(base.getObjectType(), OBJ_FRUSTUM);
}

TEST(Projection, Defaults) {
  vemo_Perspective p;
  // Fovy is kept in radians: the 40 degree default reads back as 40·π/180, about 0.698.
  EXPECT_DOUBLE_EQ(p.getFovy(), 40.0 * M_PI / 180.0);
  EXPECT_EQ(p.getNear(), 1.0);
  EXPECT_EQ(p.getFar(), 6000.0);
  vemo_Frustum f;
  EXPECT_EQ(f.getLeft(), -10.0);
  EXPECT_EQ(f.getTop(), 10.0);
  EXPECT_EQ(f.getFar(), 6000.0);
  vemo_Ortho o;
  EXPECT_EQ(o.getBottom(), -500.0);
  EXPECT_EQ(o.getNear(), 0.0);
  EXPECT_EQ(o.getFar(), 10000.0);
}

TEST(Projection, PerspectiveValidation) {
  ErrorCapture capture;
  // Constructor arguments are fovy, near and far. setFovy(M_PI) succeeding shows π itself is an
  // allowed fovy, while 3.2, just above it, is rejected below.
  vemo_Perspective p(1.0, 2.0, 300.0);
  EXPECT_TRUE(p.setFovy(M_PI));
  EXPECT_TRUE(noErrors(capture));
  struct Case {
    bool (*apply)(vemo_Perspective&);
    const char* method;
    const char* message;
  } cases[] = {
      {[](vemo_Perspective& q) { return q.setFovy(3.2); }, "setFovy", "Fovy Angle Error."},
      {[](vemo_Perspective& q) { return q.setFovy(0.0); }, "setFovy", "Fovy Angle Error."},
      {[](vemo_Perspective& q) { return q.setFovy(std::nan("")); }, "setFovy", "Fovy Angle Error."},
      {[](vemo_Perspective& q) { return q.setNear(0.0); }, "setNear", "Near Plane Distance Error."},
      {[](vemo_Perspective& q) { return q.setFar(-5.0); }, "setFar", "Far Plane Distance Error."},
  };
  // Each rejected call must return false, raise one record naming the method, and leave fovy at π,
  // near at 2 and far at 300, so a rejection never changes state. NaN is rejected along with 0 and
  // 3.2.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.method);
    EXPECT_FALSE(k.apply(p));
    EXPECT_TRUE(onlyError(capture, "vemo_Perspective", k.method, 1, k.message));
    EXPECT_EQ(p.getFovy(), M_PI);
    EXPECT_EQ(p.getNear(), 2.0);
    EXPECT_EQ(p.getFar(), 300.0);
  }
}

// setAll validates each field on its own: bad fovy 0 and bad near -1 each give a record under the
// setter's name, in field order, and keep their defaults, while the valid far 100 is still applied
// and the call returns false.
TEST(Projection, SetAllReportsEachFieldOnItsOwn) {
  ErrorCapture capture;
  vemo_Perspective p;
  EXPECT_FALSE(p.setAll(0.0, -1.0, 100.0));
  std::vector<vemo_ErrorRecord> records = capture.take();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].methodName, "setFovy");
  EXPECT_EQ(records[1].methodName, "setNear");
  // 0.6981317007977318 is the 40 degree default fovy in radians, left untouched by the rejected
  // 0.0.
  EXPECT_DOUBLE_EQ(p.getFovy(), 0.6981317007977318);
  EXPECT_EQ(p.getNear(), 1.0);
  EXPECT_EQ(p.getFar(), 100.0);
}

// The constructor validates like the setters: fovy -1 and far 0 are rejected with one record each
// and keep their defaults, while near 0.5 is accepted.
TEST(Projection, BadConstructorArgumentsKeepDefaults) {
  ErrorCapture capture;
  vemo_Perspective p(-1.0, 0.5, 0.0);
  EXPECT_EQ(capture.take().size(), 2u);
  EXPECT_DOUBLE_EQ(p.getFovy(), 0.6981317007977318);
  EXPECT_EQ(p.getNear(), 0.5);
  EXPECT_EQ(p.getFar(), 6000.0);
  // Copy construction raises no new error records.
  vemo_Perspective copy(p);
  EXPECT_EQ(copy.getNear(), 0.5);
  EXPECT_TRUE(noErrors(capture));
}

// Ortho and Frustum take any bounds, including left equal to right, far below near and a negative
// near, with no error record.
TEST(Projection, ViewVolumesStoreAnything) {
  ErrorCapture capture;
  vemo_Ortho o(-320, 320, -240, 240, 0, 1000);
  // Argument order is left, right, bottom, top, near, far, as the getters below confirm.
  o.setAll(5, 5, 1, 1, 10, 2);
  o.setNear(-4);
  EXPECT_EQ(o.getLeft(), 5.0);
  EXPECT_EQ(o.getRight(), 5.0);
  EXPECT_EQ(o.getNear(), -4.0);
  EXPECT_EQ(o.getFar(), 2.0);
  vemo_Frustum f(1, 2, 3, 4, 5, 6);
  f.setRight(-9);
  EXPECT_EQ(f.getRight(), -9.0);
  EXPECT_EQ(f.getTop(), 4.0);
  EXPECT_TRUE(noErrors(capture));
}

// Attenuation has three coefficients with indices 0 to 2. An index outside that range, such as 3
// or -1, reads as 0.0 instead of failing.
TEST(Light, DefaultsAndClamping) {
  ErrorCapture capture;
  vemo_Light light(LIGHT_SPOT);
  EXPECT_EQ(light.getObjectType(), OBJ_LIGHT);
  EXPECT_EQ(light.getLightType(), LIGHT_SPOT);
  EXPECT_EQ(light.getAttenuation(0), 0.0);
  EXPECT_EQ(light.getAttenuation(2), 1.0);
  EXPECT_EQ(light.getAttenuation(3), 0.0);
  EXPECT_EQ(light.getAttenuation(-1), 0.0);
  EXPECT_EQ(light.getSpotExponent(), 0.0);
  EXPECT_DOUBLE_EQ(light.getSpotCutOff(), M_PI / 4.0);

  // Spot cutoff is clamped to [0, π/2]: 2.0 becomes π/2, -1 becomes 0 and 0.3 is kept.
  light.setSpotCutOff(2.0);
  EXPECT_DOUBLE_EQ(light.getSpotCutOff(), M_PI / 2.0);
  light.setSpotCutOff(-1.0);
  EXPECT_EQ(light.getSpotCutOff(), 0.0);
  light.setSpotCutOff(0.3);
  EXPECT_EQ(light.getSpotCutOff(), 0.3);
  // A negative coefficient clamps to zero, and the tiny 1e-9 also reads back as 0.0, while 0.5 is
  // kept.
  light.setAttenuation(-1.0, 0.5, 1e-9);
  EXPECT_EQ(light.getAttenuation(0), 0.0);
  EXPECT_EQ(light.getAttenuation(1), 0.5);
  EXPECT_EQ(light.getAttenuation(2), 0.0);
  // The spot exponent has a floor of zero, but 12 shows there is no matching upper clamp.
  light.setSpotExponent(-3.0);
  EXPECT_EQ(light.getSpotExponent(), 0.0);
  light.setSpotExponent(12.0);
  EXPECT_EQ(light.getSpotExponent(), 12.0);
  // The light type is stored without a range check, and none of the clamps above leaves an error
  // record.
  light.setLightType(9);
  EXPECT_EQ(light.getLightType(), 9);
  EXPECT_TRUE(noErrors(capture));
}

// Each light holds its own material palette. Copy construction gives the copy a separate array, so
// appending to one leaves the other's size unchanged.
TEST(Light, OwnsAndInstallsItsPalette) {
  vemo_Light light;
  EXPECT_EQ(light.getLightType(), LIGHT_PARALLEL);
  ASSERT_NE(light.getMaterials(), nullptr);
  light.appendMaterial(vemo_Material());
  EXPECT_EQ(light.getPaletteSize(), 1);
  vemo_Light copy(light);
  copy.appendMaterial(vemo_Material());
  EXPECT_EQ(light.getPaletteSize(), 1);
  EXPECT_EQ(copy.getPaletteSize(), 2);
  EXPECT_NE(copy.getMaterials(), light.getMaterials());
  // After assignment the sizes match, but the two arrays stay distinct.
  light = copy;
  EXPECT_EQ(light.getPaletteSize(), 2);
  EXPECT_NE(copy.getMaterials(), light.getMaterials());
}

// consumeFogChange reports a pending change once and then clears it. A new fog starts with the
// mark set.
TEST(Fog, DefaultsAndChangeMark) {
  vemo_Fog fog;
  EXPECT_EQ(fog.getFogFunction(), FOG_NONE);
  EXPECT_EQ(fog.getFogHint(), FOG_HINT_DONT_CARE);
  EXPECT_EQ(fog.getFogStart(), 1.0);
  EXPECT_EQ(fog.getFogEnd(), 5.0);
  EXPECT_EQ(fog.getFogDensity(), 0.35);
  EXPECT_EQ(fog.getFogColor(), vemo_Color(0.5, 0.5, 0.5));
  EXPECT_TRUE(fog.consumeFogChange());
  EXPECT_FALSE(fog.consumeFogChange());

  void (*setters[])(vemo_Fog&) = {
      [](vemo_Fog& f) { f.setFogFunction(FOG_LINEAR); },
      [](vemo_Fog& f) { f.setFogHint(FOG_HINT_NICEST); },
      [](vemo_Fog& f) { f.setFogDensity(2.0); },
      [](vemo_Fog& f) { f.setFogRange(3.0, 4.0); },
      [](vemo_Fog& f) { f.setFogColor(vemo_Color(0.1, 0.2, 0.3)); },
      [](vemo_Fog& f) { f.setFogColor(0.1f, 0.2f, 0.3f, 0.4f); },
      [](vemo_Fog& f) { f.setFogColor(0.1, 0.2, 0.3, 0.4); },
  };
  // Every setter, including all three setFogColor overloads, sets the mark again, and one consume
  // clears it.
  for (auto set : setters) {
    set(fog);
    EXPECT_TRUE(fog.consumeFogChange());
    EXPECT_FALSE(fog.consumeFogChange());
  }
  EXPECT_EQ(fog.getFogFunction(), FOG_LINEAR);
  EXPECT_EQ(fog.getFogHint(), FOG_HINT_NICEST);
  EXPECT_EQ(fog.getFogDensity(), 2.0);
  EXPECT_EQ(fog.getFogStart(), 3.0);
  EXPECT_EQ(fog.getFogEnd(), 4.0);
  // Alpha comes from the fourth argument of the last color setter, the double overload.
  EXPECT_FLOAT_EQ(fog.getFogColor().getAlpha(), 0.4f);
}

// Fog does no range checking: color components outside [0, 1], a negative density and a start past
// the end are all stored as given, with no record.
TEST(Fog, ValuesAreStoredUncheckedAndUnreported) {
  ErrorCapture capture;
  vemo_Fog fog;
  fog.setFogColor(2.0, -1.0, 0.5, 3.0);
  fog.setFogDensity(-7.0);
  fog.setFogRange(10.0, 1.0);
  EXPECT_FLOAT_EQ(fog.getFogColor().getRed(), 2.0f);
  EXPECT_FLOAT_EQ(fog.getFogColor().getGreen(), -1.0f);
  EXPECT_EQ(fog.getFogDensity(), -7.0);
  EXPECT_TRUE(noErrors(capture));
}
