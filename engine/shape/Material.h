#pragma once
// The lighting material of a surface: ambient, diffuse, emission and specular
// colours, one opacity shared by all four, and a shininess. Reports
// "Alpha Value Error." and "Shininess Value Error." for values out of range.
#include <string>

#include "engine/BaseObject.h"
#include "engine/shape/Color.h"

class vemo_Material : public vemo_BaseObject {
public:
  vemo_Material();
  vemo_Material(const vemo_Material& other);
  ~vemo_Material() override;

  vemo_Material& operator=(const vemo_Material& other);

  // Restores the default material.
  void init();

  bool setAlpha(float a) { return setAlpha(double(a)); }
  bool setAlpha(double a);

  // The colour setters store red, green and blue with the material's alpha.
  bool setAmbientColor(const vemo_Color& c) { return storeColor(amb_, c); }
  bool setAmbientColor(float r, float g, float b) { return storeRgb(amb_, r, g, b); }
  bool setAmbientColor(double r, double g, double b) { return storeRgb(amb_, r, g, b); }
  bool setDiffuseColor(const vemo_Color& c) { return storeColor(diff_, c); }
  bool setDiffuseColor(float r, float g, float b) { return storeRgb(diff_, r, g, b); }
  bool setDiffuseColor(double r, double g, double b) { return storeRgb(diff_, r, g, b); }
  bool setEmissionColor(const vemo_Color& c) { return storeColor(emis_, c); }
  bool setEmissionColor(float r, float g, float b) { return storeRgb(emis_, r, g, b); }
  bool setEmissionColor(double r, double g, double b) { return storeRgb(emis_, r, g, b); }
  bool setSpecularColor(const vemo_Color& c) { return storeColor(spec_, c); }
  bool setSpecularColor(float r, float g, float b) { return storeRgb(spec_, r, g, b); }
  bool setSpecularColor(double r, double g, double b) { return storeRgb(spec_, r, g, b); }
  bool setAmbientAndDiffuse(const vemo_Color& c);
  bool setAmbientAndDiffuse(float r, float g, float b);
  bool setAmbientAndDiffuse(double r, double g, double b);

  bool setShininess(float s) { return setShininess(double(s)); }
  bool setShininess(double s);

  float getAlpha() const { return alpha_; }
  float getShininess() const { return shini_; }
  vemo_Color* getAmbientColor() { return &amb_; }
  vemo_Color* getDiffuseColor() { return &diff_; }
  vemo_Color* getEmissionColor() { return &emis_; }
  vemo_Color* getSpecularColor() { return &spec_; }
  const vemo_Color* getAmbientColor() const { return &amb_; }
  const vemo_Color* getDiffuseColor() const { return &diff_; }
  const vemo_Color* getEmissionColor() const { return &emis_; }
  const vemo_Color* getSpecularColor() const { return &spec_; }

  // Writes the material as text lines to the engine's message output.
  void Print(int tabCount = 0, const std::string& tag = std::string()) const;

private:
  bool storeColor(vemo_Color& target, const vemo_Color& c);
  bool storeRgb(vemo_Color& target, double r, double g, double b);

  float alpha_;
  vemo_Color amb_;
  vemo_Color diff_;
  vemo_Color emis_;
  vemo_Color spec_;
  float shini_;
};

// alpha and shininess within 0.0001, the four colours equal as colours.
bool operator==(const vemo_Material& a, const vemo_Material& b);
bool operator!=(const vemo_Material& a, const vemo_Material& b);
