// Scalar Poisson equation L(a) = rhs on the grid of the run, L the discrete
// Laplacian of the geometry, either full or horizontal only (every layer on
// its own): a single-grid Gauss-Seidel iteration and a multigrid V-cycle
// iteration with its own level hierarchy. Serves the toroidal-poloidal
// decomposition of the flow.
//
// Fields are scalar fields of their level, (-1:nx, -1:ny, -1:nz, 1:nb).
// zlevel 1 places the values at cell centres; 0 on the wall below each cell
// (layer nz is the top wall, and the bottom and top walls hold boundary
// values). Cell-centred values have zero-gradient ghosts at every wall.
// Every operation is collective over the processes of the level; the
// multigrid operations take a and rhs on the finest grid of the run.
//
// Cartesian grids and the spherical shapes; a cylindrical grid and a
// compressible run end the run. A residual or sweep norm that is not finite
// ends the run (every process meets it alike).
#pragma once

#include "base/farray.hpp"
#include "multigrid/level_hierarchy.hpp"
#include "stokes/stokes_settings.hpp"
#include "parallel/level_records.hpp"
#include "state/geominfo.hpp"

namespace orv {

// The smoothing of the Poisson solves: the damping of each point's
// correction and the sweeps per level before and after the coarse
// correction. The plate analysis solves with the Stokes solver's current
// values (StokesSolver::poisson_smoothing); poisson_smoothing_of_settings gives
// the settings' values. The ordering of the sweeps, the sweeps of the
// coarsest level and the choice of multigrid are the solver's settings.
struct PoissonSmoothing {
  double alpha = 0.0;
  int nrelax1 = 0;
  int nrelax2 = 0;
  bool redblack = false;   // red-black sweeps in Cartesian grids
  int maxcoarseits = 0;    // sweeps on the coarsest level
  bool multigrid = false;  // the horizontal solve runs multigrid
};

// alpha_mom, nrelax1 and nrelax2 as the settings s give them, with s's
// ordering, coarsest-level sweeps and multigrid choice.
PoissonSmoothing poisson_smoothing_of_settings(const StokesSettings& s);

// res = L(a) - rhs at every point the solver covers, ghost update of res;
// rrms the root mean square over all cells of all processes.
void res_poisson(FView<const double, 4> a, FView<const double, 4> rhs, FView<double, 4> res, int nx, int ny, int nz,
                 int nb, const geominfo& g, double& rrms, int zlevel, bool horizontal);

// Up to maxnrelax Gauss-Seidel sweeps on a (red-black with sm.redblack in
// Cartesian grids, damped by sm.alpha), stopping early once the sweep's
// residual norm is at most errmax.
void relax_poisson(FView<double, 4> a, FView<const double, 4> rhs, int nx, int ny, int nz, int nb,
                   const geominfo& g, double errmax, int maxnrelax, int zlevel, bool horizontal,
                   const PoissonSmoothing& sm);

// Single-grid solve: blocks of ten sweeps until the residual relative to
// the right-hand side is at most resmax, maxits sweeps have run, or a block
// changes the residual by no more than resmax.
void poisson_iter_solve(FView<double, 4> a, FView<const double, 4> rhs, int nx, int ny, int nz, int nb,
                        const geominfo& g, double resmax, int maxits, int zlevel, bool horizontal,
                        const PoissonSmoothing& sm);

// One V-cycle over the hierarchy h (as setup_multi built it), sm.nrelax1
// sweeps down, maxcoarseits on the coarsest level, sm.nrelax2 up; rrms is
// the residual norm of a afterwards.
void poisson_vcycle(FView<double, 4> a, FView<const double, 4> rhs, int nx, int ny, int nz, int nb,
                    const LevelHierarchy& h, double& rrms, int zlevel, bool horizontal, const PoissonSmoothing& sm);

// Multigrid solve over the hierarchy `levels` (built with its settings,
// level_settings, when it holds none for the current grid, or one coarsened
// the other way): repeats V-cycles until
// the relative residual is at most resmax, maxits cycles have run or a cycle
// makes no progress.
void poisson_multi(FView<double, 4> a, FView<const double, 4> rhs, int nx, int ny, int nz, int nb,
                   const geominfo& g, double resmax, int maxits, int zlevel, bool horizontal, LevelHierarchy& levels,
                   const PoissonSmoothing& sm);

// Horizontal solve of cell-centred values to 1e-4 in at most 100 cycles or
// sweeps, multigrid (over `levels`) with sm.multigrid.
void horz_poisson_solve(FView<double, 4> a, FView<const double, 4> rhs, const geominfo& g, int nx, int ny, int nz,
                        int nb, LevelHierarchy& levels, const PoissonSmoothing& sm);

}  // namespace orv
