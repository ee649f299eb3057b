// Wall values that change while the run goes on: the surface temperature
// of a radiative top, which the energy step solves for every column, the
// conduction of the wet adiabat through the walls with the magma-ocean
// conductivity, and the continental rafts on the top. They are run state:
// the main program owns one WallValues (the run state's), setup_bcs fills
// it at start-up, and the routines that change a value take it by
// reference.
//
// The wall rules behind the halo-update wrappers (*_sidesbcs) serve every
// field, level and solver sweep with only the field and its grid record, so
// they read the values through the binding that the owner makes once
// (bind_wall_values): a pointer load per wall rule, no argument on the hot
// paths.
#pragma once

#include "base/farray.hpp"
#include "conditions/raft_state.hpp"

namespace orv {

struct WallValues {
  // Surface maps of this process's columns with the ghost ring,
  // (-1:nx, -1:ny, 1:nb).
  FArray<double, 3> tsurf;           // surface temperature
  FArray<double, 3> tsurfm;          // temperature imposed at the top wall
  FArray<double, 3> km_dta_dr_surf;  // conductivity times adiabatic gradient at the top wall
  FArray<double, 3> km_dta_dr_cmb;   // the same at the bottom wall
  double km_dta_dr_cmb_mean = 0;     // area mean of km_dta_dr_cmb
  RaftState rafts;                   // continental rafts on the top (cont_rafts)
};

// Makes w the values that wall_values() returns (nullptr: none). The owner
// binds its values before the first wall rule runs and keeps them alive as
// long as they are bound.
void bind_wall_values(const WallValues* w);

// The bound wall values; none bound ends the run.
const WallValues& wall_values();

}  // namespace orv
