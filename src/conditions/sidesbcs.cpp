#include "conditions/sidesbcs.hpp"

#include "conditions/scalar_bcs.hpp"
#include "conditions/temperature_bcs.hpp"
#include "conditions/velocity_bcs.hpp"
#include "parallel/halo_exchange.hpp"
#include "state/control.hpp"

namespace orv {

// The halo exchange and the wall rules check the bounds against the level g:
// a field of other bounds ends the run naming the routine that saw it.

void v_sidesbcs(FView<double, 5> u, const geominfo& g, const WallValues& w, int which, Walls walls) {
  exchange_sides(u, g, 1, which);
  const bool own = walls == Walls::exchanged && !control.yinyang && !control.cont_rafts;
  enforce_vbcs(u, g, w, own ? which : 0);
}

void vp_sidesbcs(FView<double, 5> u, const geominfo& g, const WallValues& w) {
  exchange_sides(u, g, 1, 5);
  enforce_vbcs(u, g, w);
  enforce_pbcs(u, g, 4);
}

void p_sidesbcs(FView<double, 5> p, const geominfo& g, int nc) {
  exchange_sides(p, g, 1, nc);
  enforce_pbcs(p, g, nc);
}

void t_sidesbcs(FView<double, 4> t, const geominfo& g, const WallValues& w) {
  exchange_sides_scalar(t, g);
  enforce_tbcs(t, g, w);
}

void scalar_sidesbcs(FView<double, 4> a, const geominfo& g, double outside_val) {
  exchange_sides_scalar(a, g);
  enforce_abcs(a, g, outside_val);
}

void w_sidesbcs(FView<double, 4> w, const geominfo& g) {
  exchange_sides_scalar(w, g);
  enforce_wbcs(w, g);
}

void g_sidesbcs(FView<double, 4> f, const geominfo& gg) {
  exchange_sides_scalar(f, gg);
  enforce_gbcs(f, gg);
}

}  // namespace orv
