// Parameter group plot: the slice images drawn at each frame.
#include "params/param_table.hpp"
#include "state/plotpars.hpp"

namespace orv::params {
namespace {

// The pixel budget of an image: at least a 2x2 image, at most far beyond
// any useful image and well below what would exhaust the memory.
bool enough_pixels(double v) { return v >= 4; }
// Upper half of the npix limit, kept apart from the lower half so that each can carry its own
// message in group_plot. The bound itself is allowed: 100000000 pixels, a square of 10000 by
// 10000, passes and 100000001 fails. A double holds both numbers exactly, so nothing is rounded at
// the edge. The argument is a double although npix has a whole-number default, which gives both
// tests the same signature. NaN fails both, because each states the condition to accept; a negated
// form such as !(v > 100000000) would let NaN through.
bool not_too_many_pixels(double v) { return v <= 100000000; }

}  // namespace

// Binds the keys of group plot to the fields of the shared record plotpars. An entry gives the
// key's name, the field it belongs to, the default and four texts: meaning, unit in a dimensional
// run, unit in a non-dimensional run, and what the key depends on. Nothing is drawn here and no
// dependence is tested: hz_plot names basalt_harzburgite as text, and this function never looks at
// that switch. Name and field are separate arguments, so "bs_plot" paired with r.hz_plot would
// still compile, as both are switches; check the pair after copying an entry.
ParamGroup group_plot() {
  // r has to be a reference. Plain auto would make a local copy of the record, and the entries
  // below would be tied to fields that vanish when the function returns, leaving plotpars itself
  // untouched. The entries reach the record through r, so the request for write access stands in
  // this one place. Because the local name differs from the record's, plotpars needs no orv:: in
  // front; the other groups give the local the record's own name and must qualify the right-hand
  // side. Renaming r to plotpars would call for the same.
  auto& r = writable(plotpars);
  // The two nested ranged calls hang both pixel limits on the one key npix, each with its own
  // message; the default of 200000 lies between them and makes a 2:1 picture about 632 by 316
  // pixels. The number before a text default fits the longest word the key accepts: 3 for 'png', 5
  // for 'black', 8 for 'moreland'. A longer new word needs a larger number. A new image also needs
  // a suffix that no other image uses, since stem, suffix and frame number make up the file name
  // and two images of one frame would otherwise share it.
  return {
      "plot",
      "The images drawn at each frame: slices through one field each, written as `plot_file_stem` + a field suffix "
      "(\"_T\", \"_eta\", ...) + the frame number + \".png\" or \".ppm\". A 2-D run draws its one plane, a 3-D run a "
      "vertical x-z section, a horizontal section at height `z_xyslice` and a vertical y-z section in one picture. "
      "With all defaults no image is drawn: every field switch is off. An image whose field the run does not have (a "
      "melt image without `melting`, a basalt image without `basalt_harzburgite`, ...) is silently left out; a "
      "Yin-Yang run draws no images. Palette 1 of `palettes` colours temperature, melt fraction and phase; palette 2 "
      "the temperature change, the composite composition and the material fields (basalt, harzburgite, crust, "
      "continents, air, vacuum, primordial material, grain size); palette 3 all others (oxides, trace elements, "
      "pressure, viscosity, ..., the tracer image).",
      {key("plot_file_stem", r.plot_file_stem, 100, "image", {"Stem of every image file name", "none", "none", ""}),
       ranged(ranged(key("npix", r.npix, 200000,
                         {"Pixel budget of one picture; the picture's shape follows the domain's", "none", "none", ""}),
                     enough_pixels, ": an image needs at least 4 pixels"),
              not_too_many_pixels, ": an image may have at most 100000000 pixels"),
       key("dots", r.dots, true, {"Images without velocity arrows mark the grid points with dots", "none", "none", ""}),
       key("auto_t_scale", r.auto_t_scale, true,
           {"Temperature images span the field's own range (true) or the wall temperatures top to bottom (false)",
            "none", "none", "t_plot"}),
       key("z_xyslice", r.z_xyslice, 0.5,
           {"Height above the bottom of the horizontal section of 3-D images", "fraction of the domain depth",
            "fraction of the domain depth", "a 3-D run"}),
       key("t_superadiabatic", r.t_superadiabatic, false,
           {"Temperature images show the temperature without the adiabat", "none", "none", "t_plot, compressible"}),
       key("t_plot", r.t_plot, false, {"Temperature image (\"_T\")", "none", "none", ""}),
       key("v_plot", r.v_plot, false, {"Draw velocity arrows on the images", "none", "none", ""}),
       key("p_plot", r.p_plot, false, {"Pressure image (\"_p\")", "none", "none", ""}),
       key("eta_plot", r.eta_plot, false, {"Viscosity image, log10 (\"_eta\")", "none", "none", ""}),
       key("rho_plot", r.rho_plot, false, {"Density image (\"_rho\")", "none", "none", ""}),
       key("c_plot", r.c_plot, false,
           {"Composition image, all composition fields in one (\"_c\")", "none", "none", "composition or tracers"}),
       key("f_plot", r.f_plot, false,
           {"Melt-fraction image (\"_f\"), with the basalt share of the melt (\"_fc\") when harzburgite melts too",
            "none", "none", "melting"}),
       key("pd_plot", r.pd_plot, false,
           {"Image of the pressure minus its horizontal mean (\"_pd\")", "none", "none", "total_pressure"}),
       key("dt_plot", r.dt_plot, false,
           {"Image of the temperature change since the previous image (\"_dT\")", "none", "none", "t_plot"}),
       key("vm_plot", r.vm_plot, false, {"Melt-velocity image (\"_vm\")", "none", "none", "melting, melt_segregation"}),
       key("stress_plot", r.stress_plot, false, {"Stress-invariant image, log10 (\"_str\")", "none", "none", ""}),
       key("edot_plot", r.edot_plot, false, {"Strain-rate-invariant image, log10 (\"_ed\")", "none", "none", ""}),
       key("g_plot", r.g_plot, false,
           {"Read and echoed; not used by the model (no image depends on it)", "none", "none", ""}),
       key("tra_plot", r.tra_plot, false,
           {"Tracer image: the tracers as dots over the temperature (\"_tra\")", "none", "none", "tracers"}),
       key("vd_plot", r.vd_plot, false, {"Image of stress times strain rate, log10 (\"_vd\")", "none", "none", ""}),
       key("air_plot", r.air_plot, false, {"Air image (\"_air\")", "none", "none", "air_layer (on tracers)"}),
       key("oxides_plot", r.oxides_plot, false,
           {"Oxide images (\"_SiO2\", \"_MgO\", \"_FeO\", \"_XO\", the iron share \"_FeR\"), and with `f_plot` those "
            "of the melt (\"_fSiO\", \"_fMgO\", \"_fFeO\", \"_fXO\", \"_fFeR\")",
            "none", "none", "oxides_compositions"}),
       key("hpe_plot", r.hpe_plot, false,
           {"Heat-producing-element image (\"_hpe\")", "none", "none", "traceelement_hpe"}),
       key("water_plot", r.water_plot, false, {"Water image (\"_wtr\")", "none", "none", "traceelement_water"}),
       key("carbon_plot", r.carbon_plot, false, {"Carbon image (\"_crb\")", "none", "none", "traceelement_carbon"}),
       key("nitrogen_plot", r.nitrogen_plot, false,
           {"Nitrogen image (\"_ntg\")", "none", "none", "traceelement_nitrogen"}),
       key("k_ar_plot", r.k_ar_plot, false,
           {"Potassium and argon images (\"_40K\", \"_40Ar\", \"_36Ar\")", "none", "none", "traceelement_k_ar"}),
       key("sm_nd_plot", r.sm_nd_plot, false,
           {"Samarium and neodymium images (\"_47Sm\", \"_44Nd\", \"_43Nd\")", "none", "none", "traceelement_sm_nd"}),
       key("u_th_pb_he_plot", r.u_th_pb_he_plot, false,
           {"Uranium, thorium, lead and helium images (\"_238U\", \"_235U\", \"_32Th\", \"_08Pb\", \"_07Pb\", "
            "\"_06Pb\", \"_04Pb\", \"_4He\", \"_3He\")",
            "none", "none", "traceelement_u_th_pb_he"}),
       key("vacuum_plot", r.vacuum_plot, false,
           {"Image of the empty cells above a free surface (\"_vac\")", "none", "none",
            "air_layer, free_surface_duretz"}),
       key("primordial_plot", r.primordial_plot, false,
           {"Primordial-material image (\"_prm\")", "none", "none", "primordial_layer"}),
       key("rhs_plot", r.rhs_plot, false,
           {"Image of the right-hand side of the Stokes equations: its continuity part, with arrows of its momentum "
            "(buoyancy) part (\"_rhs\")",
            "none", "none", ""}),
       key("bs_plot", r.bs_plot, false, {"Basalt image (\"_bs\")", "none", "none", "basalt_harzburgite"}),
       key("hz_plot", r.hz_plot, false, {"Harzburgite image (\"_hz\")", "none", "none", "basalt_harzburgite"}),
       key("cc_plot", r.cc_plot, false, {"Continental-crust image (\"_cc\")", "none", "none", "continental_crust"}),
       key("tcond_plot", r.tcond_plot, false,
           {"Thermal-conductivity images (\"_kz\", \"_kx\", \"_ky\", those of the run's directions)", "none", "none",
            ""}),
       key("cp_plot", r.cp_plot, false, {"Heat-capacity image (\"_Cp\")", "none", "none", ""}),
       key("expan_plot", r.expan_plot, false, {"Thermal-expansivity image (\"_ex\")", "none", "none", ""}),
       key("grainsize_plot", r.grainsize_plot, false,
           {"Grain-size image (\"_grs\")", "none", "none", "track_grainsize"}),
       key("age_plot", r.age_plot, false,
           {"Image of the time since the tracers last melted (\"_age\")", "none", "none", "melting, tracers_timemelt"}),
       key("nmelt_plot", r.nmelt_plot, false,
           {"Image of how often the tracers melted (\"_nm\")", "none", "none", "melting, tracers_timemelt"}),
       key("strain_plot", r.strain_plot, false, {"Read and echoed; not used by the model", "none", "none", ""}),
       key("ph_plot", r.ph_plot, false, {"Phase-index image (\"_ph\")", "none", "none", "phase_changes"}),
       key("lyap_plot", r.lyap_plot, false,
           {"Image of the Lyapunov exponents of the flow (\"_ly\")", "none", "none", ""}),
       key("residue_plot", r.residue_plot, false,
           {"Image of the continuity residual of the Stokes solution, with arrows of the momentum residuals (\"_rs\")",
            "none", "none", ""}),
       key("trapercell_plot", r.trapercell_plot, false,
           {"Tracers-per-cell image (\"_tpc\")", "none", "none", "tracers"}),
       key("imgtype", r.imgtype, 3, "png",
           {"Image format: 'png' or 'ppm' (another value ends the run at the first image); 'png' becomes 'ppm' with a "
            "warning when the PNG library is absent",
            "none", "none", ""}),
       key("nrc_plot", r.nrc_plot, false, {"Continent-number image (\"_nrc\")", "none", "none", "cont_tracers"}),
       key("palettes", r.palettes, {std::string("jet")}, 8,
           {"The three colour palettes (1 to 3): 'gray', 'grey', 'jet', 'moreland', 'plasma', 'puor' or 'viridis'; "
            "another name ends the run when the images of the first frame are made",
            "none", "none", ""}),
       key("background_colour", r.background_colour, 5, "black",
           {"Background of the images: 'black' or 'white' (any other word gives dark grey)", "none", "none", ""})}};
}

}  // namespace orv::params
