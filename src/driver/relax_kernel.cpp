/*
 * Settles which kernel the Stokes solver uses by adjusting the relax_kernel setting in a fixed
 * order, then derives the dependent settings from the result. The constant-viscosity rule comes
 * first and the density-jump rule second, so the second can override the first. Only then is the
 * name looked up. Every process makes the same changes, while process 0 alone writes the lines.
 */
#include "driver/relax_kernel.hpp"

#include <string>

#include "base/text.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "parallel/fatal_every.hpp"
#include "parallel/message.hpp"
#include "state/control.hpp"
#include "state/iterpars.hpp"
#include "state/timestep.hpp"
#include "state/viscostuff.hpp"
#include "state/settings_writer.hpp"

namespace orv {

void choose_relax_kernel(std::ostream& out) {
  auto& control = writable(orv::control);
  auto& iterpars = writable(orv::iterpars);
  const bool me0 = control.me0;
  gflush();
  if (me0) out << fformat("(/,a)", "********* Relaxation mechanism *********");

  // The cell smoother pays for its stored matrices only where the viscosity
  // varies; with a constant viscosity the three momentum equations are
  // relaxed together from the stress tensor instead.
  if (viscostuff.const_eta && iterpars.relax_kernel.starts_with("cell")) {
    if (me0) out << free_line("    Constant viscosity: Switching off cell relax");
    iterpars.relax_kernel = "xyz";
  }

  if (timestep.density_jump_stabilization) {
    if (me0) out << free_line(" Density jump stabilization switched on");
    if (control.cylindrical) {
      // Flushing first lets the lines already written come out before the run ends.
      out.flush();
      ORV_FAIL(collective, "ERROR: density_jump_stabilization requires cartesian or spherical geometry");
    }
    // Direct kernels are kept; any other name, also the xyz set above, is replaced.
    if (iterpars.relax_kernel != "stencila" && !iterpars.relax_kernel.starts_with("direct")) {
      if (me0) out << free_line(" INFO: Setting relax_kernel='stencila' for density_jump_stabilization");
      iterpars.relax_kernel = "stencila";
    }
  }

  const std::string k = padded(iterpars.relax_kernel, 8);
  const std::optional<RelaxForm> form = relax_form_of(k);
  const bool direct = form && form->row->direct;
  // Taken from the kernel as finally settled; an unknown name gives false here and ends the run
  // below.
  iterpars.store_stencil = form && form->row->stores_stencils;

  if (direct) {
    if (me0) out << free_line("    Using LINPACK DIRECT solver - WARNING: VERY INEFFICIENT");
  } else {
    // Every process holds the same keyword, so all of them stop together.
    if (!form) {
      out.flush();
      ORV_FAIL(collective, without_newline(free_line("  ERROR: unrecognised relax_kernel", k)));
    }
    if (me0) out << free_line("    Using ITERATIVE solver") << kernel_lines(*form, k);
  }

  if (!direct) {
    if (me0) out << free_line(iterpars.redblack ? "      ..red-black iterations" : "      ..Jacobi iterations");
  } else {
    if (me0 && control.multig_solve) out << free_line(" INFO: Switching off multigrid because using DIRECT solver");
    // The direct solver runs as a single iteration, so multigrid and red-black ordering are
    // switched off whatever the input asked for.
    control.multig_solve = false;
    iterpars.maxits = 1;
    iterpars.redblack = false;
  }
  if (me0) out << free_line();
}

}  // namespace orv
