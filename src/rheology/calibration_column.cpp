/*
 * Solves the column by sweeps that run from the plate down, because each layer's velocity is taken
 * from the face above it. Within a layer the creep laws give stress and strain rate first, and the
 * grain size is then grown from those results. Successive sweeps are coupled through the record:
 * the stress, the grain size used by the creep laws, the transition distances and the depth of
 * zero velocity left by one sweep are inputs of the next.
 */
#include "rheology/calibration_column.hpp"

#include <algorithm>
#include <cmath>

#include "rheology/grain_growth.hpp"
#include "state/grainsizeparameters.hpp"
#include "state/viscostuff.hpp"

namespace orv {

// Only extents are set here. Before a sweep the caller must fill the inputs, among them the
// temperature, the parameter indices and the plate velocity vel(nz + 1), which a sweep reads but
// does not write.
CalibrationColumn::CalibrationColumn() {
  const Range layers{1, column::nz};
  for (FArray<double, 1>* a : {&t, &rhoprof, &em66dif, &em66dis, &gsprof, &gsprof4eta, &stressprof, &strainrateprof,
                               &etaprof, &etaprofold, &logetavar, &rheo, &ggtimeup, &ggtimedown, &ggtimeprof, &dpt})
    *a = FArray<double, 1>(layers);
  nprof = FArray<int, 2>(Range{1, 2}, layers);
  vel = FArray<double, 1>(Range{1, column::nz + 1});
}

namespace {

// Strain rate at which a viscosity eta dissipates the column's power.
double balance_strain_rate(double eta) {
  using namespace column;
  // Solves 2 * eta * edot^2 = di for edot; 1e21 Pa s gives about 2.1e-15 per second.
  return std::sqrt((1.0 - 1.0 / nu) * alpha * g * flux / (cp * 2.0 * eta));
}

// One relaxation step of the stress iteration, in log space.
double relax_stress(double eta, double edot, double s) {
  // The new stress gets 3% of the weight, so ten steps towards a fixed target still keep 0.97^10,
  // about 74%, of the starting log stress; later sweeps continue from there. s must be positive to
  // have a finite logarithm.
  return std::exp(0.03 * std::log(2.0 * eta * edot) + 0.97 * std::log(s));
}

}  // namespace

LayerFlow column_layer_flow(const CalibrationColumn& c, int j, const ColumnSwitches& sw, const ColumnRheology& rh) {
  const viscostuff_t& v = viscostuff;
  const double d = column_depth_km(j);
  const double cap = 1e9 * d / 50.0;  // 20 MPa per km
  const double p = d / 2890.0 * 1.3e11;
  const double rt = gs_gas_constant * c.t(j);
  const int l = c.nprof(1, j);
  LayerFlow out;
  out.eidif = std::exp(-(p * v.v_eta(1, l, 1) * rh.vdifrescale + v.e_eta(1, l, 1)) / rt);
  out.eidis = std::exp(-(p * v.v_eta(2, l, 1) * rh.vdisrescale + v.e_eta(2, l, 1)) / rt);
  const double m = grainsizeparameters.grainsize_n_eta, n = v.n_eta(4, 1);
  // Stress enters in MPa. With n = 3, going from 1 to 2 MPa quarters the viscosity, which feeds
  // back on the stress and makes the iteration below necessary.
  auto eta_disl = [&](double s) { return std::pow(s / 1e6, 1.0 - n) * c.em66dis(j) / (2.0 * out.eidis * rh.adis); };
  double eta, edot, s;
  if (sw.diffusion_creep && sw.dislocation_creep) {
    const double etadif = std::pow(c.gsprof4eta(j), m) * c.em66dif(j) / (2.0 * out.eidif * rh.adif);
    s = c.stressprof(j);
    double etadis = 0;
    eta = edot = 0;
    for (int it = 0; it < 10; ++it) {
      etadis = eta_disl(s);
      eta = 1.0 / (1.0 / etadis + 1.0 / etadif) / rh.zeta;
      edot = balance_strain_rate(eta);
      s = relax_stress(eta, edot, s);
    }
    out.rheo = etadis / etadif;
  } else if (sw.diffusion_creep) {
    eta = std::pow(c.gsprof4eta(j), m) * c.em66dif(j) / (2.0 * out.eidif * rh.adif);
    edot = balance_strain_rate(eta);
    s = 2.0 * eta * edot;
    out.rheo = 1000000.0;
  } else {
    s = c.stressprof(j);
    eta = edot = 0;
    for (int it = 0; it < 10; ++it) {
      eta = eta_disl(s);
      edot = balance_strain_rate(eta);
      s = relax_stress(eta, edot, s);
    }
    out.rheo = 0.000001;
  }
  if (s > cap) {
    s = cap;
    // Lowering the viscosity rather than the strain rate keeps stress = 2 * eta * edot true for a
    // capped layer, which then dissipates less than the balance asks.
    eta = s / (2.0 * edot);
    out.capped = true;
  }
  out.eta = eta;
  out.edot = edot;
  out.stress = s;
  return out;
}

double distance_to_last_transition(int j, bool risen) {
  const double dm = 1000.0 * column_depth_km(j);
  // If no transition qualifies, this value makes the circle test in compute_profile fail, and the
  // layer gets max_time.
  double best = 1e30;
  for (int k = 1; k <= 4; ++k) {
    const double tdg = grainsizeparameters.transition_depth_gs(k);
    if (risen && tdg >= dm) best = std::min(best, tdg - dm);
    if (!risen && tdg <= dm) best = std::min(best, dm - tdg);
  }
  return best;
}

void compute_profile(CalibrationColumn& c, const ColumnSwitches& sw, const ColumnRheology& rh) {
  const grainsizeparameters_t& gp = grainsizeparameters;
  const int nz = column::nz;
  const double w = sw.diffusion_creep && sw.dislocation_creep ? 0.5 : (sw.diffusion_creep ? 0.7 : 0.95);
  const double m = gp.grainsize_n_eta, n = viscostuff.n_eta(4, 1);
  for (int j = nz; j >= 1; --j) {
    const double d = column_depth_km(j);
    const LayerFlow lf = column_layer_flow(c, j, sw, rh);
    c.stressprof(j) = lf.stress;
    c.strainrateprof(j) = lf.edot;
    c.rheo(j) = lf.rheo;
    c.vel(j) = c.vel(j + 1) - lf.edot * column::dz * 1000.0;

    // Viscosity relaxed towards the new value, from the previous sweep's
    // value extrapolated by its last change.
    const double old = std::log(c.etaprofold(j)) + c.logetavar(j);
    // w is the share of the old value: with both mechanisms on it is 0.5, so 1e20 and 1e22 with no
    // last change give 1e21.
    c.etaprof(j) = std::exp(w * old + (1.0 - w) * std::log(lf.eta));
    c.intetavar += 2.0 * std::abs(c.etaprofold(j) - c.etaprof(j)) / (c.etaprof(j) + c.etaprofold(j)) / nz;

    const double r = 6380.0 - d;
    c.velintegral += (r / 4500.0) * (r / 4500.0) * c.vel(j) * c.rhoprof(j);

    // Time since the last transition: the material circles around the
    // depth of zero velocity.
    double tt = column::max_time;
    const double a = std::abs(d - c.v0depthkm);
    // The layer sits on a circle of radius a; a transition farther off than the diameter cannot be
    // reached, and the test keeps the acos argument at or below 1. With dpt equal to the radius,
    // theta is a quarter turn. Time is arc length over the mean of the two face velocities, and a
    // zero velocity sum ends as max_time.
    if (2.0 * a >= c.dpt(j) / 1000.0) {
      const double am = a * 1000.0;
      const double theta = std::acos(std::abs(am - c.dpt(j)) / am);
      const double vsum = c.vel(j + 1) + c.vel(j);
      tt = c.v0depthkm >= d ? std::abs(theta * am * 2.0 / vsum) : std::abs((column::pi - theta) * am * 2.0 / vsum);
      if (tt > column::max_time || std::isnan(tt)) tt = column::max_time;
    }
    // A time below one second is left out of the geometric mean: up 0, down 1e14 and tt 1e16 give
    // 1e15. If a zero still enters, its log is minus infinity, the result is 0 and the growth step
    // below is skipped.
    if (c.ggtimeup(j) < 1.0)
      c.ggtimeprof(j) = std::exp((std::log(c.ggtimedown(j)) + std::log(tt)) / 2.0);
    else if (c.ggtimedown(j) < 1.0)
      c.ggtimeprof(j) = std::exp((std::log(tt) + std::log(c.ggtimeup(j))) / 2.0);
    else
      c.ggtimeprof(j) = std::exp((std::log(c.ggtimedown(j)) + std::log(c.ggtimeup(j)) + std::log(tt)) / 3.0);

    double gs = c.gsprof(j);
    if (sw.gsevol && c.ggtimeprof(j) != 0.0) {
      const double tg = (c.t(j) < 800.0 || std::isnan(c.t(j))) ? 800.0 : c.t(j);
      GrainGrowthLaw law;
      law.k = gp.gg_k0(1) * std::exp(-gp.gg_e(1) / (gs_gas_constant * tg));
      law.p = gp.gg_p(1);
      law.m = m;
      law.fg = damage_fraction(rh.ftop, rh.fbot, c.t(j));
      law.share_num = lf.eidif * rh.adif;
      law.share_den = lf.eidis * rh.adis * std::pow(lf.stress / 1e6, n - 1.0);
      const double gamma = gp.gs_gamma(1), dswitch = sw.drx ? 1.0 : 0.0;
      law.damage = (dswitch * gp.gs_lambda3 / gp.gs_lambda2) / (3.0 * gamma) * (1.0 - gp.gs_fi0) * column::di;
      law.eq_num = law.k * 3.0 * gamma * gp.gs_lambda2 / (law.p * column::di * gp.gs_lambda3);
      law.clamp_inside = true;
      law.floor = 0.1;
      double f = 0;
      gs = grow_grain(gs, c.ggtimeprof(j), law, f, "compute_profile");
      // Written as a negation so that a NaN also becomes 0.1.
      if (!(gs >= 0.1)) gs = 0.1;
      c.gsprof(j) = gs;
      c.gs_zener[0] = 1.0;
      c.gs_fg[0] = f;
    }
    c.gsprof4eta(j) = gs;
  }

  // Depth of zero velocity: each sign change blends in turn.
  for (int j = nz; j >= 1; --j)
    if (c.vel(j) * c.vel(j + 1) <= 0.0)
      c.v0depthkm = 0.9 * c.v0depthkm +
                    0.1 * (column_depth_km(j) - column::dz * std::abs(c.vel(j)) / std::abs(c.vel(j) - c.vel(j + 1)));
  for (int j = 1; j <= nz; ++j) c.dpt(j) = distance_to_last_transition(j, c.vel(j) >= 0.0);
}

}  // namespace orv
