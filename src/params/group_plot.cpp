// Parameter group plot: the slice images drawn at each frame.
#include "params/param_table.hpp"
#include "state/plotpars.hpp"

namespace orv::params {
namespace {

// The pixel budget of an image: at least a 2x2 image, at most far beyond
// any useful image and well below what would exhaust the memory.
bool enough_pixels(double v) { return v >= 4; }
bool not_too_many_pixels(double v) { return v <= 100000000; }

}  // namespace

ParamGroup group_plot() {
  auto& r = writable(plotpars);
  return {"plot",
          {key("plot_file_stem", r.plot_file_stem, 100, "image"),
           ranged(ranged(key("npix", r.npix, 200000), enough_pixels, ": an image needs at least 4 pixels"),
                  not_too_many_pixels, ": an image may have at most 100000000 pixels"),
           key("dots", r.dots, true),
           key("auto_t_scale", r.auto_t_scale, true),
           key("z_xyslice", r.z_xyslice, 0.5),
           key("t_superadiabatic", r.t_superadiabatic, false),
           key("t_plot", r.t_plot, false),
           key("v_plot", r.v_plot, false),
           key("p_plot", r.p_plot, false),
           key("eta_plot", r.eta_plot, false),
           key("rho_plot", r.rho_plot, false),
           key("c_plot", r.c_plot, false),
           key("f_plot", r.f_plot, false),
           key("pd_plot", r.pd_plot, false),
           key("dt_plot", r.dt_plot, false),
           key("vm_plot", r.vm_plot, false),
           key("stress_plot", r.stress_plot, false),
           key("edot_plot", r.edot_plot, false),
           key("g_plot", r.g_plot, false),
           key("tra_plot", r.tra_plot, false),
           key("vd_plot", r.vd_plot, false),
           key("air_plot", r.air_plot, false),
           key("oxides_plot", r.oxides_plot, false),
           key("hpe_plot", r.hpe_plot, false),
           key("water_plot", r.water_plot, false),
           key("carbon_plot", r.carbon_plot, false),
           key("nitrogen_plot", r.nitrogen_plot, false),
           key("k_ar_plot", r.k_ar_plot, false),
           key("sm_nd_plot", r.sm_nd_plot, false),
           key("u_th_pb_he_plot", r.u_th_pb_he_plot, false),
           key("vacuum_plot", r.vacuum_plot, false),
           key("primordial_plot", r.primordial_plot, false),
           key("rhs_plot", r.rhs_plot, false),
           key("bs_plot", r.bs_plot, false),
           key("hz_plot", r.hz_plot, false),
           key("cc_plot", r.cc_plot, false),
           key("tcond_plot", r.tcond_plot, false),
           key("cp_plot", r.cp_plot, false),
           key("expan_plot", r.expan_plot, false),
           key("grainsize_plot", r.grainsize_plot, false),
           key("age_plot", r.age_plot, false),
           key("nmelt_plot", r.nmelt_plot, false),
           key("strain_plot", r.strain_plot, false),
           key("ph_plot", r.ph_plot, false),
           key("lyap_plot", r.lyap_plot, false),
           key("residue_plot", r.residue_plot, false),
           key("trapercell_plot", r.trapercell_plot, false),
           key("imgtype", r.imgtype, 3, "png"),
           key("nrc_plot", r.nrc_plot, false),
           key("palettes", r.palettes, {std::string("jet")}, 8),
           key("background_colour", r.background_colour, 5, "black")}};
}

}  // namespace orv::params
