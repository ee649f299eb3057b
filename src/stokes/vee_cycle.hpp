// One multigrid cycle (V or F) on the Stokes system, and the level smoothing
// it runs on every level.
#pragma once

#include <array>

#include "base/farray.hpp"
#include "state/geominfo.hpp"
#include "stokes/solver_data.hpp"

namespace orv {

// The fields of the finest level, as the caller holds them.
struct FinestFields {
  FView<double, 5> u;            // velocity-pressure solution, updated in place
  FView<const double, 4> rho;    // density of the operator
  FView<const double, 5> eta;    // viscosity with its slots
  FView<const double, 5> rhs;    // right-hand side
};

// One cycle over the levels of sd.levels; returns the rms and maximum residuals
// of the finest level afterwards (x, y, z momentum, continuity), the same on
// every process. Collective.
void vee_cycle(const FinestFields& f, SolverData& sd, CycleWork& w, std::array<double, 4>& rmax,
               std::array<double, 4>& rrms);

// nrelax smoothing steps on one level (more while the residual is many
// orders above its target, at most a fixed number); returns the last
// residual measure and in rfac its ratio to the measure after the first
// step. With adjust_alpha, a step whose measure exceeds ten times the first
// lowers one of the factors by 0.1 (alpha_cont while at least twice
// alpha_mom, else alpha_mom; each only while above 0.3), says so and
// restarts the level from zero. a: the level's stored stencils, built for
// the time step dt. Collective over the level's processes.
double iterations(FView<double, 5> u, FView<const double, 4> rho, FView<const double, 5> eta,
                  FView<const double, 5> rhs, FView<const double, 6> a, double dt, const geominfo& g, int nrelax,
                  bool adjust_alpha, double& rfac, double res_target, const RelaxForm& form,
                  RelaxFactors& factors, StokesScratch& scratch, CellSmoother& cell);

// Sweeps on level ig: nr on the finest, 4 nr on coarser ones with more_coarse_its.
int ncoarserelax(int nr, int ig, bool more_coarse_its);

// Largest number of steps one call of `iterations` may make for a plan of
// nrelax steps.
int max_level_sweeps(int nrelax);

}  // namespace orv
