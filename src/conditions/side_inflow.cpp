#include "conditions/side_inflow.hpp"

#include <cmath>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/fileout.hpp"
#include "base/format.hpp"
#include "parallel/field_layout.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/init.hpp"

namespace orv {

void side_inflow_profile(WallValues& w, const std::function<double(int iz)>& eta_at_wall) {
  console::line(console::always, "HELLO FROM CALC_VX_EDGE: CHECK THIS ROUTINE");
  const int nztot = grid.nztot;
  auto& v = w.vx_bc;
  if (!v.allocated()) v.allocate(Range{1, 2}, Range{-1, nztot});
  v.fill(0.0);
  const double vs = bcs.v_spread;
  auto letter = [](int i) { return static_cast<int>(bcs.x_bc.size()) > i ? bcs.x_bc[i] : ' '; };
  // Linear profile, relative to the height of the base of the top layer.
  auto linear = [&](int iz) {
    const double h = grid.zg(1, iz) / (grid.domain_depth - init.blthick);
    return h < 1 ? h * vs : vs;
  };

  if (letter(0) == 'l') {
    for (int iz = 0; iz <= nztot; ++iz) v(1, iz) = linear(iz);
    v(1, -1) = -v(1, 0);
  } else {
    // Integral of 1/eta from the bottom wall to each cell centre.
    v(1, 0) = grid.dzg(0, 0) / eta_at_wall(0);
    for (int iz = 1; iz <= nztot; ++iz) {
      const double dzz = grid.dzg(1, iz - 1) + grid.dzg(0, iz);  // centre of cell iz-1 to centre of iz
      v(1, iz) = v(1, iz - 1) + dzz / eta_at_wall(iz);
    }
    v(1, -1) = -v(1, 0);
    const double vtop = (v(1, nztot - 1) + v(1, nztot)) / 2;  // at the top wall
    // A viscosity column that is not finite and positive would scale the
    // profile to NaN or infinity and the solve would carry it on silently.
    ORV_CHECK(std::isfinite(vtop) && vtop > 0, "calc_vx_edge",
              "the integral of 1/viscosity over the column is not finite and positive");
    for (int iz = -1; iz <= nztot; ++iz) v(1, iz) *= vs / vtop;
  }
  if (letter(1) == 'l') {
    for (int iz = 0; iz <= nztot; ++iz) v(2, iz) = -linear(iz);
    v(2, -1) = -v(2, 0);
  }

  double flux = 0;
  for (int iz = 0; iz < nztot; ++iz) flux += (v(1, iz) - v(2, iz)) * (grid.dzg(0, iz) + grid.dzg(1, iz));
  w.sideflux = flux;
  const double w1 = grid.domain_width(1);
  w.botvz = bcs.extension ? 2 * flux / w1 : -flux / w1;
  console::line(console::each_always, "sideflux and bot Vz:", w.sideflux, w.botvz);

  // This process's levels: local iz holds global iz + iz0.
  const int iz0 = grid.gl.iz0;
  for (int iz = -1; iz <= grid.gl.nzpn; ++iz)
    for (int s = 1; s <= 2; ++s) v(s, iz) = v(s, iz + iz0);
}

void write_vbcs(FView<const double, 4> vx, int nx, int ny, int nz, int nb) {
  check_layout(vx, scalar_layout(nx, ny, nz, nb), "write_vbcs");
  OutFile out("contvbcs2.dat");
  for (int ib = 1; ib <= nb; ++ib)
    for (int ix = 0; ix <= nx - 1; ++ix) out.write_free(ix, vx(ix, 0, nz - 1, ib), vx(ix, 0, nz, ib));
  out.close();
}

}  // namespace orv
