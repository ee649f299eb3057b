#include "rheology/vx_edge.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

#include "conditions/side_inflow.hpp"
#include "rheology/etalaw.hpp"
#include "state/comppars.hpp"
#include "state/grid.hpp"
#include "state/meltstuff.hpp"
#include "state/refstat.hpp"
#include "state/viscostuff.hpp"

namespace orv {

void calc_vx_edge(WallValues& w) {
  const viscostuff_t& v = viscostuff;
  std::vector<double> c(static_cast<std::size_t>(std::max(comppars.ncompfields, 0)));
  for (std::size_t q = 0; q < c.size(); ++q) c[q] = v.c0_eta(static_cast<int>(q) + 1);
  const std::vector<double> f(static_cast<std::size_t>(std::max(meltstuff.nmeltfields, 0)), 0.0);
  const double s0 = v.stress0_eta(1, 1);
  side_inflow_profile(w, [&](int iz) {
    const double dzz = grid.dzg(1, iz - 1) + grid.dzg(0, iz);
    std::array<double, 3> etac;
    return etalaw(v.t0_eta, 0, 0, c, f, s0, s0, grid.domain_depth - grid.zg(0, iz), dzz, dzz,
                  refstat.pref_adiabat(2 * iz), w.topt_val, etac);
  });
}

}  // namespace orv
