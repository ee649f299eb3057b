#include "parallel/global_grid.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "base/console_lines.hpp"
#include "base/farray.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "parallel/decompose.hpp"
#include "parallel/fatal_every.hpp"
#include "parallel/level_records.hpp"
#include "parallel/utilities.hpp"
#include "parallel/vertical_grid.hpp"
#include "parallel/vertical_levels.hpp"
#include "parallel/virtual_grid.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/phase_change.hpp"
#include "state/settings_writer.hpp"

namespace orv {

namespace {

constexpr double pi = std::numbers::pi;

template <class... A>
void say(const A&... items) {
  console::line(console::always, items...);
}

// asin with its argument kept in [-1, 1], so that rounding at the edge of
// the overlap never gives a NaN.
double asin_clamped(double x) { return std::asin(std::clamp(x, -1.0, 1.0)); }

std::string pad16(const std::string& s) {
  std::string r = s.substr(0, 16);
  r.resize(16, ' ');
  return r;
}

[[noreturn]] void unrecognised_theta_position() {
  ORV_FAIL_EACH(without_newline(free_line("ERROR: unrecognised theta_position input", pad16(grid.theta_position))));
}

void setup_colatitude_metric() {
  auto& grid = writable(orv::grid);
  const std::string& tp = grid.theta_position;
  if (control.twod_xz) {
    if (tp == "pole") {
      grid.theta0 = grid.dx / 100000;
      say("  Spherical axisymmetric mode starting at pole");
    } else if (tp == "equator_centered") {
      grid.theta0 = pi / 2 - grid.aspect_ratio(1) / 2;
      say("  Spherical axisymmetric mode centered at equator");
    } else if (tp == "equator_start") {
      grid.theta0 = pi / 2;
      say("  Spherical axisymmetric mode starting at equator");
    } else {
      unrecognised_theta_position();
    }
  } else {
    if (tp == "equator_centered") {
      grid.theta0 = pi / 2 - grid.aspect_ratio(1) / 2;
      say("  Spherical patch centered at equator");
    } else if (tp == "equator_start") {
      grid.theta0 = pi / 2;
      say("  Spherical patch starting at equator");
    } else if (tp == "pole") {
      ORV_FAIL_EACH("ERROR: Spherical patch cannot start at the pole");
    } else {
      unrecognised_theta_position();
    }
    if (grid.theta0 <= 0 || grid.theta0 + grid.aspect_ratio(1) >= pi)
      ORV_FAIL(collective, "ERROR: spherical patch grid extends to the pole");
  }
  grid.phi0 = -grid.aspect_ratio(2) / 2;

  const int nx = grid.nxtot;
  grid.sinthg2.allocate(Range{-2, 2 * nx + 1});
  grid.cotg2.allocate(Range{-2, 2 * nx + 1});
  for (int m = -2; m <= 2 * nx + 1; ++m) {
    const double th = grid.theta0 + m * grid.dx / 2;
    grid.sinthg2(m) = std::sin(th);
    grid.cotg2(m) = std::cos(th) / std::sin(th);
  }
  grid.sinthg.allocate(Range{0, 1}, Range{-1, nx});
  grid.cotg.allocate(Range{0, 1}, Range{-1, nx});
  for (int i = -1; i <= nx; ++i) {
    grid.sinthg(0, i) = grid.sinthg2(2 * i);
    grid.sinthg(1, i) = grid.sinthg2(2 * i + 1);
    grid.cotg(0, i) = grid.cotg2(2 * i);
    grid.cotg(1, i) = grid.cotg2(2 * i + 1);
  }
}

// Multiplies the column areas of one block by the fraction of each cell that
// lies outside the other block, so that sums over both blocks count every
// point of the sphere once. The weights are computed in one corner and
// mirrored to the other three.
void apply_yinyang_overlap_weights() {
  auto& grid = writable(orv::grid);
  const int nx = grid.nxtot, ny = grid.nytot;
  const double dx = grid.dx, dy = grid.dy;
  const double c0 = -std::cos(grid.theta0);
  // Edge of the other block: longitude E at colatitude th, colatitude T at longitude ph.
  auto edge_phi = [&](double th, double factor) { return -pi - asin_clamped(c0 / std::sin(th) * factor); };
  auto edge_theta = [&](double ph) { return asin_clamped(c0 / std::sin(ph)); };
  for (int i = 0; i <= nx / 2 - 1; ++i) {
    const double tha = grid.theta0 + i * dx, thb = tha + dx;
    const double ea = edge_phi(tha, 0.9999999999), eb = edge_phi(thb, 1.0);
    for (int j = 0; j <= ny / 6; ++j) {
      const double pha = grid.phi0 + j * dy, phb = pha + dy;
      double w;
      if (pha >= ea) {
        w = 1;
      } else if (ea <= phb) {
        if (pha >= eb)
          w = 1 - 0.5 * (ea - pha) * (edge_theta(pha) - tha) / (dx * dy);
        else
          w = (phb - (ea + eb) / 2) / dy;
      } else {
        if (phb <= eb)
          w = 0;
        else if (pha <= eb)
          w = 0.5 * (thb - edge_theta(phb)) * (phb - eb) / (dx * dy);
        else
          w = (thb - (edge_theta(pha) + edge_theta(phb)) / 2) / dx;
      }
      grid.dareag(i, j) *= w;
    }
  }
  for (int i = nx / 2; i <= nx - 1; ++i)
    for (int j = 0; j <= ny / 2 - 1; ++j) grid.dareag(i, j) = grid.dareag(nx - 1 - i, j);
  for (int j = ny / 2; j <= ny - 1; ++j)
    for (int i = -1; i <= nx; ++i) grid.dareag(i, j) = grid.dareag(i, ny - 1 - j);
}

// Index k in 0..n-1 of the wall zg(0,k) nearest to height h (the first wins a tie).
int closest_wall(double h, int n) { return iclosest(h, n, &grid.zg2(0), 2); }

void print_summary() {
  // Process 0 alone runs over the grid for the aspect ratios.
  if (!control.me0) return;
  const int nz = grid.nztot;
  const double depth = grid.domain_depth;
  const double m = depth / nz;
  std::string out = free_line("Vertical grid spacing:");
  if (control.dimensional_units)
    out += free_line("   Mean spacing = ", m / 1000, "km");
  else
    out += free_line("    Mean spacing = ", m);
  out += free_line("    Resolution enhancement (factor, equivalent #points, grid spacing):");
  auto row = [&](const char* label, double s) {
    // Equivalent number of points, rounded half away from zero (kept in
    // range so that a degenerate spacing cannot overflow the conversion).
    const double points = std::clamp(std::round((depth / 2) / s), -1e9, 1e9);
    out += fformat("(a,f10.4,i5,f10.2)", label, (m / 2) / s, static_cast<long long>(points), 2 * s);
  };
  if (bcs.air_layer) {
    row("        Top   = ", grid.dzg(1, nz - 1));
    row(" Free surface = ", grid.dzg(0, closest_wall(depth - bcs.air_thickness, nz)));
  } else {
    row("      Surface = ", grid.dzg(1, nz - 1));
  }
  if (control.phase_changes) {
    // The rows follow the transitions that the refined spacing attaches to
    // the 400 and 660 zones.
    const int n = phase_change.nphase(1);
    const int i400 = n >= 3 ? 3 : 2;
    const int i660 = n >= 3 ? 2 : 1;
    if (n > 1) row("        400   = ", grid.dzg(0, closest_wall(depth - phase_change.dp0(i400, 1), nz)));
    if (n >= 1) row("        670   = ", grid.dzg(0, closest_wall(depth - phase_change.dp0(i660, 1), nz)));
  }
  row("        CMB   = ", grid.dzg(0, 0));

  double amin = 1000000, amax = -10;
  if (control.cylindrical) {
    out += free_line("   Cylindrical geometry");
    for (int k = 0; k < nz; ++k) {
      const double a = (grid.r_cmb + grid.zg(1, k)) * grid.dx / (grid.zg(0, k + 1) - grid.zg(0, k));
      amin = std::min(amin, a);
      amax = std::max(amax, a);
    }
  } else if (control.spherical) {
    out += free_line("   Spherical geometry");
    for (int k = 0; k < nz; ++k) {
      const double r = grid.r_cmb + grid.zg(1, k);
      const double h = grid.zg(0, k + 1) - grid.zg(0, k);
      for (int i = 0; i < grid.nxtot; ++i) {
        const double ax = r * grid.dx / h;
        const double ay = r * grid.sinthg(1, i) * grid.dy / h;
        if (!control.twod_yz) {
          amin = std::min(amin, ax);
          amax = std::max(amax, ax);
        }
        if (!control.twod_xz) {
          amin = std::min(amin, ay);
          amax = std::max(amax, ay);
        }
      }
    }
  } else {
    out += free_line("   Cartesian geometry");
    double smin = grid.dzg2(0), smax = grid.dzg2(0);
    for (int k = 1; k <= 2 * nz; ++k) {
      smin = std::min(smin, grid.dzg2(k));
      smax = std::max(smax, grid.dzg2(k));
    }
    amin = std::min(grid.dx, grid.dy) / 2 / smax;
    amax = std::max(grid.dx, grid.dy) / 2 / smin;
  }
  out += fformat("(a,f10.4)", "    Max cell aspect ratio  = ", amax);
  out += fformat("(a,f10.4)", "    Min cell aspect ratio  = ", amin);
  if (amin < 0.5 || amax > 2) out += free_line("WARNING: cell dh/dz highly non-square: check alpha_mom & alpha_cont");
  console::text(console::always, out);
}

// A cell width whose inverse square the operator cannot form (it
// underflows or overflows) or that is not a number.
bool unusable_width(double h) {
  const double q = 1 / (h * h);
  return !(std::isfinite(q) && q > 0);
}

// Refuses, naming the key, extents whose cells the Stokes and conduction
// operators cannot use: a cell width or height without a finite, non-zero
// inverse square, or cells whose width and height differ by more than
// max_cell_ratio. Every process holds the same grid and stops alike.
void check_cell_sizes() {
  const int nz = grid.nztot;
  double hmin = HUGE_VAL, hmax = 0;
  for (int k = 0; k < nz; ++k) {
    const double h = grid.zg(0, k + 1) - grid.zg(0, k);
    if (unusable_width(h))
      ORV_FAIL(collective, "ERROR: the vertical spacing (nztot = " + std::to_string(nz) + ") gives cells " + real_text(h) +
                 " high, a height the operator cannot use");
    hmin = std::min(hmin, h);
    hmax = std::max(hmax, h);
  }
  const bool uses[2] = {!control.twod_yz, !control.twod_xz};
  const int counts[2] = {grid.nxtot, grid.nytot};
  const double spacing[2] = {grid.dx, grid.dy};
  for (int d = 0; d < 2; ++d) {
    if (!uses[d]) continue;
    // Horizontal cell widths: angles times the radius in the curvilinear
    // shapes (the smallest and largest radius of the cell centres).
    double wmin = spacing[d], wmax = spacing[d];
    if (control.spherical || control.cylindrical) {
      const double r0 = grid.r_cmb + grid.zg(1, 0), r1 = grid.r_cmb + grid.zg(1, nz - 1);
      wmin = std::min(r0, r1) * spacing[d];
      wmax = std::max(r0, r1) * spacing[d];
    }
    const std::string key = "aspect_ratio(" + std::to_string(d + 1) + ") = " + real_text(grid.aspect_ratio(d + 1)) +
                            " with " + (d == 0 ? "nxtot" : "nytot") + " = " + std::to_string(counts[d]);
    for (const double w : {wmin, wmax})
      if (unusable_width(w))
        ORV_FAIL(collective, "ERROR: " + key + " gives cells " + real_text(w) + " wide, a width the operator cannot use");
    if (wmax / hmin > max_cell_ratio || hmax / wmin > max_cell_ratio)
      ORV_FAIL(collective, "ERROR: " + key + " and nztot = " + std::to_string(nz) + " give cells whose width and height " +
                 "differ by more than a factor " + real_text(max_cell_ratio) + ": the operator would be singular");
    // The metric terms of the curvilinear shapes divide by the radius of
    // the bottom wall, where the cells are r_cmb times the angle wide.
    if (control.spherical || control.cylindrical) {
      const double w = grid.r_cmb * spacing[d];
      if (unusable_width(w) || hmax / w > max_cell_ratio)
        ORV_FAIL(collective, "ERROR: r_cmb = " + real_text(grid.r_cmb) + " gives cells " + real_text(w) +
                                 " wide at the bottom wall, " + real_text(hmax / w) + " times narrower than high (" +
                                 "at most a factor " + real_text(max_cell_ratio) + " is usable)");
    }
  }
}

}  // namespace

void setup_geom() {
  auto& grid = writable(orv::grid);
  // Horizontal extent, cell widths and radii.
  if (control.cylindrical || control.spherical) {
    grid.domain_width(1) = grid.aspect_ratio(1);
    grid.domain_width(2) = grid.aspect_ratio(2);
  } else {
    grid.domain_width(1) = grid.aspect_ratio(1) * grid.domain_depth;
    grid.domain_width(2) = grid.aspect_ratio(2) * grid.domain_depth;
  }
  grid.dx = grid.domain_width(1) / grid.nxtot;
  grid.dy = grid.domain_width(2) / grid.nytot;
  grid.r_surf = grid.r_cmb + grid.domain_depth;
  grid.r_mean = grid.r_cmb + 0.5 * grid.domain_depth;
  // The single cell of a flat direction is as wide as the cells of the other.
  if (control.twod_xz) {
    grid.dy = grid.dx;
    grid.domain_width(2) = grid.dx;
    grid.aspect_ratio(2) = grid.aspect_ratio(1) / grid.domain_width(1) * grid.dx;
  } else if (control.twod_yz) {
    grid.dx = grid.dy;
    grid.domain_width(1) = grid.dy;
    grid.aspect_ratio(1) = grid.aspect_ratio(2) / grid.domain_width(2) * grid.dy;
  }

  setup_vertical_levels();
  check_cell_sizes();

  grid.theta0 = grid.phi0 = 0;
  if (control.spherical) setup_colatitude_metric();

  const int nx = grid.nxtot, ny = grid.nytot, nz = grid.nztot;
  grid.dareag.allocate(Range{-1, nx}, Range{-1, ny});
  for (int j = -1; j <= ny; ++j)
    for (int i = -1; i <= nx; ++i) {
      if (control.spherical)
        grid.dareag(i, j) = grid.sinthg(1, i) * grid.dx * grid.dy;
      else if (control.axisymmetric)
        grid.dareag(i, j) = (i + 0.5) * grid.dx * grid.dx;
      else
        grid.dareag(i, j) = grid.dx * grid.dy;
    }
  if (control.yinyang) apply_yinyang_overlap_weights();

  double asum = 0;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) asum += grid.dareag(i, j);
  grid.garea = grid.nbtot * asum;
  if (control.yinyang) console::form(console::always, "(a,f10.6)", "   Surface area / (4pi) = ", grid.garea / (4 * pi));

