// Cell-wise coupled smoother: every cell's six face velocities and its
// pressure are relaxed together by the inverse of the 7 x 7 matrix that the
// stored stencils give for them. The inverses are kept from sweep to sweep
// and rebuilt when the level or the viscosity changes.
#pragma once

#include "base/farray.hpp"
#include "state/geominfo.hpp"
#include "stokes/residuals.hpp"

namespace orv {

// What the smoother keeps between calls: the inverse cell matrices of the
// level it relaxed last, (1:7, 1:7, 1:ncells), and the key of that level
// (its spacing and sizes, and the viscosity-update counter); and the
// counter of the viscosity in force, which every viscosity update of the
// run advances (calc_visc). The owner of the solver's data holds one.
struct CellSmoother {
  FArray<double, 3> minv;
  double dx_last = -1;
  int nx_last = -1, ny_last = -1, nz_last = -1;
  int ivisc_flag = 1;  // viscosity-update counter, 0..999
  int ivisc_last = -1;
  bool first_time = true;
  long long rebuilt = 0;  // cells whose inverse was built, over the run
};

// One sweep over cell layers izmin..izmax of the level (red-black with
// redblack): with the residual of the colour (in the form that `form`
// selects), each cell's seven unknowns (x faces, y faces, z faces,
// pressure) move by factors.alpha_mom (velocities) or factors.alpha_cont
// (pressure) times the inverse cell matrix applied to their
// residuals. With relaxall false only the cells flagged are relaxed. Faces
// on a wall held by this process and inactive points (zero momentum or
// continuity diagonal) keep a unit row. A cell matrix whose condition
// estimate is below the rounding level ends the run naming the cell (only
// this process may meet it: every process is taken down). u's ghosts are
// refreshed after each colour. scratch: the caller's scratch arrays of the
// operator. Collective over the level's processes.
void relax_cell(const View5& u, const CView4& rho, const CView5& eta, const CView5& rhs, const CStencil& a, int nx,
                int ny, int nz, int nb, int izmin, int izmax, bool relaxall, const FView<const bool, 4>& flags,
                const geominfo& g, const RelaxForm& form, const RelaxFactors& factors, CellSmoother& state,
                StokesScratch& scratch);

}  // namespace orv
