// The Stokes solves of a time step: the multigrid solve (level hierarchy,
// coarse copies of density and viscosity, cycles until the relative
// residual meets its target) and the single-grid iteration, each followed by
// the removal of the flow the boundary conditions leave undetermined.
//
// Finest-level fields: u and rhs (-1:nx+1, -1:ny+1, -1:nz, 1:nb, 1:4), rho
// (-1:nx, -1:ny, -1:nz, 1:nb), eta with its slots (..., 1:nviscpoints).
#pragma once

#include <string>

#include "base/farray.hpp"
#include "state/geominfo.hpp"
#include "stokes/solver_data.hpp"

namespace orv {

// Multigrid solve on the finest grid g to the relative residual resmax. The
// outer viscosity iteration (tolerance deta_max) repeats the cycles while a
// flow-dependent viscosity changes. Collective.
void multigrid_solve(FView<double, 5> u, FView<const double, 4> rho, FView<double, 5> eta,
                     FView<const double, 5> rhs, const geominfo& g, double resmax, double deta_max, SolverData& sd);

// Single-grid solve: smoothing steps on the finest grid until the momentum
// residual meets resmax or maxits steps are done. Collective.
void iter_solve(FView<const double, 4> rho, FView<double, 5> eta, FView<double, 5> u, FView<const double, 5> rhs,
                const geominfo& g, double resmax, double deta_max);

// Coarse densities rhoc(1..ngrid) and viscosities etac(1..ngrid) of the
// current hierarchy by successive restriction from the finest fields
// (visc_multi refreshes the ghost layer of the shear slots of eta).
void rho_multi(FView<const double, 4> rho, SolverData& sd);
void visc_multi(FView<double, 5> eta, SolverData& sd);

// What the Stokes solve of this build cannot do with the current settings
// (the outer viscosity iteration, stored stencils): the text of the error,
// or empty. Checked at start-up.
std::string missing_solver_path();

}  // namespace orv
