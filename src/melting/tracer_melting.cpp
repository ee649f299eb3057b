#include "melting/tracer_melting.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "material/phase_fractions.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "state/comppars.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/meltstuff.hpp"
#include "state/tracerstuff.hpp"
#include "tracers/cell_lists.hpp"
#include "tracers/erupt_tracers.hpp"
#include "tracers/tracer_strain.hpp"
#include "tracers/tracers_to_fields.hpp"

namespace orv {
namespace {

constexpr const char* routine = "melt_freeze_continuous_tracers";
constexpr double df_cut = 1e-7;        // smaller cell changes move no mass
// A freezing tracer left lighter than this many ideal tracer masses freezes
// entirely. The bound is relative: as an absolute mass it would exceed the
// whole remainder of every small molten copy in a non-dimensional run
// (ideal masses near 1/ntracers), freeze out cells that still hold melt,
// and leave the eruption nothing to take.
constexpr double freeze_whole = 1e-7;

// x limited to [lo, hi]; not a number becomes nan_value.
double clamp_or(double x, double lo, double hi, double nan_value) {
  if (std::isnan(x)) return nan_value;
  return std::clamp(x, lo, hi);
}

// Basalt and harzburgite fractions of a cell's solid (melting) or melt
// (freezing) that change this step.
struct Fractions {
  double basalt = 0, harz = 0;
};

Fractions melting_fractions(FView<const double, 5> c, FView<const double, 5> df, int ix, int iy, int iz, int ib) {
  const meltstuff_t& ms = meltstuff;
  const comppars_t& cp = comppars;
  Fractions fr;
  const double cb = c(ix, iy, iz, ib, cp.c_basalt);
  if (cb > 0) fr.basalt = df(ix, iy, iz, ib, ms.m_basalt) / cb;
  if (ms.harzburgite_melts) {
    const double ch = c(ix, iy, iz, ib, cp.c_harz);
    if (ch > 0) fr.harz = df(ix, iy, iz, ib, ms.m_harz) / ch;
  }
  return fr;
}

Fractions freezing_fractions(FView<const double, 5> f, FView<const double, 5> df, int ix, int iy, int iz, int ib) {
  const meltstuff_t& ms = meltstuff;
  Fractions fr;
  const double fb = f(ix, iy, iz, ib, ms.m_basalt);
  if (fb > 0) fr.basalt = clamp_or(-df(ix, iy, iz, ib, ms.m_basalt) / fb, 0, 1, 1);
  if (ms.harzburgite_melts) {
    const double fh = f(ix, iy, iz, ib, ms.m_harz);
    if (fh > 0) fr.harz = clamp_or(-df(ix, iy, iz, ib, ms.m_harz) / fh, 0, 1, 1);
  }
  return fr;
}

// Giving tracer (record r): its basalt and harzburgite parts each lose
// their share fr. Returns the mass given.
double give_bshz(double* r, const Fractions& fr, bool molten, bool freezing) {
  const tracerstuff_t& t = tracerstuff;
  double& mass = r[t.masspos - 1];
  double& type = r[t.typepos - 1];
  const double tm = mass;
  const double b = molten ? type - 2 : type;
  double basalt = 0, harz = tm;
  if (!(b <= 1)) {
    basalt = tm;
    harz = 0;
  } else if (b > 0) {
    basalt = b * tm;
    harz = (1 - b) * tm;
  }
  double mb = basalt * (1 - fr.basalt), mh = harz * (1 - fr.harz);
  double total = 0, bnew = 0;
  if (mb > 0 || mh > 0) {
    if (mb > 0)
      mh = std::max(mh, 0.0);
    else
      mb = 0;
    total = mb + mh;
    bnew = total > 0 ? clamp_or(mb / total, 0, 1, 1) : 0;
    if (freezing && total < freeze_whole * t.tracer_ideal_mass) total = 0;
  }
  mass = total;
  type = (molten ? 2 : 0) + bnew;
  return tm - total;
}

// Receiving copy (record r): takes x(m_basalt) of basalt and, when
// harzburgite melts, x(m_harz) of harzburgite. Returns its mass before.
double receive_bshz(double* r, std::span<const double> x, bool molten) {
  const tracerstuff_t& t = tracerstuff;
  const meltstuff_t& ms = meltstuff;
  double& mass = r[t.masspos - 1];
  double& type = r[t.typepos - 1];
  const double tm = mass;
  const double b = molten ? type - 2 : type;
  const double mb = b * tm + x[static_cast<std::size_t>(ms.m_basalt - 1)];
  double mh = (1 - b) * tm;
  if (ms.harzburgite_melts) mh += x[static_cast<std::size_t>(ms.m_harz - 1)];
  const double total = mb + mh;
  mass = total;
  if (molten)
    type = total <= 0 ? 2.0 : clamp_or(2 + mb / total, 2, 3, 3);
  else
    type = total <= 0 ? 0.0 : clamp_or(mb / total, 0, 1, 1);
  return tm;
}

// Trace elements of one cell: the amounts carried out of the giving
// tracers, then (normalised) the concentrations of the moved material.
struct TraceWork {
  bool fractional = false;
  std::vector<double> moved;  // one amount per element

