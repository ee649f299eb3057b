/*
 * Works out how a column of rock moves, and how its temperature changes, when volume is taken out
 * of it or added as an intruded layer. calc_vertical_displacement_eruption_intrusion finds the
 * layer and integrates the relative volume changes dv upward into displacements uz of the cell
 * walls. compact_tfield moves the temperature with such a uz, and intrude_tfield mixes the
 * intruded temperature into the cells between given layer limits. Component 1 of dv comes from the
 * caller, component 2 from the intrusion. The integral passes from process to process, so all
 * processes of a column have to take part.
 */
#include "melting/column_displacement.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "material/effective_properties.hpp"
#include "material/property_lookups.hpp"
#include "parallel/halo_exchange.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "parallel/utilities.hpp"
#include "state/bcs.hpp"
#include "state/comppars.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/meltstuff.hpp"
#include "state/refstat.hpp"
#include "state/tracerstuff.hpp"

namespace orv {
namespace {

constexpr int tag_displacement = 7777;

// Area factor of a horizontal surface at radius r: 1 Cartesian, r
// cylindrical, r squared spherical.
double area_factor(double r) {
  if (control.spherical) return r * r;
  if (control.cylindrical) return r;
  return 1.0;
}

// Share of the height of the cell between walls zlc and zhc that lies
// between zli and zhi.
double covered(double zli, double zhi, double zlc, double zhc) {
  // Clamping both limits to the cell gives 0 when layer and cell do not overlap. A layer from 0.3
  // to 0.5 in a cell from 0.2 to 0.4 gives (0.4 - 0.3) / 0.2 = 0.5.
  return (std::max(zlc, std::min(zhi, zhc)) - std::min(zhc, std::max(zli, zlc))) / (zhc - zlc);
}

std::array<Range, 3> interior_columns(const geominfo& g) {
  return {Range{0, g.nxpn - 1}, Range{0, g.nypn - 1}, Range{1, g.nbpn}};
}

}  // namespace

std::array<Range, 5> displacement_layout(const geominfo& g) {
  return {Range{1, 2}, Range{-1, g.nxpn}, Range{-1, g.nypn}, Range{-1, g.nzpn}, Range{1, g.nbpn}};
}

// dv(2) is written only in columns where this process finds an intrusion; elsewhere the caller's
// values remain and enter the integral. The ghost levels -1 and nz of rho must be current, because
// the wall densities average across them.
IntrusionLayer calc_vertical_displacement_eruption_intrusion(FView<const double, 4> rho, FView<const double, 3> intruda,
                                                            FView<const double, 3> crthick, FView<double, 5> dv,
                                                            FView<double, 5> uz, const geominfo& g) {
  const char* routine = "calc_vertical_displacement_eruption_intrusion";
  const auto& ms = meltstuff;
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  check_layout(rho, scalar_layout(g), routine);
  check_layout(intruda, interior_columns(g), routine);
  check_layout(crthick, layer_layout(g), routine);
  check_layout(dv, displacement_layout(g), routine);
  check_layout(uz, displacement_layout(g), routine);
  const double depth0 = grid.domain_depth;
  auto owned = [&](auto&& body) {
    for (int ib = 1; ib <= nb; ++ib)
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = g.yy_ixmin(iy); ix <= g.yy_ixmax(iy); ++ix) body(ix, iy, ib);
  };

