/*
 * Builds the density field from temperature, composition and melt, and derives related quantities
 * at single points or along the vertical. For the actual density, the fractions of a cell are
 * gathered into a buffer and passed to the property lookups, and the result is corrected for
 * composition, melt and oxides before the halo exchange. Apart from the solid-melt contrast, the
 * other routines rest on the reference density profile. Tracer placement needs the 1/density table
 * built first and handed to the height mapping. The grid, reference state and control records are
 * read here but not written.
 */
#include "material/density.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "base/fatal.hpp"
#include "conditions/sidesbcs.hpp"
#include "material/field_point.hpp"
#include "material/material_messages.hpp"
#include "material/phase_fractions.hpp"
#include "material/phase_functions.hpp"
#include "material/property_lookups.hpp"
#include "material/property_tables.hpp"
#include "parallel/utilities.hpp"
#include "state/bcs.hpp"
#include "state/comppars.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/meltstuff.hpp"
#include "state/phase_change.hpp"
#include "state/refstat.hpp"
#include "state/tracerstuff.hpp"
#include "material/oxide_mapping.hpp"

namespace orv {
namespace {

// Compositional density contrast of each composition field.
std::array<double, 25> composition_contrasts() {
  // Entries stay zero when neither switch is on. With ra_comp 2e5, ra0 1e6 and drho_thermal 0.1
  // the contrast is 2e5 / 1e7 = 0.02.
  std::array<double, 25> d{};
  const refstat_t& r = refstat;
  if (control.composition)
    for (int i = 1; i <= 25; ++i) d[i - 1] = comppars.ra_comp(i) / (r.ra0 / r.drho_thermal);
  // With both switches on, these values replace the ones just set.
  if (control.tracers)
    for (int i = 1; i <= 25; ++i) d[i - 1] = tracerstuff.btr(i) * r.drho_thermal;
  return d;
}

// Density change of oxide fractions `actual` (SiO2, MgO, FeO, XO) that
// differ from those their fixed components imply.
double oxide_correction(const std::array<double, 4>& actual, const std::array<double, 4>& implied) {
  // Terms are paired by position, so both arrays must keep the same oxide order; equal arrays give
  // zero.
  const tracerstuff_t& t = tracerstuff;
  return (actual[0] - implied[0]) * t.ddens_sio2 + (actual[1] - implied[1]) * t.ddens_mgo +
         (actual[2] - implied[2]) * t.ddens_feo + (actual[3] - implied[3]) * t.ddens_xo;
}

// Same value as the constant branch of fdrho_sol_liq, but zero without melting, and zero when melt
// has phase systems of its own.
double melt_contrast() {
  const refstat_t& r = refstat;
  return control.melting && !meltstuff.melt_phase_systems ? meltstuff.ra_melt / (r.ra0 / r.drho_thermal) : 0.0;
}

}  // namespace

// A mode other than 0, 1 or 3 is computed as 2. Modes 2 and 3 read t one level above and below the
// cell, so its vertical ghost levels must be filled before the call.
void calc_dens(const FView<double, 4>& dens, const FView<const double, 4>& t, const FView<const double, 5>& c,
               const FView<const double, 5>& f, int nx, int ny, int nz, int nb, int mode) {
  const refstat_t& r = refstat;
  const geominfo& g = grid.gl;
  if (mode == 0) {
    dens.fill(r.density0);
    return;
  }
  if (mode == 1) {
    for (int ib = 1; ib <= nb; ++ib)
      for (int iz = 0; iz < nz; ++iz) {
        const double rho = frho_ref(iz + g.iz0, 1);
        for (int iy = -1; iy <= ny; ++iy)
          for (int ix = -1; ix <= nx; ++ix) dens(ix, iy, iz, ib) = rho;
      }
  } else {
    // The loops below cover just yy_ixmin to yy_ixmax of a row; cells outside that range still
    // hold this zero when the halo exchange starts.
    dens.fill(0.0);
    const std::array<double, 25> drho_comp = composition_contrasts();
    const double drho_f = melt_contrast();
    const double ap = (control.phase_changes && mode == 3) ? 1.0 : 0.0;
    const int nsys = phase_change.nphase_systems;
    PointFractions pf;
    for (int ib = 1; ib <= nb; ++ib)
      for (int iz = 0; iz < nz; ++iz) {
        // Phase-change buoyancy depends on level and system, not on the column, so it is computed
        // once per level. In mode 2 the factor ap makes it zero. The array has room for 8 systems,
        // which nphase_systems must not exceed.
        std::array<double, 8> ea{};
        if (control.phase_changes) {
          const double z = grid.domain_depth - grid.zl(1, iz);
          const double dz = grid.dzl(0, iz) + grid.dzl(1, iz);
          for (int s = 1; s <= nsys; ++s) ea[s - 1] = eff_alpha_buoyancy(z, iz, dz, s) * ap;
        }
        for (int iy = 0; iy < ny; ++iy)
          for (int ix = g.yy_ixmin(iy); ix <= g.yy_ixmax(iy); ++ix) {
            const double tc = t(ix, iy, iz, ib), tp = t(ix, iy, iz + 1, ib), tm = t(ix, iy, iz - 1, ib);
            pf.load(c, f, ix, iy, iz, ib);
            double rho;
            // The table density stands in for the thermal, compositional and phase-change terms
            // and skips the air floor; the melt and oxide corrections further down still apply.
            if (r.perplex_properties) {
              rho = fx_thermo("density", iz, 1, tc, tp, tm, pf.c(), pf.f()) / r.dens_dimensional;
            } else {
              SystemFractions sysfrac;
              cf_to_sysfrac(pf.c(), pf.f(), sysfrac);
              const double tr = ftref(iz, 1, tc, tp, tm, pf.c(), pf.f());
              const double alpha = fexpan(iz, 1, tc, tp, tm, pf.c(), pf.f());
              double ealpha = 0;
              for (int s = 1; s <= nsys; ++s) ealpha += ea[s - 1] * sysfrac(s);
              double ddens_comp = 0;
              // The linear contrasts are left out when the assemblage itself follows c;
              // composition then acts through the fractions given to the lookups.
              if (!r.phase_assemblage_varies_with_c)
                for (int i = 1; i <= pf.nc; ++i) ddens_comp += pf.cbuf[i - 1] * drho_comp[i - 1];
              const double rho0 = frho(iz, 1, tc, tp, tm, pf.c(), pf.f());
              // With ddens_comp + rho0 = 1, tc - tr = 0.2, ealpha = 0.05, alpha = 1 and
              // drho_thermal = 0.1, rho is 1 - 0.2 * 0.15 = 0.97. Note that ealpha is not scaled
              // by drho_thermal.
              rho = (ddens_comp + rho0) * (1 - (tc - tr) * (ealpha + alpha * r.drho_thermal));
              // The negated test also turns a NaN density into the air density, which a plain rho
              // < air_density would let through.
              if (bcs.air_layer && !(rho >= r.air_density)) rho = r.air_density;
            }
            // A rock melt fraction of 0.1 with a contrast of 0.05 lowers rho by 0.005.
            if (!meltstuff.melt_phase_systems) {
              double m = 0;
              for (int i = 1; i <= meltstuff.nmeltfieldsrock; ++i) m += pf.fbuf[i - 1];
              rho -= drho_f * m;
            }
            if (tracerstuff.oxides_compositions) {
              const comppars_t& k = comppars;
              rho += oxide_correction({entry(pf.c(), k.c_sio2), entry(pf.c(), k.c_mgo), entry(pf.c(), k.c_feo),
                                       entry(pf.c(), k.c_xo)},
                                      map_fixed_cf_to_oxides(pf.c(), pf.f()));
            }
            dens(ix, iy, iz, ib) = rho;
          }
      }
  }
  scalar_sidesbcs(dens, g, -1.0);
}

// Runs the same lookups twice, once as if the cell were wholly solid and once wholly melt, and
// subtracts the two densities after their thermal correction.
double fdrho_sol_liq(int iz, int ipos, double t, double tp, double tm, std::span<const double> c,
                     std::span<const double> f) {
  const refstat_t& r = refstat;
  if (!meltstuff.melt_phase_systems) return meltstuff.ra_melt * r.drho_thermal / r.ra0;
  if (r.perplex_properties) ORV_FAIL(local, free_text("ERROR: melt_phase_systems not implemented with perplex_properties"));
  double solid = 0, melt = 0;
  for (int i = 0; i < comppars.ncompfieldsbulk && i < static_cast<int>(c.size()); ++i) solid += c[i];
  for (int i = 0; i < meltstuff.nmeltfieldsrock && i < static_cast<int>(f.size()); ++i) melt += f[i];
  if (std::fabs(solid + melt - 1) > 1e-5) ORV_FAIL(local, free_text("ERROR in fdrho_sol_liq: solid+melt/=1"));
  // With one part missing there is no contrast to report, and the scaling below would divide by
  // zero.
  if (solid <= 0 || melt <= 0) return 0;
  // Each part is rescaled to a whole cell and paired with zeros for the other part. For c = {0.6,
  // 0.2} and f = {0.2}, solid is 0.8, cs becomes {0.75, 0.25} and fm {1}.
  std::vector<double> cs(c.begin(), c.end()), fz(f.size(), 0.0), cz(c.size(), 0.0), fm(f.begin(), f.end());
  for (double& v : cs) v /= solid;
  for (double& v : fm) v /= melt;
  double rho_s = frho(iz, ipos, t, tp, tm, cs, fz);
  const double alpha_s = fexpan(iz, ipos, t, tp, tm, cs, fz),
               tref_s = ftref(iz, ipos, t, tp, tm, cs, fz);
  double rho_m = frho(iz, ipos, t, tp, tm, cz, fm);
  const double alpha_m = fexpan(iz, ipos, t, tp, tm, cz, fm), tref_m = ftref(iz, ipos, t, tp, tm, cz, fm);
  if (tracerstuff.oxides_compositions) {
    // The raw (not renormalised) solid and melt enter the corrections.
    const comppars_t& k = comppars;
    const meltstuff_t& m = meltstuff;
    std::array<double, 4> implied{0, 0, 0, 0};
    map_fixedcomps_to_oxides(c, "solid", implied);
    rho_s += oxide_correction({entry(c, k.c_sio2), entry(c, k.c_mgo), entry(c, k.c_feo), entry(c, k.c_xo)}, implied);
    implied = {0, 0, 0, 0};
    map_fixedcomps_to_oxides(f, "melt ", implied);
    rho_m += oxide_correction({entry(f, m.m_sio2), entry(f, m.m_mgo), entry(f, m.m_feo), entry(f, m.m_xo)}, implied);
  }
  return rho_s * (1 - (t - tref_s) * alpha_s) - rho_m * (1 - (t - tref_m) * alpha_m);
}

void calc_normaliseddens(const FView<const double, 4>& rho, int nx, int ny, int nz, int nb, const FView<double, 4>& nrho) {
  const geominfo& g = grid.gl;
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = 0; iz < nz; ++iz) {
      const double ref = frho_ref(iz + g.iz0, 1);
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = 0; ix < nx; ++ix) nrho(ix, iy, iz, ib) = rho(ix, iy, iz, ib) / ref;
    }
  scalar_sidesbcs(nrho, g, -1.0);
}