  void clear() { std::fill(moved.begin(), moved.end(), 0.0); }
  void normalise(double mass_sum, double guard) {
    for (double& v : moved) v /= mass_sum + guard;
  }

  // Calls step(concentration, partition coefficient, moved amount) for
  // every element of record r.
  template <class F>
  void each(double* r, F&& step) {
    const tracerstuff_t& t = tracerstuff;
    for (std::size_t i = 0; i < moved.size(); ++i)
      step(r[t.te1pos - 1 + static_cast<int>(i)], t.dpartition(static_cast<int>(i) + 1), moved[i]);
  }

  // A giver of mass tm that gave g at melt fraction F.
  void melt(double* r, double g, double tm, double F) {
    if (!fractional) return carry(r, g);
    each(r, [&](double& conc, double d, double& out) {
      const double den = d * (1 - F) + F;
      if (den == 0) {
        // D = 0 and nothing melted: the limit of a perfectly incompatible
        // element, which leaves the solid entirely for the melt.
        out += conc * tm;
        conc = 0;
        return;
      }
      const double in_melt = conc / den;
      out += in_melt * g;
      conc = d * in_melt;
    });
  }

  // A giver that gave g at frozen fraction F.
  void freeze(double* r, double g, double F) {
    if (!fractional) return carry(r, g);
    each(r, [&](double& conc, double d, double& out) {
      const double den = F * d + (1 - F);
      if (den == 0) {
        // D = 0 and the whole tracer froze: no melt is left to hold the
        // element, so it goes with the frozen mass instead of vanishing
        // with the emptied tracer.
        out += g * conc;
        return;
      }
      conc /= den;
      out += d * g * conc;
    });
  }

  // Without partitioning the moved mass carries the giver's concentrations.
  void carry(double* r, double g) {
    each(r, [&](double& conc, double, double& out) { out += conc * g; });
  }

  // A receiving copy whose mass went from tm to m_new; a copy that received
  // nothing keeps its values.
  void mix(double* r, double tm, double m_new) {
    if (!(m_new > 0)) return;
    each(r, [&](double& conc, double, double& in) { conc = ((m_new - tm) * in + tm * conc) / m_new; });
  }
};

// Oxide mode: the tracers carry SiO2 (in the type code), MgO and FeO
// fractions; XO is the rest. The solid (melting) or the melt (freezing) of
// a cell keeps a common composition: every giver takes the composition of
// what stays and keeps the same share of its mass; every copy of a cell
// receives the same oxide masses.
constexpr double oxide_bound = 1e-6;  // tolerance of the SiO2 range of the end members

class OxideWork {
 public:
  OxideWork(FView<const double, 5> c, FView<const double, 5> f, FView<const double, 5> df) : c_(c), f_(f), df_(df) {}

  void at(int ix, int iy, int iz, int ib, double dfc) {
    ix_ = ix;
    iy_ = iy;
    iz_ = iz;
    ib_ = ib;
    df_cell_ = dfc;
  }

