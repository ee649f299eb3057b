/*
 * Turns a point's position, temperatures, composition and melt into one property value by
 * weighting the level's profile values with layer fractions. A lookup first decides whether it is
 * local or reference, then finds its half-level, then gets fractions either from the end-member
 * amounts (table mode) or from the phase functions, and sums in fx. Density, expansivity and heat
 * capacity leave this path for fx_thermo in table mode. The _ref functions, wall values and
 * ftref_z all feed the no-temperature marker into the same lookups. Nothing is stored between
 * calls, but grid, refstat, phase_change and the composition and melt records must be set up
 * first.
 */
#include "material/property_lookups.hpp"

#include <algorithm>
#include <array>

#include "material/field_point.hpp"
#include "material/material_messages.hpp"
#include "material/phase_fractions.hpp"
#include "material/phase_functions.hpp"
#include "material/property_tables.hpp"
#include "parallel/utilities.hpp"
#include "state/comppars.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/meltstuff.hpp"
#include "state/perplexstuff.hpp"
#include "state/phase_change.hpp"
#include "state/refstat.hpp"
#include "state/tracerstuff.hpp"

namespace orv {
namespace {

// Scratch vectors of one lookup: at most 25 composition and melt fields.
constexpr int kMaxFields = 25;
using FieldBuffer = std::array<double, kMaxFields + 2>;

// Either marker is enough, and tm is not examined. The comparison is exact, so callers must pass
// kNoTemperature itself, not a computed value near it.
bool is_reference(double t, double tp) { return t == kNoTemperature || tp == kNoTemperature; }

// A local index is shifted by iz0 to a global one before clamping. With nztot = 64, global cell 64
// at ipos 1 gives 129 and is held at 128, the top wall.
int level_of(int iz, int ipos, bool reference) {
  const int k = ipos + 2 * (reference ? iz : iz + grid.gl.iz0);
  return std::clamp(k, 0, 2 * grid.nztot);
}

// Layer fractions in table mode: one layer per system, the systems being the end-members.
void table_fractions(bool reference, std::span<const double> c, std::span<const double> f, LayerTable& lyrfrac) {
  // Starting from zero matters because the melt terms below are added to entries, and fx may read
  // layers that are not set here.
  const comppars_t& k = comppars;
  lyrfrac.fill(0.0);
  if (reference) {
    if (tracerstuff.basalt_harzburgite) {
      lyrfrac(1, k.c_basalt) = phase_change.basalt_frac_ref;
      lyrfrac(1, k.c_harz) = 1.0 - phase_change.basalt_frac_ref;
    } else {
      lyrfrac(1, 1) = 1.0;
    }
    return;
  }
  const int n = std::min(perplexstuff.nendmembers, kMaxPhaseSystems);
  for (int s = 1; s <= n; ++s) lyrfrac(1, s) = entry(c, s);
  // Melt counts as material of its own end-member, so it is added back to the solid before
  // scaling. Solid 0.2 and 0.6 with 0.2 basaltic melt become 0.4 and 0.6 when basalt is system 1.
  if (meltstuff.nmeltfields >= 1 && k.c_basalt > 0) lyrfrac(1, k.c_basalt) += entry(f, meltstuff.m_basalt);
  if (meltstuff.nmeltfields >= 2 && k.c_harz > 0) lyrfrac(1, k.c_harz) += entry(f, meltstuff.m_harz);
  double sum = 0;
  for (int s = 1; s <= n; ++s) sum += lyrfrac(1, s);
  // This has to precede the division: a point without any material would otherwise give NaN
  // fractions.
  if (n <= 0 || sum == 0) ORV_FAIL(local, free_text("ERROR in fx: no solid fraction"));
  for (int s = 1; s <= n; ++s) lyrfrac(1, s) /= sum;
}

// Layer fractions from the phase functions and the composition.
void profile_fractions(bool reference, int k, double t, double tp, double tm, std::span<const double> c,
                       std::span<const double> f, LayerTable& lyrfrac) {
  // The profile height is turned into depth. dzp and dzm each add two half-level spacings because
  // tp and tm belong to levels k + 2 and k - 2, one full cell away.
  const double d = grid.domain_depth - grid.zg2(k);
  const double dzp = grid.dzg2(k) + grid.dzg2(k + 1);
  const double dzm = grid.dzg2(k - 1) + grid.dzg2(k - 2);
  ChangeTable fph;
  if (!reference) {
    calc_fph(t, tp, tm, d, dzp, dzm, fph);
    fph_to_phasefrac(fph, c, f, lyrfrac);
    return;
  }
  const FArray<double, 1>& ta = refstat.tref_adiabat;
  const int top = 2 * grid.nztot;
  // The neighbours are clamped at the walls, so at the top level ta(top) serves as both t and tp
  // and their difference is zero.
  calc_fph(ta(k), ta(std::min(k + 2, top)), ta(std::max(k - 2, 0)), d, dzp, dzm, fph);
  const int nc = comppars.ncompfields, nm = meltstuff.nmeltfields;
  FieldBuffer carg{}, farg{};
  // The reference mixture keeps its basalt share while melt is taken out of the solid. With bref =
  // 0.2 and m = 0.1 the solids are 0.18 and 0.72; the melt is 0.02 basalt and 0.08 harzburgite if
  // harzburgite melts, otherwise 0.1 basalt. Only the first nmeltfieldsrock melt fields count
  // towards m. Without the basalt-harzburgite mixture both buffers stay zero.
  if (tracerstuff.basalt_harzburgite) {
    const double bref = phase_change.basalt_frac_ref;
    double b = bref, h = 1.0 - bref;
    if (nm > 0) {
      double m = 0;
      for (int i = 1; i <= meltstuff.nmeltfieldsrock; ++i) m += entry(f, i);
      b *= 1.0 - m;
      h *= 1.0 - m;
      if (meltstuff.harzburgite_melts) {
        if (meltstuff.m_basalt > 0) farg[meltstuff.m_basalt - 1] = bref * m;
        if (meltstuff.m_harz > 0) farg[meltstuff.m_harz - 1] = (1.0 - bref) * m;
      } else if (meltstuff.m_basalt > 0) {
        farg[meltstuff.m_basalt - 1] = m;
      }
    }
    if (comppars.c_basalt > 0) carg[comppars.c_basalt - 1] = b;
    if (comppars.c_harz > 0) carg[comppars.c_harz - 1] = h;
  }
  fph_to_phasefrac(fph, std::span<const double>(carg.data(), nc), std::span<const double>(farg.data(), nm), lyrfrac);
}

// Without phase changes (or with none in the only phase system) and with a
// fixed assemblage, the material is one system of one layer everywhere: its
// fraction is 1 whatever the temperature, composition and melt, and a lookup
// is the level's reference value. The per-point fractions then need not be
// computed (they were most of the cost of every property field).
bool single_layer_material() {
  return !refstat.perplex_properties && phase_change.nphase_systems == 1 && refstat.nlyr(1) == 1 &&
         !((control.tracers || control.composition) && refstat.phase_assemblage_varies_with_c);
}

// Runs any of the lookups with all temperatures marked absent and no melt. The spans are cut to
// the run's field counts, so the callee sees the same sizes as in an ordinary call; iz is
// therefore global.
double reference_lookup(double (*lookup)(int, int, double, double, double, std::span<const double>,
                                         std::span<const double>),
                        int iz, int ipos) {
  const FieldBuffer zero{};
  return lookup(iz, ipos, kNoTemperature, kNoTemperature, kNoTemperature,
                std::span<const double>(zero.data(), comppars.ncompfields),
                std::span<const double>(zero.data(), meltstuff.nmeltfields));
}

}  // namespace

double fx(const FArray<double, 3>& x, int iz, int ipos, double t, double tp, double tm, std::span<const double> c,
          std::span<const double> f) {
  const bool reference = is_reference(t, tp);
  const int k = level_of(iz, ipos, reference);
  // The level is still needed here, since the profile varies with depth even when the material
  // does not.
  if (single_layer_material()) return x(k, 1, 1);
  LayerTable lyrfrac;
  if (refstat.perplex_properties)
    table_fractions(reference, c, f, lyrfrac);
  else
    profile_fractions(reference, k, t, tp, tm, c, f, lyrfrac);
  // The sum is not divided by the total fraction, so the fractions must already add up to 1.
  // Values 1.0 and 1.1 with fractions 0.75 and 0.25 give 1.025.
  double sum = 0;
  for (int s = 1; s <= phase_change.nphase_systems; ++s)
    for (int l = 1; l <= refstat.nlyr(s); ++l) sum += x(k, l, s) * lyrfrac(l, s);
  return sum;
}

double frho(int iz, int ipos, double t, double tp, double tm, std::span<const double> c, std::span<const double> f) {
  // Table values are dimensional; dividing by the density scale brings them to the same units as
  // rhoref.
  if (refstat.perplex_properties)
    return fx_thermo("density", iz, ipos, t, tp, tm, c, f) / refstat.dens_dimensional;
  return fx(refstat.rhoref, iz, ipos, t, tp, tm, c, f);
}

double fexpan(int iz, int ipos, double t, double tp, double tm, std::span<const double> c,
              std::span<const double> f) {
  if (refstat.perplex_properties)
    return fx_thermo("expan", iz, ipos, t, tp, tm, c, f) / refstat.expan_dimensional;
  return fx(refstat.expanref, iz, ipos, t, tp, tm, c, f);
}

double fcp(int iz, int ipos, double t, double tp, double tm, std::span<const double> c, std::span<const double> f) {
  if (refstat.perplex_properties) return fx_thermo("Cp", iz, ipos, t, tp, tm, c, f) / refstat.cp_dimensional;
  return fx(refstat.cpref, iz, ipos, t, tp, tm, c, f);
}

double ftcond(int iz, int ipos, double t, double tp, double tm, std::span<const double> c,
              std::span<const double> f) {
  // There is no table branch, yet in table mode fx still weights the conductivity profile by
  // end-member fractions rather than phase functions.
  return fx(refstat.tcondref, iz, ipos, t, tp, tm, c, f);
}

double ftref(int iz, int ipos, double t, double tp, double tm, std::span<const double> c, std::span<const double> f) {
  return fx(refstat.tref, iz, ipos, t, tp, tm, c, f);
}

// These take a global cell index, unlike the local lookups they wrap; adding iz0 beforehand would
// shift the level twice.
double frho_ref(int iz, int ipos) { return reference_lookup(frho, iz, ipos); }
double fexpan_ref(int iz, int ipos) { return reference_lookup(fexpan, iz, ipos); }
double fcp_ref(int iz, int ipos) { return reference_lookup(fcp, iz, ipos); }
double ftcond_ref(int iz, int ipos) { return reference_lookup(ftcond, iz, ipos); }
double ftref_ref(int iz, int ipos) { return reference_lookup(ftref, iz, ipos); }

double ftref_z(double z, std::span<const double> c, std::span<const double> f) {
  const int top = 2 * grid.nztot;
  // The heights zg(0,0), zg(1,0), zg(0,1), ... read as one sequence of half-levels.
  const int i = justbelow(z, top + 1, &grid.zg(0, 0), 1);
  // Splits half-levels i and i + 1 into cell and position: i = 5 gives (2, centre) and (3, wall
  // below).
  const int j0 = i / 2, p0 = i % 2, j1 = (i + 1) / 2, p1 = (i + 1) % 2;
  // ai is the relative position between the two half-levels, 0 at the lower and 1 at the upper, so
  // a value outside that range means z is not between them.
  const double ai = (z - grid.zg(p0, j0)) / (grid.zg(p1, j1) - grid.zg(p0, j0));
  if (ai < 0 || ai > 1) ORV_FAIL(local, free_text("ERROR in fTref_z"));
  return (1 - ai) * ftref(j0, p0, kNoTemperature, kNoTemperature, kNoTemperature, c, f) +
         ai * ftref(j1, p1, kNoTemperature, kNoTemperature, kNoTemperature, c, f);
}

double toptcond() {
  // Position 0 of cell nztot is level 2*nztot, the top wall.
  const double k = ftcond_ref(grid.nztot, 0);
  say0("  WARNING: top thermal conductivity is for reference state");
  return k;
}

double bottcond() {
  const double k = ftcond_ref(0, 0);
  say0("  WARNING: cmb thermal conductivity is for reference state");
  return k;
}

double topkappa() {
  // Going through toptcond means that each call also prints its warning.
  const double k = toptcond();
  const double rho = frho_ref(grid.nztot, 0);
  return k / (rho * fcp_ref(grid.nztot, 0));
}

double botkappa() {
  const double k = bottcond();
  const double rho = frho_ref(0, 0);
  return k / (rho * fcp_ref(0, 0));
}

}  // namespace orv
