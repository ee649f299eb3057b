/*
 * Prepares the viscosity law at start-up and reports it. setup_viscosity checks and adjusts the
 * settings, fills the per-field tables, fixes the reference pressure, normalises the prefactors,
 * assigns the viscosity slots and prints a summary. The prefactors a_eta are found in one of three
 * ways: chained downward across the phase changes, set layer by layer at one reference state, or
 * chained with factors from a calibration run. The steps communicate through shared records, above
 * all viscostuff, so later ones rely on what earlier ones wrote.
 */
#include "rheology/setup_viscosity.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "material/material_messages.hpp"
#include "material/phase_functions.hpp"
#include "material/property_lookups.hpp"
#include "material/solidus.hpp"
#include "parallel/message.hpp"
#include "parallel/utilities.hpp"
#include "rheology/etalaw.hpp"
#include "rheology/grainsize_calibration.hpp"
#include "rheology/viscosity_slots.hpp"
#include "state/bcs.hpp"
#include "state/comppars.hpp"
#include "state/contstuff.hpp"
#include "state/control.hpp"
#include "state/grainsizeparameters.hpp"
#include "state/settings_writer.hpp"
#include "state/grid.hpp"
#include "state/iterpars.hpp"
#include "state/meltstuff.hpp"
#include "state/phase_change.hpp"
#include "state/refstat.hpp"
#include "state/tracerstuff.hpp"
#include "state/viscostuff.hpp"