  // The solid left in a melting cell.
  void start_melting() {
    const comppars_t& cp = comppars;
    double s = 0, solid = 0;
    for (int j = 0; j < 4; ++j) {
      fnew_[j] = cval(cp.c_sio2 + j) - dfval(m_oxide(j));
      s += fnew_[j];
      solid += cval(cp.c_sio2 + j);
    }
    left_ = s / solid;
    if (left_ < 1e-7) {
      left_ = 0;
      changed_ = 1;
      for (int j = 0; j < 4; ++j) fnew_[j] = dfval(m_oxide(j));
    } else {
      changed_ = 1 - left_;
      if (left_ > 0)
        for (double& v : fnew_) v /= s;
    }
  }

  // The melt left in a freezing cell.
  void start_freezing() {
    double s = 0, melt = 0;
    for (int j = 0; j < 4; ++j) {
      fnew_[j] = fval(m_oxide(j)) + dfval(m_oxide(j));
      s += fnew_[j];
      melt += fval(m_oxide(j));
    }
    left_ = s / melt;
    if (!(left_ >= 1e-7)) {
      left_ = 0;
      changed_ = 1;
    } else {
      for (double& v : fnew_) v /= s;
      changed_ = 1 - left_;
    }
  }

  // Share of each giver's mass that moves: melted or frozen.
  double changed() const { return changed_; }

  // A giver keeps the share left with the composition of what stays;
  // returns the mass given.
  double give(double* r, bool molten) const {
    const tracerstuff_t& t = tracerstuff;
    const double tm = r[t.masspos - 1];
    r[t.masspos - 1] = tm * left_;
    r[t.typepos - 1] = (molten ? 2 : 0) + fnew_[0];
    r[t.mgopos - 1] = fnew_[1];
    r[t.feopos - 1] = fnew_[2];
    return tm * changed_;
  }

  // Range checks of the solid left after melting.
  void check_solid_left() const {
    if (!(left_ > 0)) return;
    if (fnew_[0] < harz_sio2() - oxide_bound)
      stop(free_line("ERROR in melt_freeze1..: solid fSiO2<harz after melting", fnew_[0]) +
           free_line("fraction left:", left_) + free_line("foxide    ", old_) + free_line("foxide_new", fnew_) +
           free_line("mass_oxide_new:", mass_new_));
    if (fnew_[0] > basalt_sio2() + oxide_bound)
      stop(free_line("ERROR in melt_freeze2..: solid fSiO2>basalt after melting", fnew_[0]));
  }

  // Checks of the melt left after freezing.
  void check_melt_left() {
    if (*std::min_element(fnew_.begin(), fnew_.end()) < 0) stop(free_line("ERROR: oxide value <0"));
    if (!(left_ > 0)) return;
    if (fnew_[0] < harz_sio2() - oxide_bound) stop(free_line("ERROR in melt_freeze..: melt fSiO2<harz after freezing"));
    if (fnew_[0] > basalt_sio2() + oxide_bound) {
      const int nmf = meltstuff.nmeltfields;
      double fsum = 0, dfsum = 0, fdf = 0;
      for (int j = 0; j < 4; ++j) {
        fsum += fval(m_oxide(j));
        dfsum += dfval(m_oxide(j));
        fdf += fval(m_oxide(j)) + dfval(m_oxide(j));
      }
      std::vector<double> fr(static_cast<std::size_t>(nmf)), dfr(static_cast<std::size_t>(nmf));
      for (int m = 1; m <= nmf; ++m) {
        fr[m - 1] = fval(m) / fsum;
        dfr[m - 1] = dfval(m) / dfsum;
      }
      const int ms = meltstuff.m_sio2;
      stop(free_line("ERROR in melt_freeze..: melt fSiO2>basalt after freezing", fnew_[0], basalt_sio2()) +
           free_line("old foxide:", old_) + free_line("new foxide:", fnew_) +
           free_line("mass oxide new:", mass_new_) + free_line("tmass", tmass_) + free_line("cell f ", fr) +
           free_line("cell df", dfr) + free_line("cell fSiO2_new", (fval(ms) + dfval(ms)) / fdf));
    }
  }

