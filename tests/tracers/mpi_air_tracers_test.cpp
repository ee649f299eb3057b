// mpi-procs: 1 2 4
// Air tracers at a free surface on a 4x4x8 box (2 and 4 processes split the
// column, 4 of them at the heights 0.25, 0.5 and 0.75): air tracers that
// sank below the surface and rock tracers that rose above it go back to
// their sides unless they lie within the band around it; the air tracers
// of every cell at or above the surface are evened out towards the cell's
// target; the air points above the active points of a column take the
// velocity of the highest active point, also when it lies on a lower
// process or at the top of one.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/format.hpp"
#include "conditions/free_surface.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "state/iterpars.hpp"
#include "state/settings_writer.hpp"
#include "stokes/air_velocities.hpp"
#include "stokes/stencils.hpp"
#include "tracer_test_run.hpp"
#include "tracers/air_tracers.hpp"
#include "tracers/tracer_store.hpp"

namespace orv {
namespace {

constexpr int nxt = 4, nyt = 4, nzt = 8;

// The box with a sticky-air layer of thickness `air` and an empty store.
void air_box(TracerStore& ts, double air) {
  tracertest::start(tracertest::Box{nxt, nyt, nzt, true}, ts, [&] {
    writable(tracerstuff).imode_tra = "even";
    writable(tracerstuff).ntracers = 2048;
    writable(bcs).air_layer = true;
    writable(bcs).air_thickness = air;
  });
  ts.ntrl.fill(0);
}

// The composition field with the air share cair[global layer] in every
// column (ghosts included), and the free-surface height it gives.
FArray<double, 5> air_field(const std::array<double, nzt>& cair, double& zs) {
  const geominfo& g = grid.gl;
  FArray<double, 5> c(multi_layout(g, comppars.ncompfields));
  c.fill(0.0);
  for (int iz = -1; iz <= g.nzpn; ++iz) {
    const int gz = std::clamp(g.iz0 + iz, 0, nzt - 1);
    for (int iy = -1; iy <= g.nypn; ++iy)
      for (int ix = -1; ix <= g.nxpn; ++ix) c(ix, iy, iz, 1, comppars.c_air) = cair[gz];
  }
  FArray<double, 3> zfs(layer_layout(g));
  testing::internal::CaptureStdout();
  free_surface_topography(c.view(), g, zfs.view());
  testing::internal::GetCapturedStdout();
  zs = zfs(0, 0, 1);
  return c;
}

// Adds a tracer of type `type` at (x, y, z) with `mass` when it is this
// process's.
void put(TracerStore& ts, double x, double y, double z, double type, double mass) {
  const std::vector<double> r = tracertest::tracer_record(x, y, z, type, mass);
  ASSERT_EQ(add_oldtracer(ts, r.data(), 1), 0);
}

TEST(MpiAirTracers, UnmixPutsTracersBackOutsideTheBand) {
  TracerStore ts;
  air_box(ts, 0.25);
  double zs = 0;
  FArray<double, 5> c = air_field({0, 0, 0, 0, 0, 0, 1, 1}, zs);
  ASSERT_NEAR(zs, 0.75, 1e-12);
  // Per column: type, height before and after; the mass tells them apart.
  struct Kind {
    double type, z, z_after;
  };
  const Kind kinds[] = {
      {6, 0.9995 * zs, 0.9995 * zs},  // air within the band: counted only
      {6, 0.99 * zs, 1.001 * zs},     // air below the band: lifted
      {6, 0.9, 0.9},                  // air above the surface
      {0.5, 1.0005 * zs, 1.0005 * zs},  // rock within the band: counted only
      {0.5, 1.01 * zs, 0.999 * zs},     // rock above the band: lowered
      {0.5, 0.5, 0.5},                  // rock below the surface
  };
  for (int j = 0; j < nyt; ++j)
    for (int i = 0; i < nxt; ++i)
      for (int k = 0; k < 6; ++k) put(ts, (i + 0.5) * grid.dx, (j + 0.5) * grid.dy, kinds[k].z, kinds[k].type, k + 1);
  testing::internal::CaptureStdout();
  free_surface_unmix(ts, c.view());
  const std::string out = testing::internal::GetCapturedStdout();
  if (grid.gl.me == 0) {
    EXPECT_NE(out.find(free_line(" #Air tracers below surface: ", 2 * nxt * nyt, "; #Rock tracers above surface: ",
                                 2 * nxt * nyt)),
              std::string::npos)
        << out;
  }
  int n = ts.ntrl(1);
  for (int i = 1; i <= ts.ntrl(1); ++i) {
    const Kind& k = kinds[static_cast<int>(ts.tra(tracerstuff.masspos, i, 1)) - 1];
    EXPECT_DOUBLE_EQ(ts.tra(3, i, 1), k.z_after) << k.z;
    EXPECT_EQ(ts.tra(tracerstuff.typepos, i, 1), k.type);
  }
  gisum(&n, 1, grid.gl);
  EXPECT_EQ(n, 6 * nxt * nyt);
}

// Air and rock tracers per global cell, over all processes.
struct Census {
  std::vector<int> air, rock;
  int at(int gx, int gy, int gz) const { return (gz * nyt + gy) * nxt + gx; }
};

Census census(const TracerStore& ts, double zs) {
  const tracerstuff_t& t = tracerstuff;
  Census c;
  c.air.assign(nxt * nyt * nzt, 0);
  c.rock.assign(nxt * nyt * nzt, 0);
  for (int i = 1; i <= ts.ntrl(1); ++i) {
    const double* r = ts.record(i, 1);
    EXPECT_TRUE(tracer_point_is_mine(r[0], r[1], r[2], 1)) << r[0] << " " << r[1] << " " << r[2];
    const int gx = static_cast<int>(r[0] / grid.dx), gy = static_cast<int>(r[1] / grid.dy);
    int gz = 0;
    while (gz < nzt - 1 && r[2] >= grid.zg(0, gz + 1)) ++gz;
    const double type = r[t.typepos - 1];
    EXPECT_NE(type, deleted_tracer);
    if (type == air_tracer_type) {
      ++c.air[c.at(gx, gy, gz)];
      EXPECT_GE(r[2], zs);  // air lies above the surface
    } else {
      ++c.rock[c.at(gx, gy, gz)];
    }
  }
  gisum(c.air.data(), static_cast<int>(c.air.size()), grid.gl);
  gisum(c.rock.data(), static_cast<int>(c.rock.size()), grid.gl);
  return c;
}

TEST(MpiAirTracers, EqualiseKeepsAirTracersPerCellNearTheTarget) {
  // A cell's count of air and rock tracers before and after; cells not
  // listed hold `usual` air tracers in the air layers and keep them.
  struct Cell {
    int gx, gy, gz, air, rock, air_after;
  };
  struct Case {
    const char* name;
    double air_thickness;
    std::array<double, nzt> cair;
    double ideal_per_cell;  // cell volume over the ideal tracer mass
    std::array<int, nzt> usual;
    std::vector<Cell> cells;
    int deleted_cells, added_cells;
  };
  const Case cases[] = {
      // Cells of all air whose volume holds 3 ideal tracers: target 5
      // (the lower limit); 8 > 7.5 loses 3, 7 and 3 stay, 2 < 3 gains 3.
      {"all air, lower limit", 0.25, {0, 0, 0, 0, 0, 0, 1, 1}, 3, {0, 0, 0, 0, 0, 0, 5, 5},
       {{0, 0, 7, 8, 0, 5}, {1, 0, 7, 7, 0, 7}, {2, 0, 7, 3, 0, 3}, {3, 1, 7, 2, 0, 5}}, 1, 1},
      // A cell half above the surface holding 20 ideal tracers: target 10;
      // its rock tracers below the surface are not air and stay.
      {"half air", 0.1875, {0, 0, 0, 0, 0, 0, 0.6, 1}, 20, {0, 0, 0, 0, 0, 0, 10, 20},
       {{0, 0, 6, 16, 3, 10}, {1, 2, 6, 12, 3, 12}, {2, 3, 6, 4, 0, 10}}, 1, 1},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.name);
    TracerStore ts;
    air_box(ts, cs.air_thickness);
    double zs = 0;
    FArray<double, 5> c = air_field(cs.cair, zs);
    ASSERT_NEAR(zs, 1 - cs.air_thickness, 1e-12);
    const double dvol = grid.dx * grid.dy * (grid.zg(0, 1) - grid.zg(0, 0));
    writable(tracerstuff).tracer_ideal_mass = dvol * refstat.density0 / cs.ideal_per_cell;
    auto listed = [&](int gx, int gy, int gz) -> const Cell* {
      for (const Cell& e : cs.cells)
        if (e.gx == gx && e.gy == gy && e.gz == gz) return &e;
      return nullptr;
    };
    for (int gz = 0; gz < nzt; ++gz) {
      const double zb = grid.zg(0, gz), zt = grid.zg(0, gz + 1), za = std::max(zb, zs);
      for (int gy = 0; gy < nyt; ++gy)
        for (int gx = 0; gx < nxt; ++gx) {
          const Cell* e = listed(gx, gy, gz);
          const int na = e ? e->air : cs.usual[gz], nr = e ? e->rock : 0;
          for (int k = 0; k < na; ++k) {
            const double f = (k + 0.5) / na;
            put(ts, (gx + f) * grid.dx, (gy + 1 - f) * grid.dy, za + f * (zt - za), air_tracer_type, 1);
          }
          for (int k = 0; k < nr; ++k) {
            const double f = (k + 0.5) / nr;
            put(ts, (gx + f) * grid.dx, (gy + f) * grid.dy, zb + f * (zs - zb), 0.5, 1);
          }
        }
    }
    testing::internal::CaptureStdout();
    air_ntracers_equalise(ts, c.view(), /*draw_step=*/-1);
    const std::string out = testing::internal::GetCapturedStdout();
    if (grid.gl.me == 0) {
      EXPECT_NE(out.find(free_line(" Air #tracers/cell: deleted tracers in", cs.deleted_cells,
                                   " cells; added tracers in", cs.added_cells, " cells")),
                std::string::npos)
          << out;
    }
    const Census after = census(ts, zs);
    for (int gz = 0; gz < nzt; ++gz)
      for (int gy = 0; gy < nyt; ++gy)
        for (int gx = 0; gx < nxt; ++gx) {
          const Cell* e = listed(gx, gy, gz);
          EXPECT_EQ(after.air[after.at(gx, gy, gz)], e ? e->air_after : cs.usual[gz]) << gx << gy << gz;
          EXPECT_EQ(after.rock[after.at(gx, gy, gz)], e ? e->rock : 0) << gx << gy << gz;
        }
  }
}

TEST(MpiAirTracers, AirVelocitiesComeFromTheHighestActivePoint) {
  TracerStore ts;
  air_box(ts, 0.25);
  const geominfo& g = grid.gl;
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  writable(bcs).free_surface_duretz = true;
  writable(iterpars).store_stencil = true;
  // Highest active global layer of column (gx, gy) and component k: the top
  // interior point (nothing changes), the top layer of a process on 2 and 4
  // processes, the bottom layer of one, one inside, and the bottom point only.
  auto surface = [](int gx, int gy, int k) {
    static constexpr int s[5] = {7, 3, 4, 2, 0};
    return s[(gx + 2 * gy + k) % 5];
  };
  auto value = [](int gx, int gy, int gz, int k) { return 1000.0 * k + 100.0 * gz + 10.0 * gy + gx; };
  FArray<double, 6> a(stencil_layout(g));
  FArray<double, 5> u(vp_layout(nx, ny, nz, nb));
  a.fill(0.0);
  for (int k = 1; k <= 4; ++k)
    for (int iz = -1; iz <= nz; ++iz)
      for (int iy = -1; iy <= ny + 1; ++iy)
        for (int ix = -1; ix <= nx + 1; ++ix) {
          const int gx = (g.ix0 + ix + nxt) % nxt, gy = (g.iy0 + iy + nyt) % nyt;
          u(ix, iy, iz, 1, k) = value(gx, gy, g.iz0 + iz, k);
          if (k < 4 && ix <= nx && iy <= ny && g.iz0 + iz <= surface(gx, gy, k)) a(3, ix, iy, iz, 1, k) = 1.0;
        }
  fill_air_velocities(u.view(), a.view(), g, nx, ny, nz, nb, iterpars.store_stencil);
  for (int k = 1; k <= 3; ++k)
    for (int iy = 0; iy < ny; ++iy)
      for (int ix = 0; ix < nx; ++ix) {
        const int gx = g.ix0 + ix, gy = g.iy0 + iy, s = surface(gx, gy, k);
        for (int iz = 0; iz <= nz; ++iz) {
          const int gz = g.iz0 + iz;
          const double want = s < nzt - 1 && gz > s ? value(gx, gy, s, k) : value(gx, gy, gz, k);
          EXPECT_EQ(u(ix, iy, iz, 1, k), want) << "k " << k << " column " << gx << gy << " layer " << gz;
        }
      }
  writable(bcs).free_surface_duretz = false;
}

}  // namespace
}  // namespace orv
