/*
 * Means, extremes and layer profiles are built by summing over the cells of a process and then
 * combining the partial results over the processes of the grid level. Functions that reduce must
 * therefore be called by all those processes together; field_minmax, component_sum and minmax stay
 * on the calling process. Extremes start at huge and -huge, which any ordinary number replaces,
 * and go through fold_min and fold_max so that NaN values do not hide the numbers. Speeds are
 * handled as squares, and their roots are taken only after the reduction.
 */
#include "parallel/field_stats.hpp"

#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "base/farray.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "parallel/owned_cells.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"

namespace orv {

namespace {

constexpr double huge = std::numeric_limits<double>::max();
constexpr double tiny_normal = 2.2250738585072014e-308;
constexpr double log_tiny = -708.3964185322641;  // log of the smallest normal 64-bit real

// Extremes: a NaN never replaces a number, a number replaces a NaN.
inline void fold_min(double& cur, double s) {
  if (std::isnan(cur) || s < cur) cur = s;
}
inline void fold_max(double& cur, double s) {
  if (std::isnan(cur) || s > cur) cur = s;
}

// Squared speed at the centre of cell (ix, iy, iz) of a velocity field
// (components 1, 2, 3 on the faces); without the vertical part for `horiz`.
inline double speed2(const FView<const double, 5>& v, int ix, int iy, int iz, int ib, bool horiz) {
  // The far faces ix + 1, iy + 1 and iz + 1 of the last cells lie beyond the owned range, so those
  // points must be filled before the call.
  const double ux = v(ix, iy, iz, ib, 1) + v(ix + 1, iy, iz, ib, 1);
  const double uy = v(ix, iy, iz, ib, 2) + v(ix, iy + 1, iz, ib, 2);
  double s = ux * ux + uy * uy;
  if (!horiz) {
    const double uz = v(ix, iy, iz, ib, 3) + v(ix, iy, iz + 1, ib, 3);
    s += uz * uz;
  }
  // The face values were summed, not averaged, so the squares are 4 times too large: faces 1 and 3
  // give 4 * 4 / 4 = 4, the square of their mean 2.
  return s / 4;
}

// Volume mean over the owned cells of the value cell(ix, iy, iz, ib), and its
// global extremes lo, hi (a NaN value is skipped by the extremes).
template <class F>
double volume_mean_extremes(const geominfo& g, double& lo, double& hi, F&& cell) {
  double s = 0;
  lo = huge;
  hi = -huge;
  each_owned_cell(g, [&](int ix, int iy, int iz, int ib) {
    const double v = cell(ix, iy, iz, ib);
    s += g.dvol(ix, iy, iz) * v;
    fold_min(lo, v);
    fold_max(hi, v);
  });
  grsum(&s, 1, g);
  grlow(&lo, 1, g);
  grhigh(&hi, 1, g);
  return s / g.gvolume;
}

}  // namespace

void gfield_zprof(FView<const double, 5> a, int xyghost, const geominfo& g, std::span<double> rprof,
                  const std::string& fn) {
  check_layout(a, halo_layout(g, xyghost, a.ubound(5)), "gfield_zprof");
  const int nz = g.nzpn;
  // The kind of profile is chosen by the first letters of fn; a name that matches none of them
  // gives the plain mean.
  const std::string f4 = fn.substr(0, 4);
  const bool vec = fn.starts_with("vec");
  const bool hvec = (f4 == "hvec");
  const bool absval = fn.starts_with("abs");
  const bool mlog = (f4 == "mlog");
  const bool speed = vec || hvec;

  const int nzt = g.nnz * nz;
  const int nlayers = speed ? nzt : nzt + 1;
  // Point values have one more layer than cells, the top boundary. Only the top processes add it,
  // since elsewhere layer nz is the first layer of the process above and would be counted twice.
  const int iztop = (!speed && g.top) ? nz : nz - 1;
  ORV_CHECK(rprof.size() >= 3 * static_cast<std::size_t>(nlayers),
            "profile of " + std::to_string(rprof.size()) + " values for " + std::to_string(nlayers) + " layers");
  ORV_CHECK(!speed || a.ubound(5) >= 3, "a speed profile needs the three velocity components");

  // Every process holds the whole column. Layers it does not own keep 0, huge and -huge, which
  // leave the sums and extremes of the owners unchanged.
  std::vector<double> sum(nlayers, 0.0), mn(nlayers, huge), mx(nlayers, -huge);
  each_owned_cell(g, 0, iztop, [&](int ix, int iy, int iz, int ib) {
    double s;
    if (speed) {
      s = speed2(a, ix, iy, iz, ib, hvec);
    } else if (absval) {
      s = std::abs(a(ix, iy, iz, ib, 1));
    } else if (mlog) {
      const double v = a(ix, iy, iz, ib, 1);
      // Values below the smallest normal number, zero and negative ones included, and NaN count as
      // that number, so the mean of the logarithms stays finite.
      s = (v < tiny_normal || std::isnan(v)) ? log_tiny : std::log(v);
    } else {
      s = a(ix, iy, iz, ib, 1);
    }
    // Local layers become global ones: with nz = 8, layer 0 of the second process in z is k = 8.
    const int k = iz + nz * g.myzc;
    sum[k] += g.darea(ix, iy) * s;
    fold_min(mn[k], s);
    fold_max(mx[k], s);
  });
  grsum(sum.data(), nlayers, g);
  grlow(mn.data(), nlayers, g);
  grhigh(mx.data(), nlayers, g);

  for (int k = 0; k < nlayers; ++k) {
    // Roots and exponentials keep the order of values, so the extremes of squares or logarithms
    // convert directly. For mlog the mean is geometric: 1 and 100 on equal areas give 10. For
    // speeds it is the root mean square.
    double m = sum[k] / g.garea, lo = mn[k], hi = mx[k];
    if (speed) {
      m = std::sqrt(m);
      lo = std::sqrt(lo);
      hi = std::sqrt(hi);
    } else if (mlog) {
      m = std::exp(m);
      lo = std::exp(lo);
      hi = std::exp(hi);
    }
    rprof[3 * k] = m;
    rprof[3 * k + 1] = lo;
    rprof[3 * k + 2] = hi;
  }
}

void gfield_zprof(FView<const double, 4> a, const geominfo& g, std::span<double> rprof, const std::string& fn) {
  // The view has one component and no extra velocity points, so a speed profile is refused here.
  gfield_zprof(as_components(a), 0, g, rprof, fn);
}

double gfield_volmean(FView<const double, 4> a, const geominfo& g, double& amin, double& amax) {
  check_layout(a, scalar_layout(g), "gfield_volmean");
  return volume_mean_extremes(g, amin, amax,
                              [&](int ix, int iy, int iz, int ib) { return a(ix, iy, iz, ib); });
}

double gfield_massmean(FView<const double, 4> a, FView<const double, 4> dens, const geominfo& g, double& amin,
                       double& amax) {
  check_layout(a, scalar_layout(g), "gfield_massmean");
  check_layout(dens, scalar_layout(g), "gfield_massmean");
  const int nz = g.nzpn;
  double s[2] = {0, 0};
  amin = huge;
  amax = -huge;
  each_owned_cell(g, 0, nz - 1, [&](int ix, int iy, int iz, int ib) {
    const double v = a(ix, iy, iz, ib);
    const double m = g.dvol(ix, iy, iz) * dens(ix, iy, iz, ib);
    s[0] += m * v;
    s[1] += m;
    fold_min(amin, v);
    fold_max(amax, v);
  });
  grsum(s, 2, g);
  grlow(&amin, 1, g);
  grhigh(&amax, 1, g);
  // The divisor is the mass summed in the same pass, not the stored volume, so the scale of dens
  // cancels.
  return s[0] / s[1];
}

double gfield_rms(FView<const double, 4> a, const geominfo& g, bool vol_avg) {
  check_layout(a, scalar_layout(g), "gfield_rms");
  const int nz = g.nzpn;
  double s[2] = {0, 0};  // sum, and the number of owned cells
  each_owned_cell(g, 0, nz - 1, [&](int ix, int iy, int iz, int ib) {
    const double v = a(ix, iy, iz, ib);
    s[0] += (vol_avg ? g.dvol(ix, iy, iz) : 1.0) * v * v;
    s[1] += 1;
  });
  // The volume form divides by the stored volume and needs only the first sum reduced; the plain
  // form needs the cell count as well.
  if (vol_avg) {
    grsum(s, 1, g);
    return std::sqrt(s[0] / g.gvolume);
  }
  grsum(s, 2, g);
  return std::sqrt(s[0] / s[1]);
}

double rhsratio_rms(FView<const double, 4> a, FView<const double, 4> b, const geominfo& g, bool ratio) {
  check_layout(a, scalar_layout(g), "rhsratio_rms");
  if (ratio) check_layout(b, scalar_layout(g), "rhsratio_rms");
  const int nz = g.nzpn;
  const int nzt = g.nnz * nz;
  std::vector<double> prof(3 * (nzt + 1));
  gfield_zprof(a, g, prof, "mean");
  double s = 0;
  each_owned_cell(g, 0, nz - 1, [&](int ix, int iy, int iz, int ib) {
    // Only the deviation from the horizontal mean of the layer enters the result.
    double d = a(ix, iy, iz, ib) - prof[3 * (iz + nz * g.myzc)];
    if (ratio) {
      // b is averaged with the layer below, so at iz = 0 its ghost layer -1 is read and must be
      // filled. A zero sum skips the cell to avoid dividing by zero.
      const double bs = b(ix, iy, iz, ib) + b(ix, iy, iz - 1, ib);
      if (bs == 0) return;
      d /= 0.5 * bs;
    }
    s += g.dvol(ix, iy, iz) * d * d;
  });
  grsum(&s, 1, g);
  return std::sqrt(s / g.gvolume);
}

double gvec_rmsminmax(FView<const double, 5> v, const geominfo& g, double& vmin, double& vmax) {
  check_layout(v, vp_layout(g), "gvec_rmsminmax");
  // Mean and extremes of the squared speed, then their square roots.
  const double mean2 = volume_mean_extremes(g, vmin, vmax, [&](int ix, int iy, int iz, int ib) {
    return speed2(v, ix, iy, iz, ib, false);
  });
  // The square root is monotone, so the extremes of the squares give those of the speed.
  vmin = std::sqrt(vmin);
  vmax = std::sqrt(vmax);
  return std::sqrt(mean2);
}

void global_rm_hmean(FView<double, 4> a) {
  const geominfo& g = grid.gl;
  check_layout(a, scalar_layout(g), "global_rm_hmean");
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  const int nzt = g.nnz * nz;
  std::vector<double> prof(3 * (nzt + 1));
  gfield_zprof(a, g, prof, "mean");
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = 0; iz <= nz; ++iz) {
      // Layer nz also takes its own global mean: below the top process, that is the mean of the
      // first layer above, so the ghost layer stays consistent with its owner. Side ghost cells
      // are shifted too, while layer -1 is left as it was.
      const double m = prof[3 * (iz + nz * g.myzc)];
      for (int iy = -1; iy <= ny; ++iy)
        for (int ix = -1; ix <= nx; ++ix) a(ix, iy, iz, ib) -= m;
    }
}

