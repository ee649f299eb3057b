// Speed of the field view against a raw pointer on the project's field
// layout: a 7-point sweep over a scalar field and the x-momentum residual of
// a variable-viscosity Stokes operator (velocity-pressure field, viscosity
// at the cell centres), at 64^3 and 128^3 cells, one process. Prints the
// best time per sweep of each form and their ratio (view / raw); run as
// `stencil_bench [trials]`.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstddef>
#include <iostream>
#include <string>

#include "base/farray.hpp"
#include "base/format.hpp"
#include "parallel/field_layout.hpp"

using namespace orv;

namespace {

// Times two stencil loops, each written once with field-view indexing and once with hand-computed
// pointer offsets, on the same input arrays. The raw forms depend on strides that match
// scalar_layout and vp_layout, so a change of either layout has to be carried into them. main
// fills the inputs, keeps the smallest time of each form, then recomputes all four results and
// compares them value by value. The cell counts passed around in Box leave out the ghost layers.
struct Box {
  int nx, ny, nz, nb;
};

// --- 7-point sweep: b = a(c) - (sum of the six neighbours) / 6 -------------

[[gnu::noinline]] void sweep_view(FView<const double, 4> a, FView<double, 4> b, const Box& n) {
  // Blocks count from 1 but cells from 0. The neighbours at index -1 and at nx, ny or nz are ghost
  // values, which are read but not written here.
  for (int ib = 1; ib <= n.nb; ++ib)
    for (int iz = 0; iz < n.nz; ++iz)
      for (int iy = 0; iy < n.ny; ++iy)
        for (int ix = 0; ix < n.nx; ++ix)
          b(ix, iy, iz, ib) = a(ix, iy, iz, ib) - (a(ix - 1, iy, iz, ib) + a(ix + 1, iy, iz, ib) +
                                                   a(ix, iy - 1, iz, ib) + a(ix, iy + 1, iz, ib) +
                                                   a(ix, iy, iz - 1, ib) + a(ix, iy, iz + 1, ib)) /
                                                      6.0;
}

// Adds the six neighbours in the same order as sweep_view. The results are compared exactly, and a
// different order could round differently.
[[gnu::noinline]] void sweep_raw(const double* a, double* b, const Box& n) {
  // Scalar layout (-1:nx, -1:ny, -1:nz, 1:nb), first index fastest.
  const std::ptrdiff_t sy = n.nx + 2, sz = sy * (n.ny + 2), sb = sz * (n.nz + 2);
  for (int ib = 1; ib <= n.nb; ++ib)
    for (int iz = 0; iz < n.nz; ++iz)
      for (int iy = 0; iy < n.ny; ++iy) {
        // Each + 1 moves the lower bound -1 to offset 0. For n = 64, sy = 66 and sz = 4356, so
        // cell (0, 0, 0) of block 1 lies at 4356 + 66 + 1 = 4423.
        const std::ptrdiff_t row = (ib - 1) * sb + (iz + 1) * sz + (iy + 1) * sy + 1;
        const double* ar = a + row;
        double* br = b + row;
        for (int ix = 0; ix < n.nx; ++ix)
          br[ix] = ar[ix] - (ar[ix - 1] + ar[ix + 1] + ar[ix - sy] + ar[ix + sy] + ar[ix - sz] + ar[ix + sz]) / 6.0;
      }
}

// --- x-momentum residual with variable viscosity ----------------------------
// r = f - [d/dx(2 eta dvx/dx) + d/dy(eta (dvx/dy + dvy/dx))
//          + d/dz(eta (dvx/dz + dvz/dx)) - dp/dx]
// on the interior x faces; the edge viscosities are means of four centres.

[[gnu::noinline]] void residual_view(FView<const double, 5> v, FView<const double, 4> eta, FView<const double, 5> f,
                                     FView<double, 5> r, const Box& n, double dx, double dy, double dz) {
  // Face ix lies between cells ix - 1 and ix. The x loop starts at 1, so r at ix = 0 keeps its
  // earlier value, and a row of 64 cells gets 63 residuals.
  for (int ib = 1; ib <= n.nb; ++ib)
    for (int iz = 0; iz < n.nz; ++iz)
      for (int iy = 0; iy < n.ny; ++iy)
        for (int ix = 1; ix < n.nx; ++ix) {
          const double txxp = 2 * eta(ix, iy, iz, ib) * (v(ix + 1, iy, iz, ib, 1) - v(ix, iy, iz, ib, 1)) / dx;
          const double txxm = 2 * eta(ix - 1, iy, iz, ib) * (v(ix, iy, iz, ib, 1) - v(ix - 1, iy, iz, ib, 1)) / dx;
          // Viscosity on the edge at the upper y side of the face; exym is its counterpart on the
          // lower side. An arithmetic mean leans towards the stiff cells: centres of 1, 1, 1 and
          // 1000 give 250.75.
          const double exyp = 0.25 * (eta(ix - 1, iy, iz, ib) + eta(ix, iy, iz, ib) + eta(ix - 1, iy + 1, iz, ib) +
                                      eta(ix, iy + 1, iz, ib));
          const double exym = 0.25 * (eta(ix - 1, iy - 1, iz, ib) + eta(ix, iy - 1, iz, ib) +
                                      eta(ix - 1, iy, iz, ib) + eta(ix, iy, iz, ib));
          const double txyp = exyp * ((v(ix, iy + 1, iz, ib, 1) - v(ix, iy, iz, ib, 1)) / dy +
                                      (v(ix, iy + 1, iz, ib, 2) - v(ix - 1, iy + 1, iz, ib, 2)) / dx);
          const double txym = exym * ((v(ix, iy, iz, ib, 1) - v(ix, iy - 1, iz, ib, 1)) / dy +
                                      (v(ix, iy, iz, ib, 2) - v(ix - 1, iy, iz, ib, 2)) / dx);
          const double exzp = 0.25 * (eta(ix - 1, iy, iz, ib) + eta(ix, iy, iz, ib) + eta(ix - 1, iy, iz + 1, ib) +
                                      eta(ix, iy, iz + 1, ib));
          const double exzm = 0.25 * (eta(ix - 1, iy, iz - 1, ib) + eta(ix, iy, iz - 1, ib) +
                                      eta(ix - 1, iy, iz, ib) + eta(ix, iy, iz, ib));
          const double txzp = exzp * ((v(ix, iy, iz + 1, ib, 1) - v(ix, iy, iz, ib, 1)) / dz +
                                      (v(ix, iy, iz + 1, ib, 3) - v(ix - 1, iy, iz + 1, ib, 3)) / dx);
          const double txzm = exzm * ((v(ix, iy, iz, ib, 1) - v(ix, iy, iz - 1, ib, 1)) / dz +
                                      (v(ix, iy, iz, ib, 3) - v(ix - 1, iy, iz, ib, 3)) / dx);
          // Pressure is component 4 and sits at the cell centres, so the difference of the two
          // adjacent cells is centred on the face.
          const double dpdx = (v(ix, iy, iz, ib, 4) - v(ix - 1, iy, iz, ib, 4)) / dx;
          r(ix, iy, iz, ib, 1) =
              f(ix, iy, iz, ib, 1) - ((txxp - txxm) / dx + (txyp - txym) / dy + (txzp - txzm) / dz - dpdx);
        }
}

// Follows residual_view term by term and in the same order of operations, which the exact
// comparison in main relies on.
[[gnu::noinline]] void residual_raw(const double* v, const double* eta, const double* f, double* r, const Box& n,
                                    double dx, double dy, double dz) {
  // Velocity-pressure layout (-1:nx+1, -1:ny+1, -1:nz, 1:nb, 1:4) and scalar
  // layout (-1:nx, -1:ny, -1:nz, 1:nb), first index fastest.
  const std::ptrdiff_t vy = n.nx + 3, vz = vy * (n.ny + 3), vb = vz * (n.nz + 2), vc = vb * n.nb;
  // The scalar strides differ from the velocity strides: for n = 64, ey is 66 while vy is 67. An
  // offset made for one layout points to the wrong cell in the other.
  const std::ptrdiff_t ey = n.nx + 2, ez = ey * (n.ny + 2), eb = ez * (n.nz + 2);
  for (int ib = 1; ib <= n.nb; ++ib)
    for (int iz = 0; iz < n.nz; ++iz)
      for (int iy = 0; iy < n.ny; ++iy) {
        // Points at ix = 0 of the row, so that ix - 1 and ix + 1 are plain neighbours.
        const double* vx = v + (ib - 1) * vb + (iz + 1) * vz + (iy + 1) * vy + 1;
        // The component is the slowest index, so vc, the size of one component over all blocks,
        // leads to the same point of the next one.
        const double* vyc = vx + vc;
        const double* vzc = vx + 2 * vc;
        const double* p = vx + 3 * vc;
        // f and r share the layout of v, so the row offset vx - v serves for them too.
        const double* fx = f + (vx - v);
        double* rx = r + (vx - v);
        const double* e = eta + (ib - 1) * eb + (iz + 1) * ez + (iy + 1) * ey + 1;
        for (int ix = 1; ix < n.nx; ++ix) {
          const double txxp = 2 * e[ix] * (vx[ix + 1] - vx[ix]) / dx;
          const double txxm = 2 * e[ix - 1] * (vx[ix] - vx[ix - 1]) / dx;
          const double exyp = 0.25 * (e[ix - 1] + e[ix] + e[ix - 1 + ey] + e[ix + ey]);
          const double exym = 0.25 * (e[ix - 1 - ey] + e[ix - ey] + e[ix - 1] + e[ix]);
          const double txyp = exyp * ((vx[ix + vy] - vx[ix]) / dy + (vyc[ix + vy] - vyc[ix - 1 + vy]) / dx);
          const double txym = exym * ((vx[ix] - vx[ix - vy]) / dy + (vyc[ix] - vyc[ix - 1]) / dx);
          const double exzp = 0.25 * (e[ix - 1] + e[ix] + e[ix - 1 + ez] + e[ix + ez]);
          const double exzm = 0.25 * (e[ix - 1 - ez] + e[ix - ez] + e[ix - 1] + e[ix]);
          const double txzp = exzp * ((vx[ix + vz] - vx[ix]) / dz + (vzc[ix + vz] - vzc[ix - 1 + vz]) / dx);
          const double txzm = exzm * ((vx[ix] - vx[ix - vz]) / dz + (vzc[ix] - vzc[ix - 1]) / dx);
          const double dpdx = (p[ix] - p[ix - 1]) / dx;
          rx[ix] = fx[ix] - ((txxp - txxm) / dx + (txyp - txym) / dy + (txzp - txzm) / dz - dpdx);
        }
      }
}

// Only differences of two such readings mean anything, as the zero point of the steady clock is
// arbitrary.
double seconds_now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Best time per call over `trials` runs of about 0.1 s each.
template <class F>
double best_time(F&& work, int trials) {
  // An untimed first call, so that first-touch costs stay out of the calibration.
  work();
  int reps = 1;
  // Doubles the batch until it lasts at least 0.05 s. At 2 ms per call, 16 calls take 0.032 s and
  // 32 take 0.064 s, so reps ends at 32; the break leaves before another doubling.
  for (double t = 0; t < 0.05; reps *= 2) {
    const double t0 = seconds_now();
    for (int k = 0; k < reps; ++k) work();
    t = seconds_now() - t0;
    if (t >= 0.05) break;
  }
  double best = 1e30;
  for (int t = 0; t < trials; ++t) {
    const double t0 = seconds_now();
    for (int k = 0; k < reps; ++k) work();
    best = std::min(best, (seconds_now() - t0) / reps);
  }
  return best;
}

// Fills a field with smooth, non-trivial values.
template <int R>
void fill_field(FArray<double, R>& a, double scale) {
  // Fills the ghost layers as well, since the stencils read them. Values rise from 1 to just under
  // 1 + scale and start again every 97 elements, so a viscosity filled this way stays positive.
  for (std::size_t k = 0; k < a.size(); ++k) a.flat(k) = 1.0 + scale * static_cast<double>(k % 97) / 97.0;
}

}  // namespace

