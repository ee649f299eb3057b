/*
 * Turns a relax_kernel name into a RelaxForm that tells the solver which smoother to run and with
 * which options. relax_form_of pads the name, matches its leading letters against the table and
 * lets the later letters set flags; resolve_relax_kernel adds the fatal error for an unknown name,
 * and bound_relax_form adds the settings and walls. The form keeps a pointer to its table row, and
 * kernel_lines goes back through that pointer for the start-up text.
 */
#include "stokes/relax_kernels.hpp"

#include <vector>

#include "base/fatal.hpp"
#include "base/format.hpp"
#include "base/text.hpp"
#include "parallel/fatal_every.hpp"
#include "stokes/relax_steps.hpp"

namespace orv {
namespace {

void line(std::string& text, const char* t) { text += free_line(t); }

std::string cell_lines(const RelaxForm&, const std::string&) {
  std::string t;
  line(t, "    ..Cell relaxations, storing matrices");
  return t;
}

std::string stencil_lines(const RelaxForm&, const std::string& k) {
  std::string t;
  line(t, "    ..Point relaxations");
  // The prefix "stencil" has seven letters, so k[7] is the first letter after it: "stencila" takes
  // the first branch, "stencilc" the second, and plain "stencil", padded with a blank, the last.
  // The letters tested here must stay in step with the flags set in relax_form_of.
  if (k[7] == 'a')
    line(t, "      ..using stored stencils for all equations as in first Orvane");
  else if (k[7] == 'c')
    line(t, "      ..using stored stencils for all equations, modified");
  else
    line(t, "      ..using stored stencils for momentum equations only, modified");
  return t;
}

std::string xyz_lines(const RelaxForm& f, const std::string&) {
  std::string t;
  line(t, "    ..Point relaxations");
  if (f.xyz_no)
    line(t, "      ..xyz equations simultaneously, on-the-fly approach");
  else
    line(t, "      ..xyz equations simultaneously, first calculating stress tensor");
  return t;
}

std::string classic_lines(const RelaxForm&, const std::string&) {
  std::string t;
  line(t, "    ..Point relaxations");
  line(t, "      ..classic (old trelk) sequential equations");
  return t;
}

// "xyz" followed by "NO": the Cartesian on-the-fly momentum form.
void xyz_variants(const std::string& k, RelaxForm& f) { f.xyz_no = k.compare(3, 2, "NO") == 0; }

// Exactly "cell": the level smoothing lowers the damping of a level whose
// residual grows tenfold.
void cell_variants(const std::string& k, RelaxForm& f) { f.adjust_damping = k == "cell    "; }

}  // namespace

const std::vector<RelaxKernelRow>& relax_kernel_rows() {
  using P = DivergencePolicy;
  // Built once and never changed afterwards, because forms hold pointers to these rows. No prefix
  // here begins another one; a new row whose prefix extends an existing one must stand before it,
  // or the shorter prefix would take its names.
  static const std::vector<RelaxKernelRow> rows = {
      // prefix    family                 stencils direct  divergence              step                residual
      {"direct", RelaxKernel::direct, true, true, P::halve_multi_alpha, relax_step_direct, classic_residual_form,
       nullptr, nullptr},
      {"cell", RelaxKernel::cell, true, false, P::cell_tuning, relax_step_cell, classic_residual_form, cell_variants,
       cell_lines},
      {"stencil", RelaxKernel::stencil, true, false, P::halve_multi_alpha, relax_step_stencil, classic_residual_form,
       nullptr, stencil_lines},
      {"xyz", RelaxKernel::xyz, false, false, P::lower_sweep_damping, relax_step_xyz, xyz_residual_form,
       xyz_variants, xyz_lines},
      {"classic", RelaxKernel::classic, false, false, P::halve_multi_alpha, relax_step_classic,
       classic_residual_form, nullptr, classic_lines},
  };
  return rows;
}

std::optional<RelaxForm> relax_form_of(const std::string& name) {
  // Padding guarantees that k[7] and the comparison with "cell    " work for short names too:
  // "xyzNO" becomes "xyzNO   ", which selects the xyz row, sets xyz_no and leaves both
  // eighth-letter flags false.
  const std::string k = padded(name, 8);
  for (const RelaxKernelRow& r : relax_kernel_rows()) {
    if (!k.starts_with(r.prefix)) continue;
    RelaxForm f;
    f.kernel = r.kernel;
    f.row = &r;
    // The eighth letter: "a" or "c" continuity from the stored stencils
    // too, "a" the stored diagonal in the stencil sweeps.
    f.stencil_continuity = k[7] == 'a' || k[7] == 'c';
    f.stored_diagonal = k[7] == 'a';
    // Runs after the common flags are set, so a row's own variants have the last word.
    if (r.variants != nullptr) r.variants(k, f);
    return f;
  }
  return std::nullopt;
}

RelaxForm resolve_relax_kernel(const std::string& name) {
  const std::optional<RelaxForm> f = relax_form_of(name);
  if (!f) ORV_FAIL_EACH(without_newline(free_line("ERROR: unrecognised relax_kernel", padded(name, 8))));
  return *f;
}

RelaxForm bound_relax_form(const StokesSettings& s, const WallValues& walls) {
  RelaxForm f = resolve_relax_kernel(s.iter.relax_kernel);
  f.bound_settings = &s;
  f.bound_walls = &walls;
  return f;
}

std::string kernel_lines(const RelaxForm& f, const std::string& k) {
  // The direct row has no line function, so it gives an empty string, as does a form without a
  // row.
  return f.row != nullptr && f.row->lines != nullptr ? f.row->lines(f, k) : std::string();
}

}  // namespace orv
