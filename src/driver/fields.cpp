/*
 * Allocates the main program's field arrays in three stages and frees them in one pass. Extents
 * come from the global grid and switch records, so those must hold their final values before each
 * stage. An array of a switched-off feature mostly shrinks to one element, but a few stay
 * unallocated, which is why the release tests each one. The first stage also runs the
 * switch-dependent set-ups, which write into the wall values and the global bcs and contstuff
 * records.
 */
#include "driver/fields.hpp"

#include <string>

#include "base/fatal.hpp"
#include "conditions/continent_polygons.hpp"
#include "conditions/continental_rafts.hpp"
#include "material/rayleigh_gravity.hpp"
#include "parallel/field_layout.hpp"
#include "state/bcs.hpp"
#include "state/comppars.hpp"
#include "state/contstuff.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/meltstuff.hpp"
#include "state/refstat.hpp"
#include "state/settings_writer.hpp"
#include "state/tracerstuff.hpp"
#include "rheology/radial_structure.hpp"
#include "state/viscostuff.hpp"

namespace orv {

// Called from the catch block of allocate_preset; since it does not return, the fill after a
// failed allocate is not reached.
void allocation_failure() { ORV_FAIL(local, "Allocation would exceed memory limit"); }

namespace {

// Rows count from 1 but levels from 0, so 6 rows with nztot = 64 give 6 x 65 values.
std::array<Range, 2> profile_bounds(int nrows) { return {Range{1, nrows}, Range{0, grid.nztot}}; }

// Bounds `b` for a field whose feature is in use, else the single element of
// a switched-off feature.
template <class T, int R>
void allocate_if(bool used, FArray<T, R>& a, const std::type_identity_t<std::array<Range, R>>& b,
                 std::type_identity_t<T> preset) {
  // Both branches leave the array allocated and preset, so allocated() cannot tell whether the
  // feature is on; test the switch instead.
  if (used)
    allocate_preset(a, b, preset);
  else
    allocate_one(a, preset);
}

template <class T, int R>
void free_if_allocated(FArray<T, R>& a) {
  if (a.allocated()) a.deallocate();
}

}  // namespace

void switch_dependent_setups(FArray<double, 5>& grav, WallValues& walls) {
  const geominfo& gl = grid.gl;
  // Must come before setup_3dgravity, which fills the array and needs it at full size.
  allocate_if(refstat.gravity_3d, grav, vp_layout(gl), 0.0);
  if (refstat.gravity_3d) setup_3dgravity(grav, gl.nxpn, gl.nypn, gl.nzpn, gl.nbpn);

  // Imposed plate velocities of the top boundary.
  if (bcs.top_rigid && (bcs.plates_vosk || bcs.plates_pannor))
    allocate_preset(walls.vplates, {Range{-1, grid.nxtot}, Range{-1, grid.nytot}, Range{1, 2}, Range{1, grid.nbtot}},
                    0.0);

  // Continent and suture numbers of Earth-like continents on tracers.
  if (control.cont_tracers && contstuff.imode_cont.starts_with("Earth")) {
    allocate_preset(writable(bcs).cid, {Range{-1, grid.nxtot}, Range{-1, grid.nytot}, Range{1, 2}}, 0.0);
    // The continent map does not change with time: it is computed once here.
    get_continentsid(gl.nxpn, gl.nypn, gl.nbpn, 0.0);
    // Reached only for Earth-like continents on tracers; with threed_sutures set, sid is not
    // allocated here.
    if (contstuff.random_sutures && !contstuff.threed_sutures) {
      FArray<double, 3>& sid = writable(contstuff).sid;
      allocate_preset(sid, {Range{-1, grid.nxtot}, Range{-1, grid.nytot}, Range{1, grid.nbtot}}, 0.0);
      get_sutureid(sid, gl.nxpn, gl.nypn, gl.nbpn);
    }
  }

  if (viscostuff.impose_radial_visc) init_radial_structure();

  // Tests the switches under which allocate_grid_fields then allocates the harmonic arrays, so a
  // run with ncont = 0 stops before reaching them.
  if (control.twod_yz && contstuff.fourier_coeff && contstuff.ncont == 0)
    ORV_FAIL_EACH("Error: one must have continents to calculate correlation coefficients");
}

void allocate_grid_fields(FieldArrays& f, RunState& rs) {
  AllocScope scope("the field arrays (allocate_grid_fields)");
  const geominfo& gl = grid.gl;
  const auto sb = scalar_layout(gl);
  const auto vb = vp_layout(gl);

  // Fields every run needs.
  allocate_preset(f.temp, sb, 0.0);
  allocate_preset(f.temp_old, sb, 0.0);
  allocate_preset(f.rhs, vb, 0.0);
  allocate_preset(f.u, vb, 0.0);
  // The densities, heat capacity and expansivity start at 1, so a read before their first
  // computation sees a unit property, not zero.
  allocate_preset(f.rho, sb, 1.0);
  allocate_preset(f.rho4rhs, sb, 1.0);
  allocate_preset(f.rho4solver, sb, 1.0);
  allocate_preset(f.comp, multi_layout(gl, comppars.ncompfields), 0.0);
  allocate_preset(f.heatcap, sb, 1.0);
  allocate_preset(f.expan, sb, 1.0);
  // field_extremes reads component 4 under this same switch; with three components that index
  // would be out of range.
  allocate_preset(f.conductivity, multi_layout(gl, meltstuff.magma_effective_tcond ? 6 : 3), 0.0);

  allocate_if(control.plates_analyse, f.ut, vb, 0.0);
  allocate_if(control.plates_analyse, f.up, vb, 0.0);
  if (control.plates_analyse) allocate_plate_analysis(rs.plates, grid.nztot);

  allocate_if(control.melting, f.fmelt, multi_layout(gl, meltstuff.nmeltfields), 0.0);
  allocate_if(control.melting, f.vmelt, multi_layout(gl, 2), 0.0);
  allocate_step_diagnostics(rs.diag);
  // Felsic sources are classified whether or not the run melts.
  allocate_if(meltstuff.trackttgsource, f.ttgsource, sb, 0.0);

  if (bcs.air_layer) allocate_preset(f.zfs, layer_layout(grid.gl), 0.0);

  allocate_if(control.cont_tracers, f.cont_nrc, sb, 0.0);

  switch_dependent_setups(f.grav, rs.walls);

  if (control.twod_yz && contstuff.fourier_coeff) {
    // Harmonic 0 is included, so n_harmonics = 4 gives five coefficients.
    const std::array<Range, 1> nh{Range{0, contstuff.n_harmonics}};
    allocate_preset(f.coeff_a_temp, nh, 0.0);
    allocate_preset(f.coeff_b_temp, nh, 0.0);
    allocate_preset(f.coeff_a_comp, nh, 0.0);
    allocate_preset(f.coeff_b_comp, nh, 0.0);
    allocate_preset(f.correlation_tc, nh, 0.0);
    allocate_preset(f.comp_corr, sb, 0.0);
  }

  allocate_radial_profiles(f.prof, grid.nztot);
  allocate_preset(f.enprof, profile_bounds(6), 0.0);
  // Starts one level below the profiles: nztot = 64 gives 66 values here against 65 per profile
  // row.
  allocate_preset(f.p_static, {Range{-1, grid.nztot}}, 0.0);
}

void allocate_viscosity_fields(FieldArrays& f) {
  AllocScope scope("the viscosity fields (allocate_viscosity_fields)");
  const geominfo& gl = grid.gl;
  // The slot count is read at this call, so nviscpoints must be settled by then; a later change
  // would not resize eta.
  allocate_preset(f.eta, multi_layout(gl, viscostuff.nviscpoints), 1.0);
  allocate_if(tracerstuff.track_grainsize, f.stressgs, scalar_layout(grid.gl), 1.0);
  allocate_if(tracerstuff.track_grainsize, f.vdissgs, scalar_layout(grid.gl), 1.0);
}

void allocate_age_fields(FieldArrays& f) {
  allocate_if(tracerstuff.tracers_timemelt, f.age, scalar_layout(grid.gl), 0.0);
  allocate_if(tracerstuff.tracers_timemelt, f.nmelt, scalar_layout(grid.gl), 0.0);
  allocate_if(tracerstuff.tracers_surfage, f.agesurf, layer_layout(grid.gl), 0.0);
}

// Arrays are grouped by element type and rank because each loop runs over pointers of one type. An
// array added to FieldArrays needs an entry in the matching list. The plate analysis, step
// diagnostics and wall values held in the run state are not touched here.
void deallocate_all_fields(FieldArrays& f) {
  for (FArray<double, 4>* p : {&f.temp, &f.temp_old, &f.rho, &f.rho4rhs, &f.rho4solver, &f.heatcap, &f.expan,
                               &f.ttgsource, &f.cont_nrc, &f.comp_corr, &f.stressgs, &f.vdissgs, &f.age, &f.nmelt,
                               &f.images.temp_last})
    free_if_allocated(*p);
  for (FArray<double, 5>* p :
       {&f.rhs, &f.u, &f.comp, &f.conductivity, &f.ut, &f.up, &f.fmelt, &f.vmelt, &f.grav, &f.eta})
    free_if_allocated(*p);
  for (FArray<double, 2>* p : {&f.prof.tprof, &f.prof.etaprof, &f.prof.vprof, &f.prof.vzprof, &f.prof.vhprof,
                               &f.prof.sprof, &f.prof.fprof, &f.prof.eprof, &f.prof.dprof, &f.prof.airprof,
                               &f.prof.primprof, &f.prof.metalprof, &f.prof.cprof, &f.prof.ccprof, &f.prof.denprof,
                               &f.prof.ageprof, &f.prof.gsprof, &f.prof.viscdissprof, &f.enprof})
    free_if_allocated(*p);
  for (FArray<double, 1>* p : {&f.coeff_a_temp, &f.coeff_b_temp, &f.coeff_a_comp,
                               &f.coeff_b_comp, &f.correlation_tc, &f.p_static})
    free_if_allocated(*p);
  free_if_allocated(f.zfs);
  free_if_allocated(f.agesurf);
  free_if_allocated(f.prof.wprof);
}

}  // namespace orv
