// The settings of the Stokes solver, copied once from the records when
// start-up has made them final (after the choice of relaxation kernel has
// written relax_kernel and store_stencil): the iteration and multigrid keys
// with what start-up derives from them, the outer viscosity iteration and
// whether the solve runs multigrid. The solver holds this copy and hands it
// to every routine it runs; none of them reads a record for these values.
#pragma once

#include "state/iterpars.hpp"
#include "state/multig.hpp"

namespace orv {

struct StokesSettings {
  iterpars_t iter;       // group iteration, with store_stencil, inner_eta_iter and outer_eta_iter
  multig_t multi;        // group multi
  int maxits_eta = 0;    // most passes of the outer viscosity iteration
  double eta_conv = 0;   // rms viscosity change that ends it
  bool multigrid = false;  // multigrid solve (else the single-grid iteration)
};

// The copy of the records as they stand.
StokesSettings stokes_settings_of_records();

}  // namespace orv
