// Wall values that change while the run goes on: the temperatures of the
// top and the bottom wall (the core cools the bottom, the atmosphere and the
// clb schedule set the top), the surface temperature of a radiative top,
// which the energy step solves for every column, the conduction of the wet
// adiabat through the walls with the magma-ocean conductivity, the
// continental rafts on the top, the imposed plate velocities of the top,
// which the plate readers renew as the model's age advances, and the
// side-inflow profile of the x walls, rebuilt after every viscosity update.
// They are run state: the main program owns one WallValues (the run
// state's), start_wall_temperatures, setup_bcs and the start-up allocation
// fill it, and the routines that change a value take it by reference.
//
// The values reach every reader as an argument: the wall rules and the
// halo-update wrappers (*_sidesbcs) take `const WallValues&`, and so does
// each routine above them that refreshes ghosts or reads a value, down from
// the owner (the run state's rs.walls, the post-processor's own, a test's);
// a routine that needs only the top wall temperature takes that number
// (the viscosity law, the eruption). A record that carries a frame's fields
// to its outputs (FrameFields) holds a pointer to them. One reference per
// call, no work per point. The Stokes solver holds a reference to the
// run's values (given when it is made) and passes them to its wall rules
// and viscosity updates.
#pragma once

#include "base/farray.hpp"
#include "conditions/raft_state.hpp"

namespace orv {

struct WallValues {
  // Temperatures of the top and the bottom wall in force; they start from
  // the settings topt_val and bott_val.
  double topt_val = 0;
  double bott_val = 0;
  // Surface maps of this process's columns with the ghost ring,
  // (-1:nx, -1:ny, 1:nb).
  FArray<double, 3> tsurf;           // surface temperature
  FArray<double, 3> tsurfm;          // temperature imposed at the top wall
  FArray<double, 3> km_dta_dr_surf;  // conductivity times adiabatic gradient at the top wall
  FArray<double, 3> km_dta_dr_cmb;   // the same at the bottom wall
  double km_dta_dr_cmb_mean = 0;     // area mean of km_dta_dr_cmb
  RaftState rafts;                   // continental rafts on the top (cont_rafts)

  // Imposed surface velocity x, y of the top, whole grid
  // (-1:nxtot, -1:nytot, 1:2, 1:nbtot); allocated at start-up with plate
  // modes "plates:Vosk" and "plates:Pannor".
  FArray<double, 4> vplates;

  // Side inflow of "s" and "l" x walls: the x velocity at the minus (1) and
  // plus (2) wall on this process's levels, (1:2, -1:nztot), allocated by
  // its first build; the net side inflow; the vertical velocity of the
  // bottom that balances it.
  FArray<double, 2> vx_bc;
  double sideflux = 0;
  double botvz = 0;
};

}  // namespace orv
