// What the keys of group refstate mean, for the parameter reference.
#include "params/key_docs.hpp"

namespace orv::params {

// Describes the scales, reference material, heating and core keys, where the two unit fields
// matter most: tref_surf is in K or a fraction of the temperature scale, while scales such as
// deltat_dimensional keep one unit in both kinds of run. The last field can form a chain, as
// core_tcond needs core_cooling and then a fitting core_model. The five layers per system come
// from the four transitions of group phase, which separate at most five layers. Since rh holds at
// rh_tstart before time 0, a source whose half-life equals rh_tstart starts the run at rh / 2, and
// one with half that half-life at rh / 4.
GroupDoc key_docs_refstate() {
  return {
      "The scales and units of the run, the material of the mantle (the scales of a dimensional run, "
      "the adiabatic reference profiles of each phase system), internal heating and the core below the "
      "mantle. Arrays of bounds (1:5,1:8) hold one value per layer (between the phase transitions of "
      "group phase) and phase system (by default 1 olivine, 2 pyroxene-garnet, 3 and 4 their melts, "
      "5 primordial material, 6 continental crust, 7 metal, 8 air); arrays (1:6) one value per heat "
      "source. In a dimensional run the Rayleigh and dissipation numbers follow from the scales "
      "(tcond_dimensional, dens_dimensional, expan_dimensional, cp_dimensional, g_dimensional, "
      "deltat_dimensional, d_dimensional of group geometry and eta0 of group viscosity); in a "
      "non-dimensional run ra0 and di0 set them, and the scales only turn values into physical ones "
      "where a law needs them (solidus, property tables, core and atmosphere models).",
      {
          {"di0", "Dissipation number; 0 switches compressible off", "none", "none", "dimensional_units off"},
          {"ra0", "Rayleigh number (the strength of convection)", "none", "none", "dimensional_units off"},
          {"nradiogenic", "Number of internal heat sources in use (at most 6)", "none", "none", ""},
          {"rh", "Internal heating rate of each heat source at time rh_tstart before model time 0", "W/kg",
           "cp times the temperature scale per diffusion time", "nradiogenic"},
          {"rh_tstart",
           "Time between the moment at which rh holds and model time 0: the sources have "
           "decayed over it when the run starts",
           "years", "diffusion times", "rh_halflife"},
          {"drho_thermal", "Thermal density contrast (expansivity times the temperature scale)", "none", "none",
           "dimensional_units off"},
          {"perplex_properties",
           "Take density, heat capacity and expansivity from thermodynamic property "
           "tables; switches compressible, dens_strat and dens_actual on and "
           "birch_murnaghan and phase_changes off",
           "none", "none", ""},
          {"perplex_hz_file", "Property table of harzburgite", "none", "none", "perplex_properties"},
          {"perplex_bs_file", "Property table of basalt", "none", "none", "perplex_properties"},
          {"perplex_pr_file", "Property table of primordial material", "none", "none", "perplex_properties"},
          {"perplex_py_file", "Property table of pyrolite, used when the tables have one end member", "none", "none",
           "perplex_properties"},
          {"perplex_dt", "Temperature interval over which the property tables are smoothed", "K", "K",
           "perplex_properties"},
          {"tref_surf", "Surface temperature of the reference adiabats", "K", "fraction of the temperature scale", ""},
          {"rhoref_surf", "Surface reference density of each phase system", "kg/m^3", "multiples of the density scale",
           "compressible"},
          {"gr_s", "Grueneisen parameter at the surface, per layer and phase system", "none", "none", ""},
          {"drho_surf", "Density contrast at the surface, for dynamic topography and the geoid", "kg/m^3",
           "non-dimensional density contrast", ""},
          {"drho_cmb", "Density contrast at the core-mantle boundary, for dynamic topography and the geoid", "kg/m^3",
           "non-dimensional density contrast", ""},
          {"q_gamma", "Exponent of the density dependence of the Grueneisen parameter", "none", "none", "compressible"},
          {"delt0_expan", "Surface value of the rate at which thermal expansivity falls with density", "none", "none",
           "compressible; birch_murnaghan off"},
          {"ex_tkappa", "Exponent of the density dependence of the thermal conductivity", "none", "none",
           "compressible"},
          {"ak_expan", "Exponent of the density dependence of delt0_expan", "none", "none",
           "compressible; birch_murnaghan off"},
          {"c_dependent_heating", "Internal heating that varies with the basalt and primordial content", "none", "none",
           "composition"},
          {"dheat_dprim",
           "Heating of pure primordial material relative to material without it (the mean "
           "heating is kept)",
           "none", "none", "c_dependent_heating"},
          {"dheat_dbasalt",
           "Heating of pure basalt relative to basalt-free material (the mean heating is "
           "kept)",
           "none", "none", "c_dependent_heating"},
          {"rh_halflife", "Half-life of each heat source; unset: no decay", "years", "diffusion times", "nradiogenic"},
          {"deltat_dimensional", "Temperature scale", "K", "K", ""},
          {"g_dimensional", "Gravitational acceleration", "m/s^2", "m/s^2", ""},
          {"gravity_3d", "Compute a three-dimensional gravity field at start-up", "none", "none", ""},
          {"core_superheat", "Temperature excess of the core over the bottom of the mantle at the start", "K",
           "fraction of the temperature scale", "core_cooling"},
          {"tcond_dimensional", "Thermal conductivity scale", "W/m/K", "W/m/K", ""},
          {"core_tcond", "Thermal conductivity of the core", "W/m/K", "W/m/K",
           "core_cooling; core_model buffett or labrosse"},
          {"dens_dimensional", "Density scale", "kg/m^3", "kg/m^3", ""},
          {"expan_dimensional", "Thermal expansivity scale", "1/K", "1/K", ""},
          {"cp_dimensional", "Heat capacity scale", "J/kg/K", "J/kg/K", ""},
          {"core_cooling", "The core cools and sets the bottom temperature bott_val after every step", "none", "none",
           "bott_mode 'iso'"},
          {"core_model",
           "Core evolution model: 'simple' (heat capacity core_heatcap), 'buffett' or "
           "'labrosse' (adiabatic core with a growing inner core), 'nimmo' (entropy budget "
           "with potassium)",
           "none", "none", "core_cooling"},
          {"core_kppm", "Potassium content of the core", "ppm", "ppm", "core_model nimmo"},
          {"core_tmelt0", "Melting temperature of the core at its centre, for inner-core growth", "K", "K",
           "core_cooling"},
          {"core_heatcap", "Heat capacity of the core per unit area of the core-mantle boundary", "J/K/m^2", "J/K/m^2",
           "core_model simple"},
          {"core_stratified",
           "A thermally stratified layer at the top of the core (not with implicit "
           "conduction)",
           "none", "none", "core_model buffett or labrosse"},
          {"core_nsmax", "Number of radial points of the stratified layer's profile (at least 2)", "none", "none",
           "core_stratified"},
          {"core_nsub_time", "Sub-steps of the stratified layer per time step", "none", "none", "core_stratified"},
          {"phase_assemblage_varies_with_c", "Phase fractions computed from the composition", "none", "none",
           "phase_changes"},
          {"air_density", "Density of the air above a free surface", "kg/m^3", "multiples of the density scale",
           "air_layer"},
          {"topregion_adiabatic",
           "Relax the temperature above height topregion_z towards the reference "
           "adiabat every step",
           "none", "none", ""},
          {"topregion_z", "Height above the bottom wall above which the relaxation applies", "m",
           "fraction of the mantle depth", "topregion_adiabatic"},
          {"topregion_thalf", "Half-life of that relaxation; unset: none", "s", "diffusion times",
           "topregion_adiabatic"},
          {"birch_murnaghan",
           "Reference profiles from a third-order Birch-Murnaghan equation of state (k0, "
           "kp)",
           "none", "none", "compressible"},
          {"k0", "Bulk modulus at the surface, per layer and phase system", "Pa", "Pa", "birch_murnaghan"},
          {"kp", "Pressure derivative of the bulk modulus", "none", "none", "birch_murnaghan"},
          {"heterogeneous_heating",
           "Internal heating multiplied by a factor that varies with height "
           "(hs_mode)",
           "none", "none", ""},
          {"hs_zbot", "Height above the bottom wall below which hs_bot applies (hs_mode 2 and 4)", "m",
           "fraction of the mantle depth", "heterogeneous_heating"},
          {"hs_ztop",
           "Thickness of the top layer heated with hs_top (hs_mode 3 and 4); compared with the "
           "height in the run's length unit, so only a non-dimensional run gets a layer of that "
           "thickness",
           "fraction of the mantle depth", "fraction of the mantle depth", "heterogeneous_heating"},
          {"hs_bot", "Heating factor at the bottom (hs_mode 1) or in the bottom layer (2, 4)", "none", "none",
           "heterogeneous_heating"},
          {"hs_top", "Heating factor at the top (hs_mode 1) or in the top layer (3, 4)", "none", "none",
           "heterogeneous_heating"},
          {"hs_mode",
           "Height profile of the heating factor: 1 linear from hs_bot to hs_top; 2 hs_bot below "
           "hs_zbot; 3 hs_top in the top layer; 4 both, 0 between",
           "none", "none", "heterogeneous_heating"},
      }};
}

}  // namespace orv::params
