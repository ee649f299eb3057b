// The continuity residual of the Stokes operator and, in the same pass,
// the pressure correction of the classic continuity smoother.
#pragma once

#include "state/geominfo.hpp"
#include "stokes/stokes_fields.hpp"

namespace orv {

// Net outflow of each cell, of density times velocity when density_mode is
// non-zero (face density the mean of the two cells), minus rhs, at the
// cells this process owns (all cells, or with redblack on and irb 0 or 1
// those whose global index sum has the parity of irb), in Cartesian and
// spherical metric; the pressure correction p_c = alpha_cont r / econt.
// Cells whose econt slot is 0 are skipped. res1 and p_c (shaped like one velocity-pressure component)
// are written everywhere: values at the evaluated cells, 0 elsewhere, and
// the ghost layer of p_c from the pressure halo update. rsq, rmax: this
// process's sum of squares and largest absolute value (NaN-sticky).
// redblack: the solver's red-black ordering (irb 0 or 1 then evaluates one
// colour, 2 every cell). Cylindrical domains end the run. Collective (halo
// update of p_c).
void cont_residue_corr_nostencil(const CView5& u, const CView4& rho, const CView5& eta, const CView4& rhs,
                                 const geominfo& g, const View4& res1, const View4& p_c, int nx, int ny, int nz,
                                 int nb, double& rsq, double& rmax, int irb, double alpha_cont,
                                 bool redblack);

// The continuity residual alone: no correction is formed and no halo is
// updated (scratch is not used). Local.
void cont_residue_nostencil(const CView5& u, const CView4& rho, const CView5& eta1, const CView4& rhs,
                            const geominfo& g, const View4& res1, int nx, int ny, int nz, int nb, double& rsq,
                            double& rmax, int irb, StokesScratch& scratch, bool redblack);

}  // namespace orv
