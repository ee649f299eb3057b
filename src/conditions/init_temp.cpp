/*
 * Builds the starting temperature field, either from a plate-identity grid or from an analytic
 * pattern plus random noise. A pattern is made in a nominal range first, then stretched to the
 * temperature range that the boundary settings ask for, while a field read from file skips that
 * stretch. Both paths end in the same conversion from the advected variable to temperature and the
 * same refresh of the sides, so the order fill, scale, convert, refresh has to stay. The mode name
 * is checked separately and reported as a text, which lets a caller refuse a bad setting before
 * any field is touched.
 */
#include "conditions/init_temp.hpp"

#include <algorithm>
#include <iostream>

#include "base/format.hpp"
#include "conditions/plate_data_files.hpp"
#include "conditions/sidesbcs.hpp"
#include "conditions/temperature_patterns.hpp"
#include "material/property_lookups.hpp"
#include "material/temperature_entropy.hpp"
#include "base/fatal.hpp"
#include "parallel/fatal_every.hpp"
#include "parallel/cell_random.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/init.hpp"
#include "state/refstat.hpp"

namespace orv {
// An empty string means the mode can be used; the first rule that is broken decides the message.
std::string initial_temperature_problem() {
  const std::string& mode = init.imode_t;
  const std::string named = "imode_t='" + mode + "'";
  if (mode.starts_with("read")) {
    if (mode == "read_Pannor") return "";
    if (mode == "read_Darsel") return "ERROR: " + named + ": the tomography-model reader is not available in this build";
    return "ERROR: " + named + ": reading a temperature field file is not available in this build";
  }
  const tpat p = temperature_pattern_id(mode);
  if (p == tpat::none) return "Temperature init mode not recognised";
  int l = 0, m = 0;
  if ((p == tpat::lm || p == tpat::lmhighord) && !harmonic_of_mode(mode, p, l, m))
    return "ERROR: " + named + ": degree and order must be " + (p == tpat::lm ? "one digit" : "two digits") +
           " each, with the order not above the degree";
  if (pattern_uses_angles(p) && !control.spherical)
    return "ERROR: " + named + ": the pattern needs colatitude and longitude, which only spherical domains have";
  // For the slab pattern the test looks at the five characters after the first four, so
  // "slab@surf" needs plate ages and other slab modes do not.
  const bool needs_spread = p == tpat::spreading || p == tpat::plategen ||
                            (p == tpat::slab && mode.compare(4, 5, "@surf") == 0);
  if (needs_spread && bcs.v_spread == 0)
    return "ERROR: " + named + ": the plate ages need a spreading velocity; v_spread is 0";
  return "";
}

void fill_temperature_pattern(const FView<double, 4>& temp, const geominfo& g, int nx, int ny, int nz, int nb,
                              double kappa_top) {
  const temp_constants k = make_temp_constants(init.imode_t, kappa_top);
  const double amp = init.amp_t;
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = 0; iz < nz; ++iz)
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = 0; ix < nx; ++ix) {
          // Pattern and noise are given global indices, so nothing passed for them depends on
          // where this process's part of the grid begins. Only the height lookup takes the local
          // iz.
          const int ixg = ix + g.ix0, iyg = iy + g.iy0, izg = iz + g.iz0, ibg = ib + g.ib0;
          const temp_cell c = make_temp_cell(ixg, iyg, ibg, g.z(1, iz));
          const double v = temperature_pattern(k, c) +
                           cell_randrange(-amp / 2, amp / 2, noise_stream::temperature, ixg, iyg, izg, ibg);
          // Noise may push a cold cell below zero: a pattern value of 0.02 with noise of -0.05 is
          // stored as 0. A NaN also fails the test and becomes 0.
          temp(ix, iy, iz, ib) = v > 0 ? v : 0.0;
        }
}

void scale_temperature_range(const FView<double, 4>& temp) {
  if (control.dimensional_units) return;
  // Without an isothermal bottom there is no bottom temperature to stretch to, so the field is at
  // most shifted by the surface value.
  if (!bcs.bott_mode.starts_with("iso")) {
    if (control.compressible) return;
    for (double& t : temp) t += bcs.topt_val;
    return;
  }
  // With core cooling the superheat is taken off first, so the stretched range ends below the
  // bottom value by that amount.
  const double b = refstat.core_cooling ? bcs.bott_val - refstat.core_superheat : bcs.bott_val;
  if (control.compressible) {
    // The range 0..1 becomes 0 .. the potential temperature difference.
    const double w = b * refstat.tref_surf / refstat.tref_adiabat(0) - bcs.topt_val;
    // Only the factor is applied here, with no offset: b = 2, tref_surf = 1, tref_adiabat(0) =
    // 1.25 and topt_val = 0.2 give w = 1.6 - 0.2 = 1.4.
    if (control.me0) std::cout << fformat("(a,f8.5)", "     ****** adjusting potential T:", w);
    for (double& t : temp) t *= w;
    return;
  }
  // Incompressible: the range 0..1 becomes topt_val..b.
  const double w = b - bcs.topt_val;
  if (control.me0) std::cout << fformat("(a,f8.5)", "     ****** adjusting T range:", w);
  // With topt_val = 0.1 and b = 1.1, w is 1.0 and a nominal 0.5 becomes 0.6.
  for (double& t : temp) t = t * w + bcs.topt_val;
}

void init_temp(const FView<double, 4>& temp, const FView<double, 5>& c, const FView<double, 5>& f, int nx, int ny,
               int nz, int nb, int& istep, double& time, double& bott_in) {
  const std::string& mode = init.imode_t;
  // Only a frame brings its own bottom temperature; every other mode keeps
  // the current one, so the caller's comparison changes nothing.
  bott_in = bcs.bott_val;
  if (control.me0) {
    // Cut or padded to exactly 14 characters, so the printed line has a fixed width.
    std::string shown = mode.substr(0, 14);
    shown.resize(14, ' ');
    std::cout << free_line("Initializing temperature: ", shown);
  }
  const double kappa_top = topkappa();
  if (mode.starts_with("read")) {
    // Only the plate-identity grid is read in this build; start-up refuses
    // the other reading modes.
    if (mode != "read_Pannor") fatal_stop(initial_temperature_problem());
    readpannortemperaturefield(temp, nx, ny, nz, nb);
  } else {
    if (temperature_pattern_id(mode) == tpat::none) fatal_stop_every("Temperature init mode not recognised");
    fill_temperature_pattern(temp, grid.gl, nx, ny, nz, nb, kappa_top);
    scale_temperature_range(temp);
  }
  // The field holds the advected variable; turn it into temperature.
  FArray<double, 4> s(temp.bounds());
  // s_to_t takes its input from s and its result goes to temp, so the input needs a copy of its
  // own. Both arrays have the same bounds, which keeps the element order equal.
  std::copy(temp.begin(), temp.end(), s.begin());
  s_to_t(s, temp, c, f, nx, ny, nz, nb);
  t_sidesbcs(temp, grid.gl);
  // Air cells are reset to the surface temperature here and tracer
  // temperatures made consistent with the grid; start-up refuses the air
  // layer and tracers until they exist.
}

}  // namespace orv
