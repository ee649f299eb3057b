// mpi-procs: 1 2 4 8
// Tracers on 1, 2, 4 and 8 processes: an even lattice of 729 tracers in a
// periodic 16^3 unit box keeps every tracer through a uniform flow, each
// tracer moving by n dt u (mod the width) and held by the process that owns
// its position; every written tracer file holds each start position once,
// the ideal mass of every tracer and the records of each process in node
// order; a point on a sub-block face belongs to the upper process, one on
// a wall between processes to the lower (the layer below it); an exchange
// that would overflow a store grows it and keeps every tracer;
// on the Yin-Yang shell every tracer is held by one block and copied into
// the other where that block covers it, also after the blocks moved their
// records apart, and the mass check counts each tracer once; with a
// time step beyond the advective limit the tracers move across several
// sub-blocks, end where one move would take them and reach their owners,
// with the record layout of one process; the velocity at
// a point near a face between processes is the same whichever of them
// evaluates it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tracers/tracer_file.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "parallel/yinyang_tables.hpp"
#include "tracer_file_reader.hpp"
#include "tracer_test_run.hpp"
#include "state/timestep.hpp"
#include "state/settings_writer.hpp"
#include "tracers/tracer_advection.hpp"
#include "tracers/tracer_diagnostics.hpp"
#include "tracers/tracer_exchange.hpp"
#include "tracers/tracer_store.hpp"
#include "tracers/velocity_interp.hpp"

