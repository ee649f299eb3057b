/*
 * Turns the boundary settings into the flags and wall values that a run works with. check_bcs
 * derives the velocity flags from the mode texts, tests them against the side letters and the core
 * cooling setting, and prints a summary; the flags live in the shared bcs record, so the velocity
 * modes must be resolved before the sides are checked. setup_bcs then reads the same settings to
 * allocate and fill the surface temperature maps, the wall gradient maps and the raft state of a
 * WallValues, while start_wall_temperatures only copies the two scalar wall temperatures into it.
 */
#include "conditions/check_bcs.hpp"

#include <cmath>
#include <string>
#include <string_view>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "base/text.hpp"
#include "parallel/yinyang_tables.hpp"
#include "state/bcs.hpp"
#include "state/contstuff.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/meltstuff.hpp"
#include "state/refstat.hpp"
#include "state/settings_writer.hpp"

namespace orv {
namespace {


// The free-format line of `text`, without its line end.
std::string free_text(const std::string& text) {
  // free_line ends its text with a line end, which pop_back takes off again so that the failure
  // path gets the bare message.
  std::string line = free_line(text);
  line.pop_back();
  return line;
}

bool one_of(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }

// Modes are matched by their beginning, so text after the keyword does not matter. An unknown mode
// ends in a collective failure.
void check_velocity_modes() {
  auto& bcs = writable(orv::bcs);
  bcs_t& b = bcs;

  // All flags are cleared first, so a value left from an earlier call or from the defaults cannot
  // survive beside the one chosen below.
  b.bot_rigid = b.bot_permeable = b.moving_mantle = false;
  if (b.botv_mode.starts_with("permeable")) {
    b.bot_permeable = true;
    // A negative distance counts as not given and becomes the full domain depth; zero or a
    // positive value is kept.
    if (b.virtual_bndry_distance < 0) b.virtual_bndry_distance = grid.domain_depth;
  } else if (b.botv_mode.starts_with("rigid")) {
    b.bot_rigid = true;
  } else if (b.botv_mode.starts_with("moving")) {
    // A moving wall is also a rigid one, so code that tests only bot_rigid covers both cases.
    b.bot_rigid = true;
    b.moving_mantle = true;
  } else if (b.botv_mode.starts_with("free-slip")) {
  } else {
    ORV_FAIL(collective, free_text("ERROR: botV_mode not recognized:" + padded(b.botv_mode, 16) +
                         " set to rigid, free-slip, or moving"));
  }

  // Every mode below except permeable and free-slip sets top_rigid together with its own flag;
  // free-slip is the state with all of them false.
  b.top_rigid = b.top_permeable = b.moving_top = b.spreading_centre = b.extension = false;
  b.convergent_margin = b.plates_vosk = b.plates_pannor = b.forced_plates = false;
  if (b.topv_mode.starts_with("permeable")) {
    b.top_permeable = true;
  } else if (b.topv_mode.starts_with("rigid")) {
    b.top_rigid = true;
  } else if (b.topv_mode.starts_with("moving")) {
    b.top_rigid = b.moving_top = true;
  } else if (b.topv_mode.starts_with("spreading")) {
    b.top_rigid = b.spreading_centre = true;
  } else if (b.topv_mode.starts_with("extension")) {
    b.top_rigid = b.extension = true;
  } else if (b.topv_mode.starts_with("convergence")) {
    b.top_rigid = b.convergent_margin = true;
  } else if (b.topv_mode.starts_with("plates:Vosk")) {
    b.top_rigid = b.plates_vosk = true;
  } else if (b.topv_mode.starts_with("plates:Pannor")) {
    b.top_rigid = b.plates_pannor = true;
  } else if (b.topv_mode.starts_with("plates:grid")) {
    b.top_rigid = b.forced_plates = true;
  } else if (b.topv_mode.starts_with("free-slip")) {
  } else {
    ORV_FAIL(collective, free_text("ERROR: topV_mode not recognized:" + padded(b.topv_mode, 16) +
                         " set to rigid,free-slip,moving,spreading,extension,plates:Vosk,plates:Pannor,plates:grid"));
  }
}

// Relies on bot_permeable, moving_top, spreading_centre and extension as check_velocity_modes left
// them. The tests run in order of precedence: a 'w' on either side decides the case before 's',
// and 's' before 'y'.
void check_side_letters() {
  auto& bcs = writable(orv::bcs);
  bcs_t& b = bcs;
  b.x_periodic = b.y_periodic = false;

  // Padding to two characters keeps both indexes valid for a short or empty setting. A lone "w"
  // becomes "w " and fails the "ww" test; an empty text becomes two blanks and ends as
  // unrecognised.
  const std::string x = padded(b.x_bc, 2);
  if (x[0] == 'w' || x[1] == 'w') {
    if (x != "ww") ORV_FAIL_EACH(free_text("ERROR: none or both x sides must be permeable"));
    b.x_periodic = true;
  } else if (x[0] == 's' || x[1] == 's') {
    // With a permeable bottom, inflow through one side is balanced at the bottom.
    if (!b.bot_permeable) {
      if (x != "ss") ORV_FAIL_EACH(free_text("ERROR: none or both x sides must be set shear velocity"));
      if (!(b.moving_top || b.spreading_centre || b.extension))
        ORV_FAIL_EACH(free_text("ERROR: top must have specified velocity for x_bc=ss"));
    }
  } else if (x[0] == 'y' || x[1] == 'y') {
    if (!control.yinyang) ORV_FAIL_EACH(free_text("ERROR: x_bc=y only valid with Yin-Yang grid"));
  } else if (!one_of(x[0], "lnpr") || !one_of(x[1], "lnpr")) {
    ORV_FAIL_EACH(free_text("ERROR: unrecognised x boundary condition"));
  }

  const std::string y = padded(b.y_bc, 2);
  if (y[0] == 'w' || y[1] == 'w') {
    if (y != "ww") ORV_FAIL_EACH(free_text("ERROR: none or both y sides must be permeable"));
    b.y_periodic = true;
  } else if (y[0] == 'y' || y[1] == 'y') {
    // Unlike x, y has no sheared sides: 's' and 'l' are missing from the accepted letters and fall
    // through to the unrecognised case.
    if (!control.yinyang) ORV_FAIL_EACH(free_text("ERROR: y_bc=y only valid with Yin-Yang grid"));
  } else if (!one_of(y[0], "npr") || !one_of(y[1], "npr")) {
    ORV_FAIL_EACH(free_text("ERROR: unrecognised y boundary condition"));
  }
}

// Gathers the whole summary in one string and hands it to the console in a single call, then
// flushes.
void print_summary() {
  const bcs_t& b = bcs;
  const bool curved = control.spherical || control.cylindrical;
  std::string out;

  auto sides = [&](const std::string& label, const std::string& letters) {
    const std::string l = padded(letters, 2);
    out += label + free_line(trimmed(bc_name(l[0])), " & ", trimmed(bc_name(l[1])));
  };
  if (!control.twod_yz) sides(curved ? " Theta boundaries:" : "     x boundaries:", b.x_bc);
  if (!control.twod_xz) sides(curved ? "   Phi boundaries:" : "     y boundaries:", b.y_bc);

  if (b.top_rigid)
    out += "     Top boundary: rigid";
  else if (b.top_permeable)
    out += "     Top boundary: permeable";
  else
    out += "     Top boundary: free slip";
  if (b.moving_top) out += " and moving";
  if (b.extension) out += " and extending";
  if (b.spreading_centre) out += " with spreading centre";
  if (b.forced_plates) out += " with forced plates";
  if (b.plates_vosk) out += " with Vosk's plate velocities";
  if (b.plates_pannor) out += " with Pannor's plate velocities";
  // The Duretz case must be tested first: check_bcs switches air_layer on with it, so the other
  // order would report plain sticky air.
  if (b.free_surface_duretz)
    out += " with free surface treatment using zero-viscosity vacuum (Duretz et al)";
  else if (b.air_layer)
    out += " with sticky air";
  out += free_line();

  if (b.bot_rigid)
    out += "  Bottom boundary: rigid";
  else if (b.bot_permeable)
    out += "  Bottom boundary: permeable";
  else
    out += "  Bottom boundary: free slip";
  if (b.moving_mantle) out += " and moving wrt top";
  if (refstat.core_cooling) out += free_line("  Core cooling switched on");
  out += free_line();
  out += free_line();

  console::text(console::always, out);
  console::flush(console::always);
}

}  // namespace

// The result is 20 characters wide, blank-padded; an unknown letter gives 20 blanks. The summary
// trims it again.
std::string bc_name(char s) {
  std::string name;
  switch (s) {
    case 'w': name = "periodic"; break;
    case 'y': name = "yin-yang"; break;
    case 'r': name = "reflecting"; break;
    case 'n': name = "no slip (rigid)"; break;
    case 'p': name = "permeable"; break;
    case 's':
    case 'l': name = "specified x-velocity"; break;
    default: break;
  }
  return padded(name, 20);
}

void check_bcs() {
  auto& control = writable(orv::control);
  auto& bcs = writable(orv::bcs);
  bcs_t& b = bcs;

  console::line(console::always, "********** Boundary conditions **********");

  if (b.free_surface_duretz) {
    // The free surface treatment needs the air layer and total pressure, so both are forced on
    // here, before the summary reads air_layer.
    b.air_layer = true;
    if (!control.total_pressure) {
      console::line(console::always, "INFORMATION: Setting total_pressure=.true. for free_surface_Duretz");
      control.total_pressure = true;
    }
  }

  check_velocity_modes();

  // "iso0flux" also begins with "iso", so it needs its own test: "iso" passes with core cooling,
  // "iso0flux" and "flux" are refused.
  if (refstat.core_cooling && (!b.bott_mode.starts_with("iso") || b.bott_mode.starts_with("iso0flux")))
    ORV_FAIL(collective, free_text("ERROR: core_cooling requires botT_mode='iso'"));

  // A bottom of mode "flux" lets no heat through: the reference state sets
  // its temperature to 0 and no key gives it another flux, so a value in
  // bott_val is not a basal heat flux.
  if (b.bott_mode.starts_with("flux") && b.bott_val != 0)
    console::line(
        console::always,
        "WARNING: bott_mode = 'flux' is a zero-flux (insulating) bottom: bott_val = " + real_text(b.bott_val) +
            " is not a heat flux and is set to 0, and no key sets a basal heat flux; heat the mantle from within "
            "(rh, group refstate) or give the bottom a temperature with bott_mode = 'iso' and bott_val "
            "(group boundaries)");

  check_side_letters();

  print_summary();
}

void start_wall_temperatures(WallValues& w) {
  w.topt_val = bcs.topt_val;
  w.bott_val = bcs.bott_val;
}

// Meant for a WallValues whose maps are not yet allocated; a second call on the same one fails.
void setup_bcs(WallValues& w, int nx, int ny, int nb) {
  const bcs_t& b = bcs;

  if (w.tsurf.allocated() || w.tsurfm.allocated() || w.km_dta_dr_cmb.allocated() || w.km_dta_dr_surf.allocated())
    ORV_FAIL(collective, free_text("ERROR: setup_bcs: surface temperature maps are already allocated"));

  // The radiative balance works in kelvin and watts: refuse it before the
  // first step rather than at it.
  if (b.topt_mode.starts_with("radiative") && !control.dimensional_units)
    ORV_FAIL(collective, free_text("radiative surface requires DIMensional units"));

  // Both ends belong to the range, as the loops below show: nx = 4 gives indexes -1 to 4, six in
  // all.
  const Range rx{-1, nx}, ry{-1, ny}, rb{1, nb};
  w.tsurf.allocate(rx, ry, rb);
  w.tsurfm.allocate(rx, ry, rb);
  w.km_dta_dr_cmb.allocate(rx, ry, rb);
  w.km_dta_dr_surf.allocate(rx, ry, rb);

  if (b.topt_mode.starts_with("TidallyLocked")) {
    // Sub-stellar direction: the pole of the grid's frame, or its x axis in a 2-D y-z run.
    double s1 = 0, s2 = 0, s3 = 1;
    if (control.twod_yz) {
      s1 = 1;
      s3 = 0;
    }
    const geominfo& g = grid.gl;
    const double tsub = b.topt_locked_subsolar, tfar = b.topt_locked_farside;
    double tsum = 0, asum = 0;
    for (int ib = 1; ib <= nb; ++ib)
      for (int iy = -1; iy <= ny; ++iy)
        for (int ix = -1; ix <= nx; ++ix) {
          // iy0 and ix0 shift the local index to a global one, and the half step puts the point at
          // the middle of its cell.
          double phi = (g.iy0 + iy + 0.5) * g.dy + grid.phi0;
          double theta = (g.ix0 + ix + 0.5) * g.dx + grid.theta0;
          // Points of the second Yin-Yang block are converted to the other block's angles, so that
          // both blocks measure from the same sub-stellar direction.
          if (control.yinyang && g.ib0 + ib == 2) {
            double th1 = 0, ph1 = 0;
            yintoyang(theta, phi, th1, ph1);
            theta = th1;
            phi = ph1;
          }
          // Cosine of the angle between the point's radius and the sub-stellar direction, as the
          // dot product of two unit vectors.
          const double c = std::sin(theta) * std::cos(phi) * s1 + std::sin(theta) * std::sin(phi) * s2 +
                           std::cos(theta) * s3;
          double t = tfar;
          // Only the lit side is warmed; the test also keeps pow from a negative base, which would
          // give NaN. With tsub 400, tfar 100 and c 0.0625, the fourth root is 0.5 and t is 250.
          if (c > 0) t += (tsub - tfar) * std::pow(c, 0.25);
          w.tsurf(ix, iy, ib) = t;
          tsum += t * g.darea(ix, iy);
          asum += g.darea(ix, iy);
        }
    console::line(console::always, "  Tidally-locked mean surface temperature = ", tsum / asum);
  } else {
    // Every other mode starts with one uniform temperature.
    w.tsurf.fill(meltstuff.magma_effective_tcond ? b.tsurf_eqm : b.topt_val);
  }

  w.km_dta_dr_cmb.fill(0.0);
  w.km_dta_dr_surf.fill(0.0);
  w.km_dta_dr_cmb_mean = 0;
  w.tsurfm = w.tsurf;

  // The rafts as the continents settings give them, at rest at the origin
  // until init_cont places them.
  w.rafts = RaftState{};
  // These follow the reset above, which would otherwise wipe them.
  w.rafts.ncont = contstuff.ncont;
  w.rafts.cont_radius = contstuff.cont_radius;
}

}  // namespace orv
