#include "conditions/sidesbcs.hpp"

#include "conditions/scalar_bcs.hpp"
#include "conditions/temperature_bcs.hpp"
#include "conditions/velocity_bcs.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/halo_exchange.hpp"

namespace orv {

namespace {

// The field at `a` with the caller's sizes, for the halo exchange, which
// checks the bounds against the level: sizes that are not g's end the run.
FView<double, 5> level_field(double* a, int nx, int ny, int nz, int nb, int xyghost, int nc) {
  return FView<double, 5>(a, {Range{-1, nx + xyghost}, Range{-1, ny + xyghost}, Range{-1, nz}, Range{1, nb},
                              Range{1, nc}});
}

FView<double, 4> level_scalar(double* a, int nx, int ny, int nz, int nb) {
  return FView<double, 4>(a, {Range{-1, nx}, Range{-1, ny}, Range{-1, nz}, Range{1, nb}});
}

}  // namespace

void v_sidesbcs(double* u, const geominfo& g, int nx, int ny, int nz, int nb, int which) {
  exchange_sides(level_field(u, nx, ny, nz, nb, 1, 4), g, 1, which);
  enforce_vbcs(u, g, nx, ny, nz, nb);
}

void vp_sidesbcs(double* u, const geominfo& g, int nx, int ny, int nz, int nb) {
  exchange_sides(level_field(u, nx, ny, nz, nb, 1, 4), g, 1, 5);
  enforce_vbcs(u, g, nx, ny, nz, nb);
  enforce_pbcs(u, g, nx, ny, nz, nb, 4);
}

void p_sidesbcs(double* p, const geominfo& g, int nx, int ny, int nz, int nb, int nc) {
  exchange_sides(level_field(p, nx, ny, nz, nb, 1, nc), g, 1, nc);
  enforce_pbcs(p, g, nx, ny, nz, nb, nc);
}

void t_sidesbcs(double* t, const geominfo& g, int nx, int ny, int nz, int nb) {
  exchange_sides_scalar(level_scalar(t, nx, ny, nz, nb), g);
  enforce_tbcs(t, g, nx, ny, nz, nb);
}

void scalar_sidesbcs(double* a, const geominfo& g, int nx, int ny, int nz, int nb, double outside_val) {
  exchange_sides_scalar(level_scalar(a, nx, ny, nz, nb), g);
  enforce_abcs(a, g, nx, ny, nz, nb, outside_val);
}

void w_sidesbcs(double* w, const geominfo& g, int nx, int ny, int nz, int nb) {
  exchange_sides_scalar(level_scalar(w, nx, ny, nz, nb), g);
  enforce_wbcs(w, g, nx, ny, nz, nb);
}

void g_sidesbcs(double* f, const geominfo& gg, int nx, int ny, int nz, int nb) {
  exchange_sides_scalar(level_scalar(f, nx, ny, nz, nb), gg);
  enforce_gbcs(f, gg, nx, ny, nz, nb);
}

}  // namespace orv
