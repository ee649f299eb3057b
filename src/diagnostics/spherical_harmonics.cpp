/*
 * Evaluates harmonics point by point and uses them in both directions. The forward transform
 * multiplies local cell values by conjugate harmonics and reduces the sums over processes; the
 * back transforms sum coefficients times harmonics at each local point without communication. Both
 * take their angles from cell_centre_angles, which keeps them in one frame. Mesh, block and slice
 * settings are read from the global grid and control, so those must be set before a transform is
 * called.
 */
#include "diagnostics/spherical_harmonics.hpp"

#include <cmath>
#include <numbers>

#include "base/fatal.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "parallel/yinyang_tables.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"

namespace orv {
namespace {

constexpr double pi = std::numbers::pi;

// The complex array as the pairs of reals the reductions take.
double* as_reals(cplx* c) { return reinterpret_cast<double*>(c); }

// Orders of degree l in the run's geometry: all in 3-D, 0 in an x-z slice,
// l in a y-z slice.
void order_range(int l, int& m0, int& m1) {
  m0 = 0;
  m1 = l;
  if (control.twod_xz) m1 = 0;
  if (control.twod_yz) m0 = l;
}

}  // namespace

double pbar(double the, int l, int m) {
  if (l < m) return 0.0;
  const double s = std::sin(the);
  const double c = std::cos(the);
  constexpr double p00 = 0.7071067811865475;  // 1/sqrt(2)
  double pmm = p00;
  if (m >= 1) {
    pmm = 1.224744871391589 * s * p00;  // sqrt(3/2) sin(theta) / sqrt(2)
    // Each step raises degree and order together. The loop starts at k = 2 because the factor for
    // k = 1 is already in pmm; for m = 2 at the equator the result is 0.7071 * 1.2247 * sqrt(5/4)
    // = 0.968.
    for (int k = 2; k <= m; ++k) pmm *= std::sqrt(static_cast<double>(2 * k + 1) / static_cast<double>(2 * k)) * s;
  }
  if (l == m) return pmm;
  // Upward in degree: p2 holds degree n-2, p1 degree n-1.
  double p2 = 0.0, p1 = pmm;
  for (int n = m + 1; n <= l; ++n) {
    // The integer products in a and b are formed before the cast to double; they fit a 32-bit int
    // up to n = 1024.
    const double a = std::sqrt(static_cast<double>(4 * n * n - 1) / static_cast<double>(n * n - m * m));
    double b = 0.0;
    // The first step above the diagonal has no degree n-2 term, so b stays 0 and p2 is only a
    // placeholder. For l = 1, m = 0 this leaves a = sqrt(3) and the result sqrt(3) * cos(theta) /
    // sqrt(2).
    if (n - m - 1 > 0)
      b = std::sqrt(static_cast<double>((2 * n + 1) * (n - m - 1) * (n + m - 1)) /
                    static_cast<double>((2 * n - 3) * (n - m) * (n + m)));
    const double p = a * c * p1 - b * p2;
    p2 = p1;
    p1 = p;
  }
  return p1;
}

cplx ylm(double theta, double phi, int l, int m) {
  constexpr double sqrt_2pi = 2.5066282746310002;
  const double p = pbar(theta, l, m) / sqrt_2pi;
  return {p * std::cos(m * phi), p * std::sin(m * phi)};
}

double eqnorm(int l) {
  double prod = 1.0;
  // For l = 2 the product is 2/1 * 4/3 = 8/3, and the result 8/15.
  for (int k = 1; k <= l; ++k) prod *= static_cast<double>(2 * k) / static_cast<double>(2 * k - 1);
  return prod / (2 * l + 1);
}

void cell_centre_angles(int ix, int iy, int ib, double& theta, double& phi) {
  const geominfo& g = grid.gl;
  // Adding ix0 and iy0 turns local indices into global ones, and 0.5 moves from the cell edge to
  // its centre. Indices -1 and nx are valid too and give the centres of ghost cells, which
  // spec_to_real3d relies on.
  theta = (ix + g.ix0 + 0.5) * grid.dx + grid.theta0;
  phi = (iy + g.iy0 + 0.5) * grid.dy + grid.phi0;
  // The test uses the global block number, since a process may hold the second block as its local
  // block 1. The mapped angles go to separate variables because theta and phi are still inputs of
  // the call.
  if (control.yinyang && ib + g.ib0 == 2) {
    double th1, ph1;
    yintoyang(theta, phi, th1, ph1);
    theta = th1;
    phi = ph1;
  }
}

void calc_shm_spec(FView<const double, 5> a, int lmax, FView<cplx, 4> c, SpecLayers layers) {
  if (!control.spherical) ORV_FAIL(collective, "ERROR: calling shm_spec when not spherical");
  const geominfo& g = grid.gl;
  const int nx = g.nxpn, ny = g.nypn, nb = g.nbpn;
  const bool single = layers == SpecLayers::single_layer;
  const int nz = single ? 1 : g.nzpn;
  const int nzall = single ? 1 : grid.nztot;
  const int nval = a.ubound(1);
  check_layout(a, {Range{1, nval}, Range{-1, nx}, Range{-1, ny}, Range{0, nz - 1}, Range{1, nb}}, "calc_shm_spec");
  check_layout(c, {Range{1, nval}, Range{0, lmax}, Range{0, lmax}, Range{0, nzall - 1}}, "calc_shm_spec");
  c.fill(cplx(0.0, 0.0));

  // Area-weighted mean of every layer over the whole sphere.
  FArray<double, 2> amean(Range{1, nval}, Range{0, nz - 1});
  // The mean must be complete before the quadrature below subtracts it. Each process divides its
  // partial sum by the area of the whole layer, so adding the parts over the processes of the
  // layer gives the full mean.
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = 0; iz < nz; ++iz)
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = 0; ix < nx; ++ix)
          for (int v = 1; v <= nval; ++v) amean(v, iz) += g.darea(ix, iy) * a(v, ix, iy, iz, ib);
  for (double& x : amean) x /= g.garea;
  grhsum(amean.data(), static_cast<int>(amean.size()), g);

  // Quadrature over the local cells; each layer lands at its global index.
  const int izshift = single ? 0 : g.iz0;
  for (int ib = 1; ib <= nb; ++ib)
    for (int iy = 0; iy < ny; ++iy)
      for (int ix = 0; ix < nx; ++ix) {
        double th, ph;
        cell_centre_angles(ix, iy, ib, th, ph);
        const double w = g.darea(ix, iy);
        for (int l = 0; l <= lmax; ++l) {
          // A constant has no component above degree 0, but a sum over finite cells would leave a
          // small one. Subtracting the mean for l >= 1 removes it: a layer equal to 5 everywhere
          // gives 0 there up to rounding, while degree 0 keeps the whole value.
          const double afac = l == 0 ? 0.0 : 1.0;  // the layer mean enters degree 0 only
          int m0, m1;
          order_range(l, m0, m1);
          for (int m = m0; m <= m1; ++m) {
            const cplx cy = std::conj(ylm(th, ph, l, m)) * w;
            for (int iz = 0; iz < nz; ++iz)
              for (int v = 1; v <= nval; ++v)
                c(v, l, m, iz + izshift) += (a(v, ix, iy, iz, ib) - afac * amean(v, iz)) * cy;
          }
        }
      }
  // In this geometry order_range filled only m = l, so only those entries are scaled. The factor
  // is the same on every process, so applying it before the reduction gives the same result as
  // applying it after.
  if (control.twod_yz)
    for (int l = 0; l <= lmax; ++l) {
      const double e = eqnorm(l);
      for (int iz = 0; iz < nzall; ++iz)
        for (int v = 1; v <= nval; ++v) c(v, l, l, iz) *= e;
    }

  // A complex value counts as two reals. A single map is repeated down a column, so a sum over the
  // whole mesh would count it once per process of the column. For a 3-D field each process filled
  // only its own layers, and the zeros it left in the others let the mesh-wide sum assemble the
  // full array.
  const int nreal = static_cast<int>(2 * c.size());
  if (single)
    grhsum(as_reals(c.data()), nreal, g);
  else
    grsum(as_reals(c.data()), nreal, g);

  // A slice's quadrature rescaled to the whole sphere.
  if (control.twod_xz || control.twod_yz)
    for (cplx& x : c) x *= 4 * pi / g.garea;
}

