// Matrix products and placement rebuilds against the same work done with Eigen.
#include <Eigen/Dense>
#include <Eigen/Geometry>
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "engine/math/GeneralMatrix.h"
#include "engine/scene/MatrixAdmin.h"

namespace {

// Must be a power of two, because indices wrap with & (COUNT − 1); here the mask is 63.
constexpr int COUNT = 64;  // inputs cycled through, so nothing folds to a constant
using Mat4 = Eigen::Matrix<double, 4, 4, Eigen::RowMajor>;

// Holds every vemo value alongside an Eigen copy of the same numbers, so both sides compute on
// identical data.
struct Inputs {
  std::vector<vemo_OrthoMatrix> matrices;
  std::vector<Mat4> eigenMatrices;
  std::vector<vemo_HVector> vectors;
  std::vector<Eigen::Vector4d> eigenVectors;
  std::vector<vemo_Angle> angles;
  std::vector<vemo_Vector> positions;

  Inputs() {
    // A fixed seed gives the same inputs on every run.
    std::mt19937 engine(1);
    std::uniform_real_distribution<double> value(-2.0, 2.0);
    for (int i = 0; i < COUNT; ++i) {
      vemo_OrthoMatrix m;
      // Fills all entries of m.m. The Map below reads them in row-major order, which is why Mat4
      // is declared RowMajor.
      for (double& e : m.m) e = value(engine);
      matrices.push_back(m);
      eigenMatrices.push_back(Eigen::Map<const Mat4>(m.m));
      // w = 1.0 makes each vector a point.
      vemo_HVector v(value(engine), value(engine), value(engine), 1.0);
      vectors.push_back(v);
      eigenVectors.emplace_back(v.x, v.y, v.z, v.w);
      angles.emplace_back(value(engine), value(engine), value(engine));
      positions.emplace_back(value(engine), value(engine), value(engine));
    }
  }
};

// Built on first use, before any timed loop of the benchmark that first asks for it.
const Inputs& inputs() {
  static Inputs theInputs;
  return theInputs;
}

void BM_MatrixTimesMatrix_Vemo(benchmark::State& state) {
  const Inputs& in = inputs();
  vemo_OrthoMatrix acc;
  int i = 0;
  for (auto _ : state) {
    // Multiplies neighbouring entries with wrap-around, so i = 63 pairs entry 63 with entry 0.
    acc = in.matrices[i] * in.matrices[(i + 1) & (COUNT - 1)];
    benchmark::DoNotOptimize(acc);
    i = (i + 1) & (COUNT - 1);
  }
  // One product per iteration, so items per second reads as products per second.
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MatrixTimesMatrix_Vemo);

void BM_MatrixTimesMatrix_Eigen(benchmark::State& state) {
  const Inputs& in = inputs();
  Mat4 acc;
  int i = 0;
  for (auto _ : state) {
    // noalias tells Eigen that acc overlaps neither operand, letting it write the product directly
    // without a temporary.
    acc.noalias() = in.eigenMatrices[i] * in.eigenMatrices[(i + 1) & (COUNT - 1)];
    benchmark::DoNotOptimize(acc);
    i = (i + 1) & (COUNT - 1);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MatrixTimesMatrix_Eigen);

void BM_MatrixTimesVector_Vemo(benchmark::State& state) {
  const Inputs& in = inputs();
  vemo_HVector acc;
  int i = 0;
  for (auto _ : state) {
    acc = in.matrices[i] * in.vectors[(i + 1) & (COUNT - 1)];
    benchmark::DoNotOptimize(acc);
    i = (i + 1) & (COUNT - 1);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MatrixTimesVector_Vemo);

void BM_MatrixTimesVector_Eigen(benchmark::State& state) {
  const Inputs& in = inputs();
  Eigen::Vector4d acc;
  int i = 0;
  for (auto _ : state) {
    acc.noalias() = in.eigenMatrices[i] * in.eigenVectors[(i + 1) & (COUNT - 1)];
    benchmark::DoNotOptimize(acc);
    i = (i + 1) & (COUNT - 1);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MatrixTimesVector_Eigen);

// A placement rebuild: new angle and position, the rigid matrix T * Ry(-h) Rx(p) Rz(-b) recomputed.
void BM_PlacementRebuild_Vemo(benchmark::State& state) {
  const Inputs& in = inputs();
  vemo_MatrixAdmin admin;
  int i = 0;
  for (auto _ : state) {
    admin.glOrient(in.angles[i]);
    admin.glPlaceAt(in.positions[i]);
    benchmark::DoNotOptimize(admin.getRigidMatrix().m);
    i = (i + 1) & (COUNT - 1);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlacementRebuild_Vemo);

void BM_PlacementRebuild_Eigen(benchmark::State& state) {
  const Inputs& in = inputs();
  Mat4 rigid;
  Eigen::Vector3d direction, up;
  int i = 0;
  for (auto _ : state) {
    const vemo_Angle& a = in.angles[i];
    const vemo_Vector& p = in.positions[i];
    // Builds the rotation Ry(−h) Rx(p) Rz(−b) from the same angles given to glOrient.
    Eigen::Matrix3d r = (Eigen::AngleAxisd(-a.h, Eigen::Vector3d::UnitY()) *
                         Eigen::AngleAxisd(a.p, Eigen::Vector3d::UnitX()) *
                         Eigen::AngleAxisd(-a.b, Eigen::Vector3d::UnitZ()))
                            .toRotationMatrix();
    rigid.setIdentity();
    rigid.topLeftCorner<3, 3>() = r;
    // The position goes into the last column, giving T × R in this row-major matrix.
    rigid.topRightCorner<3, 1>() << p.x, p.y, p.z;
    // direction is the rotated frame's negative z axis and up is its y axis, both read straight
    // from the rotation's columns.
    direction = -r.col(2);
    up = r.col(1);
    benchmark::DoNotOptimize(rigid);
    benchmark::DoNotOptimize(direction);
    benchmark::DoNotOptimize(up);
    i = (i + 1) & (COUNT - 1);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlacementRebuild_Eigen);

}  // namespace