  // A receiving copy takes the oxide masses x(m_sio2..m_xo); first and
  // current are list positions of the receiving range (diagnostics).
  // Returns the copy's mass before.
  double receive(double* r, std::span<const double> x, bool molten, int first, int current) {
    const tracerstuff_t& t = tracerstuff;
    tmass_ = r[t.masspos - 1];
    const double x1 = r[t.typepos - 1] - (molten ? 2 : 0), x2 = r[t.mgopos - 1], x3 = r[t.feopos - 1];
    const double xs[4] = {x1, x2, x3, 1 - x1 - x2 - x3};
    double total = 0;
    for (int j = 0; j < 4; ++j) {
      old_[j] = !(xs[j] <= 1) ? 1.0 : xs[j] > 0 ? xs[j] : 0.0;
      const double m = tmass_ * old_[j] + x[static_cast<std::size_t>(m_oxide(j) - 1)];
      mass_new_[j] = m > 0 ? m : 0.0;
      total += mass_new_[j];
    }
    fnew_received_.fill(0.0);
    if (total > 0)
      for (int j = 0; j < 4; ++j) fnew_received_[j] = mass_new_[j] / total;
    const double sio2 = fnew_received_[0];
    r[t.mgopos - 1] = fnew_received_[1];
    r[t.feopos - 1] = fnew_received_[2];
    if (molten) {
      if (sio2 < harz_sio2() - oxide_bound) {
        std::vector<double> d(4);
        for (int j = 0; j < 4; ++j) d[static_cast<std::size_t>(j)] = dfval(m_oxide(j));
        stop(free_line("ERROR in melt_freeze..: melt fSiO2<harz after melting", sio2, harz_sio2()) +
             free_line("df_cell ", df_cell_) + free_line("df:", d) + free_line("tmass old&new", tmass_, total) +
             free_line("old foxide:", old_) + free_line("new foxide:", fnew_received_));
      }
      if (sio2 > basalt_sio2() + oxide_bound)
        stop(free_line("ERROR in melt_freeze..: melt fSiO2>basalt after melting", sio2, basalt_sio2()));
      r[t.typepos - 1] = total > 0 ? clamp_or(2 + sio2, 2, 3, 3) : 2.0;
    } else {
      if (sio2 < harz_sio2() - oxide_bound)
        stop(free_line("ERROR in melt_freeze..:tra solid fSiO2<harz after freezing", sio2, harz_sio2()) +
             free_line(true, first, current) + free_line(ix_, iy_, iz_, ib_) +
             free_line("old tra oxides :", old_) + cell_df_line() + free_line(" frac left     :", left_) +
             received_lines(x) + free_line("new tra oxides :", fnew_received_));
      if (sio2 > basalt_sio2() + oxide_bound)
        stop(free_line("ERROR in melt_freeze..:solid fSiO2>basalt after freezing") +
             free_line("  basalt fSiO2 :", basalt_sio2()) + free_line("new tra oxides :", fnew_received_) +
             free_line("old tra oxides :", old_) + cell_df_line() + free_line(" frac left     :", left_) +
             received_lines(x));
      r[t.typepos - 1] = total > 0 ? clamp_or(sio2, 0, 1, 1) : 0.0;
    }
    r[t.masspos - 1] = total;
    return tmass_;
  }

 private:
  static int m_oxide(int j) { return meltstuff.m_sio2 + j; }
  static double harz_sio2() { return tracerstuff.oxides_harz(1); }
  static double basalt_sio2() { return tracerstuff.oxides_basalt(1); }
  double cval(int k) const { return c_(ix_, iy_, iz_, ib_, k); }
  double fval(int m) const { return f_(ix_, iy_, iz_, ib_, m); }
  double dfval(int m) const { return df_(ix_, iy_, iz_, ib_, m); }

  std::string cell_df_line() const {
    std::vector<double> d(static_cast<std::size_t>(meltstuff.nmeltfields));
    for (int m = 1; m <= meltstuff.nmeltfields; ++m) d[static_cast<std::size_t>(m - 1)] = dfval(m);
    return free_line("  df           :", d);
  }
  // The copy's mass before and after, and the shares of the received oxides.
  std::string received_lines(std::span<const double> x) const {
    double s = 0;
    for (int j = 0; j < 4; ++j) s += x[static_cast<std::size_t>(m_oxide(j) - 1)];
    std::vector<double> share(4);
    for (int j = 0; j < 4; ++j) share[static_cast<std::size_t>(j)] = x[static_cast<std::size_t>(m_oxide(j) - 1)] / s;
    return free_line("old & new tmass:", tmass_, tmass_ + s) + free_line("new mass oxides:", share);
  }
  // This process prints the diagnostic and takes every process down.
  [[noreturn]] static void stop(const std::string& text) {
    console::text(console::each_always, text);
    console::flush(console::each_always);
    ORV_FAIL_PRINTED(local);
  }

