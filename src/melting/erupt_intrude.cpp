/*
 * Decides cell by cell how much melt leaves by eruption and by intrusion, then sums mass and heat.
 * Column-wide facts come first, because a column may be split over several processes: melt in the
 * top cell, the depth limit and, in mode "lith", a density test. The cell loop then applies the
 * mode's rule through erupt_change, once for eruption and once for intrusion, and records the
 * removed fractions. Reductions at the end complete the sums, so every process must make the call.
 */
#include "melting/erupt_intrude.hpp"

#include <cmath>
#include <memory>
#include <vector>

#include "material/property_lookups.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "state/bcs.hpp"
#include "state/comppars.hpp"
#include "state/grid.hpp"
#include "state/meltstuff.hpp"
#include "state/refstat.hpp"

namespace orv {
namespace {

// Applies both to the change that triggers mode "freezing" and to the summed change of a cell,
// which is dropped below this size.
constexpr double cut = 1e-7;  // smallest change that counts

// Adds the first n entries only, so a caller can restrict the sum to the leading rock or bulk
// fields.
double sum(std::span<const double> v, int n) {
  double s = 0;
  for (int m = 0; m < n; ++m) s += v[static_cast<std::size_t>(m)];
  return s;
}

// v divided by the sum of its first n entries, or all zero when that sum is 0.
std::vector<double> normalised(std::vector<double> v, int n) {
  // Entries after the first n are divided by the same sum, so the whole vector can add up to more
  // than 1.
  const double s = sum(v, n);
  for (double& x : v) x = s > 0 ? x / s : 0.0;
  return v;
}

}  // namespace

bool erupt_change(const std::string& mode, double s, std::span<const double> f_new, std::span<const double> df,
                  double f_tot_new, double df_tot, bool less_dense, std::span<double> d) {
  const std::size_t n = d.size();
  for (std::size_t m = 0; m < n; ++m) d[m] = 0;
  if (mode == "all" || (mode == "lith" && less_dense)) {
    for (std::size_t m = 0; m < n; ++m) d[m] = -s * f_new[m];
  } else if (mode == "immediate") {
    if (df_tot > 0)
      for (std::size_t m = 0; m < n; ++m) d[m] = -s * df[m];
  } else if (mode == "freezing") {
    // Here df is negative. With df_tot = -0.02 and s = 0.5, a change of -0.01 leaves the cell and
    // the caller keeps -0.01 as freezing, so the melt still drops by 0.02 in total.
    if (s * df_tot < -cut) {
      for (std::size_t m = 0; m < n; ++m) d[m] = s * df[m];
      return true;
    }
  } else if (mode == "threshold") {
    const double th = meltstuff.erupt_threshold;
    // Only the excess over the threshold is shared out, in proportion to the fields. With one
    // field at 0.10, a threshold of 0.02 and s = 0.5, the change is -0.04.
    if (f_tot_new > th)
      for (std::size_t m = 0; m < n; ++m) d[m] = -s * (f_tot_new - th) / f_tot_new * f_new[m];
  }
  return false;
}

EruptTotals df_erupt_intrude(FView<const double, 5> f, FView<double, 5> df, FView<const double, 4> t,
                             FView<double, 4> dt, FView<const double, 5> c, FView<const double, 4> rho,
                             FView<const double, 3> crthick, FView<const int, 4> nmolten, const geominfo& g,
                             double topt, FView<double, 3> intruda, FView<double, 3> tintrude, FView<double, 5> dv,
                             FView<double, 5> df_ei) {
  const auto& ms = meltstuff;
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  const int nmf = ms.nmeltfields, nmr = ms.nmeltfieldsrock;
  const int ncf = comppars.ncompfields, ncb = comppars.ncompfieldsbulk;
  const char* routine = "df_erupt_intrude";
  check_layout(f, multi_layout(g, nmf), routine);
  check_layout(df, multi_layout(g, nmf), routine);
  check_layout(t, scalar_layout(g), routine);
  check_layout(dt, scalar_layout(g), routine);
  check_layout(c, multi_layout(g, ncf), routine);
  check_layout(rho, scalar_layout(g), routine);
  check_layout(crthick, layer_layout(g), routine);
  check_layout(nmolten, scalar_layout(g), routine);
  const std::array<Range, 3> interior{Range{0, nx - 1}, Range{0, ny - 1}, Range{1, nb}};
  check_layout(intruda, interior, routine);
  check_layout(tintrude, interior, routine);
  check_layout(dv, std::array<Range, 5>{Range{1, 2}, Range{-1, nx}, Range{-1, ny}, Range{-1, nz}, Range{1, nb}},
               routine);
  check_layout(df_ei, multi_layout(g, 2), routine);
  const double depth0 = grid.domain_depth;
  // Includes the ghost columns, because the reductions below start at (-1, -1, 1) and run over the
  // whole array.
  const int ncol = (nx + 2) * (ny + 2) * nb;
  auto owned = [&](auto&& body) {
    for (int ib = 1; ib <= nb; ++ib)
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = g.yy_ixmin(iy); ix <= g.yy_ixmax(iy); ++ix) body(ix, iy, ib);
  };

