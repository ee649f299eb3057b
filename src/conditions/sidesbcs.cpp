#include "conditions/sidesbcs.hpp"

#include "conditions/scalar_bcs.hpp"
#include "conditions/temperature_bcs.hpp"
#include "conditions/velocity_bcs.hpp"
#include "parallel/halo_exchange.hpp"

namespace orv {

void v_sidesbcs(double* u, const geominfo& g, int nx, int ny, int nz, int nb, int which) {
  exchange_sides(u, g, nx, ny, 1, nz, nb, 4, which);
  enforce_vbcs(u, g, nx, ny, nz, nb);
}

void vp_sidesbcs(double* u, const geominfo& g, int nx, int ny, int nz, int nb) {
  exchange_sides(u, g, nx, ny, 1, nz, nb, 4, 5);
  enforce_vbcs(u, g, nx, ny, nz, nb);
  enforce_pbcs(u, g, nx, ny, nz, nb, 4);
}

void p_sidesbcs(double* p, const geominfo& g, int nx, int ny, int nz, int nb, int nc) {
  exchange_sides(p, g, nx, ny, 1, nz, nb, nc, nc);
  enforce_pbcs(p, g, nx, ny, nz, nb, nc);
}

void t_sidesbcs(double* t, const geominfo& g, int nx, int ny, int nz, int nb) {
  exchange_sides_scalar(t, g, nx, ny, nz, nb);
  enforce_tbcs(t, g, nx, ny, nz, nb);
}

void scalar_sidesbcs(double* a, const geominfo& g, int nx, int ny, int nz, int nb, double outside_val) {
  exchange_sides_scalar(a, g, nx, ny, nz, nb);
  enforce_abcs(a, g, nx, ny, nz, nb, outside_val);
}

void w_sidesbcs(double* w, const geominfo& g, int nx, int ny, int nz, int nb) {
  exchange_sides_scalar(w, g, nx, ny, nz, nb);
  enforce_wbcs(w, g, nx, ny, nz, nb);
}

void g_sidesbcs(double* f, const geominfo& gg, int nx, int ny, int nz, int nb) {
  exchange_sides_scalar(f, gg, nx, ny, nz, nb);
  enforce_gbcs(f, gg, nx, ny, nz, nb);
}

}  // namespace orv