  // A. Intrusion layer.
  IntrusionLayer L;
  L.zhint.allocate(interior_columns(g));
  L.zlint.allocate(interior_columns(g));
  // A layer with both limits at the top of the domain has no thickness, which is how a column
  // without intrusion is returned.
  L.zhint.fill(depth0);
  L.zlint.fill(depth0);
  if (ms.intrusion) {
    const std::string& pos = ms.intrude_position;
    const bool known = pos == "surface" || pos == "base_crust" || pos == "mid_crust" || pos == "d_intrude";
    owned([&](int ix, int iy, int ib) {
      if (!(intruda(ix, iy, ib) > 0)) return;
      // Only some processes may hold such a column: take every process down.
      if (!known) ORV_FAIL(local, "ERROR: unknown intrude_mode");
      const double cr = crthick(ix, iy, ib);
      // The depth stays 0 for "surface". A d_intrude of NaN means the base of the crust, and a set
      // value is cut there: 50 km in a crust of 30 km gives 30 km.
      double idepth = 0;
      if (pos == "base_crust") idepth = cr;
      else if (pos == "mid_crust") idepth = 0.5 * cr;
      else if (pos == "d_intrude") idepth = std::isnan(ms.d_intrude) ? cr : std::min(ms.d_intrude, cr);
      const double zhi = depth0 - idepth;
      const int izi = iclosest(zhi, grid.nztot, &grid.zg(1, 0), 2) - g.iz0;
      if (izi < -1 || izi > nz) return;
      // intruda is a mass: divided by the density and by the area at the intrusion radius it
      // becomes the thickness of the layer.
      const double vol = intruda(ix, iy, ib) / rho(ix, iy, izi, ib);
      const double area = g.darea(ix, iy) * area_factor(grid.r_surf - idepth);
      const double dz = vol / area;
      if (dz > grid.dzl(0, izi) + grid.dzl(1, izi)) {
        console::line(console::each_always, "WARNING: Intrusion of more than 1 grid spacing!");
        console::flush(console::each_always);
      }
      const double zli = zhi - dz;
      // Added volume counts as negative dv, which lifts what lies above: a half-covered cell of
      // height 10 gets dv = -0.5 and, at uniform density in Cartesian geometry, raises its upper
      // wall by 5.
      for (int iz = 0; iz < nz; ++iz) dv(2, ix, iy, iz, ib) = -covered(zli, zhi, g.z(0, iz), g.z(0, iz + 1));
      L.zhint(ix, iy, ib) = zhi;
      L.zlint(ix, iy, ib) = zli;
    });
    // The minimum along the column replaces the fill value depth0 on processes that skipped the
    // column by the limits found on another.
    grzmin(&L.zhint(0, 0, 1), nx * ny * nb, g);
    grzmin(&L.zlint(0, 0, 1), nx * ny * nb, g);
  }

  // B. Displacement, bottom to top through the processes of the column.
  uz.fill(0.0);
  const int nface = 2 * (nx + 2) * (ny + 2) * nb;
  std::vector<double> face(static_cast<std::size_t>(nface));
  // The face layer iz of uz to and from a contiguous buffer.
  auto pack = [&](int iz) {
    std::size_t k = 0;
    for (int ib = 1; ib <= nb; ++ib)
      for (int iy = -1; iy <= ny; ++iy)
        for (int ix = -1; ix <= nx; ++ix)
          for (int c = 1; c <= 2; ++c) face[k++] = uz(c, ix, iy, iz, ib);
  };
  auto unpack = [&](int iz) {
    std::size_t k = 0;
    for (int ib = 1; ib <= nb; ++ib)
      for (int iy = -1; iy <= ny; ++iy)
        for (int ix = -1; ix <= nx; ++ix)
          for (int c = 1; c <= 2; ++c) uz(c, ix, iy, iz, ib) = face[k++];
  };
  const int nbytes = nface * static_cast<int>(sizeof(double));
  for (int zblock = 0; zblock < g.nnz; ++zblock) {
    if (g.myzc != zblock) continue;
    if (!g.bot) {
      const int got = crecv(tag_displacement, face.data(), nbytes, g);
      ORV_CHECK(got == nbytes, routine, "displacement layer of the wrong size");
      unpack(0);
    }
    owned([&](int ix, int iy, int ib) {
      for (int iz = 0; iz < nz; ++iz) {
        const double dz = grid.dzl(0, iz) + grid.dzl(1, iz);
        const double rho_c = rho(ix, iy, iz, ib);
        const double rho_zm = 0.5 * (rho(ix, iy, iz - 1, ib) + rho_c);
        const double rho_zp = 0.5 * (rho(ix, iy, iz + 1, ib) + rho_c);
        const double gb = area_factor(g.rad(0, iz)), gc = area_factor(g.rad(1, iz)),
                     gt = area_factor(g.rad(0, iz + 1));
        // Mass balance of the cell: the flow through the upper wall equals the flow through the
        // lower wall minus what dv takes out, each weighted by density and area. A positive dv
        // therefore makes the rock above sink.
        for (int k = 1; k <= 2; ++k)
          uz(k, ix, iy, iz + 1, ib) =
              (rho_zm * uz(k, ix, iy, iz, ib) * gb - rho_c * dv(k, ix, iy, iz, ib) * dz * gc) / (rho_zp * gt);
      }
      if (uz(1, ix, iy, nz - 1, ib) > 0.001) {
        FmtItems a, b;
        a.add(std::string("uz:"));
        b.add(std::string("dV:"));
        for (int iz = -1; iz <= nz; ++iz) {
          a.add(uz(1, ix, iy, iz, ib));
          b.add(dv(1, ix, iy, iz, ib));
        }
        console::text(console::each_always, free_line_items(a.items()) + free_line_items(b.items()) + '\n');
        console::flush(console::each_always);
      }
    });
    if (!g.top) {
      // The top wall nz of this process is wall 0 of the one above.
      pack(nz);
      csend(tag_displacement, face.data(), nbytes, g.nodeno(g.myxc, g.myyc, g.myzc + 1, g.mybc), g);
    }
  }

