#include "conditions/temperature_bcs.hpp"

#include <cmath>
#include <string>

#include "base/fatal.hpp"
#include "base/format.hpp"
#include "conditions/wall_rules_common.hpp"
#include "conditions/wall_values.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "parallel/utilities.hpp"
#include "state/bcs.hpp"
#include "state/contstuff.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/init.hpp"
#include "state/refstat.hpp"

namespace orv {
namespace {

using wall::letter;
using wall::one_of;

using TView = FView<double, 4>;

// Ghost of an inflow side wall: zero gradient for code -1, the
// cooled-lithosphere profile at the ghost's height for code -2, else the
// outside temperature itself.
double inflow_value(double inner, int iz, const geominfo& g) {
  const double v = bcs.outt_val;
  if (v == -1.0) return inner;
  if (v == -2.0) return a_outside(0.0, 0.0, grid.zg(1, iz + g.iz0));
  return v;
}

// One side wall normal to x (dir 0) or y (dir 1), on the process that holds
// it: the ghost plane `ghost`, whole, from the interior plane `inner` next to
// it. An inflow wall takes inflow_value; any other wall a zero gradient,
// except on the Yin-Yang grid, where the other block fills its ghosts.
struct Side {
  bool held;
  int ghost, inner;
  bool inflow;
};

void side_wall(const TView& t, const geominfo& g, int dir, const Side& s, int nalong, int nz, int nb) {
  if (!s.held || (!s.inflow && control.yinyang)) return;
  auto at = [&](int across, int along, int iz, int ib) -> double& {
    return dir == 0 ? t(across, along, iz, ib) : t(along, across, iz, ib);
  };
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = -1; iz <= nz; ++iz)
      for (int i = -1; i <= nalong; ++i) {
        const double inner = at(s.inner, i, iz, ib);
        at(s.ghost, i, iz, ib) = s.inflow ? inflow_value(inner, iz, g) : inner;
      }
}

void x_walls(const TView& t, const geominfo& g, int nx, int ny, int nz, int nb) {
  if (bcs.x_periodic) return;
  side_wall(t, g, 0, {g.xmside, -1, 0, one_of(letter(bcs.x_bc, 0), "psl")}, ny, nz, nb);
  side_wall(t, g, 0, {g.xpside, nx, nx - 1, one_of(letter(bcs.x_bc, 1), "ps")}, ny, nz, nb);
}

void y_walls(const TView& t, const geominfo& g, int nx, int ny, int nz, int nb) {
  if (bcs.y_periodic) return;
  side_wall(t, g, 1, {g.ymside, -1, 0, letter(bcs.y_bc, 0) == 'p'}, nx, nz, nb);
  side_wall(t, g, 1, {g.ypside, ny, ny - 1, letter(bcs.y_bc, 1) == 'p'}, nx, nz, nb);
}

// Sine of the colatitude of column ix, measured in the first Yin-Yang
// block's frame for the columns of the second block.
double mercury_sin_colat(const geominfo& g, int ix, int iy, int ib) {
  if (control.yinyang && g.ib0 + ib == 2) {
    const double theta = (ix + g.ix0 + 0.5) * g.dx + grid.theta0;
    const double phi = (iy + g.iy0 + 0.5) * g.dy + grid.phi0;
    return std::sin(std::acos(std::sin(theta) * std::sin(phi)));
  }
  return g.sinth(1, ix);
}

void top_wall(const TView& t, const geominfo& g, const WallValues& walls, int nx, int ny, int nz, int nb) {
  const std::string& mode = bcs.topt_mode;
  enum class Kind { mercury, locked, iso, radiative, permeable, zero_flux } kind;
  if (mode.starts_with("Mercury"))
    kind = Kind::mercury;
  else if (mode.starts_with("TidallyLocked"))
    kind = Kind::locked;
  else if (mode.starts_with("iso"))
    kind = Kind::iso;
  else if (mode.starts_with("radiative"))
    kind = Kind::radiative;
  else if (mode.starts_with("permeable"))
    kind = Kind::permeable;
  else
    kind = Kind::zero_flux;

  // The top temperature in force, from the run's wall values.
  const double topt = kind == Kind::zero_flux || kind == Kind::iso ? walls.topt_val : 0.0;
  if (kind == Kind::zero_flux && topt != 0.0)
    ORV_FAIL(local, "ERROR in top heat flux boundary condition for T: must be 0");
  // The latitude law needs the colatitude of every column.
  if (kind == Kind::mercury && !g.sinth.allocated())
    ORV_FAIL(local, "ERROR: topT_mode Mercury needs a spherical grid");

  // The surface maps change while the run goes on: the run's wall values.
  const FArray<double, 3>* tsurf = nullptr;
  const FArray<double, 3>* tsurfm = nullptr;
  if (kind == Kind::locked || kind == Kind::radiative) {
    tsurf = &walls.tsurf;
    tsurfm = &walls.tsurfm;
  }

  for (int ib = 1; ib <= nb; ++ib)
    for (int iy = -1; iy <= ny; ++iy)
      for (int ix = -1; ix <= nx; ++ix) {
        const double inner = t(ix, iy, nz - 1, ib);
        double& ghost = t(ix, iy, nz, ib);
        switch (kind) {
          case Kind::mercury: {
            const double ts =
                (150.0 + 225.0 * std::sqrt(std::fabs(mercury_sin_colat(g, ix, iy, ib)))) / refstat.deltat_dimensional;
            ghost = 2.0 * ts - inner;
            break;
          }
          case Kind::locked:
            ghost = 2.0 * (*tsurf)(ix, iy, ib) - inner;
            break;
          case Kind::iso:
            ghost = 2.0 * topt - inner;
            break;
          case Kind::radiative:
            ghost = 2.0 * (*tsurfm)(ix, iy, ib) - inner;
            break;
          case Kind::permeable:
            ghost = bcs.outt_val;
            break;
          case Kind::zero_flux:
            ghost = inner;
            break;
        }
      }
}

// Continental rafts on the top: the top temperature under each raft's
// square of columns follows a Biot-type condition between the top
// temperature (large cont_biot) and no flux (small cont_biot). The rafts
// as they stand come from the wall values passed in.
void raft_tops(const TView& t, const geominfo& g, const WallValues& walls, int nx, int ny, int nz, int nb) {
  if (nb > 1) ORV_FAIL(local, "ERROR: cont_rafts tbcs not implemented for nb>1");
  const RaftState& rafts = walls.rafts;
  const double h = g.dz(1, nz - 1);  // top cell centre to the top wall
  const double a = 1.0 / (h * (contstuff.cont_biot + 1e-15));
  const double topt = walls.topt_val;
  const int nxl = nx * g.nnx, nyl = ny * g.nny;  // global cell counts of the level
  for (int i = 1; i <= rafts.ncont; ++i) {
    const double cx = rafts.cont_xy(1, i), cy = rafts.cont_xy(2, i), r = rafts.cont_radius(i);
    const int ixl = wall::nint((cx - r) / g.dx), ixh = wall::nint((cx + r) / g.dx);
    const int iyl = wall::nint((cy - r) / g.dy), iyh = wall::nint((cy + r) / g.dy);
    for (int iyg = iyl; iyg <= iyh; ++iyg)
      wall::for_local_images(iyg, g.iy0, ny, nyl, bcs.y_periodic, false, [&](int iy) {
        for (int ixg = ixl; ixg <= ixh; ++ixg)
          wall::for_local_images(ixg, g.ix0, nx, nxl, bcs.x_periodic, false, [&](int ix) {
            t(ix, iy, nz, 1) = (2.0 * topt - (1.0 - a) * t(ix, iy, nz - 1, 1)) / (1.0 + a);
          });
      });
  }
}

void bottom_wall(const TView& t, const geominfo& g, const WallValues& walls, int nx, int ny, int nz, int nb) {
  const std::string& mode = bcs.bott_mode;
  if (mode.starts_with("iso0flux")) {
    // Hold the wall at the current area mean of the lowest cell level: no
    // net flux, free local distribution. Every process takes part in the sum.
    double s = 0.0;
    if (g.bot)
      for (int ib = 1; ib <= nb; ++ib)
        for (int iy = 0; iy < ny; ++iy)
          for (int ix = 0; ix < nx; ++ix) s += t(ix, iy, 0, ib) * g.darea(ix, iy);
    grsum(&s, 1, g);
    const double mean = s / g.garea;
    if (!g.bot) return;
    for (int ib = 1; ib <= nb; ++ib)
      for (int iy = -1; iy <= ny; ++iy)
        for (int ix = -1; ix <= nx; ++ix) t(ix, iy, -1, ib) = 2.0 * mean - t(ix, iy, 0, ib);
    return;
  }
  if (!g.bot) return;

  if (mode.starts_with("iso")) {
    // The bottom temperature in force, from the run's wall values.
    const double bott = walls.bott_val;
    for (int ib = 1; ib <= nb; ++ib)
      for (int iy = -1; iy <= ny; ++iy)
        for (int ix = -1; ix <= nx; ++ix) t(ix, iy, -1, ib) = 2.0 * bott - t(ix, iy, 0, ib);
  } else if (mode.starts_with("flux")) {
    if (walls.bott_val != 0.0) ORV_FAIL(local, "abcs");
    for (int ib = 1; ib <= nb; ++ib)
      for (int iy = -1; iy <= ny; ++iy)
        for (int ix = -1; ix <= nx; ++ix) t(ix, iy, -1, ib) = t(ix, iy, 0, ib);
  } else if (mode.starts_with("patch")) {
    const bool gaussian = mode.size() > 5 && mode[5] == 'g';
    const double r2 = bcs.r_patch * bcs.r_patch;
    const double bott = walls.bott_val;
    for (int iy = -1; iy <= ny; ++iy)
      for (int ix = -1; ix <= nx; ++ix) {
        const double dxp = control.twod_yz ? 0.0 : (ix + g.ix0 + 0.5) * g.dx - bcs.x_patch;
        const double dyp = control.twod_xz ? 0.0 : (iy + g.iy0 + 0.5) * g.dy - bcs.y_patch;
        const double q = (dxp * dxp + dyp * dyp) / r2;
        bool inside;
        double f = bott;
        if (gaussian) {
          inside = q <= 5.0;
          if (inside) f = bott + (bcs.t_patch - bott) * std::exp(-q);
        } else {
          inside = q <= 1.0;
        }
        for (int ib = 1; ib <= nb; ++ib) {
          const double inner = t(ix, iy, 0, ib);
          if (!inside)
            t(ix, iy, -1, ib) = inner;
          else
            t(ix, iy, -1, ib) = bcs.bot_permeable ? f : 2.0 * f - inner;
        }
      }
  } else if (mode.starts_with("ext")) {
    for (int ib = 1; ib <= nb; ++ib)
      for (int iy = -1; iy <= ny; ++iy)
        for (int ix = -1; ix <= nx; ++ix) t(ix, iy, -1, ib) = bcs.outt_val;
  } else {
    std::string value = mode.substr(0, 16);
    value.resize(16, ' ');
    std::string line = free_line("bottom T bc not recognised", value);
    line.pop_back();
    ORV_FAIL(local, line);
  }
}

}  // namespace

double a_outside(double /*x*/, double /*y*/, double z) { return erfnr((grid.domain_depth - z) / init.blthick); }

void enforce_tbcs(FView<double, 4> t, const geominfo& g, const WallValues& walls) {
  check_layout(t, scalar_layout(g), "enforce_tbcs");
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  x_walls(t, g, nx, ny, nz, nb);
  y_walls(t, g, nx, ny, nz, nb);
  if (g.top) {
    top_wall(t, g, walls, nx, ny, nz, nb);
    if (control.cont_rafts) raft_tops(t, g, walls, nx, ny, nz, nb);
  }
  bottom_wall(t, g, walls, nx, ny, nz, nb);
}

void clb_topbot(double time, double& top, double& bot) {
  if (time <= 0.14) {
    top = 18.91 * time - 131.2 * time * time + 314.7 * time * time * time;
    bot = 1.0 + 8.144 * time - 26.88 * time * time;
  } else {
    top = 0.9394168000000004;
    bot = 1.6133119999999996;
  }
}

}  // namespace orv
