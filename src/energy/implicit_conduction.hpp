// Implicit conduction: the system T - c L(T) = r per cell, with L the
// divergence of the conductive flux built from the face conductivities, c
// a per-cell coefficient (dt beta/(rho cp)) and r the right-hand side (the
// start temperature plus the explicit part of the step). Solved by its own
// multigrid V-cycles of damped point relaxation over the levels of the
// Stokes solver, or by a dense LU solve on one process.
//
// Fields are views of the level of grid record g: scalar fields t, c, r,
// res (-1:nx, -1:ny, -1:nz, 1:nb); tcond (..., 1:3 or more) with the
// conductivities of the low x, y and z faces. e_core is the implicit
// core-coupling coefficient (0 without a core model).
#pragma once

#include "conditions/wall_values.hpp"
#include "base/farray.hpp"
#include "multigrid/level_hierarchy.hpp"
#include "parallel/level_records.hpp"
#include "state/geominfo.hpp"

namespace orv {

// Solves the system on the finest grid; t enters with the start temperature
// and returns the solution with its ghost layer. Checks the temperature
// before and after; a radiative top first brings its surface temperatures
// up to date (the dense solve linearises the radiative balance about them,
// the multigrid solve refuses it). direct: solve by the dense direct
// solution (the Stokes solver's kernel is "direct"), else by multigrid over
// `levels`. w: the run's wall values (the surface maps of a radiative top,
// the adiabatic terms of the magma-ocean conductivity). Collective.
void diffusion_solve(const FView<double, 4>& t, const FView<const double, 5>& tcond, const FView<const double, 4>& c,
                     const FView<const double, 4>& r, double e_core, int nx, int ny, int nz, int nb,
                     const geominfo& g, LevelHierarchy& levels, bool direct, WallValues& w);

// Owned cells of the finest grid: a negative temperature is reported and
// reset to the top wall temperature topt (with the ghost above in the top
// layer); a temperature above 50000, or one that is not a number, ends the
// whole run. text is the 7-character label ("initial", "final  ").
void check_t_out_of_range(const FView<double, 4>& t, int nx, int ny, int nz, int nb, const char* text, double topt);

// Residual T - c L(T) - r of every cell of the level: which 0 computes only
// the norms, 1 stores the residual in res, 2 the point correction
// -res/(1 + c D) (D the operator's diagonal). rrms: global mean absolute
// residual (a value that is not finite ends the run); rmax: this process's
// largest. Collective.
void res_corr_diffusion(const FView<const double, 4>& t, const FView<const double, 5>& tcond,
                        const FView<const double, 4>& c, const FView<const double, 4>& r, int nx, int ny, int nz,
                        int nb, const geominfo& g, int which, const FView<double, 4>& res, double& rrms, double& rmax);

// Damped Jacobi sweeps (factor diffusion_alpha), at most maxnrelax, ending
// once the residual before a sweep is at most errmax. On the finest level
// the temperature wall rules (and the core coupling) fill the ghosts; on a
// coarse level t is a correction that vanishes on the top and bottom walls.
// walls: the wall values in force, which the finest level's rules read.
void relax_diffusion(const FView<double, 4>& t, const FView<const double, 5>& tcond, const FView<const double, 4>& c,
                     const FView<const double, 4>& r, double e_core, int nx, int ny, int nz, int nb,
                     const geominfo& g, const WallValues& walls, double errmax, int maxnrelax, bool fine_grid);

// V-cycles over the hierarchy `levels` (built when it holds none for the
// current grid) until the mean absolute residual relative to the rms of r
// is at most diffusion_errmax; more than diffusion_maxits cycles end the run.
// walls: the wall values in force.
void diffusion_multig_solve(const FView<double, 4>& t, const FView<const double, 5>& tcond,
                            const FView<const double, 4>& c, const FView<const double, 4>& r, double e_core, int nx,
                            int ny, int nz, int nb, const geominfo& g, LevelHierarchy& levels,
                            const WallValues& walls);

// Dense LU solve of the whole system on one process (one block); w: the
// run's wall values (with the core coupled, its bottom temperature becomes
// the solution's).
void diffusion_direct_solve(const FView<double, 4>& t, const FView<const double, 5>& tcond,
                            const FView<const double, 4>& c, const FView<const double, 4>& r, double e_core, int nx,
                            int ny, int nz, int nb, const geominfo& g, WallValues& w);

}  // namespace orv
