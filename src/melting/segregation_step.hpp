// Cell pass of the melt-segregation step: the segregation velocities of
// every partially molten cell held to a Courant number of at most 1, and in
// compressible runs the heating of the cell by the dissipation of the melt's
// flow through the matrix and by the adiabatic compression of both phases.
#pragma once

#include "base/farray.hpp"
#include "conditions/wall_values.hpp"
#include "tracers/tracer_store.hpp"

namespace orv {

// Heating rates of the migration, kept per cell when the tracers carry the
// temperature: dissipation, adiabatic heating of the melt and of the solid
// (scalar layout, zero where nothing is heated).
struct SegregationHeating {
  FArray<double, 4> vda, aha_m, aha_s;
};

// f (melt fields), c (composition fields), rho: read; t: heated in place
// (cell by cell upward, so a cell reads the cell below as already heated),
// then given fresh ghost values by the wall rules with the wall values w;
// vm, vs (melt and solid velocity, scalar
// layout, positive upward): divided by the Courant number max(|vm|, |vs|)
// dt / cell height where it exceeds 1, with a warning from the owning
// process, then their ghost values refreshed by the wall rule of the
// segregation velocities so that a move reads the reduced neighbours. With
// `heating` the rates go there instead of into t (the tracers take them).
// Collective (halo updates).
void segregation_cell_pass(const FView<const double, 5>& f, const FView<double, 4>& t, const FView<const double, 5>& c,
                           const FView<const double, 4>& rho, const FView<double, 4>& vm, const FView<double, 4>& vs,
                           const WallValues& w, int nx, int ny, int nz, int nb, double dt,
                           SegregationHeating* heating = nullptr);

// The segregation step of one time step, with melt_segregation on: c and f
// (and t when the tracers carry it) rebuilt from the tracers by cell
// averages, the melt and solid velocities vm and vs (scalar layout) of the
// cells, the cell pass above, then every tracer moved vertically by the
// midpoint rule, molten ones (type 2 to 3) with vm and all others with vs,
// never below the bottom; tracers that left this process's vertical range
// go to their new owners. When the tracers carry the temperature in a
// compressible run they take the migration heating, molten ones that of the
// melt, others that of the solid, interpolated between the cell centres.
// rho gives the cell masses and the heat capacity; cont_nrc receives the
// continent numbers. Nothing at all without melt_segregation. Collective.
void trameltseg(TracerStore& ts, FView<double, 5> f, FView<double, 4> t, FView<double, 5> c, FView<const double, 4> rho,
                FView<double, 4> vm, FView<double, 4> vs, const WallValues& w, int nx, int ny, int nz, int nb,
                double dt, FView<double, 4> cont_nrc);

}  // namespace orv