  grid.dvolxg.allocate(Range{-1, nz});
  for (int k = -1; k <= nz; ++k) {
    const double h = grid.dzg(0, k) + grid.dzg(1, k);
    const double rc = grid.r_cmb + grid.zg(1, k);
    const double rp = rc + grid.dzg(1, k), rm = rc - grid.dzg(0, k);
    if (control.cylindrical)
      grid.dvolxg(k) = (rp * rp - rm * rm) / 2;
    else if (control.spherical)
      grid.dvolxg(k) = (rp + rm) / 2 * (rp + rm) / 2 * h;
    else
      grid.dvolxg(k) = h;
  }
  double vsum = 0;
  for (int k = 0; k < nz; ++k) vsum += grid.dvolxg(k);
  grid.gvolume = grid.garea * vsum;
  if (control.yinyang) {
    const double ideal = 4 * pi / 3 * (std::pow(grid.r_surf, 3) - std::pow(grid.r_cmb, 3));
    console::form(console::always, "(a,f10.6)", "   Global volume / ideal =", grid.gvolume / ideal);
  }

  geominfo& gl = grid.gl;
  coarse_geominfo(gl.nxpn, gl.nypn, gl.nzpn, gl.nbpn, gl.nnx, gl.nny, gl.nnz, gl.nnb, gl, gl);