void gfield_minmax(FView<const double, 4> a, double& amin, double& amax) {
  const geominfo& g = grid.gl;
  check_layout(a, scalar_layout(g), "gfield_minmax");
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  // Minimum, and maximum with two flags: some value was seen, some number was seen.
  double lo = huge;
  // The flags share the maximum's reduction, so one process that saw a number sets the flag for
  // all. NaN is returned only when values exist but none is a number; otherwise a process full of
  // NaN contributes just its neutral start values.
  double hi[3] = {-huge, 0, 0};
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = 0; iz < nz; ++iz)
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = 0; ix < nx; ++ix) {
          const double v = a(ix, iy, iz, ib);
          hi[1] = 1;
          if (!std::isnan(v)) hi[2] = 1;
          fold_min(lo, v);
          fold_max(hi[0], v);
        }
  grlow(&lo, 1, g);
  grhigh(hi, 3, g);
  if (hi[1] > 0 && hi[2] == 0) {
    amin = amax = std::numeric_limits<double>::quiet_NaN();
  } else {
    amin = lo;
    amax = hi[0];
  }
}

void field_minmax(FView<const double, 5> a, int xyghost, const geominfo& g, double& amin, double& amax) {
  check_layout(a, halo_layout(g, xyghost, a.ubound(5)), "field_minmax");
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn;
  // Starting from a cell of the field means no sentinel can be returned; a NaN there is replaced
  // by the next number. No reduction follows, so the extremes are those of this process.
  amin = amax = a(nx / 2, ny / 2, nz / 2, 1, 1);
  each_owned_cell(g, 0, nz - 1, [&](int ix, int iy, int iz, int ib) {
    const double v = a(ix, iy, iz, ib, 1);
    fold_min(amin, v);
    fold_max(amax, v);
  });
}

