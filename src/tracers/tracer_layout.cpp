/*
 * Turns the tracer switches into numbered record slots and fills the tables that depend on those
 * numbers. Slots are numbered in the order add_slot is called, so the sequence of branches in
 * build_tracer_layout is itself the record format. set_element_tables runs inside that sequence,
 * because it needs the element positions and an element count that has been checked. The buoyancy
 * table uses composition field numbers rather than slots and is built separately. All results go
 * to the shared tracerstuff.
 */
#include "tracers/tracer_layout.hpp"

#include <string>

#include "base/fatal.hpp"
#include "material/material_messages.hpp"
#include "state/bcs.hpp"
#include "state/comppars.hpp"
#include "state/control.hpp"
#include "state/grainsizeparameters.hpp"
#include "state/grid.hpp"
#include "state/meltstuff.hpp"
#include "state/refstat.hpp"
#include "state/settings_writer.hpp"
#include "state/tracerstuff.hpp"

namespace orv {
namespace {

constexpr int max_tracer_var = 30;

// Appends a slot named `name` with default `def`; returns its number.
int add_slot(const char* name, double def = 0.0) {
  tracerstuff_t& t = writable(tracerstuff);
  const int n = ++t.ntracervar;
  // Past 30 slots only the counter goes on, so nothing is written beyond the name and default
  // tables; build_tracer_layout tests the total once every slot has been counted.
  if (n <= max_tracer_var) {
    std::string s(name);
    // Names are blank-padded to exactly 16 characters, the width a tracer file stores; "MgO" gets
    // 13 blanks. Files match slots by name, so renaming one stops older files from filling it.
    s.resize(16, ' ');
    t.tracervarname[n - 1] = s;
    t.tra_default(n) = def;
  }
  return n;
}

void set_field(int index, double value) {
  // Field numbers outside 1 to 25 are dropped, so callers can pass the number of a field that is
  // not in use, such as 0, without testing it first.
  if (index >= 1 && index <= 25) writable(tracerstuff).btr(index) = value;
}

void set_element_tables() {
  tracerstuff_t& t = writable(tracerstuff);
  const int n = t.ntraceelements;
  t.dpartition.allocate(Range{1, n});
  t.outgas_fraction.allocate(Range{1, n});
  // An element that no call below sets keeps partition coefficient 1 and outgassed fraction 0.
  t.dpartition.fill(1.0);
  t.outgas_fraction.fill(0.0);
  auto set = [&](int pos, double d, double out) {
    if (pos <= 0) return;
    // Converts a record slot to an element number. With x, y, z, type and mass in slots 1 to 5,
    // te1pos is 6, and a water slot 7 is element 2. Position 0 means the element is not tracked
    // and has been skipped above.
    const int i = pos - t.te1pos + 1;
    if (i < 1 || i > n) return;
    t.dpartition(i) = d;
    t.outgas_fraction(i) = out;
  };
  set(t.hpepos, t.dpartition_hpe, 0);
  set(t.h2opos, t.dpartition_water, t.outgas_fraction_water);
  set(t.co2pos, t.dpartition_carbon, t.outgas_fraction_carbon);
  set(t.n2pos, t.dpartition_nitrogen, t.outgas_fraction_nitrogen);
  set(t.k40pos, t.dpartition_k, 0);
  set(t.ar40pos, t.dpartition_ar, t.outgas_fraction_ar);
  set(t.ar36pos, t.dpartition_ar, t.outgas_fraction_ar);
  set(t.sm147pos, t.dpartition_sm, 0);
  set(t.nd144pos, t.dpartition_nd, 0);
  set(t.nd143pos, t.dpartition_nd, 0);
  set(t.u238pos, t.dpartition_u, 0);
  set(t.u235pos, t.dpartition_u, 0);
  set(t.th232pos, t.dpartition_th, 0);
  for (int p : {t.pb208pos, t.pb207pos, t.pb206pos, t.pb204pos}) set(p, t.dpartition_pb, 0);
  set(t.he4pos, t.dpartition_he, t.outgas_fraction_he);
  set(t.he3pos, t.dpartition_he, t.outgas_fraction_he);
}

void set_decay_constants() {
  tracerstuff_t& t = writable(tracerstuff);
  const double ln2 = 0.6931471805599453;
  // Diffusive time scale, depth squared over diffusivity. Dividing a half-life by it makes the
  // constants dimensionless: a half-life of two time scales gives ln2 / 2, about 0.347. The
  // half-lives must be in the time unit of tkappa_dimensional.
  const double time_scale = grid.d_dimensional * grid.d_dimensional / refstat.tkappa_dimensional;
  auto lambda = [&](double half_life) { return ln2 / (half_life / time_scale); };
  t.k40lambda = lambda(3.9383043648e16);
  t.sm147lambda = lambda(3.3639683116e18);
  t.u238lambda = lambda(1.40996345368e17);
  t.u235lambda = lambda(2.2216075904e16);
  t.th232lambda = lambda(4.41796964e17);
}

}  // namespace

void build_buoyancy_ratios() {
  tracerstuff_t& t = writable(tracerstuff);
  const comppars_t& c = comppars;
  const refstat_t& r = refstat;
  t.btr.fill(0.0);
  set_field(c.c_basalt, t.b_basalt);
  set_field(c.c_prim, t.b_primordial);
  set_field(c.c_ccrust, t.b_ccrust);
  set_field(c.c_metal, t.b_metal);
  // Air has no buoyancy key of its own; its ratio comes from its density difference to density0,
  // in units of the thermal density difference.
  set_field(c.c_air, (r.air_density - r.density0) * 1.1 / r.drho_thermal);
  set_field(c.c_archean, t.b_archean);
  set_field(c.c_phanerozoic, t.b_phanerozoic);
  set_field(c.c_proterozoic, t.b_proterozoic);
  for (int f : {c.c_hpe, c.c_h2o, c.c_co2, c.c_n2, c.c_k40, c.c_ar40, c.c_sm147, c.c_nd144, c.c_nd143, c.c_u238,
                c.c_u235, c.c_th232, c.c_pb208, c.c_pb207, c.c_pb206, c.c_pb204, c.c_he4, c.c_he3, c.c_gs, c.c_gs2,
                c.c_gsicurv})
    set_field(f, 0.0);
  // These overrides must follow the assignments above, since the last value written to a field
  // wins. The first case clears only basalt and primordial; the second clears continental crust
  // and metal too. Air and the three crust-age fields keep their ratios in both.
  if (r.perplex_properties) {
    set_field(c.c_basalt, 0.0);
    set_field(c.c_prim, 0.0);
  } else if (r.phase_assemblage_varies_with_c) {
    for (int f : {c.c_basalt, c.c_prim, c.c_ccrust, c.c_metal}) set_field(f, 0.0);
  }
}

void build_tracer_layout() {
  tracerstuff_t& t = writable(tracerstuff);
  const grainsizeparameters_t& gs = grainsizeparameters;
  t.ntracervar = 0;
  t.tra_default.fill(0.0);
  for (std::string& s : t.tracervarname) s.assign(16, ' ');
  t.ncolours = 0;
  // Position 0 means that a record has no such slot. Code elsewhere relies on it, as
  // delete_0mass_tracers does when it tests masspos, so a new position must join this list or it
  // could keep a value from an earlier call.
  for (int* p : {&t.overlappos, &t.remaindtpos, &t.temppos, &t.typepos, &t.masspos, &t.contpos, &t.nmeltpos,
                 &t.timepos, &t.agepos, &t.prevpos, &t.xx1pos, &t.mgopos, &t.feopos, &t.te1pos, &t.hpepos,
                 &t.h2opos, &t.co2pos, &t.n2pos, &t.k40pos, &t.ar40pos, &t.ar36pos, &t.sm147pos, &t.nd144pos,
                 &t.nd143pos, &t.u238pos, &t.u235pos, &t.th232pos, &t.pb208pos, &t.pb207pos, &t.pb206pos,
                 &t.pb204pos, &t.he4pos, &t.he3pos, &t.tenpos, &t.gspos, &t.gs2pos, &t.curvpos, &t.xxnpos,
                 &t.defpos, &t.startpos})
    *p = 0;
  // The coordinates must stay in slots 1 to 3: add_tracer and add_oldtracer address them by fixed
  // index, not through a position variable.
  add_slot("x");
  add_slot("y");
  add_slot("z");
  if (control.yinyang) t.overlappos = add_slot("Overlap");

  // Must be called before the tracers_everywhere branch below, which decides whether type, mass
  // and the composition slots exist at all.
  auto force_everywhere = [&]() {
    if (!t.tracers_everywhere) say0("    - WARNING: turning on tracers_everywhere mode");
    t.tracers_everywhere = true;
  };
  // A long step moves each tracer once, as one process does: no slot of
  // its own, so the records are those of any other layout.
  if (t.tracers_distantparallel_advection) say0("  Large timestep parallel tracer advection enabled");
  if (t.tracers_temperature) {
    say0("  Tracers treat temperature");
    force_everywhere();
    t.temppos = add_slot("Temperature");
  }
  if (t.tracers_weakcrust) {
    say0("  Tracers track weak crust");
    force_everywhere();
  }
  if (t.tracers_weakfault) say0("  Tracers track weak subduction fault");
  t.tracers_start_molten = false;
  if (control.melting) {
    say0("  Molten and solid tracers exchange mass => smoothly-varying melting/freezing");
    // Compares the first 11 characters, the length of "magma ocean", so any mode that begins with
    // these words starts the tracers molten.
    if (meltstuff.imode_melt.substr(0, 11) == "magma ocean") {
      t.tracers_start_molten = true;
      say0("  Magma ocean mode - tracers start molten");
    } else {
      say0("  Tracers start solid");
    }
  }

  // From here to xxnpos the slots form one unbroken run that starts with the type. add_tracer
  // copies its colours argument over the whole run, so a slot added inside it changes what every
  // caller must supply, and in which order.
  if (t.tracers_everywhere) {
    say0("  Tracers everywhere mode");
    t.typepos = add_slot(t.oxides_compositions ? "Type or SiO2" : "Type");
    say0("  Tracers have variable mass");
    t.masspos = add_slot("Mass");
    t.ncolours = 2;
    if (control.cont_tracers) {
      t.contpos = add_slot("ContNr");
      ++t.ncolours;
    }
    if (t.tracers_timemelt) {
      t.nmeltpos = add_slot("NtMelted");
      t.timepos = add_slot("TimeMelted");
      t.ncolours += 2;
    }
    if (t.tracers_surfage) {
      // The names are swapped on purpose: files match slots by these names.
      t.agepos = add_slot("PrevPos");
      t.prevpos = add_slot("SurfAge");
    }
    set_decay_constants();
    // First slot of the composition part. Without oxides it equals te1pos.
    t.xx1pos = t.ntracervar + 1;
    if (t.oxides_compositions) {
      say0("  Tracers track MgO and FeO");
      t.mgopos = add_slot("MgO");
      t.feopos = add_slot("FeO");
      t.ncolours += 2;
    }
    t.te1pos = t.ntracervar + 1;
    if (t.traceelements) {
      if (t.traceelement_hpe) {
        say0("  Tracers track generic heat-producing element");
        // The second argument is the slot's default, which a tracer read from a file without this
        // slot receives.
        t.hpepos = add_slot("Heat production", 1.0);
      }
      if (t.traceelement_water) {
        say0("  Tracers track trace element water");
        t.h2opos = add_slot("Water conc.", t.initialconcentration_water);
      }
      if (t.traceelement_carbon) {
        say0("  Tracers track trace element carbon");
        t.co2pos = add_slot("Carbon conc.", 1.0);
      }
      if (t.traceelement_nitrogen) {
        say0("  Tracers track trace element nitrogen");
        t.n2pos = add_slot("Nitrogen conc.", 1.0);
      }
      if (t.traceelement_k_ar) {
        say0("  Tracers track 40K, 36Ar & 40Ar");
        t.k40pos = add_slot("40K", t.initialconcentration_40k);
        t.ar40pos = add_slot("40Ar", t.initialconcentration_40ar);
        t.ar36pos = add_slot("36Ar", t.initialconcentration_36ar);
      }
      if (t.traceelement_sm_nd) {
        say0("  Tracers track 147Sm, 144Nd & 143Nd");
        t.sm147pos = add_slot("147Sm", t.initialconcentration_147sm);
        t.nd144pos = add_slot("144Nd", t.initialconcentration_144nd);
        t.nd143pos = add_slot("143Nd", t.initialconcentration_143nd);
      }
      if (t.traceelement_u_th_pb_he) {
        say0("  Tracers track 238U, 235U, 232Th, 208Pb, 207Pb, 206Pb, 204Pb, 4He & 3He");
        t.u238pos = add_slot("238U", t.initialconcentration_238u);
        t.u235pos = add_slot("235U", t.initialconcentration_235u);
        t.th232pos = add_slot("232Th", t.initialconcentration_232th);
        t.pb208pos = add_slot("208Pb", t.initialconcentration_208pb);
        t.pb207pos = add_slot("207Pb", t.initialconcentration_207pb);
        t.pb206pos = add_slot("206Pb", t.initialconcentration_206pb);
        t.pb204pos = add_slot("204Pb", t.initialconcentration_204pb);
        t.he4pos = add_slot("4He", t.initialconcentration_4he);
        t.he3pos = add_slot("3He", t.initialconcentration_3he);
      }
    }
    // An empty element range ends one below its start. With te1pos 6, two elements give tenpos 7
    // and nte 2; none gives tenpos 5 and nte 0.
    t.tenpos = t.ntracervar;
    const int nte = t.tenpos - t.te1pos + 1;
    t.ncolours += nte;
    if (nte != t.ntraceelements)
      ORV_FAIL(collective, free_text("ERROR: nTraceElements disagrees between composition & tracers", nte, t.ntraceelements));
    // Only after the check above: the tables are sized by ntraceelements but indexed by slot
    // position, so the two counts have to agree.
    if (t.traceelements) set_element_tables();
    if (t.track_grainsize) {
      say0("  Tracers track grain size");
      // Grain size slots come after tenpos so that they are not counted as trace elements, yet
      // before xxnpos so that they belong to the colours.
      t.gspos = add_slot("Grain size", gs.gs_initsize(1));
      ++t.ncolours;
      if (gs.gs_twophases) {
        t.gs2pos = add_slot("Grain size2", gs.gs_initsize(2));
        t.curvpos = add_slot("GSIntCurv", gs.curv_init);
        t.ncolours += 2;
      }
    }
    t.xxnpos = t.ntracervar;
  } else {
    say0("  Tracers only in some areas");
    // Without a type slot, typepos points at slot 1, the x coordinate, so code that goes through
    // typepos then works on x.
    t.typepos = 1;
  }
  if (t.tracers_noadvection) say0("NOT advecting tracers!");
  if (t.tracers_strain) {
    say0("  Tracking strain ellipses for tracers");
    t.strain_2d = false;
    // Only the first component's position is kept. add_tracer copies nine values from there, so
    // the nine slots must stay consecutive.
    t.defpos = add_slot("DefTensxx");
    for (const char* n : {"DefTensxy", "DefTensxz", "DefTensyx", "DefTensyy", "DefTensyz", "DefTenszx", "DefTenszy",
                          "DefTenszz"})
      add_slot(n);
  }
  if (t.tracers_recstartpos) {
    say0("  Recording start position of each tracer");
    t.startpos = add_slot("x_Start");
    add_slot("y_Start");
    add_slot("z_Start");
  }

  // Switches can exceed the limit together: coordinates 3, type and mass 2, K-Ar 3, Sm-Nd 3,
  // U-Th-Pb-He 9, strain 9 and start position 3 make 32. The test has to precede the listing,
  // which reads the name table up to ntracervar.
  if (t.ntracervar > max_tracer_var) ORV_FAIL(collective, "ERROR: MAXNTRACERVAR in tracers_mod too small");
  say0("  Each tracer contains:");
  for (int i = 1; i <= t.ntracervar; ++i) say0(i, t.tracervarname[i - 1]);
}

}  // namespace orv