  grid.zl.allocate(Range{0, 1}, Range{-1, gl.nzpn});
  grid.dzl.allocate(Range{0, 1}, Range{-1, gl.nzpn});
  for (int k = -1; k <= gl.nzpn; ++k)
    for (int c = 0; c <= 1; ++c) {
      grid.zl(c, k) = grid.zg(c, gl.iz0 + k);
      grid.dzl(c, k) = grid.dzg(c, gl.iz0 + k);
    }

  if (control.yinyang) {
    double s = 0;
    for (int i = 0; i < nx; ++i) s += (gl.yy_iygmax(i) - gl.yy_iygmin(i) + 1) * grid.dareag(i, ny / 2);
    grid.yy_areacorrection = 2 * s / (4 * pi);
    console::form(console::always, "(a,f10.6)", "   YY area correction (tracers) = ", grid.yy_areacorrection);
  }

  print_summary();
}

void grid_generation() {
  console::line(console::always);
  console::line(console::always, "********** grid generation *********");
  {
    AllocScope scope("the grid record of the finest level (setup_virtual_grid)");
    setup_virtual_grid();
  }
  AllocScope scope("the global grid (setup_geom)");
  setup_geom();
}

void anti_squeeze_vr_coeffs(double& vrc_theta, double& vrc_phi, double& vrc_r) {
  vrc_theta = grid.anti_squeeze_vrc_theta;
  vrc_phi = grid.anti_squeeze_vrc_phi;
  vrc_r = grid.anti_squeeze_vrc_r;
}

void anti_squeeze_divv_coeffs(double& xtheta, double& yphi, double& zr) {
  xtheta = grid.anti_squeeze_divvc_xtheta;
  yphi = grid.anti_squeeze_divvc_yphi;
  zr = grid.anti_squeeze_divvc_zr;
}

}  // namespace orv
