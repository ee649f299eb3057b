// Initial-temperature patterns: every analytic keyword on a real grid, its
// value at two cells against the pattern's formula written out here from
// the cell's own position; keyword matching; the slab geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "../parallel/grid_setup_fixture.hpp"
#include "initial/init_temp.hpp"
#include "conditions/slab_geometry.hpp"
#include "initial/temperature_patterns.hpp"
#include "diagnostics/spherical_harmonics.hpp"
#include "parallel/utilities.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/init.hpp"
#include "state/refstat.hpp"
#include "state/tracerstuff.hpp"
#include "state/settings_writer.hpp"

namespace orv {
namespace {

// Each table row pairs a keyword with a small grid and a lambda holding the expected formula. The
// parameterised test writes the settings, runs the start-up check, fills an array and compares
// three cells with the lambda. Settings live in program-wide objects changed through writable(),
// so a row's own settings go in after the common ones and before the grid is built. The remaining
// tests call keyword lookup, start-up refusals, the heated region and slabd directly, with points
// and answers worked out by hand.
constexpr double pi = 3.141592653589793;
double sq(double a) { return a * a; }

// A cell's position, computed here from its global indices.
struct Q {
  // z is height above the bottom and d depth below the top. xg and yg are fractions of the width,
  // halved on non-periodic sides so that they stay below 0.5. x and y are distances, th and ph
  // colatitude and longitude.
  double z, d, xg, yg, x, y, th, ph;
};

// nx, ny and nz are cell counts; ar1 and ar2 become aspect_ratio(1) and aspect_ratio(2).
struct Geo {
  const char* shape;
  int nx, ny, nz;
  double ar1, ar2;
};
// One cell in y makes this an x-z slice, so rows that vary in y use box3d instead.
constexpr Geo box{"cartesian", 8, 1, 8, 2.0, 1.0};
constexpr Geo box3d{"cartesian", 8, 6, 4, 4.0, 3.0};
// One cell in x leaves only longitude and height to vary; patterns that also need colatitude use
// patch.
constexpr Geo annulus{"spherical", 1, 16, 6, 1.0, 2.0};
constexpr Geo patch{"spherical", 6, 6, 4, 1.0, 1.2};

// want may return a negative number, because the test raises it to 0 before comparing. set may be
// null when the common settings are enough.
struct Case {
  const char* mode;
  Geo geo;
  std::function<void()> set;  // extra settings
  std::function<double(const Q&)> want;
};

// Boundary-layer profile and convection-cell terms of the defaults
// (T0 = 0.5, delta = 0.1, tu = tl = 0.5, non-periodic sides, depth 1).
double tbl(const Q& q) {
  // Starts from the interior value, warms the bottom and cools the top. At z = 0.0625, d = 0.9375
  // the bottom adds 0.5 exp(-0.625) = 0.2676 and the top removes about 0.00004, giving 0.7676.
  double v = 0.5;
  // The exponential is dropped from ten thicknesses on. Half of exp(-10) is still 2.3e-5, far
  // above the test's tolerance, so the cut-off has to agree with the pattern's.
  if (q.z / 0.1 < 10) v += 0.5 * std::exp(-q.z / 0.1);
  if (q.d / 0.1 < 10) v -= 0.5 * std::exp(-q.d / 0.1);
  return v;
}
double sx(const Q& q) {
  // Warm at the sides, most strongly at the top, and cold at xg = 0.5, most strongly at the
  // bottom. On non-periodic sides xg ends at 0.5, so the warm part is at the low-x wall and the
  // cold part at the high-x wall.
  const double bl = 0.1;
  return 0.5 * q.d * uexp(-sq(std::min(q.xg, 1 - q.xg) / bl)) - 0.5 * q.z * uexp(-sq((q.xg - 0.5) / bl));
}
double sy(const Q& q) {
  // The signs are swapped against sx: in y the warm part sits at yg = 0.5 and the cold part at the
  // edges.
  const double bl = 0.1;
  return 0.5 * q.d * uexp(-sq((q.yg - 0.5) / bl)) - 0.5 * q.z * uexp(-sq(std::min(q.yg, 1 - q.yg) / bl));
}

class TemperaturePattern : public ::testing::TestWithParam<Case> {};

TEST_P(TemperaturePattern, ValueAtCells) {
  const Case& c = GetParam();
  // Without this, settings written by an earlier row, such as periodic sides or a dip, could carry
  // over into this one.
  gridtest::reset();
  writable(grid).shape = c.geo.shape;
  writable(grid).nxtot = c.geo.nx;
  writable(grid).nytot = c.geo.ny;
  writable(grid).nztot = c.geo.nz;
  writable(grid).aspect_ratio(1) = c.geo.ar1;
  writable(grid).aspect_ratio(2) = c.geo.ar2;
  // With depth 1 this puts the outer radius at 2.2, the number in the spherical conductive
  // formula.
  writable(grid).r_cmb = 1.2;
  writable(bcs).x_periodic = writable(bcs).y_periodic = false;
  writable(bcs).topt_val = 0;
  writable(bcs).bott_val = 1;
  writable(bcs).air_layer = false;
  writable(init).imode_t = c.mode;
  // At zero amplitude the expected values of "3Dbm1a" and "Gaussian" are just the background
  // profile.
  writable(init).amp_t = 0;
  // Runs after the common settings so that a row can override them, as "plug" does with periodic
  // sides, and before the build so that the grid sees them.
  if (c.set) c.set();
  gridtest::build();
  // A refused keyword ends the row here, before a fill whose values would mean nothing.
  ASSERT_EQ(initial_temperature_problem().text, "");
  const int nx = grid.gl.nxpn, ny = grid.gl.nypn, nz = grid.gl.nzpn, nb = grid.gl.nbpn;
  // One extra layer lies on either side in x, y and z: index -1 and index nx are outside the
  // interior 0 to nx - 1. Blocks count from 1.
  FArray<double, 4> t(Range{-1, nx}, Range{-1, ny}, Range{-1, nz}, Range{1, nb});
  fill_temperature_pattern(t, grid.gl, nx, ny, nz, nb, 1.0);
  // A bottom corner, a middle column one cell below the top, and the opposite top corner. For box
  // these are (0,0,0), (4,0,6) and (7,0,7); a direction with one cell gives index 0 each time.
  const std::vector<std::array<int, 3>> cells = {{0, 0, 0}, {nx / 2, ny / 2, nz - 2}, {nx - 1, ny - 1, nz - 1}};
  for (const auto& k : cells) {
    Q q;
    // Height is read from the built grid, while the horizontal position is worked out from the
    // indices alone.
    q.z = grid.zg(1, k[2]);
    q.d = grid.domain_depth - q.z;
    // The half places the point at the cell's centre. Local indices are used as global ones, which
    // needs one process to hold the whole grid.
    const double fx = (k[0] + 0.5) / grid.nxtot, fy = (k[1] + 0.5) / grid.nytot;
    q.x = grid.domain_width(1) * fx;
    q.y = grid.domain_width(2) * fy;
    // For cell 4 of 8, fx = 4.5 / 8 = 0.5625; a non-periodic side gives xg = 0.28125, a periodic
    // one keeps 0.5625.
    q.xg = bcs.x_periodic ? fx : fx / 2;
    q.yg = bcs.y_periodic ? fy : fy / 2;
    // Filled in for boxes too, whose rows do not read the angles.
    q.th = grid.theta0 + (k[0] + 0.5) * grid.dx;
    q.ph = grid.phi0 + (k[1] + 0.5) * grid.dy;
    double want = c.want(q);
    // Patterns with amplitudes in the hundreds swing far below zero, and the filled field is
    // expected to hold 0 there.
    want = want > 0 ? want : 0.0;
    EXPECT_NEAR(t(k[0], k[1], k[2], 1), want, 1e-12) << c.mode << " at " << k[0] << "," << k[1] << "," << k[2];
  }
}

// A keyword may have several rows: "conductive" is linear in depth in the box but follows 1/r in
// the shell.
const Case cases[] = {
    {"constant", box, nullptr, [](const Q&) { return 0.5; }},
    {"bndry_layers", box, nullptr, tbl},
    {"anom+wave", box3d, nullptr, [](const Q& q) { return tbl(q) + 200 * std::pow(std::cos(2 * pi * q.yg), 3) * std::sin(pi * q.z); }},
    {"degree31", annulus, nullptr, [](const Q& q) { return tbl(q) + 100 * std::cos(31 * q.ph) * std::sin(pi * q.z); }},
    {"degree1", patch, nullptr, [](const Q& q) { return tbl(q) + 100 * std::cos(q.th) * std::sin(pi * q.z); }},
    {"degree2", annulus, nullptr, [](const Q& q) { return tbl(q) + 100 * std::cos(2 * q.ph) * std::sin(pi * q.z); }},
    {"degree3", annulus, nullptr, [](const Q& q) { return tbl(q) + 100 * std::cos(3 * q.ph) * std::sin(pi * q.z); }},
    {"degree4", annulus, nullptr, [](const Q& q) { return tbl(q) + 100 * std::cos(4 * q.ph) * std::sin(pi * q.z); }},
    {"degreeA", annulus, [] { writable(init).perturbe_scale = 0.3; },
     [](const Q& q) { return tbl(q) + 0.3 * std::pow(std::cos(8 * q.ph), 7) * sq(std::cos(pi * q.z / 2)); }},
    {"nonnewt", annulus, nullptr,
     [](const Q& q) {
       // Three waves of different longitude and height dependence are summed before the floor at 0
       // applies, so a negative wave can cancel a positive one.
       return tbl(q) + 200 * std::pow(std::cos(4 * q.ph), 5) * std::cos(pi * q.z) + 300 * std::sin(16 * q.ph) * std::sin(pi * q.z) +
              400 * std::pow(std::cos(32 * q.ph), 7) * std::sin(pi * q.z / 2);
     }},
    {"startsub", annulus, nullptr,
     [](const Q& q) { return tbl(q) + 500 * std::pow(std::cos(7 * q.ph), 7) * std::pow(std::sin(pi * q.z / 2), 3); }},
    {"conductive", box, nullptr, [](const Q& q) { return q.d; }},
    {"conductive", annulus, nullptr,
     [](const Q& q) { return (2.2 / (q.z + 1.2) - 1) * 1.2 / 1.0; }},
    {"cells", box3d, nullptr, [](const Q& q) { return std::min(std::max(tbl(q) + sx(q) + sy(q), 0.0), 1.0); }},
    {"sc_cells", box, nullptr,
     [](const Q& q) {
       // The cold layer thickens with the square root of the distance from the nearer side. At xg
       // = 0.03125, a = 0.0625 and the thickness is 0.1 * 0.25 = 0.025. Cell centres keep a above
       // 0.
       const double a = 2 * std::min(q.xg, 1 - q.xg);
       // A narrow cold sheet under xg = 0.5, in the upper half only. The last cell of 8 has xg =
       // 0.46875, where it amounts to exp(-2.44) = 0.087.
       const double qq = q.d < 0.5 ? std::exp(-sq((q.xg - 0.5) / 0.02)) : 0.0;
       return 0.5 * (erfnr(q.d / (0.1 * std::sqrt(a))) - qq);
     }},
    {"upsquare", box3d, nullptr, [](const Q& q) { return tbl(q) + sx(q) * sy(q) + std::min({sx(q), sy(q), 0.0}); }},
    {"dnsquare", box3d, nullptr, [](const Q& q) { return tbl(q) + std::max({sx(q), sy(q), 0.0}) - sx(q) * sy(q); }},
    {"plume", box3d, nullptr,
     [](const Q& q) {
       // The added blob peaks at 1 on the bottom at xg = yg = 0.5, on top of an already warm
       // layer, hence the cap.
       return std::min(tbl(q) + uexp(-sq((q.xg - 0.5) / 0.1) - sq((q.yg - 0.5) / 0.1) - sq(q.z / 0.1)), 1.0);
     }},
    {"erf", box, nullptr, [](const Q& q) { return erfnr(q.d / 0.1); }},
    {"erf+bump", box, nullptr,
     [](const Q& q) { return erfnr(q.d / (0.1 * std::max(1.0, 1 + 0.5 * (1 - std::abs(q.x - 1.0) / 0.5)))); }},
    {"rigid_lid", box, nullptr,
     [](const Q& q) { return 0.25 * (1 - erfnr((q.z - 1 + 0.5 + 0.1) / 0.1)) + 0.5 * std::exp(-q.z / 0.1); }},
    {"2dbenchmark", box, nullptr, [](const Q& q) { return std::min(std::max(tbl(q) + sx(q), 0.0), 1.0); }},
    {"xsines", box, [] { writable(init).blthick = 3; }, [](const Q& q) { return 0.5 * (1 + std::cos(6 * pi * q.xg)); }},
    {"cosysinz_SL", box3d, nullptr,
     [](const Q& q) { return 0.2 * std::cos(2 * pi * q.yg) * std::sin(pi * q.z) + 0.8 * std::sqrt(1 - q.z); }},
    {"cosxsinz", box, nullptr, [](const Q& q) { return 0.5 + 0.01 * std::cos(2 * pi * q.xg) * std::sin(pi * q.z); }},
    {"TX92BM", box, nullptr, [](const Q& q) { return q.d + 0.1 * std::cos(2 * pi * q.xg) * std::sin(pi * q.z); }},
    {"bmB4", box, nullptr, [](const Q& q) { return (1 - q.z) + 0.01 * std::sin(pi * q.z) * std::cos(pi * q.x / 2.0); }},
    {"qzr", box3d, nullptr,
     [](const Q& q) {
       // A warm and a cold column of equal strength, which cancel exactly at xg = yg = 0.5.
       return 0.5 + 0.01 * std::exp(-(sq(q.xg - 0.25) + sq(q.yg - 0.25)) / 0.02) -
              0.01 * std::exp(-(sq(q.xg - 0.75) + sq(q.yg - 0.75)) / 0.02);
     }},
    {"internal_bl", box, nullptr, [](const Q& q) { return 0.5 * (1 - erfnr(2 * (q.z - 0.5) / 0.1)); }},
    {"block", box3d, [] { writable(init).blthick = 0.6; },
     [](const Q& q) {
       // A thickness of 0.6 about mid-height gives 0.2 to 0.8. x is tested by xg, but y by 2 yg,
       // the fraction of the full width on non-periodic sides.
       const bool in = 0.2 <= q.z && q.z <= 0.8 && 0.25 <= q.xg && q.xg <= 0.75 && 0.25 <= 2 * q.yg && 2 * q.yg <= 0.75;
       return in ? 0.0 : 0.5;
     }},
    {"plug", box3d, [] { writable(bcs).x_periodic = writable(bcs).y_periodic = true; },
     [](const Q& q) {
       // A cylinder of radius 0.1 about (0.25, 0.25), reaching down to depth 0.2. The periodic
       // sides make xg and yg plain fractions of the width.
       const bool in = std::sqrt(sq(q.xg - 0.25) + sq(q.yg - 0.25)) < 0.1 && q.d < 0.2;
       return tbl(q) + (in ? 0.1 : 0.0);
     }},
    {"emp_bm", box3d, nullptr,
     [](const Q& q) { return 0.5 + 0.1 * std::sin(pi * q.z) * std::cos(2 * pi * q.xg) * std::cos(2 * pi * q.yg); }},
    {"3Dbm1a", box3d, [] { writable(init).amp_t = 0; },
     [](const Q& q) { return q.d; }},
    {"spreading", box, [] { writable(bcs).x_spread = 0.3; writable(bcs).v_spread = 50; },
     [](const Q& q) { return 0.5 * erfnr(0.5 * q.d / std::sqrt(std::abs(q.x - 0.3) / 50)); }},
    {"plategen", box, [] { writable(bcs).v_spread = 40; },
     [](const Q& q) {
       // The cold layer thickens with x / 40, the travel time from x = 0.
       const double t1 = erfnr(0.5 * q.d / std::sqrt(q.x / 40));
       // A second cold edge at x = 2, using the full travel time. It is 0.5 at the edge and about
       // 0.65 at x = 1.875, and rises towards 1 further away.
       const double vv = 0.5 + 0.5 * erfnr(0.5 * (2 - q.x) / std::sqrt(2.0 / 40));
       return std::min(t1, vv);
     }},
    {"linstab", box, nullptr, [](const Q& q) { return q.d + 0.5 * std::sin(pi * q.z) * std::cos(2 * pi * q.xg); }},
    {"slab", box, [] { writable(init).dip = pi / 2; writable(init).length = 0.6; writable(init).w0_t = 0.2; writable(refstat).deltat_super = 1; },
     [](const Q& q) {
       // slabd's along-slab coordinate for a vertical dip: zero at mid-height and positive below
       // it.
       const double a = -(q.z - 0.5);
       // Beyond half the length, 0.3, the distance is the fixed value 1.0 that slabd returns away
       // from a slab.
       const double ds = std::abs(a) < 0.3 ? -(q.x - 0.666) : 1.0;
       // Coldest a third of w0_t from the slab plane. The term also applies at distance 1.0, where
       // it is still about 9e-11 and so above the tolerance.
       return tbl(q) - 0.25 * std::exp(-sq((ds - 0.2 / 3) / 0.2));
     }},
    {"slab@surf", box, [] { writable(init).dip = pi / 4; writable(init).length = 1.0; writable(bcs).v_spread = 20; },
     [](const Q& q) {
       // Offsets from the slab's centre (0.666, 0.5), rotated by the dip into a along the slab and
       // ds across it.
       const double s = std::sin(pi / 4), co = std::cos(pi / 4), xi = q.x - 0.666, ze = q.z - 0.5;
       // ll is measured from the upper end: 0 at a = -0.5, 0.5 at the centre and 1 at the lower
       // end.
       const double a = co * xi - s * ze, ll = a + 0.5;
       const double ds = std::abs(a) < 0.5 ? -(s * xi) - co * ze : 1.0;
       // ll / 20 is the cooling time. Short of the upper end it is not positive, so the background
       // stands and no root of a negative number is taken. Above the slab plane ds is negative and
       // the result floors to 0.
       return ll / 20 > 0 ? 0.5 * erfnr(0.5 * ds / std::sqrt(ll / 20)) : tbl(q);
     }},
    {"chem_bm2", box, [] { writable(refstat).ra0 = 1e5; },
     [](const Q& q) {
       // lam is the box's width over its depth; u0, about 706 here, sets the thickness of the
       // layers and plumes below.
       const double lam = 2, u0 = std::pow(lam, 7.0 / 3) / std::pow(17.0, 2.0 / 3) * std::pow(1e5 / (2 * std::sqrt(pi)), 2.0 / 3);
       const double qq = std::sqrt(lam / (pi * u0));
       // The top layer ages from x = 0 to the right, the bottom layer from x = lam to the left.
       const double tu = erfnr(0.5 * (1 - q.z) * std::sqrt(u0 / q.x)), tl = erfnr(0.5 * q.z * std::sqrt(u0 / (lam - q.x)));
       // A warm plume along x = 0; ts is its cold mirror image along x = lam.
       const double tr = 0.5 + qq / std::sqrt(pi) * std::sqrt(u0 / (1 + q.z)) * std::exp(-q.x * q.x * u0 / (4 * (1 + q.z)));
       const double ts = 0.5 - qq / std::sqrt(pi) * std::sqrt(u0 / (2 - q.z)) * std::exp(-sq(lam - q.x) * u0 / (4 * (2 - q.z)));
       // Far from walls and plumes the four parts are 0.5 each, so subtracting 1.5 leaves the
       // interior at 0.5.
       return (1 - 0.5 * tl) + 0.5 * tu + tr + ts - 1.5;
     }},
    {"hv97", Geo{"cartesian", 16, 1, 8, 3.0, 1.0}, nullptr,
     [](const Q& q) {
       // The cooling age stops growing at x = 2, where the thickness is 4 sqrt(2 / 1429) = 0.15.
       const double r = q.x < 2 ? q.x : 2.0;
       // A slanted band overrides the cooling profile, so it is tested first. It moves right by
       // half the depth: at d = 0.2 it covers x from 2.1 to 2.23334.
       if (2 + q.d / 2 <= q.x && q.x <= 2.13334 + q.d / 2 && q.d < 0.44) return 0.7;
       return erfnr(q.d / (4 * std::sqrt(r / 1429)));
     }},
    {"dipping_slab", box, nullptr,
     [](const Q& q) {
       // xs is where the plane dipping 30 degrees from (1, surface) towards low x stands at depth
       // d; at d = 0.2 it is 0.654.
       const double t30 = std::tan(pi / 6), xs = 1.0 - q.d / t30;
       // Right of the plane the age counts from the wall at x = 2; left of it a fixed 0.8 applies.
       const double a = q.x > xs ? 2 - q.x : 0.8, l = 4 * std::sqrt(a / 1429);
       double v = erfnr(q.d / l);
       // Cools the material beneath the plane by its vertical distance from it, down to depth 0.2.
       // The minimum keeps whichever of surface and slab cooling is colder.
       if (q.x > xs && q.d < 0.2) v = std::min(v, erfnr((q.x - xs) * t30 / l));
       return v;
     }},
    {"dipping_slabS", box, nullptr,
     [](const Q& q) {
       const double t30 = std::tan(pi / 6), xs = 1.0 - q.d / t30;
       // The one difference from "dipping_slab": left of the plane the age grows with x instead of
       // staying at 0.8.
       const double a = q.x > xs ? 2 - q.x : q.x, l = 4 * std::sqrt(a / 1429);
       double v = erfnr(q.d / l);
       if (q.x > xs && q.d < 0.2) v = std::min(v, erfnr((q.x - xs) * t30 / l));
       return v;
     }},
    {"asia", box, nullptr,
     [](const Q& q) {
       // The thickness grows with the root of x up to x = 1 and stays at 0.1 beyond.
       const double r = std::min(q.x / 2, 0.5), p = erfnr(q.d / (0.1 * std::sqrt(2 * r)));
       // A cold sheet below the 45-degree line x = 1 + d, by perpendicular distance. At x = 1.1, d
       // = 0.3 the argument is 0.707 * 0.2 / 0.1 = 1.414. Above the line the 1.0 lets p decide.
       const double s = (q.d < 1 && q.x < 1 + q.d) ? erfnr(0.707 * (1 - q.x + q.d) / 0.1) : 1.0;
       return std::min(s, p);
     }},
    {"asia2", box, nullptr,
     [](const Q& q) {
       // Mirror-symmetric about x = 1, with vertical cold sheets at 0.5 and 1.5 down to depth
       // 0.3333. The tested cells at x = 0.125, 1.125 and 1.875 each reach a different branch.
       if (q.x < 0.5) return std::min(q.d < 0.3333 ? erfnr((0.5 - q.x) / 0.1) : 1.0, erfnr(q.d / (0.1 * std::sqrt(2 * q.x))));
       if (q.x > 1.5)
         return std::min(q.d < 0.3333 ? erfnr((q.x - 1.5) / 0.1) : 1.0, erfnr(q.d / (0.1 * std::sqrt(2 * (2 - q.x)))));
       return 1.0;
     }},
    {"TS2", box, nullptr,
     [](const Q& q) {
       double v = 0.7072115407678808 * q.d - 0.7070020060825287 * (q.x - 1);
       // Past the slanted line, 10 makes the first error function practically 1, so the surface
       // layer alone decides.
       if (v < 0) v = 10;
       return std::min(erfnr(v / 0.1), erfnr(q.d / (0.1 * std::sqrt(q.x))));
     }},
    {"lm=21", patch, nullptr, [](const Q& q) { return 0.5 + 0.02 * ylm(q.th, q.ph, 2, 1).real(); }},
    {"lm=30", patch, nullptr, [](const Q& q) { return 0.5 + 0.01 * std::sqrt(7.0 / (16 * pi)) * (5 * std::pow(std::cos(q.th), 3) - 3 * std::cos(q.th)); }},
    {"lmhighord=1210", patch, nullptr, [](const Q& q) { return tbl(q) + 100 * ylm(q.th, q.ph, 12, 10).real(); }},
    {"cubic", patch, nullptr,
     [](const Q& q) {
       // The pairs are colatitude, longitude: both poles and four points on the equator.
       const double dirs[6][2] = {{0, 0}, {pi / 2, 0}, {pi / 2, pi / 2}, {pi / 2, pi}, {pi / 2, 1.5 * pi}, {pi, 0}};
       double v = 0;
       // sph_dot takes longitude before colatitude, hence e[1] first. A dot product of 1 adds 1, 0
       // adds 1/1024 and -1 adds nothing.
       for (const auto& e : dirs) v += std::pow((1 + sph_dot(q.ph, q.th, e[1], e[0])) / 2, 10);
       return v;
     }},
    {"tetra", patch, nullptr,
     [](const Q& q) {
       // About 109.5 degrees, the angle between two corners of a tetrahedron seen from its centre;
       // the first corner is at the pole.
       const double t = pi - std::acos(1.0 / 3);
       const double dirs[4][2] = {{0, 0}, {t, 0}, {t, 2 * pi / 3}, {t, 4 * pi / 3}};
       double v = 0;
       for (const auto& e : dirs) v += std::pow((1 + sph_dot(q.ph, q.th, e[1], e[0])) / 2, 10);
       return v;
     }},
    {"cosinetest", box3d, nullptr,
     [](const Q& q) {
       // Both waves vanish at the bottom and top, leaving the wall temperatures alone.
       return tbl(q) + 0.1 * std::sin(pi * q.z) * std::sin(6 * pi * q.yg) + 0.3 * std::sin(pi * q.z) * std::cos(4 * pi * q.yg);
     }},
    {"Gaussian", box3d, [] { writable(init).amp_t = 0; }, tbl},
    {"prim_sphereSA", box3d, [] { writable(tracerstuff).r_primordial = 0.3; writable(tracerstuff).d_primordial = 0.6; },
     [](const Q& q) { return tbl(q) + q.d / 2000; }},
};

// googletest names these tests by row index, so a row inserted in the middle renumbers those after
// it.
INSTANTIATE_TEST_SUITE_P(EveryKeyword, TemperaturePattern, ::testing::ValuesIn(cases));

TEST(TemperaturePatternTable, Matching) {
  // Trailing text is allowed here, so the longer "degree31" has to win over its own prefix
  // "degree3".
  EXPECT_EQ(temperature_pattern_id("degree31xyz"), tpat::degree31);
  EXPECT_EQ(temperature_pattern_id("degree3"), tpat::degree3);
  EXPECT_EQ(temperature_pattern_id("erfzzz"), tpat::erf);
  EXPECT_EQ(temperature_pattern_id("plug"), tpat::plug);
  // "plug" and "rigid_lid" must match in full, unlike "plume" or "erf".
  EXPECT_EQ(temperature_pattern_id("plugx"), tpat::none);
  EXPECT_EQ(temperature_pattern_id("plume2"), tpat::plume);
  EXPECT_EQ(temperature_pattern_id("rigid_lid"), tpat::rigid_lid);
  EXPECT_EQ(temperature_pattern_id("rigid_lidx"), tpat::none);
  EXPECT_EQ(temperature_pattern_id("lmhighord=0101"), tpat::lmhighord);
  EXPECT_EQ(temperature_pattern_id("nothing"), tpat::none);
  int l = 0, m = 0;
  EXPECT_TRUE(harmonic_of_mode("lm=32", tpat::lm, l, m));
  EXPECT_EQ(l, 3);
  EXPECT_EQ(m, 2);
  EXPECT_FALSE(harmonic_of_mode("lm=23", tpat::lm, l, m));  // order above degree
  EXPECT_FALSE(harmonic_of_mode("lm=a1", tpat::lm, l, m));
  EXPECT_FALSE(harmonic_of_mode("lm=1", tpat::lm, l, m));
  // Degree and order take two characters each, and a blank in front of a single digit is accepted.
  EXPECT_TRUE(harmonic_of_mode("lmhighord=12 3", tpat::lmhighord, l, m));
  EXPECT_EQ(l, 12);
  EXPECT_EQ(m, 3);
  EXPECT_FALSE(harmonic_of_mode("lmhighord=1x03", tpat::lmhighord, l, m));
}

// Start-up refusals of keywords that cannot run.
TEST(TemperaturePatternTable, StartupRefusals) {
  gridtest::reset();
  // Without a spherical grid, patterns built on angles have to be refused.
  writable(control).spherical = false;
  struct R {
    const char* mode;
    double v_spread;
    const char* text;
  };
  // Rows that are not about v_spread set it to 1, so that a zero cannot be the cause of the
  // refusal.
  const R rs[] = {
      {"whatever", 1, "Temperature init mode not recognised"},
      {"lm=1x", 1, "imode_t='lm=1x': degree and order must be one digit each"},
      {"lm=12", 1, "imode_t='lm=12': degree and order"},
      {"degree2", 1, "imode_t='degree2': the pattern needs colatitude and longitude"},
      {"cubic", 1, "colatitude and longitude"},
      {"spreading", 0, "v_spread is 0"},
      {"plategen", 0, "v_spread is 0"},
      {"slab@surf", 0, "v_spread is 0"},
  };
  for (const R& r : rs) {
    writable(init).imode_t = r.mode;
    writable(bcs).v_spread = r.v_spread;
    // Only part of the message has to match, so wording around these fragments may change.
    EXPECT_NE(initial_temperature_problem().text.find(r.text), std::string::npos) << r.mode;
  }
  // These must pass even with v_spread at 0; "slab" does not divide by it, unlike "slab@surf".
  for (const char* mode : {"slab", "read", "read_Darsel", "read+ran", "read_havg", "read+perturbe"}) {
    writable(init).imode_t = mode;
    writable(bcs).v_spread = 0;
    EXPECT_EQ(initial_temperature_problem().text, "") << mode;
  }
}

// The region read+perturbe heats: heights in (h1, h2], a half-open band
// (px - R, px + R] along x in x-z slices, along y in y-z slices, a square of
// both in other boxes, and a cap of angular radius R on the Yin-Yang shell,
// where a point of the second block is compared in the first block's frame.
TEST(PerturbationRegion, Cases) {
  gridtest::reset();
  const double pi = std::numbers::pi;
  // Within this test these names hide the file's Geo struct and its box grid.
  enum Geo { xz, yz, box, yy };
  struct C {
    Geo geo;
    double x, y, z;
    int ib;
    bool in;
  };
  // Centre (0.5, 0.5), R = 0.25, heights (0, 0.1]; on the Yin-Yang shell
  // the frame starts at colatitude pi/4, longitude -3pi/4 and the centre
  // lies 0.1 rad from the first block's pole.
  const double t0 = pi / 4, p0 = -3 * pi / 4;
  // x and y count from the frame's start, so the shell rows subtract t0 and p0. The coordinate of
  // 5.0 in a slice row shows that the direction across the slice is ignored.
  const C cs[] = {
      {xz, 0.75, 5.0, 0.05, 1, true},   {xz, 0.25, 0.5, 0.05, 1, false}, {xz, 0.5, 0.5, 0.1, 1, true},
      {xz, 0.5, 0.5, 0.0, 1, false},    {xz, 0.5, 0.5, 0.11, 1, false}, {yz, 5.0, 0.75, 0.05, 1, true},
      {yz, 0.5, 0.25, 0.05, 1, false},  {box, 0.75, 0.75, 0.05, 1, true}, {box, 0.75, 0.8, 0.05, 1, false},
      {box, 0.2, 0.5, 0.05, 1, false},
      // The point (colatitude pi/2, longitude pi/2) of the second block is
      // the first block's pole; of the first block it lies pi/2 away.
      {yy, pi / 2 - t0, pi / 2 - p0, 0.05, 2, true},  {yy, pi / 2 - t0, pi / 2 - p0, 0.05, 1, false},
      {yy, pi / 2 - t0, pi / 2 - p0, 0.2, 2, false},
  };
  for (const C& c : cs) {
    // At most one flag is true per row; a box in three dimensions has none. They are rewritten
    // every time because they persist.
    writable(control).twod_xz = c.geo == xz;
    writable(control).twod_yz = c.geo == yz;
    writable(control).yinyang = c.geo == yy;
    writable(grid).theta0 = c.geo == yy ? t0 : 0;
    writable(grid).phi0 = c.geo == yy ? p0 : 0;
    writable(grid).r_cmb = 1.2;
    writable(init).perturbe_height(1) = 0;
    writable(init).perturbe_height(2) = 0.1;
    // The shell point lies 0.1 rad from the centre, so this radius only just includes it.
    writable(init).perturbe_rad = c.geo == yy ? 0.1 + 1e-9 : 0.25;
    // Relative to the frame's start: colatitude 0.1 and longitude 0.
    writable(init).perturbe_xy(1) = c.geo == yy ? 0.1 - t0 : 0.5;
    writable(init).perturbe_xy(2) = c.geo == yy ? -p0 : 0.5;
    EXPECT_EQ(in_perturbation_region(c.x, c.y, c.z, c.ib), c.in) << c.geo << " " << c.x << " " << c.y << " " << c.z;
    if (c.geo == yy && c.in) {
      // A radius smaller by 2e-9 must exclude the same point, which pins the angular distance to
      // 0.1.
      writable(init).perturbe_rad = 0.1 - 1e-9;
      EXPECT_FALSE(in_perturbation_region(c.x, c.y, c.z, c.ib));
    }
  }
  writable(control).twod_xz = writable(control).twod_yz = writable(control).yinyang = false;
  writable(grid).theta0 = writable(grid).phi0 = 0;
}

TEST(SlabGeometry, Cases) {
  gridtest::reset();
  writable(grid).shape = "cartesian";
  writable(grid).nxtot = 8;
  writable(grid).nytot = 1;
  writable(grid).nztot = 4;
  writable(grid).aspect_ratio(1) = 2;
  gridtest::build();
  // An impossible length, so that a value set by slabd stands out.
  double ll = -1;
  // Defaults: no slab.
  EXPECT_EQ(slabd(0.7, 0, 0.5, ll), 1.0);
  // A vertical slab at x = xc between heights z0 -/+ h.
  writable(init).dip = pi / 2;
  writable(init).length = 0.4;
  // Height 0.6 is 0.1 above the centre, inside the half length of 0.2, so the signed distance is
  // -0.034 and ll is 0.1.
  EXPECT_NEAR(slabd(0.7, 0, 0.6, ll), -(0.7 - 0.666), 1e-14);
  EXPECT_NEAR(ll, -0.1 + 0.2, 1e-14);
  // 0.25 above the centre is past the slab's end.
  EXPECT_EQ(slabd(0.7, 0, 0.75, ll), 1.0);
  // A 3-D box: outside the strip across x the point is not beside the slab, but ll is set.
  gridtest::reset();
  writable(grid).shape = "cartesian";
  writable(grid).nxtot = writable(grid).nytot = 4;
  writable(grid).nztot = 4;
  writable(grid).aspect_ratio(1) = 3;
  writable(grid).aspect_ratio(2) = 1;
  gridtest::build();
  // In this box the slab runs along y about y = 0.5: y = 0.6 gives 0.1 along it, and ll = 0.1 +
  // 0.4.
  writable(bcs).y_periodic = true;
  writable(init).dip = 0;
  writable(init).length = 0.8;
  EXPECT_NEAR(slabd(1.0, 0.6, 0.4, ll), -(0.4 - 0.5), 1e-14);
  EXPECT_NEAR(ll, 0.1 + 0.4, 1e-14);
  EXPECT_EQ(slabd(2.2, 0.6, 0.4, ll), 1.0);
  EXPECT_NEAR(ll, 0.5, 1e-14);
}

}  // namespace
}  // namespace orv
