/*
 * Turns an initial-temperature keyword into a temperature at a single cell. The constants are
 * built once from the keyword and the run's records, the cell quantities once per position, and
 * temperature_pattern combines the two in one switch. That switch also reads the init, grid and
 * bcs records directly, so these must not change between building the constants and evaluating
 * cells. The patterns are of two kinds: disturbances added to a common boundary-layer profile, and
 * closed formulas that ignore it.
 */
#include "initial/temperature_patterns.hpp"

#include <numbers>
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string_view>

#include "base/text.hpp"
#include "conditions/slab_geometry.hpp"
#include "diagnostics/spherical_harmonics.hpp"
#include "material/solidus.hpp"
#include "parallel/utilities.hpp"
#include "parallel/yinyang_tables.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/init.hpp"
#include "state/refstat.hpp"
#include "state/tracerstuff.hpp"

namespace orv {
namespace {

constexpr double pi = std::numbers::pi;

// Where one word begins another, the longer must stand first: "degree31" placed after "degree3"
// would never be reached.
struct table_entry {
  std::string_view word;
  tpat id;
};

// Matching order: the first entry whose word begins the keyword wins.
constexpr std::array<table_entry, 48> pattern_table{{
    {"constant", tpat::constant},       {"bndry_layers", tpat::bndry_layers}, {"anom+wave", tpat::anom_wave},
    {"degree31", tpat::degree31},       {"degree1", tpat::degree1},           {"degree2", tpat::degree2},
    {"degree3", tpat::degree3},         {"degree4", tpat::degree4},           {"degreeA", tpat::degreeA},
    {"nonnewt", tpat::nonnewt},         {"startsub", tpat::startsub},         {"conductive", tpat::conductive},
    {"cells", tpat::cells},             {"sc_cells", tpat::sc_cells},         {"upsquare", tpat::upsquare},
    {"dnsquare", tpat::dnsquare},       {"plume", tpat::plume},               {"erf", tpat::erf},
    {"rigid_lid   ", tpat::rigid_lid},  {"2dbenchmark", tpat::bench2d},       {"xsines", tpat::xsines},
    {"cosysinz_SL", tpat::cosysinz_sl}, {"cosxsinz", tpat::cosxsinz},         {"TX92BM", tpat::tx92bm},
    {"bmB4", tpat::bmb4},               {"qzr", tpat::qzr},                   {"internal_bl", tpat::internal_bl},
    {"block", tpat::block},             {"plug ", tpat::plug},                {"emp_bm", tpat::emp_bm},
    {"3Dbm1a", tpat::bm3d1a},           {"spreading", tpat::spreading},       {"plategen", tpat::plategen},
    {"linstab", tpat::linstab},         {"solidus", tpat::solidus},           {"slab", tpat::slab},
    {"chem_bm2", tpat::chem_bm2},       {"hv97", tpat::hv97},                 {"dipping_slab", tpat::dipping_slab},
    {"asia", tpat::asia},               {"TS2", tpat::ts2},                   {"lm=", tpat::lm},
    {"lmhighord=", tpat::lmhighord},    {"cubic", tpat::cubic},               {"tetra", tpat::tetra},
    {"cosinetest", tpat::cosinetest},   {"Gaussian", tpat::gaussian},         {"prim_sphere", tpat::prim_sphere},
}};


// min(s, p), or p when s is NaN.
double min_or(double s, double p) { return std::isnan(s) ? p : std::min(s, p); }

// Non-negative, a NaN becoming 0.
double nonneg(double v) { return v > 0 ? v : 0.0; }

// A decimal integer written in the characters s: digits with optional
// blanks around them (at least one digit).
bool read_digits(std::string_view s, int& v) {
  // Only outer blanks are dropped: " 8" gives 8, while "1 2" is refused. An all-blank field
  // returns false with v untouched, but a bad character after a digit leaves v holding the digits
  // read so far.
  std::size_t a = 0, b = s.size();
  while (a < b && s[a] == ' ') ++a;
  while (b > a && s[b - 1] == ' ') --b;
  if (a == b) return false;
  v = 0;
  for (std::size_t i = a; i < b; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    v = 10 * v + (s[i] - '0');
  }
  return true;
}

}  // namespace

tpat temperature_pattern_id(const std::string& mode) {
  // The padding lets words that end in blanks match a short keyword: "plug" gains the blank that
  // "plug " asks for.
  const std::string m = padded(mode, 14);
  for (const table_entry& e : pattern_table)
    if (m.starts_with(e.word)) return e.id;
  return tpat::none;
}

// The list must hold every pattern whose formula reads c.theta or c.phi. Outside spherical domains
// both stay 0, so such a formula would quietly lose its horizontal variation: cos(4 phi) would be
// 1 in every cell.
bool pattern_uses_angles(tpat p) {
  switch (p) {
    case tpat::degree31: case tpat::degree1: case tpat::degree2: case tpat::degree3: case tpat::degree4:
    case tpat::degreeA: case tpat::nonnewt: case tpat::startsub: case tpat::lm: case tpat::lmhighord:
    case tpat::cubic: case tpat::tetra:
      return true;
    default:
      return false;
  }
}

// Works on fixed columns: "lm=42" gives degree 4 and order 2, "lmhighord=1608" gives 16 and 8.
// "lm=24" returns false because 4 exceeds 2, yet l and m have been overwritten by then. For other
// patterns ok stays false and m is not examined.
bool harmonic_of_mode(const std::string& mode, tpat p, int& l, int& m) {
  const std::string s = padded(mode, 14);
  bool ok = false;
  if (p == tpat::lm) {
    ok = std::isdigit(static_cast<unsigned char>(s[3])) && std::isdigit(static_cast<unsigned char>(s[4]));
    if (ok) {
      l = s[3] - '0';
      m = s[4] - '0';
    }
  } else if (p == tpat::lmhighord) {
    ok = read_digits(std::string_view(s).substr(10, 2), l) && read_digits(std::string_view(s).substr(12, 2), m);
  }
  return ok && m <= l;
}

// This is the cosine of the angle between the two directions: 1 when they coincide, 0 at right
// angles, -1 when opposite. Longitude comes before colatitude in each pair.
double sph_dot(double ph1, double th1, double ph2, double th2) {
  return std::cos(ph1) * std::sin(th1) * std::cos(ph2) * std::sin(th2) +
         std::sin(ph1) * std::sin(th1) * std::sin(ph2) * std::sin(th2) + std::cos(th1) * std::cos(th2);
}

temp_constants make_temp_constants(const std::string& imode_t, double kappa_top) {
  temp_constants k;
  k.mode = padded(imode_t, 14);
  k.pattern = temperature_pattern_id(imode_t);
  if (k.pattern == tpat::lm || k.pattern == tpat::lmhighord) harmonic_of_mode(imode_t, k.pattern, k.l, k.m);
  k.kappa_top = kappa_top;
  k.flux_bottom = bcs.bott_mode.starts_with("flux");
  const double delta = init.blthick, t0 = init.t0_init;
  // The widths are fractions of the depth but are compared with the horizontal fractions xg and
  // yg, whatever the box's aspect ratio. With delta 0.1 and depth 1, xbl is 0.1 between side walls
  // and 0.05 in a periodic direction.
  k.xbl = delta / grid.domain_depth;
  k.ybl = k.xbl;
  if (bcs.x_periodic) k.xbl *= 0.5;
  if (bcs.y_periodic) k.ybl *= 0.5;
  if (control.dimensional_units) {
    k.tu = t0 - bcs.topt_val;
    double b = bcs.bott_val;
    // The bottom value is scaled by the ratio of the surface reference temperature to that at
    // level 0 of the adiabat: 3000 with 1600 / 2000 becomes 2400, so t0 = 1600 leaves a jump of
    // 800.
    if (control.compressible) b = bcs.bott_val * refstat.tref_surf / refstat.tref_adiabat(0);
    k.tl = k.flux_bottom ? 0.0 : b - t0;
  } else {
    k.tu = t0;
    k.tl = 1 - t0;
    if (refstat.core_cooling) k.tl += refstat.core_superheat;
    // The flux test follows the superheat so that it cancels that too: no bottom temperature is
    // imposed, hence no lower jump.
    if (k.flux_bottom) k.tl = 0;
  }
  return k;
}

temp_cell make_temp_cell(int ixg, int iyg, int ibg, double z) {
  temp_cell c;
  const double depth = grid.domain_depth;
  c.z = z;
  c.d = depth - z;
  // Cells inside the air layer get depth 0 instead of a negative depth, so depth-based profiles
  // treat them as the surface.
  if (bcs.air_layer) c.d = nonneg(depth - z - bcs.air_thickness);
  const double fx = (ixg + 0.5) / grid.nxtot, fy = (iyg + 0.5) / grid.nytot;
  c.x = grid.domain_width(1) * fx;
  c.y = grid.domain_width(2) * fy;
  // A periodic direction spans a full wave and a walled one half a wave: cos(2 pi xg) then runs
  // from 1 near one wall to -1 near the other, flat at both. In a walled direction xg stays below
  // 0.5.
  c.xg = bcs.x_periodic ? fx : fx / 2;
  c.yg = bcs.y_periodic ? fy : fy / 2;
  if (control.spherical) {
    c.theta = grid.theta0 + (ixg + 0.5) * grid.dx;
    c.phi = grid.phi0 + (iyg + 0.5) * grid.dy;
    // The angles of block 2 are carried into the other block's frame, so that both blocks sample
    // one and the same pattern on the sphere.
    if (ibg == 2) {
      double th1, ph1;
      yintoyang(c.theta, c.phi, th1, ph1);
      c.theta = th1;
      c.phi = ph1;
    }
  }
  return c;
}

double temperature_pattern(const temp_constants& k, const temp_cell& c) {
  const double depth = grid.domain_depth, w1 = grid.domain_width(1), w2 = grid.domain_width(2);
  const double t0 = init.t0_init, delta = init.blthick, z0 = init.z0_t, w0 = init.w0_t, amp = init.amp_t;
  const double z = c.z, d = c.d, xg = c.xg, yg = c.yg, x = c.x, y = c.y, kap = k.kappa_top;
  const double tu = k.tu, tl = k.tl, xbl = k.xbl, ybl = k.ybl;
  auto sq = [](double a) { return a * a; };
  // Adds a hot layer at the bottom and a cold one at the top: with t0, tl and tu all 0.5 and thin
  // layers, about 1 at z = 0 and 0 at d = 0. Beyond ten widths the exponential is below 5e-5 and
  // is dropped.
  auto tbl = [&] {
    double v = t0;
    if (z / delta < 10) v += tl * std::exp(-z / delta);
    if (d / delta < 10) v -= tu * std::exp(-d / delta);
    return v;
  };
  // Steady conduction without heating, 1 at the bottom and 0 at the top. Halfway between radii 1
  // and 2 it gives 0.415 in a cylinder, 0.333 in a sphere and 0.5 in a plane layer.
  auto tc = [&] {
    const double r = z + grid.r_cmb;
    if (control.cylindrical) return 1 - std::log(r / grid.r_cmb) / std::log(grid.r_surf / grid.r_cmb);
    if (control.spherical) return (grid.r_surf / r - 1) * grid.r_cmb / (grid.r_surf - grid.r_cmb);
    return d / depth;
  };
  // Hot sheets stand at xg = 0 and 1, strongest at the bottom, and a cold sheet at xg = 0.5,
  // strongest at the top. In y the places are swapped: hot in the middle, cold at the edges.
  auto sx = [&] {
    if (control.twod_yz) return 0.0;
    const double s = tl * (d / depth) * uexp(-sq(std::min(xg, 1 - xg) / xbl)) - tu * (z / depth) * uexp(-sq((xg - 0.5) / xbl));
    return k.flux_bottom ? std::min(s, 0.0) : s;
  };
  auto sy = [&] {
    if (control.twod_xz) return 0.0;
    const double s = tl * (d / depth) * uexp(-sq((yg - 0.5) / ybl)) - tu * (z / depth) * uexp(-sq(std::min(yg, 1 - yg) / ybl));
    return k.flux_bottom ? std::min(s, 0.0) : s;
  };
  const double sinz = std::sin(pi * z / depth);
  const double phi = c.phi, th = c.theta;
  const double tan30 = std::tan(30 * pi / 180);

  switch (k.pattern) {
    case tpat::constant: return t0;
    case tpat::bndry_layers: return tbl();
    case tpat::anom_wave: return tbl() + 200 * std::pow(std::cos(2 * pi * yg), 3) * sinz;
    case tpat::degree31: return tbl() + 100 * std::cos(31 * phi) * sinz;
    case tpat::degree1: return tbl() + 100 * std::cos(th) * sinz;
    case tpat::degree2: return tbl() + 100 * std::cos(2 * phi) * sinz;
    case tpat::degree3: return tbl() + 100 * std::cos(3 * phi) * sinz;
    case tpat::degree4: return tbl() + 100 * std::cos(4 * phi) * sinz;
    // The odd power narrows the lobes but keeps their sign, 0.5 becoming 0.008. The vertical
    // factor is 1 at the bottom and 0 at the top.
    case tpat::degreeA:
      return tbl() + init.perturbe_scale * std::pow(std::cos(8 * phi), 7) * sq(std::cos(pi * z / (2 * depth)));
    case tpat::nonnewt:
      return tbl() + 200 * std::pow(std::cos(4 * phi), 5) * std::cos(pi * z / depth) + 300 * std::sin(16 * phi) * sinz +
             400 * std::pow(std::cos(32 * phi), 7) * std::sin(pi * z / (2 * depth));
    case tpat::startsub:
      return tbl() + 500 * std::pow(std::cos(7 * phi), 7) * std::pow(std::sin(pi * z / (2 * depth)), 3);
    case tpat::conductive: return tc();
    // The clipping is needed where hot sheets cross: at the bottom tl can be counted three times,
    // so t0 = tl = tu = 0.5 would reach 2 instead of 1.
    case tpat::cells: return std::min(std::max(tbl() + sx() + sy(), bcs.topt_val), tl + tu);
    case tpat::sc_cells: {
      // a grows from 0 at the outer edges to 1 at xg = 0.5, thickening the cold layer as its
      // square root. There q is 1 in the upper part, which brings the cold sheet down to 0.
      const double a = 2 * std::min(xg, 1 - xg);
      const double q = d < 0.5 ? std::exp(-sq((xg - 0.5) / (delta / 5))) : 0.0;
      return nonneg(t0 * (erfnr(d / (delta * std::sqrt(a * kap))) - q));
    }
    case tpat::upsquare: {
      const double a = sx(), b = sy();
      // Heat rises only where both sheets are hot, while either cold sheet suffices to cool: a = b
      // = 0.5 adds 0.25, but a = 0.5 with b = -0.5 gives -0.75. The result is hot columns between
      // cold walls; dnsquare is the mirror image.
      return tbl() + a * b + std::min({a, b, 0.0});
    }
    case tpat::dnsquare: {
      const double a = sx(), b = sy();
      return tbl() + std::max({a, b, 0.0}) - a * b;
    }
    case tpat::plume: {
      const double pl = control.axisymmetric ? uexp(-sq(x / xbl) - sq(z / delta))
                                             : uexp(-sq((xg - 0.5) / xbl) - sq((yg - 0.5) / ybl) - sq(z / delta));
      return std::min(tbl() + pl, 1.0);
    }
    case tpat::erf: {
      double dl = delta;
      // The layer is thickest at mid-width and returns to delta at distance w0: with z0 = 0.5, w0
      // = 0.2 and delta = 0.1 it is 0.15 in the middle and 0.125 at distance 0.1.
      if (k.mode.compare(3, 5, "+bump") == 0) dl = delta * std::max(1.0, 1 + z0 * (1 - std::abs(x - w1 / 2) / w0));
      return erfnr(d / dl);
    }
    case tpat::rigid_lid:
      return 0.5 * t0 * (1 - erfnr((z - 1 + z0 + delta) / delta)) + tl * std::exp(-z / delta);
    case tpat::bench2d: return std::min(nonneg(tbl() + sx()), 1.0);
    case tpat::xsines: return 0.5 * (1 + std::cos(2 * pi * delta * xg));
    // This formula and its neighbours use z directly, so they presume a layer of depth 1; the
    // square root has no real value above that.
    case tpat::cosysinz_sl: return 0.2 * std::cos(2 * pi * yg) * std::sin(pi * z) + 0.8 * std::sqrt(1 - z);
    case tpat::cosxsinz: return t0 + 0.01 * std::cos(2 * pi * xg) * std::sin(pi * z);
    case tpat::tx92bm: return tc() + 0.1 * std::cos(2 * pi * xg) * std::sin(pi * z);
    case tpat::bmb4: return (1 - z) + 0.01 * std::sin(pi * z) * std::cos(2 * pi * xg);
    case tpat::qzr:
      return 0.5 + 0.01 * std::exp(-(sq(xg - 0.25) + sq(yg - 0.25)) / 0.02) -
             0.01 * std::exp(-(sq(xg - 0.75) + sq(yg - 0.75)) / 0.02);
    case tpat::internal_bl: return 0.5 * (1 - erfnr(2 * (z - z0) / delta));
    case tpat::block: {
      // The centre is xg = 0.5 but yg = 0.25, since yg is doubled first: w0 = 0.2 covers xg from
      // 0.4 to 0.6 and yg from 0.2 to 0.3.
      const bool inside = z0 - delta / 2 <= z && z <= z0 + delta / 2 && 0.5 - w0 / 2 <= xg && xg <= 0.5 + w0 / 2 &&
                          0.5 - w0 / 2 <= 2 * yg && 2 * yg <= 0.5 + w0 / 2;
      return inside ? 0.0 : t0;
    }
    case tpat::plug: {
      const bool inside = std::sqrt(sq(xg - 0.25) + sq(yg - 0.25)) < 0.1 && d < 0.2;
      return tbl() + (inside ? 0.1 : 0.0);
    }
    case tpat::emp_bm: return 0.5 + 0.1 * std::sin(pi * z) * std::cos(2 * pi * xg) * std::cos(2 * pi * yg);
    case tpat::bm3d1a: return d + amp * std::sin(pi * z) * (std::cos(pi * xg) + std::cos(pi * yg));
    case tpat::spreading:
      return tu * erfnr(0.5 * d / std::sqrt(std::abs(x - bcs.x_spread) / bcs.v_spread * kap));
    case tpat::plategen: {
      const double vs = bcs.v_spread, amax = w1 / vs;
      const double t1 = erfnr(0.5 * d / std::sqrt(x / vs * kap));
      const double t2 = erfnr(0.5 * d / std::sqrt(amax * kap));
      const double vv = 0.5 + 0.5 * erfnr(0.5 * (w1 - x) / std::sqrt(amax * kap));
      // The half beyond mid-y, or the whole of an xz section, takes the cooler of a plate ageing
      // from x = 0 and a cold edge at x = w1. The other half has the uniform age w1 / vs.
      return (control.twod_xz || y / w2 > 0.5) ? min_or(t1, vv) : t2;
    }
    case tpat::linstab: return tc() + t0 * std::sin(pi * z) * std::cos(2 * pi * xg);
    case tpat::slab: {
      double ll = 0;
      const double ds = slabd(x, y, z, ll);
      // With "@surf" the length ll along the slab divided by the spreading speed is its age, and
      // points without a positive age keep the plain layers. Otherwise a cold Gaussian is
      // subtracted, centred at ds = w0 / 3.
      if (k.mode.compare(4, 5, "@surf") == 0) {
        const double age = ll / bcs.v_spread;
        return age > 0 ? bcs.topt_val + tu * erfnr(0.5 * ds / std::sqrt(age * kap)) : tbl();
      }
      return tbl() - 0.25 * refstat.deltat_super * std::exp(-sq((ds - w0 / 3) / w0));
    }
    case tpat::chem_bm2: {
      const double lam = w1;
      const double u0 = std::pow(lam, 7.0 / 3) / std::pow(1 + std::pow(lam, 4), 2.0 / 3) *
                        std::pow(refstat.ra0 / (2 * std::sqrt(pi)), 2.0 / 3);
      const double q = std::sqrt(lam / (pi * u0));
      const double tup = erfnr(0.5 * (1 - z) * std::sqrt(u0 / x));
      const double tlo = erfnr(0.5 * z * std::sqrt(u0 / (lam - x)));
      const double tr = 0.5 + (q / std::sqrt(pi)) * std::sqrt(u0 / (1 + z)) * std::exp(-sq(x) * u0 / (4 * (1 + z)));
      const double ts =
          0.5 - (q / std::sqrt(pi)) * std::sqrt(u0 / (2 - z)) * std::exp(-sq(lam - x) * u0 / (4 * (2 - z)));
      // Away from all four boundary layers each of the four terms tends to 0.5, so subtracting 1.5
      // leaves an interior of 0.5.
      return (1 - 0.5 * tlo) + 0.5 * tup + tr + ts - 1.5;
    }
    case tpat::hv97: {
      const bool band = control.twod_xz || (0.75 <= y && y <= 2.25);
      const double r = (x < 2 && band) ? x : 2.0;
      double v = erfnr(d / (4 * std::sqrt(r / 1429)));
      // The strip leans towards larger x with depth: at d = 0.4 it runs from x = 2.2 to 2.33334.
      if (band && 2 + d / 2 <= x && x <= 2.13334 + d / 2 && d < 0.44) v = 0.7;
      return v;
    }
    case tpat::dipping_slab: {
      const double a0 = k.mode[12] == 'S' ? x : 0.8;
      // In a plane layer the contact starts at w1 / 2 on the surface and moves to smaller x with
      // depth, at 30 degrees for depth 1. To its right the nearer of the surface and the contact
      // decides the cooling, down to d = 0.2.
      const double xs = w1 / 2 - tc() / tan30;
      const double a = x > xs ? w1 - x : a0;
      const double l = 4 * std::sqrt(a / 1429);
      double v = erfnr(d / l);
      if (x > xs && d < 0.2) {
        const double e = erfnr((x - xs) * tan30 / l);
        v = std::isnan(v) ? e : std::min(v, e);
      }
      return v;
    }
    case tpat::asia: {
      if (k.mode[4] != '2') {
        double r = x / w1;
        if (!(r <= 0.5)) r = 0.5;
        const double p = erfnr(d / (delta * std::sqrt(2 * r)));
        double s = 1;
        // The factor 0.707 turns a horizontal offset into the distance from a line dipping at 45
        // degrees from mid-width: at x = w1 / 2 and d = 0.2 it is 0.1414.
        if (d < 1 && x < w1 / 2 + d) s = erfnr(0.707 * (w1 / 2 - x + d) / delta);
        return min_or(s, p);
      }
      if (x < w1 / 4) {
        const double p = erfnr(d / (delta * std::sqrt(4 * x / w1)));
        const double s = d < 0.3333 ? erfnr((w1 / 4 - x) / delta) : 1.0;
        return min_or(s, p);
      }
      if (x > 3 * w1 / 4) {
        const double p = erfnr(d / (delta * std::sqrt(4 * (w1 - x) / w1)));
        const double s = d < 0.3333 ? erfnr((x - 3 * w1 / 4) / delta) : 1.0;
        return min_or(s, p);
      }
      return 1.0;
    }
    case tpat::ts2: {
      const double p = erfnr(d / (delta * std::sqrt(2 * x / w1)));
      double v = 0.7072115407678808 * d - 0.7070020060825287 * (x - w1 / 2);
      // On the far side of the dipping line, 10 pushes erfnr to its upper limit, so the plate
      // profile p alone decides.
      if (v < 0) v = 10;
      return min_or(erfnr(v / delta), p);
    }
    case tpat::lm:
      // Note that ylm takes the colatitude first, unlike sph_dot.
      return t0 + (k.m != 0 ? 0.02 : 0.01) * ylm(th, phi, k.l, k.m).real();
    case tpat::lmhighord: return tbl() + 100 * ylm(th, phi, k.l, k.m).real();
    case tpat::cubic: {
      struct dir { double colat, lon; };
      static constexpr dir dirs[6] = {{0, 0}, {pi / 2, 0}, {pi / 2, pi / 2}, {pi / 2, pi}, {pi / 2, 3 * pi / 2}, {pi, 0}};
      double v = 0;
      // The tenth power leaves narrow peaks along the six axes: on an axis its own term is 1, its
      // four neighbours add about 0.001 each and the opposite one 0.
      for (const dir& e : dirs) v += std::pow((1 + sph_dot(phi, th, e.lon, e.colat)) / 2, 10);
      return v;
    }
    case tpat::tetra: {
      // Colatitude of the three lower corners, about 109.5 degrees, when the fourth is at the
      // pole.
      constexpr double tc4 = pi - 1.2309594173407747;
      const double dirs[4][2] = {{0, 0}, {tc4, 0}, {tc4, 2 * pi / 3}, {tc4, 4 * pi / 3}};
      double v = 0;
      for (const auto& e : dirs) v += std::pow((1 + sph_dot(phi, th, e[1], e[0])) / 2, 10);
      return v;
    }
    case tpat::cosinetest:
      return tbl() + 0.1 * sinz * std::sin(6 * pi * yg) + 0.3 * sinz * std::cos(4 * pi * yg);
    case tpat::gaussian: {
      const double r = std::sqrt(sq(x - w1 / 2) + sq(y - w2 / 2) + sq(z - depth / 2));
      return tbl() + 1000 * amp * std::exp(-sq(5 * r / depth));
    }
    case tpat::prim_sphere: {
      const double px = control.twod_yz ? 0.0 : x - w1 / 2;
      const double py = control.twod_xz ? 0.0 : y - w2 / 2;
      // d starts below the air, so half the air thickness is added to the vertical offset. The
      // anomaly has fallen to 0.135 of its peak at distance r_primordial.
      double pz = d - tracerstuff.d_primordial;
      if (bcs.air_layer) pz += bcs.air_thickness / 2;
      double v = tbl() + amp * std::exp(-2 * (sq(px) + sq(py) + sq(pz)) / sq(tracerstuff.r_primordial));
      if (k.mode.compare(11, 2, "SA") == 0) v += d / 2000;
      return v;
    }
    case tpat::solidus: return tsolidus(d);
    case tpat::none:
      break;
  }
  // Reached for tpat::none alone; the NaN marks a keyword without a pattern.
  return std::nan("");
}

}  // namespace orv