void spec_to_real2d(FView<const cplx, 3> c, int lmax, FView<double, 4> a) {
  const geominfo& g = grid.gl;
  const int nval = c.ubound(1);
  check_layout(c, {Range{1, nval}, Range{0, lmax}, Range{0, lmax}}, "spec_to_real2d");
  check_layout(a, {Range{1, nval}, Range{-1, g.nxpn}, Range{-1, g.nypn}, Range{1, g.nbpn}}, "spec_to_real2d");
  a.fill(0.0);
  for (int ib = 1; ib <= g.nbpn; ++ib)
    for (int iy = 0; iy < g.nypn; ++iy)
      for (int ix = 0; ix < g.nxpn; ++ix) {
        double th, ph;
        cell_centre_angles(ix, iy, ib, th, ph);
        for (int l = 0; l <= lmax; ++l)
          for (int m = 0; m <= l; ++m) {
            // Orders below 0 are not stored. For a real field they contribute the complex
            // conjugate of the matching positive order, so the real part counts twice for m >= 1
            // and once for m = 0.
            const double wm = m == 0 ? 1.0 : 2.0;
            const cplx y = ylm(th, ph, l, m);
            for (int v = 1; v <= nval; ++v) a(v, ix, iy, ib) += wm * (c(v, l, m) * y).real();
          }
      }
}

