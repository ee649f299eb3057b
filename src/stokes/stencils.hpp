// Stored stencils of the discrete Stokes operator of one grid level: for
// every velocity point the 17 coefficients of its momentum equation, for
// every cell the 7 of its continuity equation, built from the viscosity
// slots, the density and the level's metrics. The stored-stencil residuals
// and smoothers, the cell smoother and the direct solution take the whole
// operator from these coefficients.
//
// Layout a(1:17, -1:nx, -1:ny, -1:nz, 1:nb, 1:4), coefficient first; the
// last index is the equation (1 x, 2 y, 3 z momentum, 4 continuity), the
// point (i, j, k) of a momentum equation is the face where its velocity
// component lives, of continuity the cell centre. Momentum coefficients at
// (i, j, k), for equation e with own component v_e and the other two
// components taken in the order x, y, z:
//   1 p at the minus-side cell (index of direction e minus 1), 2 p(i,j,k),
//   3 v_e(i,j,k) (the diagonal; 0 marks an inactive point),
//   4/5 v_e at -1/+1 in x, 6/7 in y, 8/9 in z,
//   10..13 and 14..17 for the first and second other component c:
//   c at (+1 in c), (+1 in c, -1 in e), (no shift), (-1 in e).
// Continuity at cell (i, j, k): 1/2 vx(i)/vx(i+1), 3/4 vy(j)/vy(j+1),
// 5/6 vz(k)/vz(k+1), 7 the approximate pressure Schur-complement diagonal
// used by the pressure relaxation; 8..17 stay 0.
#pragma once

#include <array>
#include <string>

#include "base/farray.hpp"
#include "state/geominfo.hpp"
#include "stokes/stokes_fields.hpp"

namespace orv {

using StencilView = FView<double, 6>;

// Bounds of the stencil array of a level with local sizes nx, ny, nz, nb.
inline std::array<Range, 6> stencil_layout(int nx, int ny, int nz, int nb) {
  return {Range{1, 17}, Range{-1, nx}, Range{-1, ny}, Range{-1, nz}, Range{1, nb}, Range{1, 4}};
}
inline std::array<Range, 6> stencil_layout(const geominfo& g) {
  return stencil_layout(g.nxpn, g.nypn, g.nzpn, g.nbpn);
}

// Builds the stencils of the level of g from the viscosity slots eta and the
// density rho_in into a (overwritten completely). Cartesian boxes and every
// spherical shape; in cylindrical and axisymmetric shapes it prints that
// they are not built and leaves a zero (the start-up check refuses the
// kernels that need stencils there). With include_bcs the wall conditions
// are folded into the coefficients (free slip, no slip, rigid or free top
// and bottom); without, walls act only through the ghost values the halo
// updates write. With density_mode non-zero the compressible terms and the
// mass-flux continuity are built, with density_jump_stabilization the
// stabilisation of the vertical momentum, which looks ahead by the time
// step dt of the solve (dt is read only then). Timing slot 27. Collective
// when a density term is active (halo refresh of the density gradient).
void operator_stencils(const CView5& eta, const CView4& rho_in, const geominfo& g, int nx, int ny, int nz, int nb,
                       bool include_bcs, double dt, const StencilView& a);

// Factor of the shear viscosity of an edge on a side wall with letter bc
// when walls are folded in: 0 free slip ("r"), 2 no slip ("n"), 1 else;
// the letters "p", "s" and "l" end the run.
double bc_eta_fac(char bc);

// The refusal, as the text of its error, of a relax_kernel that needs
// stored stencils in a shape whose stencils are not built (cylindrical,
// axisymmetric); empty otherwise.
std::string stencil_shape_refusal();

}  // namespace orv