namespace orv {
namespace {

constexpr double ux = 0.37, uy = -0.23, uz = 0.011, dt = 0.05;

FArray<double, 5> uniform_flow(double wx = ux, double wy = uy, double wz = uz) {
  FArray<double, 5> u(vp_layout(grid.gl));
  u.fill(0.0);
  const FView<double, 5> v = u.view();
  const double w[3] = {wx, wy, wz};
  for (int c = 1; c <= 3; ++c) component(v, c).fill(w[c - 1]);
  return u;
}

int total_tracers(const TracerStore& ts) {
  int n = 0;
  for (int ib = 1; ib <= grid.nbtot; ++ib) n += ts.ntrg(ib);
  return n;
}

// Distance of a - b to the nearest multiple of width.
double periodic_gap(double a, double b, double width) {
  const double d = a - b;
  return std::abs(d - std::round(d / width) * width);
}

// A folder that every process of the run shares.
std::string shared_folder() {
  std::string name = "mpi_tracers_np" + std::to_string(numnodes_global());
  std::filesystem::create_directories(name);
  return name;
}

std::vector<std::array<float, 3>> start_positions(const tracertest::TracerFile& f) {
  std::vector<std::array<float, 3>> s;
  for (const auto& r : f.records) s.push_back({r[5], r[6], r[7]});
  std::sort(s.begin(), s.end());
  return s;
}

TEST(MpiTracers, UniformFlowKeepsEveryTracerOnEveryLayout) {
  TracerStore ts;
  tracertest::start(tracertest::Box{}, ts, [] {
    writable(tracerstuff).imode_tra = "even";
    writable(tracerstuff).ntracers = 1000;
    writable(tracerstuff).tracers_recstartpos = true;
  });
  const geominfo& g = grid.gl;
  ASSERT_EQ(total_tracers(ts), 729);
  const tracerstuff_t& t = tracerstuff;
  const FArray<double, 5> u = uniform_flow();
  const std::string dir = shared_folder();
  const std::string stem = dir + "/run";
  std::vector<std::array<float, 3>> first_starts;

  for (int n = 0; n <= 8; ++n) {
    if (n > 0) {
      testing::internal::CaptureStdout();
      advect_tracers(ts, u, g.nxpn, g.nypn, g.nzpn, g.nbpn, dt);
      testing::internal::GetCapturedStdout();
    }
    ASSERT_EQ(total_tracers(ts), 729) << "step " << n;
    double mass = 0;
    for (int i = 1; i <= ts.ntrl(1); ++i) {
      const double* r = ts.record(i, 1);
      const double* s = r + t.startpos - 1;
      EXPECT_LT(periodic_gap(r[0], s[0] + n * dt * ux, 1.0), 1e-12);
      EXPECT_LT(periodic_gap(r[1], s[1] + n * dt * uy, 1.0), 1e-12);
      EXPECT_NEAR(r[2], s[2] + n * dt * uz, 1e-12);
      EXPECT_TRUE(tracer_point_is_mine(r[0], r[1], r[2], 1)) << r[0] << " " << r[1] << " " << r[2];
      mass += r[t.masspos - 1];
    }
    grsum(&mass, 1, g);
    EXPECT_NEAR(mass, 729 * t.tracer_ideal_mass, 1e-12 * mass);

    if (n % 4 != 0) continue;
    testing::internal::CaptureStdout();
    write_tracers(ts, stem, n, n, n * dt);
    testing::internal::GetCapturedStdout();
    const std::string name = tracer_file_name(stem, n);
    EXPECT_FALSE(std::filesystem::exists(name + ".tmp"));
    const tracertest::TracerFile f = tracertest::read_tracer_file(name);
    EXPECT_EQ(f.magic, 201);
    EXPECT_EQ(f.istep, n);
    ASSERT_EQ(f.ntracervar, 8);
    EXPECT_EQ(f.names.front(), "x               ");
    EXPECT_EQ(f.names.back(), "z_Start         ");
    ASSERT_EQ(f.ntrg, std::vector<int>{729});
    EXPECT_FLOAT_EQ(f.ideal_mass, static_cast<float>(t.tracer_ideal_mass));
    EXPECT_EQ(f.geometry, 0);
    EXPECT_EQ(f.ntraceelements, 0);
    ASSERT_EQ(f.records.size(), 729u);
    EXPECT_EQ(f.consumed, f.bytes);
    // Each start position once, the same set in every frame.
    const auto starts = start_positions(f);
    EXPECT_EQ(std::adjacent_find(starts.begin(), starts.end()), starts.end());
    if (first_starts.empty()) first_starts = starts;
    EXPECT_EQ(starts, first_starts);
    // The records of each process stand at its place in node order.
    std::vector<int> counts(g.nnodes, 0);
    counts[g.me] = ts.ntrl(1);
    gisum(counts.data(), g.nnodes, g);
    int offset = 0;
    for (int zc = 0; zc < g.nnz; ++zc)
      for (int yc = 0; yc < g.nny; ++yc)
        for (int xc = 0; xc < g.nnx; ++xc) {
          const int rank = g.nodeno(xc, yc, zc, 0);
          if (rank == g.me) {
            for (int i = 1; i <= ts.ntrl(1); ++i)
              for (int k = 0; k < 8; ++k)
                EXPECT_EQ(f.records[offset + i - 1][k], static_cast<float>(ts.tra(k + 1, i, 1)));
          }
          offset += counts[rank];
        }
    gsync();
  }
  // A tracer added since the store last counted its tracers (a copy, as
  // melting makes them) is counted in the header of the file that holds it.
  if (g.me == 0) copy_tracer_0mass_newtype(ts, 1, 1, 3.0);
  testing::internal::CaptureStdout();
  write_tracers(ts, stem, 9, 9, 9 * dt);
  testing::internal::GetCapturedStdout();
  const tracertest::TracerFile f = tracertest::read_tracer_file(tracer_file_name(stem, 9));
  EXPECT_EQ(f.ntrg, std::vector<int>{730});
  EXPECT_EQ(f.records.size(), 730u);
  EXPECT_EQ(f.consumed, f.bytes);
  gsync();
}

TEST(MpiTracers, LongStepsCarryTracersAcrossSubBlocks) {
  // A step of 1.5 in a flow of (0.37, -0.23, 0.004): more than a whole
  // sub-block of 2, 4 and 8 processes in x, several in y.
  constexpr double wx = 0.37, wy = -0.23, wz = 0.004, step = 1.5;
  for (int order : {1, 2, 4}) {
    TracerStore ts;
    tracertest::start(tracertest::Box{}, ts, [order] {
      writable(tracerstuff).imode_tra = "even";
      writable(tracerstuff).ntracers = 1000;
      writable(tracerstuff).tracers_recstartpos = true;
      writable(tracerstuff).tracers_advord = order;
      writable(timestep).alpha_adv = 4.0;
    });
    const geominfo& g = grid.gl;
    const tracerstuff_t& t = tracerstuff;
    ASSERT_EQ(t.tracers_distantparallel_advection, g.nnodes > 1);
    // No slot of the long steps' own: the records are those of one process.
    EXPECT_EQ(t.remaindtpos, 0);
    ASSERT_EQ(total_tracers(ts), 729);
    const FArray<double, 5> u = uniform_flow(wx, wy, wz);
    for (int n = 1; n <= 2; ++n) {
      testing::internal::CaptureStdout();
      advect_tracers(ts, u, g.nxpn, g.nypn, g.nzpn, g.nbpn, step);
      testing::internal::GetCapturedStdout();
      ASSERT_EQ(total_tracers(ts), 729) << "order " << order << ", step " << n;
      for (int i = 1; i <= ts.ntrl(1); ++i) {
        const double* r = ts.record(i, 1);
        const double* s = r + t.startpos - 1;
        EXPECT_LT(periodic_gap(r[0], s[0] + n * step * wx, 1.0), 1e-12) << "order " << order << ", step " << n;
        EXPECT_LT(periodic_gap(r[1], s[1] + n * step * wy, 1.0), 1e-12);
        EXPECT_NEAR(r[2], std::min(s[2] + n * step * wz, 1.0), 1e-12);
        EXPECT_TRUE(tracer_point_is_mine(r[0], r[1], r[2], 1));
      }
    }
  }
}

TEST(MpiTracers, UntypedTracersOfTheBottomLayerMoveAndStay) {
  TracerStore ts;
  tracertest::start(tracertest::Box{}, ts, [] {
    writable(tracerstuff).imode_tra = "even";
    writable(tracerstuff).ntracers = 500;
    writable(tracerstuff).tracers_everywhere = false;
    writable(tracerstuff).d_crust = 0.25;
  });
  const geominfo& g = grid.gl;
  // No type and no mass: x carries the deletion mark.
  ASSERT_EQ(tracerstuff.ntracervar, 3);
  ASSERT_EQ(tracerstuff.typepos, 1);
  const int n0 = total_tracers(ts);
  ASSERT_GT(n0, 0);
  double zmax = 0;
  for (int i = 1; i <= ts.ntrl(1); ++i) zmax = std::max(zmax, ts.tra(3, i, 1));
  grhigh(&zmax, 1, g);
  EXPECT_LE(zmax, 0.25);
  const FArray<double, 5> u = uniform_flow();
  testing::internal::CaptureStdout();
  for (int n = 0; n < 4; ++n) advect_tracers(ts, u, g.nxpn, g.nypn, g.nzpn, g.nbpn, dt);
  FArray<double, 4> rho(scalar_layout(g));
  rho.fill(1.0);
  check_traceelement_conservation(ts, rho, g.nxpn, g.nypn, g.nzpn, g.nbpn);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(total_tracers(ts), n0);
  for (int i = 1; i <= ts.ntrl(1); ++i) EXPECT_TRUE(tracer_point_is_mine(ts.tra(1, i, 1), ts.tra(2, i, 1), ts.tra(3, i, 1), 1));
}

TEST(MpiTracers, PointOnAFaceBelongsToTheUpperProcessOnAWallToTheLower) {
  TracerStore ts;
  tracertest::start(tracertest::Box{}, ts, [] {
    writable(tracerstuff).imode_tra = "even";
    writable(tracerstuff).ntracers = 64;
  });
  const geominfo& g = grid.gl;
  // x = 0.5 is the face of cell 8; x = 1 the far side, the last cell's.
  for (const double x : {0.5, 1.0, 0.0}) {
    const int cell = x == 1.0 ? 15 : static_cast<int>(x * 16);
    const bool mine = g.ix0 <= cell && cell < g.ix0 + g.nxpn && g.iy0 <= 5 && 5 < g.iy0 + g.nypn && g.iz0 <= 3 &&
                      3 < g.iz0 + g.nzpn;
    EXPECT_EQ(tracer_point_is_mine(x, 5.5 / 16, 3.5 / 16, 1), mine) << x;
  }
  // Vertically a point on the wall z = 0.5 belongs to the layer below it
  // (layer 7), as on one process, and so to the process that holds it.
  {
    const bool mine = g.ix0 <= 5 && 5 < g.ix0 + g.nxpn && g.iy0 <= 5 && 5 < g.iy0 + g.nypn && g.iz0 <= 7 &&
                      7 < g.iz0 + g.nzpn;
    EXPECT_EQ(tracer_point_is_mine(5.5 / 16, 5.5 / 16, 0.5, 1), mine);
  }
  // A tracer moved onto the face by the process below is handed up; one
  // moved onto the wall z = 0.5 by the process above it is handed down.
  int before = total_tracers(ts);
  auto add_copy = [&](double x, double y, double z) {
    double* r = ts.record(++ts.ntrl(1), 1);
    std::copy(ts.record(1, 1), ts.record(1, 1) + tracerstuff.ntracervar, r);
    r[0] = x;
    r[1] = y;
    r[2] = z;
  };
  if (g.ix0 == 0 && g.iy0 == 0 && g.iz0 == 0) add_copy(0.5, 0.2, 0.1);
  if (g.ix0 == 0 && g.iy0 == 0 && g.iz0 <= 8 && 8 < g.iz0 + g.nzpn) add_copy(0.2, 0.2, 0.5);
  exchange_tracers(ts);
  EXPECT_EQ(total_tracers(ts), before + 2);
  int found = 0, found_wall = 0;
  for (int i = 1; i <= ts.ntrl(1); ++i) {
    found += ts.tra(1, i, 1) == 0.5 && ts.tra(2, i, 1) == 0.2;
    found_wall += ts.tra(1, i, 1) == 0.2 && ts.tra(2, i, 1) == 0.2 && ts.tra(3, i, 1) == 0.5;
  }
  const bool owner = g.ix0 <= 8 && 8 < g.ix0 + g.nxpn && g.iy0 == 0 && g.iz0 == 0;
  EXPECT_EQ(found, owner ? 1 : 0);
  const bool wall_owner = g.ix0 == 0 && g.iy0 == 0 && g.iz0 <= 7 && 7 < g.iz0 + g.nzpn;
  EXPECT_EQ(found_wall, wall_owner ? 1 : 0);
}

// A cellular flow given at every point of the velocity layout by its global
// position (so the ghost layer holds what a halo update would bring), except
// the second plane past a face that another process holds, which no halo
// update fills: not a number there.
FArray<double, 5> cellular_flow() {
  const geominfo& g = grid.gl;
  FArray<double, 5> u(vp_layout(g));
  const double pi = 3.141592653589793;
  for (int k = -1; k <= g.nzpn; ++k)
    for (int j = -1; j <= g.nypn + 1; ++j)
      for (int i = -1; i <= g.nxpn + 1; ++i) {
        const double xf = (g.ix0 + i) * grid.dx, xc = xf + grid.dx / 2;
        const double yf = (g.iy0 + j) * grid.dy, yc = yf + grid.dy / 2;
        const double zw = grid.zl(0, k), zc = grid.zl(1, k);
        u(i, j, k, 1, 1) = std::sin(2 * pi * xf) * std::cos(pi * zc) + 0.3 * std::sin(2 * pi * yc);
        u(i, j, k, 1, 2) = std::cos(2 * pi * xc) * std::sin(2 * pi * yf) + 0.2 * zc * zc;
        u(i, j, k, 1, 3) = -std::cos(2 * pi * xc) * std::sin(pi * zw) * (1 + 0.5 * std::cos(2 * pi * yc));
        u(i, j, k, 1, 4) = 0;
        const bool stale = (i == g.nxpn + 1 && !g.xpside) || (j == g.nypn + 1 && !g.ypside);
        if (stale)
          for (int c = 1; c <= 3; ++c) u(i, j, k, 1, c) = std::nan("");
      }
  return u;
}

TEST(MpiTracers, VelocityNearASubBlockFaceIsTheSameOnEitherSide) {
  TracerStore ts;
  tracertest::start(tracertest::Box{}, ts, [] {
    writable(tracerstuff).imode_tra = "even";
    writable(tracerstuff).ntracers = 64;
  });
  const geominfo& g = grid.gl;
  const FArray<double, 5> u = cellular_flow();
  const VelocityWindow w = velocity_window(u.view());
  // Points around the faces x, y, z = 0.5 (between processes on two or
  // more), up to 1.2 cells away on either side; each process that reaches
  // a point (its sub-block, and 1.2 cells past a face another process holds)
  // evaluates it, and all evaluations must agree to the last bit.
  const double offsets[] = {-1.2, -0.6, -0.2, 0.0, 0.3, 0.7, 1.2};
  const double h = 1.0 / 16;
  const double lo[3] = {g.ix0 * h - (g.xmside ? 0 : 1.2 * h), g.iy0 * h - (g.ymside ? 0 : 1.2 * h),
                        grid.zl(0, 0) - (g.bot ? 0 : 1.2 * h)};
  const double hi[3] = {(g.ix0 + g.nxpn) * h + (g.xpside ? 0 : 1.2 * h),
                        (g.iy0 + g.nypn) * h + (g.ypside ? 0 : 1.2 * h), grid.zl(0, g.nzpn) + (g.top ? 0 : 1.2 * h)};
  for (const bool second : {true, false}) {
    writable(tracerstuff).tracers_interp2ord = second;
    std::vector<double> vmax, vmin;
    for (const double ox : offsets)
      for (const double oy : offsets)
        for (const double oz : offsets) {
          const double p[3] = {0.5 + ox * h, 0.5 + oy * h, 0.5 + oz * h};
          bool reach = true;
          for (int a = 0; a < 3; ++a) reach = reach && p[a] >= lo[a] - 1e-12 && p[a] <= hi[a] + 1e-12;
          std::array<double, 3> vi{};
          if (reach) v_i(p[0], p[1], p[2], 1, w, vi);
          for (int c = 0; c < 3; ++c) {
            vmax.push_back(reach ? vi[c] : -1e300);
            vmin.push_back(reach ? vi[c] : 1e300);
          }
        }
    grhigh(vmax.data(), static_cast<int>(vmax.size()), g);
    grlow(vmin.data(), static_cast<int>(vmin.size()), g);
    for (std::size_t k = 0; k < vmax.size(); ++k) {
      EXPECT_TRUE(std::isfinite(vmax[k])) << second << " point " << k / 3;
      EXPECT_EQ(vmax[k], vmin[k]) << second << " point " << k / 3 << " component " << k % 3;
    }
  }
  writable(tracerstuff).tracers_interp2ord = true;
}

TEST(MpiTracers, AnExchangeIntoAFullStoreGrowsIt) {
  if (numnodes_global() == 1) GTEST_SKIP() << "no exchange on one process";
  TracerStore ts;
  tracertest::start(tracertest::Box{}, ts, [] {
    writable(tracerstuff).imode_tra = "even";
    writable(tracerstuff).ntracers = 1000;
  });
  const geominfo& g = grid.gl;
  // Every tracer heads for the minus neighbour in the first direction that
  // is split, whose store has room for nothing more.
  const int axis = g.nnx > 1 ? 0 : g.nny > 1 ? 1 : 2;
  const double lo = axis == 0 ? g.x0 : axis == 1 ? g.y0 : grid.zl(0, 0);
  const bool sends = axis == 2 ? !g.bot : true;
  if (sends)
    for (int i = 1; i <= ts.ntrl(1); ++i) ts.tra(axis + 1, i, 1) = lo - 1e-3;
  const int total = total_tracers(ts);
  const int n = ts.ntrl(1);
  const std::vector<double> held(ts.record(1, 1), ts.record(1, 1) + n * tracerstuff.ntracervar);
  allocate_tracer_store(ts, n);  // exactly full
  ts.ntrl(1) = n;
  std::copy(held.begin(), held.end(), ts.record(1, 1));
  testing::internal::CaptureStdout();
  exchange_tracers(ts);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(total_tracers(ts), total);
  EXPECT_LE(ts.ntrl(1), ts.ntrpn_max);
  for (int i = 1; i <= ts.ntrl(1); ++i) {
    const double* r = ts.record(i, 1);
    EXPECT_TRUE(tracer_point_is_mine(r[0], r[1], r[2], 1)) << r[0] << " " << r[1] << " " << r[2];
  }
}

// Tracers of the shell: those each block holds (flag 0) and the copies it
// keeps of the other block's (flag 1), summed over every process. A copy
// must be its tracer in the other frame: the sums of a fingerprint of the
// held tracers that the other block covers, taken at their position in the
// other frame, and of the copies at their own position, agree.
struct ShellCensus {
  int held = 0, held_in_block1 = 0, held_covered = 0, copies = 0, misplaced = 0;
  double mass = 0, print_held = 0, print_copies = 0;
};

double fingerprint(const double* r, double x, double y) {
  double f = std::sin(13 * x) + std::cos(17 * y) + std::sin(19 * r[2]);
  for (int k = 3; k < tracerstuff.ntracervar; ++k)
    if (k != tracerstuff.overlappos - 1) f += std::sin((k + 1) * r[k]);
  return f;
}

ShellCensus shell_census(const TracerStore& ts) {
  const geominfo& g = grid.gl;
  const tracerstuff_t& t = tracerstuff;
  ShellCensus c;
  for (int b = 1; b <= g.nbpn; ++b)
    for (int i = 1; i <= ts.ntrl(b); ++i) {
      const double* r = ts.record(i, b);
      const YinYangPlace p = yinyang_place(g.ib0 + b, r[0], r[1]);
      if (r[t.overlappos - 1] == 0.0) {
        ++c.held;
        if (g.ib0 + b == 1) ++c.held_in_block1;
        c.mass += r[t.masspos - 1];
        if (!p.holds) ++c.misplaced;
        if (p.in_other) {
          ++c.held_covered;
          c.print_held += fingerprint(r, p.x_other, p.y_other);
        }
      } else {
        ++c.copies;
        if (p.holds || !p.in_own) ++c.misplaced;
        c.print_copies += fingerprint(r, r[0], r[1]);
      }
    }
  int n[5] = {c.held, c.held_in_block1, c.held_covered, c.copies, c.misplaced};
  gisum(n, 5, g);
  double d[3] = {c.mass, c.print_held, c.print_copies};
  grsum(d, 3, g);
  return {n[0], n[1], n[2], n[3], n[4], d[0], d[1], d[2]};
}

void expect_pairs(const ShellCensus& c, const char* when) {
  EXPECT_EQ(c.misplaced, 0) << when;
  EXPECT_GT(c.copies, 0) << when;
  EXPECT_EQ(c.copies, c.held_covered) << when;
  EXPECT_NEAR(c.print_copies, c.print_held, 1e-9 * c.copies) << when;
}

// The printed change of the tracer mass between two checks.
double mass_change(TracerStore& ts, const std::function<void()>& between) {
  const geominfo& g = grid.gl;
  FArray<double, 4> rho(scalar_layout(g));
  rho.fill(1.0);
  writable(control).quiet = false;
  testing::internal::CaptureStdout();
  check_traceelement_conservation(ts, rho, g.nxpn, g.nypn, g.nzpn, g.nbpn);
  between();
  check_traceelement_conservation(ts, rho, g.nxpn, g.nypn, g.nzpn, g.nbpn);
  const std::string out = testing::internal::GetCapturedStdout();
  double v = 0;
  if (g.me == 0) {
    const std::size_t at = out.rfind("  total tracer mass : ");
    EXPECT_NE(at, std::string::npos) << out;
    if (at != std::string::npos) v = std::stod(out.substr(at + 22));
  }
  grsum(&v, 1, g);
  return v;
}

TEST(MpiTracers, YinYangTracerHeldByOneBlockAndCopiedIntoTheOther) {
  TracerStore ts;
  tracertest::start(tracertest::Box{16, 48, 4, false, true}, ts, [] {
    writable(tracerstuff).imode_tra = "even";
    writable(tracerstuff).ntracers = 4000;
  });
  const geominfo& g = grid.gl;
  const tracerstuff_t& t = tracerstuff;
  ASSERT_EQ(t.overlappos, 4);
  // Placed in both blocks, each tracer of the overlap is kept by one.
  const ShellCensus c0 = shell_census(ts);
  expect_pairs(c0, "placed");
  EXPECT_EQ(c0.held + c0.copies, total_tracers(ts));

  // Each block moves its records its own way, tracers and copies alike (as
  // two block velocities would): the pairs part, some tracers cross into
  // the other block's part. The exchange hands those over and copies
  // afresh: every tracer is kept once with its mass, each pair is whole.
  const double change = mass_change(ts, [&] {
    for (int b = 1; b <= g.nbpn; ++b)
      for (int i = 1; i <= ts.ntrl(b); ++i) {
        double* r = ts.record(i, b);
        const bool yin = g.ib0 + b == 1;
        r[0] += (yin ? 0.3 : -0.45) * grid.dx;
        r[1] += (yin ? 0.6 : -0.2) * grid.dy;
      }
    exchange_tracers(ts);
  });
  const ShellCensus c1 = shell_census(ts);
  expect_pairs(c1, "moved");
  EXPECT_EQ(c1.held, c0.held);
  EXPECT_NE(c1.held_in_block1, c0.held_in_block1);
  EXPECT_NEAR(c1.mass, c0.mass, 1e-12 * c0.mass);
  EXPECT_LT(std::abs(change), 1e-8);  // per cent

  // A lost copy is made again and changes no mass; a lost tracer is one
  // tracer's mass less.
  for (const bool copy : {true, false}) {
    const double lost = mass_change(ts, [&] {
      if (g.me == 0)
        for (int i = 1; i <= ts.ntrl(1); ++i)
          if (ts.tra(t.overlappos, i, 1) == (copy ? 1.0 : 0.0)) {
            ts.tra(t.typepos, i, 1) = deleted_tracer;
            break;
          }
      consolidate_tracers(ts);
      exchange_tracers(ts);
    });
    const ShellCensus c = shell_census(ts);
    expect_pairs(c, copy ? "copy lost" : "tracer lost");
    EXPECT_EQ(c.held, c0.held - (copy ? 0 : 1));
    if (copy)
      EXPECT_LT(std::abs(lost), 1e-8);
    else
      EXPECT_NEAR(lost, -100.0 / c.held, 1e-6);
  }
}

}  // namespace
}  // namespace orv
