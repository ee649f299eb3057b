/*
 * Adds the effect of phase changes to heat capacity and thermal expansivity, and computes a phase
 * index per cell. The two point functions share a pattern: dfph and the system fractions are
 * evaluated at a half-level, summed over the transitions of each system, and added to the ordinary
 * property. The by-height versions interpolate between two such results, and the field version
 * runs the point functions over the block. The phase index uses the phase functions themselves
 * instead of dfph. Ghost levels of the temperature must be filled before either field routine
 * runs.
 */
#include "material/effective_properties.hpp"

#include <algorithm>

#include "conditions/sidesbcs.hpp"
#include "material/field_point.hpp"
#include "material/material_messages.hpp"
#include "material/phase_fractions.hpp"
#include "material/phase_functions.hpp"
#include "material/property_lookups.hpp"
#include "parallel/utilities.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/phase_change.hpp"
#include "state/refstat.hpp"

namespace orv {
namespace {

// With property tables in use, both point functions return just the looked-up fcp and fexpan.
bool latent_terms() { return phase_change.effective_cp_alpha && !refstat.perplex_properties; }

// Spacing dzg2 at half-level k, k kept inside the stored range.
double dzg2_at(int k) { return grid.dzg2(std::clamp(k, -2, 2 * grid.nztot + 1)); }

// Phase functions and system fractions at half-level k of the point.
void phase_state(int k, double dzp, double dzm, double t, double tp, double tm, std::span<const double> c,
                 std::span<const double> f, ChangeTable& dfph, SystemFractions& sysfrac) {
  // The phase functions in fph are dropped on return; callers get dfph and sysfrac.
  ChangeTable fph;
  calc_fph_dfph(t, tp, tm, grid.domain_depth - grid.zg2(k), dzp, dzm, fph, dfph);
  cf_to_sysfrac(c, f, sysfrac);
}

// Interpolates the point function P between the local half-levels around height z.
template <class P>
double at_height(double z, const char* message, P point) {
  // Reads zl as one run of 2 * nzpn + 1 heights, flat index k being position k % 2 of cell k / 2.
  // With k0 = 5 and a = 0.25 the result is 0.75 of cell 2, position 1, plus 0.25 of cell 3,
  // position 0.
  const double* h = &grid.zl(0, 0);
  const int n = 2 * grid.gl.nzpn + 1;
  const int k0 = justbelow(z, n, h, 1), k1 = k0 + 1;
  const double a = (z - h[k0]) / (h[k1] - h[k0]);
  if (a < 0 || a > 1) ORV_FAIL(local, free_text(message));
  return (1 - a) * point(k0 / 2, k0 % 2) + a * point(k1 / 2, k1 % 2);
}

}  // namespace

double eff_cp_energy(int iz, int ipos, double t, double tp, double tm, std::span<const double> c,
                     std::span<const double> f) {
  double x = 0;
  if (latent_terms()) {
    // Global half-level: iz = 3, iz0 = 8 and ipos = 1 give k = 23. dzp and dzm each add two
    // half-level spacings, one full level up or down, with the outer index held in range near the
    // walls.
    const int k = ipos + 2 * (iz + grid.gl.iz0);
    const double dzp = grid.dzg2(k) + grid.dzg2(std::min(k + 1, 2 * grid.nztot));
    const double dzm = grid.dzg2(k - 1) + grid.dzg2(std::max(k - 2, -2));
    ChangeTable dfph;
    SystemFractions sysfrac;
    phase_state(k, dzp, dzm, t, tp, tm, c, f, dfph, sysfrac);
    const phase_change_t& p = phase_change;
    // A transition whose dfph is zero at this point adds nothing; the others count by their
    // system's share of the material.
    for (int s = 1; s <= p.nphase_systems; ++s)
      for (int j = 1; j <= p.nphase(s); ++j)
        x += p.pbuoy(j, s) * t / (p.rho_p(j, s) * p.rho_p(j, s)) * dfph(j, s) * sysfrac(s);
    // In non-dimensional runs the phase-change sum carries the factor di0, while fcp is added as
    // it is.
    if (!control.dimensional_units) x *= refstat.di0;
  }
  return fcp(iz, 1, t, tp, tm, c, f) + x;
}

double eff_expan_energy(int iz, int ipos, double t, double tp, double tm, std::span<const double> c,
                        std::span<const double> f) {
  double x = 0;
  if (latent_terms()) {
    const int k = ipos + 2 * (iz + grid.gl.iz0);
    const double dzp = dzg2_at(k) + dzg2_at(k + 1);
    const double dzm = dzg2_at(k - 1) + dzg2_at(k - 2);
    ChangeTable dfph;
    SystemFractions sysfrac;
    phase_state(k, dzp, dzm, t, tp, tm, c, f, dfph, sysfrac);
    const phase_change_t& p = phase_change;
    // Sums relative density jumps: drho_p 0.05 at rho_p 1.25, with dfph 2 and a system share of
    // 0.5, adds 0.04.
    for (int s = 1; s <= p.nphase_systems; ++s)
      for (int j = 1; j <= p.nphase(s); ++j) x += sysfrac(s) * p.drho_p(j, s) / p.rho_p(j, s) * dfph(j, s);
  }
  return fexpan(iz, 1, t, tp, tm, c, f) + x;
}

double eff_cp_energy_z(double z, double t, std::span<const double> c, std::span<const double> f) {
  // Giving t for the levels above and below as well means the phase functions see no vertical
  // temperature difference.
  return at_height(z, "ERROR in eff_Cp_energy_z",
                   [&](int iz, int ipos) { return eff_cp_energy(iz, ipos, t, t, t, c, f); });
}

double eff_expan_energy_z(double z, double t, std::span<const double> c, std::span<const double> f) {
  return at_height(z, "ERROR in eff_expan_energy_z",
                   [&](int iz, int ipos) { return eff_expan_energy(iz, ipos, t, t, t, c, f); });
}

void calc_cp_expan_eff(const FView<const double, 4>& t, const FView<const double, 5>& c, const FView<const double, 5>& f, int nx,
                       int ny, int nz, int nb, const FView<double, 4>& cp, const FView<double, 4>& expan) {
  (void)nx;
  const geominfo& g = grid.gl;
  // Ghost levels shared with a neighbouring process are computed from the ghost values of t, c and
  // f; those at the outer walls are left out here and copied afterwards.
  const int izmin = g.bot ? 0 : -1;
  const int izmax = g.top ? nz - 1 : nz;
  PointFractions pf;
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = izmin; iz <= izmax; ++iz) {
      // Keeps the neighbours within levels -1 to nz: at iz = -1, tm is the cell's own temperature.
      const int izm = std::max(iz - 1, -1), izp = std::min(iz + 1, nz);
      for (int iy = -1; iy <= ny; ++iy)
        for (int ix = g.yy_ixmin(iy); ix <= g.yy_ixmax(iy); ++ix) {
          const double tc = t(ix, iy, iz, ib), tp = t(ix, iy, izp, ib), tm = t(ix, iy, izm, ib);
          pf.load(c, f, ix, iy, iz, ib);
          cp(ix, iy, iz, ib) = eff_cp_energy(iz, 1, tc, tp, tm, pf.c(), pf.f());
          expan(ix, iy, iz, ib) = eff_expan_energy(iz, 1, tc, tp, tm, pf.c(), pf.f());
        }
    }
  // The ghost levels at the outer walls take the values of the level next to them.
  for (int ib = 1; ib <= nb; ++ib)
    for (int iy = -1; iy <= ny; ++iy)
      for (int ix = g.yy_ixmin(iy); ix <= g.yy_ixmax(iy); ++ix) {
        // Must follow the main loop, which sets the levels 0 and nz - 1 copied here.
        if (g.bot) {
          cp(ix, iy, -1, ib) = cp(ix, iy, 0, ib);
          expan(ix, iy, -1, ib) = expan(ix, iy, 0, ib);
        }
        if (g.top) {
          cp(ix, iy, nz, ib) = cp(ix, iy, nz - 1, ib);
          expan(ix, iy, nz, ib) = expan(ix, iy, nz - 1, ib);
        }
      }
}

