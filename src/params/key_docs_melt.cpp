// What the keys of group melt mean, for the parameter reference.
#include "params/key_docs.hpp"

namespace orv::params {

// These texts put key names in backticks and option values in single quotes, and new rows should
// do the same. Several keys belong to one kind of run only: "none (ignored)" in a unit column
// marks a run that takes its value from another key, so ra_melt pairs with
// ddens_sol_liq_dimensional, and mr_melt with k0_dimensional and eta_magma_dimensional. If one of
// a pair changes, check the unit, meaning and needs of the other. The solidus rows have wider
// needs than melting alone, because the viscosity laws and the initial temperature can use the
// solidus in a run without melt.
GroupDoc key_docs_melt() {
  // Worked values: latent_heat 600000 J/kg with a heat capacity of 1200 J/(kg K) cools rock by 50
  // K when a tenth of it melts. d_erupt_earth 100 km at a gravity of 3.7 m/s^2 gives an eruption
  // depth of about 265 km. A deltatsol_depletion_dimensional of 400 K is entered in kelvin in a
  // non-dimensional run too, and becomes 0.16 with a temperature scale of 2500 K. Clipping each
  // share to 0 to 1 does not bound their sum: erupt_fraction 0.7 with intrude_fraction 0.3 is
  // accepted, but with 0.4 the run ends.
  return {
      "Melting, eruption, intrusion, melt segregation and the magma conductivity. Melting (switch `melting`) runs "
      "on tracers: it needs `tracers` and either `basalt_harzburgite` or `oxides_compositions` (group tracersin). "
      "Without `melting` the melt keys are not used, except the solidus keys (`solidus_function` and the keys "
      "of its laws), which the solidus-scaled viscosity laws and the initial temperature 'solidus' read too, and "
      "`trackttgsource`. A dimensional run takes the melt's density contrast and "
      "permeability from the `*_dimensional` keys and ignores `ra_melt` and `mr_melt`; a non-dimensional run does "
      "the reverse.",
      {
          {"imode_melt",
           "Initial melt: 'magma ocean' starts every tracer molten; any other value starts the tracers solid and "
           "they melt to equilibrium at start-up ('random', '3Dblob', 'tqe_linstab', 'preexisting', 'solidus' and "
           "'read' are accepted but change nothing, since melting always runs on tracers)",
           "none", "none", "melting"},
          {"ra_melt",
           "Buoyancy number of melt: the density of a cell drops by `ra_melt` times `drho_thermal` / `ra0` per "
           "unit of melt fraction; a dimensional run uses `ddens_sol_liq_dimensional` instead",
           "none (ignored)", "none (buoyancy number, like `ra0`)",
           "melting, non-dimensional run, not melt_phase_systems"},
          {"mr_melt",
           "Melt-segregation number of a non-dimensional run: the Darcy coefficient is `ra0` / (`mr_melt` x "
           "`drho_thermal`); a dimensional run uses `k0_dimensional` and `eta_magma_dimensional` instead",
           "none (ignored)", "none", "melting, melt_segregation, non-dimensional run"},
          {"tsol0", "Solidus at the top of the domain for `solidus_function` 'linear'", "K", "temperature scale",
           "solidus_function 'linear' (and a use of the solidus, see solidus_function)"},
          {"dtsol_dz", "Rise of the 'linear' solidus with depth (with `p_dependent_solidus`: with pressure in GPa)",
           "K/m (K/GPa with p_dependent_solidus)",
           "temperature scale per mantle depth (per GPa with p_dependent_solidus)",
           "solidus_function 'linear' (and a use of the solidus, see solidus_function)"},
          {"latent_heat",
           "Latent heat of melting: melting a unit of melt fraction cools the rock by `latent_heat` divided by the "
           "heat capacity; it also enters the heat carried away by eruption",
           "J/kg", "heat capacity times the temperature scale", "melting"},
          {"amp_melt",
           "Read and echoed; not used by the model (the initial melt on tracers comes from melting them to "
           "equilibrium)",
           "none", "none", ""},
          {"eruption",
           "Melt erupts to the surface: a share `erupt_fraction` of the melt above the eruption depth "
           "leaves its cell by the rule of `erupt_mode`",
           "none", "none", "melting"},
          {"erupt_fraction", "Share of the eligible melt that erupts in a step; clipped to 0 to 1", "none", "none",
           "melting, eruption"},
          {"intrusion",
           "Melt is intruded into the crust: a share `intrude_fraction` of the melt above the eruption depth is "
           "placed at `intrude_position`",
           "none", "none", "melting (on tracers)"},
          {"intrude_fraction",
           "Share of the eligible melt that is intruded in a step; clipped to 0 to 1; with eruption, "
           "`erupt_fraction` + `intrude_fraction` above 1 ends the run",
           "none", "none", "melting, intrusion"},
          {"outf_val", "Read and echoed; not used by the model", "none", "none", ""},
          {"erupt_mode",
           "Which melt erupts: 'all' (all melt above the eruption depth), 'lith' (melt above the base of the "
           "lithosphere that is lighter than the rock above, see `erupt_t_lith`), 'immediate' (only the melt made "
           "in this step), 'freezing' (melt that is freezing), 'threshold' (melt beyond `erupt_threshold`); any "
           "other value erupts nothing",
           "none", "none", "melting, eruption or intrusion"},
          {"solidus_function",
           "Solidus law: 'simple' (depth-based, Earth-like), 'linear' (`tsol0` + `dtsol_dz` x depth), 'CMAS', "
           "'Herzberg_Boehler', 'Hirschmann', 'modHirschmannX', 'Mars', 'chondritic', 'pwelk' (pressure-based "
           "laws in kelvin); another value ends the run when the solidus is first needed",
           "none", "none",
           "melting, ietalaw 3 (solidus-scaled viscosity), eta_melt with etalaw_melt 1, or imode_t 'solidus'"},
          {"d_intrude", "Depth below the top at which melt is intruded, at most the local crust thickness", "m",
           "fraction of the mantle depth", "intrusion, intrude_position 'd_intrude'"},
          {"intrude_position",
           "Where intruded melt goes: 'surface', 'base_crust', 'mid_crust' or 'd_intrude' (depth `d_intrude`); "
           "another value ends the run at the first intrusion",
           "none", "none", "melting, intrusion"},
          {"harzburgite_melts",
           "Harzburgite melts as well as basalt (a second melt field); forced on with `oxides_compositions`", "none",
           "none", "melting"},
          {"metal_melts", "Metal melts (a melt field of its own); switched off unless tracers carry `metal`", "none",
           "none", "melting, metal"},
          {"suppress_asth", "The 'simple' solidus leaves out its dip in the upper 660 km (the asthenosphere)", "none",
           "none", "solidus_function 'simple' (and a use of the solidus)"},
          {"c_dependent_solidus",
           "The solidus rises linearly with depletion (`deltatsol_depletion_dimensional`) and falls with water "
           "(`deltatsol_water_dimensional`); switched off by `cf_dependent_tmelting`",
           "none", "none", "melting, basalt_frac_ref not 0"},
          {"d_erupt_earth",
           "Eruption depth for Earth's gravity: melt shallower than `d_erupt_earth` x 9.81 / (the run's gravity "
           "in m/s^2) may erupt or intrude",
           "m", "fraction of the mantle depth", "melting, eruption or intrusion"},
          {"erupt_threshold", "Melt fraction above which melt erupts in `erupt_mode` 'threshold'", "none", "none",
           "eruption, erupt_mode 'threshold'"},
          {"deltatsol_depletion_dimensional",
           "Rise of the solidus from fertile to fully depleted rock (basalt share 0), in kelvin in every run", "K",
           "K (divided by `deltat_dimensional`)", "melting, c_dependent_solidus, basalt_harzburgite"},
          {"deltatsol_water_dimensional", "Drop of the solidus per unit of water concentration, in kelvin in every run",
           "K", "K (divided by `deltat_dimensional`)", "melting, c_dependent_solidus, traceelement_water"},
          {"ddens_sol_liq_dimensional", "Density of solid minus density of melt; replaces `ra_melt`", "kg/m^3",
           "none (ignored)", "melting, dimensional run, not melt_phase_systems"},
          {"eta_magma_dimensional", "Viscosity of the magma, for melt segregation and the 'viscous' magma conductivity",
           "Pa s", "none (ignored)", "melting, dimensional run, melt_segregation or magma_tcond_mode 'viscous'"},
          {"k0_dimensional",
           "Permeability constant of melt segregation: Darcy coefficient = `k0_dimensional` x gravity / "
           "`eta_magma_dimensional`",
           "m^2", "none (ignored)", "melting, melt_segregation, dimensional run"},
          {"p_dependent_solidus",
           "The solidus laws take the run's total pressure instead of the pressure of an Earth-like profile at "
           "that depth",
           "none", "none", "a use of the solidus; needs total_pressure, not with solidus_function 'simple'"},
          {"cf_dependent_tmelting",
           "The melting temperature lies between solidus and liquidus by the solid's basalt share and the melt's "
           "make-up (switches `c_dependent_solidus` off)",
           "none", "none", "melting, basalt_frac_ref not 1"},
          {"melt_phase_systems",
           "Melt is two phase systems of its own (olivine and pyroxene-garnet melt) instead of a fixed melt-solid "
           "density contrast",
           "none", "none", "melting, phase_changes, phase_assemblage_varies_with_c; not with perplex_properties"},
          {"melt_segregation", "Melt moves relative to the solid (Darcy flow driven by its buoyancy)", "none", "none",
           "melting"},
          {"erupt_t_lith",
           "Temperature that marks the base of the lithosphere in `erupt_mode` 'lith': the shallowest cell of a "
           "column hotter than this sets the eruption depth",
           "K", "temperature scale", "eruption, erupt_mode 'lith'"},
          {"magma_effective_tcond",
           "Where the melt fraction is large, the conductivity gains an effective part that stands for magma "
           "convection (rule `magma_tcond_mode`)",
           "none", "none", "melting, diffusion_implicit, dimensional run"},
          {"magma_tcond_max", "Upper limit of the effective magma conductivity", "W/(m K)",
           "none (needs a dimensional run)", "magma_effective_tcond"},
          {"magma_toptbl_const",
           "Constant of the top boundary layer of a molten surface: the surface balance takes Ts + "
           "`magma_toptbl_const` x Ts^3 as the temperature below the radiating skin",
           "1/K^2", "none (needs a dimensional run)", "topt_mode 'radiative'"},
          {"fractional_xtallisation_n_melting",
           "Melt and solid are not re-equilibrated after each step (fractional melting and crystallisation, also "
           "of FeO and trace elements)",
           "none", "none", "melting"},
          {"magma_tcond_mode",
           "Rule of the effective magma conductivity: 'constant', 'step', 'Tgradient', 'viscous' or 'inviscid'; "
           "another value ends the run at the first step",
           "none", "none", "magma_effective_tcond"},
          {"trackttgsource",
           "Marks each step the cells of hydrated basalt whose pressure and temperature lie in the windows where "
           "felsic (TTG) crust forms, and writes them with each frame",
           "none", "none",
           "total_pressure, traceelement_water, basalt_harzburgite; the windows are in K and Pa (dimensional run)"},
      }};
}

}  // namespace orv::params
