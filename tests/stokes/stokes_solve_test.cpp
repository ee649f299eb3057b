// The Stokes solves on one process: a right-hand side or a field that holds
// NaN never converges; the multigrid and the single-grid solve end the run
// naming the routine that met it.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "stokes/stokes_solve.hpp"
#include "stokes_test_fields.hpp"
#include "support/death_test_output.hpp"
#include "state/settings_writer.hpp"
#include "stokes/stokes_settings.hpp"
#include "support/wall_values_setup.hpp"

namespace orv {
namespace {

using stokestest::Fields;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(StokesSolveDeath, NaNNeverConverges) {
  struct Case {
    bool multigrid;
    const char* where;  // the field that holds one NaN
    const char* message;
  } cases[] = {
      {true, "rhs", "ERROR in vee_cycles: right-hand side scale"},
      {false, "rhs", "ERROR in iter_solve: right-hand side scale"},
      {true, "u", "ERROR in calc_residue_all: residual norms not finite"},
      {false, "u", "ERROR in calc_residue_all: residual norms not finite"},
      {true, "eta", "residual norms not finite"},
  };
  for (const Case& c : cases) {
    stokestest::build(stokestest::box2d(8));
    const geominfo& g = grid.gl;
    Fields f(g);
    stokestest::set_viscosity(f, g, [](int, int, int, int) { return 1.0; });
    for (int k = 0; k <= f.nz; ++k)
      for (int i = 0; i < f.nx; ++i) f.rhs(i, 0, k, 1, 3) = i < f.nx / 2 ? 1.0 : -1.0;
    const std::string where = c.where;
    if (where == "rhs") f.rhs(3, 0, 3, 1, 1) = nan;  // a component the lateral scale does not read
    if (where == "u") f.u(3, 0, 3, 1, 3) = nan;
    if (where == "eta") f.eta(3, 0, 3, 1, viscostuff.ezmom) = -nan;
    writable(control).quiet = true;
    SolverData sd{stokes_settings_of_records(), ::testsupport::walls()};
    if (c.multigrid)
      EXPECT_ENDS_RUN(multigrid_solve(f.u.view(), {}, {}, {}, f.rho.view(), f.eta.view(), f.rhs.view(), 1e-3,
                                      0.01, sd),
                      testsupport::literal(c.message))
          << where;
    else
      EXPECT_ENDS_RUN(iter_solve({}, {}, {}, f.rho.view(), f.eta.view(), f.u.view(), f.rhs.view(), g, 1e-3, 0.01, sd),
                      testsupport::literal(c.message))
          << where;
    writable(control).quiet = false;
  }
}

}  // namespace
}  // namespace orv
