#include "material/units.hpp"

#include <string>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "material/material_messages.hpp"
#include "state/settings_writer.hpp"
#include "state/control.hpp"
#include "state/refstat.hpp"

namespace orv {

void check_refstate() {
  refstat_t& r = writable(refstat);

  if (r.nradiogenic > 6) ORV_FAIL(collective, free_text("ERROR: too many radiogenic isotopes"));
  // The surface temperature of the adiabat and the Grueneisen parameters
  // divide the temperature conversion and the density gradient.
  if (r.tref_surf == 0.0) ORV_FAIL(collective, free_text("ERROR: tref_surf must not be 0"));
  if (control.dens_strat)
    for (int s = 1; s <= 8; ++s)
      for (int l = 1; l <= 5; ++l)
        if (!(r.gr_s(l, s) > 0.0)) ORV_FAIL(collective, free_text("ERROR: gr_s(" + std::to_string(l) + "," + std::to_string(s) + ") must be > 0"));

  r.tkappa_dimensional = r.tcond_dimensional / (r.dens_dimensional * r.cp_dimensional);

  if (control.dimensional_units) {
    say0("********** DIMENSIONAL units");
    r.density0 = r.dens_dimensional;
    r.grav0 = r.g_dimensional;
    r.deltat_super = r.deltat_dimensional;
    r.cp_s.fill(r.cp_dimensional);
    r.expan_s.fill(r.expan_dimensional);
    r.tkappa_s.fill(r.tkappa_dimensional);

    // Values are SI from here on: the scales are 1.
    r.g_dimensional = 1;
    r.deltat_dimensional = 1;
    r.dens_dimensional = 1;
    r.expan_dimensional = 1;
    r.cp_dimensional = 1;
    r.tkappa_dimensional = 1;
    r.tcond_dimensional = 1;

    // Times are given in years and kept in seconds.
    for (int i = 1; i <= 6; ++i) r.rh_halflife(i) *= kSecondsInYear;
    r.rh_tstart *= kSecondsInYear;
    r.seconds_in_year = kSecondsInYear;
    r.cm_yr = kCmPerYearFromMPerS;

    say0(" - Input Ra0, drho_thermal and Di0 are ignored");
    r.ra0 = 1;
    r.drho_thermal = 1;
    r.di0 = 1;

    // A density contrast of exactly 1 is a non-dimensional value left in a dimensional run.
    if (r.drho_surf == 1.0 || r.drho_cmb == 1.0)
      ORV_FAIL(collective, free_text("ERROR: set drho_surf & drho_cmb to sensible dimensional values"));
  } else {
    // The buoyancy, pressure and dissipation scales of a non-dimensional run
    // divide by these two: 0 would turn the first step into NaN.
    if (r.ra0 == 0.0) ORV_FAIL(collective, free_text("ERROR: ra0 must not be 0 in a non-dimensional run"));
    if (r.drho_thermal == 0.0) ORV_FAIL(collective, free_text("ERROR: drho_thermal must not be 0 in a non-dimensional run"));
    say0("********** NON-dimensional units");
    r.expan_s.fill(1.0);
    r.cp_s.fill(1.0);
    r.tkappa_s.fill(1.0);
    r.grav0 = 1;
    r.deltat_super = 1;
    r.density0 = 1;
    r.seconds_in_year = 1;
    r.cm_yr = 1;
  }

  console::line(console::always);
}

}  // namespace orv
