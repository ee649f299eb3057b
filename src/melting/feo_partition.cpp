#include "melting/feo_partition.hpp"

#include <algorithm>
#include <cmath>

#include "base/fatal.hpp"
#include "parallel/utilities.hpp"
#include "state/comppars.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/meltstuff.hpp"
#include "state/tracerstuff.hpp"
#include "tracers/tracer_cells.hpp"

namespace orv {
namespace {

// MgO and FeO of one phase.
struct MgFe {
  double mgo = 0, feo = 0;
  double sum() const { return mgo + feo; }
};

// Exchange between a phase s and a phase m (the melt side): returns the new
// m and puts the new s into s; the totals of MgO + FeO of each phase and the
// FeO of both together stay.
MgFe exchange(double d, MgFe& s, const MgFe& m) {
  const double p = s.sum(), q = m.sum(), u = s.feo + m.feo;
  const double r = feo_melt_share(d, p, q, u);
  s = {p - (u - r), u - r};
  return {q - r, r};
}

// A negative MgO share below -1e-6 stops the run; a smaller one becomes 0.
void non_negative(double& mgo, const char* message) {
  if (mgo < -1e-6) ORV_FAIL(local, message);
  if (mgo < 0) mgo = 0;
}

// SiO2 fraction of the four oxide entries from index first on (fields k..k+3).
double sio2_fraction(double sio2, double mgo, double feo, double xo) {
  const double s = sio2 + mgo + feo + xo;
  return s > 0 ? sio2 / s : 0.0;
}

}  // namespace

double feo_melt_share(double d, double p, double q, double u) {
  const double a = 1 - d, b = (d - 1) * u - q - d * p, k = u * q;
  const double hi = std::min(u, q);
  // The polynomial is u q >= 0 at 0 and -d p u or d q (u - p - q), both
  // <= 0, at hi: one root lies in [0, hi]. Stable roots of the quadratic.
  const double disc = std::max(b * b - 4 * a * k, 0.0);
  const double w = -0.5 * (b + (b < 0 ? -1 : 1) * std::sqrt(disc));
  double best = 0;
  bool found = false;
  auto consider = [&](double r) {
    if (!std::isfinite(r)) return;
    const double slack = 1e-12 * std::max(1.0, hi);
    if (r < -slack || r > hi + slack) return;
    if (!found) best = std::clamp(r, 0.0, hi);
    found = true;
  };
  if (w != 0) consider(k / w);
  if (a != 0) consider(w / a);
  return found ? best : 0.0;
}

void partition_feo(const FView<double, 5>& f, const FView<const double, 5>& df, const FView<double, 5>& c, int nx, int ny,
                   int nz, int nb, TracerStore& ts) {
  (void)nx;
  const tracerstuff_t& tr = tracerstuff;
  const meltstuff_t& m = meltstuff;
  const comppars_t& cp = comppars;
  const double d = tr.dpartition_feo;
  if (!tr.oxides_compositions || !control.melting || d == 1 || nb <= 0) return;
  const geominfo& gl = grid.gl;
  const double si_lo = tr.oxides_harz(1) - 1e-6, si_hi = tr.oxides_basalt(1) + 1e-6;

  // The SiO2 fractions of melt and solid after a fractional step stay
  // between the end members; msg holds the four messages in order.
  auto test_sio2 = [&](int ix, int iy, int iz, int ib, const char* const (&msg)[4]) {
    const double fm = sio2_fraction(f(ix, iy, iz, ib, m.m_sio2), f(ix, iy, iz, ib, m.m_mgo), f(ix, iy, iz, ib, m.m_feo),
                                    f(ix, iy, iz, ib, m.m_xo));
    const double fs = sio2_fraction(c(ix, iy, iz, ib, cp.c_sio2), c(ix, iy, iz, ib, cp.c_mgo),
                                    c(ix, iy, iz, ib, cp.c_feo), c(ix, iy, iz, ib, cp.c_xo));
    if (fm < si_lo) ORV_FAIL(local, msg[0]);
    if (fm > si_hi) ORV_FAIL(local, msg[1]);
    if (fs < si_lo) ORV_FAIL(local, msg[2]);
    if (fs > si_hi) ORV_FAIL(local, msg[3]);
  };
  static const char* const melt_msg[4] = {"ERROR in melt_freeze3..: melt fSiO2<harz after melting",
                                          "ERROR in melt_freeze4..: melt fSiO2>basalt after melting",
                                          "ERROR in melt_freeze5..: solid fSiO2<harz after melting",
                                          "ERROR in melt_freeze6..: solid fSiO2>basalt after melting"};
  static const char* const freeze_msg[4] = {"ERROR in melt_freeze..: melt fSiO2<harz after melting",
                                            "ERROR in melt_freeze..: melt fSiO2>basalt after melting",
                                            "ERROR in melt_freeze..: solid fSiO2<harz after melting",
                                            "ERROR in melt_freeze..: solid fSiO2>basalt after melting"};

  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = 0; iz < nz; ++iz)
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = gl.yy_ixmin(iy); ix <= gl.yy_ixmax(iy); ++ix) {
          double& s_mgo = c(ix, iy, iz, ib, cp.c_mgo);
          double& s_feo = c(ix, iy, iz, ib, cp.c_feo);
          double& m_mgo = f(ix, iy, iz, ib, m.m_mgo);
          double& m_feo = f(ix, iy, iz, ib, m.m_feo);
          MgFe solid{s_mgo, s_feo};
          if (!m.fractional_xtallisation_n_melting) {
            const MgFe melt{m_mgo, m_feo};
            if (!(solid.sum() > 0 && melt.sum() > 0)) continue;
            MgFe nm = exchange(d, solid, melt);
            non_negative(nm.mgo, "ERROR in partition_FeO 2: f(MgO)<0");
            s_mgo = solid.mgo;
            s_feo = solid.feo;
            m_mgo = nm.mgo;
            m_feo = nm.feo;
            continue;
          }
          double rock = 0;
          for (int k = 1; k <= m.nmeltfieldsrock; ++k) rock += df(ix, iy, iz, ib, k);
          const MgFe inc{df(ix, iy, iz, ib, m.m_mgo), df(ix, iy, iz, ib, m.m_feo)};
          if (rock > 0) {
            // The step's melt increment exchanges with the solid it left.
            if (!(solid.sum() > 0 && inc.sum() > 0)) continue;
            const MgFe ni = exchange(d, solid, inc);
            if (ni.mgo < 0) ORV_FAIL(local, "ERROR in partition_FeO: df(MgO)<0");
            m_mgo += ni.mgo - inc.mgo;
            m_feo += ni.feo - inc.feo;
            s_mgo = solid.mgo;
            s_feo = solid.feo;
            test_sio2(ix, iy, iz, ib, melt_msg);
          } else if (rock < 0) {
            // The frozen increment exchanges with the melt that remains and
            // goes to the solid in its new composition.
            MgFe frozen{-std::min(inc.mgo, 0.0), -std::min(inc.feo, 0.0)};
            const MgFe old = frozen, melt{m_mgo, m_feo};
            if (!(frozen.sum() > 0 && melt.sum() > 0)) continue;
            MgFe nm = exchange(d, frozen, melt);
            non_negative(nm.mgo, "ERROR in partition_FeO1: f(MgO)<0");
            m_mgo = nm.mgo;
            m_feo = nm.feo;
            s_mgo += frozen.mgo - old.mgo;
            s_feo += frozen.feo - old.feo;
            test_sio2(ix, iy, iz, ib, freeze_msg);
          }
        }

  // Each tracer's MgO + FeO re-split in the ratio of its phase in its cell.
  for (int ib = 1; ib <= nb; ++ib)
    for (int j = 1; j <= ts.ntrl(ib); ++j) {
      double* r = ts.record(j, ib);
      const int ix = floor_cell(r[0], grid.dx) - gl.ix0, iy = floor_cell(r[1], grid.dy) - gl.iy0;
      const int iz = std::min(justbelow(r[2], nz + 1, &grid.zl(0, 0), 2), nz - 1);
      if (ix < 0 || ix >= nx || iy < 0 || iy >= ny) continue;
      const MgFe solid{c(ix, iy, iz, ib, cp.c_mgo), c(ix, iy, iz, ib, cp.c_feo)};
      const MgFe melt{f(ix, iy, iz, ib, m.m_mgo), f(ix, iy, iz, ib, m.m_feo)};
      if (!(solid.sum() > 0 && melt.sum() > 0)) continue;
      const double type = r[tr.typepos - 1];
      const bool in_solid = (type >= 0 && type <= 1) || type == 7 || type == 8;
      const bool in_melt = (type >= 2 && type <= 3) || (type >= 4 && type <= 5) || (type >= 9 && type <= 10);
      if (!in_solid && !in_melt) continue;
      const MgFe& phase = in_solid ? solid : melt;
      double& t_mgo = r[tr.mgopos - 1];
      double& t_feo = r[tr.feopos - 1];
      const double total = t_mgo + t_feo;
      t_feo = total * phase.feo / phase.sum();
      t_mgo = total - t_feo;
    }
}

}  // namespace orv
