// MPDATA advection of a cell-centred scalar by face velocities: a donor-cell
// pass followed by iord - 1 corrective passes with antidiffusive velocities
// computed from the field itself.
#pragma once

#include "base/farray.hpp"
#include "conditions/wall_values.hpp"
#include "state/geominfo.hpp"

namespace orv {

// Advances a (finest grid scalar layout, ghosts current on entry and
// refreshed on return) by one step dt with the face velocities of v
// (velocity-pressure layout; vx, vy, vz read). iord passes (none below 1).
// temperature chooses the temperature wall rule for the ghost refresh, else
// outside_val is the value of inflow walls. w: the wall values in force,
// which the wall rules of the temperature and of the antidiffusive
// velocities read. Collective.
void mpdata_3d(const FView<double, 4>& a, const FView<const double, 5>& v, const WallValues& w, int nx, int ny, int nz,
               int nb, double dt, int iord, bool temperature, double outside_val);

// One donor-cell pass over the owned cells of g: a := a - dt * div(flux).
// dz: local half spacings (0:1, -1:nz); axi: axisymmetric, with r the
// distances from the axis (index k = 2i for wall i, 2i+1 for centre i).
// work: scratch of at least a scalar field's size. correct_div removes
// a * div(v), so that a uniform field stays uniform in a divergent flow.
// Cells that become negative are reported (the first 10, all with verbose).
void upwind_xyz(const FView<double, 4>& a, const FView<const double, 5>& v, int nx, int ny, int nz, int nb, double dx,
                double dy, const FView<const double, 2>& dz, double dt, bool axi, const FView<const double, 1>& r,
                const FView<double, 5>& work, bool correct_div, const geominfo& g);

// Antidiffusive face velocities of field a for pass velocity v into w
// (velocity-pressure layout; every value first set to 0, the faces n stay 0).
void anti_vel_xyz(const FView<const double, 4>& a, const FView<const double, 5>& v, const FView<double, 5>& w, int nx,
                  int ny, int nz, int nb, double dx, double dy, const FView<const double, 2>& dz, double dt);

}  // namespace orv
