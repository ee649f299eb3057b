// The Stokes solves of a time step: the multigrid solve (level hierarchy,
// coarse copies of density and viscosity, cycles until the relative
// residual meets its target) and the single-grid iteration, each repeated
// while a flow-dependent viscosity still changes, and each followed by the
// removal of the flow the boundary conditions leave undetermined.
//
// Finest-level fields: u and rhs (-1:nx+1, -1:ny+1, -1:nz, 1:nb, 1:4), rho
// and temp (-1:nx, -1:ny, -1:nz, 1:nb), comp and fmelt (..., 1:nfields),
// eta with its slots (..., 1:nviscpoints). temp, comp and fmelt are read only
// to recompute a flow-dependent viscosity; callers whose viscosity does not
// depend on the flow may pass empty views. The stencils of both solves are
// built for the time step sd.dt.
#pragma once

#include "base/farray.hpp"
#include "state/geominfo.hpp"
#include "stokes/cycle_control.hpp"
#include "stokes/solver_data.hpp"

namespace orv {

// Multigrid solve on the finest grid to the relative residual resmax. With
// a flow-dependent viscosity (outer_eta_iter) the viscosity is recomputed
// after each solve and the cycles are repeated until its rms change is at
// most deta_max or maxits_eta solves are done. The hierarchy starts from
// the finest grid record itself; the settings are those of sd. Collective.
void multigrid_solve(FView<double, 5> u, FView<const double, 4> temp, FView<const double, 5> comp,
                     FView<const double, 5> fmelt, FView<const double, 4> rho, FView<double, 5> eta,
                     FView<const double, 5> rhs, double resmax, double deta_max, SolverData& sd);

// Single-grid solve: smoothing steps on the finest grid g until the momentum
// residual meets resmax or maxits steps are done, repeated like the
// multigrid solve while a flow-dependent viscosity changes; the smoothers'
// scratch arrays are those of sd. Collective.
void iter_solve(FView<const double, 4> temp, FView<const double, 5> comp, FView<const double, 5> fmelt,
                FView<const double, 4> rho, FView<double, 5> eta, FView<double, 5> u, FView<const double, 5> rhs,
                const geominfo& g, double resmax, double deta_max, SolverData& sd);

// Coarse densities rhoc(1..ngrid) and viscosities etac(1..ngrid) of the
// current hierarchy by successive restriction from the finest fields
// (visc_multi refreshes the ghost layer of the shear slots of eta).
void rho_multi(FView<const double, 4> rho, SolverData& sd);
void visc_multi(FView<double, 5> eta, SolverData& sd);

// Stored stencils sd.aall(0..ngrid) of the current hierarchy (walls not
// folded in): level 0 from the finest eta and rho, the coarse levels from
// their copies, which must be filled; built for the time step sd.dt.
// Allocated at the first call and kept;
// ends the run when store_stencil is not set. Collective.
void stencil_multi(FView<const double, 5> eta, FView<const double, 4> rho, SolverData& sd);

// Recomputes the finest viscosity from the flow u (rewriting v.eta) and
// refreshes its coarse copies and, with store_stencil, the stencils of
// every level; returns the rms relative change, the same on every process.
// The coarse densities stay as they are. Collective.
double new_visc_stencil_multi(const ViscosityRefresh& v, FView<const double, 5> u, FView<const double, 4> rho,
                              SolverData& sd);

// The same on one grid g: recomputes the viscosity and, with store_stencil,
// rebuilds that grid's stencils a (walls not folded in) for the time step
// dt; ivisc_flag: the viscosity-update counter, advanced; walls: the wall
// values in force (the top temperature and the stiff rafts of the
// viscosity). Collective.
double visc_stencil_change(const ViscosityRefresh& v, FView<const double, 5> u, FView<const double, 4> rho,
                           const geominfo& g, double dt, FView<double, 6> a, int& ivisc_flag,
                           bool store_stencil, const WallValues& walls);

}  // namespace orv
