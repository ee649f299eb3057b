// Viscosity slots of the next coarser multigrid level from those of a finer
// one. The isotropic restriction averages the cell-centre slot and derives
// every other slot as on the finest grid; the anisotropic one (key
// aniso_visc_shear) restricts each normal and shear slot from its fine
// counterpart with series and parallel means, so that the two shear
// viscosities of an edge may differ on coarse levels.
//
// Coarse cell (i, j, k) covers the fine cells 2i..2i+1, 2j..2j+1, 2k..2k+1
// (a direction with one fine cell keeps factor 1).
#pragma once

#include "base/farray.hpp"
#include "state/geominfo.hpp"

namespace orv {

// ef: the fine field on the layout of gf0 (level ig on its own processes);
// gf1: level ig on the processes of level ig+1 (used only when gc has fewer
// processes than gf0: the fine field is first gathered onto that layout);
// rhoc: coarse density (read only in density mode); ec: the coarse field on
// the layout of gc, every slot rewritten. Collective over the processes of
// the fine level.
// With aniso_visc_shear the ghost values of the fine shear slots, which the
// restriction reads but the staggered-point means do not reach, are first
// refreshed in place (neighbouring processes, zero-gradient outer walls).
void visc_to_coarse(FView<double, 5> ef, const geominfo& gf0, const geominfo& gf1, FView<const double, 4> rhoc,
                    FView<double, 5> ec, const geominfo& gc);

// The restrictions for a fine field already on the coarse level's processes
// (gf: its record on that layout). Collective over comm_mesh of gc.
void visc_to_coarse_nnsame(FView<double, 5> ef, const geominfo& gf, FView<const double, 4> rhoc,
                           FView<double, 5> ec, const geominfo& gc);
void visc_to_coarse_iso(FView<const double, 5> ef, FView<const double, 4> rhoc, FView<double, 5> ec,
                        const geominfo& gc);
// Refreshes the ghost layer of every fine shear slot (see visc_to_coarse).
void refresh_shear_ghosts(FView<double, 5> ef, const geominfo& gf);
// Ends the run when a direction is not coarsened by exactly two (or kept at
// one fine cell). The ghost layer and the plus-wall edges, which the means
// do not reach, are filled from the neighbouring processes and with
// zero-gradient values at outer walls before the diagonals are formed.
void visc_to_coarse_tharne(FView<const double, 5> ef, FView<const double, 4> rhoc, FView<double, 5> ec,
                           const geominfo& gc);

}  // namespace orv
