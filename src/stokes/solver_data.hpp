// What the multigrid Stokes solver keeps from one solve to the next. The
// level records and each level's work arrays are built and freed within a
// solve; what outlives it (the coarse-level densities and viscosities and
// the stored stencils of the operator) lives here. The main program owns
// one SolverData and passes it by reference to the solve in the time loop;
// nothing of it is global.
#pragma once

namespace orv {

struct SolverData {
  // Filled by the multigrid solver: coarse densities and viscosities of
  // every level, the stored stencils, and whether they are current.
};

}  // namespace orv
