// Boundary check: flags and summary for the default and a table of keyword
// combinations, every refusal, and the surface maps of setup_bcs.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <set>
#include <string>

#include "conditions/check_bcs.hpp"
#include "params/param_table.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/meltstuff.hpp"
#include "state/refstat.hpp"
#include "state/settings_writer.hpp"
#include "support/death_test_output.hpp"
#include "support/wall_values_setup.hpp"

namespace orv {
namespace {

using testsupport::literal;

// Puts the global records back to a known state for every test here. The defaults come first
// because the assignments after them override them. Clearing the walls last matters to the
// surface-map tests: setup_bcs stops with "already allocated" when it finds maps from an earlier
// call.
void reset_all() {
  params::assign_defaults();
  // check_bcs prints only where me0 is true, so without this the captured summaries would be
  // empty.
  writable(control).me0 = true;
  // The geometry flags are set one by one because the tests bypass whatever derives them from the
  // grid. A case that wants another geometry has to clear cartesian as well as set its own flag.
  writable(control).cartesian = true;
  writable(control).spherical = writable(control).cylindrical = writable(control).yinyang = writable(control).axisymmetric = false;
  writable(control).twod_xz = writable(control).twod_yz = false;
  // A depth of 1 also becomes the default virtual boundary distance under a permeable bottom.
  writable(grid).domain_depth = 1;
  ::testsupport::clear_walls();
}

// Gathers the names of the flags that are on, so that one set comparison catches a missing flag as
// well as one that should have stayed off. air_layer is not gathered; the cases that use it see it
// through the summary text or check it directly. A new flag needs a line here, or no case will
// notice it.
std::set<std::string> flags_set() {
  const bcs_t& b = bcs;
  std::set<std::string> s;
  auto add = [&](bool f, const char* n) {
    if (f) s.insert(n);
  };
  add(b.top_rigid, "top_rigid");
  add(b.top_permeable, "top_permeable");
  add(b.moving_top, "moving_top");
  add(b.spreading_centre, "spreading_centre");
  add(b.extension, "extension");
  add(b.convergent_margin, "convergent_margin");
  add(b.plates_vosk, "plates_vosk");
  add(b.plates_pannor, "plates_pannor");
  add(b.forced_plates, "forced_plates");
  add(b.bot_rigid, "bot_rigid");
  add(b.bot_permeable, "bot_permeable");
  add(b.moving_mantle, "moving_mantle");
  add(b.x_periodic, "x_periodic");
  add(b.y_periodic, "y_periodic");
  return s;
}

// Compared as part of the whole output, so a blank more or less fails every case.
const char* kHeader = " ********** Boundary conditions **********\n";
// Side lines for untouched x_bc and y_bc in three-dimensional Cartesian geometry. Spherical and
// cylindrical cases have Theta and Phi labels and spell their lines out.
const char* kPeriodicXY =
    "     x boundaries: periodic & periodic\n"
    "     y boundaries: periodic & periodic\n";

// One row of the table: set changes the defaults, flags is the exact set expected from flags_set,
// and a flag left out of it must be off.
struct Combo {
  const char* name;
  std::function<void()> set;
  std::set<std::string> flags;
  std::string summary;  // everything after the header line
};

class BcsCombo : public ::testing::TestWithParam<Combo> {
 protected:
  // Runs before the test body calls the row's set(), so each row starts from the defaults and rows
  // can run in any order.
  void SetUp() override { reset_all(); }
};

// The row's changes must precede check_bcs, which derives the flags from the keywords and prints
// the summary in one call. The text is compared whole, so extra messages fail too.
TEST_P(BcsCombo, FlagsAndSummary) {
  const Combo& c = GetParam();
  c.set();
  testing::internal::CaptureStdout();
  check_bcs();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, kHeader + c.summary);
  EXPECT_EQ(flags_set(), c.flags);
}

const std::set<std::string> kPer{"x_periodic", "y_periodic"};
// Takes its set by value and adds the two periodic flags, for rows that leave both side keywords
// at their defaults.
std::set<std::string> per(std::set<std::string> s) {
  s.insert("x_periodic");
  s.insert("y_periodic");
  return s;
}

// The last argument turns the name of each row into the test's name, so names must be unique and
// made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, BcsCombo,
    ::testing::Values(
        Combo{"Defaults", [] {}, kPer,
              std::string(kPeriodicXY) + "     Top boundary: free slip\n  Bottom boundary: free slip\n\n"},
        Combo{"RigidTopMovingBottom",
              [] {
                // A moving bottom raises two flags, bot_rigid and moving_mantle, whereas a rigid
                // one raises bot_rigid alone.
                writable(bcs).topv_mode = "rigid";
                writable(bcs).botv_mode = "moving";
              },
              per({"top_rigid", "bot_rigid", "moving_mantle"}),
              std::string(kPeriodicXY) + "     Top boundary: rigid\n  Bottom boundary: rigid and moving wrt top\n\n"},
        Combo{"ConvergenceAddsNoWords", [] { writable(bcs).topv_mode = "convergence"; },
              per({"top_rigid", "convergent_margin"}),
              std::string(kPeriodicXY) + "     Top boundary: rigid\n  Bottom boundary: free slip\n\n"},
        Combo{"MovingTopShearSidesSpherical",
              [] {
                writable(control).cartesian = false;
                writable(control).spherical = true;
                writable(bcs).topv_mode = "moving";
                // Shear sides are accepted here because the moving top has a specified velocity;
                // with a free-slip top the same letters are refused. Neither pair of letters is
                // periodic, so both periodic flags go.
                writable(bcs).x_bc = "ss";
                writable(bcs).y_bc = "rr";
              },
              {"top_rigid", "moving_top"},
              " Theta boundaries: specified x-velocity & specified x-velocity\n"
              "   Phi boundaries: reflecting & reflecting\n"
              "     Top boundary: rigid and moving\n  Bottom boundary: free slip\n\n"},
        Combo{"SpreadingWithTrailingText",
              [] {
                // Text after "spreading" does not prevent the match.
                writable(bcs).topv_mode = "spreading_fast";
                writable(bcs).botv_mode = "rigid";
                // Each letter stands for its own side, in the order printed: "nr" gives no slip,
                // then reflecting. Unlike the periodic letter, these may differ between the two
                // sides.
                writable(bcs).x_bc = "nr";
                writable(bcs).y_bc = "pn";
              },
              {"top_rigid", "spreading_centre", "bot_rigid"},
              "     x boundaries: no slip (rigid) & reflecting\n"
              "     y boundaries: permeable & no slip (rigid)\n"
              "     Top boundary: rigid with spreading centre\n  Bottom boundary: rigid\n\n"},
        Combo{"ExtensionShearSidesCylindrical",
              [] {
                writable(control).cartesian = false;
                writable(control).cylindrical = true;
                writable(bcs).topv_mode = "extension";
                // Only x is changed, so y_periodic stays on by itself.
                writable(bcs).x_bc = "ss";
              },
              {"top_rigid", "extension", "y_periodic"},
              " Theta boundaries: specified x-velocity & specified x-velocity\n"
              "   Phi boundaries: periodic & periodic\n"
              "     Top boundary: rigid and extending\n  Bottom boundary: free slip\n\n"},
        Combo{"PlatesVoskStickyAir",
              [] {
                writable(bcs).topv_mode = "plates:Vosk";
                // Adds "with sticky air" to the top line and leaves the gathered flags as they
                // are.
                writable(bcs).air_layer = true;
              },
              per({"top_rigid", "plates_vosk"}),
              std::string(kPeriodicXY) +
                  "     Top boundary: rigid with Vosk's plate velocities with sticky air\n"
                  "  Bottom boundary: free slip\n\n"},
        Combo{"PlatesPannor", [] { writable(bcs).topv_mode = "plates:Pannor"; }, per({"top_rigid", "plates_pannor"}),
              std::string(kPeriodicXY) +
                  "     Top boundary: rigid with Pannor's plate velocities\n  Bottom boundary: free slip\n\n"},
        Combo{"PlatesGrid2D",
              [] {
                // In an xz plane the summary drops the line for the y sides. The letters "ll"
                // print the same words as "ss".
                writable(control).twod_xz = true;
                writable(bcs).topv_mode = "plates:grid";
                writable(bcs).x_bc = "ll";
                writable(bcs).y_bc = "rr";
              },
              {"top_rigid", "forced_plates"},
              "     x boundaries: specified x-velocity & specified x-velocity\n"
              "     Top boundary: rigid with forced plates\n  Bottom boundary: free slip\n\n"},
        Combo{"PermeableTopAndBottomOneShearSide",
              [] {
                writable(control).twod_yz = true;
                writable(bcs).topv_mode = "permeable";
                writable(bcs).botv_mode = "permeable";
                // "sp" passes here, between permeable top and bottom, while OneShearSide shows it
                // refused with a moving top over the default bottom. The yz plane drops the x line
                // from the summary, so only the y sides are printed.
                writable(bcs).x_bc = "sp";
                writable(bcs).y_bc = "nn";
              },
              {"top_permeable", "bot_permeable"},
              "     y boundaries: no slip (rigid) & no slip (rigid)\n"
              "     Top boundary: permeable\n  Bottom boundary: permeable\n\n"},
        Combo{"PermeableBottomUnlistedLetterBesideShear",
              [] {
                writable(bcs).botv_mode = "permeable";
                // The unlisted letter is accepted beside "s" over a permeable bottom, though "rq"
                // with the defaults is refused. Its name is all blanks and trailing blanks are
                // cut, so the line ends right after "& ".
                writable(bcs).x_bc = "sq";
              },
              {"bot_permeable", "y_periodic"},
              "     x boundaries: specified x-velocity & \n"
              "     y boundaries: periodic & periodic\n"
              "     Top boundary: free slip\n  Bottom boundary: permeable\n\n"},
        Combo{"YinYang",
              [] {
                writable(control).cartesian = false;
                // The y letters are valid only with yinyang on. They count as neither periodic nor
                // rigid, hence the empty flag set.
                writable(control).spherical = writable(control).yinyang = true;
                writable(bcs).x_bc = "yy";
                writable(bcs).y_bc = "yy";
              },
              {},
              " Theta boundaries: yin-yang & yin-yang\n"
              "   Phi boundaries: yin-yang & yin-yang\n"
              "     Top boundary: free slip\n  Bottom boundary: free slip\n\n"},
        Combo{"CoreCoolingIsothermalBottom",
              [] {
                writable(refstat).core_cooling = true;
                // Core cooling needs an isothermal bottom. Its notice follows the bottom line and
                // brings one more line break than the other summaries have.
                writable(bcs).bott_mode = "isothermal";
              },
              kPer,
              std::string(kPeriodicXY) +
                  "     Top boundary: free slip\n  Bottom boundary: free slip   Core cooling switched on\n\n\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The free surface switches on two settings the user did not give. The notice about total pressure
// comes between the header and the side lines, and the top line names the free surface rather than
// sticky air, although air_layer ends up on.
TEST(Bcs, FreeSurfaceTurnsOnAirAndTotalPressure) {
  reset_all();
  writable(bcs).free_surface_duretz = true;
  testing::internal::CaptureStdout();
  check_bcs();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, std::string(kHeader) + " INFORMATION: Setting total_pressure=.true. for free_surface_Duretz\n" +
                     kPeriodicXY +
                     "     Top boundary: free slip with free surface treatment using zero-viscosity vacuum "
                     "(Duretz et al)\n  Bottom boundary: free slip\n\n");
  EXPECT_TRUE(bcs.air_layer);
  EXPECT_TRUE(control.total_pressure);

  // With total pressure already on there is nothing to announce.
  reset_all();
  // The state is reset first because the previous check_bcs has itself turned on air_layer and
  // total_pressure.
  writable(bcs).free_surface_duretz = true;
  writable(control).total_pressure = true;
  testing::internal::CaptureStdout();
  check_bcs();
  EXPECT_EQ(testing::internal::GetCapturedStdout().find("INFORMATION"), std::string::npos);
}

// Under a permeable bottom a distance left at its default becomes the domain depth, and one that
// was given is kept.
TEST(Bcs, VirtualBoundaryDistance) {
  reset_all();
  // Set after reset_all, which puts the depth back to 1; a value far from 1 shows that the
  // distance really comes from here.
  writable(grid).domain_depth = 2.89e6;
  writable(bcs).botv_mode = "permeable";
  testing::internal::CaptureStdout();
  check_bcs();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(bcs.virtual_bndry_distance, 2.89e6);

  reset_all();
  writable(bcs).botv_mode = "permeable";
  // The depth is 1 again, so an overwritten distance would read 1 instead of 0.3.
  writable(bcs).virtual_bndry_distance = 0.3;
  testing::internal::CaptureStdout();
  check_bcs();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(bcs.virtual_bndry_distance, 0.3);
}

TEST(Bcs, SilentOnOtherProcesses) {
  reset_all();
  writable(control).me0 = false;
  // Gives check_bcs a notice to print besides the summary, so the empty output covers both. The
  // flags must still be set, since every process needs them.
  writable(bcs).free_surface_duretz = true;
  testing::internal::CaptureStdout();
  check_bcs();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(bcs.x_periodic);
}

// Names are padded with blanks to 20 characters, the length of the longest, "specified
// x-velocity". An unlisted letter gives 20 blanks rather than an error; refusing it is left to
// check_bcs.
TEST(Bcs, NamesOfLetters) {
  EXPECT_EQ(bc_name('w'), "periodic            ");
  EXPECT_EQ(bc_name('y'), "yin-yang            ");
  EXPECT_EQ(bc_name('r'), "reflecting          ");
  EXPECT_EQ(bc_name('n'), "no slip (rigid)     ");
  EXPECT_EQ(bc_name('p'), "permeable           ");
  EXPECT_EQ(bc_name('s'), "specified x-velocity");
  EXPECT_EQ(bc_name('l'), "specified x-velocity");
  EXPECT_EQ(bc_name('q'), std::string(20, ' '));
}

// One row of the refusals. The message is kept without its leading blank and line end, which the
// test adds.
struct Refusal {
  const char* name;
  std::function<void()> set;
  std::string message;
};

class BcsRefusal : public ::testing::TestWithParam<Refusal> {
 protected:
  void SetUp() override { reset_all(); }
};

TEST_P(BcsRefusal, StopsWithMessage) {
  const Refusal& c = GetParam();
  c.set();
  EXPECT_ENDS_RUN(check_bcs(), literal(" " + c.message + "\n"));
}

// Each row departs from the defaults just far enough to meet its refusal. Modes are
// case-sensitive: "Rigid" is refused where "rigid" is accepted.
INSTANTIATE_TEST_SUITE_P(
    Table, BcsRefusal,
    ::testing::Values(
        Refusal{"OneWrappedX", [] { writable(bcs).x_bc = "wr"; }, "ERROR: none or both x sides must be permeable"},
        Refusal{"WrappedAndPermeableX", [] { writable(bcs).x_bc = "pw"; }, "ERROR: none or both x sides must be permeable"},
        Refusal{"OneShearSide",
                [] {
                  // A top with a velocity rules out the refusal for shear sides without one,
                  // leaving the single shear side as the cause.
                  writable(bcs).topv_mode = "moving";
                  writable(bcs).x_bc = "sp";
                },
                "ERROR: none or both x sides must be set shear velocity"},
        Refusal{"ShearSidesFreeTop", [] { writable(bcs).x_bc = "ss"; }, "ERROR: top must have specified velocity for x_bc=ss"},
        Refusal{"ShearSidesConvergingTop",
                [] {
                  // Convergence makes the top rigid but does not count as a specified velocity for
                  // shear sides.
                  writable(bcs).topv_mode = "convergence";
                  writable(bcs).x_bc = "ss";
                },
                "ERROR: top must have specified velocity for x_bc=ss"},
        Refusal{"YinYangLetterX", [] { writable(bcs).x_bc = "yy"; }, "ERROR: x_bc=y only valid with Yin-Yang grid"},
        Refusal{"UnknownLetterX", [] { writable(bcs).x_bc = "rq"; }, "ERROR: unrecognised x boundary condition"},
        Refusal{"SingleLetterX", [] { writable(bcs).x_bc = "r"; }, "ERROR: unrecognised x boundary condition"},
        Refusal{"OneWrappedY", [] { writable(bcs).y_bc = "rw"; }, "ERROR: none or both y sides must be permeable"},
        Refusal{"YinYangLetterY", [] { writable(bcs).y_bc = "ry"; }, "ERROR: y_bc=y only valid with Yin-Yang grid"},
        Refusal{"ShearLettersY",
                [] {
                  // The same setting with "ss" in x is accepted, so this shows that y takes no
                  // shear letters at all.
                  writable(bcs).topv_mode = "moving";
                  writable(bcs).y_bc = "ss";
                },
                "ERROR: unrecognised y boundary condition"},
        Refusal{"InflowLettersY", [] { writable(bcs).y_bc = "ll"; }, "ERROR: unrecognised y boundary condition"},
        Refusal{"BadBottom", [] { writable(bcs).botv_mode = "sticky"; },
                "ERROR: botV_mode not recognized:sticky           set to rigid, free-slip, or moving"},
        Refusal{"BadTopCase", [] { writable(bcs).topv_mode = "Rigid"; },
                "ERROR: topV_mode not recognized:Rigid            set to "
                "rigid,free-slip,moving,spreading,extension,plates:Vosk,plates:Pannor,plates:grid"},
        Refusal{"CoreCoolingIso0flux",
                [] {
                  writable(refstat).core_cooling = true;
                  // Begins with "iso" like the accepted "isothermal", yet is refused: the bottom
                  // must not be matched on those three letters alone.
                  writable(bcs).bott_mode = "iso0flux";
                },
                "ERROR: core_cooling requires botT_mode='iso'"},
        Refusal{"CoreCoolingFlux",
                [] {
                  writable(refstat).core_cooling = true;
                  writable(bcs).bott_mode = "flux";
                },
                "ERROR: core_cooling requires botT_mode='iso'"}),
    [](const auto& info) { return std::string(info.param.name); });

// Surface maps

class SetupBcs : public ::testing::Test {
 protected:
  // Runs check_bcs before setup_bcs and discards its summary, so a later capture holds only what
  // setup_bcs prints. Keywords that a test sets afterwards are not seen by check_bcs.
  void SetUp() override {
    reset_all();
    testing::internal::CaptureStdout();
    check_bcs();
    testing::internal::GetCapturedStdout();
  }
  // A finest-grid record with nx x ny columns of unit area and the given spacings.
  static void make_grid(int nx, int ny, double dx, double dy, double theta0, double phi0) {
    geominfo& g = writable(grid).gl;
    g.dx = dx;
    g.dy = dy;
    g.ix0 = g.iy0 = g.ib0 = 0;
    // The array has a border of one column on each side, but only the interior gets an area, so an
    // area-weighted mean has to leave the border out.
    g.darea.allocate(Range{-1, nx}, Range{-1, ny});
    for (int iy = 0; iy < ny; ++iy)
      for (int ix = 0; ix < nx; ++ix) g.darea(ix, iy) = 1;
    // These are the edges of the first cell, not its centre: column ix is centred at theta0 + (ix
    // + 0.5) dx, and rows follow phi0 and dy likewise.
    writable(grid).theta0 = theta0;
    writable(grid).phi0 = phi0;
  }
  // Checks what holds for every kind of top: four maps with a border of one column in x and y,
  // blocks counted from 1, tsurfm starting as a copy of tsurf, and both gradient maps starting at
  // zero.
  static void expect_maps(int nx, int ny, int nb) {
    WallValues& w = ::testsupport::walls();
    for (auto* m : {&w.tsurf, &w.tsurfm, &w.km_dta_dr_cmb, &w.km_dta_dr_surf}) {
      // Guards the bounds below, but a failure leaves only this function and the calling test
      // carries on.
      ASSERT_TRUE(m->allocated());
      EXPECT_EQ(m->lbound(1), -1);
      EXPECT_EQ(m->ubound(1), nx);
      EXPECT_EQ(m->lbound(2), -1);
      EXPECT_EQ(m->ubound(2), ny);
      EXPECT_EQ(m->lbound(3), 1);
      EXPECT_EQ(m->ubound(3), nb);
    }
    // Goes through the maps in storage order, border included, which relies on the equal bounds
    // checked above.
    for (std::size_t k = 0; k < ::testsupport::walls().tsurf.size(); ++k) {
      EXPECT_EQ(::testsupport::walls().tsurfm.flat(k), ::testsupport::walls().tsurf.flat(k));
      EXPECT_EQ(::testsupport::walls().km_dta_dr_cmb.flat(k), 0);
      EXPECT_EQ(::testsupport::walls().km_dta_dr_surf.flat(k), 0);
    }
  }
};

TEST_F(SetupBcs, ConstantTop) {
  writable(bcs).topt_val = 280;
  setup_bcs(::testsupport::walls(), 4, 3, 2);
  expect_maps(4, 3, 2);
  for (double v : ::testsupport::walls().tsurf) EXPECT_EQ(v, 280);
}

TEST_F(SetupBcs, MagmaOceanStartsAtEquilibrium) {
  writable(meltstuff).magma_effective_tcond = true;
  // Differs from topt_val so that the map shows which of the two it started from.
  writable(bcs).tsurf_eqm = 1500;
  setup_bcs(::testsupport::walls(), 2, 2, 1);
  expect_maps(2, 2, 1);
  for (double v : ::testsupport::walls().tsurf) EXPECT_EQ(v, 1500);
  // The record is global; left on, the flag would make later maps start from tsurf_eqm.
  writable(meltstuff).magma_effective_tcond = false;
}

TEST_F(SetupBcs, TidallyLocked) {
  // Column centres at colatitude -a, 0, a, 2a with cos a = 1/16: the
  // sub-stellar column, two columns half-way in value, one on the night side.
  const double a = std::acos(1.0 / 16);
  // The first edge at -a/2 puts column 0 exactly at colatitude 0. The values follow 200 + 100
  // cos^(1/4): cos a = 1/16 has the fourth root 1/2, giving 250, while cos 2a is negative, giving
  // the night value 200.
  make_grid(2, 1, a, 0.3, -0.5 * a, 0.0);
  writable(bcs).topt_mode = "TidallyLocked";
  testing::internal::CaptureStdout();
  setup_bcs(::testsupport::walls(), 2, 1, 1);
  const std::string out = testing::internal::GetCapturedStdout();
  expect_maps(2, 1, 1);
  // Longitude makes no difference here because the sub-stellar point is the pole, so all rows
  // agree.
  for (int iy = -1; iy <= 1; ++iy) {
    EXPECT_DOUBLE_EQ(::testsupport::walls().tsurf(-1, iy, 1), 250);
    EXPECT_EQ(::testsupport::walls().tsurf(0, iy, 1), 300);
    EXPECT_DOUBLE_EQ(::testsupport::walls().tsurf(1, iy, 1), 250);
    EXPECT_EQ(::testsupport::walls().tsurf(2, iy, 1), 200);
  }
  const std::string label = "   Tidally-locked mean surface temperature = ";
  // Stops the test if the label is wrong or cut short, before the number after it is parsed.
  ASSERT_EQ(out.substr(0, label.size()), label);
  // The mean of the two interior columns, (300 + 250) / 2. With the border columns it would be
  // 250.
  EXPECT_DOUBLE_EQ(std::stod(out.substr(label.size())), 275);
}

TEST_F(SetupBcs, TidallyLockedTwoDYZFacesTheXAxis) {
  writable(control).twod_yz = true;
  const double pi = std::numbers::pi;
  // The column is centred on the equator, and the rows at -pi/4 + (iy + 0.5) pi/2, so row 0 is at
  // longitude 0 and border row 2 at pi. Seen from the pole, every row would have the same
  // temperature.
  make_grid(1, 2, 0.2, pi / 2, pi / 2 - 0.1, -pi / 4);
  writable(bcs).topt_mode = "TidallyLocked";
  testing::internal::CaptureStdout();
  setup_bcs(::testsupport::walls(), 1, 2, 1);
  testing::internal::GetCapturedStdout();
  EXPECT_NEAR(::testsupport::walls().tsurf(0, 0, 1), 300, 1e-9);  // phi = 0 on the equator: the sub-stellar point
  EXPECT_EQ(::testsupport::walls().tsurf(0, 2, 1), 200);          // phi = pi: the far side
}

TEST_F(SetupBcs, TidallyLockedYangBlockUsesYinFrame) {
  writable(control).yinyang = writable(control).spherical = true;
  const double pi = std::numbers::pi;
  // One column at colatitude 2 pi/3, longitude pi/2 in each block's own frame:
  // on the night side of the Yin frame, but 30 degrees from its pole when seen from Yang.
  make_grid(1, 1, 0.1, 0.1, 2 * pi / 3 - 0.05, pi / 2 - 0.05);
  writable(bcs).topt_mode = "TidallyLocked";
  testing::internal::CaptureStdout();
  setup_bcs(::testsupport::walls(), 1, 1, 2);
  testing::internal::GetCapturedStdout();
  // In its own frame cos(2 pi/3) = -1/2, so the column is in the dark.
  EXPECT_EQ(::testsupport::walls().tsurf(0, 0, 1), 200);
  // For the Yang block the cosine is sin(2 pi/3) sin(pi/2) = sqrt(3)/2, about 0.866; its fourth
  // root is about 0.965, which gives roughly 296.5.
  EXPECT_NEAR(::testsupport::walls().tsurf(0, 0, 2), 200 + 100 * std::pow(std::sqrt(3.0) / 2, 0.25), 1e-9);
}

// A radiative top works only in kelvin; it starts from topt_val, or from the
// equilibrium temperature with the magma-ocean conductivity.
TEST_F(SetupBcs, RadiativeTop) {
  writable(bcs).topt_mode = "radiative";
  writable(control).dimensional_units = false;
  EXPECT_ENDS_RUN(setup_bcs(::testsupport::walls(), 2, 2, 1), "radiative surface requires DIMensional units");
  // The refused call leaves the maps here unallocated, so the same test can go on to a call that
  // succeeds.
  writable(control).dimensional_units = true;
  writable(bcs).topt_val = 280;
  setup_bcs(::testsupport::walls(), 2, 2, 1);
  for (double v : ::testsupport::walls().tsurfm) EXPECT_EQ(v, 280);
}

// Even the same sizes are refused the second time. The maps have to be released first, as
// reset_all does between tests.
TEST_F(SetupBcs, SecondCallIsRefused) {
  setup_bcs(::testsupport::walls(), 2, 2, 1);
  EXPECT_ENDS_RUN(setup_bcs(::testsupport::walls(), 2, 2, 1), "already allocated");
}

}  // namespace
}  // namespace orv
