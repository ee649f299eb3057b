/*
 * Produces the starting temperature of the finest grid from an analytic pattern, a model file or
 * an earlier frame. A pattern passes through fixed stages: fill, rescaling to the wall
 * temperatures, conversion from the advected variable, and halos and walls. The rescaling assumes
 * values in 0..1 and the conversion assumes rescaled ones, so the stages cannot be swapped. Fields
 * that are read skip the rescaling, and some skip the conversion too. Settings come from the
 * shared state records, while the wall temperatures travel in the caller's WallValues, which a
 * frame can change.
 */
#include "initial/init_temp.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "base/console_lines.hpp"
#include "base/format.hpp"
#include "conditions/plate_data_files.hpp"
#include "conditions/sidesbcs.hpp"
#include "conditions/temperature_bcs.hpp"
#include "initial/temperature_patterns.hpp"
#include "material/property_lookups.hpp"
#include "material/temperature_entropy.hpp"
#include "base/fatal.hpp"
#include "output/field_read.hpp"
#include "output/tomography.hpp"
#include "parallel/cell_random.hpp"
#include "parallel/field_stats.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/init.hpp"
#include "state/io.hpp"
#include "state/refstat.hpp"
#include "state/settings_writer.hpp"
#include "tracers/tracer_continents.hpp"
#include "parallel/yinyang_tables.hpp"

