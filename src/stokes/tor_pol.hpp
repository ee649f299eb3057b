// Horizontal structure of a flow on the finest grid: its horizontal
// divergence and vertical (radial) vorticity per cell, and its split into a
// poloidal part (horizontal gradient of a potential, carrying all vertical
// velocity) and a toroidal remainder without horizontal divergence. Also
// the velocity of an isoviscous flow from a poloidal potential found by two
// Poisson solves.
//
// Velocity-pressure fields u, ut, up: (-1:nx+1, -1:ny+1, -1:nz, 1:nb, 1:4);
// scalar fields: (-1:nx, -1:ny, -1:nz, 1:nb). Spherical grids: x is the
// colatitude, y the longitude, z the radius. Cylindrical grids end the run.
// Every operation is collective over the processes of g.
#pragma once

#include "base/farray.hpp"
#include "conditions/wall_values.hpp"
#include "multigrid/level_hierarchy.hpp"
#include "state/geominfo.hpp"
#include "stokes/poisson.hpp"

namespace orv {

// divh at cell centres (0 outside the owned cells), ghosts by the halo
// update with zero-gradient walls.
void horz_divergence(FView<const double, 5> u, const geominfo& g, int nx, int ny, int nz, int nb,
                     FView<double, 4> divh);

// vortz at the vertical edge shared by the minus-x and minus-y faces of
// each cell, ghosts by the halo update with zero-gradient walls.
void vert_vorticity(FView<const double, 5> u, const geominfo& g, int nx, int ny, int nz, int nb,
                    FView<double, 4> vortz);

// up: the horizontal gradient of the potential wh that solves the
// horizontal Poisson problem L(wh) = div_h(u) layer by layer (to 1e-4),
// the whole vertical velocity, and wh in the pressure slot; walls and
// ghosts by the velocity halo update. ut = u - up over the whole arrays.
// In a 2-D grid the flow is all poloidal: up = u, ut = 0. sm: the
// smoothing of the Poisson solve; walls: the wall values of the velocity's
// wall rule (likewise below).
void tor_pol_decompose(FView<const double, 5> u, const geominfo& g, int nx, int ny, int nz, int nb,
                       FView<double, 5> ut, FView<double, 5> up, LevelHierarchy& levels, const PoissonSmoothing& sm,
                       const WallValues& walls);

// Solves L(wi) = rhs_z and L(w) = wi (values on the wall below each cell,
// full vertical coupling; multigrid or single-grid, to errmax in at most
// maxits cycles or sweeps), so that w solves the biharmonic problem, then
// the velocity of u from w (poloidal_to_vxyz).
void poloidal_solve(FView<double, 4> w, FView<double, 4> wi, FView<double, 5> u, FView<const double, 5> rhs, int nx,
                    int ny, int nz, int nb, const geominfo& g, bool multigrid, int maxits, double errmax,
                    LevelHierarchy& levels, const PoissonSmoothing& sm, const WallValues& walls);

// Velocity components 1-3 of u from the poloidal potential w (on the walls
// below the cells): the horizontal velocities are minus the horizontal
// gradient of its vertical derivative, the vertical velocity its horizontal
// Laplacian; walls and ghosts by the velocity halo update. The pressure is
// not changed.
void poloidal_to_vxyz(FView<const double, 4> w, FView<double, 5> u, int nx, int ny, int nz, int nb,
                      const geominfo& g, const WallValues& walls);

}  // namespace orv
