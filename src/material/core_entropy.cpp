/*
 * Closes the heat budget of the core for its cooling rate, then evaluates the entropy terms at
 * that rate. evolve_core finds the inner core with solid2, takes the radiogenic heating from cflux
 * and divides the net heat loss by coefficients left by the previous step; entcalc then renews
 * those coefficients for the next one. The calls share the constants in coremodel_t, which solid2
 * and entcalc also modify, so their order matters.
 */
#include "material/core_entropy.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/console_lines.hpp"
#include "base/format.hpp"
#include "material/material_messages.hpp"
#include "parallel/utilities.hpp"

namespace orv {
namespace {

constexpr double pi = std::numbers::pi;
constexpr double sqrt_pi = 1.7724538509055159;
constexpr int kRelaxSteps = 1000;

double sq(double v) { return v * v; }

// Melting temperature and adiabat at pressure p.
double melting(const core_consts_t& c, double p) { return c.tm0 * (1 - c.alfc) * (1 + c.tm1 * p + c.tm2 * p * p); }
// The denominator normalises the curve so that it equals tcmb at the CMB pressure pcm.
double adiabat(const core_consts_t& c, double tcmb, double p) {
  return tcmb * (1 + c.ta1 * p + c.ta2 * p * p) / (1 + c.ta1 * c.pcm + c.ta2 * c.pcm * c.pcm);
}

double density(const core_consts_t& c, double r) { return c.rhocen * std::exp(-sq(r / c.xl)); }

}  // namespace

// Integrated inwards from the CMB: at r = rc the two brackets cancel and pcm remains.
double core_press(const core_consts_t& c, double r) {
  const double l2 = c.xl * c.xl;
  return c.pcm +
         (4 * pi * c.bigg * c.rhocen * c.rhocen / 3) * ((3 * c.rc * c.rc / 10 - l2 / 5) * std::exp(-c.rc * c.rc / l2) -
                                                        (3 * r * r / 10 - l2 / 5) * std::exp(-r * r / l2));
}

double core_mass_inside(const core_consts_t& c, double r) {
  const double l = c.xl;
  return 4 * pi * c.rhocen * (l * l * l * (sqrt_pi / 4) * erfnr(r / l) - (l * l * r / 2) * std::exp(-r * r / (l * l)));
}

// The terms peak near n = 2y, so ten of them suffice only while y is well below 5.
double sumn(double y, double factor) {
  double s = 0;
  for (int n = 1; n <= 10; ++n) s += std::exp(-n * n / 4.0) * std::sinh(n * y) / n;
  return factor * (s / sqrt_pi + y / (2 * sqrt_pi));
}

double rhopsi(double r, double rc, double g, double pi_v, double rho_c, double l) {
  // Shifts the potential so that it is zero at the CMB radius rc.
  const double psi0 = -(1 - 3 * rc * rc / (10 * l * l)) * rc * rc / 2;
  const double e = std::exp(-r * r / (l * l));
  const double l2 = l * l, l3 = l2 * l, l4 = l2 * l2, l5 = l4 * l;
  return sq(4 * pi_v * rho_c) * (g / 3) * psi0 * ((std::sqrt(pi_v) * l3 / 4) * erfnr(r / l) - (l2 * r / 2) * e) +
         (8 * sq(pi_v * rho_c) * g / 3) * ((3 * std::pow(r, 5) / 20 - l2 * r * r * r / 8 - 3 * l4 * r / 16) * e +
                                           (3 * std::sqrt(pi_v) * l5 / 32) * erfnr(r / l));
}

void initialize_core_nimmo(coremodel_t& m, double potassium_ppm) {
  core_consts_t& c = m.consts;
  c = core_consts_t{};
  c.alfc = 0.11;
  c.x = 0.135;
  c.x0 = 0.135;
  c.x0mx = 0.5;
  c.dcore = 0.5;
  c.xmfac = 0.31;
  c.tm0 = 1695;
  c.tm1 = 1.09e-11;
  c.tm2 = -8e-24;
  c.ta1 = 3.52e-12;
  c.ta2 = -1.81e-24;
  c.pcm = 1.39e11;
  c.rc = 3.48e6;
  c.rhocen = 12500;
  c.xk0 = 5e11;
  c.rho0 = 7900;
  c.bigg = 6.67e-11;
  c.cpc = 840;
  c.condc = 50;
  c.alphac = 1.35e-5;
  c.xlh = 7.5e5;
  c.tor = 4.66e9;
  c.skspec = 0;
  c.isol = 1;
  c.inc = 1;
  c.ccu = 0;
  // Parts per million to mass fraction: 200 ppm gives 2e-4.
  c.cck = 1e-6 * potassium_ppm;
  c.ccth = 0;
  c.rh = 2.77e7;
  c.ac = 1.1;
  c.xl = 7271632.307389379;
  c.xd = 5969329.175642852;

  // The model's figures, on every process.
  console::line(console::each_always, "characteristic lengthscales:");
  console::line(console::each_always, "l ", c.xl / 1000, " d ", c.xd / 1000);
  console::line(console::each_always, "core density cmb ", c.rhocen * std::exp(-sq(c.rc / c.xl)), " centre ", c.rhocen);
  // The pressure and the mass need the radius, density and length scale set above.
  c.pc = core_press(c, 0);
  console::line(console::each_always, "pressure at centre ", c.pc, c.pcm);
  console::line(console::each_always, "gravity at cmb ",
                (1 - 3 * c.rc * c.rc / (5 * c.xl * c.xl)) * 4 * pi * c.bigg * c.rhocen * c.rc / 3);
  c.xmc = core_mass_inside(c, c.rc);
  console::line(console::each_always, "core mass ", c.xmc);
  console::line(console::each_always, erfnr(c.rc / c.xl));

  // evolve_core takes a zero qst as the sign of a first step and supplies a starting value.
  m.entropy = core_entropy_t{};
}

// Compares the two curves at the centre and at the CMB first, and solves for a crossing only when
// neither state is uniform. c.isol ends as -1 for fully liquid, 1 for fully solid and 0 otherwise.
// Returns before the last one leave dridtcm at 0, so the inner core then adds no growth terms to
// the budget.
solid2_result solid2(core_consts_t& c, double tcm) {
  solid2_result s;
  c.isol = 0;
  c.pc = core_press(c, 0);
  s.tmbot = melting(c, c.pc);
  s.tmtop = melting(c, c.pcm);
  s.tbot = adiabat(c, tcm, c.pc);
  if (s.tbot >= s.tmbot && tcm >= s.tmtop) {  // fully liquid
    s.pio = c.pc;
    s.ri = 0;
    s.tio = s.tbot;
    c.isol = -1;
    c.x = c.x0;
    return s;
  }
  if (s.tmtop > tcm && s.tmbot > s.tbot) {  // fully solid
    s.pio = c.pc;
    c.isol = 1;
    s.ri = c.rc;
    s.tio = tcm;
    return s;
  }
  // The pressure at which the adiabat meets the melting curve.
  const double ra = tcm / ((1 + c.ta1 * c.pcm + c.ta2 * c.pcm * c.pcm) * c.tm0 * (1 - c.alfc));
  const double qa = c.tm2 - c.ta2 * ra, qb = c.tm1 - c.ta1 * ra, q0 = 1 - ra;
  const double disc = qb * qb - 4 * qa * q0;
  if (disc < 0) {
    s.pio = c.pc;
    s.ri = 0;
    s.tio = s.tmbot;
    console::line(console::each_always, "no real roots", c.x, c.pc, s.ri, c.alfc);
    return s;
  }
  const double pplus = (-qb + std::sqrt(disc)) / (2 * qa);
  const double pminus = (-qb - std::sqrt(disc)) / (2 * qa);
  s.pio = pplus;
  // The minus root is preferred whenever it lies between the CMB and centre pressures; otherwise
  // the plus root stands.
  if (c.pcm <= pminus && pminus <= c.pc) s.pio = pminus;
  s.tio = melting(c, s.pio);
  // A crossing deeper than the centre means that no inner core exists yet.
  if (s.pio > c.pc) {
    s.ri = 0;
    s.tio = s.tmbot;
    return s;
  }
  // Radius of that pressure by fixed-step relaxation from the centre.
  double radius = 0;
  for (int i = 0; i < kRelaxSteps; ++i) {
    const double f = core_press(c, radius) - s.pio;
    // Pressure falls outwards, so a positive misfit moves the radius out, by 1 m per 1e6 Pa. The
    // loop ends once the misfit is under 1e8 Pa, after applying that last correction, or at the
    // step limit.
    radius += 1e-6 * f;
    if (std::abs(f) < 1e8) break;
  }
  s.ri = radius;
  const double v = std::pow(s.ri / c.rc, 3);
  // Balance of the light element, with the inner core holding dcore times the outer fraction. With
  // x0 = 0.135, dcore = 0.5 and v = 0.1, x is 0.135 / 0.95, about 0.142. The clamp matters because
  // ri is not yet limited to rc here.
  c.x = std::clamp(c.x0 / (c.dcore * v + 1 - v), 0.0, c.x0mx);
  if (s.ri > c.rc) {
    s.ri = c.rc;
    return s;
  }
  const double p = s.pio;
  // Derivative of the crossing pressure with respect to tcm, from differentiating ra = melting /
  // adiabat polynomial with respect to p and inverting.
  const double dpdt = sq(1 + c.ta1 * p + c.ta2 * p * p) * (ra / tcm) /
                      ((c.tm1 - c.ta1) + 2 * (c.tm2 - c.ta2) * p + (c.tm2 * c.ta1 - c.tm1 * c.ta2) * p * p);
  // Magnitude of the pressure gradient at ri. Pressure decreases with radius, hence the minus sign
  // in dridtcm.
  const double slope = (4 * pi * c.bigg * c.rhocen * c.rhocen / 3) *
                       (s.ri - 3 * std::pow(s.ri, 3) / (5 * c.xl * c.xl)) * std::exp(-sq(s.ri / c.xl));
  // A boundary exactly at the centre has no pressure slope to invert.
  s.dridtcm = slope != 0 ? -dpdt / slope : 0.0;
  return s;
}

// With in = -1 the stored thorium and uranium are rescaled to the new potassium at their old
// ratios, which must be read before last_k changes. Values from 1 up store the arguments, and 0
// reuses what is stored.
double cflux(coremodel_t& m, double tor, double tc, double pk, double pu, double pth, int in) {
  if (in == -1) {
    const double th_k = m.last_k != 0 ? m.last_th / m.last_k : 0.0;
    const double u_k = m.last_k != 0 ? m.last_u / m.last_k : 0.0;
    m.last_k = pk;
    m.last_th = pk * th_k;
    m.last_u = pk * u_k;
  } else if (in >= 1) {
    m.last_k = pk;
    m.last_u = pu;
    m.last_th = pth;
  }
  // Years counted backwards: tor = 4.66e9 and tc = 1000 Myr give 3.66e9. The exponentials grow
  // with t, so heating declines as the model time advances. From in = 2 on, tor itself is the age.
  const double t = in >= 2 ? tor : tor - 1e6 * tc;
  const double sk = m.last_k, sth = m.last_th, su = m.last_u;
  return sk * 3.6e-9 * std::exp(5.305e-10 * t) + sth * 2.7e-5 * std::exp(4.99e-11 * t) +
         su * 5.7e-4 * 0.00715 * std::exp(9.72e-10 * t) + su * 9.4e-5 * 0.9928 * std::exp(1.54e-10 * t);
}

entropy_terms entcalc(coremodel_t& m, double ri, double dridt, double tic, double tc, double dtcdt, double hint) {
  core_consts_t& c = m.consts;
  entropy_terms e;
  e.qlt = m.entropy.qlt;
  e.qst = m.entropy.qst;
  e.qgt = m.entropy.qgt;
  c.bigg = 6.67e-11;
  c.xmc = core_mass_inside(c, c.rc);
  const double l = c.xl, d = c.xd, rc = c.rc, rho_c = c.rhocen, g = c.bigg;
  const double tcen = tc * std::exp(rc * rc / (d * d));
  const double moc = c.xmc - core_mass_inside(c, ri);
  const double ti = tic;

  // Latent heat.
  e.ql = 4 * pi * ri * ri * density(c, ri) * c.xlh * dridt;
  // Heat per unit of cooling rate, the form evolve_core can sum in its denominator. At a zero rate
  // the quotient is undefined and the previous coefficient stays.
  if (dtcdt != 0) e.qlt = e.ql / dtcdt;
  e.el = e.ql * (ti - tc) / (ti * tc);

  // Conduction along the adiabat.
  e.qk = 4 * pi * rc * rc * c.condc * (2 * rc * tc / (d * d));
  e.ek = 16 * pi * c.condc * std::pow(rc, 5) / (5 * std::pow(d, 4));

  // Integral of rho/T over the core and over the outer core.
  double j = 0, joc = 0;
  // Density over temperature is itself an exponential in r^2, whose sign depends on which length
  // is shorter. With the constants set above, l = 7272 km exceeds d = 5969 km, so the growing form
  // runs, with rc/a about 0.33 in sumn.
  if (l < d) {
    const double a = 1 / std::sqrt(1 / (l * l) - 1 / (d * d));
    auto f = [&](double r) {
      return 4 * pi * rho_c * (a * a * a * (sqrt_pi / 4) * erfnr(r / a) - (a * a * r / 2) * std::exp(-r * r / (a * a)));
    };
    j = f(rc) / tcen;
    joc = j - f(ri) / tcen;
  } else {
    const double a = 1 / std::sqrt(1 / (d * d) - 1 / (l * l));
    auto h = [&](double r) {
      return 4 * pi * rho_c * ((r * a * a / 2) * std::exp(r * r / (a * a)) - (a * a * a / 2) * sumn(r / a, 1.0));
    };
    j = h(rc) / tcen;
    joc = j - h(ri) / tcen;
  }

  // Integral of rho T.
  const double b = 1 / std::sqrt(1 / (l * l) + 1 / (d * d));
  const double p = 4 * pi * rho_c *
                   (b * b * b * (sqrt_pi / 4) * erfnr(rc / b) - (b * b * rc / 2) * std::exp(-rc * rc / (b * b))) * tcen;

  // Secular cooling.
  e.qs = -c.cpc * p * dtcdt / tc;
  if (dtcdt != 0) e.qst = e.qs / dtcdt;
  e.es = (c.xmc - p / tc) * c.cpc * dtcdt / tc;

  // Radiogenic heating.
  e.qr = c.xmc * hint;
  e.er = -(j - c.xmc / tc) * hint;

  // Heat of reaction and gravitational energy of the light element, which
  // need an outer core to receive it (a fully solid core has none) and, for
  // the gravitational coefficient, a cooling rate to refer the growth to.
  const bool outer_core = moc > 0;
  // Change of the outer core's light-element content per metre of inner-core growth, spread over
  // its mass moc; this is why moc must be positive.
  const double release = outer_core ? 4 * pi * ri * ri * density(c, ri) * c.x * c.xmfac / moc : 0.0;
  e.eh = outer_core ? -release * c.rh * (joc - moc / ti) * dridt : 0.0;
  if (ri > 0 && outer_core && dtcdt != 0) {
    const double cc = 2 * pi * g * rho_c;
    const double w =
        release *
        ((rhopsi(rc, rc, g, pi, rho_c, l) - rhopsi(ri, rc, g, pi, rho_c, l)) -
         ((1 - 3 * ri * ri / (10 * l * l)) * ri * ri * cc / 3 - (1 - 3 * rc * rc / (10 * l * l)) * rc * rc * cc / 3) *
             moc) *
        c.ac * (dridt / dtcdt);
    e.qgt = w;
    e.qg = dtcdt * w;
    e.eg = e.qg / tc;
  } else if (ri > 0 && outer_core) {
    e.qg = 0;  // no cooling: the coefficient of the last step stands
    e.eg = 0;
  } else {
    e.qg = e.qgt = e.eg = 0;
  }
  return e;
}

void evolve_core(coremodel_t& m, double fc, double tcmr, double tim, double& dtcmdt, double& ri, double& entprod) {
  core_consts_t& c = m.consts;
  core_entropy_t& en = m.entropy;
  const solid2_result s = solid2(c, tcmr);
  ri = s.ri;
  const double qcmb = 4 * pi * c.rc * c.rc * fc;
  // First step: the heat capacity of an isothermal core stands in until entcalc has run. It is
  // negative because cooling releases heat.
  if (en.qst == 0) en.qst = -c.xmc * c.cpc;
  const double rtot = cflux(m, c.tor, tim, c.cck, c.ccu, c.ccth, c.inc);
  // The denominator is negative in ordinary cooling, so a CMB flow above the radiogenic heating
  // gives a falling temperature.
  dtcmdt = (qcmb - rtot * c.xmc) / (en.qst + en.qlt + en.qgt);
  const double dridt = dtcmdt * s.dridtcm;
  if (ri < c.rc) {
    const double v = std::pow(ri / c.rc, 3);
    // Repeats the balance of solid2 without its clamp, so the limit check below sees the raw
    // value. With the constants set here x runs from 0.135 without an inner core towards 0.27 as
    // ri nears rc.
    c.x = c.x0 / (c.dcore * v + 1 - v);
  }
  if (c.x > c.x0mx) ORV_FAIL_EACH(free_text("x too large in outer core", c.x, ri / c.rc, ri, c.rc));
  const entropy_terms e = entcalc(m, ri, dridt, s.tio, tcmr, dtcmdt, rtot);
  en.qlt = e.qlt;
  en.qst = e.qst;
  en.qgt = e.qgt;
  entprod = e.er + e.es + e.el + e.eh + e.eg - e.ek;
}

}  // namespace orv