  // A. Start.
  EruptTotals tot;
  intruda.fill(0.0);
  tintrude.fill(0.0);
  dv.fill(0.0);
  df_ei.fill(0.0);

  // B. Melt in the top cell of each column, known to every process of the column.
  FArray<double, 3> fsurf(layer_layout(g));
  fsurf.fill(0.0);
  // Any melt in the top cell blocks eruption of its column in part D. For modes starting with
  // "iso" fsurf stays 0 and blocks nothing.
  if (bcs.topt_mode.compare(0, 3, "iso") != 0) {
    if (g.top)
      owned([&](int ix, int iy, int ib) {
        for (int m = 1; m <= nmf; ++m) fsurf(ix, iy, ib) += f(ix, iy, nz - 1, ib, m) + df(ix, iy, nz - 1, ib, m);
      });
    // Only top processes added anything, so the sum hands their value to the rest of the column.
    grzsum(&fsurf(-1, -1, 1), ncol, g);
  }

  // C. Depth limit of eruption per column; in mode "lith" the base of the
  // lithosphere and whether melt from there is lighter than the rock above.
  FArray<double, 3> d_erupt_xy(layer_layout(g));
  d_erupt_xy.fill(ms.d_erupt);
  // A plain bool array, since gzland takes a pointer and std::vector<bool> cannot supply one.
  std::unique_ptr<bool[]> less_dense(new bool[static_cast<std::size_t>(ncol)]);
  for (int k = 0; k < ncol; ++k) less_dense[static_cast<std::size_t>(k)] = true;
  auto col = [&](int ix, int iy, int ib) {
    return static_cast<std::size_t>((ix + 1) + (nx + 2) * ((iy + 1) + (ny + 2) * (ib - 1)));
  };
  if (ms.erupt_mode == "lith") {
    // Going upward, each hot cell overwrites the one below, so the shallowest one on this process
    // remains. A column without one keeps d_erupt.
    for (int ib = 1; ib <= nb; ++ib)
      for (int iz = 0; iz < nz; ++iz)
        for (int iy = 0; iy < ny; ++iy)
          for (int ix = g.yy_ixmin(iy); ix <= g.yy_ixmax(iy); ++ix)
            if (t(ix, iy, iz, ib) > ms.erupt_t_lith) d_erupt_xy(ix, iy, ib) = depth0 - g.z(1, iz);
    grzmin(&d_erupt_xy(-1, -1, 1), ncol, g);
    FArray<double, 3> t_melt(layer_layout(g));
    FArray<double, 4> f_melt(Range{-1, nx}, Range{-1, ny}, Range{1, nb}, Range{1, nmf});
    t_melt.fill(0.0);
    f_melt.fill(0.0);
    owned([&](int ix, int iy, int ib) {
      for (int iz = 0; iz < nz; ++iz) {
        // The exact comparison works because the limit was computed by this same expression.
        // Processes without the matching cell keep zeros, which the maximum below replaces. If no
        // cell matches, the melt stays zero and the density test is skipped for that column.
        if (depth0 - g.z(1, iz) != d_erupt_xy(ix, iy, ib)) continue;
        t_melt(ix, iy, ib) = t(ix, iy, iz, ib);
        for (int m = 1; m <= nmf; ++m) f_melt(ix, iy, ib, m) = f(ix, iy, iz, ib, m) + df(ix, iy, iz, ib, m);
      }
    });
    grzmax(&t_melt(-1, -1, 1), ncol, g);
    grzmax(&f_melt(-1, -1, 1, 1), ncol * nmf, g);
    const std::vector<double> zero_c(static_cast<std::size_t>(ncf), 0.0), zero_f(static_cast<std::size_t>(nmf), 0.0);
    std::vector<double> cc(static_cast<std::size_t>(ncf)), ff(static_cast<std::size_t>(nmf));
    for (int ib = 1; ib <= nb; ++ib)
      for (int iz = 0; iz < nz; ++iz)
        for (int iy = 0; iy < ny; ++iy)
          for (int ix = g.yy_ixmin(iy); ix <= g.yy_ixmax(iy); ++ix) {
            const double depth = depth0 - g.z(1, iz);
            for (int k = 1; k <= ncf; ++k) cc[static_cast<std::size_t>(k - 1)] = c(ix, iy, iz, ib, k);
            for (int m = 1; m <= nmf; ++m) ff[static_cast<std::size_t>(m - 1)] = f_melt(ix, iy, ib, m);
            if (!(depth <= d_erupt_xy(ix, iy, ib) && sum(cc, ncb) > 0 && sum(ff, nmr) > 0)) continue;
            const double tc = t(ix, iy, iz, ib);
            const std::vector<double> ccn = normalised(cc, ncb), ffn = normalised(ff, nmr);
            // Carries the melt from the lithosphere base to this height along the reference
            // temperature. If the reference falls from 1600 to 1500, melt at 1760 arrives at 1650.
            const double tm = t_melt(ix, iy, ib) * ftref_z(g.z(1, iz), zero_c, ffn) /
                              ftref_z(depth0 - d_erupt_xy(ix, iy, ib), zero_c, ffn);
            double tr = ftref(iz, 1, tc, tc, tc, ccn, zero_f);
            double alpha = fexpan(iz, 1, tc, tc, tc, ccn, zero_f);
            const double rho_lith =
                frho(iz, 1, tc, tc, tc, ccn, zero_f) * (1 - alpha * refstat.drho_thermal * (tc - tr));
            tr = ftref(iz, 1, tm, tm, tm, zero_c, ffn);
            alpha = fexpan(iz, 1, tm, tm, tm, zero_c, ffn);
            const double rho_melt =
                frho(iz, 1, tm, tm, tm, zero_c, ffn) * (1 - alpha * refstat.drho_thermal * (tm - tr));
            bool& l = less_dense[col(ix, iy, ib)];
            // A single cell whose rock is not denser than the melt settles the column as false;
            // gzland then combines the parts held by different processes.
            l = l && rho_lith > rho_melt;
          }
    gzland(less_dense.get(), ncol, g);
  }

