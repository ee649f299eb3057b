// Tracers: moves and exchanges per second per process on a periodic 3-D
// box with a sheared flow that carries tracers across sub-block faces, for
// the current process count, and the memory of the store per live tracer.
// Prints its figures; run as `tracers_bench [n] [tracers per cell] [steps]`,
// under mpirun for several processes.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "base/console_lines.hpp"
#include "base/format.hpp"
#include "conditions/check_bcs.hpp"
#include "material/phase_functions.hpp"
#include "material/phase_setup.hpp"
#include "material/refstate.hpp"
#include "material/units.hpp"
#include "melting/composition_registry.hpp"
#include "melting/melt_registry.hpp"
#include "parallel/check_geom.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/global_grid.hpp"
#include "parallel/message.hpp"
#include "params/param_table.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/settings_writer.hpp"
#include "state/tracerstuff.hpp"
#include "tracers/init_tracers.hpp"
#include "tracers/tracer_advection.hpp"
#include "tracers/tracer_exchange.hpp"

using namespace orv;

int main(int argc, char** argv) {
  // The bench sets the settings records up as start-up does.
  control_t& control = writable(orv::control);
  grid_t& grid = writable(orv::grid);
  const int n = argc > 1 ? std::atoi(argv[1]) : 32;
  const int per_cell = argc > 2 ? std::atoi(argv[2]) : 8;
  const int steps = argc > 3 ? std::atoi(argv[3]) : 20;

  mpiinitialize();
  params::assign_defaults();
  control.me0 = mynode_global() == 0;
  control.quiet = true;
  control.dimensional_units = false;
  control.tracers = true;
  writable(bcs).topt_val = 0;
  grid.shape = "cartesian";
  grid.nxtot = grid.nytot = grid.nztot = n;
  writable(bcs).x_bc = writable(bcs).y_bc = "ww";
  writable(tracerstuff).imode_tra = "even";
  writable(tracerstuff).ntracers_per_cell = per_cell;
  const std::string refstat_name = "tracers_bench_refstat" + std::to_string(mynode_global()) + ".dat";
  std::cout.setstate(std::ios::failbit);  // keep the set-up report out of the figures
  check_geom();
  check_refstate();
  check_phase_changes();
  check_melting();
  check_bcs();
  check_composition_and_tracers();
  grid_generation();
  setup_phase();
  setup_refstate(refstat_name);
  TracerStore ts;
  init_tracers(ts);
  std::cout.clear();
  std::remove(refstat_name.c_str());

  // A sheared flow: every tracer moves about a third of a cell per step in
  // x and y, so that a few per cent cross a face each step.
  const geominfo& g = grid.gl;
  FArray<double, 5> u(vp_layout(g));
  u.fill(0.0);
  for (int k = -1; k <= g.nzpn; ++k)
    for (int j = -1; j <= g.nypn + 1; ++j)
      for (int i = -1; i <= g.nxpn + 1; ++i) {
        u(i, j, k, 1, 1) = 1.0 + 0.5 * std::sin(2 * 3.141592653589793 * grid.zl(1, k));
        u(i, j, k, 1, 2) = 0.5;
      }
  const double dt = 0.3 * grid.dx / 1.5;
  const int order = tracerstuff.tracers_advord;

  double t_move = 0, t_exchange = 0;
  long moved = 0;
  for (int s = 0; s < steps; ++s) {
    gsync();
    const double t0 = dclock();
    for (int b = 1; b <= g.nbpn; ++b) {
      for (int i = 1; i <= ts.ntrl(b); ++i)
        advect_point(ts.record(i, b), u, g.nxpn, g.nypn, g.nzpn, g.nbpn, b, dt, order);
      moved += ts.ntrl(b);
    }
    const double t1 = dclock();
    exchange_tracers(ts);
    const double t2 = dclock();
    t_move += t1 - t0;
    t_exchange += t2 - t1;
  }
  double figures[3] = {t_move, t_exchange, static_cast<double>(moved)};
  grhigh(figures, 2, g);
  grsum(&figures[2], 1, g);
  const int np = numnodes_global();
  int live = 0;
  for (int b = 1; b <= g.nbpn; ++b) live += ts.ntrl(b);
  int total = live;
  gisum(&total, 1, g);
  const double store_bytes = 8.0 * tracerstuff.ntracervar * ts.ntrpn_max * g.nbpn;
  double per_live = live > 0 ? store_bytes / live : 0.0;
  grhigh(&per_live, 1, g);
  if (control.me0) {
    const double per_proc = figures[2] / np;
    console::form(console::each_always, "(a,i4,a,i9,a,i3,a,i4,a,i4,a,i2)", "box n =", n, ", tracers", total,
                  " (per cell", per_cell, "), on", np, " processes, steps", steps, ", order", order);
    console::form(console::each_always, "(a,1pe12.4)",
                  "moves per second per process           :", per_proc / figures[0]);
    console::form(console::each_always, "(a,1pe12.4)",
                  "exchanged per second per process       :", per_proc / figures[1]);
    console::form(console::each_always, "(a,1pe12.4)",
                  "moved and exchanged per second per proc:", per_proc / (figures[0] + figures[1]));
    console::form(console::each_always, "(a,i12)",
                  "bytes per tracer record                :", 8 * tracerstuff.ntracervar);
    console::form(console::each_always, "(a,f12.1)", "store bytes per live tracer (largest)  :", per_live);
  }
  mpifinalize();
  return 0;
}