  L.edmin.allocate(layer_layout(g));
  L.edmax.allocate(layer_layout(g));
  L.edmin.fill(0.0);
  L.edmax.fill(0.0);
  if (ms.eruption) {
    if (g.top)
      for (int ib = 1; ib <= nb; ++ib)
        for (int iy = -1; iy <= ny; ++iy)
          for (int ix = -1; ix <= nx; ++ix) L.edmax(ix, iy, ib) = -(uz(1, ix, iy, nz, ib) + uz(2, ix, iy, nz, ib));
    // Only the top process of a column has filled in values, so the sum hands the surface
    // subsidence to the processes below it.
    grzsum(&L.edmax(-1, -1, 1), (nx + 2) * (ny + 2) * nb, g);
  }
  return L;
}

// Moves the temperature by explicit upwind substeps and adds the adiabatic change. After the last
// substep the ghost cells of t are out of date, so they need an exchange before anything reads
// them.
void compact_tfield(FView<double, 4> t, FView<const double, 5> c, FView<const double, 5> f,
                    FView<const double, 5> uz, const geominfo& g, const WallValues& w) {
  if (tracerstuff.tracers_temperature) return;
  const char* routine = "compact_tfield";
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  const int ncf = comppars.ncompfields, nmf = meltstuff.nmeltfields;
  check_layout(t, scalar_layout(g), routine);
  check_layout(c, multi_layout(g, ncf), routine);
  check_layout(f, multi_layout(g, nmf), routine);
  check_layout(uz, displacement_layout(g), routine);
  auto dz = [&](int iz) { return grid.dzl(0, iz) + grid.dzl(1, iz); };

  // Courant number of the displacement, the same on every process.
  double courant_max = 0;
  int ngt1 = 0;
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = 0; iz < nz; ++iz)
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = 0; ix < nx; ++ix) {
          const double x =
              std::max(std::abs(uz(1, ix, iy, iz + 1, ib)), std::abs(uz(2, ix, iy, iz + 1, ib))) / dz(iz);
          courant_max = std::max(courant_max, x);
          if (x > 1) ++ngt1;
        }
  grhigh(&courant_max, 1, g);
  gisum(&ngt1, 1, g);
  // Tested before the conversion to int, which is undefined for a NaN or a value too large.
  ORV_CHECK(std::isfinite(courant_max) && courant_max < 1e6, routine, "displacement not finite or beyond reason");
  // Keeps each substep below one cell: a Courant number of 2.3 gives 3 steps of about 0.77 cells,
  // and no displacement at all gives one step.
  const int nadvsteps = static_cast<int>(courant_max) + 1;
  const double stepfraction = 1.0 / nadvsteps;
  if (courant_max > 1)
    console::line(console::always, "WARNING: Compaction due to eruption > 1 grid cell in", ngt1, " cells");
  if (nadvsteps > 1) console::line("  - taking", nadvsteps, " advection steps");

  // The surface temperature of the run's wall values holds the top ghosts.
  const FArray<double, 3>* tsurf = g.top ? &w.tsurf : nullptr;
  // New values wait in these buffers until the column is complete, because cell iz + 1 still needs
  // the old temperature of cell iz.
  std::vector<double> tnew(static_cast<std::size_t>(nz)), ah(static_cast<std::size_t>(nz));
  std::vector<double> cc(static_cast<std::size_t>(ncf)), fc(static_cast<std::size_t>(nmf));
  for (int step = 0; step < nadvsteps; ++step) {
    // Both neighbours of every cell must be current: the upwind step reads
    // the cell below as well as the cell above.
    exchange_zpside(t, g);
    exchange_zmside(t, g);
    for (int ib = 1; ib <= nb; ++ib)
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = g.yy_ixmin(iy); ix <= g.yy_ixmax(iy); ++ix) {
          // Rock drawn down through the top wall brings the surface temperature with it.
          if (g.top) t(ix, iy, nz, ib) = (*tsurf)(ix, iy, ib);
          for (int iz = 0; iz < nz; ++iz) {
            const double ubot = uz(1, ix, iy, iz, ib) + uz(2, ix, iy, iz, ib);
            const double utop = uz(1, ix, iy, iz + 1, ib) + uz(2, ix, iy, iz + 1, ib);
            const double gb = area_factor(g.rad(0, iz)), gc = area_factor(g.rad(1, iz)),
                         gt = area_factor(g.rad(0, iz + 1));
            const double tc = t(ix, iy, iz, ib), tp = t(ix, iy, iz + 1, ib), tm = t(ix, iy, iz - 1, ib);
            // Only inflow changes the cell: from below where ubot > 0, from above where utop < 0.
            // In Cartesian geometry with one step, height 10, utop = -4, tc = 1000 and tp = 900
            // give 1000 - 0.4 * 100 = 960.
            tnew[static_cast<std::size_t>(iz)] =
                tc + stepfraction / (dz(iz) * gc) *
                         (std::max(ubot, 0.0) * gb * (tm - tc) + std::min(utop, 0.0) * gt * (tc - tp));
            for (int k = 1; k <= ncf; ++k) cc[static_cast<std::size_t>(k - 1)] = c(ix, iy, iz, ib, k);
            for (int m = 1; m <= nmf; ++m) fc[static_cast<std::size_t>(m - 1)] = f(ix, iy, iz, ib, m);
            const double uc = 0.5 * (ubot + utop);
            // Adiabatic change for the mean displacement of the cell: sinking (uc < 0) warms for a
            // positive expansivity, rising cools. check_refstate sets di0 to 1 in a dimensional
            // run and grav0 to 1 in a non-dimensional one, so the same product serves both.
            ah[static_cast<std::size_t>(iz)] = -refstat.grav0 * refstat.di0 *
                                               eff_expan_energy(iz, 1, tc, tp, tm, cc, fc) * tc * uc * stepfraction /
                                               eff_cp_energy(iz, 1, tc, tp, tm, cc, fc);
          }
          for (int iz = 0; iz < nz; ++iz)
            t(ix, iy, iz, ib) = tnew[static_cast<std::size_t>(iz)] + ah[static_cast<std::size_t>(iz)];
        }
  }
}

