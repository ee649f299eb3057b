// The relaxation kernels of the Stokes solver: one table, one row per
// kernel, with the leading letters of the name that select it, its smoother
// step, its residual form, its policy when a cycle diverges and what start-up
// derives from it. The name of relax_kernel is read here and nowhere else.
// A new kernel is its own file (its step, and a residual form if it has one)
// and its row in relax_kernels.cpp.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "state/geominfo.hpp"
#include "stokes/relax_cell.hpp"
#include "stokes/relax_form.hpp"
#include "stokes/residuals.hpp"
#include "stokes/stokes_fields.hpp"

namespace orv {

// One smoothing step of the whole system on one level, with the arguments
// of relax_all (which times it). A step is declared by this type
// (`SmootherStepFn relax_step_mine;`) and a row holds its address.
using SmootherStepFn = void(const View5& u, const CView4& rho, const CView5& eta, const CView5& rhs,
                            const CStencil& a, double dt, const geominfo& g, int nx, int ny, int nz, int nb,
                            Norms4& rrms, Norms4& rmax, const RelaxForm& form, const RelaxFactors& factors,
                            StokesScratch& scratch, CellSmoother& cell, bool reduce);
using SmootherStep = SmootherStepFn*;

// The residuals of the four equations where no stencils are stored, this
// process's sums of squares and maxima in rrms and rmax (calc_residue_all
// reduces them); declared and held like a step.
using ResidualFormFn = void(const CView5& u, const CView4& rho, const CView5& eta, const CView5& rhs,
                            const geominfo& g, int nx, int ny, int nz, int nb, const View5& res, Norms4& rrms,
                            Norms4& rmax, const RelaxForm& form, StokesScratch& scratch);
using ResidualForm = ResidualFormFn*;

// What the cycle control does when a cycle's residual rises.
enum class DivergencePolicy : unsigned char {
  halve_multi_alpha,   // halve the share of the coarse correction (alpha_multi)
  lower_sweep_damping, // in 3-D first lower alpha_mom to the simultaneous sweep's stable value, then halve
  cell_tuning,         // the cell smoother's: lower its damping, tune nrelax1/2 on slow convergence
};

// Letter variants of a name (padded to eight characters) beyond the
// eighth-letter ones that every kernel reads.
using LetterVariants = void (*)(const std::string& k, RelaxForm& f);

// The console lines that follow "    Using ITERATIVE solver" (each ending
// its line); k is the name padded to eight characters.
using KernelLines = std::string (*)(const RelaxForm& f, const std::string& k);

struct RelaxKernelRow {
  const char* prefix;           // a padded name that begins with these letters selects the row
  RelaxKernel kernel;           // the family it belongs to
  bool stores_stencils;         // the operator stencils are stored (store_stencil)
  bool direct;                  // the whole level solved at once: no multigrid, one step, no red-black order
  DivergencePolicy divergence;  // the cycle control's answer to a rising residual
  SmootherStep smooth;          // its smoothing step
  ResidualForm residual;        // its residuals where no stencils are stored
  LetterVariants variants;      // may be null
  KernelLines lines;            // may be null: no lines
};

// The table, in the order in which names are matched.
const std::vector<RelaxKernelRow>& relax_kernel_rows();

// The smoother and residual form that a kernel name selects (its first
// eight characters, blank-padded): the one reading of the name. None for a
// name that begins with no kernel's letters. The form binds no settings.
std::optional<RelaxForm> relax_form_of(const std::string& name);

// The same for a name that must select a kernel: one that does not ends
// the run on every process with "ERROR: unrecognised relax_kernel" and the
// name.
RelaxForm resolve_relax_kernel(const std::string& name);

// The kernel of the settings' relax_kernel bound to those settings and the
// walls (which must outlive the form).
RelaxForm bound_relax_form(const StokesSettings& s, const WallValues& walls);

// The console lines of an iterative kernel (see KernelLines).
std::string kernel_lines(const RelaxForm& f, const std::string& k);

}  // namespace orv
