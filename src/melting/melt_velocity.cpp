/*
 * Turns melt fractions into separate vertical velocities of solid and melt. The solid velocity of
 * the owned cells comes first, is cleared where the tracers already show both phases apart, and
 * only then yields the melt velocity, so that both vanish together. Ghost cells are finished last:
 * they take their solid velocity from owned cells and combine it with their own melt fraction,
 * which must therefore be valid in the ghosts of f on entry.
 */
#include "melting/melt_velocity.hpp"

#include <algorithm>
#include <cmath>

#include "conditions/sidesbcs.hpp"
#include "material/density.hpp"
#include "material/field_point.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/utilities.hpp"
#include "state/grid.hpp"
#include "state/meltstuff.hpp"
#include "state/tracerstuff.hpp"
#include "tracers/tracer_cells.hpp"

namespace orv {
namespace {

constexpr double unset = -1.0;  // a height record no tracer has written

// Metal melt is numbered after the rock fields and so stays out of this sum.
double rock_melt(FView<const double, 5> f, int ix, int iy, int iz, int ib) {
  double s = 0;
  for (int m = 1; m <= meltstuff.nmeltfieldsrock; ++m) s += f(ix, iy, iz, ib, m);
  return s;
}

// Lowers a record towards z; a record still unset starts from far above.
void lower_to(double& rec, double z) {
  // Without this start value the minimum would stay at the marker, which lies below the tracer
  // heights.
  if (rec == unset) rec = 1e20;
  rec = std::min(rec, z);
}

// Raises a record towards z; unset counts as below every tracer.
void raise_to(double& rec, double z) { rec = std::max(rec, z); }

}  // namespace

SegregationVelocity segregation_velocity(double drho, double darcy, double F) {
  SegregationVelocity v;
  // With drho and darcy 1 and F 0.2, vs is -0.032 and vm 0.128; the fluxes 0.2 * 0.128 and 0.8 *
  // 0.032 cancel.
  v.vs = -(drho * darcy * (1.0 - F) * F * F);
  // F = 0 gives vs = 0 as well, so this test also keeps the division away from an empty cell.
  if (v.vs != 0.0) v.vm = -v.vs * (1.0 - F) / F;
  return v;
}

void zero_vs_if_cell_already_segregated(FView<double, 4> vs, const TracerStore& ts, int nx, int ny, int nz, int nb) {
  const geominfo& g = grid.gl;
  const int typepos = tracerstuff.typepos;
  // The height records hold a single block and are reset for each one, hence the block index 1
  // wherever they are used.
  FArray<double, 4> zmeltra(scalar_layout(nx, ny, nz, 1)), zsoltra(scalar_layout(nx, ny, nz, 1));
  for (int ib = 1; ib <= nb; ++ib) {
    zmeltra.fill(unset);
    zsoltra.fill(unset);
    for (int j = 1; j <= ts.ntrl(ib); ++j) {
      const double x = ts.tra(1, j, ib), y = ts.tra(2, j, ib), z = ts.tra(3, j, ib);
      // Clamping puts a tracer on or beyond the outer edge into the edge cell, so the indices stay
      // within the owned cells.
      const int ix = std::clamp(floor_cell(x - g.x0, g.dx), 0, nx - 1);
      const int iy = std::clamp(floor_cell(y - g.y0, g.dy), 0, ny - 1);
      const int iz = std::clamp(justbelow(z, nz, &grid.zl(0, 0), 2), 0, nz - 1);
      const double v = vs(ix, iy, iz, ib);
      // A cell already at rest needs no record. A height that is not a number would leave the 1e20
      // start value of lower_to behind as a record.
      if (v == 0.0 || std::isnan(z)) continue;
      const double type = ts.tra(typepos, j, ib);
      // Molten basalt-harzburgite tracers carry 2 plus a share between 0 and 1; any other type
      // counts as solid here.
      const bool molten = type >= 2.0 && type <= 3.0;
      if (molten) {
        if (v < 0) lower_to(zmeltra(ix, iy, iz, 1), z);
        else raise_to(zmeltra(ix, iy, iz, 1), z);
      } else {
        if (v < 0) raise_to(zsoltra(ix, iy, iz, 1), z);
        else lower_to(zsoltra(ix, iy, iz, 1), z);
      }
    }
    for (int iz = 0; iz < nz; ++iz)
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = 0; ix < nx; ++ix) {
          double& v = vs(ix, iy, iz, ib);
          if (v == 0.0) continue;
          const double zm = zmeltra(ix, iy, iz, 1), zs = zsoltra(ix, iy, iz, 1);
          // With vs < 0, a lowest molten tracer at 0.42 above a highest solid one at 0.40 stops
          // the cell, while one at 0.38 still overlaps the solid and lets it go on.
          const bool segregated = (zm == unset && zs == unset) || (v < 0 && zm > zs) || (v > 0 && zs > zm);
          if (segregated) v = 0.0;
        }
  }
}

