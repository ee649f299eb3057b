#include "tracers/tracers_to_fields.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "conditions/sidesbcs.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/halo_exchange.hpp"
#include "parallel/message.hpp"
#include "state/comppars.hpp"
#include "state/contstuff.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/meltstuff.hpp"
#include "parallel/timing_table.hpp"
#include "state/tracerstuff.hpp"
#include "tracers/empty_cells.hpp"
#include "material/oxide_mapping.hpp"
#include "tracers/tracer_cells.hpp"
#include "tracers/tracer_checks.hpp"

namespace orv {
namespace {

constexpr int max_fields = 25;

// One cell that a tracer reaches and its share of the tracer.
struct Target {
  int ix, iy, iz;
  double s;
};

// Work arrays and what the deposit needs of the call.
struct Deposit {
  FView<double, 5> c, f;
  FArray<double, 4> n;    // collected weight per cell
  FArray<double, 5> nrc;  // continent counts per cell and number (0:ncont), continents on tracers only
  bool linear = false;
};

[[noreturn]] void unknown_type(const double* r, double t, int i, int ib) {
  console::line(console::each_always, "unknown tracer type", t);
  console::line(console::each_always, i, ib);
  console::line(console::each_always, std::vector<double>(r, r + tracerstuff.ntracervar));
  console::flush(console::each_always);
  ORV_FAIL_PRINTED(local);
}

// Hands each composition share of a tracer with tracers everywhere to
// addc(field, value) and each melt share to addf(field, value), by its type.
template <class AddC, class AddF>
void composition_shares(const double* r, int i, int ib, AddC&& addc, AddF&& addf) {
  const tracerstuff_t& ts = tracerstuff;
  const comppars_t& cp = comppars;
  const meltstuff_t& ms = meltstuff;
  const double t = r[ts.typepos - 1];
  const bool ox = ts.oxides_compositions;
  const double mgo = ox ? r[ts.mgopos - 1] : 0.0, feo = ox ? r[ts.feopos - 1] : 0.0;
  // In oxide mode the type code is the SiO2 fraction; XO is the rest.
  auto oxides = [&](auto&& add, double sio2, int k_sio2, int k_mgo, int k_feo, int k_xo) {
    add(k_sio2, sio2);
    add(k_mgo, mgo);
    add(k_feo, feo);
    add(k_xo, 1 - sio2 - mgo - feo);
  };
  if (t >= 0 && t <= 1) {
    if (ox) {
      oxides(addc, t, cp.c_sio2, cp.c_mgo, cp.c_feo, cp.c_xo);
    } else {
      addc(cp.c_basalt, t);
      addc(cp.c_harz, 1 - t);
    }
  } else if (t >= 2 && t <= 3) {
    const double m = t - 2;
    if (ox) {
      oxides(addf, m, ms.m_sio2, ms.m_mgo, ms.m_feo, ms.m_xo);
    } else {
      addf(ms.m_basalt, m);
      if (ms.harzburgite_melts) addf(ms.m_harz, 1 - m);
    }
  } else if (t == 7) {
    addc(cp.c_prim, 1);
  } else if (t == 8) {
    addc(cp.c_ccrust, 1);
  } else if (t == 6) {
    addc(cp.c_air, 1);
  } else if (t == 13) {
    addc(cp.c_archean, 1);
  } else if (t == 14) {
    addc(cp.c_proterozoic, 1);
  } else if (t == 15) {
    addc(cp.c_phanerozoic, 1);
  } else if (t >= 16 && t <= 17) {
    const double m = t - 16;
    addc(cp.c_metal, 1 - m);
    if (ms.metal_melts && m > 0) addf(ms.m_metal, m);
  } else {
    unknown_type(r, t, i, ib);
  }
}

// The part of a tracer's weight that makes composition field 1, plus, with
// melting, melt field 1: what Cmass_error follows. With tracers only in a
// layer, field 1 is the tracers' own mass.
double field1_share(const double* r, int i, int ib) {
  const tracerstuff_t& ts = tracerstuff;
  const double w = ts.tracers_everywhere ? r[ts.masspos - 1] / ts.tracer_ideal_mass : 1.0;
  if (!ts.tracers_everywhere) return w;
  double q = 0;
  composition_shares(
      r, i, ib, [&](int k, double v) { if (k == 1) q += v; },
      [&](int k, double v) { if (control.melting && k == 1) q += v; });
  return w * q;
}

// Adds one tracer (record i of local block ib) to the sums.
void deposit_tracer(Deposit& d, const double* r, int i, int ib) {
  const tracerstuff_t& ts = tracerstuff;
  const comppars_t& cp = comppars;
  const double w = ts.tracers_everywhere ? r[ts.masspos - 1] / ts.tracer_ideal_mass : 1.0;

  std::array<Target, 8> tg;
  int nt = 0;
  if (!d.linear) {
    const TracerCell k = tracer_cell(r);
    tg[0] = {k.ix, k.iy, k.iz, w};
    nt = 1;
  } else {
    const LinearStencil st = linear_stencil(r);
    if (!st.plausible) report_implausible_stencil("tr_to_C", i, r, st);
    for_each_corner(st, control.twod_xz, control.twod_yz,
                    [&](int jx, int jy, int jz, double wt) { tg[static_cast<std::size_t>(nt++)] = {jx, jy, jz, wt * w}; });
  }
  // Absent fields (number -1) receive nothing.
  auto addc = [&](int k, double q) {
    if (k <= 0) return;
    for (int m = 0; m < nt; ++m) d.c(tg[m].ix, tg[m].iy, tg[m].iz, ib, k) += tg[m].s * q;
  };
  auto addf = [&](int k, double q) {
    if (!control.melting || k <= 0) return;
    for (int m = 0; m < nt; ++m) d.f(tg[m].ix, tg[m].iy, tg[m].iz, ib, k) += tg[m].s * q;
  };

  if (ts.tracers_everywhere) composition_shares(r, i, ib, addc, addf);

  // Trace elements and grain sizes: the record's slots from te1pos map one
  // to one onto the fields c_te1..c_xxn; the first grain size is averaged
  // as its logarithm.
  for (int k = cp.c_te1; k <= cp.c_xxn; ++k) {
    const int slot = ts.te1pos + k - cp.c_te1;
    const double q = r[slot - 1];
    addc(k, ts.track_grainsize && slot == ts.gspos ? std::log(q) : q);
  }

  if (control.cont_tracers) {
    const double v = r[ts.contpos - 1];
    const double icont = d.linear ? std::trunc(v) : std::round(v);
    // A number outside 0..ncont has no count slot and is not counted.
    if (icont >= 0 && icont <= contstuff.ncont)
      for (int m = 0; m < nt; ++m) d.nrc(tg[m].ix, tg[m].iy, tg[m].iz, ib, static_cast<int>(icont)) += 1;
  }

  for (int m = 0; m < nt; ++m) d.n(tg[m].ix, tg[m].iy, tg[m].iz, ib) += tg[m].s;
}

// Continent number of each interior cell: the highest number whose count
// beats the count of the number just below it.
void continent_numbers(const Deposit& d, FView<double, 4> cont_nrc) {
  const geominfo& g = grid.gl;
  for (int ib = 1; ib <= g.nbpn; ++ib)
    for (int iz = 0; iz < g.nzpn; ++iz)
      for (int iy = 0; iy < g.nypn; ++iy)
        for (int ix = 0; ix < g.nxpn; ++ix)
          for (int k = 1; k <= contstuff.ncont; ++k)
            if (d.nrc(ix, iy, iz, ib, k) > d.nrc(ix, iy, iz, ib, k - 1)) cont_nrc(ix, iy, iz, ib) = k;
}

struct Stats {
  double pmin = 10000, pmax = 0, fsum = 0;
  std::array<double, max_fields> cmin, cmax, csum;
  Stats() {
    cmin.fill(10000);
    cmax.fill(0);
    csum.fill(0);
  }
  void add_c(int k, double v, double mass) {
    cmin[k - 1] = std::min(cmin[k - 1], v);
    cmax[k - 1] = std::max(cmax[k - 1], v);
    csum[k - 1] += v * mass;
  }
};

// Percentage of a count among `total` cells.
double percent(int count, double total) { return 100.0 * count / total; }

void report_empty_cells(std::array<int, 4> n0) {
  gisum(n0.data(), 4, grid.gl);
  const double nxt = grid.nxtot, nyt = grid.nytot, nzt = grid.nztot, nbt = grid.nbtot;
  double xy_total, int_total;
  if (control.twod_xz) {
    xy_total = 2 * nzt;
    int_total = (nzt - 2) * (nxt - 2);
  } else if (control.twod_yz) {
    xy_total = 2 * nzt;
    int_total = (nzt - 2) * (nyt - 2);
  } else {
    xy_total = 2 * (nyt + nxt) * nzt * nbt;
    int_total = nbt * (nzt - 2) * (nxt - 2) * (nyt - 2);
  }
  const struct {
    int count;
    double total;
    const char* label;
  } kinds[] = {{n0[n0_top], nxt * nyt * nbt, "%) top cells"},
               {n0[n0_bot], nxt * nyt * nbt, "%) bottom cells"},
               {n0[n0_edge], xy_total, "%) xy-edge cells"},
               {n0[n0_internal], int_total, "%) internal cells"}};
  for (const auto& k : kinds)
    if (k.count > 0)
      console::line("WARNING: 0 tracers in", k.count, "(", percent(k.count, k.total), k.label);
}

// Volume of a cell for the trace elements per cell mass.
double cell_volume(const geominfo& g, int ix, int iz) {
  double v = g.dx * g.dy * (g.dz(0, iz) + g.dz(1, iz));
  if (control.spherical) {
    const double rmean = (g.rad(0, iz) + g.rad(0, iz + 1)) / 2;
    v *= g.sinth(1, ix) * rmean * rmean;
  }
  return v;
}

// Averages with tracers everywhere: fill, divide, convert, statistics.
void complete_everywhere(Deposit& d, FView<const double, 4> rho, bool use_cell_mass, Stats& st) {
  const geominfo& g = grid.gl;
  const comppars_t& cp = comppars;
  const tracerstuff_t& ts = tracerstuff;
  const int nc = cp.ncompfields, nm = control.melting ? meltstuff.nmeltfields : 0;
  const CellCensus census = census_cells(d.n);
  st.pmin = census.pmin;
  st.pmax = census.pmax;
  if (empty_anywhere(census)) {
    std::vector<FView<double, 4>> sums;
    for (int k = 1; k <= nc; ++k) sums.push_back(component(d.c, k));
    for (int k = 1; k <= nm; ++k) sums.push_back(component(d.f, k));
    fill_empty_cells(d.n, sums, census.pmax, census.empty());
  }
  report_empty_cells(census.n0cell);

  const bool per_cell_mass = ts.ntraceelements > 0 && use_cell_mass;
  if (per_cell_mass && control.cylindrical) ORV_FAIL(collective, "ERROR: cylindrical cellvol not implemented");
  std::array<double, max_fields> cell{}, melt{};
  each_owned_cell(g, [&](int ix, int iy, int iz, int ib) {
    const double cwt = d.n(ix, iy, iz, ib);
    for (int k = 1; k <= nc; ++k) cell[k - 1] = d.c(ix, iy, iz, ib, k) / cwt;
    double largest = cell[0];
    for (int k = 2; k <= cp.ncompfieldsbulk; ++k) largest = std::max(largest, cell[k - 1]);
    if (cp.ncompfieldsbulk >= 1 && largest > 1.05) {
      FmtItems items("TRACER ERROR c>1:", ix, iy, iz, cwt);
      for (int k = 1; k <= nc; ++k) items.add(cell[k - 1]);
      console::line(console::each_always, items);
    }
    if (per_cell_mass) {
      const double cellmass = cell_volume(g, ix, iz) * rho(ix, iy, iz, ib);
      for (int k = cp.c_te1; k <= cp.c_ten; ++k) cell[k - 1] *= cwt * ts.tracer_ideal_mass / cellmass;
    }
    map_oxides_to_fixedcomps(std::span<double>(cell.data(), static_cast<std::size_t>(nc)), "solid");
    const double mass = g.dvol(ix, iy, iz) * rho(ix, iy, iz, ib);
    for (int k = 1; k <= nc; ++k) {
      d.c(ix, iy, iz, ib, k) = cell[k - 1];
      st.add_c(k, cell[k - 1], mass);
    }
    if (control.melting) {
      for (int k = 1; k <= nm; ++k) melt[k - 1] = d.f(ix, iy, iz, ib, k) / cwt;
      map_oxides_to_fixedcomps(std::span<double>(melt.data(), static_cast<std::size_t>(nm)), "melt ");
      for (int k = 1; k <= nm; ++k) d.f(ix, iy, iz, ib, k) = melt[k - 1];
      if (nm >= 1) st.fsum += melt[0] * mass;
    }
  });
  if (ts.track_grainsize && cp.c_gs > 0)
    each_owned_cell(g, [&](int ix, int iy, int iz, int ib) {
      d.c(ix, iy, iz, ib, cp.c_gs) = std::exp(d.c(ix, iy, iz, ib, cp.c_gs));
    });
}

// Tracers only in a layer, each of the ideal mass: field 1 is the share of
// the cell's mass made of tracers.
void complete_layer(Deposit& d, FView<const double, 4> rho, Stats& st) {
  const geominfo& g = grid.gl;
  const int nc = comppars.ncompfields, iymid = g.nypn / 2;
  each_owned_cell(g, [&](int ix, int iy, int iz, int ib) {
    const double n = d.n(ix, iy, iz, ib);
    st.pmin = std::min(st.pmin, n);
    st.pmax = std::max(st.pmax, n);
    d.c(ix, iy, iz, ib, 1) = n * tracerstuff.tracer_ideal_mass / (g.dvol(ix, iymid, iz) * rho(ix, iy, iz, ib));
    for (int k = 1; k <= nc; ++k) {
      double& v = d.c(ix, iy, iz, ib, k);
      if (tracerstuff.ctr_truncate && v >= 1) v = 1;
      st.add_c(k, v, g.dvol(ix, iy, iz));
    }
  });
}

// The one line of the tracer-to-field statistics.
std::string report_line(const Stats& st, bool linear) {
  std::string out = fformat("(a,f6.1,a,f7.1,$)",
                 linear ? "   Tracers: #masses/cell(wtd,lin)=" : "   Tracers: #masses/cell(wtd,cell)=", st.pmin, " -",
                 st.pmax);
  out += fformat("(a,f6.3,a,f6.3,$)", "; C1=", st.cmin[0], " -", st.cmax[0]);
  for (int k = 2; k <= comppars.ncompfields; ++k) {
    const double hi = st.cmax[k - 1], a = std::abs(hi);
    const bool sci = a >= 10 || (a < 0.01 && hi != 0);
    const char* fmt = k <= 9 ? (sci ? "(a,i1,a,es8.1,a,es8.1,$)" : "(a,i1,a,f6.3,a,f6.3,$)")
                             : (sci ? "(a,i2,a,es8.1,a,es8.1,$)" : "(a,i2,a,f6.3,a,f6.3,$)");
    out += fformat(fmt, "; C", k, "=", st.cmin[k - 1], " -", hi);
  }
  return out + "\n";
}

// This process's share of tracer_composition_mass.
double local_composition_mass(const TracerStore& ts) {
  double q = 0;
  for (int ib = 1; ib <= grid.gl.nbpn; ++ib)
    for (int i = 1; i <= ts.ntrl(ib); ++i) {
      const double* r = ts.record(i, ib);
      q += tracer_census_weight(r, ib) * field1_share(r, i, ib);
    }
  return q * tracerstuff.tracer_ideal_mass;
}

}  // namespace

double tracer_composition_mass(const TracerStore& ts) {
  double q = local_composition_mass(ts);
  grsum(&q, 1, grid.gl);
  return q;
}

void tracers_to_cf(TracerStore& ts, FView<double, 5> c, FView<double, 5> f, FView<const double, 4> rho, int nx,
                   int ny, int nz, int nb, bool linear_interpolation, bool use_cell_mass, FView<double, 4> cont_nrc) {
  const double start = dclock();
  const geominfo& g = grid.gl;
  const comppars_t& cp = comppars;
  const int nc = cp.ncompfields;
  ORV_CHECK(nx == g.nxpn && ny == g.nypn && nz == g.nzpn && nb == g.nbpn,
            "local sizes differ from the finest grid");
  ORV_CHECK(nc >= 1 && nc <= max_fields, "number of composition fields out of range");
  check_layout(c, multi_layout(g, nc), "tracers_to_cf");
  check_layout(rho, scalar_layout(g), "tracers_to_cf");
  if (control.melting) check_layout(f, multi_layout(g, meltstuff.nmeltfields), "tracers_to_cf");
  if (control.cont_tracers) check_layout(cont_nrc, scalar_layout(g), "tracers_to_cf");

  // Sums start from 0 everywhere, ghosts included.
  c.fill(0.0);
  if (control.melting) f.fill(0.0);
  Deposit d{c, f, FArray<double, 4>(scalar_layout(g)), {}, linear_interpolation};
  d.n.fill(0.0);
  if (control.cont_tracers) {
    d.nrc.allocate(Range{-1, nx}, Range{-1, ny}, Range{-1, nz}, Range{1, nb}, Range{0, contstuff.ncont});
    d.nrc.fill(0.0);
    cont_nrc.fill(0.0);
  }

  for (int ib = 1; ib <= nb; ++ib)
    for (int i = 1; i <= ts.ntrl(ib); ++i) deposit_tracer(d, ts.record(i, ib), i, ib);
  double carried = local_composition_mass(ts);

  // Linear weights that reached a neighbouring process's cells go there.
  if (linear_interpolation) {
    add_ghost_sums(c, g);
    if (control.melting) add_ghost_sums(f, g);
    add_ghost_sums(as_components(d.n.view()), g);
    if (control.cont_tracers) add_ghost_sums(d.nrc.view(), g);
  }

  if (control.cont_tracers) continent_numbers(d, cont_nrc);

  Stats st;
  if (tracerstuff.tracers_everywhere)
    complete_everywhere(d, rho, use_cell_mass, st);
  else
    complete_layer(d, rho, st);

  grlow(&st.pmin, 1, g);
  grlow(st.cmin.data(), nc, g);
  grhigh(&st.pmax, 1, g);
  grhigh(st.cmax.data(), nc, g);
  grsum(st.csum.data(), nc, g);
  grsum(&st.fsum, 1, g);
  grsum(&carried, 1, g);

  // The composition mass that the tracers carry now against what they
  // carried at the start, both as tracer masses: neither the density of
  // the cells nor the averaging onto them moves the figure, only
  // composition that the tracers gain or lose.
  const tracerstuff_t& t = tracerstuff;
  TracerBudget& budget = ts.budget;
  budget.cmass_error = 0;
  if (t.c_mass != 0) budget.cmass_error = 100 * (carried - t.c_mass) / t.c_mass;
  console::text(report_line(st, linear_interpolation));

  for (int k = 1; k <= nc; ++k) scalar_sidesbcs(component(c, k), g, cp.outc_val);
  if (control.melting)
    for (int k = 1; k <= meltstuff.nmeltfields; ++k) scalar_sidesbcs(component(f, k), g, 0.0);

  budget.cf_used_lininterp = linear_interpolation;
  timing_add(timing_t::tra2c, start);
}

}  // namespace orv
