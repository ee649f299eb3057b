// mpi-procs: 1 2 4
// Halo update with wall rule: for the same global field, every wrapper gives
// on each process layout the ghost values that one process holding the whole
// grid gives, on Cartesian and spherical grids, on the finest and on a coarse
// level, for a table of wall conditions (prescribed and open tops and
// bottoms, every side letter, plates, rafts, "iso0flux", inflow). Also the
// mean surface pressure, and the component selector of v_sidesbcs.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "conditions/scalar_bcs.hpp"
#include "conditions/sidesbcs.hpp"
#include "parallel/check_geom.hpp"
#include "parallel/decompose.hpp"
#include "parallel/virtual_grid.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/geominfo_alloc.hpp"
#include "parallel/global_grid.hpp"
#include "parallel/level_records.hpp"
#include "parallel/message.hpp"
#include "params/param_table.hpp"
#include "state/bcs.hpp"
#include "state/contstuff.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/init.hpp"
#include "state/refstat.hpp"
#include "state/settings_writer.hpp"
#include "wall_rules_support.hpp"
#include "support/wall_values_setup.hpp"

namespace orv {
namespace {

using walltest::set_top;
using walltest::sides;

struct Layout {
  int nnx, nny, nnz;
};

std::vector<Layout> layouts() {
  switch (numnodes_global()) {
    case 1:
      return {{1, 1, 1}};
    case 2:
      return {{2, 1, 1}, {1, 2, 1}, {1, 1, 2}};
    case 4:
      return {{2, 2, 1}, {2, 1, 2}, {1, 2, 2}, {4, 1, 1}};
    default:
      return {};
  }
}

// The global grid of one shape, built by the start-up grid routines.
struct Geometry {
  const char* shape;
  int nx, ny, nz;
  double ar1, ar2;
};
const Geometry kCartesian{"cartesian", 8, 4, 4, 2.0, 1.0};
const Geometry kSpherical{"spherical", 4, 8, 4, 0.8, 1.6};

const Geometry* g_built = nullptr;

void build_global(const Geometry& geo) {
  if (g_built == &geo) return;
  if (g_built) deallocate_geom();
  params::assign_defaults();
  writable(control).me0 = false;
  writable(control).dimensional_units = false;
  writable(grid).shape = geo.shape;
  writable(grid).nxtot = geo.nx;
  writable(grid).nytot = geo.ny;
  writable(grid).nztot = geo.nz;
  writable(grid).aspect_ratio(1) = geo.ar1;
  writable(grid).aspect_ratio(2) = geo.ar2;
  writable(bcs).x_bc = writable(bcs).y_bc = "rr";
  check_geom();
  setup_virtual_grid();
  setup_geom();
  g_built = &geo;
}

// Wall conditions of one case, set on top of the key defaults.
struct Config {
  const char* name;
  const Geometry* geo;
  bool finest;
  double outside_val;
  std::function<void()> set;
};

void clear_flags() {
  writable(bcs).top_rigid = writable(bcs).top_permeable = writable(bcs).moving_top = writable(bcs).spreading_centre = writable(bcs).extension = false;
  writable(bcs).convergent_margin = writable(bcs).plates_vosk = writable(bcs).plates_pannor = writable(bcs).forced_plates = false;
  writable(bcs).bot_rigid = writable(bcs).bot_permeable = writable(bcs).moving_mantle = false;
  ::testsupport::clear_walls();
  writable(control).cont_rafts = writable(control).total_pressure = false;
  writable(contstuff).rafts_move = false;
  ::testsupport::walls().rafts.cont_locked.fill(false);
  writable(bcs).topt_mode = "isothermal";
  writable(bcs).topt_val = 0.3;
  writable(bcs).bott_mode = "iso";
  writable(bcs).bott_val = 1.0;
  writable(bcs).outt_val = -1.0;
  writable(bcs).t_patch = 1.0;
  writable(init).blthick = 0.2;
}

// Global profiles and maps that the wall rules read from the wall values.
double side_profile(int side, int izg) { return side == 1 ? 0.4 + 0.1 * izg : -0.3 + 0.05 * izg * izg; }
double surface_map(int ixg, int iyg) { return 0.5 + 0.01 * ixg - 0.02 * iyg; }

void fill_vplates() {
  FArray<double, 4>& vp = ::testsupport::walls().vplates;
  vp.allocate(Range{-1, grid.nxtot}, Range{-1, grid.nytot}, Range{1, 2}, Range{1, grid.nbtot});
  for (int iy = -1; iy <= grid.nytot; ++iy)
    for (int ix = -1; ix <= grid.nxtot; ++ix) {
      vp(ix, iy, 1, 1) = 0.2 * ix - 0.1 * iy;
      vp(ix, iy, 2, 1) = -0.05 * ix + 0.3 * iy;
    }
}

// Set by a case: the rules read a side-inflow profile, the surface maps.
bool g_profile = false, g_maps = false;

// The per-process pieces of the wall values: the side profile shifted to this
// process's vertical range, and the surface maps over its columns.
void fill_local_maps(const geominfo& g) {
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  if (g_profile) {
    FArray<double, 2>& p = ::testsupport::walls().vx_bc;
    p.allocate(Range{1, 2}, Range{-1, nz});
    for (int iz = -1; iz <= nz; ++iz)
      for (int side = 1; side <= 2; ++side) p(side, iz) = side_profile(side, iz + g.iz0);
  }
  if (g_maps) {
    ::testsupport::walls().tsurf.allocate(Range{-1, nx}, Range{-1, ny}, Range{1, nb});
    ::testsupport::walls().tsurfm.allocate(Range{-1, nx}, Range{-1, ny}, Range{1, nb});
    for (int ib = 1; ib <= nb; ++ib)
      for (int iy = -1; iy <= ny; ++iy)
        for (int ix = -1; ix <= nx; ++ix) {
          ::testsupport::walls().tsurf(ix, iy, ib) = surface_map(ix + g.ix0, iy + g.iy0);
          ::testsupport::walls().tsurfm(ix, iy, ib) = 2.0 * surface_map(ix + g.ix0, iy + g.iy0);
        }
  }
}

void moving_rafts() {
  writable(control).cont_rafts = true;
  writable(contstuff).rafts_move = true;
  ::testsupport::walls().rafts.ncont = 3;
  const double xy[3][2] = {{0.1, 0.3}, {0.45, 0.6}, {1.7, 0.5}};
  const double r[3] = {0.15, 0.2, 0.3};
  for (int i = 1; i <= 3; ++i) {
    ::testsupport::walls().rafts.cont_xy(1, i) = xy[i - 1][0];
    ::testsupport::walls().rafts.cont_xy(2, i) = xy[i - 1][1];
    ::testsupport::walls().rafts.cont_radius(i) = r[i - 1];
  }
  ::testsupport::walls().rafts.cont_locked(1) = true;
}

const std::vector<Config>& configs() {
  static const std::vector<Config> table = {
      {"PeriodicDefaults", &kCartesian, true, -1.0, [] { sides("ww", "ww"); }},
      {"NoSlipReflectingMovingTopMovingBottomIso0flux", &kCartesian, true, 0.5,
       [] {
         sides("rn", "pr");
         set_top("moving");
         writable(bcs).v_spread = 1.5;
         writable(bcs).bot_rigid = writable(bcs).moving_mantle = true;
         writable(bcs).v_mantle = 0.7;
         writable(bcs).bott_mode = "iso0flux";
         writable(bcs).outt_val = -2.0;
         writable(control).total_pressure = true;
       }},
      {"ShearSidesSpreadingTopPermeableBottomGaussianPatch", &kCartesian, true, 0.25,
       [] {
         sides("sl", "nn");
         g_profile = true;
         set_top("spreading");
         writable(bcs).v_spread = 1.0;
         writable(bcs).x_spread = 0.9;
         writable(bcs).bot_permeable = true;
         ::testsupport::walls().botvz = 0.3;
         writable(bcs).bott_mode = "patchg";
         writable(bcs).x_patch = 0.8;
         writable(bcs).y_patch = 0.4;
         writable(bcs).r_patch = 0.3;
         writable(bcs).outt_val = 2.0;
         writable(control).total_pressure = true;
       }},
      {"ExtensionWithShearSides", &kCartesian, true, -1.0,
       [] {
         sides("ss", "ww");
         g_profile = true;
         set_top("extension");
         writable(bcs).v_spread = 2.0;
         ::testsupport::walls().botvz = -0.2;
         writable(bcs).bott_mode = "flux";
         writable(bcs).bott_val = 0.0;
       }},
      {"ShearSidesOnCoarseLevel", &kCartesian, false, -1.0,
       [] {
         sides("sl", "rr");
         g_profile = true;
         set_top("extension");
         ::testsupport::walls().botvz = -0.2;
       }},
      {"GridPlates", &kCartesian, true, -1.0,
       [] {
         sides("pp", "ww");
         set_top("plates:grid");
         writable(bcs).v_spread = 3.0;
         writable(bcs).nx_plates = 4;
         writable(bcs).ny_plates = 2;
         writable(bcs).topt_mode = "TidallyLocked";
         g_maps = true;
       }},
      {"ImposedPlatesRadiativeTop", &kCartesian, true, -1.0,
       [] {
         sides("ww", "rr");
         set_top("plates:Vosk");
         fill_vplates();
         writable(bcs).topt_mode = "radiative";
         g_maps = true;
       }},
      {"PermeableTopPermeableSides", &kCartesian, true, 0.75,
       [] {
         sides("pn", "pn");
         set_top("permeable");
         writable(bcs).topt_mode = "permeable";
         writable(bcs).outt_val = 3.0;
         writable(control).total_pressure = true;
       }},
      {"FixedRaftAcrossTheWrap", &kCartesian, true, -1.0,
       [] {
         sides("ww", "ww");
         writable(control).cont_rafts = true;
         ::testsupport::walls().rafts.ncont = 1;
         writable(contstuff).cont_biot = 3.0;
         writable(contstuff).cont_startpos(1, 1) = 0.1;
         writable(contstuff).cont_startpos(2, 1) = 0.5;
         ::testsupport::walls().rafts.cont_radius(1) = 0.3;
         ::testsupport::walls().rafts.cont_xy(1, 1) = 1.9;
         ::testsupport::walls().rafts.cont_xy(2, 1) = 0.2;
       }},
      {"MovingRafts", &kCartesian, true, -1.0,
       [] {
         sides("ww", "ww");
         moving_rafts();
       }},
      {"MovingRaftsOnCoarseLevel", &kCartesian, false, -1.0,
       [] {
         sides("ww", "ww");
         moving_rafts();
       }},
      {"SphericalFreeSlipMercury", &kSpherical, true, -1.0,
       [] {
         sides("rr", "ww");
         writable(bcs).topt_mode = "Mercury";
         writable(refstat).deltat_dimensional = 2.0;
         writable(bcs).bott_mode = "patch";
         writable(bcs).x_patch = 0.4;
         writable(bcs).y_patch = 0.8;
         writable(bcs).r_patch = 0.5;
       }},
      {"SphericalNoSlipMovingTopOnCoarseLevel", &kSpherical, false, -1.0,
       [] {
         sides("nr", "nn");
         set_top("moving");
         writable(bcs).v_spread = 1.0;
         writable(bcs).bot_permeable = true;
         writable(bcs).virtual_bndry_distance = 0.4;
         writable(control).total_pressure = true;
       }},
      {"SphericalPermeableSidesIso0flux", &kSpherical, true, 0.1,
       [] {
         sides("rp", "pn");
         writable(bcs).bott_mode = "iso0flux";
         writable(bcs).outt_val = -2.0;
         writable(control).total_pressure = true;
       }},
  };
  return table;
}

// Value of the global field at global indices.
double field_value(int c, int ix, int iy, int iz, int ib) {
  return std::sin(0.7 * ix + 1.3 * iy + 0.4 * iz + 0.9 * c + 2.1 * ib) + 0.05 * ix - 0.03 * iy + 0.2 * iz + c;
}

enum class Kind { t, scalar, w, g, p, vp, v, pzero };
const Kind kKinds[] = {Kind::t, Kind::scalar, Kind::w, Kind::g, Kind::p, Kind::vp, Kind::v, Kind::pzero};
const char* kind_name(Kind k) {
  static const char* names[] = {"t_sidesbcs",  "scalar_sidesbcs", "w_sidesbcs", "g_sidesbcs",
                                "p_sidesbcs",  "vp_sidesbcs",     "v_sidesbcs", "enforce_pzerosurf"};
  return names[static_cast<int>(k)];
}
bool vp_shaped(Kind k) { return k == Kind::p || k == Kind::vp || k == Kind::v || k == Kind::pzero; }

// A field of record g: global values on the owned cells and on the wall
// faces the process holds, `ghost` everywhere else.
FArray<double, 5> make_field(const geominfo& g, Kind k, double ghost) {
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  const int xy = vp_shaped(k) ? 1 : 0, nc = vp_shaped(k) ? 4 : 1;
  FArray<double, 5> a(Range{-1, nx + xy}, Range{-1, ny + xy}, Range{-1, nz}, Range{1, nb}, Range{1, nc});
  a.fill(ghost);
  for (int c = 1; c <= nc; ++c) {
    // The normal velocity component also lives on the plus wall face.
    const int ex = nc == 4 && c == 1 && g.xpside ? 1 : 0;
    const int ey = nc == 4 && c == 2 && g.ypside ? 1 : 0;
    const int ez = nc == 4 && c == 3 && g.top ? 1 : 0;
    for (int ib = 1; ib <= nb; ++ib)
      for (int iz = 0; iz < nz + ez; ++iz)
        for (int iy = 0; iy < ny + ey; ++iy)
          for (int ix = 0; ix < nx + ex; ++ix)
            a(ix, iy, iz, ib, c) = field_value(c, ix + g.ix0, iy + g.iy0, iz + g.iz0, ib + g.ib0);
  }
  return a;
}

void apply(Kind k, FArray<double, 5>& a, const geominfo& g, double outside_val) {
  fill_local_maps(g);
  const FView<double, 4> s = component(a.view(), 1);  // the cell-centred kinds
  switch (k) {
    case Kind::t:
      t_sidesbcs(s, g, ::testsupport::walls());
      break;
    case Kind::scalar:
      scalar_sidesbcs(s, g, outside_val);
      break;
    case Kind::w:
      w_sidesbcs(s, g);
      break;
    case Kind::g:
      g_sidesbcs(s, g);
      break;
    case Kind::p:
      p_sidesbcs(a, g, 4);
      break;
    case Kind::vp:
      vp_sidesbcs(a, g, ::testsupport::walls());
      break;
    case Kind::v:
      v_sidesbcs(a, g, ::testsupport::walls(), 5);
      break;
    case Kind::pzero:
      vp_sidesbcs(a, g, ::testsupport::walls());
      enforce_pzerosurf(a, g);
      break;
  }
}

// The world's processes arranged in layout l (rank = node number), from
// which the communicators of the records of that layout are split.
geominfo world_layout(const Layout& l) {
  geominfo w;
  w.nnx = l.nnx;
  w.nny = l.nny;
  w.nnz = l.nnz;
  w.nnb = 1;
  w.nxpn = w.nypn = w.nzpn = w.nbpn = 1;
  w.nnodes = l.nnx * l.nny * l.nnz;
  w.me = mynode_global();
  w.comm_mesh = comm_global();
  w.nodeno.allocate(Range{0, l.nnx - 1}, Range{0, l.nny - 1}, Range{0, l.nnz - 1}, Range{0, 0});
  fill_nodeno_bcs(w);
  return w;
}

// Record of a level with nxg x nyg x nzg cells on layout l, its
// communicators split from those of the world laid out as `from`.
void make_record(geominfo& g, int nxg, int nyg, int nzg, const Layout& l, const Layout& from) {
  const geominfo w = world_layout(from);
  coarse_geominfo(nxg / l.nnx, nyg / l.nny, nzg / l.nnz, grid.nbtot, l.nnx, l.nny, l.nnz, 1, g, w);
}
void make_record(geominfo& g, int nxg, int nyg, int nzg, const Layout& l) { make_record(g, nxg, nyg, nzg, l, l); }

// Every value from -1 to n in each direction of the components the wrapper
// refreshes (the velocity planes nx+1 and ny+1 carry no ghost values of
// their own) against the one-process result at the same global place.
void compare(Kind k, const FArray<double, 5>& a, const FArray<double, 5>& ref, const geominfo& g,
             const std::string& where) {
  int bad = 0;
  std::ostringstream first;
  const int c0 = k == Kind::p ? 4 : 1;
  const int c1 = k == Kind::v ? 3 : vp_shaped(k) ? 4 : 1;
  for (int c = c0; c <= c1; ++c)
    for (int ib = 1; ib <= g.nbpn; ++ib)
      for (int iz = -1; iz <= g.nzpn; ++iz)
        for (int iy = -1; iy <= g.nypn; ++iy)
          for (int ix = -1; ix <= g.nxpn; ++ix) {
            const double want = ref(ix + g.ix0, iy + g.iy0, iz + g.iz0, ib + g.ib0, c);
            const double got = a(ix, iy, iz, ib, c);
            if (std::fabs(got - want) > 1e-12 * (1.0 + std::fabs(want)) && bad++ < 3)
              first << " (" << ix << "," << iy << "," << iz << "," << ib << ",c" << c << ") got " << got << " want "
                    << want;
          }
  EXPECT_EQ(bad, 0) << where << " " << kind_name(k) << first.str();
}

class SidesBcsLayouts : public ::testing::TestWithParam<Config> {};

TEST_P(SidesBcsLayouts, SameGhostsOnEveryLayout) {
  const Config& cfg = GetParam();
  build_global(*cfg.geo);
  clear_flags();
  g_profile = g_maps = false;
  cfg.set();
  ::testsupport::walls_from_settings();
  const int f = cfg.finest ? 1 : 2;
  const int nxg = grid.nxtot / f, nyg = grid.nytot / f, nzg = grid.nztot / f;
  const int rank = mynode_global();

  for (const Layout& l : layouts()) {
    if (nxg % l.nnx || nyg % l.nny || nzg % l.nnz) continue;
    // One process holding the whole level, on every process alike.
    geominfo gref;
    make_record(gref, nxg, nyg, nzg, Layout{1, 1, 1}, l);
    ASSERT_EQ(gref.finest_grid, cfg.finest);
    geominfo g;
    make_record(g, nxg, nyg, nzg, l);
    const std::string where = std::string(cfg.name) + " layout " + std::to_string(l.nnx) + "x" +
                              std::to_string(l.nny) + "x" + std::to_string(l.nnz) + " rank " + std::to_string(rank);
    // A wall face that the rule writes (vx(0) of a no-slip wall, vz(0) of
    // the bottom, level 0 of the auxiliary field) reaches a neighbour's ghost
    // layer with the next exchange; with one cell per process along a
    // direction that ghost layer is the wall face itself, so such layouts
    // agree from the second pass on, every other layout from the first.
    const bool one_cell = g.nxpn < 2 || g.nypn < 2 || g.nzpn < 2;
    for (Kind k : kKinds) {
      FArray<double, 5> ref = make_field(gref, k, -5000.0);
      FArray<double, 5> a = make_field(g, k, -1000.0 - 10.0 * rank);
      for (int pass = 1; pass <= 2; ++pass) {
        apply(k, ref, gref, cfg.outside_val);
        apply(k, a, g, cfg.outside_val);
        if (pass == 1 && one_cell) continue;
        compare(k, a, ref, g, where + " pass " + std::to_string(pass));
      }
    }
    deallocate_geominfo(g);
    deallocate_geominfo(gref);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, SidesBcsLayouts, ::testing::ValuesIn(configs()),
                         [](const ::testing::TestParamInfo<Config>& i) { return std::string(i.param.name); });

// The component selector limits only the messages: with which = 3 the x
// ghost planes between processes bring vz alone, while the wall values of
// every component are recomputed.
TEST(SidesBcsSelector, WhichLimitsTheExchangeOnly) {
  build_global(kCartesian);
  clear_flags();
  sides("ww", "rr");
  geominfo g;
  make_record(g, grid.nxtot, grid.nytot, grid.nztot, Layout{numnodes_global(), 1, 1});
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn;
  const double ghost = -1000.0;
  FArray<double, 5> u = make_field(g, Kind::v, ghost);
  v_sidesbcs(u, g, ::testsupport::walls(), 3);
  for (int iz = 1; iz < nz; ++iz)
    for (int iy = 1; iy < ny - 1; ++iy) {
      EXPECT_EQ(u(-1, iy, iz, 1, 3), field_value(3, g.ix0 - 1 < 0 ? grid.nxtot - 1 : g.ix0 - 1, iy, iz, 1));
      EXPECT_EQ(u(-1, iy, iz, 1, 1), ghost);
    }
  // Top ghost row of vx over the interior columns: free slip from the top cell.
  for (int iy = 1; iy < ny - 1; ++iy)
    for (int ix = 0; ix < nx; ++ix) EXPECT_EQ(u(ix, iy, nz, 1, 1), u(ix, iy, nz - 1, 1, 1));
  // The y wall ghosts of vx.
  for (int ix = 0; ix < nx; ++ix) EXPECT_EQ(u(ix, -1, 1, 1, 1), u(ix, 0, 1, 1, 1));
  deallocate_geominfo(g);
}

// The mean surface pressure comes out the same on every layout: after the
// call the pressure extrapolated to the top wall has zero area mean.
TEST(SidesBcsPZeroSurf, ZeroMeanAtTheTopWallOnEveryLayout) {
  build_global(kCartesian);
  clear_flags();
  sides("rr", "rr");
  writable(control).total_pressure = true;
  for (const Layout& l : layouts()) {
    geominfo g;
    make_record(g, grid.nxtot, grid.nytot, grid.nztot, l);
    const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn;
    FArray<double, 5> u = make_field(g, Kind::vp, 0.0);
    vp_sidesbcs(u, g, ::testsupport::walls());
    enforce_pzerosurf(u, g);
    double m = 0.0;
    if (g.top) {
      const double o = g.dz(1, nz - 1) / (g.dz(1, nz - 2) + g.dz(0, nz - 1));
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = 0; ix < nx; ++ix)
          m += g.darea(ix, iy) * ((1.0 + o) * u(ix, iy, nz - 1, 1, 4) - o * u(ix, iy, nz - 2, 1, 4));
    }
    grsum(&m, 1, g);
    EXPECT_NEAR(m / g.garea, 0.0, 1e-12);
    deallocate_geominfo(g);
  }
}

}  // namespace
}  // namespace orv
