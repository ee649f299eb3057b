// Prolongation of the coarse-level correction (vx, vy, vz, p) to the next
// finer level, on the way up a multigrid cycle. The pressure goes over with
// operator-dependent weights (matrix_dep_pinterp) or trilinearly, the
// velocity with viscosity-dependent weights (matrix_dep_vinterp) or with
// linear weights along and bilinear ones across its direction.
//
// Velocity-pressure fields (-1:nx+1, -1:ny+1, -1:nz, 1:nb, 1:4); the fine
// viscosity ef (-1:nxf, -1:nyf, -1:nzf, 1:nb, 1:nviscpoints); the fine stored
// stencils af (1:17, -1:nxf, -1:nyf, -1:nzf, 1:nb, 1:4), read only with
// store_stencil and operator-dependent pressure. form: the solver's
// settings (store_stencil, matrix_dep_pinterp, matrix_dep_vinterp) and the
// walls of the result's wall rule.
#pragma once

#include "base/farray.hpp"
#include "state/geominfo.hpp"
#include "stokes/relax_form.hpp"

namespace orv {

// Overwrites uf with the prolonged uc. gc0/gc2: the coarse level on its own
// and on the fine level's processes; gf0/gf1: the fine level on its own and
// on the coarse level's processes (columns 2 and 1 are read only where the
// two levels differ in process count). Where uc must first spread to more
// processes, the copies on idle duplicates are overwritten by the working
// one. Collective over the fine level.
void u_to_fine(FView<double, 5> uc, int nxc, int nyc, int nzc, int nbc, const geominfo& gc0,
               const geominfo& gc2, FView<double, 5> uf, FView<const double, 5> ef, FView<const double, 6> af,
               int nxf, int nyf, int nzf, int nbf, const geominfo& gf0, const geominfo& gf1, const RelaxForm& form);

// The interpolation kernel, both fields on the processes of gf; ends with
// the halo update and wall rules of uf. Collective over gf.
void u_to_fine_ncpusame(FView<const double, 5> uc, int nxc, int nyc, int nzc, int nb, FView<double, 5> uf,
                        FView<const double, 5> ef, FView<const double, 6> af, int nxf, int nyf, int nzf,
                        const geominfo& gf, const RelaxForm& form);

}  // namespace orv
