#include "rheology/grain_growth.hpp"

#include <cmath>
#include <limits>
#include <string>

#include "base/fatal.hpp"
#include "state/control.hpp"
#include "state/grainsizeparameters.hpp"
#include "state/tracerstuff.hpp"
#include "state/viscostuff.hpp"

namespace orv {
namespace {

// Sub-steps of one grain over one step. A size grows by at most a tenth per
// sub-step (or closes half its distance to equilibrium), so even a growth
// from 1 to the largest 64-bit real takes fewer than 8000 sub-steps.
constexpr int kMaxSubsteps = 100000;

// Power law exponent of the stress in the dislocation share.
double stress_power(double s, double n) { return std::pow(s, n - 1.0); }

}  // namespace

double damage_fraction(double ftop, double fbot, double t) {
  return ftop * std::pow(10.0, (300.0 - t) / 3700.0 * std::log10(ftop / fbot));
}

double grow_grain(double gs, double time, const GrainGrowthLaw& law, double& f_last, const char* routine) {
  double remaining = time;
  for (int step = 1;; ++step) {
    ORV_CHECK(step <= kMaxSubsteps, routine,
              "grain size needs more than " + std::to_string(kMaxSubsteps) + " sub-steps (size " +
                  std::to_string(gs) + ")");
    const double f = law.fg / (1.0 + law.share_num / (std::pow(gs, law.m) * law.share_den));
    f_last = f;
    const double rate = law.k / (law.p * std::pow(gs, law.p - 1.0)) - gs * gs * law.damage * f;
    const double geq = std::pow(law.eq_num / f, 1.0 / (1.0 + law.p));
    double allowed = 0.1 * gs;
    const double half_gap = 0.5 * std::abs(geq - gs);
    if (half_gap < allowed || std::isnan(allowed)) allowed = half_gap;
    // A comparison with a value that is not a number takes the last branch.
    if (std::abs(rate * remaining) > allowed) {
      const double dtl = allowed / std::abs(rate);
      gs += rate * dtl;
      if (std::abs(gs - geq) / gs <= 0.0001) return geq;
      remaining -= dtl;
      if (law.clamp_inside && !(gs >= law.floor)) gs = law.floor;
      if (remaining == 0.0) return gs;
    } else {
      return gs + rate * remaining;
    }
  }
}

double grow_single_phase(double gs, double dt, double ti, double p, double si, double di) {
  if (dt != 0.0) {
    const viscostuff_t& v = viscostuff;
    const grainsizeparameters_t& g = grainsizeparameters;
    const double rt = gs_gas_constant * ti;
    const double bdif = v.rheopref(1, 4, 1) * std::exp(-(v.e_eta(1, 4, 1) + p * v.v_eta(1, 4, 1)) / rt);
    const double bdis = v.rheopref(2, 4, 1) * std::exp(-(v.e_eta(2, 4, 1) + p * v.v_eta(2, 4, 1)) / rt);
    const double tg = (ti < 800.0 || std::isnan(ti)) ? 800.0 : ti;
    GrainGrowthLaw law;
    law.k = g.gg_k0(1) * std::exp(-g.gg_e(1) / (gs_gas_constant * tg));
    law.p = g.gg_p(1);
    law.m = g.grainsize_n_eta;
    law.fg = damage_fraction(g.ftopgs, g.fbotgs, ti);
    law.share_num = bdif;
    law.share_den = bdis * stress_power(si, v.n_eta(4, 1));
    const double gamma = g.gs_gamma(1);
    law.damage = (g.gs_lambda3 / g.gs_lambda2) / (3.0 * gamma) * di;
    law.eq_num = 3.0 * gamma * law.k * g.gs_lambda2 / (law.p * di * g.gs_lambda3);
    double f;
    gs = grow_grain(gs, dt, law, f, "gsevolution");
  }
  if (gs > gs_size_max || std::isnan(gs)) return gs_size_max;
  if (gs < gs_size_min) return gs_size_min;
  return gs;
}

void grow_two_phases(double& gs1, double& gs2, double& r, double dt, double ti, double si, double di, bool deep) {
  if (dt == 0.0) return;
  const viscostuff_t& v = viscostuff;
  const grainsizeparameters_t& g = grainsizeparameters;
  const double phi2 = deep ? 0.6 : 0.7;
  const double phi1 = 1.0 - phi2;
  const double eta_curv = 3.0 * phi1 * phi2;
  const double rt = gs_gas_constant * ti;
  const double k1 = g.gg_k0(1) * std::exp(-g.gg_e(1) / rt), k2 = g.gg_k0(2) * std::exp(-g.gg_e(2) / rt);
  const double p1 = g.gg_p(1), p2 = g.gg_p(2);
  const double kc = g.curv_k0 * eta_curv * std::exp(-g.curv_e / rt);
  const double q = g.curv_q;
  const double cn = 3.0 * 0.05 * g.gs_lambda4 / (8.0 * g.gs_lambda2);
  const double m = g.grainsize_n_eta;
  const double spow = stress_power(si, v.n_eta(4, 1));
  const double lam = g.gs_lambda3 / g.gs_lambda2;
  const double keep = 1.0 - g.gs_fi0;

  // Rate of one phase's size; a Zener factor that is not positive pins the
  // grains completely (the damage term would divide by it).
  auto grain_rate = [&](double gs, double phi, double k, double p, double gamma) {
    const double z = 1.0 - phi * cn * (gs / r) * (gs / r);
    if (!(z > 0.0)) return 0.0;
    const double f = g.gs_fg0 / (1.0 + v.rheopref(2, 4, 1) / (std::pow(gs, m) * v.rheopref(1, 4, 1) * spow));
    return z * k / (p * std::pow(gs, p - 1.0)) - f * gs * gs * lam / (3.0 * gamma) * keep * di / z;
  };
  double remaining = dt;
  for (int step = 1; remaining != 0.0; ++step) {
    ORV_CHECK(step <= kMaxSubsteps, "gsevolution",
              "two-phase grain size needs more than " + std::to_string(kMaxSubsteps) + " sub-steps");
    const double d1 = grain_rate(gs1, phi1, k1, p1, g.gs_gamma(1));
    const double d2 = grain_rate(gs2, phi2, k2, p2, g.gs_gamma(2));
    const double dr = kc / (q * std::pow(r, q - 1.0)) - r * r / (eta_curv * g.curv_gamma) * di;
    // Sizes are positive; the magnitudes only keep a nonsensical negative
    // value from turning the time step backwards.
    const double a1 = 0.1 * std::abs(gs1), a2 = 0.1 * std::abs(gs2), ar = 0.1 * std::abs(r);
    const bool big1 = std::abs(remaining * d1) > a1, big2 = std::abs(remaining * d2) > a2,
               bigr = std::abs(remaining * dr) > ar;
    if (!big1 && !big2 && !bigr) {
      gs1 += d1 * remaining;
      gs2 += d2 * remaining;
      r += dr * remaining;
      return;
    }
    double dtl = std::numeric_limits<double>::infinity();
    for (const double c : {a1 / std::abs(d1), a2 / std::abs(d2), ar / std::abs(dr)})
      if (!std::isnan(c) && c < dtl) dtl = c;
    gs1 += d1 * dtl;
    gs2 += d2 * dtl;
    r += dr * dtl;
    remaining -= dtl;
  }
}

std::string grainsize_setting_error() {
  if (!tracerstuff.track_grainsize) return "";
  if (!control.dimensional_units)
    return "ERROR: track_grainsize needs dimensional_units: the grain-size constants are SI (metres, seconds, "
           "kelvin, J/mol)";
  if (!tracerstuff.tracers_temperature)
    return "ERROR: track_grainsize needs tracers_temperature: grains grow at each tracer's own temperature";
  // The dislocation share of the damage work divides the diffusion
  // prefactor by the dislocation one: with the default 0 both give 0/0, every
  // grain becomes not a number and is clamped to the largest size. The
  // calibration sets both itself.
  const viscostuff_t& v = viscostuff;
  if (!grainsizeparameters.renormrheoparstoanticipategs && !(v.rheopref(1, 4, 1) > 0 && v.rheopref(2, 4, 1) > 0))
    return "ERROR: track_grainsize needs positive strain-rate prefactors rheopref(1,4,1) and rheopref(2,4,1) "
           "(the dislocation share of the damage work), or renormrheoparstoanticipategs";
  return "";
}

int crossed_transition(double zold, double z) {
  const grainsizeparameters_t& g = grainsizeparameters;
  for (int k = 1; k <= 4; ++k) {
    const double h = gs_mantle_depth - g.transition_depth_gs(k);
    if ((zold - h) * (z - h) < 0.0) return k;
  }
  return 0;
}

}  // namespace orv
