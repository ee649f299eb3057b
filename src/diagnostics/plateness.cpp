#include "diagnostics/plateness.hpp"

#include <cmath>
#include <string>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "state/control.hpp"

namespace orv {
namespace {

// Tournament tree over the list positions: every node holds the position of
// the largest rate below it, the lower position winning a tie. A position
// already placed by the selection carries a rate of -1 and never wins
// against a real (non-negative) rate.
class max_tree {
 public:
  explicit max_tree(const std::vector<double>& key) : key_(key) {
    while (leaves_ < static_cast<int>(key_.size())) leaves_ *= 2;
    node_.assign(2 * static_cast<std::size_t>(leaves_), -1);
    for (int i = 0; i < static_cast<int>(key_.size()); ++i) node_[leaves_ + i] = i;
    for (int k = leaves_ - 1; k >= 1; --k) node_[k] = better(node_[2 * k], node_[2 * k + 1]);
  }
  int best() const { return node_[1]; }
  void update(int pos) {
    for (int k = (leaves_ + pos) / 2; k >= 1; k /= 2) node_[k] = better(node_[2 * k], node_[2 * k + 1]);
  }

 private:
  int better(int a, int b) const {
    if (a < 0) return b;
    if (b < 0) return a;
    if (key_[b] > key_[a]) return b;
    if (key_[a] > key_[b]) return a;
    return a < b ? a : b;
  }
  const std::vector<double>& key_;
  int leaves_ = 1;
  std::vector<int> node_;
};

std::string list_text(const std::vector<surface_rate>& list) {
  std::string t;
  for (std::size_t i = 0; i < list.size(); ++i) t += free_line(static_cast<int>(i + 1), list[i].rate, list[i].area);
  return t;
}

}  // namespace

void select_by_rate(std::vector<surface_rate>& list) {
  const int n = static_cast<int>(list.size());
  if (n == 0) return;
  std::vector<double> key(list.size());
  for (int i = 0; i < n; ++i) key[i] = list[i].rate;
  max_tree tree(key);
  for (int ic = 0; ic < n; ++ic) {
    // The selection at ic looks at positions ic..n-1 only: every position
    // before ic has been retired from the tree.
    const int best = tree.best();
    // Only a strictly positive rate is taken; once none is left every
    // further exchange would be an entry with itself.
    if (best < 0 || !(key[best] > 0)) break;
    if (best != ic) {
      std::swap(list[ic], list[best]);
      key[best] = key[ic];
      tree.update(best);
    }
    key[ic] = -1;
    tree.update(ic);
  }
}

plateness_result plateness_of_list(std::vector<surface_rate>& list) {
  plateness_result r;
  double areatot = 0;
  for (const surface_rate& e : list) {
    r.deftot += e.rate * e.area;
    areatot += e.area;
  }
  ORV_CHECK(std::isfinite(r.deftot) && std::isfinite(areatot), "plateness",
            "deformation or area of the surface is not finite");
  select_by_rate(list);
  // A list without area has no fractions; it also has no deformation, so
  // it is reported like a surface at rest.
  if (!(areatot > 0)) return r;
  const int nctot = static_cast<int>(list.size());
  double areasum = 0;
  auto scan = [&](double level, int tag, double& fraction) {
    while (level * r.deftot > r.defsum) {
      r.ic += 1;
      if (r.ic > nctot) {
        r.failed_at = tag;
        return false;
      }
      r.defsum += list[r.ic - 1].rate * list[r.ic - 1].area;
      areasum += list[r.ic - 1].area;
    }
    fraction = areasum / areatot;
    return true;
  };
  if (scan(0.8, 80, r.f80)) scan(0.9, 90, r.f90);
  return r;
}

void plateness(FView<const double, 5> u, const geominfo& g, int nx, int ny, int nz, int nb, double& f80,
               double& f90) {
  check_layout(u, vp_layout(nx, ny, nz, nb), "plateness");
  if (control.cylindrical) ORV_FAIL(collective, "plateness: cylindrical not implemented");

  // This process's surface cells, block by block, rows outer.
  std::vector<surface_rate> mine;
  if (g.top) {
    const int iz = nz - 1;
    const double d1x = 1.0 / g.dx, d1y = 1.0 / g.dy;
    FArray<double, 2> exy(Range{0, nx}, Range{0, ny});
    for (int ib = 1; ib <= nb; ++ib) {
      auto vx = [&](int i, int j) { return u(i, j, iz, ib, 1); };
      auto vy = [&](int i, int j) { return u(i, j, iz, ib, 2); };
      exy.fill(0.0);
      if (!control.spherical) {
        for (int iy = 0; iy <= ny; ++iy)
          for (int ix = 0; ix <= nx; ++ix)
            exy(ix, iy) = (vy(ix, iy) - vy(ix - 1, iy)) * d1x + (vx(ix, iy) - vx(ix, iy - 1)) * d1y;
        for (int iy = 0; iy < ny; ++iy)
          for (int ix = 0; ix < nx; ++ix) {
            const double exx = (vx(ix + 1, iy) - vx(ix, iy)) * d1x;
            const double eyy = (vy(ix, iy + 1) - vy(ix, iy)) * d1y;
            const double s = 0.25 * (exy(ix, iy) + exy(ix + 1, iy) + exy(ix, iy + 1) + exy(ix + 1, iy + 1));
            mine.push_back({std::sqrt(0.5 * (exx * exx + eyy * eyy + 2 * s * s)), g.darea(ix, iy)});
          }
      } else {
        const double orad = 1.0 / g.rad(1, iz);
        for (int iy = 0; iy <= ny; ++iy)
          for (int ix = g.yy_ixmin(iy); ix <= g.yy_ixmax(iy) + 1; ++ix)
            exy(ix, iy) = orad * (d1x * g.sinth(0, ix) * (vy(ix, iy) / g.sinth(1, ix) - vy(ix - 1, iy) / g.sinth(1, ix - 1)) +
                                  d1y / g.sinth(0, ix) * (vx(ix, iy) - vx(ix, iy - 1)));
        for (int iy = 0; iy < ny; ++iy)
          for (int ix = g.yy_ixmin(iy); ix <= g.yy_ixmax(iy); ++ix) {
            if (!(g.darea(ix, iy) > 0)) continue;
            const double exx = (vx(ix + 1, iy) - vx(ix, iy)) * d1x * orad;
            const double eyy = (d1y / g.sinth(1, ix) * (vy(ix, iy + 1) - vy(ix, iy)) +
                                g.coth(1, ix) * 0.5 * (vx(ix + 1, iy) + vx(ix, iy))) *
                               orad;
            const double s = 0.25 * (exy(ix, iy) + exy(ix + 1, iy) + exy(ix, iy + 1) + exy(ix + 1, iy + 1));
            mine.push_back({std::sqrt(0.5 * (exx * exx + eyy * eyy + 2 * s * s)), g.darea(ix, iy)});
          }
      }
    }
  }

  // Every process ends with the whole list: one slot per column of
  // processes, in the order of the linear process index, each as long as
  // the longest; shorter slots end in entries of rate 0 and area 0.
  int nc = static_cast<int>(mine.size());
  std::vector<surface_rate> list;
  if (g.nnodes > 1) {
    gihigh(&nc, 1, g);
    const long long nctot = static_cast<long long>(g.nnx) * g.nny * g.nnb * nc;
    ORV_CHECK(2 * nctot <= 0x7fffffffLL, "surface list of " + std::to_string(nctot) + " cells too long");
    std::vector<double> buf(2 * static_cast<std::size_t>(nctot), 0.0);
    if (g.top) {
      const std::size_t ip = static_cast<std::size_t>(nc) * (g.nnx * (g.myyc + g.nny * g.mybc) + g.myxc);
      for (std::size_t i = 0; i < mine.size(); ++i) {
        buf[2 * (ip + i)] = mine[i].rate;
        buf[2 * (ip + i) + 1] = mine[i].area;
      }
    }
    grsum(buf.data(), static_cast<int>(2 * nctot), g);
    list.resize(static_cast<std::size_t>(nctot));
    for (std::size_t i = 0; i < list.size(); ++i) list[i] = {buf[2 * i], buf[2 * i + 1]};
  } else {
    list = std::move(mine);
  }

  const plateness_result r = plateness_of_list(list);
  if (r.failed_at == 80) {
    // Every process holds the same list and meets this alike.
    const double last = list.empty() ? 0.0 : list.back().rate;
    console::line(console::each_always, "ERROR in plateness 0.8: ic>nc", r.ic, static_cast<int>(list.size()), r.defsum,
                  r.deftot, last);
    console::flush(console::each_always);
    gsync();
    console::text(console::always, list_text(list));
    console::flush(console::always);
    gsync();
    ORV_FAIL_PRINTED(local);
  }
  if (r.failed_at == 90) ORV_FAIL(collective, "ERROR in plateness 0.9: ic>nc");
  f80 = r.f80;
  f90 = r.f90;
}

}  // namespace orv
