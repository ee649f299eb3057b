// The energy step: advances temperature over one time step by conduction
// (explicit, or implicit through the conduction solver) and internal,
// viscous and adiabatic heating, shortens the step when heating would change
// temperatures too much, applies the surface and air constraints, computes
// the wall heat fluxes and the heat-budget profile.
#pragma once

#include "base/farray.hpp"
#include "conditions/wall_values.hpp"
#include "multigrid/level_hierarchy.hpp"
#include "tracers/tracer_store.hpp"

namespace orv {

// a temperature (in/out, finest grid scalar layout); u velocity-pressure;
// rho density; eta viscosity slots (for viscous dissipation); c, f
// composition and melt fractions; tcond face conductivities; cp, expan heat
// capacity and expansivity. akappa and outside_val are part of the calling
// sequence and not read; tfield must be true. dt (in/out) may be shortened;
// the caller advances the model time by the value returned. total_time is
// the model time at the start of the step. dtdot_df_core: the core's
// sensitivity of the CMB cooling rate to the bottom flux (the core state's),
// which an implicit conduction with core_cooling couples to the bottom wall.
// enprof (1:6, 0:nztot): rows 2..6
// receive the layer means of conduction, internal heating, dissipation,
// adiabatic heating and heat production. ftop, fbot: mean wall heat fluxes.
// With tracers_temperature the step starts from the temperature built from
// the tracers and hands its change back to them, followed by their sub-grid
// diffusion (which rebuilds a from them). An implicit conduction solves by
// multigrid over `levels`, or with `direct` (the Stokes solver's kernel is
// "direct") by the dense direct solution. walls: the run's wall values,
// whose surface maps a radiative top and whose adiabatic wall terms the
// magma-ocean conductivity bring up to date. Collective over the finest mesh.
void diffusion_rq_vd_ah(const FView<double, 4>& a, const FView<const double, 5>& u, const FView<const double, 4>& rho,
                        const FView<const double, 5>& eta, const FView<const double, 5>& c,
                        const FView<const double, 5>& f, double akappa, const FView<double, 5>& tcond,
                        const FView<const double, 4>& cp, const FView<const double, 4>& expan, bool tfield, int nx,
                        int ny, int nz, int nb, double outside_val, double& dt, double total_time, double dtdot_df_core,
                        const FView<double, 2>& enprof, double& ftop, double& fbot, TracerStore& tracers,
                        LevelHierarchy& levels, bool direct, WallValues& walls);

}  // namespace orv
