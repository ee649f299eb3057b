/*
 * Builds the first composition field and the first melt-fraction field of grid runs, cell by cell
 * from a keyword or from an earlier frame. Two prefix tables turn the keywords into enum values,
 * and the start-up checks and the fill routines share them, so both accept the same words. Each
 * fill clears its array, writes the interior cells and then sets the halos and walls, an order the
 * ghost values depend on. Noise and horizontal positions come from global cell indices, so the
 * result does not depend on how the cells are split. The melt fill also edits composition and
 * temperature in place, so both must be filled before it runs.
 */
#include "initial/init_composition.hpp"

#include <cmath>
#include <numbers>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "conditions/sidesbcs.hpp"
#include "material/solidus.hpp"
#include "output/field_read.hpp"
#include "parallel/cell_random.hpp"
#include "parallel/field_stats.hpp"
#include "state/bcs.hpp"
#include "state/comppars.hpp"
#include "state/contstuff.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/init.hpp"
#include "state/io.hpp"
#include "state/meltstuff.hpp"
#include "state/settings_writer.hpp"

namespace orv {
namespace {

enum class cpat { none, random, constant, layered, thinlayer, sphere, residuum, stratified, continents };

cpat composition_pattern_id(const std::string& mode) {
  struct E {
    const char* word;
    cpat id;
  };
  // Matching is by prefix, so trailing blanks or a suffix such as the NB of "continentsNB" still
  // find their entry. No word here begins another one, which leaves the order of the rows free; a
  // new word that broke this would have to stand before the shorter one.
  static constexpr E table[] = {{"random", cpat::random},         {"constant", cpat::constant},
                                {"layered", cpat::layered},       {"thinlayer", cpat::thinlayer},
                                {"sphere", cpat::sphere},         {"residuum", cpat::residuum},
                                {"stratified", cpat::stratified}, {"continents", cpat::continents}};
  for (const E& e : table)
    if (mode.starts_with(e.word)) return e.id;
  return cpat::none;
}

// Cuts or blank-fills s to exactly n characters. init_comp relies on the fixed length when it
// looks at positions 10 and 11 of a keyword that may be shorter.
std::string padded(const std::string& s, std::size_t n) {
  std::string r = s.substr(0, n);
  r.resize(n, ' ');
  return r;
}

enum class mpat { none, random, blob3d, tqe_linstab, preexisting, magma_ocean, solidus };

mpat melt_pattern_id(const std::string& mode) {
  struct E {
    const char* word;
    mpat id;
  };
  static constexpr E table[] = {{"random", mpat::random},           {"3Dblob", mpat::blob3d},
                                {"tqe_linstab", mpat::tqe_linstab}, {"preexisting", mpat::preexisting},
                                {"magma ocean", mpat::magma_ocean}, {"solidus", mpat::solidus}};
  for (const E& e : table)
    if (mode.starts_with(e.word)) return e.id;
  return mpat::none;
}

}  // namespace

// Modes that begin with "read" pass before the lookup, because the table has no entry for them and
// would report them as unknown.
std::string initial_melt_problem() {
  const std::string& mode = meltstuff.imode_melt;
  if (mode.starts_with("read")) return "";
  if (melt_pattern_id(mode) == mpat::none) return "f init mode not recognised";
  return "";
}

Fault initial_composition_problem() {
  const std::string& mode = comppars.imode_comp;
  const std::string named = "imode_comp='" + mode + "'";
  if (mode.starts_with("read")) return {};
  const cpat p = composition_pattern_id(mode);
  if (p == cpat::none) return {Fault::Kind::unknown_keyword, "Comp init mode not recognised"};
  // The sign of zcomp tells init_comp which side of the height |zcomp| is enriched: positive
  // above, negative below. Zero carries no sign and puts the step on the bottom itself.
  if (p == cpat::layered && comppars.zcomp == 0)
    return {Fault::Kind::refused_setting, "ERROR: " + named + ": zcomp = 0 defines no layer; give a positive or negative zcomp"};
  // The residuum divides by the latent temperature change of melting, which
  // only a melting run sets; melting runs on tracers, and tracers switch the
  // grid composition off, so the two never meet.
  if (p == cpat::residuum)
    return {Fault::Kind::refused_setting, "ERROR: " + named + ": the residuum needs latent_dtmelt, which only melting sets, and melting runs on tracers, never with composition fields on the grid"};
  return {};
}

void init_comp(const FView<double, 4>& comp, const FView<double, 4>& temp, const FView<double, 4>& dens, int nx,
               int ny, int nz, int nb, double bratio1, double& erupta) {
  const geominfo& g = grid.gl;
  const std::string& mode = comppars.imode_comp;
  // Clears the ghosts as well. In a read mode with use_old_input off nothing else is written, so
  // the zero field goes on to the walls and the mean.
  comp.fill(0.0);
  console::line(console::always, "   comp: ", padded(mode, 20));
  if (bcs.air_layer) ORV_FAIL(collective, "air_layer with comp field not yet implemented");
  if (mode.starts_with("read")) {
    // The "_c" file of the frame named by input_file and input_frame.
    if (io.use_old_input) {
      // Step, time and bottom temperature of the frame are dropped here; of its header values only
      // the erupted total goes back to the caller.
      int istep = 0;
      double time = 0, bott = 0;
      read_scalar_field(io.input_file, "_c", io.input_frame, comp, istep, time, bott, erupta, comppars.outc_val,
                        false);
    }
  } else {
    const cpat p = composition_pattern_id(mode);
    if (p == cpat::none || p == cpat::residuum) ORV_FAIL_EACH("Comp init mode not recognised");
    const double a = comppars.amp_comp, zc = comppars.zcomp, dzc = comppars.dzcomp, depth = grid.domain_depth;
    const double w1 = grid.domain_width(1), w2 = grid.domain_width(2);
    // "continents" has ten letters, so the suffix NB sits at positions 10 and 11. The padding
    // keeps the comparison within the string when there is no suffix.
    const bool neutral = p == cpat::continents && padded(mode, 12).compare(10, 2, "NB") == 0;
    for (int ib = 1; ib <= nb; ++ib)
      for (int iz = 0; iz < nz; ++iz)
        for (int iy = 0; iy < ny; ++iy)
          for (int ix = 0; ix < nx; ++ix) {
            const int ixg = ix + g.ix0, iyg = iy + g.iy0, izg = iz + g.iz0, ibg = ib + g.ib0;
            auto u = [&](double top) { return cell_randrange(0, top, noise_stream::composition, ixg, iyg, izg, ibg); };
            const double z = g.z(1, iz), dz = g.dz(0, iz) + g.dz(1, iz);
            // Cell centres in model lengths: with a width of 2 and 4 cells, global index 0 lies at
            // 0.25 and index 3 at 1.75.
            const double x = w1 * (ixg + 0.5) / grid.nxtot, y = w2 * (iyg + 0.5) / grid.nytot;
            double c = 0;
            switch (p) {
              case cpat::random: c = u(a); break;
              case cpat::constant: c = a; break;
              case cpat::layered: {
                // A smooth step in height: 0.5 at z = |zc|, about 0.88 one dz above it and 0.12
                // one dz below, so the transition follows the local vertical spacing.
                const double e = 0.5 * (std::tanh((z - std::abs(zc)) / dz) + 1);
                c = (zc < 0 ? 1 - e : e) + a * u(a);
                break;
              }
              case cpat::thinlayer:
                // Both bounds are excluded: with zc 0.5 and dzc 0.1 only centres between 0.45 and
                // 0.55 belong to the layer. A layer thinner than the spacing can fall between two
                // centres and mark no cell.
                c = ((zc - dzc / 2 < z && z < zc + dzc / 2) ? 1.0 : 0.0) + a * u(a);
                break;
              case cpat::sphere:
                // The centre sits at x = 0, y = 0 and height zc, with dzcomp as the radius, so the
                // box holds only the part of the ball on its side of those edges.
                c = std::sqrt(x * x + (z - zc) * (z - zc) + y * y) <= dzc ? 1.0 : 0.0;
                break;
              case cpat::stratified: {
                // Rises linearly from 0 at |zc| to 1 at the top: with depth 1 and zc 0.6, height
                // 0.8 gives 0.5. The test v > 0 turns values below |zc|, and NaN, into 0.
                const double v = (z - std::abs(zc)) / (depth - std::abs(zc));
                c = v > 0 ? v : 0.0;
                break;
              }
              case cpat::continents:
                if (z >= zc)
                  for (int k = 1; k <= contstuff.ncont; ++k) {
                    // Plain distance to the start position, without periodic wrapping, so a
                    // continent at a side edge does not continue at the opposite one. Overlapping
                    // continents set the same 1 and do not add up.
                    const double sx = contstuff.cont_startpos(1, k), sy = contstuff.cont_startpos(2, k);
                    if (std::sqrt((x - sx) * (x - sx) + (y - sy) * (y - sy)) < contstuff.cont_radius(k)) c = 1;
                  }
                // With bratio1 0.2 a continental cell at 0.7 drops to 0.5; the floor keeps
                // temperature from going negative. Cells outside the continents have c = 0 and
                // keep a temperature that is not negative.
                if (neutral) temp(ix, iy, iz, ib) = std::max(temp(ix, iy, iz, ib) - bratio1 * c, 0.0);
                break;
              case cpat::none:
              case cpat::residuum:
                break;
            }
            // The clip comes after the noise, so positive noise vanishes where the pattern has
            // already reached 1.
            comp(ix, iy, iz, ib) = std::min(std::max(c, 0.0), 1.0);
          }
  }
  scalar_sidesbcs(comp, g, comppars.outc_val);
  // amin and amax only receive the extremes that come with the mean. The mean is weighted by dens,
  // which must therefore be filled before this call.
  double amin = 0, amax = 0;
  writable(comppars).basalt_mean = gfield_massmean(comp, dens, g, amin, amax);
  writable(comppars).prim_mean = 0;
}

void init_melt(const FView<double, 4>& fmelt, const FView<double, 4>& comp, const FView<double, 4>& temp, int nx,
               int ny, int nz, int nb, const std::string& mode, double amp, double& erupta) {
  // Leaves before anything is touched, so with tracers erupta keeps the caller's value too.
  if (control.tracers) return;
  const geominfo& g = grid.gl;
  constexpr double pi = std::numbers::pi;
  console::line(console::always, "   melt: ", padded(mode, 12), amp);
  erupta = 0;
  // Centre of the 3Dblob in fractions of the width: the x = 0 edge for axisymmetric runs or an
  // x_bc beginning with 'r', otherwise the middle.
  const double xc = (control.axisymmetric || (!bcs.x_bc.empty() && bcs.x_bc[0] == 'r')) ? 0.0 : 0.5;
  // With a single cell across y, yg is 0.5, so this centre makes the y distance vanish; with more
  // cells the blob sits on the y = 0 edge.
  const double yc = grid.nytot <= 1 ? 0.5 : 0.0;
  fmelt.fill(0.0);
  if (mode.starts_with("read")) {
    // The "_f" file of the frame named by input_file and input_frame.
    if (io.use_old_input) {
      int istep = 0;
      double time = 0, bott = 0;
      read_scalar_field(io.input_file, "_f", io.input_frame, fmelt, istep, time, bott, erupta, -1.0, false);
    }
  } else {
    const mpat p = melt_pattern_id(mode);
    // Start-up has checked the keyword on every process; a cell near the
    // solidus is met by some processes only.
    if (p == mpat::none) ORV_FAIL(local, "f init mode not recognised");
    for (int ib = 1; ib <= nb; ++ib)
      for (int iz = 0; iz < nz; ++iz)
        for (int iy = 0; iy < ny; ++iy)
          for (int ix = 0; ix < nx; ++ix) {
            const int ixg = ix + g.ix0, iyg = iy + g.iy0, izg = iz + g.iz0, ibg = ib + g.ib0;
            const double z = g.z(1, iz), d = grid.domain_depth - z;
            const double xg = (ixg + 0.5) / grid.nxtot, yg = (iyg + 0.5) / grid.nytot;
            const double ts = tsolidus(d);
            double& t = temp(ix, iy, iz, ib);
            double& fm = fmelt(ix, iy, iz, ib);
            double& c = comp(ix, iy, iz, ib);
            // Only cells within amp_t of the solidus, on either side, can take melt. With a
            // solidus of 0.6 and amp_t 0.05 that means temperatures from 0.55 to 0.65.
            if (std::abs(t - ts) <= init.amp_t) {
              const double r = cell_randrange(0, amp, noise_stream::melt, ixg, iyg, izg, ibg);
              switch (p) {
                case mpat::random:
                  // What becomes melt is taken from the composition, so the sum of the two stays
                  // as it was.
                  c -= r;
                  fm = r;
                  break;
                case mpat::blob3d: {
                  // The factor falls to 0.37 at a distance of 0.1 widths and to 0.02 at 0.2.
                  // Height plays no part, so the blob is a column through all levels near the
                  // solidus.
                  const double rb = r * std::exp(-100 * ((xg - xc) * (xg - xc) + (yg - yc) * (yg - yc)));
                  c -= rb;
                  fm = rb;
                  break;
                }
                // The cut at 0 leaves melt only where xg is below 0.5, with the peak at 0.25.
                // Composition is not reduced here.
                case mpat::tqe_linstab: fm = std::max(std::sin(2 * pi * xg), 0.0) * amp * std::sin(pi * z); break;
                // Nearly uniform melt: 1.01 amp at the x = 0 edge, decaying towards amp with
                // growing xg.
                case mpat::preexisting: fm = (0.01 * std::exp(-10 * xg) + 1) * amp; break;
                case mpat::magma_ocean: fm = 1; break;
                case mpat::solidus:
                case mpat::none: fm = 0; break;
              }
            } else {
              // Reached only outside the band, so with the solidus at 0.6 and amp_t 0.05 a cell at
              // 0.7 is set to 0.6 while one at 0.64 keeps its value. Cooler cells are unchanged by
              // the minimum.
              if (p == mpat::solidus) t = std::min(t, ts);
              fm = 0;
            }
          }
  }
  scalar_sidesbcs(fmelt, g, -1.0);
}

}  // namespace orv