namespace orv {
namespace {

constexpr double pi = std::numbers::pi;

// The reading modes that take the "_t" field of a frame (input_file,
// input_frame), read again for the wall temperatures of its time in a clb
// experiment, then changed by the variant the keyword names.
void read_frame_temperature(const FView<double, 4>& temp, int nx, int ny, int nz, int nb, int& istep,
                            double& time, double& bott_in, double& erupta, WallValues& walls) {
  const std::string& mode = init.imode_t;
  // With use_old_input off, temp stays as the caller passed it, and the conversion and wall steps
  // of init_temp still follow.
  if (!io.use_old_input) return;
  read_scalar_field(io.input_file, "_t", io.input_frame, temp, istep, time, bott_in, erupta, bcs.outt_val, true,
                    &walls);
  // The first read is needed to learn the frame's time, from which the wall temperatures follow.
  // The second repeats the read with those walls in force, so neither can be dropped.
  if (control.clb_experiment) {
    clb_topbot(time, walls.topt_val, walls.bott_val);
    read_scalar_field(io.input_file, "_t", io.input_frame, temp, istep, time, bott_in, erupta, bcs.outt_val, true,
                    &walls);
  }
  const geominfo& g = grid.gl;
  const double amp = init.amp_t;
  // Noise centred on zero, with amp_t as its full width: 0.1 gives draws from -0.05 to 0.05. The
  // global indices tie each draw to its cell.
  auto noise = [&](int ix, int iy, int iz, int ib) {
    return cell_randrange(-amp / 2, amp / 2, noise_stream::temperature, ix + g.ix0, iy + g.iy0, iz + g.iz0,
                          ib + g.ib0);
  };
  // Visits interior cells only and hands op a reference to the cell with its local indices; the
  // operations add the global offsets themselves.
  auto each_cell = [&](auto op) {
    for (int ib = 1; ib <= nb; ++ib)
      for (int iz = 0; iz < nz; ++iz)
        for (int iy = 0; iy < ny; ++iy)
          for (int ix = 0; ix < nx; ++ix) op(temp(ix, iy, iz, ib), ix, iy, iz, ib);
  };
  // The variants are told apart by prefix. A keyword that matches none of them, such as plain
  // "read", keeps the frame's field unchanged.
  if (mode.starts_with("read+ran")) {
    each_cell([&](double& t, int ix, int iy, int iz, int ib) {
      // The upper limit is the larger of 1 and the old value: 0.98 with noise 0.05 stops at 1,
      // while 1.3 stays at 1.3. A cell already above 1 can thus be cooled by the noise but not
      // heated.
      t = std::min(std::max(t + noise(ix, iy, iz, ib), 0.0), std::max(t, 1.0));
    });
  } else if (mode.starts_with("read+const")) {
    // Here amp_t is a uniform shift, not a noise width, and a negative value cools. Sums that are
    // not positive, NaN included, become 0.
    each_cell([&](double& t, int, int, int, int) { t = t + amp > 0 ? t + amp : 0.0; });
  } else if (mode.starts_with("read+bm1b")) {
    each_cell([&](double& t, int, int iy, int iz, int) {
      // Half a cosine wave across y times a sine in height, which vanishes at heights 0 and 1. The
      // amplitude is fixed, so amp_t has no effect in this mode.
      t += 0.01 * std::cos(pi * (iy + g.iy0 + 0.5) / grid.nytot) * std::sin(pi * g.z(1, iz));
    });
  } else if (mode.starts_with("read_havg")) {
    // Every cell takes the mean of its global layer, plus noise.
    std::vector<double> prof(3 * (static_cast<std::size_t>(g.nnz) * nz + 1));
    // The profile has to be complete before the loop below overwrites temp. It holds three numbers
    // per global level with the mean first, hence the index 3 * level.
    gfield_zprof(FView<const double, 4>(temp), g, prof, "mean");
    each_cell([&](double& t, int ix, int iy, int iz, int ib) {
      const double v = prof[3 * static_cast<std::size_t>(iz + g.iz0)] + noise(ix, iy, iz, ib);
      t = v > 0 ? v : 0.0;
    });
  } else if (mode.starts_with("read+perturbe")) {
    // The centre's coordinate across a slice plays no part: set it to 0.
    if (control.twod_xz) writable(init).perturbe_xy(2) = 0;
    if (control.twod_yz) writable(init).perturbe_xy(1) = 0;
    each_cell([&](double& t, int ix, int iy, int iz, int ib) {
      // These are the coordinates in_perturbation_region expects: with an aspect ratio of 4 and 8
      // cells, global index 0 gives 0.25.
      const double x = grid.aspect_ratio(1) * (ix + g.ix0 + 0.5) / grid.nxtot;
      const double y = grid.aspect_ratio(2) * (iy + g.iy0 + 0.5) / grid.nytot;
      if (in_perturbation_region(x, y, g.z(1, iz), ib + g.ib0)) t += init.perturbe_scale;
    });
  }
}

}  // namespace

bool in_perturbation_region(double x, double y, double z, int ib_global) {
  const init_t& in = init;
  // Written as a negated range test so that a NaN height also counts as outside.
  if (!(z > in.perturbe_height(1) && z <= in.perturbe_height(2))) return false;
  const double px = in.perturbe_xy(1), py = in.perturbe_xy(2), r = in.perturbe_rad;
  // In a box the two ranges together form a square column of side 2r, not a disc: with the centre
  // at 1 and a radius of 0.1, x runs from just above 0.9 up to 1.1.
  const bool in_x = x > px - r && x <= px + r, in_y = y > py - r && y <= py + r;
  if (control.twod_xz) return in_x;
  if (control.twod_yz) return in_y;
  if (control.yinyang) {
    if (ib_global == 2) {
      // The centre is given in the first block's frame.
      double theta = 0, phi = 0;
      // Adding theta0 and phi0 turns the offsets within the block into angles for the change of
      // frame, and subtracting them afterwards makes the result comparable with perturbe_xy. x and
      // y are copies, so the caller's values stay.
      yintoyang(grid.theta0 + x, grid.phi0 + y, theta, phi);
      x = theta - grid.theta0;
      y = phi - grid.phi0;
    }
    return dot_prod_sph_surf(x, y, z, px, py) <= r;
  }
  return in_x && in_y;
}

Fault initial_temperature_problem() {
  const std::string& mode = init.imode_t;
  const std::string named = "imode_t='" + mode + "'";
  // All reading keywords pass, whatever follows "read"; init_temp treats those it does not know as
  // a plain frame.
  if (mode.starts_with("read")) return {};
  const tpat p = temperature_pattern_id(mode);
  if (p == tpat::none) return {Fault::Kind::unknown_keyword, "Temperature init mode not recognised"};
  int l = 0, m = 0;
  // The harmonic is parsed only for the two patterns that carry one. The degree and order found
  // are dropped, since only the success of the parse matters here.
  if ((p == tpat::lm || p == tpat::lmhighord) && !harmonic_of_mode(mode, p, l, m))
    return {Fault::Kind::refused_setting, "ERROR: " + named + ": degree and order must be " + (p == tpat::lm ? "one digit" : "two digits") +
            " each, with the order not above the degree"};
  if (pattern_uses_angles(p) && !control.spherical)
    return {Fault::Kind::refused_setting, "ERROR: " + named + ": the pattern needs colatitude and longitude, which only spherical domains have"};
  // A slab needs plate ages only when "@surf" follows the first four characters. The comparison
  // stands behind the pattern test because it throws for a keyword shorter than four characters.
  const bool needs_spread = p == tpat::spreading || p == tpat::plategen ||
                            (p == tpat::slab && mode.compare(4, 5, "@surf") == 0);
  if (needs_spread && bcs.v_spread == 0)
    return {Fault::Kind::refused_setting, "ERROR: " + named + ": the plate ages need a spreading velocity; v_spread is 0"};
  return {};
}

void fill_temperature_pattern(const FView<double, 4>& temp, const geominfo& g, int nx, int ny, int nz, int nb,
                              double kappa_top) {
  // The constants depend on the keyword and kappa_top but not on the cell, so they are built once
  // before the loops.
  const temp_constants k = make_temp_constants(init.imode_t, kappa_top);
  const double amp = init.amp_t;
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = 0; iz < nz; ++iz)
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = 0; ix < nx; ++ix) {
          const int ixg = ix + g.ix0, iyg = iy + g.iy0, izg = iz + g.iz0, ibg = ib + g.ib0;
          const temp_cell c = make_temp_cell(ixg, iyg, ibg, g.z(1, iz));
          const double v = temperature_pattern(k, c) +
                           cell_randrange(-amp / 2, amp / 2, noise_stream::temperature, ixg, iyg, izg, ibg);
          temp(ix, iy, iz, ib) = v > 0 ? v : 0.0;
        }
}