int main(int argc, char** argv) {
  // atoi gives 0 for text that is no number, which the lower limit turns into one trial.
  const int trials = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  std::cout << "stencil_bench: best time per sweep (ms), view against raw pointer\n";
  for (int n : {64, 128}) {
    geominfo g;
    g.nxpn = g.nypn = g.nzpn = n;
    g.nbpn = 1;
    const Box box{n, n, n, 1};
    const double h = 1.0 / n;

    FArray<double, 4> a(scalar_layout(g)), b(scalar_layout(g)), eta(scalar_layout(g));
    FArray<double, 5> v(vp_layout(g)), f(vp_layout(g)), r(vp_layout(g));
    fill_field(a, 1.0);
    fill_field(eta, 10.0);
    fill_field(v, 0.5);
    fill_field(f, 0.1);

    // View and raw forms alternate within each trial, so that both see the
    // same load of the machine.
    double sv = 1e30, sr = 1e30, rv = 1e30, rr = 1e30;
    for (int t = 0; t < trials; ++t) {
      // With a trial count of 1, each call warms up, calibrates its batch afresh and times one
      // batch.
      sv = std::min(sv, best_time([&] { sweep_view(a, b, box); }, 1));
      sr = std::min(sr, best_time([&] { sweep_raw(a.data(), b.data(), box); }, 1));
      rv = std::min(rv, best_time([&] { residual_view(v, eta, f, r, box, h, h, h); }, 1));
      rr = std::min(rr, best_time([&] { residual_raw(v.data(), eta.data(), f.data(), r.data(), box, h, h, h); }, 1));
    }
    // Both forms must compute the same values.
    FArray<double, 4> b2(scalar_layout(g));
    FArray<double, 5> r2(vp_layout(g));
    sweep_raw(a.data(), b2.data(), box);
    residual_raw(v.data(), eta.data(), f.data(), r2.data(), box, h, h, h);
    // The timing loop left the raw results in b and r, so the view forms have to run again before
    // the comparison.
    sweep_view(a, b, box);
    residual_view(v, eta, f, r, box, h, h, h);
    // Whole arrays are compared, including elements that no loop writes; those must start out
    // equal in both arrays.
    const bool same = std::equal(b.begin(), b.end(), b2.begin()) && std::equal(r.begin(), r.end(), r2.begin());

    const std::string size = std::to_string(n) + "^3";
    // A ratio above 1 means the view is slower: 0.5 ms against 0.4 ms prints 1.250.
    std::cout << fformat("(a,a7,a,f10.4,a,f10.4,a,f7.3)", "7-point sweep      ", size.c_str(), "  view", sv * 1e3,
                         "  raw", sr * 1e3, "  ratio", sv / sr);
    std::cout << fformat("(a,a7,a,f10.4,a,f10.4,a,f7.3)", "momentum residual  ", size.c_str(), "  view", rv * 1e3,
                         "  raw", rr * 1e3, "  ratio", rv / rr);
    if (!same) {
      std::cout << "view and raw results differ\n";
      // Ends the run with a failing exit status, without going on to a larger grid.
      return 1;
    }
  }
  return 0;
}
