/*
 * Checks vemo_Color's value rules: grey 0.2 with alpha 1 by default, alpha 1 from the three-value
 * constructors, and red first and alpha fourth in col. Values a hair outside 0 to 1 are kept
 * unclamped. Larger ones and NaN are refused, reported through ErrorCapture, and leave every
 * component as it was. The HSV setter takes a hue in radians and keeps alpha, and equality allows
 * a small tolerance on all four components.
 */
#include "engine/shape/Color.h"

#include <cmath>

#include <gtest/gtest.h>

#include "support/ErrorCapture.h"

namespace {
// EXPECT_FLOAT_EQ allows only a few units of float rounding, so the double arguments must convert
// to these floats.
void expectColor(const vemo_Color& c, float r, float g, float b, float a) {
  EXPECT_FLOAT_EQ(c.getRed(), r);
  EXPECT_FLOAT_EQ(c.getGreen(), g);
  EXPECT_FLOAT_EQ(c.getBlue(), b);
  EXPECT_FLOAT_EQ(c.getAlpha(), a);
}
}  // namespace

TEST(Color, DefaultsAndConstructors) {
  ErrorCapture capture;
  vemo_Color plain;
  EXPECT_EQ(plain.getObjectType(), OBJ_COLOR);
  expectColor(plain, 0.2f, 0.2f, 0.2f, 1.0f);
  expectColor(vemo_Color(0.1f, 0.5f, 0.9f), 0.1f, 0.5f, 0.9f, 1.0f);
  expectColor(vemo_Color(0.1, 0.5, 0.9), 0.1f, 0.5f, 0.9f, 1.0f);
  vemo_Color copy(vemo_Color(0.3, 0.4, 0.5));
  expectColor(copy, 0.3f, 0.4f, 0.5f, 1.0f);
  EXPECT_TRUE(noErrors(capture));
}

TEST(Color, ColourArrayIsContiguousInRgbaOrder) {
  vemo_Color c;
  ASSERT_TRUE(c.init(0.1f, 0.2f, 0.3f, 0.4f));
  const float* p = c.col;
  EXPECT_FLOAT_EQ(p[0], 0.1f);
  EXPECT_FLOAT_EQ(p[3], 0.4f);
}

TEST(Color, ToleranceAroundRangeIsKeptNotClamped) {
  ErrorCapture capture;
  vemo_Color c;
  // 1.00005 is kept while 1.0002 in the rejection table is refused, so the accepted margin lies
  // between 5e-5 and 2e-4 past the range.
  EXPECT_TRUE(c.init(1.00005, 0.0, 0.0, 1.0));
  EXPECT_FLOAT_EQ(c.getRed(), 1.00005f);
  EXPECT_TRUE(c.init(-0.00005f, 0.0f, 0.0f, 1.0f));
  EXPECT_FLOAT_EQ(c.getRed(), -0.00005f);
  EXPECT_TRUE(noErrors(capture));
}

struct BadStore {
  const char* name;
  bool (*apply)(vemo_Color&);
};

TEST(Color, RejectedStoreReportsAndChangesNothing) {
  const BadStore cases[] = {
      {"init red high", [](vemo_Color& c) { return c.init(1.0002, 0.0, 0.0, 1.0); }},
      {"init alpha low float", [](vemo_Color& c) { return c.init(0.0f, 0.0f, 0.0f, -0.001f); }},
      {"set blue high", [](vemo_Color& c) { return c.set(0.0, 0.0, 2.0, 1.0); }},
      {"setGreen negative", [](vemo_Color& c) { return c.setGreen(-0.5); }},
      {"setRed float", [](vemo_Color& c) { return c.setRed(1.5f); }},
      {"setBlue", [](vemo_Color& c) { return c.setBlue(7.0); }},
      {"setAlpha", [](vemo_Color& c) { return c.setAlpha(-1.0f); }},
      {"NaN", [](vemo_Color& c) { return c.init(0.0, std::nan(""), 0.0, 1.0); }},
      {"assign from bad", [](vemo_Color& c) {
         vemo_Color bad;
         bad.col[0] = 3.0f;
         c = bad;
         return false;
       }},
  };
  for (const BadStore& bad : cases) {
    SCOPED_TRACE(bad.name);
    ErrorCapture capture;
    vemo_Color c;
    ASSERT_TRUE(c.init(0.1, 0.2, 0.3, 0.4));
    EXPECT_FALSE(bad.apply(c));
    // Every refused store, whichever setter or the assignment made it, is reported under
    // vemo_Color and init.
    EXPECT_TRUE(onlyError(capture, "vemo_Color", "init", 1, "Color Value Error,"));
    expectColor(c, 0.1f, 0.2f, 0.3f, 0.4f);
  }
}

