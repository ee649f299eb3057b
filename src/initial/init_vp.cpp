/*
 * Builds the starting flow in one of three ways: read from a saved frame, at rest with the
 * adiabat's pressure, or left at zero. The side conditions then go over whichever result was
 * produced, so they come last.
 */
#include "initial/init_vp.hpp"

#include "base/console_lines.hpp"
#include "base/format.hpp"
#include "conditions/sidesbcs.hpp"
#include "output/field_read.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/io.hpp"
#include "state/refstat.hpp"

namespace orv {

void init_vp(const FView<double, 5>& u, const WallValues& w, int nx, int ny, int nz, int nb, double& erupta) {
  u.fill(0.0);
  if (io.imode_vp.starts_with("read") && io.use_old_input) {
    // A continued run takes the frame's flow; its step and time are those of
    // the temperature file.
    console::line(console::always, "   Reading velocity and pressure: ");
    int istep = 0;
    double time = 0;
    read_vector_field(io.input_file, "_vp", io.input_frame, u, istep, time, erupta, w);
  } else if (control.total_pressure) {
    const int iz0 = grid.gl.iz0;
    for (int ib = 1; ib <= nb; ++ib)
      for (int iz = 0; iz < nz; ++iz) {
        // Layer centres sit at the odd levels: with iz0 = 0, iz = 0 reads level 1 and iz = 1 reads
        // level 3. Adding iz0 makes the index global.
        const double p = refstat.pref_adiabat(2 * (iz + iz0) + 1);
        for (int iy = -1; iy <= ny + 1; ++iy)
          for (int ix = -1; ix <= nx + 1; ++ix) u(ix, iy, iz, ib, 4) = p;
      }
  }
  vp_sidesbcs(u, grid.gl, w);
}

}  // namespace orv