void intrude_tfield(FView<double, 4> t, FView<const double, 3> zlin, FView<const double, 3> zhin,
                    FView<const double, 3> tin, const geominfo& g) {
  if (tracerstuff.tracers_temperature) return;
  const char* routine = "intrude_tfield";
  check_layout(t, scalar_layout(g), routine);
  check_layout(zlin, interior_columns(g), routine);
  check_layout(zhin, interior_columns(g), routine);
  check_layout(tin, interior_columns(g), routine);
  for (int ib = 1; ib <= g.nbpn; ++ib)
    for (int iy = 0; iy < g.nypn; ++iy)
      for (int ix = g.yy_ixmin(iy); ix <= g.yy_ixmax(iy); ++ix)
        for (int iz = 0; iz < g.nzpn; ++iz) {
          const double share = covered(zlin(ix, iy, ib), zhin(ix, iy, ib), g.z(0, iz), g.z(0, iz + 1));
          if (!(share > 0)) continue;
          // Treats tin as a temperature referred to the surface; the ratio carries it along the
          // reference profile to the level of the cell.
          const double tpotl_to_t = ftref_ref(iz + g.iz0, 1) / refstat.tref_surf;
          double& tc = t(ix, iy, iz, ib);
          // Mean weighted by the covered share: 0.25 of intruded rock at 1600 in a cell at 1000
          // gives 400 + 750 = 1150.
          tc = tpotl_to_t * tin(ix, iy, ib) * share + tc * (1 - share);
        }
}

}  // namespace orv
