// Plateness of the surface motion: every surface cell of the whole domain
// is ranked by its horizontal deformation rate, and the fractions of the
// surface area that carry 80 % and 90 % of the total deformation
// (rate times area) are returned.
#pragma once

#include <vector>

#include "base/farray.hpp"
#include "state/geominfo.hpp"

namespace orv {

// One surface cell: its deformation rate and its horizontal area.
struct surface_rate {
  double rate = 0;
  double area = 0;
};

// Reorders `list` by decreasing rate exactly as a selection sort does that,
// for position i = 1, 2, ..., takes the first entry of largest strictly
// positive rate among positions i..n and exchanges it with entry i (zero
// rates are never taken, so they stay where the exchanges left them). The
// order is not a stable sort; this routine reproduces it in O(n log n).
void select_by_rate(std::vector<surface_rate>& list);

// Outcome of the threshold scans over a list in selection order.
struct plateness_result {
  double f80 = 0, f90 = 0;
  // 0 on success; 80 or 90 when that scan ran past the end of the list,
  // with the scan's state for the report.
  int failed_at = 0;
  int ic = 0;
  double defsum = 0, deftot = 0;
};

// Sorts `list` (select_by_rate) and scans it: the fraction of the total
// area held by the leading entries whose deformation first reaches 80 %
// (then 90 %) of the total; the entry that reaches a threshold counts.
// Zero total deformation gives 0 and 0; so does a list without area (no
// surface cell), whose fractions would otherwise be 0/0.
plateness_result plateness_of_list(std::vector<surface_rate>& list);

// Collective over the finest mesh: the surface list of the top cell layer
// of u (velocity-pressure layout of g; other bounds end the run), gathered
// on every process, and its 80 % and 90 % fractions, the same on every
// process. A cylindrical domain ends the run.
void plateness(FView<const double, 5> u, const geominfo& g, int nx, int ny, int nz, int nb, double& f80,
               double& f90);

}  // namespace orv
