// One smoothing step of the whole Stokes system on one grid level, with the
// smoother that the resolved kernel names, and the global residual norms it
// leaves.
#pragma once

#include "state/geominfo.hpp"
#include "stokes/relax_cell.hpp"
#include "stokes/residuals.hpp"
#include "stokes/stokes_fields.hpp"

namespace orv {

// Kernel "direct": the level's whole system solved at once by the dense
// direct solution (one process), norms from a fresh residual of the
// result. Kernels "cell...": a sweep of the cell-wise coupled smoother over
// every cell, with extra_lid_relax nlid_relax more sweeps over the top
// fraction tlid of the layers, with extra_hiresid_relax nhi_relax more
// sweeps over the cells that flag_hiresidual_cells marks; norms from a
// fresh residual after all sweeps. cell: the smoother's kept inverses.
// Kernel "classic": z-momentum, continuity, y-momentum and x-momentum
// sweeps of the classic point smoother; kernels "stencil...": the same
// order with the stored-stencil sweeps on the level's stencils a
// (continuity from the stencils with eighth letter "a" or "c", else the
// classic continuity sweep); kernels "xyz...": the three momentum
// equations relaxed together (on the fly in Cartesian grids when letters
// 4-5 are "NO", else from the stress tensor), then continuity. For these
// sweep forms rrms and rmax come from the last residual evaluation of each
// sweep, reduced over the level's processes (rrms the root mean square over
// all cells of the level); an equation a 2-D run lacks reports 0 in the
// sequential forms. A norm that is not finite ends the run. With reduce
// false these sweep forms leave rrms and rmax as this process's own sums of
// squares and maxima, make no reduction and no finiteness check: for a
// caller that does not read the norms of this sweep (the fields come out
// the same). Timing slot 1.
// a: the level's stored stencils (kernels "direct", "cell" and "stencil");
// dt: the time step they were built for (the direct kernel builds its
// folded stencils for it); form: the kernel, as resolved from its name at start-up; factors: the
// damping of the corrections (alpha_mom, alpha_cont); scratch: the caller's
// scratch arrays of the operator.
// Collective over the level's processes.
void relax_all(const View5& u, const CView4& rho, const CView5& eta, const CView5& rhs, const CStencil& a, double dt,
               const geominfo& g, int nx, int ny, int nz, int nb, Norms4& rrms, Norms4& rmax, const RelaxForm& form,
               const RelaxFactors& factors, StokesScratch& scratch, CellSmoother& cell, bool reduce = true);

// Marks for the extra sweeps of the cell smoother every interior cell whose
// largest residual component (signed) exceeds twice the largest of rrms,
// together with its 26 neighbours; clears every other flag, ghosts
// included. flags has the cell layout of the level.
void flag_hiresidual_cells(const CView5& res, const FView<bool, 4>& flags, int nx, int ny, int nz, int nb,
                           const Norms4& rrms, const Norms4& rmax);

}  // namespace orv
