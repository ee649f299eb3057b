/*
 * Computes a trial melting step on copies, leaving t, c and f as they were. The order matters: the
 * re-equilibration of melt and solid, when it runs, works on cnew and fnew first, so melting_df
 * sees the balanced state and not the original one. The change it returns in df and dt is then
 * applied to the copies in one sweep over the cells.
 */
#include "melting/field_melting.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "melting/melt_change.hpp"
#include "melting/oxide_split.hpp"
#include "parallel/field_layout.hpp"
#include "state/comppars.hpp"
#include "state/meltstuff.hpp"
#include "state/tracerstuff.hpp"

namespace orv {

void melting_new_tcf(FView<const double, 4> t, FView<const double, 5> c, FView<const double, 5> f,
                     FView<const double, 5> u, const geominfo& g, TracerStore& tracers, FView<double, 4> tnew,
                     FView<double, 5> cnew, FView<double, 5> fnew) {
  const meltstuff_t& m = meltstuff;
  const comppars_t& cp = comppars;
  constexpr const char* routine = "melting_new_tcf";
  check_layout(t, scalar_layout(g), routine);
  check_layout(tnew, scalar_layout(g), routine);
  check_layout(c, multi_layout(g, cp.ncompfields), routine);
  check_layout(cnew, multi_layout(g, cp.ncompfields), routine);
  check_layout(f, multi_layout(g, m.nmeltfields), routine);
  check_layout(fnew, multi_layout(g, m.nmeltfields), routine);
  std::copy(c.begin(), c.end(), cnew.begin());
  std::copy(f.begin(), f.end(), fnew.begin());
  if (!m.fractional_xtallisation_n_melting) melt_solid_equilibrate_bulk_composition(cnew, fnew, g);

  FArray<double, 5> df(multi_layout(g, m.nmeltfields));
  FArray<double, 4> dt(scalar_layout(g));
  melting_df(t, cnew, fnew, u, g, tracers, df, dt);

  // Each melt field and the solid field it draws from.
  const tracerstuff_t& tr = tracerstuff;
  std::vector<std::pair<int, int>> pairs;
  if (tr.basalt_harzburgite) pairs.emplace_back(m.m_basalt, cp.c_basalt);
  if (tr.basalt_harzburgite && m.harzburgite_melts) pairs.emplace_back(m.m_harz, cp.c_harz);
  if (m.primordial_melts) pairs.emplace_back(m.m_prim, cp.c_prim);
  if (m.contcrust_melts) pairs.emplace_back(m.m_ccrust, cp.c_ccrust);
  if (tr.oxides_compositions) {
    pairs.emplace_back(m.m_sio2, cp.c_sio2);
    pairs.emplace_back(m.m_mgo, cp.c_mgo);
    pairs.emplace_back(m.m_feo, cp.c_feo);
    pairs.emplace_back(m.m_xo, cp.c_xo);
  }

  // The ranges take in one layer of cells around the block. melting_df zeroes df and dt everywhere
  // and fills interior cells only, so in that layer tnew equals t.
  for (int ib = 1; ib <= g.nbpn; ++ib)
    for (int iz = -1; iz <= g.nzpn; ++iz)
      for (int iy = -1; iy <= g.nypn; ++iy)
        for (int ix = -1; ix <= g.nxpn; ++ix) {
          for (int k = 1; k <= m.nmeltfields; ++k) fnew(ix, iy, iz, ib, k) += df(ix, iy, iz, ib, k);
          // Subtracting the same df that the melt gained keeps the sum of each pair: a basalt
          // change of 0.02 raises the melt by 0.02 and lowers the solid by 0.02.
          for (const auto& [mf, cf] : pairs) cnew(ix, iy, iz, ib, cf) -= df(ix, iy, iz, ib, mf);
          tnew(ix, iy, iz, ib) = t(ix, iy, iz, ib) + dt(ix, iy, iz, ib);
        }
}

}  // namespace orv
