// What the keys of group tracersin mean, for the parameter reference.
#include "params/key_docs.hpp"

namespace orv::params {

// Describes the tracer keys: a paragraph on what tracers carry and where they are placed, then a
// row per key with meaning, physical unit, non-dimensional unit and condition. The rows run
// roughly in the order a user decides things: number and start, field building and movement,
// materials carried, their densities and shapes, then merging, partitioning, outgassing and
// starting concentrations. The condition field links them, so a dpartition_, outgas_fraction_ or
// initialconcentration_ row names the traceelement_ switch that must be on for it to matter. The
// text is fixed and returned by value, and it enforces none of the dependencies it states.
GroupDoc key_docs_tracersin() {
  // In the last field a comma joins settings that are all needed and "or" marks alternatives. Some
  // keys change meaning with a mode, so their rows spell out each case: d_metal is a thickness, a
  // diameter or a share of tracers, and its unit fields say so. Worked values help when editing:
  // ntracers_per_cell 20 on 64 by 32 cells replaces ntracers by 40960; r_primordial 0.2 gives a
  // sphere of radius 0.1; w_crust with d_crust -0.1 centres on height 0.1; a partition coefficient
  // of 0.1 leaves the solid a tenth of the melt's concentration. Heating is told in three places,
  // traceelement_hpe, traceelement_k_ar and the initial concentrations, which must agree.
  return {
      "Lagrangian tracers (switch `tracers`): how many and where they start, what they carry, how they move and "
      "merge, and the chemistry of the trace elements. Tracers fill either the whole domain (`tracers_everywhere`, "
      "forced on, with a warning, whenever they carry a material: basalt-harzburgite, oxides, primordial layer, "
      "continental crust, tracer continents, metal, air, grain size, temperature, weak crust or a trace element) "
      "or only a top layer of thickness `d_crust`. Each material becomes a composition field built from the "
      "tracers; its density contrast is a `b_*` key. Depths and thicknesses are in metres in a dimensional run "
      "and in fractions of the mantle depth in a non-dimensional one; several defaults (`ingas_depth`) are "
      "dimensional values. Trace elements need `melting` to move between solid and melt; their concentrations "
      "are in atoms per gram of rock for the isotopes, relative units for water, carbon, nitrogen and the "
      "generic heat-producing element.",
      {
          {"ntracers",
           "Total number of tracers (at least 1, at most 2^28); the lattice modes round it to a whole lattice", "none",
           "none", "tracers, ntracers_per_cell not positive"},
          {"ntracers_per_cell", "When positive, replaces `ntracers` by this number times the total cell count", "none",
           "none", "tracers"},
          {"imode_tra",
           "Start of the tracers: 'even' (a staggered lattice), 'even+ran' (the lattice jittered at random), "
           "'random', 'continents' (the lattice, with the tracer continents of group continents; "
           "'continents+ran' jittered), 'wqn_bm' (one tracer, a benchmark) or 'read' (from `input_file`); another "
           "value ends the run; a continued run reads its tracers",
           "none", "none", "tracers"},
          {"b_basalt",
           "Density contrast of basalt (composition field of basalt; 0 when the phase assemblage gives the "
           "densities)",
           "kg/m^3", "thermal density contrast (`drho_thermal`)", "basalt_harzburgite"},
          {"b_ccrust", "Density contrast of continental crust", "kg/m^3", "thermal density contrast (`drho_thermal`)",
           "continental_crust, or cont_tracers with cont_crust"},
          {"b_metal", "Density contrast of metal", "kg/m^3", "thermal density contrast (`drho_thermal`)", "metal"},
          {"d_crust",
           "Thickness of the initial crust: without `basalt_harzburgite` tracers above it start as basalt "
           "(composition 1) and below as harzburgite (0); also the depth of the tracer layer without "
           "`tracers_everywhere` and of the weak crust",
           "m", "fraction of the mantle depth", "tracers"},
          {"w_crust",
           "With `d_crust` 0 or less (and no `basalt_harzburgite`), width of a smooth change from basalt below "
           "height -`d_crust` to harzburgite above (0: all basalt); in `imode_t` 'slab' the crust thickness of the "
           "slab",
           "m", "fraction of the mantle depth", "tracers"},
          {"ctr_truncate", "Composition values built from a layer of tracers are cut at 1", "none", "none",
           "tracers without tracers_everywhere"},
          {"ctr_lininterp",
           "Composition fields are built from the tracers with linear weights (true) or by the cell a tracer is in "
           "(false)",
           "none", "none", "tracers"},
          {"ttr_lininterp",
           "The temperature field is built from the tracers with linear weights (true) or by cell (false)", "none",
           "none", "tracers_temperature"},
          {"trastrain_diagnostics", "Prints each step the mean and largest stretching of the tracers", "none", "none",
           "tracers_strain"},
          {"tracers_everywhere",
           "Tracers fill the whole domain and carry a type and a mass (true), or only the top layer `d_crust` "
           "(false); forced on when tracers carry a material",
           "none", "none", "tracers"},
          {"tracers_strain", "Tracers carry their finite-strain (deformation) tensor, nine values", "none", "none",
           "tracers"},
          {"tracers_timemelt",
           "Tracers count how often they melted and record when they last did (images `age_plot`, `nmelt_plot`)",
           "none", "none", "tracers, melting, tracers_everywhere"},
          {"tracers_recstartpos", "Tracers record their start position (three more values per tracer)", "none", "none",
           "tracers"},
          {"tracers_advord",
           "Order of the time integration of tracer advection: 1, 2 or 4 (Runge-Kutta); another value ends the run",
           "none", "none", "tracers"},
          {"tracers_interp2ord",
           "Velocities are interpolated to the tracers with second-order (spline) weights (true) or linearly "
           "(false)",
           "none", "none", "tracers"},
          {"tracers_weakcrust",
           "Tracers mark a weak crust: a tracer that comes above depth `d_crust` becomes crust (composition 1), "
           "one that sinks below `weakcrust_maxdepth` becomes mantle (0) again",
           "none", "none", "tracers"},
          {"weakcrust_maxdepth", "Depth below which weak-crust tracers become mantle again", "m",
           "fraction of the mantle depth", "tracers_weakcrust"},
          {"tracers_temperature", "Tracers carry temperature, and the temperature field is built from them", "none",
           "none", "tracers"},
          {"oxides_compositions",
           "Tracers carry the rock as oxide fractions (SiO2, MgO, FeO, other oxides XO); turns "
           "`basalt_harzburgite` on",
           "none", "none", "tracers"},
          {"basalt_harzburgite",
           "Tracers carry a basalt share (basalt and harzburgite composition fields), starting at "
           "`basalt_frac_ref`; melting needs it (or `oxides_compositions`)",
           "none", "none", "tracers"},
          {"continental_crust",
           "Tracers carry continental crust, placed as discs of `cont_radius` and `cont_thickness` around each "
           "`cont_startpos` (group continents); not together with `cont_crust`",
           "none", "none", "tracers, cont_crust off"},
          {"tracers_weakfault",
           "Tracers mark a weak fault dipping at 30 degrees from the middle of the top (size `weak_dx`, `weak_dz` "
           "of group viscosity); with `topv_mode` 'plates:Pannor' it is placed anew each step",
           "none", "none", "tracers"},
          {"traceelement_hpe",
           "Tracers carry a generic heat-producing element (starting at 1) that scales the internal heating; off "
           "when `traceelement_k_ar` and `traceelement_u_th_pb_he` give the heating",
           "none", "none", "tracers"},
          {"traceelement_water", "Tracers carry water (relative concentration)", "none", "none", "tracers"},
          {"traceelement_carbon", "Tracers carry carbon (starting at 1)", "none", "none", "tracers"},
          {"traceelement_nitrogen", "Tracers carry nitrogen (starting at 1)", "none", "none", "tracers"},
          {"traceelement_k_ar",
           "Tracers carry 40K, 40Ar and 36Ar, 40K decaying (10.48 % of it) to 40Ar; with `traceelement_u_th_pb_he` the "
           "internal "
           "heating comes from K, U and Th",
           "none", "none", "tracers"},
          {"traceelement_sm_nd", "Tracers carry 147Sm, 144Nd and 143Nd, 147Sm decaying to 143Nd", "none", "none",
           "tracers"},
          {"traceelement_u_th_pb_he",
           "Tracers carry 238U, 235U, 232Th, 208Pb, 207Pb, 206Pb, 204Pb, 4He and 3He, with the decay of U and Th to "
           "Pb and He",
           "none", "none", "tracers"},
          {"tracers_surfage",
           "Tracers record when they reached the top layer of cells, giving the age of the surface (no built-in "
           "default: false)",
           "none", "none", "tracers, tracers_everywhere"},
          {"track_grainsize", "Tracers carry grain size (group grainsize)", "none", "none", "tracers"},
          {"metal", "Tracers carry metal, placed by `imode_metal`", "none", "none", "tracers"},
          {"ddens_sio2",
           "Density change per unit of SiO2 fraction that differs from what the basalt and harzburgite shares "
           "imply",
           "kg/m^3", "density scale", "oxides_compositions"},
          {"ddens_mgo", "Density change per unit of MgO fraction (as `ddens_sio2`)", "kg/m^3", "density scale",
           "oxides_compositions"},
          {"ddens_feo", "Density change per unit of FeO fraction (as `ddens_sio2`)", "kg/m^3", "density scale",
           "oxides_compositions"},
          {"ddens_xo", "Density change per unit of fraction of the other oxides XO (as `ddens_sio2`)", "kg/m^3",
           "density scale", "oxides_compositions"},
          {"dtmelting_dfeo", "Read and echoed; not used by the model", "none", "none", ""},
          {"primordial_layer", "Tracers carry primordial material, placed by `imode_primordial`", "none", "none",
           "tracers"},
          {"d_primordial",
           "Thickness of the primordial layer at the bottom; in `imode_primordial` 'sphere' the depth of the "
           "sphere's centre below the top",
           "m", "fraction of the mantle depth", "primordial_layer, or imode_t 'prim_sphere'"},
          {"r_primordial",
           "Diameter of the primordial sphere (its radius is half this value); also the width of the temperature "
           "anomaly of `imode_t` 'prim_sphere'",
           "m", "fraction of the mantle depth",
           "primordial_layer with imode_primordial 'sphere', or imode_t 'prim_sphere'"},
          {"b_primordial", "Density contrast of primordial material", "kg/m^3",
           "thermal density contrast (`drho_thermal`)", "primordial_layer"},
          {"imode_primordial", "Shape of the primordial material: 'sphere', any other value a bottom layer", "none",
           "none", "primordial_layer"},
          {"imode_metal",
           "Placement of metal: 'top_layer', 'bottom_layer', 'sphere' (centred in the domain) or 'random'; "
           "another value ends the run in the tracer set-up",
           "none", "none", "metal"},
          {"d_metal",
           "Thickness of the metal layer ('top_layer', 'bottom_layer'), diameter of the sphere ('sphere'), or the "
           "share of tracers that are metal ('random')",
           "m (a share for 'random')", "fraction of the mantle depth (a share for 'random')", "metal"},
          {"d_ccrust", "Thickness of the continental crust of tracer continents", "m", "fraction of the mantle depth",
           "cont_tracers, imode_tra 'continents', cont_crust"},
          {"b_archean", "Density contrast of Archean cratons (the tracer continents)", "kg/m^3",
           "thermal density contrast (`drho_thermal`)", "cont_tracers, imode_tra 'continents'"},
          {"d_archean", "Thickness of Archean cratons", "m", "fraction of the mantle depth",
           "cont_tracers, imode_tra 'continents'"},
          {"b_phanerozoic", "Density contrast of Phanerozoic belts and sutures", "kg/m^3",
           "thermal density contrast (`drho_thermal`)",
           "cont_tracers, imode_tra 'continents', phanerozoic_belts or phanerozoic_sutures"},
          {"b_proterozoic", "Density contrast of Proterozoic belts and sutures", "kg/m^3",
           "thermal density contrast (`drho_thermal`)",
           "cont_tracers, imode_tra 'continents', proterozoic_belts or proterozoic_sutures"},
          {"d_proterozoic", "Thickness of Proterozoic belts and sutures", "m", "fraction of the mantle depth",
           "cont_tracers, imode_tra 'continents', proterozoic_belts or proterozoic_sutures"},
          {"d_phanerozoic", "Thickness of Phanerozoic belts and sutures", "m", "fraction of the mantle depth",
           "cont_tracers, imode_tra 'continents', phanerozoic_belts or phanerozoic_sutures"},
          {"tracers_horizontaladvection", "Tracers move only horizontally", "none", "none", "tracers"},
          {"tracers_noadvection", "Tracers do not move", "none", "none", "tracers"},
          {"tracers_merge_whole_cell",
           "A light tracer may merge with any near tracer of its cell, not only the next five in order", "none", "none",
           "melting"},
          {"tracers_merge_supercells", "Light tracers are merged over groups of cells instead of single cells", "none",
           "none", "melting"},
          {"merge_erupting_tracers",
           "The mass of erupting melt first tops up the light crustal tracers of its column before new tracers "
           "are made",
           "none", "none", "melting, eruption"},
          {"dpartition_feo", "Solid-melt partition coefficient of FeO (1: no partitioning)", "none", "none",
           "melting, oxides_compositions"},
          {"dpartition_hpe",
           "Partition coefficient (concentration in the solid over that in the melt) of the heat-producing "
           "element",
           "none", "none", "melting, traceelement_hpe"},
          {"dpartition_water", "Partition coefficient of water", "none", "none", "melting, traceelement_water"},
          {"dpartition_carbon", "Partition coefficient of carbon", "none", "none", "melting, traceelement_carbon"},
          {"dpartition_nitrogen", "Partition coefficient of nitrogen", "none", "none",
           "melting, traceelement_nitrogen"},
          {"dpartition_k", "Partition coefficient of potassium (40K)", "none", "none", "melting, traceelement_k_ar"},
          {"dpartition_ar", "Partition coefficient of argon (40Ar, 36Ar)", "none", "none",
           "melting, traceelement_k_ar"},
          {"dpartition_sm", "Partition coefficient of samarium (147Sm)", "none", "none", "melting, traceelement_sm_nd"},
          {"dpartition_nd", "Partition coefficient of neodymium (144Nd, 143Nd)", "none", "none",
           "melting, traceelement_sm_nd"},
          {"dpartition_u", "Partition coefficient of uranium (238U, 235U)", "none", "none",
           "melting, traceelement_u_th_pb_he"},
          {"dpartition_th", "Partition coefficient of thorium (232Th)", "none", "none",
           "melting, traceelement_u_th_pb_he"},
          {"dpartition_pb", "Partition coefficient of lead (208Pb, 207Pb, 206Pb, 204Pb)", "none", "none",
           "melting, traceelement_u_th_pb_he"},
          {"dpartition_he", "Partition coefficient of helium (4He, 3He)", "none", "none",
           "melting, traceelement_u_th_pb_he"},
          {"ingas_water", "Tracers within `ingas_depth` of the top take up water (concentration set to 1)", "none",
           "none", "traceelement_water"},
          {"ingas_depth", "Depth below the top within which tracers take up water", "m", "fraction of the mantle depth",
           "ingas_water"},
          {"outgas_fraction_water", "Share of the water of erupting melt that leaves to the atmosphere", "none", "none",
           "melting, eruption, traceelement_water"},
          {"outgas_fraction_ar", "Share of the argon of erupting melt that leaves to the atmosphere", "none", "none",
           "melting, eruption, traceelement_k_ar"},
          {"outgas_fraction_he", "Share of the helium of erupting melt that leaves to the atmosphere", "none", "none",
           "melting, eruption, traceelement_u_th_pb_he"},
          {"outgas_fraction_carbon", "Share of the carbon of erupting melt that leaves to the atmosphere", "none",
           "none", "melting, eruption, traceelement_carbon"},
          {"outgas_fraction_nitrogen", "Share of the nitrogen of erupting melt that leaves to the atmosphere", "none",
           "none", "melting, eruption, traceelement_nitrogen"},
          {"intrudedbasalthydrationfraction", "Read and echoed; not used by the model", "none", "none", ""},
          {"initialconcentration_water", "Initial water concentration of the tracers", "none (relative)",
           "none (relative)", "traceelement_water"},
          {"initialconcentration_40k",
           "Initial 40K concentration of the tracers; with U and Th it also sets the reference state's internal "
           "heating",
           "atoms per gram", "atoms per gram", "traceelement_k_ar"},
          {"initialconcentration_40ar", "Initial 40Ar concentration of the tracers", "atoms per gram", "atoms per gram",
           "traceelement_k_ar"},
          {"initialconcentration_36ar", "Initial 36Ar concentration of the tracers", "atoms per gram", "atoms per gram",
           "traceelement_k_ar"},
          {"initialconcentration_147sm", "Initial 147Sm concentration of the tracers", "atoms per gram",
           "atoms per gram", "traceelement_sm_nd"},
          {"initialconcentration_144nd", "Initial 144Nd concentration of the tracers", "atoms per gram",
           "atoms per gram", "traceelement_sm_nd"},
          {"initialconcentration_143nd", "Initial 143Nd concentration of the tracers", "atoms per gram",
           "atoms per gram", "traceelement_sm_nd"},
          {"initialconcentration_238u",
           "Initial 238U concentration of the tracers; with K and Th it also sets the reference state's internal "
           "heating",
           "atoms per gram", "atoms per gram", "traceelement_u_th_pb_he"},
          {"initialconcentration_235u",
           "Initial 235U concentration of the tracers; with K and Th it also sets the reference state's internal "
           "heating",
           "atoms per gram", "atoms per gram", "traceelement_u_th_pb_he"},
          {"initialconcentration_232th",
           "Initial 232Th concentration of the tracers; with K and U it also sets the reference state's internal "
           "heating",
           "atoms per gram", "atoms per gram", "traceelement_u_th_pb_he"},
          {"initialconcentration_208pb", "Initial 208Pb concentration of the tracers", "atoms per gram",
           "atoms per gram", "traceelement_u_th_pb_he"},
          {"initialconcentration_207pb", "Initial 207Pb concentration of the tracers", "atoms per gram",
           "atoms per gram", "traceelement_u_th_pb_he"},
          {"initialconcentration_206pb", "Initial 206Pb concentration of the tracers", "atoms per gram",
           "atoms per gram", "traceelement_u_th_pb_he"},
          {"initialconcentration_204pb", "Initial 204Pb concentration of the tracers", "atoms per gram",
           "atoms per gram", "traceelement_u_th_pb_he"},
          {"initialconcentration_4he", "Initial 4He concentration of the tracers", "atoms per gram", "atoms per gram",
           "traceelement_u_th_pb_he"},
          {"initialconcentration_3he", "Initial 3He concentration of the tracers", "atoms per gram", "atoms per gram",
           "traceelement_u_th_pb_he"},
      }};
}

}  // namespace orv::params