  FView<const double, 5> c_, f_, df_;
  int ix_ = 0, iy_ = 0, iz_ = 0, ib_ = 1;
  double df_cell_ = 0;
  double left_ = 0, changed_ = 0, tmass_ = 0;
  std::array<double, 4> fnew_{}, fnew_received_{}, old_{}, mass_new_{};
};

double rock_change(FView<const double, 5> df, int ix, int iy, int iz, int ib) {
  double s = 0;
  for (int m = 1; m <= meltstuff.nmeltfieldsrock; ++m) s += df(ix, iy, iz, ib, m);
  return s;
}

// Pass A: the zero-mass copies of every cell that melts or freezes; cells
// that lack the giving group drop their change. added: molten and solid
// copies; dropped: melting cells without solid, freezing cells without
// molten tracers.
void make_copies(TracerStore& ts, FView<double, 5> df, FView<double, 4> dt, int nx, int ny, int nz, int nb,
                 int added[2], int dropped[2]) {
  const int nmf = meltstuff.nmeltfields, nmr = meltstuff.nmeltfieldsrock;
  std::vector<double> vals(static_cast<std::size_t>(nmf));
  auto drop = [&](int ix, int iy, int iz, int ib) {
    for (int m = 1; m <= nmr; ++m) df(ix, iy, iz, ib, m) = 0;
    dt(ix, iy, iz, ib) = 0;
  };
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = 0; iz < nz; ++iz)
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = 0; ix < nx; ++ix) {
          const celltracerinfo& cell = ts.celltra(ix, iy, iz, ib);
          const int nsolid = cell.nsolidbshz, nmolten = cell.nmoltenbshz;
          for (int m = 1; m <= nmf; ++m) vals[m - 1] = df(ix, iy, iz, ib, m);
          if (nmf > 0 && *std::min_element(vals.begin(), vals.end()) < 0 &&
              *std::max_element(vals.begin(), vals.end()) > 0)
            console::line(console::each_always, "WARNING: df is +ve and -ve", ix, iy, iz, vals);
          const double dfc = rock_change(df, ix, iy, iz, ib);
          if (dfc > 0) {
            if (nsolid > 0) {
              for (int k = 1; k <= nsolid; ++k) copy_tracer_0mass_newtype(ts, cell.tranum(k), ib, 3.0);
              added[0] += nsolid;
            } else {
              ++dropped[0];
              drop(ix, iy, iz, ib);
            }
          } else if (dfc < 0) {
            if (nmolten > 0) {
              for (int k = nsolid + 1; k <= nsolid + nmolten; ++k)
                copy_tracer_0mass_newtype(ts, cell.tranum(k), ib, 1.0);
              added[1] += nmolten;
            } else {
              ++dropped[1];
              drop(ix, iy, iz, ib);
            }
          }
        }
}

// Cell statistics: count and summed change of melting and of freezing
// cells, and the largest change of each.
struct DfStats {
  double v[6] = {0, 0, 0, 0, 0, 0};
};

