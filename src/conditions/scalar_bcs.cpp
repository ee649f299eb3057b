/*
 * Turns the wall settings into ghost values for scalar-like fields. Each filling rule first checks
 * the array layout, then picks a Ghost kind per wall from the letters and permeability flags in
 * bcs and the run mode in control, and passes these to x_sides, y_sides and z_side, which do the
 * writing. enforce_wbcs sets its top and bottom levels itself, because its values sit on the wall
 * faces. enforce_pzerosurf instead shifts the whole pressure field and is the one routine here
 * that needs a global sum.
 */
#include "conditions/scalar_bcs.hpp"

#include "base/fatal.hpp"
#include "conditions/wall_rules_common.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"

namespace orv {
namespace {

using wall::letter;
using wall::one_of;

using SView = FView<double, 4>;

// What a rule writes into one wall's ghosts.
enum class Ghost { keep, copy, zero, value };

// Ghost `gh` of a wall from its inner neighbour; `zero_times_inner` gives
// zero as the inner value times 0.
inline double ghost_value(Ghost kind, double inner, double value, bool zero_times_inner) {
  // The side loops skip keep before they call this, so the return after the switch is only a
  // fallback.
  switch (kind) {
    case Ghost::copy:
      return inner;
    case Ghost::zero:
      // The product keeps traces of the inner value that a plain zero would lose: -3 gives -0.0,
      // and a NaN stays NaN.
      return zero_times_inner ? 0.0 * inner : 0.0;
    case Ghost::value:
      return value;
    case Ghost::keep:
      break;
  }
  return inner;
}

// The x walls of a field viewed as (x, y, z, block): ghost planes -1 and
// nx from planes 0 and nx-1, over y = ylo..yhi and z = -1..nz.
void x_sides(const SView& a, const geominfo& g, int nx, int yhi, int nz, int nb, Ghost minus, Ghost plus,
             double value, bool zero_times_inner) {
  if (g.xmside && minus != Ghost::keep)
    for (int ib = 1; ib <= nb; ++ib)
      for (int iz = -1; iz <= nz; ++iz)
        for (int iy = -1; iy <= yhi; ++iy) a(-1, iy, iz, ib) = ghost_value(minus, a(0, iy, iz, ib), value, zero_times_inner);
  if (g.xpside && plus != Ghost::keep)
    for (int ib = 1; ib <= nb; ++ib)
      for (int iz = -1; iz <= nz; ++iz)
        for (int iy = -1; iy <= yhi; ++iy)
          a(nx, iy, iz, ib) = ghost_value(plus, a(nx - 1, iy, iz, ib), value, zero_times_inner);
}

// The y walls: ghost rows -1 and ny from rows 0 and ny-1, over x = -1..xhi.
void y_sides(const SView& a, const geominfo& g, int xhi, int ny, int nz, int nb, Ghost minus, Ghost plus,
             double value, bool zero_times_inner) {
  // Runs after x_sides and spans the x ghosts as well, so a corner takes its value from the x
  // rule: with copy on both walls a(-1, -1) becomes a(-1, 0), which is already a(0, 0).
  if (g.ymside && minus != Ghost::keep)
    for (int ib = 1; ib <= nb; ++ib)
      for (int iz = -1; iz <= nz; ++iz)
        for (int ix = -1; ix <= xhi; ++ix) a(ix, -1, iz, ib) = ghost_value(minus, a(ix, 0, iz, ib), value, zero_times_inner);
  if (g.ypside && plus != Ghost::keep)
    for (int ib = 1; ib <= nb; ++ib)
      for (int iz = -1; iz <= nz; ++iz)
        for (int ix = -1; ix <= xhi; ++ix)
          a(ix, ny, iz, ib) = ghost_value(plus, a(ix, ny - 1, iz, ib), value, zero_times_inner);
}

// Top ghost layer nz from nz-1 (top) or bottom ghost layer -1 from 0.
void z_side(const SView& a, bool top, int xhi, int yhi, int nz, int nb, Ghost kind, double value) {
  // The loops below include the side ghosts, so the x and y walls must be filled first or the
  // edges would copy stale values.
  if (kind == Ghost::keep) return;
  const int ghost = top ? nz : -1, inner = top ? nz - 1 : 0;
  for (int ib = 1; ib <= nb; ++ib)
    for (int iy = -1; iy <= yhi; ++iy)
      for (int ix = -1; ix <= xhi; ++ix) a(ix, iy, ghost, ib) = ghost_value(kind, a(ix, iy, inner, ib), value, false);
}

// Copy, unless the rule leaves the side to the Yin-Yang exchange.
Ghost copy_unless_yinyang() { return control.yinyang ? Ghost::keep : Ghost::copy; }

}  // namespace

void enforce_abcs(FView<double, 4> a, const geominfo& g, double outside_val) {
  check_layout(a, scalar_layout(g), "enforce_abcs");
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  // The comparison is exact and -1 is reserved, so a real outside value of -1 cannot be
  // prescribed; it would act as a plain copy.
  const Ghost inflow = outside_val == -1.0 ? Ghost::copy : Ghost::value;
  if (!bcs.x_periodic) {
    const Ghost minus = one_of(letter(bcs.x_bc, 0), "psl") ? inflow : copy_unless_yinyang();
    const Ghost plus = one_of(letter(bcs.x_bc, 1), "ps") ? inflow : copy_unless_yinyang();
    x_sides(a, g, nx, ny, nz, nb, minus, plus, outside_val, false);
  }
  if (!bcs.y_periodic) {
    const Ghost minus = letter(bcs.y_bc, 0) == 'p' ? inflow : copy_unless_yinyang();
    const Ghost plus = letter(bcs.y_bc, 1) == 'p' ? inflow : copy_unless_yinyang();
    y_sides(a, g, nx, ny, nz, nb, minus, plus, outside_val, false);
  }
  if (g.top) z_side(a, true, nx, ny, nz, nb, Ghost::copy, 0.0);
  // The outside value goes into the ghost cell itself, not onto the wall: with 10 outside and 4 in
  // the cell, the average of the two is 7.
  if (g.bot)
    z_side(a, false, nx, ny, nz, nb, bcs.bot_permeable && outside_val != -1.0 ? Ghost::value : Ghost::copy,
           outside_val);
}

void enforce_pbcs(FView<double, 5> u, const geominfo& g, int nc) {
  check_layout(u, halo_layout(g, 1, nc), "enforce_pbcs");
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  // The view shares storage with u, so writing to p changes u in place. This array has one more
  // plane at the high x and y ends than the scalars, hence the limits nx + 1 and ny + 1 below.
  const SView p = component(u, nc);
  if (!control.yinyang && !bcs.x_periodic) {
    const Ghost minus = one_of(letter(bcs.x_bc, 0), "ps") ? Ghost::zero : Ghost::copy;
    const Ghost plus = letter(bcs.x_bc, 1) == 's' ? Ghost::zero : Ghost::copy;
    x_sides(p, g, nx, ny + 1, nz, nb, minus, plus, 0.0, false);
  }
  if (!control.yinyang && !bcs.y_periodic) {
    // The default is the reverse of the x walls: here only the letter r copies and every other
    // letter gives zero.
    const Ghost minus = letter(bcs.y_bc, 0) == 'r' ? Ghost::copy : Ghost::zero;
    const Ghost plus = letter(bcs.y_bc, 1) == 'r' ? Ghost::copy : Ghost::zero;
    y_sides(p, g, nx + 1, ny, nz, nb, minus, plus, 0.0, false);
  }
  if (g.top) z_side(p, true, nx + 1, ny + 1, nz, nb, bcs.top_permeable ? Ghost::zero : Ghost::copy, 0.0);
  if (g.bot) z_side(p, false, nx + 1, ny + 1, nz, nb, bcs.bot_permeable ? Ghost::zero : Ghost::copy, 0.0);
}

void enforce_wbcs(FView<double, 4> w, const geominfo& g) {
  check_layout(w, scalar_layout(g), "enforce_wbcs");
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  if (!control.yinyang && !bcs.x_periodic) {
    const Ghost minus = letter(bcs.x_bc, 0) == 'p' ? Ghost::zero : Ghost::copy;
    const Ghost plus = letter(bcs.x_bc, 1) == 'p' ? Ghost::zero : Ghost::copy;
    x_sides(w, g, nx, ny, nz, nb, minus, plus, 0.0, true);
  }
  if (!control.yinyang && !bcs.y_periodic) {
    // An x-z run copies across y whatever the letters say, so the field has no gradient in that
    // direction.
    const Ghost minus = letter(bcs.y_bc, 0) == 'r' || control.twod_xz ? Ghost::copy : Ghost::zero;
    const Ghost plus = letter(bcs.y_bc, 1) == 'r' || control.twod_xz ? Ghost::copy : Ghost::zero;
    y_sides(w, g, nx, ny, nz, nb, minus, plus, 0.0, true);
  }
  // Levels nz (top) and 0 (bottom) are the wall faces themselves.
  if (g.top)
    for (int ib = 1; ib <= nb; ++ib)
      for (int iy = -1; iy <= ny; ++iy)
        for (int ix = -1; ix <= nx; ++ix) w(ix, iy, nz, ib) = 0.0;
  if (g.bot)
    for (int ib = 1; ib <= nb; ++ib)
      for (int iy = -1; iy <= ny; ++iy)
        for (int ix = -1; ix <= nx; ++ix) {
          // With a permeable bottom the value on the wall face is left as solved and only the
          // ghost follows it. A closed bottom holds the face at zero and mirrors level 1 into
          // level -1, so a difference centred on the wall vanishes.
          if (bcs.bot_permeable) {
            w(ix, iy, -1, ib) = w(ix, iy, 0, ib);
          } else {
            w(ix, iy, 0, ib) = 0.0;
            w(ix, iy, -1, ib) = w(ix, iy, 1, ib);
          }
        }
}

void enforce_gbcs(FView<double, 4> f, const geominfo& gg) {
  check_layout(f, scalar_layout(gg), "enforce_gbcs");
  const int nx = gg.nxpn, ny = gg.nypn, nz = gg.nzpn, nb = gg.nbpn;
  if (!control.yinyang && !bcs.x_periodic) {
    const Ghost minus = letter(bcs.x_bc, 0) == 'p' ? Ghost::zero : Ghost::copy;
    const Ghost plus = letter(bcs.x_bc, 1) == 'p' ? Ghost::zero : Ghost::copy;
    x_sides(f, gg, nx, ny, nz, nb, minus, plus, 0.0, true);
  }
  if (!control.yinyang && !bcs.y_periodic) {
    const Ghost minus = letter(bcs.y_bc, 0) == 'r' ? Ghost::copy : Ghost::zero;
    const Ghost plus = letter(bcs.y_bc, 1) == 'r' ? Ghost::copy : Ghost::zero;
    y_sides(f, gg, nx, ny, nz, nb, minus, plus, 0.0, true);
  }
  // Top and bottom get zero gradient whether or not the walls are permeable, unlike the pressure
  // rule.
  if (gg.top) z_side(f, true, nx, ny, nz, nb, Ghost::copy, 0.0);
  if (gg.bot) z_side(f, false, nx, ny, nz, nb, Ghost::copy, 0.0);
}

void enforce_pzerosurf(FView<double, 5> u, const geominfo& g) {
  check_layout(u, vp_layout(g), "enforce_pzerosurf");
  if (!control.total_pressure) return;
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  const SView p = component(u, 4);

  // Area sums of the two top cell levels, combined so that their difference
  // is the mean pressure extrapolated linearly to the top wall.
  double ab[2] = {0.0, 0.0};
  if (g.top) {
    double s1 = 0.0, s2 = 0.0;
    for (int ib = 1; ib <= nb; ++ib)
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = g.yy_ixmin(iy); ix <= g.yy_ixmax(iy); ++ix) {
          s1 += g.darea(ix, iy) * p(ix, iy, nz - 1, ib);
          s2 += g.darea(ix, iy) * p(ix, iy, nz - 2, ib);
        }
    // Distance from the top centre to the wall over the distance between the two centres. Equal
    // cells give o = 0.5, so mean pressures of 10 in the top level and 20 below it extrapolate to
    // 1.5 * 10 - 0.5 * 20 = 5 at the wall.
    const double o = g.dz(1, nz - 1) / (g.dz(1, nz - 2) + g.dz(0, nz - 1));
    ab[0] = (1.0 + o) * s1;
    ab[1] = o * s2;
  }
  // Processes without the top wall add zeros but must still take part, since each one subtracts
  // the same c.
  grsum(ab, 2, g);
  const double c = ab[0] / g.garea - ab[1] / g.garea;

  // Ghosts are shifted with the cells, so pressure differences across the halo stay as they were.
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = -1; iz <= nz; ++iz)
      for (int iy = -1; iy <= ny + 1; ++iy)
        for (int ix = -1; ix <= nx + 1; ++ix) p(ix, iy, iz, ib) -= c;
  // Must follow the subtraction: a top value of 3 then gets the ghost -3 and averages to zero,
  // while mirroring first would leave an average of -c.
  if (g.top)
    for (int ib = 1; ib <= nb; ++ib)
      for (int iy = -1; iy <= ny + 1; ++iy)
        for (int ix = -1; ix <= nx + 1; ++ix) p(ix, iy, nz, ib) = -p(ix, iy, nz - 1, ib);
}

void enforce_tensorbcs(FView<double, 5> /*t*/, int /*n*/, const geominfo& /*g*/) {
  ORV_FAIL(local, "TENSORBCS: may be faulty");
}

}  // namespace orv
