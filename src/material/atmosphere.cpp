/*
 * Advances the surface climate by one step, from outgassed volatiles to a new top temperature.
 * evolve_surface_conditions converts model units to SI, calls evolve_atmosphere and converts the
 * temperature back. In between, the mass gives the pressure, the pressure the cloud albedo, and
 * albedo and starlight the temperature, which then drives weathering. The order matters because
 * each stage uses the one before.
 */
#include "material/atmosphere.hpp"

#include <cmath>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "state/atmospherestuff.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/refstat.hpp"

namespace orv {
namespace {

constexpr double four_pi = 12.5663708;  // every sphere area of the climate model
constexpr double seconds_per_myr = 3.15e13;
constexpr double star_distance = 1.0820568e11;
constexpr double four_sigma = 2.2681467264333077e-7;
constexpr double omega = 0.99;    // single-scattering albedo of the clouds
constexpr double g_omega = 0.74;  // their asymmetry factor
constexpr double a_cl = 0.89;     // albedo of the clouds
constexpr double a_r = 0.17;      // albedo of the ground
constexpr double pcref = 33;      // reference CO2 pressure, Pa
constexpr double tons_co2_per_mol = 44.01e-6;

void say(const std::string& line) { console::text(console::always, line); }
void say_value(const char* label, double v, const char* unit) { say(fformat("(a,es10.3,a)", label, v, unit)); }

}  // namespace

double surface_radius_m() { return (grid.r_cmb + grid.domain_depth) * grid.d_dimensional; }

double surface_gravity() { return refstat.g_dimensional * refstat.grav0; }

// An exponential in inverse temperature anchored at 610 Pa for 273 K; tg must be above zero.
double saturation_vapor_pressure(double tg) { return 610 * std::exp(-5349.683249415675 * (1 / tg - 1.0 / 273)); }

double solar_constant(double time, double d) {
  // The star brightens with time: the divisor is 1.4 at time 0 and 1 at 4600 Myr, where the
  // luminosity reaches 3.846e26 W.
  const double lum = 3.846e26 / (1 + 0.4 * (1 - 1e6 * time / 4.6e9));
  const double s = lum / (four_pi * d * d);
  say_value("     Star evo:", s, " W/m^2");
  return s;
}

weathering weathering_rate(double tg, double pg, double pco2, double fland) {
  weathering w;
  const double r = surface_radius_m();
  const double a_surf = four_pi * r * r;
  const double fs = a_surf * fland * 0.01 * 0.08 * 2500 / 0.032;  // supply-limited, mol/yr
  const double psat = saturation_vapor_pressure(tg);
  w.rain = psat <= pg;
  w.fws = fs * tons_co2_per_mol;
  // Without rain the kinetic rate and both CO2 fluxes stay 0, though fws is already set.
  if (w.rain) {
    const double fk = 1.2e13 * std::pow(pco2 / 33, 0.55) * std::pow(psat / 1692.6984241311732, 0.3) *
                      std::exp(5034.60248854652 * (1.0 / 288 - 1 / tg));
    w.fwk = fk * tons_co2_per_mol;
    w.fwco2_kin = fk * 0.5 * (fland / 0.3) * tons_co2_per_mol;
    // The exponential joins two limits: for fk much smaller than fs this equals the kinetic flux,
    // and for fk much larger it levels off at half of fs.
    w.fwco2_supl = 0.5 * fs * (1 - std::exp(-(fk / fs) * (fland / 0.3))) * tons_co2_per_mol;
  }
  say_value("     Weathering rate:", w.fwk, " tons/yr");
  say(fformat("(a,es10.3,a,es10.3,a)", "     Effective weathering fluxes:", w.fwco2_kin, " tons/yr,", w.fwco2_supl,
              " tons/yr"));
  return w;
}

void evolve_atmosphere(double time, double /*fi*/, double& tg, double& fw, double outgassed_amount, double& psurf,
                       double dmh2o_total) {
  // The amount arrives multiplied by 100, hence the division. Taking back more water than was
  // released makes the mass negative and stops the run.
  const double mass = 2.1478296381345216e22 * outgassed_amount / 100 - dmh2o_total;
  if (mass < 0) ORV_FAIL(collective, "ERROR: negative atmospheric mass");

  const double r = surface_radius_m();
  const double pc = mass * surface_gravity() / (four_pi * r * r);
  const double pw = 0;
  const double pg = pc + pw;
  psurf = pg;

  // Albedo of a cloud layer of optical depth tau_cl over the ground, from the
  // Eddington two-stream coefficients of the layer.
  const double tau_cl = 1e-4 * pc / 1.78;
  const double g1 = (7 - omega * (4 + 3 * g_omega)) / 4;
  const double g2 = -(1 - omega * (4 - 3 * g_omega)) / 4;
  const double gamma_cl = std::sqrt(g1 * g1 - g2 * g2);
  const double beta = g2 / (g1 + gamma_cl);
  const double e = std::exp(-2 * gamma_cl * tau_cl);
  // With no atmosphere e is 1 and rc is 0, leaving the ground's 0.17. A very thick cloud gives rc
  // = beta, about 0.635, and an albedo near 0.63.
  const double rc = beta * (1 - e) / (1 - beta * beta * e);
  const double albedo = (1 - rc) * a_r + rc * a_cl;

  const double s = solar_constant(time, star_distance);

  const std::string& model = atmospherestuff.atm_model;
  if (model.rfind("simple", 0) == 0) {
    // te balances absorbed starlight against thermal emission over the whole sphere. The fit below
    // returns 285 K for te = 254 at the reference pressure.
    const double te = std::pow(s * (1 - albedo) / four_sigma, 0.25);
    tg = 2 * (te - 254) + 285 + 4.6 * std::pow(pc / pcref, 0.346) - 4.6;
  } else if (model.rfind("sophisticated", 0) == 0) {
    // No climate of its own: the surface temperature in hand stands.
  } else if (model.rfind("constant", 0) == 0) {
    tg = 350;
  } else {
    ORV_FAIL(collective, "ERROR: unrecognised atm_model");
  }

  // Runs after the climate branch so that it sees the new temperature; the land fraction is fixed
  // at 1.
  const weathering w = weathering_rate(tg, pg, pc, 1.0);
  fw = w.fwco2_supl / 1000;

  say_value("     effective weathering rate:", fw, " tons/yr");
  say_value("     ground pressure:", pg, " Pa");
  say_value("     CO2 partial pressure:", pc, " Pa");
  say_value("     H2O partial pressure:", pw, " Pa");
  say_value("     atmosphere mass:", mass, " kg");
  say_value("     albedo:", albedo, " ");
}

void evolve_surface_conditions(double ftop, double total_time, double& topt, double& fw, double outgassed_amount,
                               double& psurf, double dmh2o_total) {
  const refstat_t& r = refstat;
  say(free_line("  Climate modeling:"));
  // Time scales with length squared over diffusivity: for 2.9e6 m and 1e-6 m^2/s, a model time of
  // 0.01 is about 2670 Myr.
  const double time = total_time * grid.d_dimensional * grid.d_dimensional / r.tkappa_dimensional / seconds_per_myr;
  const double fi = ftop * r.tcond_dimensional * r.deltat_dimensional / grid.d_dimensional;
  // The surface temperature in hand: the present top temperature, which the
  // "sophisticated" keyword keeps.
  double tg = topt * r.deltat_dimensional;
  evolve_atmosphere(time, fi, tg, fw, outgassed_amount, psurf, dmh2o_total);
  // Undoes the scaling applied to topt above, so a kept temperature returns unchanged apart from
  // rounding.
  topt = tg / r.deltat_dimensional;
  say(fformat("(a,f7.1,a,f7.3,a,f7.1,a)", "     Surface evo:", time, " Ma,", fi, " W/m^2,", tg, " K"));
}

}  // namespace orv
