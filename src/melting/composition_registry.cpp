/*
 * Turns the run's switches into a gapless numbering of composition fields that starts at 1.
 * Conflicting switches are reconciled first, since a switch changed after the numbering would no
 * longer match the fields. Fields are then appended in a fixed order: rock, metal, air, oxides,
 * trace elements, grain size. The running count is stored at the block borders, so other code can
 * address a block as a range of field numbers. All results go into shared state structures through
 * writable references.
 */
#include "melting/composition_registry.hpp"

#include "base/fatal.hpp"
#include "material/material_messages.hpp"
#include "parallel/message.hpp"
#include "state/bcs.hpp"
#include "state/comppars.hpp"
#include "state/contstuff.hpp"
#include "state/control.hpp"
#include "state/grainsizeparameters.hpp"
#include "state/refstat.hpp"
#include "state/timestep.hpp"
#include "state/settings_writer.hpp"
#include "state/tracerstuff.hpp"

namespace orv {
namespace {

// Upper limit for the number of fields, tested once the numbering is complete.
constexpr int maxncomp = 25;

// Scales entries 1 to 4 in place so that they add up to 1; their sum must not be zero. For example
// 45, 40, 10, 5 becomes 0.45, 0.40, 0.10, 0.05.
void normalise(FArray<double, 1>& ox) {
  double s = 0;
  for (int i = 1; i <= 4; ++i) s += ox(i);
  for (int i = 1; i <= 4; ++i) ox(i) /= s;
}

void need_tracers(bool on, const char* message) {
  if (on && !control.tracers) ORV_FAIL(collective, message);
}

}  // namespace

void check_composition_and_tracers() {
  control_t& c = writable(control);
  comppars_t& cp = writable(comppars);
  tracerstuff_t& ts = writable(tracerstuff);
  bcs_t& bcs = writable(orv::bcs);
  const contstuff_t& cs = contstuff;

  say0("********** Composition **********");
  ts.tracers_distantparallel_advection = false;
  if (c.tracers) {
    say0(" Tracers track composition: for details see later");
    if (timestep.alpha_adv > 1.0 && numnodes_global() > 1) {
      say0(" Switching on parallel distant tracer advection");
      ts.tracers_distantparallel_advection = true;
    }
  }
  if (!ts.tracers_distantparallel_advection) say0(" Switching off parallel tracer advection");

  // Kept because the next step may clear the switch, while the heating test below needs the value
  // from before.
  const bool composition_in = c.composition;
  if (c.tracers && c.composition) {
    say0("WARNING: switching compositional fields off because tracers enabled");
    c.composition = false;
  }
  writable(refstat).c_dependent_heating =
      refstat.c_dependent_heating && (c.tracers || composition_in) && !ts.traceelement_hpe;

  cp.ncompfields = 0;
  int* const indices[] = {&cp.c_basalt, &cp.c_harz,   &cp.c_archean, &cp.c_ccrust, &cp.c_proterozoic,
                          &cp.c_phanerozoic, &cp.c_prim, &cp.c_metal, &cp.c_air,  &cp.c_sio2,
                          &cp.c_mgo,    &cp.c_feo,    &cp.c_xo,      &cp.c_hpe,    &cp.c_h2o,
                          &cp.c_co2,    &cp.c_n2,     &cp.c_k40,     &cp.c_ar40,   &cp.c_ar36,
                          &cp.c_sm147,  &cp.c_nd144,  &cp.c_nd143,   &cp.c_u238,   &cp.c_u235,
                          &cp.c_th232,  &cp.c_pb208,  &cp.c_pb207,   &cp.c_pb206,  &cp.c_pb204,
                          &cp.c_he4,    &cp.c_he3,    &cp.c_gs,      &cp.c_gs2,    &cp.c_gsicurv};
  // The value -1 marks a field the run does not carry; real numbers start at 1.
  for (int* i : indices) *i = -1;

  if (!c.tracers && !c.composition) {
    say0(" NO compositional variations (tracers=.false. and composition=.false.)");
    ts.oxides_compositions = ts.basalt_harzburgite = ts.continental_crust = false;
    bcs.air_layer = ts.primordial_layer = ts.metal = false;
    ts.traceelement_hpe = ts.traceelement_water = ts.traceelement_carbon = ts.traceelement_nitrogen = false;
    ts.traceelement_k_ar = ts.traceelement_sm_nd = ts.traceelement_u_th_pb_he = false;
    ts.track_grainsize = false;
    return;
  }

  // Must come before the numbering, which would otherwise still give c_hpe a field.
  if (ts.traceelement_hpe && ts.traceelement_k_ar && ts.traceelement_u_th_pb_he) {
    say0(" WARNING: Switching off traceelement_hpe because heat production is calculated from K, U & Th");
    ts.traceelement_hpe = false;
  }

  if (ts.oxides_compositions) {
    need_tracers(true, "ERROR: tracers are needed to track oxides_compositions");
    say0("  Tracers track compositions as oxide fractions");
    if (!ts.tracers_everywhere) {
      say0("    - WARNING: turning on tracers_everywhere mode because of oxides_compositions");
      ts.tracers_everywhere = true;
    }
    if (!ts.basalt_harzburgite) {
      say0("    - WARNING: turning on basalt_harzburgite because needed for oxides_compositions");
      ts.basalt_harzburgite = true;
    }
    normalise(ts.oxides_basalt);
    normalise(ts.oxides_harz);
    normalise(ts.oxides_ccrust);
    normalise(ts.oxides_prim);
  }

  int n = 0;
  // Numbers the next field and keeps ncompfields equal to the highest number given out.
  auto append = [&](int& index) {
    index = ++n;
    cp.ncompfields = n;
  };
  if (ts.basalt_harzburgite) {
    append(cp.c_basalt);
    append(cp.c_harz);
  }
  if (c.cont_tracers) {
    need_tracers(true, "ERROR: Need tracers to treat continents");
    append(cp.c_archean);
    if (cs.cont_crust) {
      // Both switches would number c_ccrust, and the second append would overwrite the first
      // number.
      if (ts.continental_crust) ORV_FAIL(collective, "ERROR: Do not use cont_crust and continental_crust together!");
      append(cp.c_ccrust);
    }
    if (cs.proterozoic_belts || cs.proterozoic_sutures) append(cp.c_proterozoic);
    if (cs.phanerozoic_belts || cs.phanerozoic_sutures) append(cp.c_phanerozoic);
  }
  if (ts.continental_crust) {
    need_tracers(true, "ERROR: Need tracers to treat continental crust");
    append(cp.c_ccrust);
  }
  if (ts.primordial_layer) {
    need_tracers(true, "ERROR: Need tracers to treat primordial_layer");
    append(cp.c_prim);
  }
  // These counts are cumulative. With basalt, harzburgite, primordial, metal and air on, the
  // fields are 1 to 5, giving 3 rock, 4 non-air and 5 bulk fields.
  cp.ncompfieldsrock = n;
  if (ts.metal) {
    need_tracers(true, "ERROR: Need tracers to treat metal");
    append(cp.c_metal);
  }
  cp.ncompfieldsnonair = n;
  if (bcs.air_layer) {
    need_tracers(true, "ERROR: Need tracers to treat air_layer");
    append(cp.c_air);
  }
  cp.ncompfieldsbulk = n;

  ts.traceelements = ts.traceelement_hpe || ts.traceelement_water || ts.traceelement_carbon ||
                     ts.traceelement_nitrogen || ts.traceelement_k_ar || ts.traceelement_sm_nd ||
                     ts.traceelement_u_th_pb_he;
  need_tracers(ts.traceelements, "ERROR: Need tracers to treat trace elements");

  cp.c_xx1 = n + 1;
  if (ts.oxides_compositions) {
    append(cp.c_sio2);
    append(cp.c_mgo);
    append(cp.c_feo);
    append(cp.c_xo);
    // Moves the start past SiO2 and MgO. After two bulk fields the oxides take 3 to 6, so c_xx1
    // becomes 5 instead of 3.
    cp.c_xx1 = cp.c_feo;
  }
  cp.c_te1 = n + 1;
  if (ts.traceelement_hpe) append(cp.c_hpe);
  if (ts.traceelement_water) append(cp.c_h2o);
  if (ts.traceelement_carbon) append(cp.c_co2);
  if (ts.traceelement_nitrogen) append(cp.c_n2);
  if (ts.traceelement_k_ar)
    for (int* i : {&cp.c_k40, &cp.c_ar40, &cp.c_ar36}) append(*i);
  if (ts.traceelement_sm_nd)
    for (int* i : {&cp.c_sm147, &cp.c_nd144, &cp.c_nd143}) append(*i);
  if (ts.traceelement_u_th_pb_he)
    for (int* i : {&cp.c_u238, &cp.c_u235, &cp.c_th232, &cp.c_pb208, &cp.c_pb207, &cp.c_pb206, &cp.c_pb204,
                   &cp.c_he4, &cp.c_he3})
      append(*i);
  // Without trace elements c_ten is c_te1 - 1 and the count below is 0. With c_te1 = 7 and two
  // elements, c_ten is 8 and the count 2. Grain-size fields come later and so stay out of this
  // range.
  cp.c_ten = n;
  ts.ntraceelements = cp.c_ten - cp.c_te1 + 1;
  if (ts.track_grainsize) {
    need_tracers(true, "ERROR: Need tracers to track grain size");
    append(cp.c_gs);
    if (grainsizeparameters.gs_twophases) {
      append(cp.c_gs2);
      append(cp.c_gsicurv);
    }
  }

  if (n > maxncomp) {
    // Every process meets this alike and every process prints it.
    ORV_FAIL_EACH(free_text("ERROR: nCompFields", n, ">MAXNCOMP", maxncomp, ": edit maxdims_mod and recompile"));
  }
  say0(" Number of composition fields:", cp.ncompfields);
  say0("");

  cp.c_xxn = n;
  // Counts the fields from c_xx1 to the last one: 6 fields with c_xx1 = 5 give 2.
  cp.ncompfieldsnonx = n - cp.c_xx1 + 1;
  // Reached with tracers or composition on but no field numbered; the count becomes 1 while every
  // index stays -1.
  if (n == 0) cp.ncompfields = 1;
}

}  // namespace orv
