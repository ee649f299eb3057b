#include "diagnostics/crustal_thickness.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/phase_change.hpp"

namespace orv {
namespace {

constexpr double full = 0.999;     // a cell of at least this fraction is full crust
constexpr double rising = 0.001;   // tolerance of a fraction that rises going down

// x clamped to [0, 1]; not a number becomes `nan_value`.
double unit(double x, double nan_value) {
  if (std::isnan(x)) return nan_value;
  return std::clamp(x, 0.0, 1.0);
}

}  // namespace

void crustal_thickness(FView<const double, 4> comp, const geominfo& g, bool lininterp, FView<double, 3> cthick,
                       FView<const double, 3> zsurface) {
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  check_layout(comp, scalar_layout(g), "crustal_thickness");
  check_layout(cthick, layer_layout(g), "crustal_thickness");
  const bool surface = zsurface.data() != nullptr;
  if (surface) check_layout(zsurface, layer_layout(g), "crustal_thickness");
  const double depth = grid.domain_depth;
  constexpr double none = std::numeric_limits<double>::lowest();
  console::line(console::always, "  Calculating crustal thickness....");
  console::flush(console::always);

  // Height of the crust base per column from this process (`none` where it
  // holds none), and whether it found one.
  const std::size_t ncol = cthick.size();
  std::vector<double> zcrust(ncol, none);
  std::unique_ptr<bool[]> found(new bool[ncol]());
  auto col = [&](int ix, int iy, int ib) {
    return static_cast<std::size_t>((ix + 1) + (nx + 2) * ((iy + 1) + (ny + 2) * (ib - 1)));
  };
  for (int ib = 1; ib <= nb; ++ib)
    for (int iy = 0; iy < ny; ++iy)
      for (int ix = 0; ix < nx; ++ix) {
        auto c = [&](int iz) { return comp(ix, iy, iz, ib); };
        // Smallest of c(lo..hi), skipping leading values that are not numbers.
        auto cmin = [&](int lo, int hi) {
          double m = c(lo);
          for (int iz = lo + 1; iz <= hi; ++iz)
            if (std::isnan(m) || c(iz) < m) m = c(iz);
          return m;
        };
        // The highest cell of the search and whether it is the highest of
        // the column: without a surface the top of the domain, with one the
        // highest cell whose centre is not above the surface.
        int kt = nz - 1;
        bool holds_top = g.top;
        if (surface) {
          const double zs = zsurface(ix, iy, ib);
          while (kt >= 0 && g.z(1, kt) > zs) --kt;
          holds_top = kt >= 0 && (kt < nz - 1 || g.top || g.z(1, nz) > zs);
        }
        if (kt < 0) continue;
        double& zc = zcrust[col(ix, iy, ib)];
        const double ztop = g.z(0, kt + 1);
        if (holds_top && c(kt) < full && c(kt - 1) < c(kt) + rising) {
          // Thin crust: the base lies in the highest cell.
          if (!lininterp) {
            const double cm = c(kt - 1) > full || std::isnan(c(kt - 1)) ? full : c(kt - 1);
            const double v = unit((c(kt) - cm) / (1 - cm), 0.0);
            zc = ztop - v * (g.dz(0, kt) + g.dz(1, kt));
          } else {
            const double cm = cmin(std::max(kt - 2, -1), kt);
            if (c(kt) < (cm + 1) / 2) {
              const double v = unit((c(kt) - cm) / (1 - cm), 0.0);
              zc = ztop - v * (g.dz(0, kt) + g.dz(1, kt));
            } else {
              const double r = 0.5 * (1 - std::sqrt(2 * (c(kt - 1) - cm) / (1 - cm)) +
                                      std::sqrt(2 * (1 - c(kt)) / (1 - cm)));
              const double h = r < 0 || std::isnan(r) ? 1.0 : std::min(1 - r, 1.0);
              zc = ztop - (g.dz(1, kt) + std::max(h, 0.0) * (g.dz(0, kt) + g.dz(1, kt - 1)));
            }
          }
          found[col(ix, iy, ib)] = true;
          continue;
        }
        // Pass over full crust and cells lying on more crust.
        for (int iz = kt; iz >= 0; --iz) {
          if (!(c(iz) < full && c(iz - 1) < c(iz) + rising)) continue;
          if (!lininterp) {
            const double cm = cmin(iz - 1, iz);
            const double v = unit((c(iz) - cm) / (1 - cm), 1.0);
            zc = g.z(0, iz + 1) - v * (g.dz(0, iz) + g.dz(1, iz));  // v of the cell below its top
          } else {
            const double cm = cmin(std::max(iz - 2, -1), iz);
            const double r = unit(0.5 * (1 - std::sqrt(2 * (c(iz - 1) - cm) / (1 - cm)) +
                                         std::sqrt(2 * (1 - c(iz)) / (1 - cm))),
                                  1.0);
            zc = g.z(1, iz - 1) + r * (g.dz(1, iz - 1) + g.dz(0, iz));  // between the centres of iz-1 and iz
          }
          found[col(ix, iy, ib)] = true;
          break;
        }
      }

  // Whether any process of the column found the base, and the highest base.
  gzlor(found.get(), static_cast<int>(ncol), g);
  grzmax(zcrust.data(), static_cast<int>(ncol), g);

  double thmin = depth, thmax = 0, thsum = 0;
  for (int ib = 1; ib <= nb; ++ib)
    for (int iy = -1; iy <= ny; ++iy)
      for (int ix = -1; ix <= nx; ++ix) {
        const std::size_t k = col(ix, iy, ib);
        const bool interior = ix >= 0 && ix < nx && iy >= 0 && iy < ny;
        // A column without a base is all crust: allowed while the reference
        // basalt share is 1 or more. The top process of the column reports.
        if (interior && !found[k] && phase_change.basalt_frac_ref < 1 && g.top)
          ORV_FAIL(local, "ERROR in crustal_thickness: base of crust not found");
        cthick(ix, iy, ib) = depth - (found[k] ? zcrust[k] : 0.0);
        if (!interior) continue;
        const double th = cthick(ix, iy, ib);
        thmin = std::min(thmin, th);
        thmax = std::max(thmax, th);
        if (g.top) thsum += g.darea(ix, iy) * th;  // each column once
        if (std::abs(th) > depth && g.top) {
          console::line(console::each_always, "ERROR in crustal_thickness");
          console::line(console::each_always, "calculated thickness ", th, " greater than domain depth");
          console::flush(console::each_always);
          ORV_FAIL_PRINTED(local);
        }
      }
  grhigh(&thmax, 1, g);
  grlow(&thmin, 1, g);
  grsum(&thsum, 1, g);
  const double thmean = thsum / g.garea;
  console::form("(a,es9.2,a,es9.2,a,es9.2)",
                control.dimensional_units ? "  Crustal thickness (m) : min =" : "   Crustal thickness : min =", thmin,
                "; mean=", thmean, "; max=", thmax);
}

}  // namespace orv
