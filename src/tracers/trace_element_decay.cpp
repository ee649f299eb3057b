/*
 * Updates each local tracer record in place, one at a time and without exchange, and hands the
 * store to the grain-size step only after the last record is done.
 */
#include "tracers/trace_element_decay.hpp"

#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/tracerstuff.hpp"
#include "tracers/grain_size_evolution.hpp"

namespace orv {

void timestep_traceelements_grainsize(TracerStore& ts, double dt, FView<double, 5> u, FView<const double, 5> eta,
                                      FView<double, 4> stressgs, FView<double, 4> vdissgs, const WallValues& w) {
  if (!control.tracers) return;
  const tracerstuff_t& t = tracerstuff;
  for (int ib = 1; ib <= grid.gl.nbpn; ++ib)
    for (int i = 1; i <= ts.ntrl(ib); ++i) {
      double* r = ts.record(i, ib);
      // Slot positions count from 1, and the returned reference writes straight into the store.
      auto slot = [r](int pos) -> double& { return r[pos - 1]; };
      if (t.traceelement_k_ar) {
        // Linear in dt, so lambda * dt has to stay well below 1: at 0.1 a parent of 10 loses 1,
        // above 1 it would turn negative.
        const double k40decayed = t.k40lambda * slot(t.k40pos) * dt;
        slot(t.k40pos) -= k40decayed;
        // Only this share of the decayed 40K becomes 40Ar; the rest enters no slot.
        slot(t.ar40pos) += 0.1048 * k40decayed;
      }
      if (t.traceelement_sm_nd) {
        const double sm147decayed = slot(t.sm147pos) * t.sm147lambda * dt;
        slot(t.sm147pos) -= sm147decayed;
        slot(t.nd143pos) += sm147decayed;
      }
      if (t.traceelement_u_th_pb_he) {
        const double u238decayed = slot(t.u238pos) * t.u238lambda * dt;
        const double u235decayed = slot(t.u235pos) * t.u235lambda * dt;
        const double th232decayed = slot(t.th232pos) * t.th232lambda * dt;
        slot(t.u238pos) -= u238decayed;
        slot(t.u235pos) -= u235decayed;
        slot(t.th232pos) -= th232decayed;
        slot(t.pb206pos) += u238decayed;
        slot(t.pb207pos) += u235decayed;
        slot(t.pb208pos) += th232decayed;
        // Each chain down to lead releases 8, 7 or 6 alpha particles, so the slots count atoms,
        // not mass.
        slot(t.he4pos) += 8 * u238decayed + 7 * u235decayed + 6 * th232decayed;
      }
      // Depth domain_depth - z at most ingas_depth; the start-up check makes
      // sure the water slot exists.
      if (t.ingas_water && t.h2opos > 0 && grid.domain_depth - r[2] <= t.ingas_depth) slot(t.h2opos) = 1.0;
    }
  if (t.track_grainsize) gsevolution(ts, dt, u, eta, stressgs, vdissgs, grid.gl, w);
}

}  // namespace orv
