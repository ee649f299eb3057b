// Parameter group continents: rigid rafts or tracer continents, belts and
// sutures, and the temperature-continent correlation analysis.
#include "params/param_table.hpp"
#include "state/contstuff.hpp"

namespace orv::params {

ParamGroup group_continents() {
  auto& r = writable(contstuff);
  return {"continents",
          {key("ncont", r.ncont, 1),
           key("cont_radius", r.cont_radius, {0.1}),
           key("cont_startpos", r.cont_startpos, {0.5}),
           key("cont_offsetplot", r.cont_offsetplot, true),
           key("rafts_move", r.rafts_move, false),
           key("cont_collideaction", r.cont_collideaction, 10, "ignore"),
           key("cont_biot", r.cont_biot, 1000000.0),
           key("cont_thickness", r.cont_thickness, 100000.0),
           key("imode_cont", r.imode_cont, 12, "simple"),
           key("tapered_edges", r.tapered_edges, false),
           key("taper_angle", r.taper_angle, 0.0),
           key("cont_crust", r.cont_crust, false),
           key("proterozoic_belts", r.proterozoic_belts, false),
           key("phanerozoic_belts", r.phanerozoic_belts, false),
           key("proterozoic_sutures", r.proterozoic_sutures, false),
           key("phanerozoic_sutures", r.phanerozoic_sutures, false),
           key("distribution_mode", r.distribution_mode, 6, "auto"),
           key("nsuture", r.nsuture, 1),
           key("polygon_name", r.polygon_name, 30, "polygon"),
           key("patchy_conts", r.patchy_conts, false),
           key("cont_surf_frac", r.cont_surf_frac, 0.3),
           key("w_belt_prot", r.w_belt_prot, 0.0),      // starts at zero: no built-in default
           key("w_belt_phan", r.w_belt_phan, 0.0),      // starts at zero: no built-in default
           key("w_suture_prot", r.w_suture_prot, 0.0),  // starts at zero: no built-in default
           key("w_suture_phan", r.w_suture_phan, 0.0),  // starts at zero: no built-in default
           key("random_sutures", r.random_sutures, false),
           key("suture_fraction", r.suture_fraction, {0.5, -1.0}),
           key("threed_sutures", r.threed_sutures, false),
           key("fourier_coeff", r.fourier_coeff, false),
           key("n_harmonics", r.n_harmonics, 10),
           key("z_temp", r.z_temp, {0.121, 0.086}),
           key("z_comp", r.z_comp, {0.0173, 0.0})}};
}

}  // namespace orv::params
