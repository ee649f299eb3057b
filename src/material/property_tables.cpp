/*
 * Turns a mixture, a depth and a temperature into a material property by interpolating end-member
 * tables and averaging them by amount. A grid lookup enters through fx_thermo, which works out
 * temperature, depth and composition at a half-level and hands them to thermochem_int. That
 * function clamps the point to the table axes, finds the enclosing cell once and reuses it for
 * each table it mixes. Tables and axes come from perplexstuff, so they must be loaded first. Apart
 * from this path, pressure and depth convert between kilometres and GPa with a quadratic fit in
 * two branches.
 */
#include "material/property_tables.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/console_lines.hpp"
#include "base/text.hpp"
#include "material/bicubic.hpp"
#include "material/material_messages.hpp"
#include "material/phase_functions.hpp"
#include "parallel/message.hpp"
#include "state/comppars.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/meltstuff.hpp"
#include "state/perplexstuff.hpp"
#include "state/phase_change.hpp"
#include "state/refstat.hpp"
#include "parallel/timing_table.hpp"
#include "state/tracerstuff.hpp"

namespace orv {
namespace {

// Interpolation mode of every property request: bilinear.
constexpr int kItint = 1;

// Brackets v in the ascending axis a(1..n): nodes kl <= ku with a(kl) < v <= a(ku),
// or both the end node when v sits on an end.
void coordinates(double v, const FArray<double, 1>& a, int n, int& kl, int& ku) {
  // A point outside the axis ends the run, so a caller that can overshoot has to clamp first, as
  // thermochem_int does.
  if (v < a(1) || v > a(n))
    ORV_FAIL(local, free_text("ERROR: Out of bound for bicubic interpolation", v, a(1), a(n)));
  if (v == a(1)) {
    kl = ku = 1;
    return;
  }
  if (v == a(n)) {
    kl = ku = n;
    return;
  }
  // Both end nodes are dealt with above, so v < a(n) and the search stops inside the axis. With
  // nodes 100, 200, 300 and v = 200, ku stays 2 and kl is 1: an interior node belongs to the cell
  // before it.
  ku = 2;
  while (a(ku) < v) ++ku;
  kl = ku - 1;
}

// Needs xl and xu to differ; interpole_cell calls it only along an axis where two distinct nodes
// were found.
double linint(double xl, double xu, double x, double zl, double zu) {
  const double a = (x - xl) / (xu - xl);
  return (1 - a) * zl + a * zu;
}

// Value of table z at (x, y) in the cell (il..iu, jl..ju) found for it, in
// mode itint: 1 bilinear, 2 bicubic where the cell has a full ring of
// neighbouring nodes. On an end node of an axis the cell collapses to a
// line (linear) or a corner.
double interpole_cell(int itint, const FArray<double, 2>& z, double x, double y, int il, int iu, int jl, int ju) {
  const perplexstuff_t& px = perplexstuff;
  if (itint != 1 && itint != 2) ORV_FAIL(local, free_text("ERROR in interpole: unknown interpolation mode", itint));
  const double xl = px.zref(il), xu = px.zref(iu), yl = px.tpref(jl), yu = px.tpref(ju);
  if (il == iu) {  // on the first or last depth node
    if (jl == ju) return z(il, jl);
    return linint(yl, yu, y, z(il, jl), z(il, ju));
  }
  if (jl == ju) return linint(xl, xu, x, z(il, jl), z(iu, jl));
  if (itint == 2 && il > 1 && iu < px.nz && jl > 1 && ju < px.ntp) {
    // Corners counter-clockwise from (shallower, colder), with central
    // differences over the neighbouring nodes.
    const int ci[4] = {il, iu, iu, il}, cj[4] = {jl, jl, ju, ju};
    Corners v, dz, dt, dzt;
    for (int k = 0; k < 4; ++k) {
      const int i = ci[k], j = cj[k];
      // The differences span two intervals, which may be unequal, and read one node beyond the
      // cell on each side. The test on il, iu, jl and ju above keeps those nodes inside the table.
      const double hz = px.zref(i + 1) - px.zref(i - 1), ht = px.tpref(j + 1) - px.tpref(j - 1);
      v[k] = z(i, j);
      dz[k] = (z(i + 1, j) - z(i - 1, j)) / hz;
      dt[k] = (z(i, j + 1) - z(i, j - 1)) / ht;
      dzt[k] = (z(i + 1, j + 1) - z(i + 1, j - 1) - z(i - 1, j + 1) + z(i - 1, j - 1)) / (hz * ht);
    }
    double ay, ay1, ay2;
    bcuint(v, dz, dt, dzt, xl, xu, yl, yu, x, y, ay, ay1, ay2);
    return ay;
  }
  // With a = 0.25 and b = 0.5 the corner weights are 0.375, 0.125, 0.375 and 0.125, which sum to
  // 1.
  const double a = (x - xl) / (xu - xl), b = (y - yl) / (yu - yl);
  return (1 - b) * ((1 - a) * z(il, jl) + a * z(iu, jl)) + b * ((1 - a) * z(il, ju) + a * z(iu, ju));
}

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

}  // namespace

// The height is scaled to metres before the division. With domain_depth 1, d_dimensional 2890000
// and d_dim_top 0, z = 0 gives 2890 km and z = 1 gives 0.
double depth_km(double z) { return ((grid.domain_depth - z) * grid.d_dimensional + grid.d_dim_top) / 1000.0; }

double pressure(double z) {
  if (z == 0) return 0;
  const double p = z < 1071 ? -0.40200469551 + 0.30210906693 * z + 8.3730102622e-5 * z * z
                            : -32.596173 + 0.3869299 * z + 3.20828e-5 * z * z;
  return 0.1 * p;
}

double depth(double pres) {
  const double p = 10 * pres;  // kbar
  if (p == 0) return 0;
  double a, b, c;
  // 418.6 kbar is what the deep fit of pressure() gives at its 1071 km limit, so both functions
  // change branch at the same place. The coefficients here must stay equal to those in pressure().
  if (p >= 418.6) {
    a = -32.596173, b = 0.3869299, c = 3.20828e-5;
  } else {
    a = -0.40200469551, b = 0.30210906693, c = 8.3730102622e-5;
  }
  const double disc = b * b - 4 * c * (a - p);
  if (disc < 0) {
    say0("no real solution");
    return 0;
  }
  // c is positive in both fits, so this root lies on the branch where pressure rises with depth.
  return (-b + std::sqrt(disc)) / (2 * c);
}

double interpole(int itint, const FArray<double, 2>& z, double x, double y) {
  const perplexstuff_t& px = perplexstuff;
  int il, iu, jl, ju;
  coordinates(x, px.zref, px.nz, il, iu);
  coordinates(y, px.tpref, px.ntp, jl, ju);
  return interpole_cell(itint, z, x, y, il, iu, jl, ju);
}

double thermochem_int(std::string_view property, std::span<const double> xfrac, double pint, double tint) {
  const perplexstuff_t& px = perplexstuff;
  if (!px.read_files) ORV_FAIL(local, free_text("ERROR: thermodynamic data files not read"));
  const int n = px.nendmembers;
  double s = 0;
  for (int i = 0; i < n && i < static_cast<int>(xfrac.size()); ++i) s += xfrac[i];
  // Written as !(s > 0) so that a NaN sum is rejected along with zero and negative ones; mix
  // divides by s.
  if (n < 1 || !(s > 0)) ORV_FAIL(local, free_text("ERROR in thermochem_int: xfrac=0!"));

  // Clamping has to come before coordinates(), which would otherwise end the run for a point just
  // off the table.
  double x = pint, y = tint;
  if (x > px.zref(px.nz)) {
    console::line(console::each_always, "WARNING Perplex Pint>Pmax; truncating", pint, px.zref(px.nz));
    x = px.zref(px.nz);
  }
  if (x < px.zref(1)) {
    console::line(console::each_always, "WARNING Perplex Pint<Pmin; truncating", pint, px.zref(1));
    x = px.zref(1);
  }
  if (y > px.tpref(px.ntp)) {
    console::line(console::each_always, "WARNING Perplex Tint>Tmax; truncating", tint, px.tpref(px.ntp));
    y = px.tpref(px.ntp);
  }
  if (y < px.tpref(1)) {
    console::line(console::each_always, "WARNING Perplex Tint<Tmin; truncating", tint, px.tpref(1));
    y = px.tpref(1);
  }
  int il, iu, jl, ju;
  coordinates(x, px.zref, px.nz, il, iu);
  coordinates(y, px.tpref, px.ntp, jl, ju);

  auto mix = [&](const std::vector<FArray<double, 2>>& table) {
    double v = 0;
    for (int i = 0; i < n; ++i) {
      const double w = i < static_cast<int>(xfrac.size()) ? xfrac[i] / s : 0.0;
      // An end-member with no share is skipped before its table is checked, so a table may be
      // absent as long as the mixture holds none of that end-member.
      if (w != 0) {
        if (!table[i].allocated()) ORV_FAIL(local, free_text("ERROR in thermochem_int: no ", property, " table for binary files"));
        v += w * interpole_cell(kItint, table[i], x, y, il, iu, jl, ju);
      }
    }
    return v;
  };
  if (starts_with(property, "density")) return mix(px.rho);
  if (starts_with(property, "bulkmod")) return mix(px.bs);
  if (starts_with(property, "shearmod")) return mix(px.g);
  // Moduli and density are mixed separately and the velocity is taken from the means. The factor
  // 1000 yields km/s for GPa and kg/m^3: a shear modulus of 80 with density 4000 gives sqrt(20) =
  // 4.47.
  if (starts_with(property, "Vs")) return std::sqrt(1000 * mix(px.g) / mix(px.rho));
  if (starts_with(property, "Vb")) return std::sqrt(1000 * mix(px.bs) / mix(px.rho));
  if (starts_with(property, "Vp")) return std::sqrt(1000 * (mix(px.bs) + 4.0 / 3.0 * mix(px.g)) / mix(px.rho));
  // Has to follow the three velocity tests, since it matches any remaining name that begins with
  // V.
  if (starts_with(property, "V")) ORV_FAIL(local, free_text("ERROR in thermochem_int: unrecognised V*:", property));
  if (starts_with(property, "expan")) return mix(px.ealpha);
  if (starts_with(property, "dH/dp")) return mix(px.dhdp);
  if (starts_with(property, "Cp")) return mix(px.dhdt);
  ORV_FAIL(local, free_text("ERROR in thermchem_int: unrecognised property:", property));
}

double fx_thermo(std::string_view property, int iz, int ipos, double t, double tp, double tm,
                 std::span<const double> c, std::span<const double> f) {
  (void)tm;
  const double t0 = dclock();
  const bool reference = (t == kNoTemperature || tp == kNoTemperature);
  const int top = 2 * grid.nztot;
  const comppars_t& k = comppars;
  const int n = std::max({comppars.ncompfields, perplexstuff.nendmembers, 2});
  std::vector<double> ci(static_cast<std::size_t>(n), 0.0);
  double temp;
  int level;
  if (reference) {
    // Here iz is a global cell, while the other branch adds iz0 to a local one. Two half-levels
    // make a cell, so local cell 3 with iz0 = 8 and ipos = 1 is half-level 23.
    level = std::clamp(ipos + 2 * iz, 0, top);
    temp = refstat.tref_adiabat(level) * refstat.deltat_dimensional;
    if (tracerstuff.basalt_harzburgite) {
      ci[k.c_basalt - 1] = phase_change.basalt_frac_ref;
      ci[k.c_harz - 1] = 1 - phase_change.basalt_frac_ref;
    } else {
      ci[0] = 1;
    }
  } else {
    temp = t * refstat.deltat_dimensional;
    level = std::clamp(ipos + 2 * (iz + grid.gl.iz0), 0, top);
    // c may hold at most n entries, the size of ci.
    std::copy(c.begin(), c.end(), ci.begin());
    auto melt = [&](int index) { return index > 0 && index <= static_cast<int>(f.size()) ? f[index - 1] : 0.0; };
    // Melt counts towards the end-member it belongs to, so the lookup sees solid plus melt. A melt
    // index of 0 or beyond f contributes nothing.
    if (meltstuff.nmeltfields >= 1 && k.c_basalt > 0) ci[k.c_basalt - 1] += melt(meltstuff.m_basalt);
    if (meltstuff.nmeltfields >= 2 && k.c_harz > 0) ci[k.c_harz - 1] += melt(meltstuff.m_harz);
  }
  const double z = depth_km(grid.zg2(level));
  double sum = 0;
  for (int i = 0; i < perplexstuff.nendmembers; ++i) sum += ci[i];
  // Prints the composition and melt first, because thermochem_int ends the run on such a mixture
  // without showing them.
  if (perplexstuff.nendmembers <= 0 || sum == 0) {
    console::line(console::each_always, "ERROR in fx_thermo: C=",
                  FmtItems().add(std::vector<double>(ci.begin(), ci.begin() + std::max(0, perplexstuff.nendmembers))));
    console::line(console::each_always, " - melt field", FmtItems().add(std::vector<double>(f.begin(), f.end())));
  }
  const double value = thermochem_int(property, ci, z, temp);
  timing_add(timing_t::perplexinterp, t0);
  return value;
}

}  // namespace orv
