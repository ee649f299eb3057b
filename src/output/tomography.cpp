/*
 * Fills a field of the run from a tabulated earth model. darsel_file_read loads the table once per
 * call through read_tomography_model, turns each cell centre into degrees and kilometres, and asks
 * darsel_interpolate for the value there. The result is scaled to the run's units, and the ghost
 * layers are refreshed last, once the interior is complete. The reader checks the header against
 * the file's length before the values are used, because the interpolation computes its indices
 * from that header without a bounds check of its own.
 */
#include "output/tomography.hpp"

#include <cmath>
#include <fstream>
#include <numbers>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "conditions/sidesbcs.hpp"
#include "parallel/yinyang_tables.hpp"
#include "state/comppars.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/refstat.hpp"

namespace orv {
namespace {

std::string line_text(const std::string& l) {
  std::string s = l;
  while (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

// Grid points of one axis from its first value, spacing and last value.
bool axis_count(double first, double step, double last, int& n) {
  // The count includes both ends: 0 to 2890 in steps of 10 gives q = 289 and 290 points. A zero
  // step makes q infinite or NaN and is refused, as is a step pointing away from the last value;
  // the upper limit keeps the cast to int in range.
  const double q = (last - first) / step;
  if (!std::isfinite(q) || q < 0 || q > 1e7) return false;
  n = static_cast<int>(q) + 1;
  return true;
}

}  // namespace

tomography_model read_tomography_model(const std::string& name) {
  tomography_model m;
  m.name = name;
  // Opening at the end makes tellg return the file's length; the seek to 0 must come before the
  // header is read.
  std::ifstream in(name, std::ios::binary | std::ios::ate);
  if (!in) ORV_FAIL(local, "ERROR: cannot open the tomography model " + name);
  const std::streamoff bytes = in.tellg();
  in.seekg(0);
  if (bytes < 80) ORV_FAIL(local, "ERROR: tomography model " + name + " is too short for its header");
  in.read(reinterpret_cast<char*>(m.head), 80);
  const bool ok = axis_count(m.head[0], m.head[1], m.head[2], m.nde) &&
                  axis_count(m.head[3], m.head[4], m.head[5], m.nla) &&
                  axis_count(m.head[6], m.head[7], m.head[8], m.nlo) && std::isfinite(m.head[9]) &&
                  m.head[9] >= 1 && m.head[9] < 1000;
  if (!ok) ORV_FAIL(local, "ERROR: tomography model " + name + " has a malformed header");
  m.nprop = static_cast<int>(m.head[9]);
  // The leading 8.0 makes the whole product a double, so large counts cannot overflow int before
  // the comparison. Bytes beyond the announced size are accepted and ignored.
  const double need = 80.0 + 8.0 * m.nde * static_cast<double>(m.nla) * m.nlo * m.nprop;
  if (need > static_cast<double>(bytes))
    ORV_FAIL(local, "ERROR: tomography model " + name + " holds " + std::to_string(bytes) +
                " bytes but its header announces " + std::to_string(static_cast<long long>(need)));
  m.values.resize(static_cast<std::size_t>((need - 80) / 8));
  in.read(reinterpret_cast<char*>(m.values.data()), static_cast<std::streamsize>(m.values.size() * 8));
  if (!in) ORV_FAIL(local, "ERROR: reading the tomography model " + name);
  return m;
}

double darsel_interpolate(const tomography_model& m, double gla, double glo, double gde, int propo) {
  const double* h = m.head;
  if (propo > m.nprop || propo < 1) ORV_FAIL(local, "ERROR: physical properties asked not stored in the model");
  // Both ends of each range are allowed. The checks come before the index computation, which would
  // otherwise reach outside the table.
  if (gde < h[0] || gde > h[2]) ORV_FAIL(local, line_text(free_line("ERROR: model not defined at this depth  ", gde)));
  if (gla < h[3] || gla > h[5]) ORV_FAIL(local, line_text(free_line("ERROR: model not defined at this latitude  ", gla)));
  if (glo < h[6] || glo > h[8]) ORV_FAIL(local, line_text(free_line("ERROR: model not defined at this longitude ", glo)));
  // Positions are fractional and count from 1. With first depth 0 and spacing 10, a depth of 25
  // gives de = 3.5, hence d0 = 3 and wd = 0.5: the planes at 20 and 30 weigh the same.
  const double de = (gde - h[0]) / h[1] + 1, la = (gla - h[3]) / h[4] + 1, lo = (glo - h[6]) / h[7] + 1;
  // Lower corner indices; an upper corner past the last grid plane carries
  // weight 0 and stands on the last plane.
  const int d0 = static_cast<int>(de), a0 = static_cast<int>(la), o0 = static_cast<int>(lo);
  const int d1 = std::min(d0 + 1, m.nde), a1 = std::min(a0 + 1, m.nla), o1 = std::min(o0 + 1, m.nlo);
  const double wd = std::fabs(d0 - de), wa = std::fabs(a0 - la), wo = std::fabs(o0 - lo);
  auto v = [&](int d, int a, int o) {
    // Depth varies fastest, then latitude, longitude and property. With nde = 2, depth 2 and
    // latitude 3 of the first longitude and property are at index 1 + 2*2 = 5. Starting each
    // product from size_t keeps large tables from overflowing int.
    const std::size_t k = static_cast<std::size_t>(d - 1) + static_cast<std::size_t>(a - 1) * m.nde +
                          static_cast<std::size_t>(o - 1) * m.nde * m.nla +
                          static_cast<std::size_t>(propo - 1) * m.nde * m.nla * m.nlo;
    return m.values[k];
  };
  // Each corner is weighted by the product of its three axis weights; the eight products sum to 1,
  // so a constant table is reproduced.
  return v(d0, a0, o0) * (1 - wd) * (1 - wa) * (1 - wo) + v(d1, a0, o0) * wd * (1 - wa) * (1 - wo) +
         v(d0, a1, o0) * (1 - wd) * wa * (1 - wo) + v(d1, a1, o0) * wd * wa * (1 - wo) +
         v(d0, a0, o1) * (1 - wd) * (1 - wa) * wo + v(d1, a0, o1) * wd * (1 - wa) * wo +
         v(d0, a1, o1) * (1 - wd) * wa * wo + v(d1, a1, o1) * wd * wa * wo;
}

void darsel_file_read(const FView<double, 4>& field, int mode, const WallValues& w) {
  const geominfo& g = grid.gl;
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  const char* what = mode == 1   ? "density"
                     : mode == 2 ? "temperature"
                     : mode == 5 ? "composition"
                     : mode == 6 ? "viscosity"
                                 : nullptr;
  if (what) console::line(console::always, std::string(" Reading ") + what + " from Darsel Holvint's file");
  if (mode != 1 && mode != 2 && mode != 5 && mode != 6) ORV_FAIL(collective, "ERROR: Darsel_file_read, invalid dens1_T2...");
  // Each process that calls this reads the file for itself, so the file must be reachable from all
  // of them.
  const tomography_model m = read_tomography_model();
  // Clears the ghost cells too; the loops below set interior cells only.
  field.fill(0.0);
  constexpr double pi = std::numbers::pi;
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = 0; iz < nz; ++iz) {
      // Depth is measured down from the top of the domain, while z grows upwards; the factor 0.001
      // brings it to the model's kilometres.
      const double dkm = (grid.domain_depth - g.z(1, iz)) * grid.d_dimensional * 0.001;
      for (int ix = 0; ix < nx; ++ix)
        for (int iy = 0; iy < ny; ++iy) {
          // The offsets ix0 and iy0 turn local indices into global ones, and 0.5 selects the cell
          // centre.
          double th = (ix + g.ix0 + 0.5) * g.dx + grid.theta0;
          double ph = (iy + g.iy0 + 0.5) * g.dy + grid.phi0;
          // Blocks other than the global first have angles in their own frame; yintoyang converts
          // them so that one table serves both. The results go through t1 and p1 because both
          // inputs are needed together.
          if (ib + g.ib0 != 1) {
            double t1, p1;
            yintoyang(th, ph, t1, p1);
            th = t1;
            ph = p1;
          }
          // The latitude coordinate grows with theta: theta of 30 degrees gives -60 and 90 degrees
          // gives 0.
          const double gla = th * 180 / pi - 90;
          double glo = ph * 180 / pi;
          // Negative angles move to the 0 to 360 range, so -30 degrees looks up 330.
          if (ph < 0) glo += 360;
          const double value = darsel_interpolate(m, gla, glo, dkm, mode);
          double& cell = field(ix, iy, iz, ib);
          // A table density of 3.3 with a dens_dimensional of 3300 gives 1. Temperature is divided
          // by its scale alone, and composition and viscosity are stored unchanged.
          if (mode == 1)
            cell = 1000 * value / refstat.dens_dimensional;
          else if (mode == 2)
            cell = value / refstat.deltat_dimensional;
          else
            cell = value;
        }
    }
  // Ghost cells copy neighbouring interior values, so this must follow the loops. Temperature
  // needs the wall values w, composition its own outer value.
  if (mode == 2)
    t_sidesbcs(field, g, w);
  else if (mode == 5)
    scalar_sidesbcs(field, g, comppars.outc_val);
  else
    scalar_sidesbcs(field, g, -1.0);
}

}  // namespace orv
