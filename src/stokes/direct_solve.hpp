// Direct solution of one level's Stokes system on a single process: every
// velocity and pressure of the level assembled into one dense matrix from
// stored operator stencils with the wall conditions folded in, factorised
// with the dense LU kit and solved once.
#pragma once

#include "base/farray.hpp"
#include "conditions/wall_values.hpp"
#include "state/geominfo.hpp"
#include "stokes/residuals.hpp"
#include "stokes/stokes_fields.hpp"

namespace orv {

// Solves A u = f on the level of g (one process, one block) into the
// interior of u and refreshes u's ghosts with the halo update and the
// velocity wall rules. a: stencils (1:17, -1:nx, -1:ny, -1:nz, 1:nb, 1:4)
// with the wall conditions folded in; f: right-hand side of the shape of u.
// Unknowns are numbered cell by cell (x fastest, then y, then z), three per
// cell in the 2-D grids (the in-plane velocities and the pressure), four in
// 3-D. Faces on a wall, inactive points and the pressure of the last cell
// are fixed to zero (with a free surface the air points above it then take
// the velocity of the surface below them); with a periodic side direction and free-slip top and
// bottom, which leave a uniform flow along it free, so is the first face of
// that direction in the bottom layer.
//
// Refused (the run stops): Yin-Yang grids, several processes, permeable
// sides, top or bottom, and a matrix that would not fit in
// memory (before it is allocated). A system whose condition estimate is
// below the rounding level is singular in all but rounding and ends the
// run ("ERROR: matrix is singular!").
// walls: the wall values the velocity's wall rule takes; stencils_stored:
// the solver's store_stencil (the air velocities of a free surface need it).
void direct_solver(FView<double, 5> u, FView<const double, 5> f, FView<const double, 6> a, const geominfo& g, int nx,
                   int ny, int nz, int nb, const WallValues& walls, bool stencils_stored);

// One step of the kernel "direct": prints "Direct solution:", builds the
// level's stencils with the wall conditions folded in from eta and rho (for
// the time step dt, as the stored stencils a were built), solves the
// level's system into u with direct_solver, and evaluates the residual of
// the result (with the level's stored stencils a where stencils are
// stored) into rrms and rmax, reported relative to the
// right-hand side scale of the single-grid iteration (" After direct solve,
// res_rms/rhs_rms :"). Informational lines from process 0 unless quiet.
// scratch: the caller's scratch arrays of the operator.
void direct_solution(const View5& u, const CView4& rho, const CView5& eta, const CView5& rhs, const CStencil& a,
                     double dt, const geominfo& g, int nx, int ny, int nz, int nb, Norms4& rrms, Norms4& rmax,
                     const RelaxForm& form, StokesScratch& scratch);

}  // namespace orv