double frhomean(double z0, double z1) {
  const int i0 = justbelow(z0, grid.nztot, &grid.zg(0, 0), 2);
  const int i1 = justbelow(z1, grid.nztot, &grid.zg(0, 0), 2);
  // An empty range has no volume, so the quotient at the end would be 0 / 0.
  if (z1 == z0) return frho_ref(i0, 1);
  double mass = 0, vol = 0;
  for (int iz = i0; iz <= i1; ++iz) {
    // Share of the cell inside the range: a cell from 0.2 to 0.3 with z0 = 0.25 counts half, one
    // wholly inside counts fully.
    const double frac = (std::min(z1, grid.zg(0, iz + 1)) - std::max(z0, grid.zg(0, iz))) /
                        (grid.zg(0, iz + 1) - grid.zg(0, iz));
    const double w = frac * grid.dvolxg(iz);
    mass += frho_ref(iz, 1) * w;
    vol += w;
  }
  return mass / vol;
}

std::vector<double> orho_integral() {
  const int top = 2 * grid.nztot;
  std::vector<double> orho_int(static_cast<std::size_t>(top + 1), 0.0);
  // Half-level k is position k % 2 of cell k / 2, so k = 5 is position 1 of cell 2. A step divides
  // the spacing by the mean of its two end densities: 0.1 between densities 1 and 1.5 adds 0.1 /
  // 1.25 = 0.08.
  for (int k = 1; k <= top; ++k)
    orho_int[k] = orho_int[k - 1] +
                  grid.dzg2(k - 1) / (0.5 * (frho_ref((k - 1) / 2, (k - 1) % 2) + frho_ref(k / 2, k % 2)));
  say0("  set up 1/density integration", orho_int[top]);
  return orho_int;
}