// Pass B: moves the mass of every melting and freezing cell from its
// givers to its copies.
void move_mass(TracerStore& ts, double total_time, FView<const double, 5> c, FView<const double, 5> f,
               FView<const double, 5> df, int nx, int ny, int nz, int nb, DfStats& st) {
  const meltstuff_t& ms = meltstuff;
  const tracerstuff_t& tr = tracerstuff;
  const int nmf = ms.nmeltfields;
  std::vector<double> x(static_cast<std::size_t>(nmf));
  // Without trace elements the element loops are empty.
  TraceWork te;
  te.fractional = ms.fractional_xtallisation_n_melting;
  te.moved.assign(static_cast<std::size_t>(tr.traceelements ? std::max(tr.ntraceelements, 0) : 0), 0.0);
  const int mp = tr.masspos - 1;
  const bool ox = tr.oxides_compositions;
  OxideWork oxw(c, f, df);

  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = 0; iz < nz; ++iz)
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = 0; ix < nx; ++ix) {
          const double dfc = rock_change(df, ix, iy, iz, ib);
          if (!(std::fabs(dfc) >= df_cut)) continue;
          const celltracerinfo& cell = ts.celltra(ix, iy, iz, ib);
          const int nsolid = cell.nsolidbshz, nmolten = cell.nmoltenbshz;
          te.clear();
          double mass_sum = 0;
          if (dfc > 0) {
            for (int k = 1; k <= cell.n; ++k) {
              tracer_melttime(ts, cell.tranum(k), ib, total_time);
              reset_tracer_strain(ts, cell.tranum(k), ib);
            }
            if (nmolten < 1) {
              console::line(console::each_always, "WARNING: cell with melting has 0 melt tracers");
              continue;
            }
            for (int m = 1; m <= nmf; ++m) x[m - 1] = cell.mass * df(ix, iy, iz, ib, m) / nsolid;
            st.v[0] += 1;
            st.v[1] += dfc;
            st.v[4] = std::max(st.v[4], dfc);
            const Fractions fr = ox ? Fractions{} : melting_fractions(c, df, ix, iy, iz, ib);
            if (ox) {
              oxw.at(ix, iy, iz, ib, dfc);
              oxw.start_melting();
            }
            for (int k = 1; k <= nsolid; ++k) {
              double* r = ts.record(cell.tranum(k), ib);
              const double tm = r[mp];
              const double g = ox ? oxw.give(r, false) : give_bshz(r, fr, false, false);
              mass_sum += g;
              te.melt(r, g, tm, ox ? oxw.changed() : tm > 0 ? g / tm : 0.0);
            }
            if (ox) oxw.check_solid_left();
            te.normalise(mass_sum, 1e-10);
            for (int k = nmolten + 1; k <= nmolten + nsolid; ++k) {
              double* r = ts.record(cell.tranum(k), ib);
              const double tm = ox ? oxw.receive(r, x, true, nmolten + 1, k) : receive_bshz(r, x, true);
              te.mix(r, tm, r[mp]);
            }
          } else {
            if (nsolid < 1) continue;
            for (int m = 1; m <= nmf; ++m) x[m - 1] = -cell.mass * df(ix, iy, iz, ib, m) / nmolten;
            st.v[2] += 1;
            st.v[3] -= dfc;
            st.v[5] = std::max(st.v[5], -dfc);
            const Fractions fr = ox ? Fractions{} : freezing_fractions(f, df, ix, iy, iz, ib);
            if (ox) {
              oxw.at(ix, iy, iz, ib, dfc);
              oxw.start_freezing();
            }
            for (int k = nsolid + 1; k <= nsolid + nmolten; ++k) {
              double* r = ts.record(cell.tranum(k), ib);
              const double tm = r[mp];
              const double g = ox ? oxw.give(r, true) : give_bshz(r, fr, true, true);
              mass_sum += g;
              te.freeze(r, g, ox ? oxw.changed() : tm > 0 ? g / tm : 0.0);
            }
            if (ox) oxw.check_melt_left();
            te.normalise(mass_sum, 1e-6);
            const int first = nsolid - nmolten + 1;
            for (int k = first; k <= nsolid; ++k) {
              double* r = ts.record(cell.tranum(k), ib);
              const double tm = ox ? oxw.receive(r, x, false, first, k) : receive_bshz(r, x, false);
              te.mix(r, tm, r[mp]);
            }
          }
        }
}

// f += df over all melt fields, and the solid of every material with a
// melt field loses what its melt gains; every point, ghosts included.
void apply_change(FView<double, 5> c, FView<double, 5> f, FView<const double, 5> df) {
  const meltstuff_t& ms = meltstuff;
  const comppars_t& cp = comppars;
  const std::pair<int, int> pairs[] = {{cp.c_basalt, ms.m_basalt}, {cp.c_harz, ms.m_harz},  {cp.c_prim, ms.m_prim},
                                       {cp.c_ccrust, ms.m_ccrust}, {cp.c_sio2, ms.m_sio2},  {cp.c_mgo, ms.m_mgo},
                                       {cp.c_feo, ms.m_feo},       {cp.c_xo, ms.m_xo}};
  const auto b = df.bounds();
  for (int ib = b[3].lo; ib <= b[3].hi; ++ib)
    for (int iz = b[2].lo; iz <= b[2].hi; ++iz)
      for (int iy = b[1].lo; iy <= b[1].hi; ++iy)
        for (int ix = b[0].lo; ix <= b[0].hi; ++ix) {
          for (int m = 1; m <= ms.nmeltfields; ++m) f(ix, iy, iz, ib, m) += df(ix, iy, iz, ib, m);
          for (const auto& [kc, km] : pairs)
            if (km > 0 && kc > 0) c(ix, iy, iz, ib, kc) -= df(ix, iy, iz, ib, km);
        }
}

}  // namespace

