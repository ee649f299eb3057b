// Small fixed tables of one point's phase state, indexed from 1 like the
// record arrays: the phase functions per (change, system), the layer
// fractions per (layer, system) and the fraction of each phase system.
// They live on the stack; the per-point routines allocate nothing.
#pragma once

#include <array>

namespace orv {

inline constexpr int kMaxPhaseSystems = 8;
inline constexpr int kMaxPhaseChanges = 4;
inline constexpr int kMaxLayers = 5;

template <int N, int M>
struct SmallTable {
  std::array<double, N * M> v{};
  double& operator()(int i, int s) { return v[(s - 1) * N + (i - 1)]; }
  double operator()(int i, int s) const { return v[(s - 1) * N + (i - 1)]; }
  void fill(double x) { v.fill(x); }
};

// (change j = 1..4, system s = 1..8): fph, dfph of the phase functions.
using ChangeTable = SmallTable<kMaxPhaseChanges, kMaxPhaseSystems>;
// (layer l = 1..5, system s = 1..8): fraction of the material in each layer.
using LayerTable = SmallTable<kMaxLayers, kMaxPhaseSystems>;

// Fraction of the material in each phase system s = 1..8.
struct SystemFractions {
  std::array<double, kMaxPhaseSystems> v{};
  double& operator()(int s) { return v[s - 1]; }
  double operator()(int s) const { return v[s - 1]; }
};

}  // namespace orv