double z_orhotrans(double zold, std::span<const double> orho_int) {
  const int top = 2 * grid.nztot;
  ORV_CHECK(static_cast<int>(orho_int.size()) == top + 1, "integral table is not of this grid");
  // The interval holding zold; below the bottom wall the first one, above the top the last one extended.
  int k = 1;
  if (zold > grid.zg2(0)) {
    while (k < top && grid.zg2(k) < zold) ++k;
  }
  // The weight is negative below the bottom wall and above 1 beyond the top, which extends the end
  // intervals linearly.
  const double a = (zold - grid.zg2(k - 1)) / (grid.zg2(k) - grid.zg2(k - 1));
  const double v = (1 - a) * orho_int[k - 1] + a * orho_int[k];
  // NaN needs its own test because std::min returns its first argument when the comparison is
  // false.
  if (std::isnan(v)) return grid.domain_depth;
  return std::min(v, grid.domain_depth);
}

// Maps zref to itself. With integrals 0.4 at zold and 0.8 at zref = 1 the result is 0.5; the
// integral at zref must not be zero.
double z_equal_tr_per_dens(double zold, double zref, std::span<const double> orho_int) {
  return zref * z_orhotrans(zold, orho_int) / z_orhotrans(zref, orho_int);
}

}  // namespace orv
