// Views of the fields of one grid level as the Stokes operator and its
// smoothers pass them, the check of their bounds, and the scratch arrays
// that the operator reuses from call to call.
//
// Layouts, for the local sizes nx, ny, nz, nb of a level:
//  - velocity-pressure field, right-hand side and residual (FView<.,5>):
//    (-1:nx+1, -1:ny+1, -1:nz, 1:nb, 1:4), components vx, vy, vz, p;
//  - one component of such a field (FView<.,4>): (-1:nx+1, -1:ny+1, -1:nz, 1:nb);
//  - density and other cell fields (FView<.,4>): (-1:nx, -1:ny, -1:nz, 1:nb);
//  - viscosity with its slots (FView<.,5>): (-1:nx, -1:ny, -1:nz, 1:nb, 1:nviscpoints).
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "base/farray.hpp"

namespace orv {

using CView4 = FView<const double, 4>;
using CView5 = FView<const double, 5>;
using View4 = FView<double, 4>;
using View5 = FView<double, 5>;

// Bounds of one velocity-pressure component and of a cell field.
std::array<Range, 4> vp_component_bounds(int nx, int ny, int nz, int nb);
std::array<Range, 4> cell_bounds(int nx, int ny, int nz, int nb);

// Component c (1 vx, 2 vy, 3 vz, 4 p) of a velocity-pressure shaped field.
template <class T>
FView<T, 4> vp_component(const FView<T, 5>& u, int c) {
  return FView<T, 4>(&u(u.lbound(1), u.lbound(2), u.lbound(3), u.lbound(4), c),
                     std::array<Range, 4>{u.range(1), u.range(2), u.range(3), u.range(4)});
}

// End the run, naming `routine`, when a view's first four bounds are not
// those of the level (velocity-pressure or cell layout) or, for the
// viscosity, when it holds fewer slots than the slot numbers ask for.
void check_vp_view(const std::array<Range, 4>& b, int nx, int ny, int nz, int nb, const char* routine);
void check_cell_view(const std::array<Range, 4>& b, int nx, int ny, int nz, int nb, const char* routine);
void check_visc_view(const CView5& eta, int nx, int ny, int nz, int nb, const char* routine);

template <class T, int R>
std::array<Range, 4> first4(const FView<T, R>& v) {
  return {v.range(1), v.range(2), v.range(3), v.range(4)};
}

// Scratch arrays of the operator and the smoothers, each kept from call to
// call and grown when a larger level needs it; the contents are whatever
// the last user left. One array per purpose, so that routines that call
// each other never share one.
enum class StokesScratch { divv, mom_res, cont_res, cont_corr, count };
View4 stokes_scratch(StokesScratch which, const std::array<Range, 4>& b);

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