namespace orv {
namespace {

// Absolute temperature of the Arrhenius laws.
double tabs(double t) { return t + viscostuff.ts_eta - bcs.topt_val; }

struct Material {
  int field;
  double deta;
  int law;
  double c0;
};

// Per-field law, contrast and reference concentration.
void composition_tables() {
  viscostuff_t& v = writable(viscostuff);
  bcs_t& bcs = writable(orv::bcs);
  const comppars_t& cp = comppars;
  const tracerstuff_t& ts = tracerstuff;
  const contstuff_t& cs = contstuff;
  // Fields not switched on below keep these defaults: law 0, contrast 1 and reference
  // concentration 0.
  v.c_etalaw.fill(0);
  v.deta_c.fill(1.0);
  v.c0_eta.fill(0.0);
  auto set = [&](int i, double deta, int law, double c0) {
    // Field numbers outside 1 to 25 are ignored, so a field without a valid number cannot write
    // outside the tables.
    if (i < 1 || i > 25) return;
    v.deta_c(i) = deta;
    v.c_etalaw(i) = law;
    v.c0_eta(i) = c0;
  };
  if (bcs.free_surface_duretz) {
    say0_fmt("(a)", " ATTENTION: setting air_layer=.true. for free_surface_Duretz");
    // This switch also acts later: prefactors_chained then subtracts the air thickness from the
    // depth of each phase change.
    bcs.air_layer = true;
    v.eta_air = 0.0;
    if (cp.c_air >= 1) v.c_etalaw(cp.c_air) = 0;
  } else if (bcs.air_layer) {
    say0_fmt("(a)", " ATTENTION: Setting cetalaw(air)=5 (threshold behaviour)");
    set(cp.c_air, v.deta_basalt, 5, 0.0);
  }
  if (ts.oxides_compositions)
    for (int i : {cp.c_sio2, cp.c_mgo, cp.c_feo, cp.c_xo}) set(i, 1.0, 0, 0.0);
  // The two reference concentrations add up to 1: 0.2 for basalt leaves 0.8 for harzburgite.
  if (ts.basalt_harzburgite) {
    set(cp.c_basalt, v.deta_basalt, v.etalaw_basalt, v.c0eta_basalt);
    set(cp.c_harz, 1.0, 1, 1.0 - v.c0eta_basalt);
  }
  if (ts.continental_crust) set(cp.c_ccrust, v.deta_ccrust, v.etalaw_ccrust, v.c0eta_ccrust);
  if (control.cont_tracers) {
    set(cp.c_archean, v.deta_archean, v.etalaw_archean, v.c0eta_archean);
    if (cs.cont_crust) set(cp.c_ccrust, v.deta_ccrust, v.etalaw_ccrust, v.c0eta_ccrust);
    if (cs.phanerozoic_belts || cs.phanerozoic_sutures)
      set(cp.c_phanerozoic, v.deta_phanerozoic, v.etalaw_phanerozoic, v.c0eta_phanerozoic);
    if (cs.proterozoic_belts || cs.proterozoic_sutures)
      set(cp.c_proterozoic, v.deta_proterozoic, v.etalaw_proterozoic, v.c0eta_proterozoic);
  }
  if (ts.primordial_layer) set(cp.c_prim, v.deta_primordial, v.etalaw_primordial, v.c0eta_primordial);
  if (ts.metal) set(cp.c_metal, v.deta_metal, v.etalaw_metal, v.c0eta_metal);
  if (ts.traceelement_water) set(cp.c_h2o, v.deta_water, v.etalaw_water, v.c0eta_water);
  if (ts.traceelement_hpe) set(cp.c_hpe, 1.0, 0, 0.0);
  // For grain size the contrast slot holds an exponent and the concentration slot a reference size
  // of 100. prefactors_for_grainsize raises the second to the first: an exponent of 3 gives 1e6.
  if (ts.track_grainsize) {
    set(cp.c_gs, grainsizeparameters.grainsize_n_eta, 8, 100.0);
    if (grainsizeparameters.gs_twophases) set(cp.c_gs2, grainsizeparameters.grainsize_n_eta, 8, 100.0);
  }

  // yield parameters per field
  struct Yield {
    double s, ds, coh, fr;
  };
  const Yield global{v.stressy_eta, v.dstressy_eta_dp, v.cohesion_eta, v.frictioncoeff_eta};
  auto put = [&](int i, const Yield& y) {
    if (i < 1 || i > 25) return;
    v.stressy_etac(i) = y.s;
    v.dstressy_etac(i) = y.ds;
    v.cohesion_etac(i) = y.coh;
    v.frictioncoeff_etac(i) = y.fr;
  };
  // With field-dependent yielding, a field that gets no entry below keeps these zeros.
  v.stressy_etac.fill(0.0);
  v.dstressy_etac.fill(0.0);
  v.cohesion_etac.fill(0.0);
  v.frictioncoeff_etac.fill(0.0);
  if (!v.c_dependent_yieldpars) {
    for (int i = 1; i <= 25; ++i) put(i, global);
    return;
  }
  const Yield ccrust{v.stressy_ccrust, v.dstressy_ccrust, v.cohesion_ccrust, v.frictioncoeff_ccrust};
  if (ts.basalt_harzburgite) {
    put(cp.c_basalt, {v.stressy_basalt, v.dstressy_basalt, v.cohesion_basalt, v.frictioncoeff_basalt});
    put(cp.c_harz, global);
  }
  if (ts.continental_crust) put(cp.c_ccrust, ccrust);
  if (control.cont_tracers) {
    put(cp.c_archean, {v.stressy_archean, v.dstressy_archean, v.cohesion_archean, v.frictioncoeff_archean});
    if (cs.cont_crust) put(cp.c_ccrust, ccrust);
    if (cs.phanerozoic_belts || cs.phanerozoic_sutures)
      put(cp.c_phanerozoic,
          {v.stressy_phanerozoic, v.dstressy_phanerozoic, v.cohesion_phanerozoic, v.frictioncoeff_phanerozoic});
    if (cs.proterozoic_belts || cs.proterozoic_sutures)
      put(cp.c_proterozoic,
          {v.stressy_proterozoic, v.dstressy_proterozoic, v.cohesion_proterozoic, v.frictioncoeff_proterozoic});
  }
  if (ts.primordial_layer)
    put(cp.c_prim, {v.stressy_primordial, v.dstressy_primordial, v.cohesion_primordial, v.frictioncoeff_primordial});
  if (ts.metal) put(cp.c_metal, {v.stressy_metal, v.dstressy_metal, v.cohesion_metal, v.frictioncoeff_metal});
  if (bcs.air_layer) put(cp.c_air, global);
}

// Reference pressure: the adiabat at the half-level closest to the
// reference depth. The search starts at the bottom wall (half-level 0):
// the two ghost half-levels below it have no adiabat.
void reference_pressure() {
  viscostuff_t& v = writable(viscostuff);
  const refstat_t& r = refstat;
  // The search gets kmax + 1 points, so the surface half-level takes part, and the lower limit of
  // 0 leaves at least the bottom wall.
  const int kmax = std::max(0, r.idsurf);
  const int k = iclosest(grid.domain_depth - v.d0_eta, kmax + 1, &grid.zg2(0), 1);
  v.p0_eta = r.pref_adiabat.allocated() ? r.pref_adiabat(k) : 0.0;
  // The reference pressure in the form the laws use. Without pressure dependence it is depth times
  // gravity times density: 100 km, 10 m/s2 and 3300 kg/m3 give 3.3e9 Pa.
  v.pd0_eta = v.pressuredeprheology ? v.p0_eta * r.drho_thermal / r.ra0 : v.d0_eta * r.grav0 * r.density0;
}

// Prefactor table rows. vscale: factors by which the shown activation
// volumes are multiplied.
void row_a(int j, int s, const std::array<double, 2>& vscale = {1.0, 1.0}) {
  const viscostuff_t& v = viscostuff;
  // Only the printed volumes are multiplied: v_eta stays unscaled until the chain is complete, so
  // the table has to apply the factors itself.
  say0_fmt("(2i4,1p,4e10.3,0p,2f9.4)", j, s, v.e_eta(1, j, s), v.e_eta(2, j, s), v.v_eta(1, j, s) * vscale[0],
           v.v_eta(2, j, s) * vscale[1], v.a_eta(1, j, s), v.a_eta(2, j, s));
}

// Prints the volumes as stored, without factors, and the prefactors with exponents instead of
// fixed decimals.
void row_b(int j, int s) {
  const viscostuff_t& v = viscostuff;
  say0_fmt("(2i4,1p,6e10.3)", j, s, v.e_eta(1, j, s), v.e_eta(2, j, s), v.v_eta(1, j, s), v.v_eta(2, j, s),
           v.a_eta(1, j, s), v.a_eta(2, j, s));
}

// How the chained prefactors are normalised: the reference factors of the
// two mechanisms in the shallowest layer, factors on the activation volumes
// and, when `jump660` is set, the ratio terms at the transition between
// layers 2 and 3 (the calibrated 660 km jumps); calibrated tables print
// every row in layout A.
struct ChainSettings {
  // In these arrays index 0 is diffusion creep and 1 dislocation creep, while the tables of
  // viscostuff count the two mechanisms from 1.
  std::array<double, 2> b{1.0, 1.0};
  std::array<double, 2> vscale{1.0, 1.0};
  bool jump660 = false;
  std::array<double, 2> l660{0.0, 0.0};
};

// Activation volumes of layer j of system s at pressure p, times the calibration factors. The
// reference state and the phase changes both go through here, so one chain uses one consistent set
// of volumes.
std::array<double, 2> scaled_volumes(double p, int j, int s, const ChainSettings& cs) {
  std::array<double, 2> vv = v_eta_of_p(p, j, s);
  vv[0] *= cs.vscale[0];
  vv[1] *= cs.vscale[1];
  return vv;
}

// Prefactors chained across the phase changes: the shallowest layer of each
// system is normalised at the reference state; each deeper layer differs
// from the one above by the prescribed jump at the change's own temperature
// and pressure.
void prefactors_chained(const ChainSettings& cs) {
  viscostuff_t& v = writable(viscostuff);
  const double r = v.rconst, rt0 = r * tabs(v.t0_eta);
  for (int s = 1; s <= phase_change.nphase_systems; ++s) {
    say0_fmt("(a)", " --- deta_p is applied at *phase change T&d* ---");
    // Layer numbers grow upward: nlyr(s) is the shallowest layer and 1 the deepest. The loop
    // further down therefore counts j down and reads j + 1, which is already final.
    const int top = refstat.nlyr(s);
    const std::array<double, 2> vt = scaled_volumes(v.pd0_eta, top, s, cs);
    const double dl = v.deta_p(top, s);
    for (int m = 1; m <= 2; ++m) {
      const double base = std::log(cs.b[m - 1] * dl);
      switch (v.ietalaw) {
        case 1:
          // a_eta is a logarithm. Subtracting the exponent (E + pV) / RT at the reference state
          // makes it cancel there and leaves b times deta_p. With b = 1e21, deta_p = 1, pV = 0, E
          // = 300 kJ/mol and 1600 K this is 48.35 - 22.55 = 25.80.
          v.a_eta(m, top, s) = base - (vt[m - 1] * v.pd0_eta + v.e_eta(m, top, s)) / rt0;
          break;
        case 2:
          // Nothing to subtract: law 2 counts temperature and pressure from the reference state,
          // as its step below shows, so its exponent is 0 there.
          v.a_eta(m, top, s) = base;
          break;
        case 3:
          v.a_eta(m, top, s) = base - v.e_eta(m, top, s) * tsolidus(v.d0_eta, v.pd0_eta) / v.t0_eta;
          break;
        case 4:
          // Only the energy part is removed, because law 4 counts its pressure term from pd0_eta.
          v.a_eta(m, top, s) = base - v.e_eta(m, top, s) / rt0;
          break;
        case 6:
          ORV_FAIL_EACH("ERROR: ietalaw=6 not compatible with phase_dep_Eeta");
        default:
          break;
      }
    }
    if (cs.jump660)
      row_a(top, s, cs.vscale);
    else
      row_b(top, s);
    for (int j = top - 1; j >= 1; --j) {
      double tph = phase_change.tp0(j, s);
      // A stored temperature of 0 is replaced because law 3 divides by tph.
      if (tph == 0.0) tph = 1.0;
      if (phase_change.idph(j, s) < 0) {
        // A negative idph gives no half-level from which to read a pressure. The layer then
        // inherits the prefactors from above, without a jump and without a table row.
        for (int m = 1; m <= 2; ++m) v.a_eta(m, j, s) = v.a_eta(m, j + 1, s);
        continue;
      }
      double d = phase_change.dp0(j, s);
      // The depth of the change includes the air, so 810 km under 150 km of air counts as 660 km.
      // The small floor keeps the depth positive when the air is thicker than that.
      if (bcs.air_layer) d = std::max(d - bcs.air_thickness, 1e-6 * grid.domain_depth);
      // Same two conversions as in reference_pressure, so p and pd0_eta can be subtracted from
      // each other.
      const double p = v.pressuredeprheology
                           ? refstat.pref_adiabat(phase_change.idph(j, s)) * refstat.drho_thermal / refstat.ra0
                           : d * refstat.grav0 * refstat.density0;
      const std::array<double, 2> vu = scaled_volumes(p, j + 1, s, cs), vl = scaled_volumes(p, j, s, cs);
      // The jump is the quotient of the two contrasts: a layer with 30 under one with 1 adds ln 30
      // = 3.40 to the logarithm.
      const double lm = std::log(v.deta_p(j, s) / v.deta_p(j + 1, s));
      for (int m = 1; m <= 2; ++m) {
        // Differences are upper minus lower layer. Adding them to the prefactor offsets the change
        // in the exponent at this temperature and pressure, so only the prescribed jump remains
        // there.
        const double dv = vu[m - 1] - vl[m - 1], de = v.e_eta(m, j + 1, s) - v.e_eta(m, j, s);
        double step;
        switch (v.ietalaw) {
          case 1:
            // An energy that falls by 50 kJ/mol across a change at 1600 K adds 50000 / 13303 =
            // 3.76.
            step = (de + p * dv) / (r * tabs(tph));
            break;
          case 2:
            step = -de * (tph - v.t0_eta) + (p - v.pd0_eta) * dv;
            break;
          case 3:
            step = de * tsolidus(d, p) / tph;
            break;
          case 4:
            step = de / (r * tabs(tph)) + (p - v.pd0_eta) * dv;
            break;
          default:
            ORV_FAIL_EACH("ERROR: ietalaw out of range");
        }
        // Between layers 3 and 2 a calibrated chain uses a separate jump for each mechanism in
        // place of the deta_p ratio, which is the same for both.
        v.a_eta(m, j, s) = v.a_eta(m, j + 1, s) + step + (cs.jump660 && j == 2 ? cs.l660[m - 1] : lm);
      }
      row_a(j, s, cs.vscale);
    }
  }
}

// Prefactors that anticipate grain-size evolution: process 0 runs the
// calibration column and every process receives its results by a global
// sum, together with the growth law of phase 1 that the calibration chose;
// the creep tables are then rescaled and chained with the calibrated
// reference factors, volumes and 660 km jumps.
void prefactors_for_grainsize() {
  viscostuff_t& v = writable(viscostuff);
  grainsizeparameters_t& gp = writable(grainsizeparameters);
  const int nsys = phase_change.nphase_systems;
  // Checked before the long calibration, which could not be used anyway.
  if (!v.phase_dep_eeta || (nsys > 0 && !v.deta_p_correct_jumps))
    ORV_FAIL_EACH("Must use phase_dep_Eeta and deta_p_correct_jumps for GS rescaling routine");

  // Must start at zero on each process: only process 0 fills it, so the global sum hands its
  // values to all processes unchanged.
  std::array<double, 10> res{};
  for (const char* line :
       {"Reference viscosity and activation volumes recomputed", "for compatibility with grain size evolution routine",
        "Usual activation volumes have to be decreased because grain size will",
        "modify the viscosity profile, this has to be anticipated."})
    console::line(console::always, line);
  if (control.me0) {
    const CalibrationResult c = find_v_eta0_compatible_with_gs_evolution();
    // The growth-law entries are read after the calibration has returned, because it writes them.
    res = {c.zeta,         c.rheoloc[0],  c.rheoloc[1], c.vdifrescale, c.vdisrescale, c.viscosity_jump_660_dif,
           c.viscosity_jump_660_dis, gp.gg_k0(1), gp.gg_p(1),  gp.gg_e(1)};
  }
  grsum(res.data(), static_cast<int>(res.size()), grid.gl);
  const double zeta = res[0], vdifrescale = res[3], vdisrescale = res[4];
  // The other processes still hold the growth law from before the calibration; without these lines
  // they would differ from process 0.
  gp.gg_k0(1) = res[7];
  gp.gg_p(1) = res[8];
  gp.gg_e(1) = res[9];

  for (int s = 1; s <= 8; ++s)
    for (int j = 1; j <= 5; ++j) {
      // The column runs overwrite rheopref on process 0, so the table is refilled on each process,
      // with the same pair of prefactors in all layers and systems.
      v.rheopref(1, j, s) = res[1];
      v.rheopref(2, j, s) = res[2];
    }
  ORV_CHECK(comppars.c_gs >= 1, "setup_viscosity", "grain-size calibration without a grain-size field");
  // Layer 4 of system 1 supplies the reference energies and volumes for both factors, which then
  // start the chain of each system.
  std::array<double, 2> vr = v_eta_of_p(v.pd0_eta, 4, 1);
  vr[0] *= vdifrescale;
  vr[1] *= vdisrescale;
  const double rt0 = v.rconst * tabs(v.t0_eta), chi = gp.chium;
  ChainSettings cs;
  // Reference viscosity as the inverse of twice the strain-rate law, 1 / (2 zeta A exp(-(E + pV) /
  // RT)), times the grain size to its exponent. Diffusion creep carries (1 + chi) / chi and
  // dislocation creep 1 + chi: chi = 0.5 gives 3 and 1.5.
  cs.b[0] = (1.0 + chi) /
            (2.0 * chi * zeta * std::exp(-(vr[0] * v.pd0_eta + v.e_eta(1, 4, 1)) / rt0) * v.rheopref(1, 4, 1)) *
            std::pow(v.c0_eta(comppars.c_gs), v.deta_c(comppars.c_gs));
  // The stress is converted from Pa to MPa before the power is taken: 2e6 with n = 3 gives 2 to
  // the power -2, or 0.25.
  cs.b[1] = (1.0 + chi) / (2.0 * zeta * std::exp(-(vr[1] * v.pd0_eta + v.e_eta(2, 4, 1)) / rt0) * v.rheopref(2, 4, 1)) *
            std::pow(v.stress0_eta(4, 1) / 1e6, 1.0 - v.n_eta(4, 1));

  say0_fmt("(a)", " lyr sys  Ediff     Edisl     Vdiff    Vdisl      Adiff    Adisl");
  if (nsys == 0) return;
  cs.vscale = {vdifrescale, vdisrescale};
  cs.jump660 = true;
  // The factors with chium, built into b above, are exchanged for those with chilm. With chium =
  // 1, chilm = 0.1 and unit jumps, diffusion creep gets ln 5.5 = 1.70 and dislocation creep ln
  // 0.55 = -0.60.
  cs.l660[0] = std::log(((1.0 + gp.chilm) / gp.chilm) * (gp.chium / (1.0 + gp.chium)) * res[5]);
  cs.l660[1] = std::log(((1.0 + gp.chilm) / (1.0 + gp.chium)) * res[6]);
  prefactors_chained(cs);
  // The tables may change only now, since the chain applied the volume factors itself and needed
  // the original deta_p. From here on v_eta carries the factors, and deta_p is 1 because a_eta
  // holds the contrasts.
  for (int s = 1; s <= nsys; ++s)
    for (int j = 1; j <= refstat.nlyr(s); ++j) {
      v.v_eta(1, j, s) *= vdifrescale;
      v.v_eta(2, j, s) *= vdisrescale;
      v.deta_p(j, s) = 1.0;
    }
}

// Prefactors at the reference temperature and depth.
void prefactors_reference() {
  viscostuff_t& v = writable(viscostuff);
  const double r = v.rconst, rt0 = r * tabs(v.t0_eta);
  const int nsys = v.phase_dep_eeta ? phase_change.nphase_systems : 1;
  // The count is held at 0 or above because a negative one converted to size_t would request an
  // enormous vector.
  std::vector<double> c0(static_cast<std::size_t>(std::max(comppars.ncompfields, 0)));
  for (std::size_t i = 0; i < c0.size(); ++i) c0[i] = v.c0_eta(static_cast<int>(i) + 1);
  const std::vector<double> f0(static_cast<std::size_t>(std::max(meltstuff.nmeltfields, 0)), 0.0);
  for (int s = 1; s <= nsys; ++s) {
    say0_fmt("(a)", " --- deta_p is applied at *reference T&d* ---");
    const double dph = deta_phase(v.t0_eta, v.t0_eta, v.t0_eta, c0, f0, v.d0_eta, 1.0, 1.0);
    // Without phase dependence a single system is set up, with at least one layer even if nlyr is
    // 0.
    const int nl = v.phase_dep_eeta ? refstat.nlyr(s) : std::max(refstat.nlyr(1), 1);
    for (int j = 1; j <= nl; ++j) {
      // Dividing by the phase contrast found at the reference state makes deta_p relative to it:
      // 30 against 10 gives a factor of 3.
      const double u = v.phase_dep_eeta ? v.deta_p(j, s) / dph : 1.0;
      const double base = std::log(u * v.eta0);
      const std::array<double, 2> vr = v_eta_of_p(v.pd0_eta, j, s);
      for (int m = 1; m <= 2; ++m) {
        // The forms match those of the top layer in prefactors_chained, but here each layer is
        // normalised by itself at the reference state, so no layer depends on another.
        switch (v.ietalaw) {
          case 1:
            // the law multiplies the volume by the law pressure, which is
            // the reference pressure at the reference state
            v.a_eta(m, j, s) = base - (vr[m - 1] * v.pd0_eta + v.e_eta(m, j, s)) / rt0;
            break;
          case 2:
            v.a_eta(m, j, s) = base;
            break;
          case 3:
            v.a_eta(m, j, s) = base - v.e_eta(m, j, s) * tsolidus(v.d0_eta, v.pd0_eta) / v.t0_eta;
            break;
          case 4:
            v.a_eta(m, j, s) = base - v.e_eta(m, j, s) / rt0;
            break;
          case 6: {
            // Law 6 stores a plain factor, not a logarithm, and uses neither eta0 nor the phase
            // contrast. For t0_eta = 1, x is 56, the exponent 0.368 and the factor 0.69.
            const double x = 34.0 * v.t0_eta + 22.0;
            v.a_eta(m, j, s) = 1.0 / std::exp(7.72 - 0.18 * x + 0.00087 * x * x);
            break;
          }
          default:
            break;
        }
      }
      row_b(j, s);
    }
  }
}

}  // namespace

// Chooses how a_eta is found. The grain-size calibration has priority, the chain needs both of its
// switches, and the reference state serves the rest. pd0_eta must be set before, and the
// calibrated path also reads c0_eta and deta_c from composition_tables.
void setup_rheology_prefactors() {
  if (tracerstuff.track_grainsize && grainsizeparameters.renormrheoparstoanticipategs) {
    prefactors_for_grainsize();
    return;
  }
  say0_fmt("(a)", " lyr sys  Ediff     Edisl     Vdiff    Vdisl      Adiff    Adisl");
  if (viscostuff.phase_dep_eeta && viscostuff.deta_p_correct_jumps) {
    ChainSettings cs;
    // Both mechanisms start from eta0, so at the reference state each gives eta0 times deta_p of
    // the top layer.
    cs.b = {viscostuff.eta0, viscostuff.eta0};
    prefactors_chained(cs);
  } else
    prefactors_reference();
}

// Prints the active features, sample viscosities at the surface, mid-depth and bottom, and a
// profile along the reference adiabat. It evaluates the law itself, so the prefactors must be
// final.
void print_rheology_summary() {
  // Process 0 alone evaluates the viscosity law for the lines below.
  if (!control.me0) return;
  const viscostuff_t& v = viscostuff;
  const refstat_t& r = refstat;
  console::line(console::always, " Number of viscosity values per cell = ", v.nviscpoints);
  const std::pair<bool, const char*> features[] = {
      {v.diffusion_creep, "   Diffusion creep included"},
      {v.dislocation_creep, "   Dislocation creep included"},
      {v.plasticity, "   Plasticity included"},
      {tracerstuff.track_grainsize, "   Grain size evolution included"},
      {v.mean_t_eta, "   Viscosity dependent on MEAN temperature"},
      {v.vertonly_eta, "   Vertical viscosity variations only"},
      {v.horzonly_eta, "   Horizontal viscosity variations only"},
      {v.phase_dep_eeta, "   Phase-dependent viscosity parameters"},
      {v.rheological_transition_solid, "   Solid undergoes rheological transition due to interconnected weak phase"},
      {v.pressuredeprheology, "   Pressure- (not depth-)dependent viscosity"},
      {v.pressuredepvact, "   Activation volume decreases with pressure"},
      {bcs.free_surface_duretz, "   Zero viscosity air above a free surface"},
  };
  for (const auto& [on, text] : features)
    if (on) say0_fmt("(a)", text);

  double rate;
  if (v.diffusion_creep) {
    say0_fmt("(a)", "   Viscosity variation - diffusion creep :");
    // The value is passed twice to etalaw: this tiny one with diffusion creep, the reference
    // stress without it.
    rate = 1e-30;
  } else {
    say0_fmt("(a)", "   Viscosity variation - dislocation creep, stress0_eta :");
    rate = v.stress0_eta(1, 1);
  }
  std::vector<double> comp(static_cast<std::size_t>(std::max(comppars.ncompfields, 0)));
  for (std::size_t i = 0; i < comp.size(); ++i) comp[i] = v.c0_eta(static_cast<int>(i) + 1);
  std::vector<double> melt(static_cast<std::size_t>(std::max(meltstuff.nmeltfields, 0)), 0.0);
  std::array<double, 3> etac;
  // At start-up the top wall temperature in force is the setting's.
  auto eta = [&](double t, double d, double dz, double p) {
    return etalaw(t, kNoTemperature, 0.0, comp, melt, rate, rate, d, dz, dz, p, bcs.topt_val, etac);
  };
  const int nz = grid.nztot;
  const double dzs = 2.0 * grid.dzg(1, nz), ps = r.pref_adiabat(r.idsurf);
  // The stride of 2 visits cell centres only. Half-levels hold walls at even and centres at odd
  // numbers, so cell 32 finds its pressure at 65.
  const int imid = iclosest(grid.domain_depth / 2, nz, &grid.zg(1, 0), 2);
  const double dm = grid.domain_depth / 2, dzm = grid.dzg(0, imid) + grid.dzg(1, imid), pm = r.pref_adiabat(2 * imid + 1);
  const double db = grid.domain_depth, dzb = 2.0 * grid.dzg(0, 0), pb = r.pref_adiabat(0);
  const double ttop = bcs.topt_val;
  // Modes whose name begins with "iso" use bott_val; for others the bottom is taken as the top
  // temperature plus 1.
  const double tbot = bcs.bott_mode.rfind("iso", 0) == 0 ? bcs.bott_val : 1.0 + bcs.topt_val;
  const double trs = r.tref_surf, trm = ftref_ref(imid, 1), trb = ftref_ref(0, 0);
  {
    const double a = eta(ttop, 0.0, dzs, ps), b = eta(tbot, db, dzb, pb);
    console::form(console::always, "(a36,1p,3e12.4)", "                 surf, cmb, ratio : ", a, b, a / b);
  }
  {
    const double a = eta(trs * r.tratio_up, 0.0, dzs, ps), b = eta(trs, 0.0, dzs, ps), c = eta(ttop, 0.0, dzs, ps);
    console::form(console::always, "(a36,1p,4e12.4)", " near surface (min,ref,max,ratio) : ", a, b, c, c / a);
  }
  {
    const double a = eta(trm * r.tratio_up, dm, dzm, pm), b = eta(trm, dm, dzm, pm), c = eta(trm * r.tratio_lo, dm, dzm, pm);
    console::form(console::always, "(a36,1p,4e12.4)", " at mid-depth (min,ref,max,ratio) : ", a, b, c, c / a);
  }
  {
    const double a = eta(tbot, db, dzb, pb), b = eta(trb, db, dzb, pb), c = eta(trb * r.tratio_lo, db, dzb, pb);
    console::form(console::always, "(a36,1p,4e12.4)", "     near cmb (min,ref,max,ratio) : ", a, b, c, c / a);
  }
  if (v.aniso_visc_shear) say0_fmt("(a)", "Using anisotropic coarse-grid viscosities");

  say0_fmt("(a)", " -----Viscosity profile for reference adiabat & basalt fraction-----");
  if (control.dimensional_units)
    say0_fmt("(a)", "   depth(km)        T(K)     density(kg/m3) pressure(GPa) viscosity(Pa.s)");
  else
    say0_fmt("(a)", "   depth            T           density       depth(km)        T(K)      viscosity");
  std::vector<double> cref(comp.size(), 0.0);
  // Field numbers count from 1 and the vector from 0; the range test passes over an absent field.
  if (comppars.c_basalt >= 1 && comppars.c_basalt <= static_cast<int>(cref.size()))
    cref[comppars.c_basalt - 1] = phase_change.basalt_frac_ref;
  if (comppars.c_harz >= 1 && comppars.c_harz <= static_cast<int>(cref.size()))
    cref[comppars.c_harz - 1] = 1.0 - phase_change.basalt_frac_ref;
  const double nt = kNoTemperature;
  for (int iz = nz - 1; iz >= 0; --iz) {
    const double depth = grid.domain_depth - grid.zg(1, iz);
    const double t = ftref(iz, 1, nt, 0.0, 0.0, cref, melt);
    const double tp = ftref(iz + 1, 1, nt, 0.0, 0.0, cref, melt);
    const double tm = ftref(iz - 1, 1, nt, 0.0, 0.0, cref, melt);
    const double rho = frho(iz, 1, nt, 0.0, 0.0, cref, melt);
    // Distances to the centres above and below, matching tp and tm. At iz = 0 both the lower
    // temperature and its spacing come from ghost level -1.
    const double dzp = grid.dzg(1, iz) + grid.dzg(0, iz + 1), dzmm = grid.dzg(1, iz - 1) + grid.dzg(0, iz);
    const double p = r.pref_adiabat(2 * iz + 1);
    const double e = etalaw(t, tp, tm, cref, melt, rate, rate, depth, dzp, dzmm, p, bcs.topt_val, etac);
    if (control.dimensional_units)
      console::form(console::always, "(3f14.5,1p,2e13.3)", depth / 1000.0, t, rho, p / 1e9, e);
    else
      console::form(console::always, "(5f14.5,1p,e13.3)", depth, t, rho, depth * grid.d_dimensional / 1000.0,
                    t * r.deltat_dimensional, e);
  }
}

// Runs the whole set-up in an order that matters: settings are checked and corrected first,
// because the tables and prefactors copy them and would keep the uncorrected values.
void setup_viscosity() {
  auto& iterpars = writable(orv::iterpars);
  viscostuff_t& v = writable(viscostuff);
  console::form(console::always, "(/,a)", "********* Viscosity *********");
  if (!v.diffusion_creep && !v.dislocation_creep)
    ORV_FAIL_EACH("ERROR: diffusion creep and/or dislocation creep must be switched on");
  if (v.pressuredepvact) {
    if (v.ietalaw != 1) ORV_FAIL_EACH("ERROR: must use ietalaw=1 with PressureDepVact");
    if (!v.pressuredeprheology)
      ORV_FAIL_EACH("ERROR: must use PressureDepRheology=.true. when PressureDepVact=.true.");
  }
  // Inverted cut-offs would clip every viscosity to eta_min, silently
  // making any law a constant one.
  if (!(v.eta_min <= v.eta_max))
    ORV_FAIL(collective, "ERROR: eta_min = " + real_text(v.eta_min) + " is above eta_max = " + real_text(v.eta_max) +
                             ": the viscosity cut-offs are inverted");
  if (control.dimensional_units) {
    // Gas constant in J/(mol K). Non-dimensional runs use 1, so their activation energies are in
    // units of temperature.
    v.rconst = 8.3144598;
  } else {
    v.rconst = 1.0;
    if (v.eta0 != 1.0) say0_fmt("(a)", "Setting eta0=1 because nondimensional units");
    v.eta0 = 1.0;
  }
  if (v.pressuredeprheology && !control.total_pressure)
    ORV_FAIL(collective, "ERROR: total_pressure must be .true. with PressureDepRheology");
  // Both flags are cleared here; the outer one is raised again below only for a viscosity that
  // depends on the flow.
  iterpars.inner_eta_iter = false;
  iterpars.outer_eta_iter = false;

  if (v.phase_dep_eeta && control.phase_changes) {
    say0_fmt("(a)", 
        "ATTENTION: Setting deta_*=1.0 for bulk composition: viscosity variation is set via phase systems "
        "(phase_dep_Eeta=.true.)");
    // Has to come before composition_tables copies these contrasts; otherwise bulk composition and
    // phase systems would both change the viscosity.
    v.deta_basalt = v.deta_ccrust = v.deta_archean = v.deta_phanerozoic = v.deta_proterozoic = v.deta_primordial =
        v.deta_metal = 1.0;
  } else {
    // Switched off when the run has no phase changes, which is why the test of
    // rheological_transition_solid comes afterwards.
    v.phase_dep_eeta = false;
  }
  if (v.rheological_transition_solid && !v.phase_dep_eeta)
    ORV_FAIL(collective, "ERROR: need phase_dep_Eeta for rheological_transition_solid to work");

  if (control.composition || control.tracers)
    composition_tables();
  else
    v.c_dependent_yieldpars = false;

  v.melt_phase_has_solid_viscosity = v.melt_phase_has_solid_viscosity && control.melting;
  if (v.eta_melt && meltstuff.melt_phase_systems && v.phase_dep_eeta && !v.melt_phase_has_solid_viscosity &&
      v.etalaw_melt != 1) {
    say0_fmt("(a)", " ATTENTION: Setting deta_melt=1.0 because melt viscosity dependence is set via phase systems");
    v.deta_melt = 1.0;
  }
  // A negative value asks for the top temperature. tabs then returns its argument unchanged, as
  // the two offsets cancel.
  if (v.ts_eta < 0.0) {
    say0_fmt("(a)", "    Setting Ts_eta=TopT_val");
    v.ts_eta = bcs.topt_val;
  }
  v.const_eta = false;

  // Largest stress exponent over 5 layers and 8 systems. If none exceeds 1, dislocation creep is
  // switched off and needs no outer iteration, though plasticity still does.
  double nmax = v.n_eta(1, 1);
  for (int s = 1; s <= 8; ++s)
    for (int j = 1; j <= 5; ++j) nmax = std::max(nmax, v.n_eta(j, s));
  if (v.dislocation_creep && nmax > 1.0) {
    iterpars.outer_eta_iter = true;
  } else {
    v.dislocation_creep = false;
    if (v.plasticity) iterpars.outer_eta_iter = true;
  }

  // The prefactors need pd0_eta from this call, and the summary comes last because it evaluates
  // the finished law.
  reference_pressure();
  setup_rheology_prefactors();
  set_viscosity_slots();
  print_rheology_summary();
}

}  // namespace orv
