// Accounting of the wall time spent in each kind of work and on each
// multigrid level (record `timing`), and the table printed at the end of the
// run. A timed routine reads dclock() before its work and hands that reading
// to timing_add (or timing_add_level) afterwards.
#pragma once

#include "state/geominfo.hpp"
#include "state/timing.hpp"

namespace orv {

// Adds the time elapsed since the clock reading t0 and one call to slot
// `slot` (1..timing_t::ntime); returns the clock reading it took, for a
// section that ends at the same moment.
double timing_add(int slot, double t0);
// Adds the time from clock reading t0 to reading t1 and one call to slot
// `slot`, without reading the clock.
inline void timing_add_span(int slot, double t0, double t1) {
  timing.ti(slot) += t1 - t0;
  timing.nt(slot) += 1;
}
// The same for multigrid level `level` (0..timing_t::max_level).
void timing_add_level(int level, double t0);

// Sums the times over comm_mesh of the finest grid record g and prints the
// table on process 0. Collective: every process calls it, once, at the end.
void calc_print_timing(const geominfo& g);

}  // namespace orv
