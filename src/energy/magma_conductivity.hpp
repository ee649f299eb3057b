// Magma-enhanced conductivity: the convective share of the face
// conductivities of a molten mantle (components 4..6 of tcond, contained in
// the totals 1..3). The share of a z-face is limited by what the column
// above it can pass to the surface and by the surface's radiative loss; the
// horizontal shares follow from the z-face shares around them.
//
// The share acts on the superadiabatic gradient only: its conduction of the
// wet adiabat enters as a source term and as wall fluxes.
#pragma once

#include "conditions/wall_values.hpp"
#include "base/farray.hpp"

namespace orv {

// Rewrites the shares (components 4..6, and 1..3 by the same amounts) by
// magma_tcond_mode: "constant" keeps them, "step" drops the z-face share
// where the layering is stable, "Tgradient" scales the shares by the
// temperature gradient against a melt-dependent gradient scale, "viscous"
// and "inviscid" take the z-face share from mixing-length convection of the
// superadiabatic gradient. Process 0 prints the extremes of the three shares
// unless quiet. Needs magma_effective_tcond and dimensional units; an
// unknown mode stops the run. Collective.
void calc_fluxbased_tcond_magma(const FView<const double, 4>& t, const FView<const double, 5>& c,
                                const FView<const double, 5>& f, const FView<const double, 4>& rho,
                                const FView<const double, 4>& cp, const FView<const double, 4>& expan,
                                const FView<double, 5>& tcond, int nx, int ny, int nz, int nb);

// div_kdta_dz (scalar layout, W/m^3) receives in every owned cell the
// divergence of the z-face share times the wet adiabat's gradient (zero
// elsewhere); the wall maps km_dta_dr_cmb and km_dta_dr_surf of the run's
// wall values w receive the share times that gradient at the bottom and top
// walls, and km_dta_dr_cmb_mean the bottom map's area mean. Needs
// magma_effective_tcond. Collective.
void calc_dtadz_divkdtadz(const FView<const double, 4>& t, const FView<const double, 5>& c, const FView<const double, 5>& f,
                          const FView<const double, 5>& tcond, int nx, int ny, int nz, int nb,
                          const FView<double, 4>& div_kdta_dz, WallValues& w);

// tcond (-1:nx, -1:ny, -1:nz, 1:nb, 1:6), W/(m K). Limits components 6 and 3,
// then rebuilds 4, 5 and 1, 2 from component 6. Needs whole columns on this
// process and one block; stops otherwise. The cap follows the radiative
// loss at the surface temperature w.tsurf of the run's wall values.
void limit_interior_tcond_magma(const FView<double, 5>& tcond, int nx, int ny, int nz, int nb, const WallValues& w);

}  // namespace orv
