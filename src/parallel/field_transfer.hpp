// Moving one field between two process layouts of the same global grid, as
// the multigrid solver does where a coarse level runs on fewer processes:
// the processes that share one sub-block of the smaller layout form a
// duplicate group (comm_duplicate of the record).
//
// Fields are passed as the address of their first element, laid out
// (x, y, z, block, component) with bounds
//   (-1:n?+xyghost, -1:n?+xyghost, -1:nz?, 1:nb?, 1:nc).
#pragma once

#include "state/geominfo.hpp"

namespace orv {

// Gathers `from` (layout gfrom, more processes) into `to` (layout gto, fewer
// processes): every member of a duplicate group of gto ends up with the
// whole target sub-block, ghost layers included. Collective over
// comm_duplicate of gto.
void field_to_fewer_cpus(const double* from, int nxf, int nyf, int xyghost, int nzf, int nbf, int nc,
                         const geominfo& gfrom, double* to, int nxt, int nyt, int nzt, int nbt,
                         const geominfo& gto);

// Spreads `from` (layout gfrom, fewer processes) onto `to` (layout gto,
// more processes): each process cuts its own sub-block, ghost layers
// included. With idle_duplicates the group's rank 0 first broadcasts
// `from` (overwriting it on the other members), collective over
// comm_duplicate of gfrom.
void field_to_more_cpus(double* from, int nxf, int nyf, int xyghost, int nzf, int nbf, int nc,
                        const geominfo& gfrom, double* to, int nxt, int nyt, int nzt, int nbt,
                        const geominfo& gto);

}  // namespace orv
