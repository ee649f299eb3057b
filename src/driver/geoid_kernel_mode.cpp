/*
 * Prepares density and then viscosity, each either read from file or computed, runs the kernel
 * calculation on them and shuts message passing down. It replaces the time loop, so nothing that
 * communicates may follow it.
 */
#include "driver/geoid_kernel_mode.hpp"

#include "base/console_lines.hpp"
#include "base/format.hpp"
#include "driver/geoid_kernels.hpp"
#include "material/density.hpp"
#include "output/tomography.hpp"
#include "parallel/field_layout.hpp"
#include "rheology/calc_visc.hpp"
#include "rheology/interp_visc.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/io.hpp"
#include "state/refstat.hpp"
#include "stokes/petscimple.hpp"

namespace orv {

void geoid_kernel_mode(FieldArrays& f, StokesSolver& sd, const WallValues& walls, double erupta) {
  const geominfo& gl = grid.gl;
  console::line(console::always, "----------------Geoid Kernel Mode------------------");
  console::line(console::always, "  Calculating kernels then stopping");
  console::flush(console::always);
  // Density comes first because both viscosity branches below take f.rho as input.
  if (control.dens_read_darsel)
    darsel_file_read(f.rho, 1, walls);
  else
    calc_dens(f.rho, f.temp, f.comp, f.fmelt, gl.nxpn, gl.nypn, gl.nzpn, gl.nbpn, refstat.density_mode);
  if (control.visc_read_darsel) {
    // The file fills only component 1 of eta; interp_visc is then given the whole array together
    // with the density.
    darsel_file_read(component(f.eta.view(), 1), 6, walls);
    interp_visc(f.eta, f.rho, gl, true);
  } else {
    calc_visc(f.temp, f.comp, f.fmelt, f.u, f.rho, f.eta, gl, walls, sd.ivisc_flag());
  }
  calc_geoid_kernels(f.temp, f.comp, f.fmelt, f.eta, f.rho, io.lmax, io.output_file_stem, erupta, walls, sd);
  finalize();
}

}  // namespace orv
