// What the keys of group plot mean, for the parameter reference.
#include "params/key_docs.hpp"

namespace orv::params {

// Returns the reference text for image output, where the group text holds the rules shared by the
// images and the entries give what differs. A file name is put together from parts: stem "run",
// suffix "_T", the frame number, then ".png". The suffixes quoted in the entries must therefore
// match those the drawing code writes. The last field names what an image needs, and a missing
// field drops the image silently, whereas a wrong imgtype or palette name ends the run, and only
// once images are made. z_xyslice has the same unit in both kinds of run: 0.25 is a quarter of the
// depth above the bottom.
GroupDoc key_docs_plot() {
  return {
      "The images drawn at each frame: slices through one field each, written as `plot_file_stem` + a field "
      "suffix (\"_T\", \"_eta\", ...) + the frame number + \".png\" or \".ppm\". A 2-D run draws its one plane, "
      "a 3-D run a vertical x-z section, a horizontal section at height `z_xyslice` and a vertical y-z section "
      "in one picture. With all defaults no image is drawn: every field switch is off. An image whose field "
      "the run does not have (a melt image without `melting`, a basalt image without `basalt_harzburgite`, ...) "
      "is silently left out; a Yin-Yang run draws no images. Palette 1 of `palettes` colours temperature, melt "
      "fraction and phase; palette 2 the temperature change, the composite composition and the material fields "
      "(basalt, harzburgite, crust, continents, air, vacuum, primordial material, grain size); palette 3 all "
      "others (oxides, trace elements, pressure, viscosity, ..., the tracer image).",
      {
          {"plot_file_stem", "Stem of every image file name", "none", "none", ""},
          {"npix", "Pixel budget of one picture; the picture's shape follows the domain's", "none", "none", ""},
          {"dots", "Images without velocity arrows mark the grid points with dots", "none", "none", ""},
          {"auto_t_scale",
           "Temperature images span the field's own range (true) or the wall temperatures top to bottom (false)",
           "none", "none", "t_plot"},
          {"z_xyslice", "Height above the bottom of the horizontal section of 3-D images",
           "fraction of the domain depth", "fraction of the domain depth", "a 3-D run"},
          {"t_superadiabatic", "Temperature images show the temperature without the adiabat", "none", "none",
           "t_plot, compressible"},
          {"t_plot", "Temperature image (\"_T\")", "none", "none", ""},
          {"v_plot", "Draw velocity arrows on the images", "none", "none", ""},
          {"p_plot", "Pressure image (\"_p\")", "none", "none", ""},
          {"eta_plot", "Viscosity image, log10 (\"_eta\")", "none", "none", ""},
          {"rho_plot", "Density image (\"_rho\")", "none", "none", ""},
          {"c_plot", "Composition image, all composition fields in one (\"_c\")", "none", "none",
           "composition or tracers"},
          {"f_plot",
           "Melt-fraction image (\"_f\"), with the basalt share of the melt (\"_fc\") when harzburgite melts too",
           "none", "none", "melting"},
          {"pd_plot", "Image of the pressure minus its horizontal mean (\"_pd\")", "none", "none", "total_pressure"},
          {"dt_plot", "Image of the temperature change since the previous image (\"_dT\")", "none", "none", "t_plot"},
          {"vm_plot", "Melt-velocity image (\"_vm\")", "none", "none", "melting, melt_segregation"},
          {"stress_plot", "Stress-invariant image, log10 (\"_str\")", "none", "none", ""},
          {"edot_plot", "Strain-rate-invariant image, log10 (\"_ed\")", "none", "none", ""},
          {"g_plot", "Read and echoed; not used by the model (no image depends on it)", "none", "none", ""},
          {"tra_plot", "Tracer image: the tracers as dots over the temperature (\"_tra\")", "none", "none", "tracers"},
          {"vd_plot", "Image of stress times strain rate, log10 (\"_vd\")", "none", "none", ""},
          {"air_plot", "Air image (\"_air\")", "none", "none", "air_layer (on tracers)"},
          {"oxides_plot",
           "Oxide images (\"_SiO2\", \"_MgO\", \"_FeO\", \"_XO\", the iron share \"_FeR\"), and with `f_plot` those "
           "of the melt (\"_fSiO\", \"_fMgO\", \"_fFeO\", \"_fXO\", \"_fFeR\")",
           "none", "none", "oxides_compositions"},
          {"hpe_plot", "Heat-producing-element image (\"_hpe\")", "none", "none", "traceelement_hpe"},
          {"water_plot", "Water image (\"_wtr\")", "none", "none", "traceelement_water"},
          {"carbon_plot", "Carbon image (\"_crb\")", "none", "none", "traceelement_carbon"},
          {"nitrogen_plot", "Nitrogen image (\"_ntg\")", "none", "none", "traceelement_nitrogen"},
          {"k_ar_plot", "Potassium and argon images (\"_40K\", \"_40Ar\", \"_36Ar\")", "none", "none",
           "traceelement_k_ar"},
          {"sm_nd_plot", "Samarium and neodymium images (\"_47Sm\", \"_44Nd\", \"_43Nd\")", "none", "none",
           "traceelement_sm_nd"},
          {"u_th_pb_he_plot",
           "Uranium, thorium, lead and helium images (\"_238U\", \"_235U\", \"_32Th\", \"_08Pb\", \"_07Pb\", "
           "\"_06Pb\", \"_04Pb\", \"_4He\", \"_3He\")",
           "none", "none", "traceelement_u_th_pb_he"},
          {"vacuum_plot", "Image of the empty cells above a free surface (\"_vac\")", "none", "none",
           "air_layer, free_surface_duretz"},
          {"primordial_plot", "Primordial-material image (\"_prm\")", "none", "none", "primordial_layer"},
          {"rhs_plot",
           "Image of the right-hand side of the Stokes equations: its continuity part, with arrows of its "
           "momentum (buoyancy) part (\"_rhs\")",
           "none", "none", ""},
          {"bs_plot", "Basalt image (\"_bs\")", "none", "none", "basalt_harzburgite"},
          {"hz_plot", "Harzburgite image (\"_hz\")", "none", "none", "basalt_harzburgite"},
          {"cc_plot", "Continental-crust image (\"_cc\")", "none", "none", "continental_crust"},
          {"tcond_plot", "Thermal-conductivity images (\"_kz\", \"_kx\", \"_ky\", those of the run's directions)",
           "none", "none", ""},
          {"cp_plot", "Heat-capacity image (\"_Cp\")", "none", "none", ""},
          {"expan_plot", "Thermal-expansivity image (\"_ex\")", "none", "none", ""},
          {"grainsize_plot", "Grain-size image (\"_grs\")", "none", "none", "track_grainsize"},
          {"age_plot", "Image of the time since the tracers last melted (\"_age\")", "none", "none",
           "melting, tracers_timemelt"},
          {"nmelt_plot", "Image of how often the tracers melted (\"_nm\")", "none", "none",
           "melting, tracers_timemelt"},
          {"strain_plot", "Read and echoed; not used by the model", "none", "none", ""},
          {"ph_plot", "Phase-index image (\"_ph\")", "none", "none", "phase_changes"},
          {"lyap_plot", "Image of the Lyapunov exponents of the flow (\"_ly\")", "none", "none", ""},
          {"residue_plot",
           "Image of the continuity residual of the Stokes solution, with arrows of the momentum residuals "
           "(\"_rs\")",
           "none", "none", ""},
          {"trapercell_plot", "Tracers-per-cell image (\"_tpc\")", "none", "none", "tracers"},
          {"imgtype",
           "Image format: 'png' or 'ppm' (another value ends the run at the first image); 'png' becomes 'ppm' "
           "with a warning when the PNG library is absent",
           "none", "none", ""},
          {"nrc_plot", "Continent-number image (\"_nrc\")", "none", "none", "cont_tracers"},
          {"palettes",
           "The three colour palettes (1 to 3): 'gray', 'grey', 'jet', 'moreland', 'plasma', 'puor' or 'viridis'; "
           "another name ends the run when the images of the first frame are made",
           "none", "none", ""},
          {"background_colour", "Background of the images: 'black' or 'white' (any other word gives dark grey)", "none",
           "none", ""},
      }};
}

}  // namespace orv::params
