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
namespace {

// Console lines that follow "    Using ITERATIVE solver" for an iterative
// kernel; f's name padded to eight characters is k.
std::string kernel_lines(const RelaxForm& f, const std::string& k) {
  std::string text;
  auto line = [&](const char* t) { text += free_line(t); };
  switch (f.kernel) {
    case RelaxKernel::cell:
      line("    ..Cell relaxations, storing matrices");
      break;
    case RelaxKernel::stencil:
      line("    ..Point relaxations");
      if (k[7] == 'a')
        line("      ..using stored stencils for all equations as in first Orvane");
      else if (k[7] == 'c')
        line("      ..using stored stencils for all equations, modified");
      else
        line("      ..using stored stencils for momentum equations only, modified");
      break;
    case RelaxKernel::xyz:
      line("    ..Point relaxations");
      if (f.xyz_no)
        line("      ..xyz equations simultaneously, on-the-fly approach");
      else
        line("      ..xyz equations simultaneously, first calculating stress tensor");
      break;
    case RelaxKernel::classic:
      line("    ..Point relaxations");
      line("      ..classic (old trelk) sequential equations");
      break;
    case RelaxKernel::direct:
      break;
  }
  return text;
}

}  // namespace

std::optional<RelaxForm> relax_form_of(const std::string& name) {
  const std::string k = padded(name, 8);
  RelaxForm f;
  if (k.starts_with("direct"))
    f.kernel = RelaxKernel::direct;
  else if (k.starts_with("cell"))
    f.kernel = RelaxKernel::cell;
  else if (k.starts_with("stencil"))
    f.kernel = RelaxKernel::stencil;
  else if (k.starts_with("xyz"))
    f.kernel = RelaxKernel::xyz;
  else if (k.starts_with("classic"))
    f.kernel = RelaxKernel::classic;
  else
    return std::nullopt;
  f.xyz_no = f.kernel == RelaxKernel::xyz && k.compare(3, 2, "NO") == 0;
  f.stencil_continuity = k[7] == 'a' || k[7] == 'c';
  f.stored_diagonal = k[7] == 'a';
  f.adjust_damping = k == "cell    ";
  return f;
}

RelaxForm resolve_relax_kernel(const std::string& name) {
  const std::optional<RelaxForm> f = relax_form_of(name);
  if (!f) ORV_FAIL_EACH(without_newline(free_line("ERROR: unrecognised relax_kernel", padded(name, 8))));
  return *f;
}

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
      out.flush();
      ORV_FAIL(collective, "ERROR: density_jump_stabilization requires cartesian or spherical geometry");
    }
    if (iterpars.relax_kernel != "stencila" && !iterpars.relax_kernel.starts_with("direct")) {
      if (me0) out << free_line(" INFO: Setting relax_kernel='stencila' for density_jump_stabilization");
      iterpars.relax_kernel = "stencila";
    }
  }

  const std::string k = padded(iterpars.relax_kernel, 8);
  const std::optional<RelaxForm> form = relax_form_of(k);
  const bool direct = form && form->kernel == RelaxKernel::direct;
  iterpars.store_stencil =
      form && (direct || form->kernel == RelaxKernel::cell || form->kernel == RelaxKernel::stencil);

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
    control.multig_solve = false;
    iterpars.maxits = 1;
    iterpars.redblack = false;
  }
  if (me0) out << free_line();
}

}  // namespace orv
