/*
 * Places the walls and centres of the global vertical grid and derives the half spacings between
 * them. Each spacing mode fills normalised heights from 0 to 1, which are then scaled by the
 * domain depth, extended by ghosts, differenced and checked before being copied into the two-index
 * arrays. The settings of a mode are validated before its formula uses them, because several are
 * divisors.
 */
#include "parallel/vertical_levels.hpp"

#include <cmath>
#include <numbers>
#include <string>

#include "base/fatal.hpp"
#include "base/format.hpp"
#include "parallel/vertical_grid.hpp"
#include "state/grid.hpp"
#include "state/settings_writer.hpp"

namespace orv {
namespace {

[[noreturn]] void not_positive(const char* key) {
  ORV_FAIL(collective, "ERROR: " + std::string(key) + " must be positive for zspacing_mode " + grid.zspacing_mode);
}

void require_positive(double v, const char* key) {
  // Written as a negation so that NaN is refused along with zero and negative values.
  if (!(v > 0)) not_positive(key);
}

// The refinement factors and widths that a "function_" mode uses.
void check_function_mode_keys() {
  require_positive(grid.dresl_topbot, "dresl_topbot");
  require_positive(grid.dresl_surf, "dresl_surf");
  require_positive(grid.wresl_surf, "wresl_surf");
  require_positive(grid.dresl_cmb, "dresl_cmb");
  require_positive(grid.wresl_cmb, "wresl_cmb");
  // Only zones that are present are checked, so an unused key may hold any value.
  for (const RefinedZone& z : refined_zones()) {
    require_positive(z.dresl, z.dresl_key);
    require_positive(z.wresl, z.wresl_key);
  }
}

// Extreme refinement factors squeeze nearly every level into one zone and
// leave the spacing elsewhere wider than the whole domain: refuse them,
// naming the factors of the mode.
void check_spacing_inside_domain(int nz, const FView<double, 2>& dz) {
  const double depth = grid.domain_depth;
  bool wide = false;
  // Half spacings are doubled to compare with the full depth. A single uniform cell gives exactly
  // the depth, which the small tolerance admits despite rounding; NaN counts as too wide. Ghost
  // cells are left out.
  for (int k = 0; k < nz; ++k)
    for (int h = 0; h <= 1; ++h) wide = wide || !(2 * dz(h, k) <= depth * (1 + 1e-9));
  if (!wide) return;
  std::string keys;
  auto add = [&keys](const char* key, double v) { keys += std::string(keys.empty() ? "" : ", ") + key + " = " + real_text(v); };
  if (grid.zspacing_mode.starts_with("cubic")) {
    add("dresl_surf", grid.dresl_surf);
  } else {
    add("dresl_topbot", grid.dresl_topbot);
    add("dresl_surf", grid.dresl_surf);
    add("dresl_cmb", grid.dresl_cmb);
    for (const RefinedZone& zn : refined_zones()) add(zn.dresl_key, zn.dresl);
  }
  ORV_FAIL(collective, "ERROR: the refinement factors of zspacing_mode " + grid.zspacing_mode + " (" + keys +
             ") give a vertical grid spacing wider than the domain");
}

}  // namespace

void setup_vertical_levels() {
  // The local name hides the global grid, while the helpers called below read the global one.
  auto& grid = writable(orv::grid);
  const int nz = grid.nztot;
  const std::string& mode = grid.zspacing_mode;
  grid.variable_zspacing = mode.substr(0, 8) != "constant";
  // The 2 nz + 4 entries match a (0:1, -1:nz) array laid out flat, with index 2k + h for entry (h,
  // k).
  grid.zg2.allocate(Range{-2, 2 * nz + 1});
  grid.dzg2.allocate(Range{-2, 2 * nz + 1});
  grid.zg2.fill(0.0);
  const int m2 = 2 * nz;

  if (mode.starts_with("constant")) {
    for (int m = 0; m <= m2; ++m) grid.zg2(m) = static_cast<double>(m) / m2;
  } else if (mode.starts_with("Chebyshev")) {
    for (int m = 0; m <= m2; ++m) {
      const double x = static_cast<double>(m) / m2;
      // Levels crowd towards both walls: with nz = 2 the heights are 0, 0.146, 0.5, 0.854 and 1.
      grid.zg2(m) = 1.0 - (std::cos(std::numbers::pi * x) + 1.0) / 2.0;
    }
  } else if (mode.starts_with("cubic")) {
    require_positive(grid.dresl_surf, "dresl_surf");
    // The spacing at mid-depth is dresl_surf times that at both walls.
    if (grid.dresl_surf > max_cell_ratio || grid.dresl_surf < 1 / max_cell_ratio)
      ORV_FAIL(collective, "ERROR: dresl_surf = " + real_text(grid.dresl_surf) + " (zspacing_mode " + mode +
                               ") asks for a spacing at mid-depth " + real_text(grid.dresl_surf) +
                               " times that at the walls; at most a factor " + real_text(max_cell_ratio) +
                               " either way is usable");
    // The slope of the cubic is f at mid-depth and 3 - 2f at the walls. A dresl_surf of 4 gives f
    // = 4/3 and a wall slope of 1/3, hence the ratio 4; the ends stay at 0 and 1.
    const double f = 3.0 / (1.0 / grid.dresl_surf + 2.0);
    for (int m = 0; m <= m2; ++m) {
      const double x = static_cast<double>(m) / m2;
      const double c = x - 0.5;
      grid.zg2(m) = x * f - (c * c * c + 0.125) * 4.0 * (f - 1.0);
    }
  } else if (mode.starts_with("function_")) {
    if (!known_spacing_kernel()) ORV_FAIL(collective, "ERROR: unrecognised zspacing_mode");
    // Must precede z_of_gnorm, which divides by these widths.
    check_function_mode_keys();
    for (int m = 0; m <= m2; ++m) grid.zg2(m) = z_of_gnorm(static_cast<double>(m) / m2);
  } else {
    ORV_FAIL(collective, "zspacing mode not recognised");
  }

  for (double& v : grid.zg2) v *= grid.domain_depth;
  // These views share storage with the flat arrays, so the helpers write straight into zg2 and
  // dzg2.
  FView<double, 2> z(grid.zg2.data(), Range{0, 1}, Range{-1, nz});
  FView<double, 2> dz(grid.dzg2.data(), Range{0, 1}, Range{-1, nz});
  // Ghosts come first because calc_dz differences across them.
  zg_ghostpoints(z, nz);
  calc_dz(nz, z, dz);
  check_spacing_inside_domain(nz, dz);

  grid.zg.allocate(Range{0, 1}, Range{-1, nz});
  grid.dzg.allocate(Range{0, 1}, Range{-1, nz});
  // Element order is the same in both shapes, so a flat copy puts walls at (0, k) and centres at
  // (1, k).
  for (std::size_t k = 0; k < grid.zg.size(); ++k) {
    grid.zg.flat(k) = grid.zg2.flat(k);
    grid.dzg.flat(k) = grid.dzg2.flat(k);
  }
}

}  // namespace orv