void meltvelocity(FView<const double, 5> f, FView<const double, 5> c, FView<const double, 4> t, FView<double, 4> vm,
                  FView<double, 4> vs, const TracerStore& ts, int nx, int ny, int nz, int nb) {
  const geominfo& g = grid.gl;
  check_layout(vm, scalar_layout(g), "meltvelocity");
  check_layout(vs, scalar_layout(g), "meltvelocity");
  vm.fill(0.0);
  vs.fill(0.0);
  // The zero fill is then the complete answer, ghosts included, and no halo update takes place.
  if (!meltstuff.melt_segregation) return;
  PointFractions pf;
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = 0; iz < nz; ++iz)
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = 0; ix < nx; ++ix) {
          const double F = rock_melt(f, ix, iy, iz, ib);
          if (F <= 1e-7) continue;
          pf.load(c, f, ix, iy, iz, ib);
          // Reads the temperature one cell above and below, so t needs valid ghost layers at the
          // bottom and top.
          const double drho = fdrho_sol_liq(iz, 1, t(ix, iy, iz, ib), t(ix, iy, iz + 1, ib), t(ix, iy, iz - 1, ib),
                                            pf.c(), pf.f());
          vs(ix, iy, iz, ib) = segregation_velocity(drho, meltstuff.darcy_coeff, F).vs;
        }
  zero_vs_if_cell_already_segregated(vs, ts, nx, ny, nz, nb);
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = 0; iz < nz; ++iz)
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = 0; ix < nx; ++ix) {
          const double v = vs(ix, iy, iz, ib);
          const double F = rock_melt(f, ix, iy, iz, ib);
          if (v != 0.0 && F > 0.0) vm(ix, iy, iz, ib) = -v * (1.0 - F) / F;
        }
  segregation_velocity_ghosts(f, vm, vs, nx, ny, nz, nb);
}

void segregation_velocity_ghosts(FView<const double, 5> f, FView<double, 4> vm, FView<double, 4> vs, int nx, int ny,
                                 int nz, int nb) {
  const geominfo& g = grid.gl;
  // Must precede the wall loop, which also covers the side ghost columns and mirrors the values
  // set here.
  scalar_sidesbcs(vs, g, -1.0);
  for (int ib = 1; ib <= nb; ++ib)
    for (int iy = -1; iy <= ny; ++iy)
      for (int ix = -1; ix <= nx; ++ix) {
        // Opposite values on both sides of the wall average to 0 there: -0.03 inside gives 0.03 in
        // the ghost.
        if (g.bot) vs(ix, iy, -1, ib) = -vs(ix, iy, 0, ib);
        if (g.top) vs(ix, iy, nz, ib) = -vs(ix, iy, nz - 1, ib);
      }
  // The melt velocity of a ghost follows from its vs and melt fraction.
  auto ghost = [&](int ix, int iy, int iz) { return ix < 0 || ix >= nx || iy < 0 || iy >= ny || iz < 0 || iz >= nz; };
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = -1; iz <= nz; ++iz)
      for (int iy = -1; iy <= ny; ++iy)
        for (int ix = -1; ix <= nx; ++ix) {
          if (!ghost(ix, iy, iz)) continue;
          const double v = vs(ix, iy, iz, ib);
          const double F = rock_melt(f, ix, iy, iz, ib);
          vm(ix, iy, iz, ib) = v != 0.0 && F > 0.0 ? -v * (1.0 - F) / F : 0.0;
        }
  // A ghost whose melt fraction is 0 under a non-zero vs has no melt
  // velocity of its own: side ghosts copy their inner neighbour (the rule
  // vs follows there), the layers below the bottom and above the top mirror
  // it, so that an interpolated melt velocity is zero at those walls.
  auto undefined = [&](int ix, int iy, int iz, int ib) {
    // Written as a negation so that a melt fraction that is not a number counts as no melt.
    return vs(ix, iy, iz, ib) != 0.0 && !(rock_melt(f, ix, iy, iz, ib) > 0.0);
  };
  for (int ib = 1; ib <= nb; ++ib) {
    for (int iz = 0; iz < nz; ++iz)
      for (int iy = -1; iy <= ny; ++iy)
        for (int ix = -1; ix <= nx; ++ix)
          if ((ix < 0 || ix >= nx || iy < 0 || iy >= ny) && undefined(ix, iy, iz, ib))
            vm(ix, iy, iz, ib) = vm(std::clamp(ix, 0, nx - 1), std::clamp(iy, 0, ny - 1), iz, ib);
    // Follows the side copy because the corner columns mirror side ghosts, which must hold their
    // final value by now.
    for (int iy = -1; iy <= ny; ++iy)
      for (int ix = -1; ix <= nx; ++ix) {
        if (g.bot && undefined(ix, iy, -1, ib)) vm(ix, iy, -1, ib) = -vm(ix, iy, 0, ib);
        if (g.top && undefined(ix, iy, nz, ib)) vm(ix, iy, nz, ib) = -vm(ix, iy, nz - 1, ib);
      }
  }
}

}  // namespace orv
