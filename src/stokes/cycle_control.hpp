// Cycle control of the multigrid Stokes solve: cycles until the relative
// residual meets its target, with the self-tuning of the coarse-grid damping
// (and, with the cell smoother, of the sweep counts), and the scale that
// makes residuals relative.
#pragma once

#include <array>

#include "base/farray.hpp"
#include "state/geominfo.hpp"
#include "stokes/solver_data.hpp"
#include "stokes/vee_cycle.hpp"

namespace orv {

// Scale of the right-hand side for the relative residual: the volume rms of
// the lateral departure of its z-momentum component from the layer means
// (divided by the z-face viscosity with normalize_res_by_eta). A laterally
// uniform right-hand side has none (none beyond rounding: at most 1e-12 of
// the rms of its momentum components): then that rms serves; zero too, the
// caller falls back to the initial residual. NaN when the right-hand side
// holds one. normalize: the solver's normalize_res_by_eta. Collective over
// g's mesh.
double rhs_scale(FView<const double, 5> rhs, FView<const double, 5> eta, const geominfo& g, bool normalize);

// Relative measure of a residual state: the largest momentum rms over
// `rms`, or the continuity rms scaled by contfac, whichever is larger
// (`momentum_only` leaves continuity out).
double residual_measure(const std::array<double, 4>& rrms, double rms, double contfac, bool momentum_only = false);

// Continuity factor for a right-hand side scale rms (normalize: the
// solver's normalize_res_by_eta).
double continuity_factor(double rms, bool normalize);

// Where the right-hand side gives no scale: the scale that makes the
// initial residual's measure 1 (0 when that residual is zero as well).
double initial_residual_scale(const std::array<double, 4>& rrms, bool normalize, bool momentum_only = false);

// What a recomputation of a flow-dependent viscosity needs besides the flow
// and the density: the fields the viscosity law reads, and the finest
// viscosity it rewrites (the field the solve's FinestFields reads).
struct ViscosityRefresh {
  FView<const double, 4> temp;
  FView<const double, 5> comp, fmelt;
  FView<double, 5> eta;
};

// Runs cycles on the finest fields f with the level data of sd until the
// relative residual is at most resmax (at least minits, at most maxits
// cycles); returns the number of cycles. Prints the scale, the initial and
// every cycle's residuals, and a WARNING when maxits cycles miss the target.
// The settings (maxits, minits, inner_eta_iter, ...) and the walls are those
// bound to sd.form.
// With inner_eta_iter the viscosity is recomputed through `refresh` before
// every cycle after the first (such a run must pass it). Collective.
int vee_cycles(const FinestFields& f, SolverData& sd, double resmax, const ViscosityRefresh* refresh = nullptr);

// The line of one pass of a viscosity iteration (process 0, unless quiet).
void report_visc_iteration(int pass, double change);

}  // namespace orv
