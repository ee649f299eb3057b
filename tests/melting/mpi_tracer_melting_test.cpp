// mpi-procs: 1 2 4
// Melting and freezing on tracers and the transport tracers of leaving melt
// on a 4x4x8 box, whose column 2 and 4 processes split: every process
// treats its own cells, and the copies, the dropped cells, the statistics
// and the transport tracers add up over the processes to the same totals
// on every layout.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/format.hpp"
#include "melting/tracer_melting.hpp"
#include "melting/transport_tracers.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "tracers/cell_lists.hpp"
#include "tracers/tracer_test_run.hpp"
#include "tracers/tracers_to_fields.hpp"
#include "state/settings_writer.hpp"

namespace orv {
namespace {

// The 4x4x8 box (width 0.5, depth 1) with melting on and an empty store.
void column_box(TracerStore& ts, const std::function<void()>& keys = [] {}) {
  tracertest::start_melting(tracertest::Box{4, 4, 8, true}, ts, keys);
}

// A tracer at the centre of global layer kz in every global column.
void in_every_column(TracerStore& ts, int kz, double type, double mass) {
  tracertest::one_per_column(ts, grid.zg(1, kz), type, mass);
}

// Sets v(ix, iy, iz, 1, m) in every local cell of global layer kz.
template <class A>
void on_layer(A& v, int kz, int m, double value) {
  const geominfo& g = grid.gl;
  const int iz = kz - g.iz0;
  if (iz < 0 || iz >= g.nzpn) return;
  for (int iy = 0; iy < g.nypn; ++iy)
    for (int ix = 0; ix < g.nxpn; ++ix) v(ix, iy, iz, 1, m) = value;
}

struct Totals {
  int count = 0;
  double mass = 0, molten = 0;
};

Totals totals(const TracerStore& ts) {
  const tracerstuff_t& t = tracerstuff;
  Totals s;
  s.count = ts.ntrl(1);
  for (int i = 1; i <= ts.ntrl(1); ++i) {
    const double* r = ts.record(i, 1);
    EXPECT_TRUE(tracer_point_is_mine(r[0], r[1], r[2], 1));
    s.mass += r[t.masspos - 1];
    if (r[t.typepos - 1] >= 2) s.molten += r[t.masspos - 1];
  }
  gisum(&s.count, 1, grid.gl);
  double m[2] = {s.mass, s.molten};
  grsum(m, 2, grid.gl);
  s.mass = m[0];
  s.molten = m[1];
  return s;
}

TEST(MpiTracerMelting, CellsOfEveryProcessMeltAndFreeze) {
  TracerStore ts;
  column_box(ts);
  const geominfo& g = grid.gl;
  in_every_column(ts, 1, 1.0, 1.0);  // melts: basalt half of the cell
  in_every_column(ts, 1, 0.0, 1.0);
  in_every_column(ts, 6, 0.0, 1.0);  // freezes: melt half of the cell
  in_every_column(ts, 6, 3.0, 1.0);
  in_every_column(ts, 4, 3.0, 1.0);  // would melt, holds no solid
  FArray<double, 5> c(multi_layout(g, comppars.ncompfields)), f(multi_layout(g, meltstuff.nmeltfields));
  FArray<double, 5> df(multi_layout(g, meltstuff.nmeltfields));
  FArray<double, 4> dt(scalar_layout(g)), rho(scalar_layout(g)), nrc(scalar_layout(g));
  c.fill(0.0);
  f.fill(0.0);
  df.fill(0.0);
  dt.fill(0.0);
  rho.fill(1.0);
  nrc.fill(0.0);
  testing::internal::CaptureStdout();
  tracers_to_cf(ts, c, f, rho, g.nxpn, g.nypn, g.nzpn, g.nbpn, false, false, nrc);
  const int mb = meltstuff.m_basalt;
  on_layer(df, 1, mb, 0.1);
  on_layer(df, 6, mb, -0.2);
  on_layer(df, 4, mb, 0.1);
  melt_freeze_continuous_tracers(ts, 1.0, c, f, df, dt, rho, g.nxpn, g.nypn, g.nzpn, g.nbpn, nrc);
  const std::string out = testing::internal::GetCapturedStdout();

  // Every cell keeps its mass; the copies carry 0.1 each and 0.4.
  testing::internal::CaptureStdout();
  link_tracers_to_cells(ts, false);
  testing::internal::GetCapturedStdout();
  for (int iz = 0; iz < g.nzpn; ++iz) {
    const int kz = iz + g.iz0;
    const double want = kz == 1 || kz == 6 ? 2.0 : kz == 4 ? 1.0 : 0.0;
    for (int iy = 0; iy < g.nypn; ++iy)
      for (int ix = 0; ix < g.nxpn; ++ix) EXPECT_NEAR(ts.celltra(ix, iy, iz, 1).mass, want, 1e-14) << kz;
  }
  const Totals s = totals(ts);
  EXPECT_EQ(s.count, 5 * 16 + 48);  // a molten copy of each solid tracer, a solid one of each molten
  EXPECT_NEAR(s.mass, 80.0, 1e-12);
  EXPECT_NEAR(s.molten, 16 * (1 + 0.2 + 0.6), 1e-12);
  if (control.me0) {
    EXPECT_NE(out.find(fformat("(a,i8,a,i8,a)", "   Added: ", 32, " molten and", 16, " solid tracers")),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(free_line("WARNING: no solid  tracers in", 16, "cells with melting")), std::string::npos);
    EXPECT_EQ(out.find("WARNING: no molten"), std::string::npos);
    EXPECT_NE(out.find(fformat("(a,1pg8.2,a,1pg8.2,a)", "   Melting  fraction (in cells w/melting) : mean = ", 10.0,
                               "%; max = ", 10.0, "%")),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(fformat("(a,1pg8.2,a,1pg8.2,a)", "   Freezing fraction (in cells w/freezing): mean = ", 20.0,
                               "%; max = ", 20.0, "%")),
              std::string::npos);
  }
}

TEST(MpiTracerMelting, TransportTracersOfEveryProcess) {
  TracerStore ts;
  column_box(ts, [] {
    writable(meltstuff).eruption = writable(meltstuff).intrusion = true;
    writable(meltstuff).erupt_fraction = writable(meltstuff).intrude_fraction = 0.5;
  });
  const geominfo& g = grid.gl;
  for (int kz : {1, 6}) {
    in_every_column(ts, kz, 2.4, 1.0);
    in_every_column(ts, kz, 2.8, 3.0);
  }
  FArray<double, 4> ftot(scalar_layout(g));
  FArray<double, 5> df_ei(multi_layout(g, 2));
  ftot.fill(0.2);
  df_ei.fill(0.0);
  for (int kz : {1, 6}) {
    on_layer(df_ei, kz, 1, -0.05);
    on_layer(df_ei, kz, 2, -0.03);
  }
  testing::internal::CaptureStdout();
  remove_erupta_intruda_continuoustra(ts, ftot, df_ei, g.nxpn, g.nypn, g.nzpn, g.nbpn);
  const std::string out = testing::internal::GetCapturedStdout();
  const Totals s = totals(ts);
  EXPECT_EQ(s.count, 4 * 32);
  EXPECT_NEAR(s.mass, 32 * 4.0, 1e-12);
  EXPECT_NEAR(s.molten, 32 * (2.4 + 1.0 + 0.6), 1e-12);  // types 4-5 and 9-10 count above 2
  double transport = 0;
  for (int i = 1; i <= ts.ntrl(1); ++i)
    if (ts.tra(tracerstuff.typepos, i, 1) >= 4) transport += ts.tra(tracerstuff.masspos, i, 1);
  grsum(&transport, 1, g);
  EXPECT_NEAR(transport, 32 * 1.6, 1e-12);
  if (control.me0) {
    const double ideal = tracerstuff.tracer_ideal_mass;
    EXPECT_NE(out.find(fformat("(a,i6,a,es8.2,a,es8.2,a,es8.2)", "   Generated", 64,
                               " erupting/intruding transport tracers; mass/ideal=", 0.6 / ideal, " to ", 1.0 / ideal,
                               ", mean=", 0.8 / ideal)),
              std::string::npos)
        << out;
  }
}

}  // namespace
}  // namespace orv
