#pragma once
// A non-owning reference to a shape that becomes null when the shape is
// destroyed, so a holder never keeps a dangling shape pointer.
class vemo_Shape;

class vemo_ShapeRef {
public:
  vemo_ShapeRef() = default;
  ~vemo_ShapeRef() { reset(nullptr); }
  vemo_ShapeRef(const vemo_ShapeRef&) = delete;
  vemo_ShapeRef& operator=(const vemo_ShapeRef&) = delete;

  void reset(vemo_Shape* shape);
  vemo_Shape* get() const { return shape_; }

private:
  friend class vemo_Shape;

  vemo_Shape* shape_ = nullptr;
};