  // D. Partition of every examined cell.
  std::vector<double> f_new(static_cast<std::size_t>(nmf)), dfc(static_cast<std::size_t>(nmf));
  std::vector<double> dferupt(static_cast<std::size_t>(nmf)), dfintrude(static_cast<std::size_t>(nmf));
  for (int ib = 1; ib <= nb; ++ib)
    for (int iy = 0; iy < ny; ++iy)
      for (int ix = g.yy_ixmin(iy); ix <= g.yy_ixmax(iy); ++ix)
        for (int iz = 0; iz < nz; ++iz) {
          const double depth = depth0 - g.z(1, iz);
          // Passes only cells whose upper face lies deeper than the crust base, so a cell cut by
          // that base is left out.
          if (!(depth0 - g.z(0, iz + 1) > crthick(ix, iy, ib))) continue;
          for (int m = 1; m <= nmf; ++m) f_new[static_cast<std::size_t>(m - 1)] = f(ix, iy, iz, ib, m) + df(ix, iy, iz, ib, m);
          const double f_tot_new = sum(f_new, nmr);
          if (!(f_tot_new > 0)) continue;
          if (!(nmolten(ix, iy, iz, ib) > 0)) continue;
          const double basalt_share = f_new[static_cast<std::size_t>(ms.m_basalt - 1)] / f_tot_new;
          if (!(basalt_share > 0.999 || ms.erupt_mode == "lith")) continue;
          double df_tot = 0;
          for (int m = 1; m <= nmr; ++m) df_tot += df(ix, iy, iz, ib, m);
          // Takes the share s by the mode's rule into d, scaling df and dt
          // of the cell where mode "freezing" takes its share; the rule
          // reads df as scaled by an earlier take, df_tot as it came in.
          auto take = [&](double s, std::vector<double>& d) {
            for (int m = 1; m <= nmf; ++m) dfc[static_cast<std::size_t>(m - 1)] = df(ix, iy, iz, ib, m);
            if (erupt_change(ms.erupt_mode, s, f_new, dfc, f_tot_new, df_tot, less_dense[col(ix, iy, ib)], d)) {
              for (int m = 1; m <= nmf; ++m) df(ix, iy, iz, ib, m) *= 1 - s;
              dt(ix, iy, iz, ib) *= 1 - s;
            }
            if (std::abs(sum(d, nmf)) < cut) std::fill(d.begin(), d.end(), 0.0);
          };
          std::fill(dferupt.begin(), dferupt.end(), 0.0);
          std::fill(dfintrude.begin(), dfintrude.end(), 0.0);
          // Both takes work on the same f_new. In mode "all" with shares 0.3 and 0.5, a fraction
          // of 0.10 loses 0.03 and 0.05, so the shares should not exceed 1 together. Intrusion
          // uses the uniform d_erupt, not the column's own limit.
          if (ms.eruption && depth <= d_erupt_xy(ix, iy, ib) && fsurf(ix, iy, ib) == 0.0)
            take(ms.erupt_fraction, dferupt);
          if (ms.intrusion && depth <= ms.d_erupt) take(ms.intrude_fraction, dfintrude);

          // Records rock melt only, while the masses below count all melt fields.
          df_ei(ix, iy, iz, ib, 1) = sum(dferupt, nmr);
          df_ei(ix, iy, iz, ib, 2) = sum(dfintrude, nmr);
          const double cellmass = g.dvol(ix, iy, iz) * rho(ix, iy, iz, ib);
          const double erupta_cell = -sum(dferupt, nmf) * cellmass;
          const double intruda_cell = -sum(dfintrude, nmf) * cellmass;
          // Converts to potential temperature; adding iz0 turns the local level into the global
          // one. With a surface reference of 1600 and 2000 at this level, 2100 becomes 1680.
          const double t_to_tpotl = refstat.tref_surf / ftref_ref(iz + g.iz0, 1);
          // Read after both takes, so it includes any scaling of dt by mode "freezing".
          const double t_cell = t(ix, iy, iz, ib) + dt(ix, iy, iz, ib);
          tot.erupta += erupta_cell;
          intruda(ix, iy, ib) += intruda_cell;
          // Holds mass times temperature until part E divides by the column's mass.
          tintrude(ix, iy, ib) += intruda_cell * t_cell * t_to_tpotl;
          tot.erupttheat += erupta_cell * (t_cell * t_to_tpotl - topt) * ms.cp_melt;
          dv(1, ix, iy, iz, ib) = (erupta_cell + intruda_cell) / cellmass;
        }

  // E. Totals.
  if (ms.eruption) {
    grsum(&tot.erupta, 1, g);
    grsum(&tot.erupttheat, 1, g);
  }
  if (ms.intrusion) {
    // Mass and weighted temperature must both be summed before the division. Parts of 2 at 1600
    // and 6 at 1800 give 14000 / 8 = 1750, not the plain mean 1700. Columns without intrusion keep
    // 0.
    grzsum(&intruda(0, 0, 1), nx * ny * nb, g);
    grzsum(&tintrude(0, 0, 1), nx * ny * nb, g);
    for (int ib = 1; ib <= nb; ++ib)
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = 0; ix < nx; ++ix)
          if (intruda(ix, iy, ib) > 0) tintrude(ix, iy, ib) /= intruda(ix, iy, ib);
  }
  return tot;
}

}  // namespace orv
