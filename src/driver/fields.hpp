// Field arrays of the main program. The main program allocates every array
// once, presets it, passes it to the routines that need it together with the
// finest grid record and the local sizes, and frees it at the end of the run.
//
// The fields have the layouts of src/parallel/field_layout.hpp for the
// finest grid record grid.gl (scalar, multi-component, velocity-pressure,
// horizontal layer).
// An array whose feature is switched off holds a single element (every
// index 1..1) so that it can always be passed; the routines that take it
// test the feature before they touch it. A few are not allocated at all
// (said so below).
#pragma once

#include <array>
#include <exception>
#include <type_traits>

#include "base/farray.hpp"
#include "driver/rprof_file.hpp"
#include "driver/run_state.hpp"
#include "images/plot_frame.hpp"

namespace orv {

struct FieldArrays {
  // Always at full size.
  FArray<double, 4> temp;        // temperature
  FArray<double, 4> temp_old;    // temperature before conduction of the current step
  FArray<double, 5> rhs;         // right-hand side, velocity-pressure layout
  FArray<double, 5> u;           // velocity and pressure
  FArray<double, 4> rho;         // density
  FArray<double, 4> rho4rhs;     // density with phase-change buoyancy, for the right-hand side
  FArray<double, 4> rho4solver;  // density handed to the solver
  FArray<double, 5> comp;        // composition fields (1:ncompfields)
  FArray<double, 4> heatcap;     // effective heat capacity
  FArray<double, 4> expan;       // effective thermal expansivity
  FArray<double, 5> conductivity;  // per direction (1:3), with the magma terms (1:6)

  // Toroidal and poloidal velocity (plate analysis).
  FArray<double, 5> ut, up;

  // Melting.
  FArray<double, 5> fmelt;                // melt fractions (1:nmeltfields)
  FArray<double, 5> vmelt;                // melt velocity (1) and solid velocity (2)
  FArray<double, 4> ttgsource;            // felsic-source codes

  FArray<double, 3> zfs;       // free-surface height (air layer only; else not allocated)
  FArray<double, 4> cont_nrc;  // continent number of each cell, from the tracers (continents on tracers)
  FArray<double, 5> grav;      // 3-D gravity vector on the velocity points

  // Temperature-continent correlation (2-D y-z runs; else not allocated).
  FArray<double, 1> coeff_a_temp, coeff_b_temp, coeff_a_comp, coeff_b_comp, correlation_tc;  // 0:n_harmonics
  FArray<double, 4> comp_corr;

  // Radial profiles.
  radial_profiles prof;
  FArray<double, 2> enprof;    // (1:6, 0:nztot) heat budget of the energy step
  FArray<double, 1> p_static;  // (-1:nztot) static pressure

  // After the rheology set-up.
  FArray<double, 5> eta;               // viscosity, slots 1:nviscpoints
  FArray<double, 4> stressgs, vdissgs;  // stress and dissipation for the grain size

  // After the initial fields.
  FArray<double, 4> age, nmelt;  // tracer age and melting count
  FArray<double, 3> agesurf;     // surface age


  // What the image driver keeps between frames (palettes, last temperature).
  ImageState images;
};

// Ends the run: an array could not be allocated.
[[noreturn]] void allocation_failure();

// Allocates `a` with bounds `b` and every value `preset`; an allocation that
// cannot be satisfied ends the run with "ERROR: cannot allocate" and what was
// being allocated (FArray), anything else thrown with "Allocation would
// exceed memory limit".
template <class T, int R>
void allocate_preset(FArray<T, R>& a, const std::type_identity_t<std::array<Range, R>>& b,
                     std::type_identity_t<T> preset) {
  try {
    a.allocate(b);
  } catch (const std::exception&) {
    allocation_failure();
  }
  a.fill(preset);
}

// A single element of value `preset` (every index 1..1).
template <class T, int R>
void allocate_one(FArray<T, R>& a, std::type_identity_t<T> preset) {
  std::array<Range, R> b;
  b.fill(Range{1, 1});
  allocate_preset(a, b, preset);
}

// The set-ups of start-up that depend on switches, in this order; shared by
// the simulation and the post-processor. The 3-D gravity `grav` (the
// velocity-pressure layout, filled by setup_3dgravity, with gravity_3d; else
// one element); the imposed plate velocities walls.vplates (0); the continent
// numbers bcs.cid and suture numbers contstuff.sid of Earth-like continents
// on tracers; the imposed radial viscosity profile; and the stop of a
// temperature-continent correlation in a y-z run without continents.
void switch_dependent_setups(FArray<double, 5>& grav, WallValues& walls);

// Allocation before the reference state: every array up to the profiles
// and the static pressure, with the set-up calls that belong to them
// (imposed plate velocities, continent and suture numbers, the correlation
// check), and the melt statistics and speed profiles of the run state.
// Sizes from record grid, conditions from the switches.
void allocate_grid_fields(FieldArrays& f, RunState& rs);
// After the rheology set-up: the viscosity (every value 1) and the work
// arrays of the grain size.
void allocate_viscosity_fields(FieldArrays& f);
// After the initial fields: tracer age, melting count and surface age.
void allocate_age_fields(FieldArrays& f);
// Frees every array; the conditional ones only if they were allocated.
void deallocate_all_fields(FieldArrays& f);

}  // namespace orv
