/*
 * Computes the viscosity at one point from temperature, pressure, composition, melt, stress and
 * strain rate. etalaw drives the chain: it derives the law pressure, has etalaw_phase_mixture
 * evaluate etalaw_tpsg for one parameter set or for every phase, then adjusts the total for depth,
 * composition and melt before yielding and the cut-offs. The order matters, since yielding is
 * compared with the fully adjusted creep viscosity and the cut-offs must bound the final result.
 * In etac, slots 0 and 1 carry diffusion and dislocation creep and slot 2 yielding.
 */
#include "rheology/etalaw.hpp"

#include <cmath>
#include <limits>
#include <string>

#include "base/fatal.hpp"
#include "base/format.hpp"
#include "material/material_messages.hpp"
#include "material/phase_fractions.hpp"
#include "material/phase_functions.hpp"
#include "material/solidus.hpp"
#include "parallel/utilities.hpp"
#include "state/bcs.hpp"
#include "state/comppars.hpp"
#include "state/control.hpp"
#include "state/grainsizeparameters.hpp"
#include "state/grid.hpp"
#include "state/meltstuff.hpp"
#include "state/phase_change.hpp"
#include "state/refstat.hpp"
#include "state/tracerstuff.hpp"
#include "state/viscostuff.hpp"

namespace orv {
namespace {

// Stands for a mechanism that takes no part: it is finite, yet its inverse adds next to nothing to
// a harmonic sum.
constexpr double kHuge = std::numeric_limits<double>::max();
constexpr double kTiny = std::numeric_limits<double>::min();

// 1-based lookup; an index of 0 or past the end reads as 0, so an absent field counts as none
// present.
double field(std::span<const double> c, int i) { return (i >= 1 && i <= static_cast<int>(c.size())) ? c[i - 1] : 0.0; }

// The mechanisms that are on: 1..2, 1..1 or 2..2 (0-based 0..1, 0..0, 1..1).
int mech_lo() { return viscostuff.diffusion_creep ? 0 : 1; }
int mech_hi() { return viscostuff.dislocation_creep ? 1 : 0; }

double combined(const std::array<double, 3>& etac) {
  const viscostuff_t& v = viscostuff;
  if (v.diffusion_creep && v.dislocation_creep) return 1.0 / (1.0 / etac[0] + 1.0 / etac[1]);
  return v.diffusion_creep ? etac[0] : etac[1];
}

// Absolute temperature of the Arrhenius laws, measured from the top wall
// temperature in force, topt.
double tabs(double t, double topt) { return t + viscostuff.ts_eta - topt; }

// Activation term num/den of a law: zero without activation energy and
// volume, also where the temperature in the denominator is 0 (the top wall
// of a non-dimensional run, whose absolute temperature is 0), so that such
// a law stays uniform there instead of taking 0/0.
double activation(double num, double den) { return num == 0.0 ? 0.0 : num / den; }

}  // namespace

std::array<double, 2> v_eta_of_p(double p, int phase, int system) {
  const viscostuff_t& v = viscostuff;
  std::array<double, 2> r{v.v_eta(1, phase, system), v.v_eta(2, phase, system)};
  if (v.pressuredepvact)
    for (int m = 0; m < 2; ++m) r[m] *= std::exp(-p / v.pdecay_v(m + 1, phase, system));
  return r;
}

// After the temperature law, the dislocation slot is multiplied by (stress / s0)^(1 - n): with n =
// 3, twice s0 quarters it. Zero stress skips this step, since for n above 1 the power would be
// infinite.
void etalaw_tpsg(double t, double d, double p, double stress, double gs, const double e[2], const double v[2],
                 const double a[2], double n_disl, double s0, double topt, std::array<double, 3>& etac) {
  const viscostuff_t& vs = viscostuff;
  const double r = vs.rconst;
  for (int m = mech_lo(); m <= mech_hi(); ++m) {
    switch (vs.ietalaw) {
      case 0:
        etac[m] = vs.eta0;
        break;
      case 1:
        etac[m] = expsafe(activation(p * v[m] + e[m], r * tabs(t, topt)) + a[m]);
        break;
      case 2:
        etac[m] = expsafe(a[m] - (t - vs.t0_eta) * e[m] + (p - vs.pd0_eta) * v[m]);
        break;
      case 3:
        etac[m] = expsafe(activation(e[m] * tsolidus(d, p), t) + a[m]);
        break;
      case 4:
        etac[m] = expsafe((p - vs.pd0_eta) * v[m] + a[m] + activation(e[m], r * tabs(t, topt)));
        break;
      case 5:
        // Normalised to 1 at t = 0.5, where the two terms cancel.
        etac[m] = expsafe(activation(e[m], t + vs.ts_eta) - activation(e[m], vs.ts_eta + 0.5));
        break;
      case 6: {
        const double y = 34.0 * t + 22.0;
        etac[m] = a[m] * std::exp(7.72 - 0.18 * y + 0.00087 * y * y);
        break;
      }
      case 7:
        etac[m] = vs.d0_eta > d ? vs.eta_max : 1.0;
        break;
      default:
        ORV_FAIL(collective, "Unrecognized ietalaw");
    }
  }
  // A NaN stress counts as not zero.
  if (vs.dislocation_creep && stress != 0.0) etac[1] *= std::pow(stress / s0, 1.0 - n_disl);
  // For this field deta_c is an exponent and c0_eta the reference size: exponent 3 and twice the
  // reference give 8 times the diffusion viscosity.
  if (tracerstuff.track_grainsize && comppars.c_gs > 0)
    etac[0] *= std::pow(gs / vs.c0_eta(comppars.c_gs), vs.deta_c(comppars.c_gs));
}

double deta_phase(double t, double tp, double tm, std::span<const double> c, std::span<const double> f, double d,
                  double dzp, double dzm) {
  const viscostuff_t& vs = viscostuff;
  if (control.phase_changes) {
    ChangeTable fph;
    calc_fph(t, tp, tm, d, dzp, dzm, fph);
    SystemFractions sysfrac;
    cf_to_sysfrac(c, f, sysfrac);
    double factor = 1.0;
    // A log-weighted mean: deta_p = 30 in a system of fraction 0.6, with fph = 0.5, contributes
    // 30^0.3, about 2.8.
    for (int s = 1; s <= phase_change.nphase_systems; ++s)
      for (int k = 1; k <= phase_change.nphase(s); ++k) factor *= std::pow(vs.deta_p(k, s), sysfrac(s) * fph(k, s));
    return factor;
  }
  if (refstat.perplex_properties) {
    if (!control.dimensional_units) ORV_FAIL(collective, "PROBLEM IN viscosity -> deta_phase");
    // deta_p counts from the bottom: above the first transition entry 5 applies, then 4, 3, 2, and
    // below all four entry 1. Taking the first match relies on depths that increase with k.
    for (int k = 1; k <= 4; ++k)
      if (d < grainsizeparameters.transition_depth_gs(k)) return vs.deta_p(6 - k, 1);
    return vs.deta_p(1, 1);
  }
  return 1.0;
}

double etalaw_phase_mixture(double t, double tp, double tm, std::span<const double> c, std::span<const double> f,
                            double d, double dzp, double dzm, double p, double stress, double topt,
                            std::array<double, 3>& etac, double& dvisc_phase) {
  const viscostuff_t& vs = viscostuff;
  const int mlo = mech_lo(), mhi = mech_hi();
  const double gs = comppars.c_gs > 0 ? field(c, comppars.c_gs) : 1.0;

  // Without phase-dependent parameters, phase 1 of system 1 serves everywhere and the phases enter
  // as one factor. It multiplies the active mechanisms alike, so their ratio is unchanged, and it
  // is handed back because etalaw scales the yield stress by it too.
  if (!(control.phase_changes && vs.phase_dep_eeta)) {
    const double e[2] = {vs.e_eta(1, 1, 1), vs.e_eta(2, 1, 1)};
    const std::array<double, 2> v = v_eta_of_p(p, 1, 1);
    const double a[2] = {vs.a_eta(1, 1, 1), vs.a_eta(2, 1, 1)};
    etalaw_tpsg(t, d, p, stress, gs, e, v.data(), a, vs.n_eta(1, 1), vs.stress0_eta(1, 1), topt, etac);
    if (control.phase_changes) {
      dvisc_phase = deta_phase(t, tp, tm, c, f, d, dzp, dzm);
      for (int m = mlo; m <= mhi; ++m) etac[m] *= dvisc_phase;
    }
    return combined(etac);
  }

  // Mixture of the phases of every system.
  const bool melt_visc = meltstuff.melt_phase_systems && !vs.melt_phase_has_solid_viscosity;
  std::array<double, 32> cl{}, fl{};
  const std::size_t nc = std::min<std::size_t>(c.size(), cl.size()), nf = std::min<std::size_t>(f.size(), fl.size());
  for (std::size_t i = 0; i < nc; ++i) cl[i] = c[i];
  for (std::size_t i = 0; i < nf; ++i) fl[i] = f[i];
  // Adds melt back to its source solid and clears fl, so the melt sum taken later is 0 and the
  // solid mean alone is used. Working copies are needed because c and f are read-only.
  if (!melt_visc) {
    // melt counts as the solid of its source
    if (comppars.c_basalt > 0 && meltstuff.m_basalt > 0)
      cl[comppars.c_basalt - 1] = field(c, comppars.c_basalt) + field(f, meltstuff.m_basalt);
    if (comppars.c_harz > 0 && meltstuff.m_harz > 0)
      cl[comppars.c_harz - 1] = field(c, comppars.c_harz) + field(f, meltstuff.m_harz);
    fl.fill(0.0);
  }
  const std::span<const double> cs(cl.data(), nc), fs(fl.data(), nf);
  ChangeTable fph;
  calc_fph(t, tp, tm, d, dzp, dzm, fph);
  LayerTable phasefrac;
  fph_to_phasefrac(fph, cs, fs, phasefrac);

  // creep viscosities of every layer of every system
  double etaph[2][kMaxLayers][kMaxPhaseSystems];
  for (int s = 1; s <= phase_change.nphase_systems; ++s)
    for (int j = 1; j <= refstat.nlyr(s); ++j) {
      std::array<double, 3> ec{kHuge, kHuge, kHuge};
      const double e[2] = {vs.e_eta(1, j, s), vs.e_eta(2, j, s)};
      const std::array<double, 2> v = v_eta_of_p(p, j, s);
      const double a[2] = {vs.a_eta(1, j, s), vs.a_eta(2, j, s)};
      etalaw_tpsg(t, d, p, stress, gs, e, v.data(), a, vs.n_eta(j, s), vs.stress0_eta(j, s), topt, ec);
      etaph[0][j - 1][s - 1] = ec[0];
      etaph[1][j - 1][s - 1] = ec[1];
    }

  // means over the solid phases, and the weak phase
  double ftot = 0.0, etasg[2] = {1, 1}, etasa[2] = {0, 0}, etash[2] = {0, 0};
  double phasefrac_weak = 0.0, running = kHuge;
  for (int s = 1; s <= phase_change.nphase_systems; ++s) {
    if (s == phase_change.sys_melt_ol || s == phase_change.sys_melt_pxgt) continue;
    for (int j = 1; j <= refstat.nlyr(s); ++j) {
      const double pf = phasefrac(j, s);
      ftot += pf;
      double mn = kHuge;
      for (int m = mlo; m <= mhi; ++m) {
        const double e = etaph[m][j - 1][s - 1];
        etasg[m] *= std::pow(e, pf);
        etasa[m] += pf * e;
        etash[m] += pf / e;
        if (!std::isnan(e) && e < mn) mn = e;
      }
      // Tracks the weakest phase, ignoring those present in small amounts: a threshold of 0.3
      // excludes fractions up to 0.06. Layer 2 of system 1 counts with half its fraction.
      if (pf > 0.2 * vs.rheological_threshold_weak_phase) {
        if (mn < running || std::isnan(running)) phasefrac_weak = (s == 1 && j == 2) ? 0.5 * pf : pf;
        running = std::isnan(running) ? mn : std::min(running, mn);
      }
    }
  }
  // The solid fractions need not sum to 1 when melt is present, so the means are rescaled to the
  // solid part; the test avoids dividing by 0 where there is no solid.
  if (ftot > 0.0) {
    for (int m = mlo; m <= mhi; ++m) {
      etasg[m] = std::pow(etasg[m], 1.0 / ftot);
      etasa[m] /= ftot;
      etash[m] = ftot / etash[m];
    }
    phasefrac_weak /= ftot;
  }
  double etas[2] = {kHuge, kHuge};
  for (int m = mlo; m <= mhi; ++m) {
    if (vs.rheological_transition_solid) {
      // w is the share of the arithmetic mean, in which strong phases dominate. At the threshold
      // it is 0.5; at 0.1 above, it is about 0.002 and the weak phase controls the result through
      // the harmonic mean.
      const double w = 0.5 * (1.0 - std::erf((phasefrac_weak - vs.rheological_threshold_weak_phase) / 0.05));
      etas[m] = std::pow(etasa[m], w) * std::pow(etash[m], 1.0 - w);
    } else {
      etas[m] = etasg[m];
    }
  }
  double melt = 0.0;
  for (std::size_t i = 0; i < nf; ++i) melt += fl[i];
  double etam[2] = {etas[0], etas[1]};
  const int so = phase_change.sys_melt_ol, sp = phase_change.sys_melt_pxgt;
  if (melt > 0.0 && melt_visc && so >= 1 && sp >= 1)
    for (int m = mlo; m <= mhi; ++m)
      etam[m] = std::pow(etaph[m][0][so - 1], phasefrac(1, so)) * std::pow(etaph[m][0][sp - 1], phasefrac(1, sp));
  for (int m = mlo; m <= mhi; ++m) {
    if (melt == 0.0) {
      etac[m] = etas[m];
    } else if (ftot == 0.0) {
      etac[m] = etam[m];
    } else {
      // Smooth switch from solid to melt viscosity centred on 35% melt: 30% gives sw of about
      // 0.08, 40% about 0.92.
      const double sw = 0.5 * (1.0 + std::erf((melt - 0.35) / 0.05));
      etac[m] = std::pow(etas[m], 1.0 - sw) * std::pow(etam[m], sw);
    }
  }
  return combined(etac);
}

double etalaw(double t, double tp, double tm, std::span<const double> c, std::span<const double> f, double edot,
              double stress, double d, double dzp, double dzm, double p_in, double topt,
              std::array<double, 3>& etac) {
  const viscostuff_t& vs = viscostuff;
  if (std::isnan(t)) ORV_FAIL(local, "ERROR in etalaw: temperature is NaN");
  etac = {kHuge, kHuge, kHuge};
  double dd = d;
  if (bcs.air_layer) {
    dd = d - bcs.air_thickness;
    if (!(dd >= 1e-6 * grid.domain_depth)) dd = 1e-6 * grid.domain_depth;
  }
  double p;
  if (vs.pressuredeprheology) {
    p = p_in * refstat.drho_thermal / refstat.ra0;
    if (p < 0.0) p = 0.0;
  } else {
    p = dd * refstat.grav0 * refstat.density0;
  }
  double dvisc_phase = 1.0;
  double eta = etalaw_phase_mixture(t, tp, tm, c, f, d, dzp, dzm, p, stress, topt, etac, dvisc_phase);
  const bool both = vs.diffusion_creep && vs.dislocation_creep;
  // Taken before the later steps, which change only the total; the split at the end needs it.
  const double ratio = both ? etac[0] / etac[1] : 1.0;

  // depth structure
  if (!control.phase_changes) {
    if (vs.visc_jump) {
      const double pw = control.spherical ? 3.0 : 1.0;
      const double rr = grid.domain_depth + grid.r_cmb;
      const double z1 = vs.z_eta_jump(1), z2 = vs.z_eta_jump(2);
      const double vtot = std::pow(rr, pw) - std::pow(rr - grid.domain_depth, pw);
      const double vl = std::pow(rr - z2, pw) - std::pow(rr - z1, pw);
      if (z2 < dd && dd <= z1) eta /= vs.dzeta;
      // Rescales inside and outside the layer so that the volume mean of the factor is 1. In
      // Cartesian geometry, with a layer of a tenth of the depth and dzeta = 10, the factor is 1 /
      // 0.91, about 1.1, outside and 0.11 inside.
      eta = eta * vtot / (vtot - vl + vl / vs.dzeta);
      if (!(eta <= kHuge)) eta = kHuge;
    } else if (vs.impose_radial_visc && vs.eta_struc.allocated()) {
      const double h = grid.domain_depth - dd;
      for (int k = -1; k <= grid.nztot - 1; ++k)
        if (grid.zg(1, k) < h && h <= grid.zg(1, k + 1)) eta = vs.eta_struc(k);
    }
  }

  // composition
  if ((control.composition || control.tracers) && comppars.ncompfields > 0) {
    double factor = 1.0;
    for (int i = 1; i <= comppars.ncompfields; ++i) {
      const double ci = field(c, i), c0 = vs.c0_eta(i), dl = vs.deta_c(i);
      switch (vs.c_etalaw(i)) {
        case 0:
        case 7:
        case 8:
          break;
        case 1:
          // Laws 1 and 2 both give 1 at ci = c0. For dl = 100, c0 = 0 and ci = 0.5, this geometric
          // one gives 10 and the arithmetic law 2 gives 50.5.
          factor *= std::pow(dl, ci - c0);
          break;
        case 2:
          factor *= (1.0 - ci + ci * dl) / (1.0 - c0 + c0 * dl);
          break;
        case 3:
          if (ci >= c0)
            factor *= std::exp(0.5 * std::log(dl) * (ci - c0) / (1.0 - c0 + kTiny));
          else
            factor *= std::exp(0.5 * std::log(dl) * (ci - c0) / (c0 + kTiny));
          break;
        case 4:
          if (ci >= c0) factor *= (1.0 - ci + ci * dl) / (1.0 - c0 + c0 * dl);
          break;
        case 5:
          // Dividing by eta cancels the creep viscosity, so that eta * factor becomes eta_air and
          // the factors of earlier fields are dropped; up to the threshold they are blended in log
          // space instead. Later fields still multiply the result, so the field order matters.
          if (ci > bcs.air_threshold)
            factor = vs.eta_air / eta;
          else
            factor = std::pow(factor, 1.0 - ci) * std::pow(vs.eta_air / eta, ci);
          break;
        case 6:
          if (ci > c0)
            factor = dl / eta;
          else
            factor = std::pow(factor, 1.0 - ci) * std::pow(dl / eta, ci);
          break;
        default:
          ORV_FAIL(local, free_text("unrecognized compositional viscosity law", vs.c_etalaw(i), " field#:", i));
      }
    }
    eta *= factor;
  }

  // melt
  if (vs.eta_melt) {
    double melt = 0.0;
    for (double x : f) melt += x;
    if (vs.etalaw_melt == 1) {
      if (melt > 0.0 || t >= tsolidus(d, p_in)) eta *= vs.deta_melt;
    } else if (vs.etalaw_melt == 2) {
      eta *= std::pow(vs.deta_melt, melt);
    } else {
      ORV_FAIL(local, free_text("unrecognized melt viscosity law", vs.etalaw_melt));
    }
  }

  // yielding
  const bool in_air = bcs.air_layer && comppars.c_air > 0 && field(c, comppars.c_air) > bcs.air_threshold;
  if (vs.plasticity && !in_air) {
    // The yield parameters apply to pressure in the units of p_in, so the depth-based pressure is
    // divided by the conversion used for the law pressure above.
    double pp = vs.pressuredeprheology ? p_in : dd * refstat.grav0 * refstat.density0 * refstat.ra0 / refstat.drho_thermal;
    if (!(pp >= 0.0)) pp = 0.0;
    // The weaker of two straight lines in pressure: with s0 = 1000, ds = 0, coh = 10 and fr = 0.5,
    // a pressure of 100 gives 60 and 5000 gives 1000.
    auto yield = [pp](double s0, double ds, double coh, double fr) {
      const double a = s0 + ds * pp, b = coh + fr * pp;
      return std::isnan(a) ? b : std::min(a, b);
    };
    double sy = yield(vs.stressy_eta, vs.dstressy_eta_dp, vs.cohesion_eta, vs.frictioncoeff_eta);
    if (sy == 0.0) ORV_FAIL(local, "ERROR: yield stress=0; check stressY_eta, dstressY_eta_dp, cohesion_eta, frictionCoeff_eta");
    if ((control.composition || control.tracers) && vs.c_dependent_yieldpars) {
      const int nb = comppars.ncompfieldsbulk;
      // The share not taken by the bulk fields keeps the base yield stress; shares are averaged in
      // log space, so equal parts of 100 and 400 give 200.
      double w0 = 1.0;
      for (int i = 1; i <= nb; ++i) w0 -= field(c, i);
      double lsum = w0 * std::log(sy);
      for (int i = 1; i <= nb; ++i)
        lsum += field(c, i) *
                std::log(yield(vs.stressy_etac(i), vs.dstressy_etac(i), vs.cohesion_etac(i), vs.frictioncoeff_etac(i)));
      sy = std::exp(lsum);
    }
    if (control.phase_changes && !vs.phase_dep_eeta) sy *= dvisc_phase;
    // The test is 0.5 * sy / edot < eta_max rearranged, so that a zero strain rate gives eta_max
    // instead of a division by 0.
    etac[2] = edot > 0.5 * sy / vs.eta_max ? 0.5 * sy / edot : vs.eta_max;
    if (eta > etac[2] || std::isnan(eta)) eta = etac[2];
  }

  // cut-offs
  if (d < vs.eta_minmax_depthmax) {
    // A NaN viscosity starts from eta_max, and a NaN limit is ignored. The lower bound is applied
    // last and wins if the two conflict.
    double clipped = std::isnan(eta) ? vs.eta_max : eta;
    if (!std::isnan(vs.eta_max)) clipped = std::min(vs.eta_max, clipped);
    if (!std::isnan(vs.eta_min)) clipped = std::max(vs.eta_min, clipped);
    if (vs.plasticity) etac[2] *= clipped / eta;
    eta = clipped;
  }

  // split, keeping the ratio of the two creep mechanisms
  if (both) {
    // With ratio r, the slots (1 + r) * eta and (1 + r) * eta / r combine harmonically back to
    // eta: r = 3 and eta = 1 give 4 and 4/3, whose inverses sum to 1.
    etac[0] = (1.0 + ratio) * eta;
    etac[1] = etac[0] / ratio;
  } else if (vs.diffusion_creep) {
    etac[0] = eta;
  } else {
    etac[1] = eta;
  }
  return eta;
}

}  // namespace orv
