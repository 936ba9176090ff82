#pragma once
// Compact single-precision position for shapes that store many of them.
class vemo_Vector;

struct vemo_FVector {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  vemo_FVector() = default;
  vemo_FVector(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  // Each component is rounded to the nearest float.
  explicit vemo_FVector(const vemo_Vector& v);
  vemo_FVector& operator=(const vemo_Vector& v);
};