TEST(Color, ConstructorWithBadValueReportsAndKeepsDefault) {
  ErrorCapture capture;
  // Green 1.5 refuses the whole triple: red and blue are not taken either, so the default grey
  // stays.
  vemo_Color c(0.5, 1.5, 0.5);
  EXPECT_TRUE(onlyError(capture, "vemo_Color", "init", 1, "Color Value Error,"));
  expectColor(c, 0.2f, 0.2f, 0.2f, 1.0f);
}

TEST(Color, SingleComponentSettersKeepTheOthers) {
  vemo_Color c;
  ASSERT_TRUE(c.init(0.1f, 0.2f, 0.3f, 0.4f));
  EXPECT_TRUE(c.setRed(0.9));
  EXPECT_TRUE(c.setGreen(0.8f));
  EXPECT_TRUE(c.setBlue(0.7));
  EXPECT_TRUE(c.setAlpha(0.6f));
  expectColor(c, 0.9f, 0.8f, 0.7f, 0.6f);
}

TEST(Color, HsvConversion) {
  // One turn is 2π: π/6 lies halfway through the red-to-yellow sixth, giving (1, 0.5, 0); -π/3
  // wraps to 5π/3, magenta; 10π is five whole turns back to red, scaled by value 0.5.
  struct Case {
    double h, s, v;
    float r, g, b;
  } cases[] = {
      {0.0, 1.0, 1.0, 1.0f, 0.0f, 0.0f},
      {2.0 * M_PI / 3.0 + 1e-9, 1.0, 1.0, 0.0f, 1.0f, 0.0f},
      {4.0 * M_PI / 3.0 + 1e-9, 1.0, 1.0, 0.0f, 0.0f, 1.0f},
      {M_PI / 3.0 + 1e-9, 1.0, 1.0, 1.0f, 1.0f, 0.0f},
      {-M_PI / 3.0, 1.0, 1.0, 1.0f, 0.0f, 1.0f},   // negative hue wraps
      {2.0 * M_PI * 5.0, 1.0, 0.5, 0.5f, 0.0f, 0.0f},  // several turns
      {M_PI / 6.0, 1.0, 1.0, 1.0f, 0.5f, 0.0f},
      {3.7, 0.0, 0.4, 0.4f, 0.4f, 0.4f},           // no saturation: grey
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.h);
    vemo_Color c;
    // Alpha is set first and checked after, showing setFromHSV writes only red, green and blue.
    ASSERT_TRUE(c.setAlpha(0.25f));
    c.setFromHSV(k.h, k.s, k.v);
    EXPECT_NEAR(c.getRed(), k.r, 1e-6);
    EXPECT_NEAR(c.getGreen(), k.g, 1e-6);
    EXPECT_NEAR(c.getBlue(), k.b, 1e-6);
    EXPECT_FLOAT_EQ(c.getAlpha(), 0.25f);
  }
}

TEST(Color, HsvWithNonFiniteHueChangesNothing) {
  vemo_Color c;
  c.setFromHSV(std::nan(""), 1.0, 1.0);
  c.setFromHSV(INFINITY, 1.0, 1.0);
  expectColor(c, 0.2f, 0.2f, 0.2f, 1.0f);
}

TEST(Color, EqualityTolerance) {
  // b differs in red by 5e-5, within the tolerance, and c in blue by 1e-3, outside it; lowering
  // b's alpha by 1e-3 then makes a and b unequal, so alpha is compared too.
  vemo_Color a(0.5, 0.5, 0.5);
  vemo_Color b(0.50005, 0.5, 0.5);
  vemo_Color c(0.5, 0.5, 0.501);
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a != b);
  EXPECT_FALSE(a == c);
  ASSERT_TRUE(b.setAlpha(0.999));
  EXPECT_FALSE(a == b);
}
