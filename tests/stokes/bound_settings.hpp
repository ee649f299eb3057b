// The operator context of the Stokes tests: the settings as they stand now
// and the tests' wall values, bound to a form for the routines that take
// them from one (transfers, sweeps and residuals called one by one).
#pragma once

#include "stokes/relax_form.hpp"
#include "stokes/stokes_settings.hpp"
#include "support/wall_values_setup.hpp"

namespace orv::stokestest {

// A form of no kernel binding a copy of the settings as they stand now (each
// call renews the one copy that every such form reads) and the walls.
inline RelaxForm settings_form() {
  static StokesSettings settings;
  settings = stokes_settings_of_records();
  RelaxForm f;
  f.bound_settings = &settings;
  f.bound_walls = &::testsupport::walls();
  return f;
}

}  // namespace orv::stokestest
