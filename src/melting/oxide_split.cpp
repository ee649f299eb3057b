/*
 * Splits a bulk mixture of four oxides into melt and solid at a given melt fraction and applies
 * that split to cells. One routine solves the split; a second uses it to turn a basalt and
 * harzburgite melt change into oxide changes, and a third to bring partly molten cells and their
 * tracers to equilibrium at an unchanged melt fraction. The fields hold amounts while the solver
 * returns compositions that add up to 1, so callers convert by multiplying with the amount of each
 * phase. Results are held against the SiO2 range of the two end members, and a value outside it
 * stops the run.
 */
#include "melting/oxide_split.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "material/material_messages.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "state/comppars.hpp"
#include "state/control.hpp"
#include "state/meltstuff.hpp"
#include "state/tracerstuff.hpp"
#include "tracers/cell_lists.hpp"
#include "material/oxide_mapping.hpp"

namespace orv {
namespace {

constexpr double kd = 0.25;  // (FeO/MgO of the solid) / (FeO/MgO of the melt)
// The oxide fields are numbered in this same order, so a field number is that of SiO2 plus one of
// these.
enum { si = 0, mg = 1, fe = 2, xo = 3 };

// The sum must not be 0, as 0/0 would put a value that is not a number in all four places.
oxides normalised(const oxides& a) {
  const double s = a[0] + a[1] + a[2] + a[3];
  return {a[0] / s, a[1] / s, a[2] / s, a[3] / s};
}

// The end members may be given in any common unit: 50, 10, 10 and 30 become 0.5, 0.1, 0.1 and 0.3.
oxides end_member(const FArray<double, 1>& a) { return normalised({a(1), a(2), a(3), a(4)}); }

}  // namespace

// Removes rounding next to the two ends, so that 0.99999999 becomes exactly 1. The split tests for
// exactly 0 and would otherwise divide by a tiny phase amount. Values further out are not clamped:
// 1.2 stays 1.2.
double truncate01(double x) {
  if (std::abs(1 - x) < 1e-7) return 1.0;
  if (std::abs(x) < 1e-7) return 0.0;
  return x;
}

void oxides_melt_solid_new(const oxides& oxides_bulk, double fmelt, oxides& oxides_melt, oxides& oxides_sol) {
  // Outside oxide mode both outputs keep what the caller put in them.
  if (!tracerstuff.oxides_compositions) return;
  const oxides bas = end_member(tracerstuff.oxides_basalt), hz = end_member(tracerstuff.oxides_harz);
  const oxides n = normalised(oxides_bulk);
  const double phi = fmelt;
  // A single phase equals the bulk and the absent one is all zero. The formulas below divide by
  // phi and by 1 - phi, so these cases must leave here.
  if (phi >= 1 || phi == 0) {
    oxides_melt = phi >= 1 ? n : oxides{};
    oxides_sol = phi >= 1 ? oxides{} : n;
    return;
  }

  // Basalt share by the lever rule on SiO2: with 0.5 in basalt, 0.4 in harzburgite and 0.43 in the
  // bulk, b is 0.3.
  double b = (n[si] - hz[si]) / (bas[si] - hz[si]);
  // Small overshoots from rounding are pulled back to the ends. Anything further out, or not a
  // number, fails the negated test below.
  if (b > 1 && b < 1.000001) b = 1;
  if (b > -1e-5 && b < 0) b = 0;
  if (!(b >= 0 && b <= 1))
    ORV_FAIL(local, free_text("ERROR in oxide_melt_solid_compositions: bulk basalt fraction out of range", b));

  // Ideal melt and solid from the end members, basalt melting first.
  const double mb = std::min(phi, b), mh = phi - mb, sb = b - mb, sh = 1 - b - mh;
  // With b = 0.3 and phi = 0.2 the melt is 0.2 basalt, and the solid 0.1 basalt plus 0.7
  // harzburgite. At phi = 0.5 the basalt is used up: the melt is 0.3 basalt plus 0.2 harzburgite
  // and the solid 0.5 harzburgite.
  oxides m, s;
  for (int k = 0; k < 4; ++k) {
    m[k] = mb * bas[k] + mh * hz[k];
    s[k] = sb * bas[k] + sh * hz[k];
  }
  // The weights add up to phi and 1 - phi, so both need scaling to 1. The SiO2 shares are final
  // from here on; MgO, FeO and XO are solved again below.
  m = normalised(m);
  s = normalised(s);

  // XO: the ideal ratio of the XO shares of the non-SiO2 parts, bulk XO kept.
  const double d = (m[xo] / (m[mg] + m[fe] + m[xo])) / (s[xo] / (s[mg] + s[fe] + s[xo]));
  // Solves two linear conditions, the ratio d and the bulk XO, using that the parts other than
  // SiO2 add up to 1 - SiO2. With bulk XO 0.1, d = 1, phi = 0.2 and SiO2 0.5 in the melt and 0.4
  // in the solid, x_m is 0.0862 and x_s 0.1034; divided by 0.5 and 0.6, both give 0.172.
  const double x_m = n[xo] * d * (1 - m[si]) / (d * (1 - m[si]) * phi + (1 - phi) * (1 - s[si]));
  const double x_s = (n[xo] - phi * x_m) / (1 - phi);
  // FeO held by the melt (as a fraction of the bulk): the smaller root of
  // (1 - kd) r^2 + beta r + N_FeO A_m = 0.
  const double a_m = phi * (1 - m[si] - x_m), a_s = (1 - phi) * (1 - s[si] - x_s);
  // a_m and a_s are the MgO plus FeO held by melt and solid. Setting the ratio of (n - r) / (a_s -
  // n + r) to r / (a_m - r) equal to kd, with n the bulk FeO, gives this quadratic. With n = 0.1,
  // a_m = 0.1 and a_s = 0.4, r is 0.041; the larger root, 0.326, would exceed the FeO there is.
  const double beta = -(1 - kd) * n[fe] - a_m - kd * a_s;
  const double r = (-beta - std::sqrt(beta * beta - 4 * (1 - kd) * n[fe] * a_m)) / (2 * (1 - kd));
  const double fe_m = r / phi, fe_s = (n[fe] - r) / (1 - phi);
  // MgO is the remainder in each phase, which makes both compositions add up to 1.
  oxides_melt = {m[si], 1 - m[si] - x_m - fe_m, fe_m, x_m};
  oxides_sol = {s[si], 1 - s[si] - x_s - fe_s, fe_s, x_s};

  const oxides& om = oxides_melt;
  const oxides& os = oxides_sol;
  double e[6];
  // Puts the solution back into its conditions: e[0] the XO ratio, e[1] to e[4] the bulk amount of
  // each oxide, e[5] the FeO/MgO ratio.
  e[0] = std::abs((x_m / x_s) * (os[mg] + os[fe] + os[xo]) / (om[mg] + om[fe] + om[xo]) - d);
  for (int k = 0; k < 4; ++k) e[k + 1] = std::abs(phi * om[k] + (1 - phi) * os[k] - n[k]);
  e[5] = std::abs((os[fe] / os[mg]) / (om[fe] / om[mg]) - kd);
  // A residual that is not a number fails too.
  if (!std::all_of(e, e + 6, [](double v) { return v <= 1e-5; })) {
    console::line(console::each_always, "ERROR in oxides_melt_solid_new: equations not satisfied:", e[0], e[1], e[2],
                  e[3], e[4], e[5]);
    console::line(console::each_always, "    fmelt  :", phi);
    console::line(console::each_always, "oxides_sol :", os);
    console::line(console::each_always, "oxides_melt:", om);
    console::flush(console::each_always);
    ORV_FAIL_PRINTED(local);
  }
}

namespace {

// SiO2 share of an oxide vector.
double sio2_share(const oxides& a) { return a[0] / (a[0] + a[1] + a[2] + a[3]); }

}  // namespace

// df1 enters with the basalt and harzburgite changes and leaves with the oxide changes filled in;
// c0 and f0 are the state before the change. Only the sum of the two rock changes enters the
// split, not how it is shared between them.
void dfhzbs_to_dfoxides(std::span<double> df1, std::span<const double> c0, std::span<const double> f0) {
  const tracerstuff_t& t = tracerstuff;
  if (!t.oxides_compositions) return;
  const meltstuff_t& m = meltstuff;
  const comppars_t& cp = comppars;
  auto cox = [&](int k) { return c0[cp.c_sio2 - 1 + k]; };
  auto fox = [&](int k) { return f0[m.m_sio2 - 1 + k]; };
  auto dox = [&](int k) -> double& { return df1[m.m_sio2 - 1 + k]; };
  const double df_total = df1[m.m_basalt - 1] + df1[m.m_harz - 1];
  // Returns before any split, and the basalt and harzburgite entries stay as passed in.
  if (df_total == 0) {
    for (int k = 0; k < 4; ++k) dox(k) = 0;
    return;
  }
  const double ftot = truncate01(f0[m.m_basalt - 1] + f0[m.m_harz - 1]);
  double ftot_new, ffrac = 0;
  oxides melt{}, sol{};
  if (m.fractional_xtallisation_n_melting && df_total > 0) {
    // The new melt comes from the solid alone.
    const oxides bulk = {cox(0), cox(1), cox(2), cox(3)};
    // Share of the remaining solid that melts: a change of 0.2 out of 0.8 solid gives 0.25. The
    // existing melt takes no part.
    ffrac = truncate01(df_total / (bulk[0] + bulk[1] + bulk[2] + bulk[3]));
    oxides_melt_solid_new(bulk, ffrac, melt, sol);
    for (int k = 0; k < 4; ++k) dox(k) = melt[k] * df_total;
    ftot_new = truncate01(ftot + df_total);
  } else if (m.fractional_xtallisation_n_melting) {
    // The melt that stays is the melt part of the present melt split again.
    const oxides bulk = {fox(0), fox(1), fox(2), fox(3)};
    // Share of the present melt that stays liquid: melt 0.4 with a change of -0.1 gives 0.75. The
    // oxide change is then what 0.3 of the new melt holds minus what the old melt held.
    ffrac = truncate01((ftot + df_total) / ftot);
    ftot_new = truncate01(ftot + df_total);
    oxides_melt_solid_new(bulk, ffrac, melt, sol);
    for (int k = 0; k < 4; ++k) dox(k) = melt[k] * ftot_new - fox(k);
  } else {
    // Equilibrium: the cell's bulk split at its new melt fraction.
    const oxides bulk = {cox(0) + fox(0), cox(1) + fox(1), cox(2) + fox(2), cox(3) + fox(3)};
    // With melt 0.2 and a change of 0.1 the bulk is split at 0.3. If the new melt has 0.5 SiO2 and
    // the old one held 0.09, the SiO2 change is 0.15 - 0.09 = 0.06.
    ftot_new = truncate01(f0[m.m_basalt - 1] + f0[m.m_harz - 1] + df1[m.m_basalt - 1] + df1[m.m_harz - 1]);
    oxides_melt_solid_new(bulk, ftot_new, melt, sol);
    for (int k = 0; k < 4; ++k) dox(k) = melt[k] * ftot_new - fox(k);
  }
  const oxides d = {dox(0), dox(1), dox(2), dox(3)};
  const oxides c0x = {cox(0), cox(1), cox(2), cox(3)};
  // Only a warning, since in equilibrium the shift in melt composition can outweigh the change in
  // amount for one oxide.
  if (*std::min_element(d.begin(), d.end()) < 0 && *std::max_element(d.begin(), d.end()) > 0) {
    console::line(console::each_always, "WARNING in dfhzbs_to_dfoxides: df +ve and -ve");
    console::flush(console::each_always);
  }

  // No oxide of the solid may become negative.
  auto dump_stop = [](const std::string& text) {
    console::text(console::each_always, text);
    console::flush(console::each_always);
    ORV_FAIL_PRINTED(local);
  };
  // What melts is taken from the solid, so c0 minus the change is what remains; the tolerance
  // admits rounding.
  if (c0x[0] - d[0] < -1e-10)
    dump_stop(free_line("ERROR dfhzbs_to_dfoxides: final fSiO2<0") + free_line("df_total=", df_total) +
              free_line("C0  ", c0x) + free_line("df1 ", d));
  if (c0x[1] - d[1] < -1e-10) ORV_FAIL(local, "ERROR dfhzbs_to_dfoxides: final fMgO <0");
  if (c0x[2] - d[2] < -1e-10)
    dump_stop(free_line("ERROR dfhzbs_to_dfoxides: final fFeO <0", c0x[2], d[2]) + free_line("df1(MgO)", d[1]) +
              free_line("C0(MgO & FeO):", c0x[1], c0x[2]));
  if (c0x[3] - d[3] < -1e-10)
    dump_stop(free_line("ERROR dfhzbs_to_dfoxides: final   XO <0", c0x[3] - d[3], c0x[3], d[3]));

  map_oxides_to_fixedcomps(df1, "melt");

  const oxides bas = end_member(t.oxides_basalt), hz = end_member(t.oxides_harz);
  oxides c1, f1x;
  for (int k = 0; k < 4; ++k) {
    c1[k] = c0x[k] - d[k];
    f1x[k] = fox(k) + d[k];
  }
  // Without remaining solid its SiO2 share would be 0/0, so the test applies only below full
  // melting.
  if (ftot_new < 1) {
    const double s = sio2_share(c1);
    // A mixture of the two end members cannot hold more SiO2 than basalt or less than harzburgite,
    // apart from rounding.
    if (s > bas[0] + 1e-6)
      dump_stop(free_line("ERROR in dfhzbs_to_dfoxides: fSiO2_solid>basalt", s, bas[0]) + free_line("C0:", c0) +
                free_line("df1", df1) + free_line("C1:", c1));
    if (s < hz[0] - 1e-6) {
      auto ratios = [](const oxides& a) {
        const double sum = a[0] + a[1] + a[2] + a[3];
        return oxides{a[0] / sum, a[1] / sum, a[2] / sum, a[3] / sum};
      };
      dump_stop(free_line("ERROR in dfhzbs_to_dfoxides: fSiO2_solid<harz", s, hz[0]) + free_line("ftot=", ftot) +
                free_line("df_total=", df_total) + free_line("ffrac=", ffrac) + free_line("C0=", c0x) +
                free_line("df=", d) + free_line("C1=", c1) + free_line("----AS RATIOS") +
                free_line("C0=", ratios(c0x)) + free_line("df=", ratios(d)) + free_line("C1=", ratios(c1)) +
                free_line("df actual", d));
    }
  }
  if (ftot_new > 0) {
    const double s = sio2_share(f1x);
    if (s > bas[0] + 1e-6) dump_stop(free_line("ERROR in dfhzbs_to_dfoxides: fSiO2_melt>basalt", s, bas[0]));
    if (s < hz[0] - 1e-6) {
      std::vector<double> f1(f0.begin(), f0.end());
      for (std::size_t i = 0; i < f1.size(); ++i) f1[i] += df1[i];
      dump_stop(free_line("ERROR in dfhzbs_to_dfoxides: fSiO2_melt<harz", s, hz[0]) + free_line("f0=", f0) +
                free_line("df=", df1) + free_line("f1=", f1));
    }
  }
}

// Changes owned cells that hold both phases; ghosts of c and f keep their values. When tracers are
// given, the types of the cell's basalt-harzburgite tracers are overwritten to match.
void melt_solid_equilibrate_bulk_composition(FView<double, 5> c, FView<double, 5> f, const geominfo& g,
                                             TracerStore* tracers) {
  const tracerstuff_t& t = tracerstuff;
  const meltstuff_t& m = meltstuff;
  const comppars_t& cp = comppars;
  if ((!t.oxides_compositions && !m.harzburgite_melts) || m.fractional_xtallisation_n_melting) return;
  check_layout(c, multi_layout(g, cp.ncompfields), "melt_solid_equilibrate_bulk_composition");
  check_layout(f, multi_layout(g, m.nmeltfields), "melt_solid_equilibrate_bulk_composition");
  // The lists must reflect the current tracer positions, because the loop below finds the tracers
  // of a cell through them.
  if (tracers) link_tracers_to_cells(*tracers, false);
  const oxides bas = end_member(t.oxides_basalt), hz = end_member(t.oxides_harz);
  int ncells = 0;
  double dfsum = 0, dfmax = 0;
  for (int ib = 1; ib <= g.nbpn; ++ib)
    for (int iz = 0; iz < g.nzpn; ++iz)
      for (int iy = 0; iy < g.nypn; ++iy)
        for (int ix = g.yy_ixmin(iy); ix <= g.yy_ixmax(iy); ++ix) {
          auto C = [&](int i) -> double& { return c(ix, iy, iz, ib, i); };
          auto F = [&](int i) -> double& { return f(ix, iy, iz, ib, i); };
          double ftot = 0;
          for (int i = 1; i <= m.nmeltfieldsrock; ++i) ftot += F(i);
          // A cell of one phase has nothing to exchange. The last test also skips a melt sum that
          // is not a number.
          if (std::abs(ftot) < 1e-7 || std::abs(1 - ftot) < 1e-7 || !(ftot > 0 && ftot < 1)) continue;
          // Molten harzburgite freezes while as much solid basalt melts.
          const double mb = std::isnan(F(m.m_harz)) ? C(cp.c_basalt) : std::min(F(m.m_harz), C(cp.c_basalt));
          // With 0.1 molten harzburgite and 0.3 solid basalt, 0.1 is traded: no harzburgite melt
          // is left and 0.2 solid basalt remains. The totals of melt and of each rock stay the
          // same.
          if (mb > 0) {
            C(cp.c_basalt) -= mb;
            C(cp.c_harz) += mb;
            F(m.m_basalt) += mb;
            F(m.m_harz) -= mb;
          }
          const celltracerinfo* cell = tracers ? &tracers->celltra(ix, iy, iz, ib) : nullptr;
          // Type code (and oxides) of the cell's solid and molten tracers.
          auto set_tracers = [&](double solid_type, double molten_type, const oxides* sol, const oxides* melt) {
            if (!cell) return;
            for (int k = 1; k <= cell->nsolidbshz + cell->nmoltenbshz; ++k) {
              // The list holds the solid tracers first and the molten ones after them, so the
              // position alone tells the phase.
              const bool solid = k <= cell->nsolidbshz;
              double* r = tracers->record(cell->tranum(k), ib);
              r[t.typepos - 1] = solid ? solid_type : molten_type;
              if (const oxides* o = solid ? sol : melt) {
                r[t.mgopos - 1] = (*o)[1];
                r[t.feopos - 1] = (*o)[2];
              }
            }
          };
          if (!t.oxides_compositions) {
            // Types change only if something was traded. Solid basalt 0.2 beside harzburgite 0.6
            // gives type 0.25; the clamps keep solid types in 0 to 1 and molten ones in 2 to 3.
            if (mb > 0)
              set_tracers(std::clamp(C(cp.c_basalt) / (C(cp.c_harz) + C(cp.c_basalt)), 0.0, 1.0),
                          2 + std::clamp(F(m.m_basalt) / (F(m.m_harz) + F(m.m_basalt)), 0.0, 1.0), nullptr, nullptr);
          } else {
            oxides bulk, melt{}, sol{};
            double fsum = 0, bsum = 0;
            for (int k = 0; k < 4; ++k) {
              bulk[k] = C(cp.c_sio2 + k) + F(m.m_sio2 + k);
              fsum += F(m.m_sio2 + k);
              bsum += bulk[k];
            }
            const double phi = truncate01(fsum / bsum);
            oxides_melt_solid_new(bulk, phi, melt, sol);
            for (int k = 0; k < 4; ++k) {
              C(cp.c_sio2 + k) = sol[k] * (1 - phi);
              F(m.m_sio2 + k) = melt[k] * phi;
            }
            // In oxide mode the type carries the SiO2 share instead of the basalt share: melt with
            // 0.45 SiO2 gets 2.45.
            set_tracers(std::clamp(sol[0], 0.0, 1.0), 2 + std::clamp(melt[0], 0.0, 1.0), &sol, &melt);
            // Truncation can still make phi exactly 0 or 1, and the absent phase is then all zero
            // and would fail its range test.
            if (phi > 0) {
              if (melt[0] < hz[0] - 1e-6) ORV_FAIL(local, "ERROR in equilibrate:melt fSiO2<harz");
              if (melt[0] > bas[0] + 1e-6) {
                std::vector<double> cc, ff;
                for (int i = 1; i <= cp.ncompfields; ++i) cc.push_back(C(i));
                for (int i = 1; i <= m.nmeltfields; ++i) ff.push_back(F(i));
                console::line(console::each_always, "ERROR in equilibrate:melt fSiO2>basalt", melt[0], bas[0]);
                console::line(console::each_always, "c", cc);
                console::line(console::each_always, "f", ff);
                console::flush(console::each_always);
                ORV_FAIL_PRINTED(local);
              }
            }
            if (phi < 1) {
              if (sol[0] < hz[0] - 1e-6) {
                console::line(console::each_always, "ERROR in equilibrate:solid fSiO2<harz");
                console::line(console::each_always, "oxides_solid:", sol);
                console::line(console::each_always, "ftot:", phi);
                console::flush(console::each_always);
                ORV_FAIL_PRINTED(local);
              }
              if (sol[0] > bas[0] + 1e-6) ORV_FAIL(local, "ERROR in equilibrate:solid fSiO2>basalt");
            }
          }
          // Counts the partly molten cells, including those where nothing was traded, so the mean
          // covers them too.
          ++ncells;
          dfsum += mb;
          dfmax = std::max(dfmax, mb);
        }
  // Collective sums: a process without any such cell must reach them as well.
  gisum(&ncells, 1, g);
  grsum(&dfsum, 1, g);
  grhigh(&dfmax, 1, g);
  // The small addend avoids 0/0 when no cell is partly molten; the mean then prints as 0.
  console::form(console::always, "(a,es12.2,a,es12.2)",
                "   Melt-solid equilibration dc: mean = ", dfsum / (ncells + 1e-6), "; max = ", dfmax);
}

}  // namespace orv
