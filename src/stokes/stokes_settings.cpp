/*
 * Copies four global records by value; a later change to a record does not reach settings already
 * taken.
 */
#include "stokes/stokes_settings.hpp"

#include "state/control.hpp"
#include "state/viscostuff.hpp"

namespace orv {

StokesSettings stokes_settings_of_records() {
  StokesSettings s;
  s.iter = iterpars;
  s.multi = multig;
  s.maxits_eta = viscostuff.maxits_eta;
  s.eta_conv = viscostuff.eta_conv;
  s.multigrid = control.multig_solve;
  return s;
}

}  // namespace orv
