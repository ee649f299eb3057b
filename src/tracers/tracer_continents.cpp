/*
 * Decides which continent, if any, a point near the surface belongs to, and what class of rock it
 * is there. Centres are first written into the shared contstuff state; a point is then tested
 * either against these centres, as intervals, squares or caps, or against a plate identity map
 * when the mode starts with "Earth". The result packs continent number and class into one integer.
 * The same centres and shapes also give the total size of the continental crust. Several functions
 * write to shared settings as they run, so they are not pure queries.
 */
#include "tracers/tracer_continents.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "base/text.hpp"
#include "material/material_messages.hpp"
#include "parallel/cell_random.hpp"
#include "parallel/utilities.hpp"
#include "parallel/yinyang_tables.hpp"
#include "state/bcs.hpp"
#include "state/contstuff.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/settings_writer.hpp"
#include "state/tracerstuff.hpp"
#include "tracers/tracer_store.hpp"

namespace orv {
namespace {

constexpr double pi = std::numbers::pi;
constexpr int archean = 13, proterozoic = 14, phanerozoic = 15, crust = 8;

bool manual() { return trimmed(contstuff.distribution_mode) == "manual"; }
bool earth_mode() { return contstuff.imode_cont.substr(0, 5) == "Earth"; }

enum class Shape { interval, square, cap };

// Continent shape of the run: intervals of the one horizontal coordinate in
// 2-D, squares in 3-D boxes (and on a patchy spherical patch), caps on the
// sphere (always on the Yin-Yang shell).
Shape continent_shape() {
  // Choosing the shape also sets patchy_conts, to true in 3-D boxes and to false on the Yin-Yang
  // grid. The 2-D cases return before that and leave the setting as it was.
  contstuff_t& c = writable(contstuff);
  if (control.twod_xz || control.twod_yz) return Shape::interval;
  if (control.cartesian) {
    c.patchy_conts = true;
    return Shape::square;
  }
  if (control.yinyang) {
    c.patchy_conts = false;
    return Shape::cap;
  }
  return control.spherical && c.patchy_conts ? Shape::square : Shape::cap;
}

// A point seen by the continent tests: (x, y) where sutures are measured,
// (xd, yd) where the distance to a cap centre is measured (the two differ
// for a Yin-Yang point converted into the other block), z its height and X
// its depth, a the air thickness.
struct Probe {
  double x, y, xd, yd, z, depth, air;
};

// Horizontal coordinates of a point along which interval and square
// continents are tested: one in 2-D, two in 3-D.
struct Axes {
  int n;
  double u[2], c[2];
};
// Only the first n entries are meaningful. In 2-D the second is a zero filler, which is why the
// loops over axes stop at n.
Axes axes_of(const Probe& p, int i) {
  const contstuff_t& c = contstuff;
  if (control.twod_xz) return {1, {p.x, 0}, {c.cont_xy(1, i), 0}};
  if (control.twod_yz) return {1, {p.y, 0}, {c.cont_xy(2, i), 0}};
  return {2, {p.x, p.y}, {c.cont_xy(1, i), c.cont_xy(2, i)}};
}

// Within w of an edge along any axis of continent i (radius r).
bool near_edge(const Axes& a, double r, double w) {
  for (int k = 0; k < a.n; ++k)
    if (a.u[k] <= a.c[k] - r + w || a.u[k] > a.c[k] + r - w) return true;
  return false;
}

// In a suture band of half-width w/2 along any axis.
bool in_suture_band(const Axes& a, double r, double w) {
  const int ns = contstuff.nsuture;
  for (int k = 0; k < a.n; ++k)
    for (int j = 1; j <= ns; ++j) {
      // The ns sutures split the width 2r into ns + 1 equal parts: centre 0.5, r = 0.3 and two
      // sutures give s = 0.4 and 0.6. Each band is half-open, so touching bands share no point.
      const double s = a.c[k] - r + j * 2 * r / (ns + 1);
      if (a.u[k] > s - w / 2 && a.u[k] <= s + w / 2) return true;
    }
  return false;
}

// The one suture of a cap: the cross through its centre.
bool in_cap_suture(const Probe& p, double cx, double cy, double w, const char* multiple) {
  // The caller supplies the message, so that the text tells which of the two searches met the
  // unsupported suture count.
  if (contstuff.nsuture > 1) ORV_FAIL(local, multiple);
  // The first distance keeps the point's longitude and goes to the centre's colatitude, the second
  // keeps its colatitude and goes to the centre's longitude. Being within w / 2 of either arm is
  // enough.
  return dot_prod_sph_surf(p.x, p.y, p.z, cx, p.y) <= w / 2 || dot_prod_sph_surf(p.x, p.y, p.z, p.x, cy) <= w / 2;
}

// Visits the continents in order until one accepts the point: returns its
// class and sets `cont` to its index, or returns the provisional result (0,
// or 1 in a tapered margin within the basalt crust) with `cont` 0.
int search_continents(const Probe& p, Shape shape, const char* multiple, int& cont) {
  const contstuff_t& c = contstuff;
  const tracerstuff_t& t = tracerstuff;
  const double a = p.air, depth = p.depth;
  int provisional = 0;
  cont = 0;
  for (int i = 1; i <= c.ncont; ++i) {
    const double r = c.cont_radius(i);
    const double cx = c.cont_xy(1, i), cy = c.cont_xy(2, i);
    const Axes ax = axes_of(p, i);
    double dist = 0;
    if (shape == Shape::cap) {
      dist = dot_prod_sph_surf(p.xd, p.yd, p.z, cx, cy);
      if (!(dist <= r)) continue;
    } else {
      bool inside = true;
      // The extent is open below and closed above, so a point on the common edge of two
      // neighbouring squares belongs to just one of them.
      for (int k = 0; k < ax.n; ++k) inside = inside && ax.u[k] > ax.c[k] - r && ax.u[k] <= ax.c[k] + r;
      if (!inside) continue;
    }
    auto suture = [&](double w) {
      return shape == Shape::cap ? in_cap_suture(p, cx, cy, w, multiple) : in_suture_band(ax, r, w);
    };
    auto belt = [&](double w) { return shape == Shape::cap ? dist > r - w : near_edge(ax, r, w); };
    int cls = archean;
    // Later tests overwrite earlier ones, which sets the precedence: Phanerozoic over Proterozoic,
    // sutures and belts over the Archean default, and continental crust over them all.
    if (c.proterozoic_sutures && suture(c.w_suture_prot)) cls = proterozoic;
    if (c.proterozoic_belts && belt(c.w_belt_prot)) cls = proterozoic;
    if (c.phanerozoic_sutures && suture(c.w_suture_phan)) cls = phanerozoic;
    if (c.phanerozoic_belts && belt(c.w_belt_phan)) cls = phanerozoic;
    if (c.cont_crust && (shape == Shape::square ? depth < t.d_ccrust + a : depth <= t.d_ccrust + a)) {
      cls = crust;
      // Vertical margins let crust be accepted at once. With tapered edges the point must still
      // pass the margin test below.
      if (!c.tapered_edges) {
        cont = i;
        return cls;
      }
    }
    if (c.tapered_edges) {
      // The margin widens linearly with the depth below the air: at a taper angle of 45 degrees, a
      // point 0.1 under the rock surface has q = 0.1, so a square or interval continent is 0.1
      // narrower on each side there.
      const double q = std::tan(c.taper_angle) * (grid.domain_depth - a - p.z);
      if (shape != Shape::cap) {
        if (near_edge(ax, r, q)) {
          // In the cut-away margin the point is no continent, but it still counts as basalt crust
          // (1) while it is shallower than d_crust. The search goes on, since another continent
          // may cover it.
          provisional = depth < a + t.d_crust ? 1 : 0;
          continue;
        }
      } else if (dist > r - q) {
        if (depth <= a + t.d_archean) {
          provisional = 0;
          continue;
        }
        if (depth <= a + t.d_crust) cls = 1;
      }
    }
    // Belts and sutures may reach less deep than the craton. Below their own depth they give 0
    // instead of turning into Archean rock.
    if ((cls == proterozoic && depth > a + t.d_proterozoic) || (cls == phanerozoic && depth > a + t.d_phanerozoic)) {
      provisional = 0;
      continue;
    }
    cont = i;
    return cls;
  }
  return provisional;
}

// Plate-polygon continents: the plate identity of the point's column.
int earth_code(double x, double y, int ib, double depth, double a) {
  const contstuff_t& c = contstuff;
  const tracerstuff_t& t = tracerstuff;
  const geominfo& g = grid.gl;
  const FArray<double, 3>& cid = bcs.cid;
  // The grid corner nearest to the point when the four cells around it
  // are this process's, else the column the point lies in.
  int i = static_cast<int>(x / grid.dx + 0.5), j = static_cast<int>(y / grid.dy + 0.5);
  const int li = i - g.ix0, lj = j - g.iy0;
  // Corner i lies between cells i - 1 and i, so all four cells li - 1 to li and lj - 1 to lj must
  // be owned. The y range is settled first because the x limits are then looked up row by row.
  bool inner = lj - 1 >= 0 && lj <= g.nypn - 1;
  for (int row = lj - 1; inner && row <= lj; ++row) inner = li - 1 >= g.yy_ixmin(row) && li <= g.yy_ixmax(row);
  if (!inner) {
    i = static_cast<int>(x / grid.dx);
    j = static_cast<int>(y / grid.dy);
  }
  // The last cell of the domain, or a point on its far edge, can give an index past the map, so
  // both indices are held within the bounds of cid.
  i = std::clamp(i, cid.lbound(1), cid.ubound(1));
  j = std::clamp(j, cid.lbound(2), cid.ubound(2));
  const double v = cid(i, j, ib);
  if (v <= 0) return 0;
  if (v == 1000) ORV_FAIL(local, "ERROR: CID=1000! Check continental polygon file!");
  // The remainder is the continent number and the thousands carry the age: without random sutures,
  // 2007 is continent 7 and Phanerozoic, which yields code 7015 below the crust.
  const int n = static_cast<int>(v) % 1000;
  int cls = archean;
  if (c.random_sutures && c.threed_sutures) {
    // Keyed by the point, so the choice is the same on any layout.
    const double r = keyed_uniform(noise_stream::tracer_type,
                                   {ib, position_key(x), position_key(y), position_key(depth), 1});
    // The fractions act as cumulative thresholds, the second being tested first. With fractions
    // (1) = 0.3 and (2) = 0.1, a draw of 0.05 is Phanerozoic, 0.25 Proterozoic and 0.6 stays
    // Archean.
    if (r <= c.suture_fraction(2))
      cls = phanerozoic;
    else if (r <= c.suture_fraction(1))
      cls = proterozoic;
  } else if (c.random_sutures) {
    const double s = c.sid(i, j, ib);
    if (s == 14) cls = proterozoic;
    if (s == 15) cls = phanerozoic;
  } else {
    if (v > 1000 && v < 2000) cls = proterozoic;
    if (v > 2000 && v < 3000) cls = phanerozoic;
  }
  // Crust is tested before the ages, so it overrides the class chosen above. Only the plate number
  // is kept.
  if (c.cont_crust && depth <= t.d_ccrust + a) return n * 1000 + crust;
  if (cls == proterozoic) return depth <= a + t.d_proterozoic ? n * 1000 + proterozoic : 0;
  if (cls == phanerozoic) return depth <= a + t.d_phanerozoic ? n * 1000 + phanerozoic : 0;
  return n * 1000 + archean;
}

}  // namespace

// Both points are turned into Cartesian vectors and the angle follows from their normalised dot
// product. The radius therefore cancels: the result is an angle, not a length.
double dot_prod_sph_surf(double x1, double y1, double z, double x2, double y2) {
  const double r = grid.r_cmb + z;
  const double t1 = x1 + grid.theta0, p1 = y1 + grid.phi0, t2 = x2 + grid.theta0, p2 = y2 + grid.phi0;
  const double a[3] = {r * std::sin(t1) * std::cos(p1), r * std::sin(t1) * std::sin(p1), r * std::cos(t1)};
  const double b[3] = {r * std::sin(t2) * std::cos(p2), r * std::sin(t2) * std::sin(p2), r * std::cos(t2)};
  const double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  const double na = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  const double nb = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
  // Rounding may take the cosine of coincident points just beyond 1.
  return std::acos(std::clamp(dot / (na * nb), -1.0, 1.0));
}

void get_cont_init_loc(bool announce) {
  contstuff_t& c = writable(contstuff);
  // No more than 16 centres are written, whatever ncont says.
  const int n = std::min(c.ncont, 16);
  if (control.twod_xz || control.twod_yz) {
    for (int i = 1; i <= n; ++i)
      for (int k = 1; k <= 2; ++k) {
        if ((k == 1 && !control.twod_xz) || (k == 2 && !control.twod_yz)) continue;
        // The centres sit in the middle of equal parts: four continents on a width of 2 give 0.25,
        // 0.75, 1.25 and 1.75. Only the coordinate the 2-D run uses is written.
        c.cont_xy(k, i) = manual() ? c.cont_startpos(k, i) : (i - 0.5) / c.ncont * grid.domain_width(k);
      }
    return;
  }
  if (control.yinyang) {
    if (manual()) {
      if (announce)
        console::line(console::always, "CAUTION: MANUAL DISTRIBUTION OF CONTS ON YY-GRID REQUIRES CAREFUL CHECK!");
      for (int i = 1; i <= n; ++i)
        for (int k = 1; k <= 2; ++k) c.cont_xy(k, i) = c.cont_startpos(k, i);
      return;
    }
    const std::string mode = trimmed(c.imode_cont);
    // The pairs are in block coordinates, without theta0 and phi0. "circle" and "octaeder" list
    // their centres twice because the same centres serve both blocks; cont_init_tr gives block 2
    // the upper half of the numbers.
    const double q = pi / 4, w = 5 * pi / 4, e = 3 * pi / 4;
    std::vector<std::pair<double, double>> at;
    if (mode == "simple" || mode.substr(0, 5) == "Earth")
      at = {{q, q}};
    else if (mode == "bipolar")
      at = {{q, q}, {q, w}};
    else if (mode == "circle")
      at = {{q, q}, {q, w}, {q, q}, {q, w}};
    else if (mode == "octaeder")
      at = {{q, q}, {q, w}, {q, e}, {q, q}, {q, w}, {q, e}};
    else
      ORV_FAIL(collective, "Unrecognized continent arrangement - check IMODE_CONT and NCONT");
    // Both the continent count and the length of the arrangement limit the loop, so "simple" sets
    // one centre even when ncont is larger.
    for (int i = 1; i <= std::min(n, static_cast<int>(at.size())); ++i) {
      c.cont_xy(1, i) = at[i - 1].first;
      c.cont_xy(2, i) = at[i - 1].second;
    }
    return;
  }
  if (manual()) {
    for (int i = 1; i <= n; ++i)
      for (int k = 1; k <= 2; ++k) c.cont_xy(k, i) = c.cont_startpos(k, i);
    return;
  }
  // k is the side of the lattice: nine continents give k = 3 and centres at 1/6, 1/2 and 5/6 of
  // each width.
  const int k = static_cast<int>(std::lround(std::sqrt(static_cast<double>(c.ncont))));
  for (int j = 1; j <= k; ++j)
    for (int i = 1; i <= k; ++i) {
      const int e = (j - 1) * k + i;
      // The lattice can have more places than continents: eight continents also round to k = 3,
      // and the ninth place is skipped.
      if (e > n) continue;
      c.cont_xy(1, e) = (i - 0.5) / k * grid.domain_width(1);
      c.cont_xy(2, e) = (j - 0.5) / k * grid.domain_width(2);
    }
}

// The centres are refilled on each call, so the caller needs no set-up step. Points in the air or
// below the deepest continental root leave early with 0, before any search.
int cont_init_tr(double x, double y, double z, int ib) {
  const contstuff_t& c = contstuff;
  tracerstuff_t& t = writable(tracerstuff);
  const bool earth = earth_mode();
  if (!earth) get_cont_init_loc();
  // Without belts or sutures of an age that age has no depth.
  double dp = t.d_proterozoic, dh = t.d_phanerozoic;
  // The zero is also written to the shared state, not just to the local copy, so later readers of
  // the depths see it too.
  if (!(c.proterozoic_belts || c.proterozoic_sutures)) dp = t.d_proterozoic = 0;
  if (!(c.phanerozoic_belts || c.phanerozoic_sutures)) dh = t.d_phanerozoic = 0;
  const double dmax = std::max({t.d_archean, dp, dh});
  const double a = bcs.air_layer ? bcs.air_thickness : 0.0;
  const double depth = grid.domain_depth - z;
  if (depth > dmax + a || depth <= a) return 0;
  if (earth) return earth_code(x, y, ib, depth, a);

  const Shape shape = continent_shape();
  const Probe local{x, y, x, y, z, depth, a};
  int cont = 0;
  int result = search_continents(local, shape, "Multiple Sutures not implemented for YY", cont);
  if (control.yinyang && shape == Shape::cap && ib == 2) {
    // The same centres seen from the other block: distances from the
    // converted point, sutures on the point itself.
    double th = 0, ph = 0;
    yintoyang(x + grid.theta0, y + grid.phi0, th, ph);
    const Probe converted{x, y, th - grid.theta0, ph - grid.phi0, z, depth, a};
    // With more than two continents, a craton or belt found from the point itself is kept (crust,
    // class 8, is not); a manual arrangement keeps it only for six. In the other cases the
    // converted point is searched and replaces both result and cont.
    const bool keep_local = c.ncont > 2 && (!manual() || c.ncont == 6) && cont > 0 && result > 12;
    if (!keep_local) result = search_continents(converted, shape, "Multiple Sutures not yet implemented for YY", cont);
  }
  if (cont == 0) return result;
  const bool split = c.ncont == 4 || c.ncont == 6 || c.ncont == 8 || c.ncont == 12;
  // Block 2 takes the upper half of the numbers when the continents are split between the blocks:
  // with ncont = 4, continent 1 found in block 2 becomes 3, and an Archean point there gets 3013.
  return result + (ib == 2 && split ? cont + c.ncont / 2 : cont) * 1000;
}

double cont_crust_masstotal() {
  const contstuff_t& c = contstuff;
  const tracerstuff_t& t = tracerstuff;
  const double air = bcs.air_layer ? bcs.air_thickness : 0.0;
  // rt is the radius of the rock surface under the air, and rb the base of the crust. The
  // difference of their cubes is the factor common to the spherical volumes below.
  const double rt = grid.domain_depth - air + grid.r_cmb, rb = rt - t.d_ccrust;
  const double shell = rt * rt * rt - rb * rb * rb;
  double m = 0;
  if (earth_mode()) {
    const FArray<double, 3>& cid = bcs.cid;
    for (int ib = cid.lbound(3); ib <= cid.ubound(3); ++ib)
      for (int j = cid.lbound(2); j <= cid.ubound(2); ++j)
        for (int i = cid.lbound(1); i <= cid.ubound(1); ++i)
          if (cid(i, j, ib) > 0) m += grid.dareag(i, j);
    return m / 3 * shell;
  }
  get_cont_init_loc();
  const bool caps = control.yinyang || (control.spherical && !control.twod_xz && !c.patchy_conts);
  for (int i = 1; i <= c.ncont; ++i) {
    const double r = c.cont_radius(i);
    if (caps) {
      // A cap of angular radius r covers the share (1 - cos r) / 2 of a sphere, so r = pi / 2
      // gives half of the shell volume. Overlapping caps are counted in full.
      m += 0.5 * (1 - std::cos(r)) * 4.0 / 3.0 * pi * shell;
    } else {
      const double x0 = control.twod_yz ? 0.0 : c.cont_xy(1, i) - r;
      // Widths are cut to the aspect ratio, so a continent wider than the box counts only once
      // across it. The height passed is the crust's base measured from the bottom of the domain.
      m += tramasstotal(std::min(grid.aspect_ratio(1), 2 * r), std::min(grid.aspect_ratio(2), 2 * r), t.d_ccrust, x0,
                        rb - grid.r_cmb);
    }
  }
  return m;
}

void announce_continents() {
  const contstuff_t& c = contstuff;
  if (!control.cont_tracers) ORV_FAIL(collective, "Switch on cont_tracers for tracer continents!");
  const std::string mode = trimmed(c.imode_cont);
  if (!control.yinyang) {
    if (earth_mode()) {
      if (!control.spherical) ORV_FAIL(collective, "Continental polygons spherical grid!");
      say0("  Maximum plate ID included :", c.ncont);
    } else {
      say0("  Initializing ", c.ncont, "Continents.");
    }
  } else if (earth_mode()) {
    say0("  Using Earth-like continent polygons!");
    say0("  Ignoring NCONT,CONT_RAD,CONT_STARTPOS,...");
  } else if (mode == "simple") {
    say0("  Simple continent arrangement, NCONT = 1");
  } else if (mode == "bipolar") {
    say0("  Bipolar continent arrangement, NCONT = 2");
  } else if (mode == "circle") {
    say0("  Continents sit on a great circle, NCONT = 4");
  } else if (mode == "octaeder") {
    say0("  Octaedric continent arrangement, NCONT = 6");
  }
  say0(c.tapered_edges ? "  Continental margins are tapered." : "  Continental margins are vertical.");
  // Placing the centres here, besides giving the manual warning, makes an unknown Yin-Yang
  // arrangement stop the run at this point.
  get_cont_init_loc(true);
}

}  // namespace orv