FArray<double, 4> component_sum(FView<const double, 5> f, int n) {
  // The sum takes the bounds of one component, ghost layers included, so both iterators below step
  // through matching elements. The loop adds to the array and relies on it starting at zero.
  FArray<double, 4> sum(component(f, 1).bounds());
  for (int i = 1; i <= n; ++i) {
    const FView<const double, 4> fi = component(f, i);
    auto s = sum.begin();
    for (const double v : fi) *s++ += v;
  }
  return sum;
}

void minmax(std::span<const double> a, double& amin, double& amax) {
  amin = huge;
  amax = -huge;
  bool number = false;
  for (const double v : a) {
    if (!std::isnan(v)) number = true;
    fold_min(amin, v);
    fold_max(amax, v);
  }
  // An empty span keeps huge and -huge, while a span holding only NaN returns NaN.
  if (!a.empty() && !number) amin = amax = std::numeric_limits<double>::quiet_NaN();
}

namespace {

// ed: the weights' field, or none (a view without data).
double radial_bloc(FView<const double, 4> a, FView<const double, 4> ed, const geominfo& g, double& amin,
                   double& amax, double depthmin, double depthmax, const std::string& fn, const char* routine) {
  check_layout(a, scalar_layout(g), routine);
  if (ed.data() != nullptr) check_layout(ed, scalar_layout(g), routine);
  const int nz = g.nzpn;
  const std::string f4 = fn.substr(0, 4);
  const bool mlog = (f4 == "mlog");
  const bool rms = fn.starts_with("rms");
  const double depth = grid.domain_depth;

  // Weight of each local layer: the part of it inside the depth band, by
  // volume in the spherical shapes and by thickness otherwise.
  std::vector<double> w(nz, 0.0);
  for (int k = 0; k < nz; ++k) {
    // The layer bounds come from grid and not from g, so g must have the same local layers.
    const double zb = grid.zl(0, k), zt = grid.zl(0, k + 1);
    // Depths are turned into heights above the bottom. With depth 1 and a band from 0.1 to 0.3,
    // the heights are 0.7 to 0.9, and a layer from 0.625 to 0.75 gets the weight 0.05 / 0.125 =
    // 0.4 when weighted by thickness.
    const double lo = std::max(zb, depth - depthmax), hi = std::min(zt, depth - depthmin);
    if (hi <= lo) continue;
    if (control.spherical) {
      auto cube = [](double r) { return r * r * r; };
      const double rc = grid.r_cmb;
      w[k] = (cube(rc + hi) - cube(rc + lo)) / (cube(rc + zt) - cube(rc + zb));
    } else {
      w[k] = (hi - lo) / (zt - zb);
    }
  }

  double s[2] = {0, 0};
  amin = huge;
  amax = -huge;
  each_owned_cell(g, 0, nz - 1, [&](int ix, int iy, int iz, int ib) {
    const double v = a(ix, iy, iz, ib);
    // The extremes are taken before the band test, so they cover all layers and not just the band.
    fold_min(amin, v);
    fold_max(amax, v);
    // A layer outside the band adds nothing, also where ln a is undefined.
    if (w[iz] == 0) return;
    double wt = w[iz] * g.dvol(ix, iy, iz);
    // The square of ed scales both sums, so only its relative size matters.
    if (ed.data() != nullptr) {
      const double e = ed(ix, iy, iz, ib);
      wt *= e * e;
    }
    const double fv = mlog ? std::log(v) : rms ? v * v : v;
    s[0] += wt * fv;
    s[1] += wt;
  });
  grsum(s, 2, g);
  grlow(&amin, 1, g);
  grhigh(&amax, 1, g);
  // Dividing by the summed weights accounts for partly covered layers. A band that meets no layer
  // gives 0 / 0, a NaN.
  const double r = s[0] / s[1];
  return mlog ? std::exp(r) : rms ? std::sqrt(r) : r;
}

}  // namespace

double gfield_volmean_radial_bloc(FView<const double, 4> a, const geominfo& g, double& amin, double& amax,
                                  double depthmin, double depthmax, const std::string& fn) {
  // The empty view switches the extra weighting off.
  return radial_bloc(a, {}, g, amin, amax, depthmin, depthmax, fn, "gfield_volmean_radial_bloc");
}

double gfield_volmean_radial_bloc_eff(FView<const double, 4> a, FView<const double, 4> ed, const geominfo& g,
                                      double& amin, double& amax, double depthmin, double depthmax,
                                      const std::string& fn) {
  return radial_bloc(a, ed, g, amin, amax, depthmin, depthmax, fn, "gfield_volmean_radial_bloc_eff");
}

}  // namespace orv
