/*
 * Keeps a material's four colours tied to one alpha: every colour store writes the material's
 * alpha, and setAlpha rewrites it into all four. Alpha or shininess out of range gets an error
 * report and false, and the stored value is left unchanged. Assignment copies the six material
 * values, and equality compares them with a tolerance.
 */
#include "engine/shape/Material.h"

#include <cmath>

#include "engine/ChangeCount.h"
#include "engine/diag/ErrorQueue.h"

namespace {
// The bounds are float values widened to double, so alpha in about [-0.0001, 1.0001] and shininess
// in about [-0.0001, 128.0001] pass, give or take float rounding.
const double ALPHA_LOW = static_cast<double>(-0.0001f);
const double ALPHA_HIGH = static_cast<double>(1.0001f);
const double SHININESS_LOW = static_cast<double>(-0.0001f);
const double SHININESS_HIGH = static_cast<double>(128.0001f);
const double MATERIAL_EQUAL = 0.0001;

void printColor(const std::string& prefix, const char* name, const vemo_Color& c) {
  reportMessageF("%s\t%s = (%g, %g, %g, %g);", prefix.c_str(), name, c.col[0], c.col[1], c.col[2],
                 c.col[3]);
}
}  // namespace

vemo_Material::vemo_Material() : vemo_BaseObject(OBJ_MATERIAL), alpha_(1.0f), shini_(17.0f) {
  init();
}

// Delegates to the default constructor for the base object, then copies only the six material
// fields.
vemo_Material::vemo_Material(const vemo_Material& other) : vemo_Material() { *this = other; }

vemo_Material::~vemo_Material() = default;

vemo_Material& vemo_Material::operator=(const vemo_Material& other) {
  alpha_ = other.alpha_;
  amb_ = other.amb_;
  diff_ = other.diff_;
  emis_ = other.emis_;
  spec_ = other.spec_;
  shini_ = other.shini_;
  return *this;
}

void vemo_Material::init() {
  setAlpha(1.0);
  amb_.init(0.3, 0.3, 0.3, 1.0);
  diff_.init(0.0, 0.0, 0.0, 1.0);
  emis_.init(0.0, 0.0, 0.0, 1.0);
  spec_.init(0.2, 0.2, 0.2, 1.0);
  setShininess(17.0);
}

bool vemo_Material::setAlpha(double a) {
  // Written as a negated range test so that a NaN alpha is rejected as well.
  if (!(a >= ALPHA_LOW && a <= ALPHA_HIGH)) {
    reportError("vemo_Material", "setAlpha", 1, "Alpha Value Error.");
    return false;
  }
  alpha_ = static_cast<float>(a);
  // Each colour keeps its red, green and blue and takes the new alpha.
  for (vemo_Color* c : {&amb_, &diff_, &emis_, &spec_}) c->init(c->col[0], c->col[1], c->col[2], alpha_);
  return true;
}

bool vemo_Material::setAmbientAndDiffuse(const vemo_Color& c) {
  // Ambient is stored first; if diffuse is then rejected, ambient stays changed.
  return storeColor(amb_, c) && storeColor(diff_, c);
}

bool vemo_Material::setAmbientAndDiffuse(float r, float g, float b) {
  return setAmbientAndDiffuse(double(r), double(g), double(b));
}

bool vemo_Material::setAmbientAndDiffuse(double r, double g, double b) {
  return storeRgb(amb_, r, g, b) && storeRgb(diff_, r, g, b);
}

bool vemo_Material::setShininess(double s) {
  if (!(s >= SHININESS_LOW && s <= SHININESS_HIGH)) {
    reportError("vemo_Material", "setShininess", 1, "Shininess Value Error.");
    return false;
  }
  shini_ = static_cast<float>(s);
  vemo_noteChange();
  return true;
}

void vemo_Material::Print(int tabCount, const std::string& tag) const {
  // A negative tab count gives no indent.
  const std::string p(tabCount > 0 ? static_cast<size_t>(tabCount) : 0u, '\t');
  if (tag.empty())
    reportMessage(p + "Mat = {");
  else
    reportMessage(p + "Mat[" + tag + "] = {");
  reportMessageF("%s\talpha = %g;", p.c_str(), alpha_);
  printColor(p, "amb", amb_);
  printColor(p, "diff", diff_);
  printColor(p, "spec", spec_);
  printColor(p, "emis", emis_);
  reportMessageF("%s\tshini = %g;", p.c_str(), shini_);
  reportMessage(p + "}");
}

// The caller's colour is stored first (validated), then its red, green and
// blue again with the material's alpha, so the invariant on alpha holds. A
// rejected colour stops at the first store: one report, nothing changed.
bool vemo_Material::storeColor(vemo_Color& target, const vemo_Color& c) {
  if (!target.init(c.col[0], c.col[1], c.col[2], c.col[3])) return false;
  return target.init(c.col[0], c.col[1], c.col[2], alpha_);
}

bool vemo_Material::storeRgb(vemo_Color& target, double r, double g, double b) {
  // The colour takes the material's current alpha along with the given red, green and blue.
  return target.init(r, g, b, double(alpha_));
}

bool operator==(const vemo_Material& a, const vemo_Material& b) {
  // Alpha 0.5 and 0.50005 count as equal; 0.5 and 0.5002 do not.
  return std::fabs(double(a.getAlpha()) - double(b.getAlpha())) < MATERIAL_EQUAL &&
         std::fabs(double(a.getShininess()) - double(b.getShininess())) < MATERIAL_EQUAL &&
         *a.getAmbientColor() == *b.getAmbientColor() &&
         *a.getDiffuseColor() == *b.getDiffuseColor() &&
         *a.getEmissionColor() == *b.getEmissionColor() &&
         *a.getSpecularColor() == *b.getSpecularColor();
}

bool operator!=(const vemo_Material& a, const vemo_Material& b) { return !(a == b); }
