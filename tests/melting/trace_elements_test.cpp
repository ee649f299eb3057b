// Trace elements: batch partitioning of the grid and of the tracers of
// molten cells, and the outgassing of erupting tracers.
#include <gtest/gtest.h>

#include <vector>

#include "melting/trace_elements.hpp"
#include "parallel/field_layout.hpp"
#include "support/refstate_setup.hpp"
#include "state/settings_writer.hpp"

namespace orv {
namespace {

// A 4 x 1 x 4 box with two rock melt fields, two rock composition fields and
// one trace element (composition field 3, tracer slot 6) of partition
// coefficient 0.1; tracers hold x, y, z, type, mass and the concentration.
struct Box {
  FArray<double, 5> f, c;
  TracerStore ts;
  Box() {
    refstatetest::build(false, 4);
    const geominfo& g = grid.gl;
    writable(meltstuff).nmeltfields = writable(meltstuff).nmeltfieldsrock = 2;
    writable(comppars).ncompfields = 3;
    writable(comppars).ncompfieldsrock = 2;
    writable(comppars).c_te1 = writable(comppars).c_ten = 3;
    auto& tr = writable(tracerstuff);
    tr.traceelements = true;
    tr.ntraceelements = 1;
    tr.typepos = 4;
    tr.masspos = 5;
    tr.te1pos = tr.tenpos = 6;
    tr.dpartition = FArray<double, 1>(Range{1, 1});
    tr.dpartition(1) = 0.1;
    tr.outgas_fraction = FArray<double, 1>(Range{1, 1});
    ts.budget.outgassed_amount = FArray<double, 1>(Range{1, 1});
    ts.budget.outgassed_amount(1) = 0.5;
    f = FArray<double, 5>(multi_layout(g, 2));
    c = FArray<double, 5>(multi_layout(g, 3));
    f.fill(0.0);
    c.fill(0.0);
    for (int ix = 0; ix < 4; ++ix)
      for (int iz = 0; iz < 4; ++iz) {
        c(ix, 0, iz, 1, 1) = 1;
        c(ix, 0, iz, 1, 3) = 1;
      }
    // Cell (1, 0, 1): melt 0.2 in two fields, solid 0.8; cell (2, 0, 1) all molten.
    f(1, 0, 1, 1, 1) = 0.15;
    f(1, 0, 1, 1, 2) = 0.05;
    c(1, 0, 1, 1, 1) = 0.5;
    c(1, 0, 1, 1, 2) = 0.3;
    f(2, 0, 1, 1, 1) = 1;
    c(2, 0, 1, 1, 1) = 0;
    ts.tra = FArray<double, 3>(Range{1, 6}, Range{1, 12}, Range{1, 1});
    ts.ntrl = FArray<int, 1>(Range{1, 1});
    ts.tra.fill(0.0);
  }
  // Adds a tracer of the given type and concentration in cell (ix, 0, iz).
  void tracer(int ix, int iz, double type, double mass = 1, double conc = 7) {
    const geominfo& g = grid.gl;
    const int n = ++ts.ntrl(1);
    ts.tra(1, n, 1) = g.x0 + (ix + 0.5) * g.dx;
    ts.tra(2, n, 1) = g.y0 + 0.5 * g.dy;
    ts.tra(3, n, 1) = g.z(1, iz);
    ts.tra(4, n, 1) = type;
    ts.tra(5, n, 1) = mass;
    ts.tra(6, n, 1) = conc;
  }
};

TEST(TraceElements, MeltConcentration) {
  EXPECT_NEAR(melt_concentration(1, 0.2, 0.8, 0.1), 3.5714285714285714, 1e-12);
}

TEST(TraceElements, PartitionGridAndTracers) {
  Box b;
  // In the partly molten cell: solid, molten, erupting, intruding,
  // primordial, continental crust, air; one solid tracer in a cell without
  // melt and one in the fully molten cell.
  const std::vector<double> types = {0.5, 2, 4.5, 9, 7, 8, 6};
  for (double ty : types) b.tracer(1, 1, ty);
  b.tracer(0, 1, 0);
  b.tracer(2, 1, 1);
  partition_equilibrate_traceelements(b.f.view(), b.c.view(), grid.gl, b.ts);
  const double cm = 1 / 0.28;
  EXPECT_NEAR(b.c(1, 0, 1, 1, 3), cm, 1e-12);
  EXPECT_EQ(b.c(0, 0, 1, 1, 3), 1.0);  // no melt: bulk concentration kept
  EXPECT_EQ(b.c(2, 0, 1, 1, 3), 1.0);  // all molten: melt concentration is the bulk one
  const std::vector<double> want = {cm * 0.1, cm, cm, cm, cm * 0.1, cm * 0.1, 0, 7, 0.1};
  for (int n = 1; n <= b.ts.ntrl(1); ++n) EXPECT_NEAR(b.ts.tra(6, n, 1), want[n - 1], 1e-12) << "tracer " << n;
}

TEST(TraceElements, FractionalCrystallisationLeavesEverything) {
  Box b;
  writable(meltstuff).fractional_xtallisation_n_melting = true;
  b.tracer(1, 1, 0);
  partition_equilibrate_traceelements(b.f.view(), b.c.view(), grid.gl, b.ts);
  EXPECT_EQ(b.c(1, 0, 1, 1, 3), 1.0);
  EXPECT_EQ(b.ts.tra(6, 1, 1), 7.0);
}

TEST(TraceElements, OutgassingOfEruptingTracers) {
  Box b;
  writable(refstat).global_mass = 4;
  b.tracer(1, 3, 4, 2, 3);    // erupting
  b.tracer(1, 3, 5, 1, 1);    // erupting
  b.tracer(1, 3, 2, 5, 10);   // molten: keeps everything
  for (double frac : {0.25, 1.0}) {
    writable(tracerstuff).outgas_fraction(1) = frac;
    const double before = b.ts.budget.outgassed_amount(1);
    const double c1 = b.ts.tra(6, 1, 1), c2 = b.ts.tra(6, 2, 1);
    outgas_traceelements(b.ts, grid.gl);
    EXPECT_NEAR(b.ts.budget.outgassed_amount(1) - before, frac * (2 * c1 + 1 * c2) / 4, 1e-15);
    EXPECT_NEAR(b.ts.tra(6, 1, 1), c1 * (1 - frac), 1e-15);
    EXPECT_EQ(b.ts.tra(6, 3, 1), 10.0);
  }
}

}  // namespace
}  // namespace orv
