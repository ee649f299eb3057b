// Moving one field between two process layouts of the same global grid, as
// the multigrid solver does where a coarse level runs on fewer processes:
// the processes that share one sub-block of the smaller layout form a
// duplicate group (comm_duplicate of the record).
//
// Fields are passed as views with the layout of their record g
// (halo_layout of field_layout.hpp): (x, y, z, block, component) with bounds
//   (-1:nxpn+xyghost, -1:nypn+xyghost, -1:nzpn, 1:nbpn, 1:nc),
// xyghost 0 for cell-centred fields, 1 for the velocity-pressure layout; the
// number of components nc is the source's. Other bounds, or records of
// different global grids, end the run with an error naming the routine.
#pragma once

#include "base/farray.hpp"
#include "state/geominfo.hpp"

namespace orv {

// Gathers `from` (layout gfrom, more processes) into `to` (layout gto, fewer
// processes): every member of a duplicate group of gto ends up with the
// whole target sub-block, ghost layers included. Collective over
// comm_duplicate of gto.
void field_to_fewer_cpus(FView<const double, 5> from, int xyghost, const geominfo& gfrom, FView<double, 5> to,
                         const geominfo& gto);

// Spreads `from` (layout gfrom, fewer processes) onto `to` (layout gto,
// more processes): each process cuts its own sub-block, ghost layers
// included. With idle_duplicates the group's rank 0 first broadcasts
// `from` (overwriting it on the other members), collective over
// comm_duplicate of gfrom.
void field_to_more_cpus(FView<double, 5> from, int xyghost, const geominfo& gfrom, FView<double, 5> to,
                        const geominfo& gto);

}  // namespace orv
