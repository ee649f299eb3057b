/*
 * Feeds relaxation keywords to choose_relax_kernel and checks three results: the console text, the
 * keyword left in iterpars and the solver settings changed along with it. Input and output share
 * the same global records: a test writes them through writable(), makes the call and reads them
 * back. Those records outlive a test, so the tests of choose_relax_kernel call reset() first. A
 * separate table checks how relax_form_of splits a keyword into a family and flags, and the last
 * test covers the settings that end the run.
 */
#include "driver/relax_kernel.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

#include "state/control.hpp"
#include "state/iterpars.hpp"
#include "state/timestep.hpp"
#include "state/viscostuff.hpp"
#include "state/settings_writer.hpp"
#include "support/death_test_output.hpp"

namespace orv {
namespace {

// The first four members are settings made before the call, the last three what must hold after
// it.
struct KernelCase {
  const char* kernel;
  bool stabilize;   // density_jump_stabilization
  bool multigrid;   // multig_solve before the choice
  bool redblack;
  const char* lines;  // expected console text after the heading
  // Differs from kernel in one row: "stencil" with stabilisation ends as "stencila".
  const char* final_kernel;
  // True for the direct, cell and stencil rows, false for the xyz and classic rows.
  bool store_stencil;
};

// Replaces three records whole, so no switch of an earlier test survives in them. viscostuff is
// not among them: a test that changes it has to put it back. me0 must be true here because a
// process without it prints nothing, and the text comparisons would fail.
void reset() {
  writable(control) = control_t{};
  writable(control).me0 = true;
  writable(timestep) = timestep_t{};
  writable(iterpars) = iterpars_t{};
}

const char* const heading = "\n********* Relaxation mechanism *********\n";

// The two direct rows differ in the multigrid input: the INFO line about switching it off is due
// when it was on before, so the second row goes without it. Each text ends in a blank line, which
// belongs to the expected output.
const KernelCase cases[] = {
    {"direct", false, true, true,
     "     Using LINPACK DIRECT solver - WARNING: VERY INEFFICIENT\n"
     "  INFO: Switching off multigrid because using DIRECT solver\n\n",
     "direct", true},
    {"direct", true, false, true,
     "  Density jump stabilization switched on\n"
     "     Using LINPACK DIRECT solver - WARNING: VERY INEFFICIENT\n\n",
     "direct", true},
    {"cellular", false, true, false,
     "     Using ITERATIVE solver\n     ..Cell relaxations, storing matrices\n       ..Jacobi iterations\n\n",
     "cellular", true},
    {"stencila", false, true, true,
     "     Using ITERATIVE solver\n     ..Point relaxations\n"
     "       ..using stored stencils for all equations as in first Orvane\n       ..red-black iterations\n\n",
     "stencila", true},
    {"stencilc", false, true, false,
     "     Using ITERATIVE solver\n     ..Point relaxations\n"
     "       ..using stored stencils for all equations, modified\n       ..Jacobi iterations\n\n",
     "stencilc", true},
    {"stencil", false, true, false,
     "     Using ITERATIVE solver\n     ..Point relaxations\n"
     "       ..using stored stencils for momentum equations only, modified\n       ..Jacobi iterations\n\n",
     "stencil", true},
    {"stencil", true, true, false,
     "  Density jump stabilization switched on\n"
     "  INFO: Setting relax_kernel='stencila' for density_jump_stabilization\n"
     "     Using ITERATIVE solver\n     ..Point relaxations\n"
     "       ..using stored stencils for all equations as in first Orvane\n       ..Jacobi iterations\n\n",
     "stencila", true},
    {"xyzNO", false, true, false,
     "     Using ITERATIVE solver\n     ..Point relaxations\n"
     "       ..xyz equations simultaneously, on-the-fly approach\n       ..Jacobi iterations\n\n",
     "xyzNO", false},
    {"xyz", false, true, false,
     "     Using ITERATIVE solver\n     ..Point relaxations\n"
     "       ..xyz equations simultaneously, first calculating stress tensor\n       ..Jacobi iterations\n\n",
     "xyz", false},
    {"classic", false, true, true,
     "     Using ITERATIVE solver\n     ..Point relaxations\n"
     "       ..classic (old trelk) sequential equations\n       ..red-black iterations\n\n",
     "classic", false},
};

TEST(RelaxKernel, EveryKeywordAnnouncesItselfAndSetsTheSolver) {
  for (const KernelCase& c : cases) {
    SCOPED_TRACE(std::string(c.kernel) + (c.stabilize ? " with stabilisation" : ""));
    reset();
    writable(iterpars).relax_kernel = c.kernel;
    // Any start value other than 1 would do: the direct solver sets maxits to 1, and 50 shows
    // whether the other kernels leave it alone.
    writable(iterpars).maxits = 50;
    writable(iterpars).redblack = c.redblack;
    writable(control).multig_solve = c.multigrid;
    writable(timestep).density_jump_stabilization = c.stabilize;
    // Stabilisation ends the run in cylindrical geometry, so the rows that switch it on need an
    // accepted one.
    writable(control).cartesian = true;
    std::ostringstream out;
    choose_relax_kernel(out);
    EXPECT_EQ(out.str(), std::string(heading) + c.lines);
    EXPECT_EQ(iterpars.relax_kernel, c.final_kernel);
    EXPECT_EQ(iterpars.store_stencil, c.store_stencil);
    // The direct solver overrides three settings: multigrid off, one iteration, red-black off.
    // Both direct rows start with redblack true, so the expected false is a real change. The other
    // kernels must hand back what they were given.
    const bool direct = std::string(c.kernel) == "direct";
    EXPECT_EQ(control.multig_solve, direct ? false : c.multigrid);
    EXPECT_EQ(iterpars.maxits, direct ? 1 : 50);
    EXPECT_EQ(iterpars.redblack, direct ? false : c.redblack);
  }
}

// With constant viscosity "cell" is replaced by "xyz", and store_stencil follows the replacement:
// it ends false, as for a plain "xyz". With variable viscosity the keyword stays and the matrices
// are stored.
TEST(RelaxKernel, ConstantViscosityTradesTheCellSmootherForTheStressForm) {
  for (bool constant : {true, false}) {
    reset();
    writable(viscostuff).const_eta = constant;
    writable(iterpars).relax_kernel = "cell";
    std::ostringstream out;
    choose_relax_kernel(out);
    // Comparing the search result with the flag checks both ways: the message must be there for
    // constant viscosity and must be missing otherwise.
    EXPECT_EQ(out.str().find("     Constant viscosity: Switching off cell relax\n") != std::string::npos, constant);
    EXPECT_EQ(iterpars.relax_kernel, constant ? "xyz" : "cell");
    EXPECT_EQ(iterpars.store_stencil, !constant);
  }
  // reset() does not cover viscostuff, so the flag is put back here for the tests that follow in
  // the same process.
  writable(viscostuff).const_eta = false;
}

// me0 governs the printing alone. The change from "stencil" to "stencila" has to happen on other
// processes too, or they would relax with a different kernel from the one that prints.
TEST(RelaxKernel, OtherProcessesSetTheSameButPrintNothing) {
  reset();
  writable(control).me0 = false;
  writable(iterpars).relax_kernel = "stencil";
  writable(timestep).density_jump_stabilization = true;
  std::ostringstream out;
  choose_relax_kernel(out);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(iterpars.relax_kernel, "stencila");
  EXPECT_TRUE(iterpars.store_stencil);
}

// The name resolved once into the form the solver dispatches on: the
// family by its leading letters, the variants by letters 4-5 and 8, the
// level damping only for exactly "cell".
TEST(RelaxKernel, NamesResolveToTheirForm) {
  using K = RelaxKernel;
  // Upper and lower case count: "xyzNO" sets xyz_no, "xyzno" is plain xyz. Letter 8 of a stencil
  // name gives two flags: 'a' sets both stencil_continuity and stored_diagonal, 'c' the first
  // alone, and 'b' neither, though the name is still accepted. "cellular" is of the cell family
  // but gets no level damping.
  const struct {
    const char* name;
    K kernel;
    bool xyz_no, stencil_continuity, stored_diagonal, adjust_damping;
  } cases[] = {
      {"classic", K::classic, false, false, false, false},  {"xyz", K::xyz, false, false, false, false},
      {"xyzNO", K::xyz, true, false, false, false},         {"xyzno", K::xyz, false, false, false, false},
      {"stencil", K::stencil, false, false, false, false},  {"stencila", K::stencil, false, true, true, false},
      {"stencilc", K::stencil, false, true, false, false},  {"stencilb", K::stencil, false, false, false, false},
      {"cell", K::cell, false, false, false, true},         {"cellular", K::cell, false, false, false, false},
      {"direct", K::direct, false, false, false, false},    {"classic  x", K::classic, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<RelaxForm> f = relax_form_of(c.name);
    // Ends the test on an unknown name, since the lines below dereference the optional.
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->kernel, c.kernel);
    EXPECT_EQ(f->xyz_no, c.xyz_no);
    EXPECT_EQ(f->stencil_continuity, c.stencil_continuity);
    EXPECT_EQ(f->stored_diagonal, c.stored_diagonal);
    EXPECT_EQ(f->adjust_damping, c.adjust_damping);
  }
  // A family name has to be complete and in lower case: "clas" is too short and "XYZ" does not
  // match "xyz".
  for (const char* name : {"jacobi", "", "clas", "XYZ"}) EXPECT_FALSE(relax_form_of(name).has_value()) << name;
}

TEST(RelaxKernelDeath, UnknownKernelAndCylindricalStabilisationEndTheRun) {
  // In this style GoogleTest runs the test program anew for each death test instead of going on
  // from a plain fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  reset();
  writable(iterpars).relax_kernel = "jacobi";
  std::ostringstream out;
  EXPECT_ENDS_RUN(choose_relax_kernel(out), "   ERROR: unrecognised relax_kerneljacobi  \n");
  EXPECT_ENDS_RUN(resolve_relax_kernel("jacobi"), "ERROR: unrecognised relax_kerneljacobi");
  // The keyword is valid again from here on, so the geometry is what ends the run.
  writable(iterpars).relax_kernel = "stencila";
  writable(timestep).density_jump_stabilization = true;
  writable(control).cylindrical = true;
  EXPECT_ENDS_RUN(choose_relax_kernel(out),
                  "ERROR: density_jump_stabilization requires cartesian or spherical geometry");
}

}  // namespace
}  // namespace orv