void melt_freeze_continuous_tracers(TracerStore& ts, double total_time, FView<double, 5> c, FView<double, 5> f,
                                    FView<double, 5> df, FView<double, 4> dt, FView<const double, 4> rho, int nx,
                                    int ny, int nz, int nb, FView<double, 4> cont_nrc) {
  const geominfo& g = grid.gl;
  const meltstuff_t& ms = meltstuff;
  check_layout(c, multi_layout(g, comppars.ncompfields), routine);
  check_layout(f, multi_layout(g, ms.nmeltfields), routine);
  check_layout(df, multi_layout(g, ms.nmeltfields), routine);
  check_layout(dt, scalar_layout(g), routine);
  check_layout(rho, scalar_layout(g), routine);
  ORV_CHECK(nx == g.nxpn && ny == g.nypn && nz == g.nzpn && nb == g.nbpn, routine,
            "local sizes are not those of the finest grid");

  // Step 1 and pass A.
  link_tracers_to_cells(ts, false);
  int counts[4] = {0, 0, 0, 0};  // molten and solid copies; cells dropped in melting and in freezing
  make_copies(ts, df, dt, nx, ny, nz, nb, counts, counts + 2);

  // Step 3.
  gisum(counts, 4, g);
  if (counts[0] + counts[1] > 0) {
    console::form("(a,i8,a,i8,a)", "   Added: ", counts[0], " molten and", counts[1], " solid tracers");
    link_tracers_to_cells(ts, false);
  }
  if (counts[2] > 0) console::line(console::always, "WARNING: no solid  tracers in", counts[2], "cells with melting");
  if (counts[3] > 0) console::line(console::always, "WARNING: no molten tracers in", counts[3], "cells with freezing");

  // Pass B.
  DfStats st;
  move_mass(ts, total_time, c, f, df, nx, ny, nz, nb, st);

  // Steps 5 and 6.
  apply_change(c, f, df);
  tracers_to_cf(ts, c, f, rho, nx, ny, nz, nb, false, false, cont_nrc);
  console::line("  ********end of melt_freeze_continuous_tracers");
  cf_check(c, f, nx, ny, nz, nb);
  delete_0mass_tracers(ts);

  // Step 7.
  grsum(st.v, 4, g);
  grhigh(st.v + 4, 2, g);
  if (st.v[0] > 0) st.v[1] /= st.v[0];
  if (st.v[2] > 0) st.v[3] /= st.v[2];
  console::form("(a,1pg8.2,a,1pg8.2,a)", "   Melting  fraction (in cells w/melting) : mean = ", 100 * st.v[1],
                "%; max = ", 100 * st.v[4], "%");
  console::form("(a,1pg8.2,a,1pg8.2,a)", "   Freezing fraction (in cells w/freezing): mean = ", 100 * st.v[3],
                "%; max = ", 100 * st.v[5], "%");
}

void molten_tracer_counts(const TracerStore& ts, FView<int, 4> nmolten) {
  const geominfo& g = grid.gl;
  check_layout(nmolten, scalar_layout(g), "molten_tracer_counts");
  ORV_CHECK(ts.celltra.allocated(), "the per-cell tracer lists have not been built");
  nmolten.fill(0);
  for (int ib = 1; ib <= g.nbpn; ++ib)
    for (int iz = 0; iz < g.nzpn; ++iz)
      for (int iy = 0; iy < g.nypn; ++iy)
        for (int ix = 0; ix < g.nxpn; ++ix) nmolten(ix, iy, iz, ib) = ts.celltra(ix, iy, iz, ib).nmoltenbshz;
}

}  // namespace orv
