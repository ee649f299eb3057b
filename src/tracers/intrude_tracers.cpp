/*
 * Changes the tracer store in one pass over the local records, where a tracer takes at most one of
 * two paths. Types 9 to 10 with positive mass turn molten and are placed at random heights within
 * the intruded layer, heavy ones as several pieces; the others above the layer's base rise by a
 * displacement. When tracers carry temperature in a compressible run, both paths adjust it to the
 * new height. Compaction, vertical delivery and the summed counts wait until the pass has ended.
 */
#include "tracers/intrude_tracers.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "material/effective_properties.hpp"
#include "material/material_messages.hpp"
#include "material/property_lookups.hpp"
#include "parallel/cell_random.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "parallel/utilities.hpp"
#include "state/comppars.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/meltstuff.hpp"
#include "state/refstat.hpp"
#include "state/tracerstuff.hpp"
#include "tracers/cell_lists.hpp"
#include "tracers/compact_tracers.hpp"
#include "tracers/tracer_cells.hpp"
#include "tracers/tracer_exchange.hpp"

namespace orv {
namespace {

// Local level containing height z: the last level whose lower wall lies
// strictly below z, limited to 0..nz.
int level_of(double z, int nz) {
  // The stride of 2 steps over the centre heights stored between the walls. A height above the top
  // wall gives nz, which is no cell, so limit the result before using it as a cell index.
  return std::clamp(justbelow(z, nz + 1, &grid.zl(0, 0), 2), 0, nz);
}

double thickness(int k) { return grid.dzl(0, k) + grid.dzl(1, k); }

}  // namespace

void intrude_tracers(TracerStore& ts, const FView<const double, 3>& zlo, const FView<const double, 3>& zhi,
                     const FView<const double, 4>& uz, int nx, int ny, int nz, int nb, std::int64_t draw_step) {
  if (!meltstuff.intrusion) return;
  const geominfo& g = grid.gl;
  const tracerstuff_t& tr = tracerstuff;
  check_layout(zlo, layer_layout(g), "intrude_tracers");
  check_layout(zhi, layer_layout(g), "intrude_tracers");
  check_layout(uz, scalar_layout(g), "intrude_tracers");
  const bool adiabatic = tr.tracers_temperature && control.compressible;
  const double depth = grid.domain_depth, ideal = tr.tracer_ideal_mass;
  std::vector<double> cv(static_cast<std::size_t>(std::max(comppars.ncompfields, 0)));
  std::vector<double> fv(static_cast<std::size_t>(std::max(meltstuff.nmeltfields, 0)));
  std::vector<double> rec(static_cast<std::size_t>(tr.ntracervar));
  int stats[2] = {0, 0};  // intruded, new
  for (int ib = 1; ib <= nb; ++ib) {
    // The count is fixed before the loop, so pieces appended below are not visited and lifted in
    // the same pass.
    const int n0 = ts.ntrl(ib);
    for (int i = 1; i <= n0; ++i) {
      double* r = ts.record(i, ib);
      const int ix = std::clamp(floor_cell(r[0], grid.dx) - g.ix0, 0, nx - 1);
      const int iy = std::clamp(floor_cell(r[1], grid.dy) - g.iy0, 0, ny - 1);
      const double z_old = r[2];
      const double lo = zlo(ix, iy, ib), hi = zhi(ix, iy, ib);
      double& type = r[tr.typepos - 1];
      if (type >= 9 && type <= 10) {
        const double m = r[tr.masspos - 1];
        if (!(m > 0)) continue;
        ++stats[0];
        // Shifts 9..10 onto 2..3 and keeps the fraction: 9.3 becomes 2.3.
        const double molten = type - 9 + 2;
        type = std::isnan(molten) ? 3.0 : std::clamp(molten, 2.0, 3.0);
        if (z_old > hi) {
          console::line(console::each_always, "ERROR: intruding tracer is already ABOVE intruding region");
          console::line(console::each_always, ix, iy, z_old, lo, hi);
          ORV_FAIL_PRINTED(local);
        }
        double temp = 0;
        if (adiabatic) tracer_to_tcf(ts, i, ib, temp, cv, fv);
        // The new positions come from the intrusion stream keyed by the
        // step, the column and the intruding tracer itself, so they are the
        // same whichever process holds it.
        const std::int64_t who = tracer_record_key(r);
        auto draw = [&](double a, double b, int n, int c) {
          return keyed_randrange(a, b, noise_stream::intrusion,
                                 {draw_step, g.ib0 + ib, g.iy0 + iy, g.ix0 + ix, who, n, c});
        };
        // A mass of 2.5 ideal masses gives 3 pieces, one of 0.4 gives 1. The bound is tested
        // before the cast, since a double beyond the range of int has no defined conversion.
        const double kd = std::ceil(m / ideal);
        ORV_CHECK(kd < 1e9, "intruding tracer mass out of range");
        const int k = std::max(static_cast<int>(kd), 1);
        if (k == 1) {
          const double z = draw(lo, hi, 0, 2);
          r[2] = z;
          // Keeps the ratio of temperature to ftref_z: 1760 with 1600 at the old height and 1500
          // at the new one becomes 1650.
          if (adiabatic) r[tr.temppos - 1] = temp * ftref_z(z, cv, fv) / ftref_z(z_old, cv, fv);
          continue;
        }
        std::copy(r, r + tr.ntracervar, rec.begin());
        double remaining = m;
        for (int n = 0; n < k; ++n) {
          // Full pieces come first and the last takes the rest: 2.5 ideal masses split into 1, 1
          // and 0.5.
          const double mass = std::isnan(remaining) ? ideal : std::min(remaining, ideal);
          rec[tr.masspos - 1] = mass;
          rec[0] = (draw(0, 1, n, 0) + g.ix0 + ix) * grid.dx;
          rec[1] = (draw(0, 1, n, 1) + g.iy0 + iy) * grid.dy;
          rec[2] = draw(lo, hi, n, 2);
          if (adiabatic) rec[tr.temppos - 1] = temp * ftref_z(rec[2], cv, fv) / ftref_z(z_old, cv, fv);
          append_tracer_record(ts, rec.data(), ib);
          remaining -= mass;
        }
        stats[1] += k;
        // The pieces carry the whole mass, so the original has to go or it would count twice.
        ts.tra(tr.typepos, i, ib) = deleted_tracer;
        continue;
      }
      if (!(z_old > lo)) continue;
      const int iz_intr = level_of(lo, nz), iz_tra = level_of(z_old, nz);
      double d = 0;
      // Within the level that holds the layer's base, a tracer rises by the full layer thickness
      // and uz is not read.
      if (iz_tra == iz_intr) {
        d = hi - lo;
      } else if (iz_tra < iz_intr) {
        ORV_FAIL(local, free_text("ERROR in intrude_tracers: iz_tra<iz_intr", iz_tra, z_old, iz_intr, lo));
      } else {
        // The faces read are those of a level 0..nz-1: a point above the top
        // wall takes the top level's faces (linear extrapolation) instead of
        // reading beyond the face field.
        const int kt = std::min(iz_tra, nz - 1);
        const double fz = (z_old - grid.zl(0, kt)) / thickness(kt);
        // Midpoint rule, without a time step because uz is already a displacement: half the value
        // at z_old leads to zh, and the value there is the full move. With face values 100 and 80
        // and fz = 0.25 the first reading is 95, so zh lies 47.5 higher.
        const double zh = z_old + 0.5 * ((1 - fz) * uz(ix, iy, kt, ib) + fz * uz(ix, iy, kt + 1, ib));
        const int kh = std::min(level_of(zh, nz), nz - 1);
        const double gz = (zh - grid.zl(0, kh)) / thickness(kh);
        d = (1 - gz) * uz(ix, iy, kh, ib) + gz * uz(ix, iy, kh + 1, ib);
      }
      double z = z_old + d;
      if (z > depth) {
        // An overshoot of less than 0.01% of the depth is put back on the surface; a larger one
        // keeps its height and is reported.
        if (z < 1.0001 * depth)
          z = depth;
        else
          console::line(console::each_always, "WARNING from intrude_tracer: tracer above surface", z, i);
      }
      r[2] = z;
      if (adiabatic) {
        double temp = 0;
        tracer_to_tcf(ts, i, ib, temp, cv, fv);
        const double alpha = eff_expan_energy_z(z_old, temp, cv, fv);
        const double cp = eff_cp_energy_z(z_old, temp, cv, fv);
        // One explicit step in height, with alpha and cp taken at z_old; a positive d cools the
        // tracer.
        r[tr.temppos - 1] = temp - d * (refstat.di0 * refstat.grav0 * alpha * temp) / cp;
      }
    }
  }
  consolidate_tracers(ts);
  deliver_vertical_strays(ts);
  gisum(stats, 2, g);
  console::form("(a,i6,a,i6,a,i6,a)", "   Intruded ", stats[0], " tracers, creating", stats[1], " new tracers");
}

}  // namespace orv
