/*
 * For each global level in turn, loads one spherical-harmonic density anomaly, then alternates a
 * Stokes solve with a gravity calculation so that the potential acts back on the flow. Within a
 * pass the velocity gives the boundary topography, topography and anomaly give the potential, and
 * the potential gives the extra buoyancy and boundary shift of the next pass. The harmonic
 * coefficients left by the last pass become that level's kernel values, which process 0 writes
 * once all levels are done.
 */
#include "driver/geoid_kernels.hpp"

#include <algorithm>
#include <cmath>

#include "base/console_lines.hpp"
#include "base/fileout.hpp"
#include "base/format.hpp"
#include "diagnostics/gravity_potential.hpp"
#include "diagnostics/spherical_harmonics.hpp"
#include "diagnostics/topography.hpp"
#include "output/field_file.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/refstat.hpp"
#include "stokes/stokes_solve.hpp"

namespace orv {
namespace {

// A fixed number of passes with no convergence test; the first runs without feedback, so at least
// two are needed for self-gravitation to reach the flow.
constexpr int n_iterations = 10;

// Extremes of a scaled field on this process alone. A negative factor reverses their order, hence
// the swap: values from -1 to 3 with factor -2 give 2 and -6, returned as -6 and 2. The field must
// not be empty.
template <class T, int R>
void local_minmax(FView<const T, R> a, double factor, double& lo, double& hi) {
  lo = *std::min_element(a.begin(), a.end()) * factor;
  hi = *std::max_element(a.begin(), a.end()) * factor;
  if (lo > hi) std::swap(lo, hi);
}

// One kernel file: per global level the centre height and degrees 2..lmax.
void write_kernel_file(const std::string& name, const FArray<double, 2>& kernel, int lmax) {
  OutFile out(name, OutFile::Mode::replace);
  for (int irg = 0; irg < grid.nztot; ++irg) {
    FmtItems items(grid.zg(1, irg));
    for (int l = 2; l <= lmax; ++l) items.add(kernel(l, irg));
    out.writef("(100(es12.4))", items);
  }
  out.close();
}

}  // namespace

void calc_geoid_kernels(FView<const double, 4> t, FView<const double, 5> c, FView<const double, 5> f,
                        FView<double, 5> eta, FView<const double, 4> rho_in, int lmax, const std::string& name_stem,
                        double erupta, const WallValues& walls, StokesSolver& sd) {
  if (!control.spherical) return;
  const geominfo& g = grid.gl;
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn, nztot = grid.nztot;
  check_layout(rho_in, scalar_layout(g), "calc_geoid_kernels");
  const refstat_t& r = refstat;

  const double gc = gcoeff();
  const double rhs_factor = r.ra0 / r.drho_thermal * r.grav0;
  // Integer division: lmax 5 gives m = 2, and only lmax 1 gives m = 0. The test on l below
  // therefore separates the axisymmetric case, factor -1, from the others, factor -2.
  const int l = lmax, m = l / 2;
  const double normalisation = l <= 1 ? -1.0 : -2.0;
  FArray<double, 2> geoid_kernel(Range{1, lmax}, Range{0, nztot}), dsurf_kernel(Range{1, lmax}, Range{0, nztot});
  console::line(" -------------------------------------Spherical harmonic (l,m):", l, m);

  FArray<double, 4> rho_l(scalar_layout(g)), gphi(scalar_layout(g));
  FArray<double, 5> rhs(vp_layout(g)), rdg(vp_layout(g)), rhs_total(vp_layout(g));
  FArray<double, 5> u(vp_layout(g));  // zero start, then each solution starts the next solve
  // The first index is the boundary: 1 for the bottom, 2 for the top.
  const std::array<Range, 4> two = {Range{1, 2}, Range{-1, nx}, Range{-1, ny}, Range{1, nb}};
  FArray<double, 4> cstopo(two), cscorrection(two), geoid(two);
  FArray<cplx, 3> geoid_lm(Range{1, 2}, Range{0, lmax}, Range{0, lmax}), cs_new_lm(geoid_lm.bounds());
  constexpr double sqrt_2pi = 2.5066282746310002;

  for (int irg = 0; irg < nztot; ++irg) {
    console::line("    xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx Radial level: ", irg);
    // The level's index within this process, which may lie outside its block. With iz0 = 16 and nz
    // = 8, level 15 has irl = -1: no cell here holds the anomaly, but its upper face is this
    // block's face 0 and still needs its load.
    const int irl = irg - g.iz0;
    // Carries the anomaly on a background of 1 for topography and potential; the Stokes solve gets
    // rho_in instead and feels the anomaly only through rhs.
    rho_l.fill(1.0);
    rhs.fill(0.0);
    // The anomaly Re(Y_lm) over the level's thickness; its buoyancy shared
    // between the cell's two horizontal faces in proportion to the part of
    // each centre-to-centre distance inside the cell.
    if (irl >= -1 && irl <= nz)
      for (int ib = 1; ib <= nb; ++ib)
        for (int iy = 0; iy <= ny; ++iy)
          for (int ix = 0; ix <= nx; ++ix) {
            double th, ph;
            cell_centre_angles(ix, iy, ib, th, ph);
            // Dividing by the cell thickness makes the anomaly integrated over the level's height
            // the same for thick and thin levels, so kernel values can be compared between levels.
            const double h = grid.dzl(0, irl) + grid.dzl(1, irl);
            const double a = pbar(th, l, m) * std::cos(m * ph) / sqrt_2pi / h;
            if (irl >= 0 && irl <= nz - 1) {
              rho_l(ix, iy, irl, ib) = 1 + a;
              // dzl(0, ..) is the part of a cell below its centre and dzl(1, ..) the part above.
              // With even spacing both fractions are 1/2, so each face gets half of a *
              // rhs_factor.
              rhs(ix, iy, irl, ib, 3) = a * rhs_factor * grid.dzl(0, irl) / (grid.dzl(0, irl) + grid.dzl(1, irl - 1));
            }
            // The top cell's upper face is not stored here; a block above meets the same level as
            // irl = -1 and loads it as its own face 0.
            if (irl + 1 <= nz - 1)
              rhs(ix, iy, irl + 1, ib, 3) =
                  a * rhs_factor * grid.dzl(1, irl) / (grid.dzl(1, irl) + grid.dzl(0, irl + 1));
          }
    // Clears the feedback of the previous level, so the first pass sees the anomaly alone. The
    // velocity is kept on purpose as a starting guess.
    rdg.fill(0.0);
    geoid.fill(0.0);
    gphi.fill(0.0);

    for (int it = 1; it <= n_iterations; ++it) {
      const double srdg = gc * r.ra0 / r.drho_thermal;
      // Rebuilt from the unchanged rhs in each pass, so the feedback replaces that of the pass
      // before instead of piling up. The flat index relies on all three arrays sharing one layout.
      for (std::size_t k = 0; k < rhs.size(); ++k) rhs_total.flat(k) = rhs.flat(k) + rdg.flat(k) * srdg;
      sd.solve_multigrid({u, t, c, f, rho_in, eta, rhs_total, g}, sd.settings().iter.errmax);
      topography(u, eta, rho_l, c, g, cstopo);

      // Each boundary is shifted by the potential difference between the
      // boundary and its adjacent cell centre (no contrast, no shift).
      cscorrection.fill(0.0);
      for (int ib = 1; ib <= nb; ++ib)
        for (int iy = -1; iy <= ny; ++iy)
          for (int ix = -1; ix <= nx; ++ix) {
            // geoid and gphi still hold the previous pass's potentials, and are 0 in the first.
            // The test on drho_surf also keeps the division below from dividing by zero.
            if (g.top && r.drho_surf != 0)
              cscorrection(2, ix, iy, ib) = gc * (geoid(2, ix, iy, ib) - gphi(ix, iy, nz - 1, ib)) *
                                            rho_in(ix, iy, nz - 1, ib) / (r.drho_surf * r.grav0);
            if (g.bot) cscorrection(1, ix, iy, ib) = gc * (geoid(1, ix, iy, ib) - gphi(ix, iy, 0, ib)) / r.grav0;
          }
      // Only processes at a boundary have filled a slot; the others contribute the zeros set
      // above, so that fill must stay.
      grzsum(cscorrection.data(), static_cast<int>(cscorrection.size()), g);
      for (std::size_t k = 0; k < cstopo.size(); ++k) cstopo.flat(k) += cscorrection.flat(k);

      calc_gravpotl3d(rho_l, cstopo, lmax, geoid_lm, geoid, cs_new_lm, gphi);
      // Each process reports its own part of the fields (the extremes are
      // scanned only where the lines are written).
      const bool say = console::writes(console::each);
      double lo, hi;
      if (say) {
        local_minmax<double, 4>(gphi, 1.0, lo, hi);
        console::line(console::each, "gphi", lo, hi);
      }
      // Prepares the next pass; after the last one the result is used only for the printed
      // extremes and the middle level's files.
      dens_grad_phi(rho_in, gphi, rdg);
      if (say) {
        local_minmax<double, 5>(rdg, r.ra0 / r.drho_thermal, lo, hi);
        console::line(console::each, "rdg*Ra0/drho_thermal", lo, hi);
        local_minmax<double, 4>(component(u.view(), 3), 1.0, lo, hi);
        console::line(console::each, "uz", lo, hi);
      }
      // Inside the pass loop, so every pass writes these files under the same names and frame
      // number 0. With nztot = 64 this is level 32.
      if (irg == nztot / 2) {
        write_scalar_field(name_stem, "_gphi ", 0, gphi, 0, 0.0, erupta, walls.bott_val);
        write_vector_field(name_stem, "_rdg  ", 0, rdg, 1.0, 0, 0.0, erupta, walls.bott_val);
        write_vector_field(name_stem, "_rhs  ", 0, rhs, 1.0, 0, 0.0, erupta, walls.bott_val);
        console::line(console::each, "XXXXXXXXXXwritten files for ir=", irg, ", and l=", l);
      }
    }
    // Slot 2 is the surface, and the values are those of the tenth pass.
    geoid_kernel(l, irg) = normalisation * geoid_lm(2, l, m).real();
    dsurf_kernel(l, irg) = normalisation * cs_new_lm(2, l, m).real();
  }

  if (control.me0) {
    write_kernel_file(name_stem + "_kernelGeoid.dat", geoid_kernel, lmax);
    write_kernel_file(name_stem + "_kernelTopo.dat", dsurf_kernel, lmax);
    console::line("FINISHED!!!");
  }
}

}  // namespace orv
