// Coefficient fields carried down the multigrid hierarchy: a cell-centred
// scalar (the density the Stokes operator reads; the implicit-diffusion
// multigrid passes its cell coefficient the same way) and the three face
// conductivities of the diffusion operator.
//
// The fine side is given as the pair of records of the finer level: gf0 in
// its own layout and gf1 on the coarser level's processes (the same layout
// when the process counts agree); gc is the coarser level. Where the
// coarser level has fewer processes the fine field is first gathered onto
// its layout. Collective over the fine level's processes.
#pragma once

#include "base/farray.hpp"
#include "state/geominfo.hpp"

namespace orv {

// rc (cell layout of gc, ghosts included) from rf (cell layout of gf0).
void rho_to_coarse(const FView<const double, 4>& rf, int nxf, int nyf, int nzf, int nbf, const geominfo& gf0,
                   const geominfo& gf1, const FView<double, 4>& rc, int nxc, int nyc, int nzc, int nbc,
                   const geominfo& gc);

// Kernel on one layout: each coarse cell is the mean of the fine cells it
// covers (factor 1 or 2 per direction), every ghost from the halo update
// and the zero-gradient wall rule of generic scalars.
void rho_to_coarse_ncpusame(const FView<const double, 4>& rf, int nxf, int nyf, int nzf, int nb,
                            const FView<double, 4>& rc, int nxc, int nyc, int nzc, const geominfo& gc);

// kc (-1:nxc, -1:nyc, -1:nzc, 1:nbc, 1:3) from kf, component 1 on x-faces,
// 2 on y-faces, 3 on z-faces.
void tcond_to_coarse(const FView<const double, 5>& kf, const geominfo& gf0, const geominfo& gf1, int nxf, int nyf,
                     int nzf, int nbf, const FView<double, 5>& kc, const geominfo& gc, int nxc, int nyc, int nzc,
                     int nbc);

// Kernel on one layout: a coarse face I is 1/4 of the sum of the fine faces
// at index 2I along its direction and 2I, 2I+1 across it (indices capped at
// the fine size, a repeated index taken once), for coarse indices 0..n
// inclusive; the minus ghost row stays 0. Timing slot 3.
void tcond_to_coarse_ncpusame(const FView<const double, 5>& kf, int nxf, int nyf, int nzf, int nb,
                              const FView<double, 5>& kc, int nxc, int nyc, int nzc);

}  // namespace orv
