// The continent mask of the temperature-continent correlation.
#include <gtest/gtest.h>

#include "diagnostics/correlation.hpp"
#include "parallel/field_layout.hpp"
#include "state/comppars.hpp"
#include "state/contstuff.hpp"
#include "state/settings_writer.hpp"

namespace orv {
namespace {

TEST(Correlation, ContinentMask) {
  const int nx = 1, ny = 4, nz = 1, nb = 1;
  // These numbers match the last index of comp below, so arch fills the Archean component and
  // crust the continental crust.
  writable(comppars).c_archean = 1;
  writable(comppars).c_ccrust = 2;
  FArray<double, 5> comp(halo_layout(nx, ny, nz, nb, 0, 2));
  // Rows: Archean 0.5 (continent), continental crust only, 0.49 of each, nothing.
  const double arch[4] = {0.5, 0.0, 0.49, 0.0}, crust[4] = {0.0, 0.8, 0.49, 0.0};
  for (int iy = 0; iy < ny; ++iy) {
    comp(0, iy, 0, 1, 1) = arch[iy];
    comp(0, iy, 0, 1, 2) = crust[iy];
  }
  FArray<double, 4> mask(scalar_layout(nx, ny, nz, nb));
  struct Case {
    bool cont_crust;
    double expect[4];
  };
  // Row 2 holds 0.98 of continent in total yet expects 0 in both cases: the fractions are judged
  // singly, not summed. Row 1 changes from 0 to 1 with cont_crust.
  for (const Case& c : {Case{false, {1, 0, 0, 0}}, Case{true, {1, 1, 0, 0}}}) {
    writable(contstuff).cont_crust = c.cont_crust;
    // Neither mask value is -1, so a skipped row or an overwritten ghost shows up.
    mask.fill(-1.0);
    composition_simplify_corr(comp.view(), mask.view(), nx, ny, nz, nb);
    for (int iy = 0; iy < ny; ++iy) EXPECT_EQ(mask(0, iy, 0, 1), c.expect[iy]) << c.cont_crust << " row " << iy;
    EXPECT_EQ(mask(-1, 0, 0, 1), -1.0);  // only the column ix = 0 is written
  }
  // The records are global; EXPECT failures don't return early, so this reset still runs after a
  // mismatch.
  writable(contstuff).cont_crust = false;
  writable(comppars).c_archean = writable(comppars).c_ccrust = -1;
}

}  // namespace
}  // namespace orv
