/*
 * Prepares the phase systems in two steps. The first, run before the grid is refined, checks
 * counts, shapes and widths and rescales the transition depths in place. The second settles which
 * options work together, switches off what tabulated properties replace, checks that the materials
 * in use have a system, and derives the buoyancy strength and nearest cell of each change from the
 * depths already rescaled. Both write to the global state, and their collective failures expect
 * every process to call them with the same input.
 */
#include "material/phase_setup.hpp"

#include <string>
#include <utility>

#include "base/format.hpp"
#include "material/material_messages.hpp"
#include "material/phase_functions.hpp"
#include "parallel/utilities.hpp"
#include "state/bcs.hpp"
#include "state/comppars.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/meltstuff.hpp"
#include "state/phase_change.hpp"
#include "state/refstat.hpp"
#include "state/tracerstuff.hpp"
#include "state/settings_writer.hpp"

namespace orv {
namespace {

// Factor of gravity and of domain depth by which the transition depths are rescaled.
double depth_scale_g() { return phase_change.g0_dimensional_pcdepths / (refstat.g_dimensional * refstat.grav0); }
// Nondimensional depths are fractions of a length. A depth of 0.2 given for a length of 3000
// becomes 0.4 in a domain of 1500, a factor of 2. Dimensional depths need no such conversion.
double depth_scale_d() {
  return control.dimensional_units ? 1.0 : phase_change.d0_dimensional_pcdepths / grid.d_dimensional;
}

std::string index_text(int j, int s) { return std::to_string(j) + "," + std::to_string(s); }

void check_index(int index, const char* message) {
  if (index < 1 || index > phase_change.nphase_systems) ORV_FAIL(collective, free_text(message));
}

}  // namespace

void check_phase_changes() {
  phase_change_t& p = writable(phase_change);
  // These limits come first because the loops below index the tables with the counts: at most 8
  // systems with 4 changes each.
  if (p.nphase_systems < 1) ORV_FAIL(collective, free_text("ERROR: nphase_systems<1"));
  if (p.nphase_systems > 8) ORV_FAIL(collective, free_text("ERROR: nphase_systems>MAXNPHSYS"));
  for (int s = 1; s <= p.nphase_systems; ++s) {
    if (p.nphase(s) < 0) ORV_FAIL(collective, free_text("ERROR: nphase<0"));
    if (p.nphase(s) > 4) ORV_FAIL(collective, free_text("ERROR: nphase>MAXNPH"));
  }
  // Every change that the run will use needs a known shape, and the smooth
  // shapes a width to divide by.
  if (control.phase_changes && !refstat.perplex_properties) {
    for (int s = 1; s <= p.nphase_systems; ++s)
      for (int j = 1; j <= p.nphase(s); ++j) {
        const PhaseShape shape = phase_shape(p.phase_mode(j, s));
        if (shape == PhaseShape::Unknown)
          ORV_FAIL(collective, free_text("ERROR: phase_mode(" + index_text(j, s) + ") = '" + p.phase_mode(j, s) +
                   "' is none of function, deflection, eff_alpha, discont"));
        // calc_fph_dfph divides by w_p for these two shapes. The negated test also refuses a width
        // that is not a number.
        if ((shape == PhaseShape::Function || shape == PhaseShape::EffAlpha) && !(p.w_p(j, s) > 0.0))
          ORV_FAIL(collective, free_text("ERROR: w_p(" + index_text(j, s) + ") must be > 0 for a smooth phase change"));
      }
  }
  // The depths are rescaled here, before the grid is refined at them.
  if (p.scale_pcdepths) {
    // Half the gravity doubles the factor, since the same pressure is then reached about twice as
    // deep. The product is applied in place to the whole table, so a second call would scale the
    // depths again.
    const double factor = depth_scale_g() * depth_scale_d();
    for (int s = 1; s <= 8; ++s)
      for (int j = 1; j <= 4; ++j) p.dp0(j, s) *= factor;
  }
}

void setup_phase() {
  auto& comppars = writable(orv::comppars);
  auto& meltstuff = writable(orv::meltstuff);
  auto& tracerstuff = writable(orv::tracerstuff);
  phase_change_t& p = writable(phase_change);
  control_t& c = writable(control);
  say0();
  say0("************ Multiple phase change treatment***********");
  if (refstat.perplex_properties) {
    say0("  NOT USED because Perplex-calculated properties used instead");
    if (c.phase_changes) {
      say0("   Hence, setting phase_changes=.false.");
      c.phase_changes = false;
    }
    if (refstat.phase_assemblage_varies_with_c) {
      say0("   Hence, setting phase_assemblage_varies_with_C=.false.");
      writable(refstat).phase_assemblage_varies_with_c = false;
    }
    if (meltstuff.melt_phase_systems) {
      say0("   Hence, setting melt_phase_systems=.false.");
      meltstuff.melt_phase_systems = false;
    }
  }
  // One system with no changes keeps the loops over systems and changes valid; cf_to_sysfrac then
  // puts everything into system 1.
  if (!c.phase_changes) {
    p.nphase_systems = 1;
    p.nphase(1) = 0;
    p.effective_cp_alpha = refstat.perplex_properties;
  }

  bool hand_buoyancy_to_assemblage = false;
  if (refstat.phase_assemblage_varies_with_c && (c.tracers || c.composition)) {
    if (!c.phase_changes) ORV_FAIL(collective, free_text("ERROR: need phase changes for phase_assemblage_varies_with_C mode"));
    say0("Phase fractions varying, computed from C");
    say0("  reference olivine fraction.....:", p.ol_frac_ref);
    say0("  reference basalt fraction......:", p.basalt_frac_ref);
    // Every process checks, so that all stop together.
    if (p.basalt_frac_ref > 1.0) ORV_FAIL(collective, free_text("ERROR: basalt_frac_ref cannot be >1.0"));
    say0("  olivine fraction in harzburgite:", p.ol_frac_ref / (1.0 - p.basalt_frac_ref));
    // Keeps the olivine share of harzburgite at 1 or less. With ol_frac_ref = 0.9 and
    // basalt_frac_ref = 0.2 it would be 0.9/0.8 = 1.125, and cf_to_sysfrac would give pure
    // harzburgite a px-gt share of -0.125.
    if (p.ol_frac_ref > 1.0 - p.basalt_frac_ref) ORV_FAIL(collective, free_text("ERROR: basalt_frac_ref must be <= 1-ol_frac_ref"));
    if (meltstuff.melt_phase_systems) say0(" Melt is two phase systems");
    if (tracerstuff.continental_crust) say0(" Continental crust is a phase system");
    if (tracerstuff.primordial_layer) say0(" Primordial material is a phase system");
    if (tracerstuff.metal) say0(" Metal is a phase system");
    if (bcs.air_layer) say0(" Air is a phase system");
    hand_buoyancy_to_assemblage = true;
  } else {
    // Also reached when the option is on but neither tracers nor composition are, so the flag has
    // to be cleared for later readers.
    writable(refstat).phase_assemblage_varies_with_c = false;
    if (meltstuff.melt_phase_systems) ORV_FAIL(collective, free_text("ERROR: melt_phase_systems needs phase_assemblage_varies_with_C"));
    if (refstat.perplex_properties) {
      say0("  Reference basalt fraction......:", p.basalt_frac_ref);
      hand_buoyancy_to_assemblage = true;
    }
  }
  // The density differences between materials then come from the phase systems or the property
  // tables, so the separate compositional buoyancy is set to zero; keeping it would count them
  // twice.
  if (hand_buoyancy_to_assemblage) {
    comppars.ra_comp.fill(0.0);
    tracerstuff.b_basalt = 0;
    tracerstuff.b_ccrust = 0;
    tracerstuff.b_metal = 0;
    tracerstuff.b_primordial = 0;
    if (comppars.amp_comp != p.basalt_frac_ref) {
      say0("   Setting amp_comp equal to basalt_frac_ref");
      comppars.amp_comp = p.basalt_frac_ref;
    }
  }

  // E. System names (a later name overwrites an earlier one at the same index).
  p.sys_name.fill("");
  const std::pair<int, const char*> names[] = {{p.sys_ol, "olivine"},      {p.sys_pxgt, "px-gt"},
                                               {p.sys_melt_ol, "melt-ol"},   {p.sys_melt_pxgt, "melt-pxgt"},
                                               {p.sys_ccrust, "cont.crust"}, {p.sys_prim, "primordial"},
                                               {p.sys_metal, "metal"},       {p.sys_air, "air"}};
  for (const auto& [index, name] : names)
    if (index >= 1 && index <= p.nphase_systems) p.sys_name(index) = name;

  // F. The systems the materials in use need.
  if (c.phase_changes) {
    // Counts the systems that must exist: basalt with harzburgite makes 2, melt systems add 2 and
    // each further material adds 1. With all of the first two plus crust and air the count is 2 +
    // 2 + 1 + 1 = 6.
    int needed = 1;
    if (tracerstuff.basalt_harzburgite) {
      needed = 2;
      check_index(p.sys_ol, "ERROR: sys_ol invalid");
      check_index(p.sys_pxgt, "ERROR: sys_pxgt invalid");
    }
    if (meltstuff.melt_phase_systems) {
      needed += 2;
      if (p.sys_melt_ol < 1 || p.sys_melt_ol > p.nphase_systems)
        ORV_FAIL_EACH(free_text("ERROR: sys_melt_ol invalid", p.sys_melt_ol));
      if (p.sys_melt_pxgt < 1 || p.sys_melt_pxgt > p.nphase_systems)
        ORV_FAIL_EACH(free_text("ERROR: sys_melt_pxgt invalid", p.sys_melt_pxgt));
    }
    const std::pair<bool, std::pair<int, const char*>> materials[] = {
        {tracerstuff.continental_crust, {p.sys_ccrust, "ERROR: sys_ccrust invalid"}},
        {tracerstuff.primordial_layer, {p.sys_prim, "ERROR: sys_prim invalid"}},
        {tracerstuff.metal, {p.sys_metal, "ERROR: sys_metal invalid"}},
        {bcs.air_layer, {p.sys_air, "ERROR: sys_air invalid"}}};
    for (const auto& [in_use, check] : materials)
      if (in_use) {
        ++needed;
        check_index(check.first, check.second);
      }
    // Catches a system count that is too small even when every index is in range, which can happen
    // if two materials name the same index.
    if (p.nphase_systems < needed)
      ORV_FAIL(collective, free_text("ERROR: nphase_systems should be", needed, " but is ", p.nphase_systems));
  }

  // G. The depths were rescaled by the start-up check; the factors are reported here.
  if (p.scale_pcdepths) {
    if (depth_scale_g() != 1.0) say0(" Scaling phase change depths with g by factor", depth_scale_g());
    if (depth_scale_d() != 1.0) say0(" Scaling nondimensional phase change depths with D by factor", depth_scale_d());
  }

  // H.
  if (!c.phase_changes || p.nphase_systems < 2) p.ol_frac_ref = 1.0;
  // Both tables are reset before the early return, so they hold defined values without phase
  // changes too. calc_fph_dfph and eff_alpha_buoyancy divide by rho_p, so its neutral value is 1
  // and not 0.
  p.pbuoy.fill(0.0);
  p.rho_p.fill(1.0);
  if (!c.phase_changes) return;

  // I. Every change: buoyancy strength and the local cell closest to it.
  const int iz0 = grid.gl.iz0;
  for (int s = 1; s <= p.nphase_systems; ++s) {
    say0_fmt("(a,i2,a,a,a,i2)", " Setting up phase changes, system", s, " ", p.sys_name(s), ", #changes:",
             p.nphase(s));
    if (p.nphase(s) >= 1) say0(" #     Clap      drho   iz");
    for (int j = 1; j <= p.nphase(s); ++j) {
      // Change 1 is the deepest, and fph_to_phasefrac relies on that order when it hands the
      // remaining share upwards. Equal depths are allowed.
      if (j >= 2 && p.dp0(j, s) > p.dp0(j - 1, s)) ORV_FAIL(collective, free_text("ERROR: phase changes must be in order of decreasing depth"));
      p.pbuoy(j, s) = p.clap(j, s) * p.drho_p(j, s);
      // Outside dimensional units the strength is relative to the thermal density difference, so
      // drho_thermal must be set and nonzero before this point.
      if (!control.dimensional_units) p.pbuoy(j, s) /= refstat.drho_thermal;
      const double h = grid.domain_depth - p.dp0(j, s);
      // Candidates: the cell centres of global cells -1 .. nztot-2.
      const int m = iclosest(h, grid.nztot, &grid.zg(1, -1), 2);
      // Subtracting iz0 turns the global position into this process's own numbering. Where the
      // process does not hold the cell, the value lies outside its range and eff_alpha_buoyancy
      // finds no match.
      p.izph(j, s) = m - 1 - iz0;
      if (p.izph(j, s) == -1)
        say0_fmt("(i3,2(1pe10.2),i4,a)", j, p.clap(j, s), p.drho_p(j, s), p.izph(j, s), " (below domain)");
      else
        say0_fmt("(i3,2(1pe10.2),i4)", j, p.clap(j, s), p.drho_p(j, s), p.izph(j, s));
    }
  }
}

}  // namespace orv