void spec_to_real3d(FView<const cplx, 3> c, int lmax, FView<double, 4> a) {
  const geominfo& g = grid.gl;
  check_layout(c, {Range{0, lmax}, Range{0, lmax}, Range{0, grid.nztot - 1}}, "spec_to_real3d");
  check_layout(a, scalar_layout(g), "spec_to_real3d");
  a.fill(0.0);
  const int nz = g.nzpn;
  // A wall ghost layer has no global layer in c: at the bottom iz = -1 would index layer -1. Away
  // from the walls the ghost layer is a real layer of the neighbour; with iz0 = 8, iz = -1 reads
  // layer 7.
  const int izmin = g.bot ? 0 : -1;
  const int izmax = g.top ? nz - 1 : nz;
  // The ghost ring is evaluated from the harmonics like the interior, so the field needs no halo
  // exchange for these points.
  for (int ib = 1; ib <= g.nbpn; ++ib)
    for (int iy = -1; iy <= g.nypn; ++iy)
      for (int ix = -1; ix <= g.nxpn; ++ix) {
        double th, ph;
        cell_centre_angles(ix, iy, ib, th, ph);
        for (int l = 0; l <= lmax; ++l)
          for (int m = 0; m <= l; ++m) {
            const double wm = m == 0 ? 1.0 : 2.0;
            const cplx y = ylm(th, ph, l, m);
            for (int iz = izmin; iz <= izmax; ++iz) a(ix, iy, iz, ib) += wm * (c(l, m, iz + g.iz0) * y).real();
          }
      }
}

FArray<double, 5> interior_layers(FView<const double, 4> s) {
  const geominfo& g = grid.gl;
  check_layout(s, scalar_layout(g), "interior_layers");
  FArray<double, 5> a(Range{1, 1}, Range{-1, g.nxpn}, Range{-1, g.nypn}, Range{0, g.nzpn - 1}, Range{1, g.nbpn});
  // The horizontal ghosts are copied along because calc_shm_spec checks for them in the shape,
  // although it sums interior cells only; the vertical ghosts are dropped.
  for (int ib = 1; ib <= g.nbpn; ++ib)
    for (int iz = 0; iz < g.nzpn; ++iz)
      for (int iy = -1; iy <= g.nypn; ++iy)
        for (int ix = -1; ix <= g.nxpn; ++ix) a(1, ix, iy, iz, ib) = s(ix, iy, iz, ib);
  return a;
}

FView<const double, 5> as_single_layer(FView<const double, 4> s) {
  // Inserting an index of extent 1 does not move any element, so the same pointer serves. The view
  // owns nothing: the storage of s must outlive it.
  return FView<const double, 5>(s.data(), s.range(1), s.range(2), s.range(3), Range{0, 0}, s.range(4));
}

FArray<cplx, 4> spec_array(int nval, int lmax, int nzall) {
  return FArray<cplx, 4>(Range{1, nval}, Range{0, lmax}, Range{0, lmax}, Range{0, nzall - 1});
}

FView<cplx, 3> single_layer_coefficients(FView<cplx, 4> c) {
  // The layer is the last index, so the data pointer already stands at layer 0. The storage of c
  // must outlive the view.
  return FView<cplx, 3>(c.data(), c.range(1), c.range(2), c.range(3));
}

}  // namespace orv
