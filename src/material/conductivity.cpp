/*
 * Evaluates conductivity at faces, not at cell centres: each evaluated face takes the mean state
 * of its cell and the low neighbour. calc_tcond clears the output, then evaluates faces through
 * one FaceEval, which also collects the extremes of the magma term. On a Yin-Yang grid faces
 * outside the owned range are copied from the nearest evaluated one, so evaluation has to come
 * before copying within each row. The magma term stays in its own components until the last loop
 * adds it.
 */
#include "material/conductivity.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/console_lines.hpp"
#include "base/format.hpp"
#include "material/field_point.hpp"
#include "material/property_lookups.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/meltstuff.hpp"

namespace orv {
namespace {

struct Cell {
  int x, y, z;
};

// Conductivity state of the face between cells a and b (the same column
// level iz for the lookup), and its magma term.
struct FaceEval {
  const FView<const double, 4>& t;
  const FView<const double, 5>& c;
  const FView<const double, 5>& f;
  int nz;
  bool magma;
  // Starts at the largest double so that the first magma term evaluated replaces it.
  double mag_min = std::numeric_limits<double>::max();
  double mag_max = 0;
  PointFractions pf;

  // Returns the conductivity and stores the magma term in `mag`.
  double eval(int d, Cell a, Cell b, int ib, double& mag) {
    const double tc = 0.5 * (t(a.x, a.y, a.z, ib) + t(b.x, b.y, b.z, ib));
    double tp, tm;
    const int iz = b.z;
    // A z face lies half a level below iz, so its upper and lower temperatures are means too. For
    // iz = 5, tc stands at 4.5, tp averages levels 5 and 6, and tm averages 3 and 4. The clamps
    // keep the levels within -1 to nz.
    if (d == 3) {
      const int izp = std::min(iz + 1, nz), izm = std::max(iz - 1, -1), izmm = std::max(iz - 2, -1);
      tp = 0.5 * (t(b.x, b.y, iz, ib) + t(b.x, b.y, izp, ib));
      tm = 0.5 * (t(b.x, b.y, izmm, ib) + t(b.x, b.y, izm, ib));
    } else {
      const int izp = std::min(iz + 1, nz), izm = std::max(iz - 1, -1);
      tp = 0.5 * (t(a.x, a.y, izp, ib) + t(b.x, b.y, izp, ib));
      tm = 0.5 * (t(a.x, a.y, izm, ib) + t(b.x, b.y, izm, ib));
    }
    // Must run before the lookup and the melt sum below, which both read pf.
    pf.load_mean(c, f, a.x, a.y, a.z, b.x, b.y, b.z, ib);
    const double k = ftcond(iz, 1, tc, tp, tm, pf.c(), pf.f());
    if (magma) {
      double m = 0;
      for (int i = 1; i <= meltstuff.nmeltfieldsrock; ++i) m += pf.fbuf[i - 1];
      mag = tcond_magma(m);
      if (mag < mag_min) mag_min = mag;
      if (mag > mag_max) mag_max = mag;
    }
    return k;
  }
};

// At index -1 the clamp makes a cell its own neighbour, so the face mean becomes that cell's own
// state.
Cell low_neighbour(int d, int ix, int iy, int iz) {
  if (d == 1) return {std::max(ix - 1, -1), iy, iz};
  if (d == 2) return {ix, std::max(iy - 1, -1), iz};
  return {ix, iy, std::max(iz - 1, -1)};
}

}  // namespace

// The tanh sweeps the exponent from 0 to log(magma_tcond_max). With a maximum of 100 the result
// runs from 0 through 9 at f = 0.35 to 99.
double tcond_magma(double f) {
  return std::exp((std::tanh((f - 0.35) / 0.05) + 1) * std::log(meltstuff.magma_tcond_max) / 2) - 1;
}

void calc_tcond(const FView<const double, 4>& t, const FView<const double, 5>& c, const FView<const double, 5>& f, int nx, int ny,
                int nz, int nb, const FView<double, 5>& tcond) {
  const bool magma = meltstuff.magma_effective_tcond;
  const int ncomp = magma ? 6 : 3;
  // Yin-Yang rows without an evaluated face are skipped below and keep this zero.
  for (int d = 1; d <= ncomp; ++d)
    for (int ib = 1; ib <= nb; ++ib)
      for (int iz = -1; iz <= nz; ++iz)
        for (int iy = -1; iy <= ny; ++iy)
          for (int ix = -1; ix <= nx; ++ix) tcond(ix, iy, iz, ib, d) = 0;
  FaceEval fe{t, c, f, nz, magma, std::numeric_limits<double>::max(), 0.0, PointFractions()};
  const geominfo& g = grid.gl;
  auto face = [&](int d, int ix, int iy, int iz, int ib) {
    double mag = 0;
    tcond(ix, iy, iz, ib, d) = fe.eval(d, low_neighbour(d, ix, iy, iz), Cell{ix, iy, iz}, ib, mag);
    if (magma) tcond(ix, iy, iz, ib, d + 3) = mag;
  };
  auto copy_face = [&](int d, int ix, int iy, int iz, int ib, int fx, int fy) {
    tcond(ix, iy, iz, ib, d) = tcond(fx, fy, iz, ib, d);
    if (magma) tcond(ix, iy, iz, ib, d + 3) = tcond(fx, fy, iz, ib, d + 3);
  };
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = -1; iz <= nz; ++iz) {
      if (!control.yinyang) {
        for (int iy = -1; iy <= ny; ++iy)
          for (int ix = -1; ix <= nx; ++ix)
            for (int d = 1; d <= 3; ++d) face(d, ix, iy, iz, ib);
        continue;
      }
      // Yin-Yang: only faces between owned cells, copied outwards at the row ends.
      for (int iy = -1; iy <= ny; ++iy) {
        const int lo = g.yy_ixmin(iy), hi = g.yy_ixmax(iy);
        if (hi < lo) continue;
        // Starts at lo + 1 because the face at lo would need cell lo - 1, outside the owned range.
        // For lo = 3 and hi = 6, faces 4 to 6 are evaluated, -1 to 3 copy face 4, and those from 7
        // on copy face 6.
        for (int ix = lo + 1; ix <= hi; ++ix) face(1, ix, iy, iz, ib);
        // A row with a single owned cell has no face between owned cells, so there is nothing to
        // copy from.
        if (hi >= lo + 1) {
          for (int ix = -1; ix <= lo; ++ix) copy_face(1, ix, iy, iz, ib, lo + 1, iy);
          for (int ix = hi + 1; ix <= nx; ++ix) copy_face(1, ix, iy, iz, ib, hi, iy);
        }
      }
      for (int ix = -1; ix <= nx; ++ix) {
        const int lo = g.yy_iymin(ix), hi = g.yy_iymax(ix);
        if (hi < lo) continue;
        for (int iy = lo + 1; iy <= hi; ++iy) face(2, ix, iy, iz, ib);
        if (hi >= lo + 1) {
          for (int iy = -1; iy <= lo; ++iy) copy_face(2, ix, iy, iz, ib, ix, lo + 1);
          for (int iy = hi + 1; iy <= ny; ++iy) copy_face(2, ix, iy, iz, ib, ix, hi);
        }
      }
      for (int iy = -1; iy <= ny; ++iy) {
        const int lo = g.yy_ixmin(iy), hi = g.yy_ixmax(iy);
        if (hi < lo) continue;
        // Both cells of a z face share one column, so lo itself can be evaluated here.
        for (int ix = lo; ix <= hi; ++ix) face(3, ix, iy, iz, ib);
        for (int ix = -1; ix < lo; ++ix) copy_face(3, ix, iy, iz, ib, lo, iy);
        for (int ix = hi + 1; ix <= nx; ++ix) copy_face(3, ix, iy, iz, ib, hi, iy);
      }
    }
  if (magma) {
    for (int d = 1; d <= 3; ++d)
      for (int ib = 1; ib <= nb; ++ib)
        for (int iz = -1; iz <= nz; ++iz)
          for (int iy = -1; iy <= ny; ++iy)
            for (int ix = -1; ix <= nx; ++ix) tcond(ix, iy, iz, ib, d) += tcond(ix, iy, iz, ib, d + 3);
    console::form("(a,es10.2,a,es10.2)", "   Eff. thermal cond.: min = ", fe.mag_min, ", max = ", fe.mag_max);
  }
}

}  // namespace orv
