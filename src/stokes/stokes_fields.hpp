// Views of the fields of one grid level as the Stokes operator and its
// smoothers pass them, the check of the viscosity's slots, and the scratch
// arrays that the operator reuses from call to call.
//
// Layouts (src/parallel/field_layout.hpp), for the local sizes nx, ny, nz, nb
// of a level:
//  - velocity-pressure field, right-hand side and residual (FView<.,5>):
//    vp_layout, components vx, vy, vz, p;
//  - one component of such a field (FView<.,4>): vp_component_layout;
//  - density and other cell fields (FView<.,4>): scalar_layout;
//  - viscosity with its slots (FView<.,5>): (-1:nx, -1:ny, -1:nz, 1:nb, 1:nviscpoints).
#pragma once

#include <array>
#include <vector>

#include "base/farray.hpp"

namespace orv {

using CView4 = FView<const double, 4>;
using CView5 = FView<const double, 5>;
using View4 = FView<double, 4>;
using View5 = FView<double, 5>;

// End the run, naming `routine`, when the viscosity's first four bounds are
// not the cell layout of the level or it holds fewer slots than the slot
// numbers ask for.
void check_visc_view(const CView5& eta, int nx, int ny, int nz, int nb, const char* routine);

// Scratch arrays of the operator and the smoothers, each kept from call to
// call and grown when a larger level needs it; the contents are whatever
// the last user left. One array per use, so that routines that call each
// other never share one. The solver's data (SolverData) holds the one the
// solve uses; a caller outside the solve holds its own.
enum class ScratchUse { divv, mom_res, cont_res, cont_corr, xyz_res, count };

class StokesScratch {
 public:
  // The array of `use` with bounds b.
  View4 view(ScratchUse use, const std::array<Range, 4>& b);
  // The same for a field with components, bounds b.
  View5 view(ScratchUse use, const std::array<Range, 5>& b);

 private:
  std::array<std::vector<double>, static_cast<int>(ScratchUse::count)> store_;
};

// Sets every value of a to zero except those of the box i0..i1, j0..j1,
// k0..k1 of each block: for a routine that then writes every point of the
// box, the same as clearing the whole array, at a fraction of the memory
// traffic on large levels.
void clear_outside(const View4& a, int i0, int i1, int j0, int j1, int k0, int k1);

// Largest absolute value, NaN-sticky: a NaN residual makes the maximum NaN.
inline void raise_max(double& m, double r) {
  const double a = r < 0 ? -r : r;
  if (!(a <= m)) m = a;
}

}  // namespace orv
