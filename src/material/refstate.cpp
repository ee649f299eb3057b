/*
 * Builds the reference profiles in a fixed order, because each stage reads what the one before
 * left in refstat. The property model and density switches are settled first, then uniform surface
 * values fill the arrays and each phase system is integrated downwards and matched at its
 * transitions. Two weights then merge systems 1 and 2 into column means, which set the bottom
 * temperature and heat flux. Last, a single adiabat for the mixed composition is iterated, and its
 * density is integrated into pressure. Layers are numbered from the bottom up, and half-levels run
 * from 0 at the bottom to idsurf at the surface.
 */
#include "material/refstate.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "material/layer_profile.hpp"
#include "material/material_messages.hpp"
#include "material/phase_functions.hpp"
#include "material/property_lookups.hpp"
#include "material/property_table_files.hpp"
#include "material/property_tables.hpp"
#include "material/refstate_report.hpp"
#include "material/temperature_entropy.hpp"
#include "parallel/utilities.hpp"
#include "state/bcs.hpp"
#include "state/comppars.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/meltstuff.hpp"
#include "state/perplexstuff.hpp"
#include "state/phase_change.hpp"
#include "state/refstat.hpp"
#include "state/tracerstuff.hpp"
#include "state/settings_writer.hpp"

namespace orv {
namespace {

// Ends the run if the sweeps in combined_adiabat have not settled by then.
constexpr int kMaxAdiabatSweeps = 100;
constexpr double kAdiabatTolerance = 1e-5;  // relative, as the pointwise inversion

// The indices are half-level, layer (up to 5) and system (up to 8). Profiles that already exist
// are refused, so clear_refstate has to run before a second build.
void allocate_profiles() {
  refstat_t& r = writable(refstat);
  const int top = 2 * grid.nztot;
  for (FArray<double, 3>* a : {&r.tref, &r.rhoref, &r.expanref, &r.co, &r.tkapparef, &r.tcondref, &r.cpref}) {
    if (a->allocated()) ORV_FAIL(collective, free_text("ERROR in setup_refstate: reference profiles already built"));
    a->allocate(Range{0, top}, Range{1, 5}, Range{1, 8});
  }
  for (FArray<double, 1>* a : {&r.tref_adiabat, &r.pref_adiabat, &r.rhoref_adiabat}) {
    if (a->allocated()) ORV_FAIL(collective, free_text("ERROR in setup_refstate: reference profiles already built"));
    a->allocate(Range{0, top});
  }
}

void choose_property_model() {
  // The local name hides the global record, so the assignments below go through the writable
  // reference.
  auto& phase_change = writable(orv::phase_change);
  refstat_t& r = writable(refstat);
  control_t& c = writable(control);
  if (r.perplex_properties) {
    say0("---Using PERPLEX-calculated properties");
    say0("    -> setting compressible=.true., dens_strat=.true., dens_actual=.true.");
    say0("        effective_Cp_alpha=.true., Birch_Murnaghan=.false.");
    c.compressible = c.dens_strat = c.dens_actual = true;
    phase_change.effective_cp_alpha = true;
    r.birch_murnaghan = false;
    // Expansivity times gravity times depth over heat capacity: 3e-5 * 9.8 * 2.89e6 / 1200 gives
    // 0.708. In dimensional units di0 keeps the value it had.
    if (!c.dimensional_units) {
      r.di0 = r.expan_dimensional * r.g_dimensional * grid.d_dimensional / r.cp_dimensional;
      say0("     Calculated Di0=", r.di0);
    }
    say0("  ...loading thermodynamic data files");
    load_thermo_data();
    // Tables are looked up without layers, so each end-member becomes a system with one layer and
    // no transitions. build_system and the report rely on this to skip the jump matching.
    phase_change.nphase.fill(0);
    phase_change.nphase_systems = perplexstuff.nendmembers;
    r.nlyr.fill(1);
    return;
  }
  r.nlyr.fill(1);
  if (c.phase_changes)
    for (int s = 1; s <= 8; ++s) r.nlyr(s) = phase_change.nphase(s) + 1;
  if (r.birch_murnaghan && c.compressible && c.dens_strat) {
    say0("---Using Birch-Murnaghan 3rd order equation of state");
  } else {
    if (r.birch_murnaghan) {
      say0("INFORMATION: SWITCHING OFF BIRCH-MURNAGHAN because no compression");
      r.birch_murnaghan = false;
    }
    say0("---Using (Wendrusk, 1996) reference state");
  }
}

void build_system(int s) {
  refstat_t& r = writable(refstat);
  phase_change_t& p = writable(phase_change);
  say0();
  if (r.perplex_properties) {
    say0_fmt("(a13,i2,a1,$)", " Composition ", s, ":");
    integrate_down(1, s);
  } else {
    say0_fmt("(a8,i2,a1,a,a1,$)", " System ", s, " ", p.sys_name(s), ":");
    // Unused transitions get a half-level meant to lie beyond the grid, so that a scan comparing k
    // with idph does not meet them.
    for (int j = 1; j <= 4; ++j) p.idph(j, s) = 10000;
    for (int j = 1; j <= p.nphase(s); ++j)
      p.idph(j, s) = iclosest(grid.domain_depth - p.dp0(j, s), r.idsurf + 2, &grid.zg2(-2), 1) - 2;
    say0_fmt("(i2,a7)", r.nlyr(s), " layers");
    integrate_down(r.nlyr(s), s);
    // Works from the uppermost transition down, matching layer j to layer j + 1 above it, so each
    // layer is corrected before it serves as the base for the next. A transition below the domain
    // is matched at half-level 0.
    for (int j = p.nphase(s); j >= 1; --j)
      get_correct_jumps(j + 1, j, std::max(p.idph(j, s), 0), p.drho_p(j, s), p.rho_p(j, s), p.pbuoy(j, s), s);
  }
  print_system_summary(s);
}

// Weights a, b of systems 1 and 2 in the reference mixture.
void mixing_weights(double& a, double& b) {
  if (refstat.perplex_properties) {
    a = tracerstuff.basalt_harzburgite ? phase_change.basalt_frac_ref : 1.0;
    b = 1.0 - a;
  } else if (phase_change.nphase_systems == 1) {
    a = 1, b = 0;
  } else {
    a = phase_change.ol_frac_ref;
    b = 1 - a;
  }
}

// Only the first two systems enter the mixture; with a single system b is ignored.
double mixed(const FArray<double, 3>& x, int k, int l1, int l2, double a, double b) {
  double v = a * x(k, l1, 1);
  if (phase_change.nphase_systems > 1) v += b * x(k, l2, 2);
  return v;
}

struct ColumnMeans {
  double rho_m = 0, rc = 0, length = 0;
};

// Mean density and conductive resistance of the reference column (trapezoid rule over the half-levels).
ColumnMeans column_means(double a, double b) {
  const refstat_t& r = writable(refstat);
  const phase_change_t& p = phase_change;
  const int ids = r.idsurf;
  const int n2 = p.nphase_systems > 1 ? 2 : 1;
  double m = 0, v = 0, rc = 0;
  int lyr[3] = {0, 1, 1};
  const double rmean = grid.gl.radmean;
  for (int k = 0; k <= ids; ++k) {
    if (k > 0 && k < ids)
      for (int s = 1; s <= n2; ++s) {
        // Climbs from layer 1 at the bottom and moves up on reaching a transition. With idph 10
        // and 30, half-levels 0 to 9 use layer 1, 10 to 29 layer 2 and the rest layer 3. The clamp
        // keeps j a valid index when there are no transitions.
        const int j = std::max(std::min(lyr[s], p.nphase(s)), 1);
        if (k == p.idph(j, s) && lyr[s] < r.nlyr(s)) ++lyr[s];
      }
    int l1 = lyr[1], l2 = lyr[2];
    // The surface takes the top layer whatever the climb has reached, matching how t_top is read
    // in setup_refstate.
    if (k == ids) l1 = r.nlyr(1), l2 = r.nlyr(2);
    const double rho = mixed(r.rhoref, k, l1, l2, a, b);
    const double kc = mixed(r.tcondref, k, l1, l2, a, b);
    double w;
    if (k == 0)
      w = grid.dzg2(0) / 2;
    else if (k == ids)
      w = grid.dzg2(ids - 1) / 2;
    else
      w = (grid.dzg2(k - 1) + grid.dzg2(k)) / 2;
    const double rad = grid.zg2(k) + grid.r_cmb;
    if (control.spherical) {
      m += rho * rad * rad * w;
      v += rad * rad * w;
      // Each slab's resistance is scaled by the area at radmean over its own area, so cm.rc
      // relates a temperature drop to the flux at the mean radius.
      rc += (rmean / rad) * (rmean / rad) * w / kc;
    } else if (control.cylindrical) {
      m += rho * (rad / rmean) * w;
      rc += w / ((rad / rmean) * kc);
    } else {
      m += rho * w;
      rc += w / kc;
    }
  }
  ColumnMeans cm;
  cm.rc = rc;
  const double rs = grid.r_surf, rcmb = grid.r_cmb;
  if (control.spherical) {
    cm.rho_m = m / v;
    // Shell volume over surface area, so heating per volume times this length is the surface flux.
    // Radii of 6371 and 3481 km give 1777 km, well under the 2890 km thickness.
    cm.length = (rs * rs * rs - rcmb * rcmb * rcmb) / (3 * rs * rs);
  } else if (control.cylindrical) {
    cm.rho_m = m;
    cm.length = (rs * rs - rcmb * rcmb) / (2 * rs);
  } else {
    cm.rho_m = m / grid.domain_depth;
    cm.length = grid.domain_depth;
  }
  return cm;
}

double internal_heating() {
  const tracerstuff_t& t = tracerstuff;
  // Tracked trace elements replace the prescribed heat sources only when both groups are on.
  // Either result is per unit mass, since callers multiply it by density.
  if (t.traceelement_u_th_pb_he && t.traceelement_k_ar)
    return 1.9086311305991526e-27 * t.initialconcentration_40k + 3.753145361229835e-26 * t.initialconcentration_238u +
           2.218470840245449e-25 * t.initialconcentration_235u + 1.0159807857299928e-26 * t.initialconcentration_232th;
  double h = 0;
  for (int i = 1; i <= refstat.nradiogenic; ++i) h += refstat.rh(i);
  return h;
}

void bottom_boundary(double t_top, double t_bot, double h, const ColumnMeans& cm) {
  refstat_t& r = writable(refstat);
  bcs_t& b = writable(bcs);
  const std::string& mode = b.bott_mode;
  if (mode.starts_with("flux")) {
    b.bott_val = 0;
    // With no prescribed bottom temperature, the conductive flux is taken as the internal heat
    // production that has to leave through the surface.
    r.fcond = h * cm.rho_m * cm.length;
    r.tratio_up = 1;
  } else if (mode.starts_with("iso")) {
    if (!r.core_cooling) r.core_superheat = 0;
    // Zero means that no temperature was given. Then the bottom is the surface value plus the
    // adiabatic rise and the superadiabatic drop: 300 + (2500 - 1600) + 2500 = 3700. Core
    // superheat is added afterwards in both cases.
    if (b.bott_val == 0) {
      say0(" Setting T_CMB with specified dT_superadiabatic");
      b.bott_val = t_bot - t_top + b.topt_val + r.deltat_super;
    } else {
      say0(" Using T_CMB value from par file");
    }
    if (r.core_superheat != 0) say0(" Adding core superheat to initial T_CMB");
    b.bott_val += r.core_superheat;
    // Ratio of the actual bottom temperature to the adiabat's foot; print_heat_summary multiplies
    // t_top by it to get the hottest temperature possible there.
    r.tratio_up = b.bott_val / t_bot;
    r.fcond = (b.bott_val - b.topt_val) / cm.rc;
  } else if (mode.starts_with("patch")) {
    r.tratio_up = b.bott_val / t_bot;
    r.fcond = (b.bott_val - b.topt_val) / cm.rc;
  }
  r.tratio_lo = b.topt_val / t_top;
}

// The reference composition: basalt_frac_ref basalt and the rest harzburgite in positions 1 and 2.
std::vector<double> reference_composition() {
  std::vector<double> c(static_cast<std::size_t>(std::max(comppars.ncompfields, 2)), 0.0);
  c[0] = phase_change.basalt_frac_ref;
  c[1] = 1 - phase_change.basalt_frac_ref;
  return c;
}

void combined_adiabat(double t_top, double t_bot) {
  refstat_t& r = writable(refstat);
  const int top = 2 * grid.nztot;
  const int iz0 = grid.gl.iz0;
  const std::vector<double> c = reference_composition();
  const std::vector<double> f(static_cast<std::size_t>(std::max(meltstuff.nmeltfields, 1)), 0.0);
  // The value handed to t_of_s to label the adiabat: the top temperature itself in dimensional
  // units, otherwise its excess over the boundary temperature.
  const double s = control.dimensional_units ? t_top : t_top - bcs.topt_val;
  FArray<double, 1>& ta = r.tref_adiabat;
  ta.fill(s);
  ta(0) = t_bot;
  ta(top) = t_top;
  for (int sweep = 1;; ++sweep) {
    double change = 0, size = 0;
    for (int iz = 0; iz < grid.nztot; ++iz) {
      double& t = ta(2 * iz + 1);
      const double t0 = t;
      // Solves at cell centres, the odd half-levels. Updates are made in place, so the neighbour
      // below is from this sweep and the one above from the last; repeated sweeps let them agree.
      // The two end values stay fixed.
      t_of_s(s, iz - iz0, c, f, t, ta(std::min(2 * iz + 3, top)), ta(std::max(2 * iz - 1, 0)), bcs.topt_val);
      change += std::fabs(t - t0);
      size += std::fabs(t);
    }
    say0_fmt("(a,1pe10.3)", "Ref Adiabat: change = ", change);
    // Tested before convergence because a NaN fails the comparison below and would run through all
    // the sweeps to end with a misleading message.
    if (!std::isfinite(change)) ORV_FAIL(collective, free_text("ERROR in setup_refstate: reference adiabat not finite"));
    if (change <= kAdiabatTolerance * size) break;
    if (sweep >= kMaxAdiabatSweeps)
      ORV_FAIL(collective, free_text("ERROR in setup_refstate: reference adiabat not converged after", kMaxAdiabatSweeps, " sweeps"));
  }
  // Cell faces were not touched by the sweeps. The geometric mean suits a profile that grows
  // exponentially with depth: 1600 and 1640 give 1619.88.
  for (int k = 2; k <= top - 2; k += 2) ta(k) = std::sqrt(ta(k - 1) * ta(k + 1));

  const int ids = r.idsurf;
  for (int k = 0; k <= ids; ++k) {
    const int iz = k / 2, ih = k % 2;
    const double tp = ta(std::min(k + 2, ids)), tm = ta(std::max(k - 2, 0));
    double rho;
    if (r.perplex_properties)
      rho = fx_thermo("density", iz - iz0, ih, ta(k), tp, tm, c, f) / r.dens_dimensional;
    else
      rho = fx(r.rhoref, iz - iz0, ih, ta(k), tp, tm, c, f);
    // Air overrides the looked-up density, so the pressure integral below sees the air layer's
    // weight.
    if (bcs.air_layer && grid.domain_depth - grid.zg2(k) < bcs.air_thickness) rho = r.air_density;
    r.rhoref_adiabat(k) = rho;
  }
  r.pref_adiabat.fill(0.0);
  // Pressure is zero at the surface and accumulates downwards by the trapezoid rule, so each level
  // needs the one above it first.
  for (int k = ids - 1; k >= 0; --k)
    r.pref_adiabat(k) = r.pref_adiabat(k + 1) + (r.rhoref_adiabat(k) + r.rhoref_adiabat(k + 1)) / 2 * r.grav0 *
                                                    (r.ra0 / r.drho_thermal) * grid.dzg2(k);
}

}  // namespace

void setup_refstate(const std::string& filename) {
  refstat_t& r = writable(refstat);
  control_t& c = writable(control);
  say0();
  say0("************ Adiabatic reference state ***********");
  allocate_profiles();
  choose_property_model();

  // Reads compressible before the next line can clear it. Moving it below would turn mode 1 into 0
  // when di0 is zero and there are no phase changes.
  r.density_mode = c.dens_actual ? 2 : (c.dens_strat && (c.compressible || c.phase_changes)) ? 1 : 0;
  if (r.di0 == 0) c.compressible = false;
  r.tref_s.fill(r.tref_surf);
  if (!c.compressible) {
    r.di0 = 0;
    r.rhoref_surf.fill(r.density0);
  }
  for (int s = 1; s <= phase_change.nphase_systems; ++s)
    for (int l = 1; l <= 5; ++l) r.rho_s(l, s) = r.rhoref_surf(s);
  if (!c.dens_strat) r.gr_s.fill(1.7976931348623157e+308);

  const int top = 2 * grid.nztot;
  for (int s = 1; s <= 8; ++s)
    for (int l = 1; l <= 5; ++l)
      for (int k = 0; k <= top; ++k) {
        r.tref(k, l, s) = r.tref_s(l, s);
        r.rhoref(k, l, s) = r.rho_s(l, s);
        r.expanref(k, l, s) = r.expan_s(l, s);
        r.tkapparef(k, l, s) = r.tkappa_s(l, s);
        r.cpref(k, l, s) = r.cp_s(l, s);
        r.co(k, l, s) = 0;
      }
  // Must precede build_system, which uses idsurf both to place transitions and to print the
  // surface row.
  r.idsurf = surface_half_level();

  for (int s = 1; s <= phase_change.nphase_systems; ++s) build_system(s);

  double a, b;
  mixing_weights(a, b);
  const ColumnMeans cm = column_means(a, b);
  r.global_mass = grid.gvolume * cm.rho_m;
  // The surface lies in the highest layer of each system and the bottom in layer 1, hence the
  // different layer arguments.
  const double t_top = mixed(r.tref, r.idsurf, r.nlyr(1), r.nlyr(2), a, b);
  const double t_bot = mixed(r.tref, 0, 1, 1, a, b);
  const double h = internal_heating();
  // Sets fcond, bott_val and the temperature ratios that print_heat_summary then prints.
  bottom_boundary(t_top, t_bot, h, cm);
  print_heat_summary(t_top, h, cm.rho_m, cm.length);

  combined_adiabat(t_top, t_bot);
  // Comes last because the table's final block reads the combined adiabat and its pressure.
  write_refstat_table(filename);
}

void clear_refstate() {
  refstat_t& r = writable(refstat);
  // Every profile goes, so that the reference state can be built again.
  for (FArray<double, 3>* a : {&r.tref, &r.rhoref, &r.expanref, &r.co, &r.tcondref, &r.cpref, &r.tkapparef}) {
    // A second call without a rebuild fails here too, since the profiles are already released.
    if (!a->allocated()) ORV_FAIL(collective, free_text("ERROR in clear_refstate: the reference state was never built"));
    a->deallocate();
  }
  for (FArray<double, 1>* a : {&r.tref_adiabat, &r.pref_adiabat, &r.rhoref_adiabat}) {
    if (!a->allocated()) ORV_FAIL(collective, free_text("ERROR in clear_refstate: the reference state was never built"));
    a->deallocate();
  }
}

}  // namespace orv
