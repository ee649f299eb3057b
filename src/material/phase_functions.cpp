/*
 * Evaluates, for one point, how far each system has passed each of its changes and how strongly
 * that reacts to temperature. The shapes work from the depth of the point relative to the change;
 * function and deflection shift the change by its Clapeyron slope, while eff_alpha and discont
 * keep it at the reference depth. For those two a separate expansivity term carries the buoyancy
 * effect, and its discont part needs the cell index that setup_phase stores.
 */
#include "material/phase_functions.hpp"

#include <cmath>
#include <string>

#include "base/format.hpp"
#include "material/material_messages.hpp"
#include "parallel/utilities.hpp"
#include "state/bcs.hpp"
#include "state/comppars.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/meltstuff.hpp"
#include "state/phase_change.hpp"
#include "state/refstat.hpp"
#include "state/tracerstuff.hpp"

namespace orv {

PhaseShape phase_shape(const std::string& mode) {
  if (mode.starts_with("function")) return PhaseShape::Function;
  if (mode.starts_with("deflection")) return PhaseShape::Deflection;
  if (mode.starts_with("eff_alpha")) return PhaseShape::EffAlpha;
  if (mode.starts_with("discont")) return PhaseShape::Discont;
  return PhaseShape::Unknown;
}

namespace {

// F(x) = (1 + tanhmod(x))/2.
double smooth_step(double x) { return 0.5 * (1.0 + tanhmod(x)); }

}  // namespace

double tanhmod(double x) { return x >= 0 ? std::tanh(x + 0.5 * x * x) : std::tanh(x - 0.5 * x * x); }

void calc_fph_dfph(double t, double tpi, double tmi, double d, double dzp, double dzm, ChangeTable& fph,
                   ChangeTable& dfph) {
  const phase_change_t& p = phase_change;
  const bool no_local = (t == kNoTemperature || tpi == kNoTemperature);
  for (int s = 1; s <= p.nphase_systems; ++s) {
    // Rows beyond nphase(s) must read as fully passed, since fph_to_phasefrac takes 1 - fph of
    // them.
    for (int j = 1; j <= 4; ++j) fph(j, s) = 1.0;
    for (int j = 1; j <= p.nphase(s); ++j) {
      const double w = p.w_p(j, s);
      const double z0 = p.dp0(j, s);
      const double t0 = p.tp0(j, s);
      const double clapp = p.clap(j, s) / (p.rho_p(j, s) * refstat.grav0);
      const double tt = no_local ? t0 : t;
      const double tplus = no_local ? t0 : tpi;
      const double tminus = no_local ? t0 : tmi;
      // Depth of the point below the shifted change, positive when deeper. With clapp = 2 and a
      // point 5 hotter than t0, the change sits 10 deeper and delta shrinks by 10.
      double delta = d - z0 - clapp * (tt - t0);
      switch (phase_shape(p.phase_mode(j, s))) {
        case PhaseShape::Function:
          fph(j, s) = smooth_step(delta / w);
          // The slope is averaged over the distance between the two neighbours, so a change much
          // thinner than the spacing still gives a bounded value.
          dfph(j, s) = clapp * (smooth_step((delta + dzm) / w) - smooth_step((delta - dzp) / w)) / (dzm + dzp);
          break;
        case PhaseShape::Deflection: {
          if (t != kNoTemperature && tplus != kNoTemperature) {
            // The gradient, counted upwards, is taken on the side where the change lies: above the
            // point for delta > 0. Following the temperature towards the change turns delta into
            // delta/(1 + g*clapp); with delta = 10 and g*clapp = 0.25 the distance is 8.
            const double g = delta > 0 ? (tplus - t) / dzp : (t - tminus) / dzm;
            const double denom = 1.0 + g * clapp;
            if (denom == 0.0 || !std::isfinite(denom))
              ORV_FAIL(local, free_text("ERROR: deflection of phase change", j, " of system", s,
                         ": thermal-gradient correction 1 + g*clapp =", denom));
            delta /= denom;
          }
          // Share of the cell that lies deeper than the change. With dzm = dzp = 10 and delta = 2
          // it is (2 + 5)/10 = 0.7.
          const double r = (delta + 0.5 * dzm) / (0.5 * (dzm + dzp));
          if (r < 0) {
            fph(j, s) = 0;
            dfph(j, s) = 0;
          } else if (r > 1) {
            fph(j, s) = 1;
            dfph(j, s) = 0;
          } else {
            fph(j, s) = r;
            dfph(j, s) = clapp / (0.5 * (dzm + dzp));
          }
          break;
        }
        case PhaseShape::EffAlpha: {
          const double u = d - z0;
          fph(j, s) = smooth_step(u / w);
          dfph(j, s) = clapp * (smooth_step((u + dzm) / w) - smooth_step((u - dzp) / w)) / (dzm + dzp);
          break;
        }
        case PhaseShape::Discont:
          dfph(j, s) = 0;
          if (d <= z0) {
            fph(j, s) = 0;
            // A change strictly between two points gives each of them half of clapp over their
            // distance: this test serves the upper point, the one in the other branch the lower.
            if (z0 < d + dzm) dfph(j, s) = clapp / (2 * dzm);
          } else {
            fph(j, s) = 1;
            if (z0 > d - dzp) dfph(j, s) = clapp / (2 * dzp);
          }
          break;
        case PhaseShape::Unknown:
          // Refused at start-up; a change that still gets here counts as passed.
          dfph(j, s) = 0;
          break;
      }
    }
  }
}

void calc_fph(double t, double tp, double tm, double d, double dzp, double dzm, ChangeTable& fph) {
  ChangeTable scratch;
  calc_fph_dfph(t, tp, tm, d, dzp, dzm, fph, scratch);
}

double eff_alpha_buoyancy(double d, int iz, double dz, int isys) {
  const phase_change_t& p = phase_change;
  double sum = 0;
  for (int j = 1; j <= p.nphase(isys); ++j) {
    const double w = p.w_p(j, isys);
    const double z0 = p.dp0(j, isys);
    const double a = p.drho_p(j, isys) * p.clap(j, isys) / (p.rho_p(j, isys) * p.rho_p(j, isys) * refstat.grav0);
    switch (phase_shape(p.phase_mode(j, isys))) {
      case PhaseShape::EffAlpha: {
        const double th = std::tanh((d - z0) / w);
        sum += (a / w) * 0.5 * (1 - th * th);
        break;
      }
      case PhaseShape::Discont:
        // The whole jump falls into one cell, so dividing by its height makes the contribution
        // times dz equal a, whatever the resolution.
        if (p.izph(j, isys) == iz) sum += a / dz;
        break;
      default:
        break;
    }
  }
  return sum;
}

}  // namespace orv