void calc_phasefld(const FView<double, 4>& phasefld, const FView<const double, 4>& t, const FView<const double, 5>& c,
                   const FView<const double, 5>& f, int nx, int ny, int nz, int nb) {
  const geominfo& g = grid.gl;
  const phase_change_t& p = phase_change;
  // An empty block skips the work but still reaches the halo exchange at the end.
  if (nb >= 1 && nz >= 1) {
    int maxnphase = p.nphase(1);
    if (p.nphase_systems >= 2) maxnphase = std::max(maxnphase, p.nphase(2));
    if (p.nphase_systems >= 3) maxnphase = std::max(maxnphase, p.nphase(3));
    PointFractions pf;
    for (int ib = 1; ib <= nb; ++ib)
      for (int iz = 0; iz < nz; ++iz) {
        const double depth = grid.domain_depth - grid.zl(1, iz);
        const double dzp = grid.dzl(1, iz) + grid.dzl(0, iz + 1);
        const double dzm = grid.dzl(1, iz - 1) + grid.dzl(0, iz);
        for (int iy = 0; iy < ny; ++iy)
          for (int ix = g.yy_ixmin(iy); ix <= g.yy_ixmax(iy); ++ix) {
            pf.load(c, f, ix, iy, iz, ib);
            SystemFractions sysfrac;
            cf_to_sysfrac(pf.c(), pf.f(), sysfrac);
            ChangeTable fph;
            calc_fph(t(ix, iy, iz, ib), t(ix, iy, iz + 1, ib), t(ix, iy, iz - 1, ib), depth, dzp, dzm, fph);
            double v = 0;
            for (int s = 1; s <= p.nphase_systems; ++s) {
              // Systems with fewer transitions start higher, so that the deepest phases share one
              // count. With maxnphase 3 and a single transition the count starts at 2 and reaches
              // 3 when fph is 1.
              double passed = maxnphase - p.nphase(s);
              for (int j = 1; j <= p.nphase(s); ++j) passed += fph(j, s);
              // System shares 0.6 and 0.4 with counts 3 and 2 give an index of 2.6.
              v += sysfrac(s) * passed;
            }
            phasefld(ix, iy, iz, ib) = v;
          }
      }
  }
  scalar_sidesbcs(phasefld, g, -1.0);
}

}  // namespace orv