// Stretches a pattern laid out in 0..1, so it must run exactly once, after the fill and before the
// conversion. A second call would scale values that are already scaled.
void scale_temperature_range(const FView<double, 4>& temp) {
  if (control.dimensional_units) return;
  // Without an isothermal bottom there is no bottom temperature to stretch to: incompressible runs
  // are only shifted by topt_val, and compressible ones keep the pattern as it is.
  if (!bcs.bott_mode.starts_with("iso")) {
    if (control.compressible) return;
    for (double& t : temp) t += bcs.topt_val;
    return;
  }
  // With core cooling the superheat is taken off first: a bott_val of 1.2 with a superheat of 0.2
  // scales the pattern towards 1.0.
  const double b = refstat.core_cooling ? bcs.bott_val - refstat.core_superheat : bcs.bott_val;
  // The bottom value is reduced by the ratio of tref_surf to tref_adiabat(0) before the top is
  // subtracted: b = 1, a ratio of 0.5 and topt_val 0.1 give a factor of 0.4. No offset is added,
  // so 0 stays 0.
  if (control.compressible) {
    // The range 0..1 becomes 0 .. the potential temperature difference.
    const double w = b * refstat.tref_surf / refstat.tref_adiabat(0) - bcs.topt_val;
    console::form(console::always, "(a,f8.5)", "     ****** adjusting potential T:", w);
    for (double& t : temp) t *= w;
    return;
  }
  // Incompressible: the range 0..1 becomes topt_val..b.
  const double w = b - bcs.topt_val;
  console::form(console::always, "(a,f8.5)", "     ****** adjusting T range:", w);
  // Pattern 0 lands on topt_val and 1 on b: with 0.1 and 1.0 the factor is 0.9, and 0.5 becomes
  // 0.55.
  for (double& t : temp) t = t * w + bcs.topt_val;
}

void init_temp(const FView<double, 4>& temp, const FView<double, 5>& c, const FView<double, 5>& f, int nx, int ny,
               int nz, int nb, int& istep, double& time, double& bott_in, double& erupta, WallValues& walls) {
  const std::string& mode = init.imode_t;
  // Only a frame brings its own bottom temperature; every other mode keeps
  // the current one, so the caller's comparison changes nothing.
  bott_in = bcs.bott_val;
  std::string shown = mode.substr(0, 14);
  shown.resize(14, ' ');
  console::line(console::always, "Initializing temperature: ", shown);
  // Stays true for patterns, the plate-identity grid and non-dimensional frames. It is cleared
  // where the field read is already temperature, which a second conversion would distort.
  bool convert = true;
  if (mode.starts_with("read")) {
    if (const Fault problem = initial_temperature_problem()) ORV_FAIL_FAULT(problem);
    // These two names are compared in full, unlike the prefix tests elsewhere; a keyword with
    // extra characters after them goes to the frame reader.
    if (mode == "read_Darsel") {
      // The model gives temperature itself.
      darsel_file_read(temp, 2, walls);
      convert = false;
    } else if (mode == "read_Pannor") {
      readpannortemperaturefield(temp, nx, ny, nz, nb);
    } else {
      // A frame holds temperature in dimensional runs, the advected
      // variable otherwise.
      read_frame_temperature(temp, nx, ny, nz, nb, istep, time, bott_in, erupta, walls);
      convert = !control.dimensional_units;
    }
  } else {
    if (temperature_pattern_id(mode) == tpat::none) ORV_FAIL_EACH("Temperature init mode not recognised");
    fill_temperature_pattern(temp, grid.gl, nx, ny, nz, nb, topkappa());
    scale_temperature_range(temp);
  }
  // The field holds the advected variable; turn it into temperature.
  if (convert) {
    // s_to_t takes its input from s and writes into temp, so the advected variable needs an array
    // of its own. The copy has the same bounds and includes the ghosts.
    FArray<double, 4> s(temp.bounds());
    std::copy(temp.begin(), temp.end(), s.begin());
    s_to_t(s, temp, c, f, walls, nx, ny, nz, nb);
  }
  // Comes last, on every path, so that the ghosts match the final interior temperatures and the
  // walls as a clb frame may have changed them.
  t_sidesbcs(temp, grid.gl, walls);
  // Air cells are reset to the surface temperature here (start-up refuses
  // the air layer until it exists); tracers that carry temperature take it
  // from this field in the caller, which owns them.
}

}  // namespace orv
