// Parameter group melt: melting, eruption, intrusion, melt transport and magma properties.
#include "params/param_table.hpp"
#include "state/meltstuff.hpp"

namespace orv::params {

// Builds the table of melting settings, joining each key to a member of the shared state meltstuff
// with its default, its help, its units in the two kinds of run and the switches it depends on.
// The settings follow the path of the melt: the solidus laws decide where rock melts, the eruption
// and intrusion keys move a share of the melt out of its cell, and the segregation and magma keys
// govern what stays. Some switches overrule others, so the condition text of an entry has to be
// kept in step with the code that uses the member.
ParamGroup group_melt() {
  // The reference makes the entries refer to the shared state itself. That state holds both forms
  // of the melt's buoyancy and mobility side by side, and the kind of run decides which pair
  // counts. With the dimensional defaults and a gravity of 9.81, the Darcy coefficient is 3e-10 x
  // 9.81 / 10 = 2.943e-10, and mr_melt plays no part in it.
  auto& r = writable(meltstuff);
  // One default serves both kinds of run, so its size matters: tsol0 0.5, latent_heat 1 and
  // d_erupt_earth 1 suit scaled units and would mean 0.5 K, 1 J/kg and 1 m in a dimensional run,
  // while erupt_t_lith 1400 is in kelvin. Both fractions default to 1, so eruption together with
  // intrusion needs at least one lowered, since 1 + 1 exceeds the limit of 1. The eruption depth
  // scales inversely with gravity: 100 km becomes about 265 km at 3.7 m/s^2. A misspelt mode name
  // shows late or, for erupt_mode, merely stops eruption.
  return {
      "melt",
      "Melting, eruption, intrusion, melt segregation and the magma conductivity. Melting (switch `melting`) runs on "
      "tracers: it needs `tracers` and either `basalt_harzburgite` or `oxides_compositions` (group tracersin). Without "
      "`melting` the melt keys are not used, except the solidus keys (`solidus_function` and the keys of its laws), "
      "which the solidus-scaled viscosity laws and the initial temperature 'solidus' read too, and `trackttgsource`. A "
      "dimensional run takes the melt's density contrast and permeability from the `*_dimensional` keys and ignores "
      "`ra_melt` and `mr_melt`; a non-dimensional run does the reverse.",
      {key("imode_melt", r.imode_melt, 12, "whatever",
           {"Initial melt: 'magma ocean' starts every tracer molten; any other value starts the tracers solid and they "
            "melt to equilibrium at start-up ('random', '3Dblob', 'tqe_linstab', 'preexisting', 'solidus' and 'read' "
            "are accepted but change nothing, since melting always runs on tracers)",
            "none", "none", "melting"}),
       key("ra_melt", r.ra_melt, 0.0,
           {"Buoyancy number of melt: the density of a cell drops by `ra_melt` times `drho_thermal` / `ra0` per unit "
            "of melt fraction; a dimensional run uses `ddens_sol_liq_dimensional` instead",
            "none (ignored)", "none (buoyancy number, like `ra0`)",
            "melting, non-dimensional run, not melt_phase_systems"}),
       key("mr_melt", r.mr_melt, 1000000.0,
           {"Melt-segregation number of a non-dimensional run: the Darcy coefficient is `ra0` / (`mr_melt` x "
            "`drho_thermal`); a dimensional run uses `k0_dimensional` and `eta_magma_dimensional` instead",
            "none (ignored)", "none", "melting, melt_segregation, non-dimensional run"}),
       key("tsol0", r.tsol0, 0.5,
           {"Solidus at the top of the domain for `solidus_function` 'linear'", "K", "temperature scale",
            "solidus_function 'linear' (and a use of the solidus, see solidus_function)"}),
       key("dtsol_dz", r.dtsol_dz, 1.0,
           {"Rise of the 'linear' solidus with depth (with `p_dependent_solidus`: with pressure in GPa)",
            "K/m (K/GPa with p_dependent_solidus)",
            "temperature scale per mantle depth (per GPa with p_dependent_solidus)",
            "solidus_function 'linear' (and a use of the solidus, see solidus_function)"}),
       key("latent_heat", r.latent_heat, 1.0,
           {"Latent heat of melting: melting a unit of melt fraction cools the rock by `latent_heat` divided by the "
            "heat capacity; it also enters the heat carried away by eruption",
            "J/kg", "heat capacity times the temperature scale", "melting"}),
       key("amp_melt", r.amp_melt, 0.02,
           {"Read and echoed; not used by the model (the initial melt on tracers comes from melting them to "
            "equilibrium)",
            "none", "none", ""}),
       key("eruption", r.eruption, false,
           {"Melt erupts to the surface: a share `erupt_fraction` of the melt above the eruption depth leaves its cell "
            "by the rule of `erupt_mode`",
            "none", "none", "melting"}),
       key("erupt_fraction", r.erupt_fraction, 1.0,
           {"Share of the eligible melt that erupts in a step; clipped to 0 to 1", "none", "none",
            "melting, eruption"}),
       key("intrusion", r.intrusion, false,
           {"Melt is intruded into the crust: a share `intrude_fraction` of the melt above the eruption depth is "
            "placed at `intrude_position`",
            "none", "none", "melting (on tracers)"}),
       key("intrude_fraction", r.intrude_fraction, 1.0,
           {"Share of the eligible melt that is intruded in a step; clipped to 0 to 1; with eruption, `erupt_fraction` "
            "+ `intrude_fraction` above 1 ends the run",
            "none", "none", "melting, intrusion"}),
       key("outf_val", r.outf_val, -1.0, {"Read and echoed; not used by the model", "none", "none", ""}),
       key("erupt_mode", r.erupt_mode, 10, "all",
           {"Which melt erupts: 'all' (all melt above the eruption depth), 'lith' (melt above the base of the "
            "lithosphere that is lighter than the rock above, see `erupt_t_lith`), 'immediate' (only the melt made in "
            "this step), 'freezing' (melt that is freezing), 'threshold' (melt beyond `erupt_threshold`); any other "
            "value erupts nothing",
            "none", "none", "melting, eruption or intrusion"}),
       key("solidus_function", r.solidus_function, 16, "simple",
           {"Solidus law: 'simple' (depth-based, Earth-like), 'linear' (`tsol0` + `dtsol_dz` x depth), 'CMAS', "
            "'Herzberg_Boehler', 'Hirschmann', 'modHirschmannX', 'Mars', 'chondritic', 'pwelk' (pressure-based laws in "
            "kelvin); another value ends the run when the solidus is first needed",
            "none", "none",
            "melting, ietalaw 3 (solidus-scaled viscosity), eta_melt with etalaw_melt 1, or imode_t 'solidus'"}),
       key("d_intrude", r.d_intrude, 0.0,
           {"Depth below the top at which melt is intruded, at most the local crust thickness", "m",
            "fraction of the mantle depth", "intrusion, intrude_position 'd_intrude'"}),
       key("intrude_position", r.intrude_position, 10, "surface",
           {"Where intruded melt goes: 'surface', 'base_crust', 'mid_crust' or 'd_intrude' (depth `d_intrude`); "
            "another value ends the run at the first intrusion",
            "none", "none", "melting, intrusion"}),
       key("harzburgite_melts", r.harzburgite_melts, false,
           {"Harzburgite melts as well as basalt (a second melt field); forced on with `oxides_compositions`", "none",
            "none", "melting"}),
       key("metal_melts", r.metal_melts, true,
           {"Metal melts (a melt field of its own); switched off unless tracers carry `metal`", "none", "none",
            "melting, metal"}),
       key("suppress_asth", r.suppress_asth, false,
           {"The 'simple' solidus leaves out its dip in the upper 660 km (the asthenosphere)", "none", "none",
            "solidus_function 'simple' (and a use of the solidus)"}),
       key("c_dependent_solidus", r.c_dependent_solidus, false,
           {"The solidus rises linearly with depletion (`deltatsol_depletion_dimensional`) and falls with water "
            "(`deltatsol_water_dimensional`); switched off by `cf_dependent_tmelting`",
            "none", "none", "melting, basalt_frac_ref not 0"}),
       key("d_erupt_earth", r.d_erupt_earth, 1.0,
           {"Eruption depth for Earth's gravity: melt shallower than `d_erupt_earth` x 9.81 / (the run's gravity in "
            "m/s^2) may erupt or intrude",
            "m", "fraction of the mantle depth", "melting, eruption or intrusion"}),
       key("erupt_threshold", r.erupt_threshold, 0.0,
           {"Melt fraction above which melt erupts in `erupt_mode` 'threshold'", "none", "none",
            "eruption, erupt_mode 'threshold'"}),
       key("deltatsol_depletion_dimensional", r.deltatsol_depletion_dimensional, 60.0,
           {"Rise of the solidus from fertile to fully depleted rock (basalt share 0), in kelvin in every run", "K",
            "K (divided by `deltat_dimensional`)", "melting, c_dependent_solidus, basalt_harzburgite"}),
       key("deltatsol_water_dimensional", r.deltatsol_water_dimensional, 0.0,
           {"Drop of the solidus per unit of water concentration, in kelvin in every run", "K",
            "K (divided by `deltat_dimensional`)", "melting, c_dependent_solidus, traceelement_water"}),
       key("ddens_sol_liq_dimensional", r.ddens_sol_liq_dimensional, 500.0,
           {"Density of solid minus density of melt; replaces `ra_melt`", "kg/m^3", "none (ignored)",
            "melting, dimensional run, not melt_phase_systems"}),
       key("eta_magma_dimensional", r.eta_magma_dimensional, 10.0,
           {"Viscosity of the magma, for melt segregation and the 'viscous' magma conductivity", "Pa s",
            "none (ignored)", "melting, dimensional run, melt_segregation or magma_tcond_mode 'viscous'"}),
       key("k0_dimensional", r.k0_dimensional, 3e-10,
           {"Permeability constant of melt segregation: Darcy coefficient = `k0_dimensional` x gravity / "
            "`eta_magma_dimensional`",
            "m^2", "none (ignored)", "melting, melt_segregation, dimensional run"}),
       key("p_dependent_solidus", r.p_dependent_solidus, false,
           {"The solidus laws take the run's total pressure instead of the pressure of an Earth-like profile at that "
            "depth",
            "none", "none", "a use of the solidus; needs total_pressure, not with solidus_function 'simple'"}),
       key("cf_dependent_tmelting", r.cf_dependent_tmelting, false,
           {"The melting temperature lies between solidus and liquidus by the solid's basalt share and the melt's "
            "make-up (switches `c_dependent_solidus` off)",
            "none", "none", "melting, basalt_frac_ref not 1"}),
       key("melt_phase_systems", r.melt_phase_systems, false,
           {"Melt is two phase systems of its own (olivine and pyroxene-garnet melt) instead of a fixed melt-solid "
            "density contrast",
            "none", "none", "melting, phase_changes, phase_assemblage_varies_with_c; not with perplex_properties"}),
       key("melt_segregation", r.melt_segregation, false,
           {"Melt moves relative to the solid (Darcy flow driven by its buoyancy)", "none", "none", "melting"}),
       key("erupt_t_lith", r.erupt_t_lith, 1400.0,
           {"Temperature that marks the base of the lithosphere in `erupt_mode` 'lith': the shallowest cell of a "
            "column hotter than this sets the eruption depth",
            "K", "temperature scale", "eruption, erupt_mode 'lith'"}),
       key("magma_effective_tcond", r.magma_effective_tcond, false,
           {"Where the melt fraction is large, the conductivity gains an effective part that stands for magma "
            "convection (rule `magma_tcond_mode`)",
            "none", "none", "melting, diffusion_implicit, dimensional run"}),
       key("magma_tcond_max", r.magma_tcond_max, 10000000000.0,
           {"Upper limit of the effective magma conductivity", "W/(m K)", "none (needs a dimensional run)",
            "magma_effective_tcond"}),
       key("magma_toptbl_const", r.magma_toptbl_const, 1e-7,
           {"Constant of the top boundary layer of a molten surface: the surface balance takes Ts + "
            "`magma_toptbl_const` x Ts^3 as the temperature below the radiating skin",
            "1/K^2", "none (needs a dimensional run)", "topt_mode 'radiative'"}),
       key("fractional_xtallisation_n_melting", r.fractional_xtallisation_n_melting, false,
           {"Melt and solid are not re-equilibrated after each step (fractional melting and crystallisation, also of "
            "FeO and trace elements)",
            "none", "none", "melting"}),
       key("magma_tcond_mode", r.magma_tcond_mode, 12, "constant",
           {"Rule of the effective magma conductivity: 'constant', 'step', 'Tgradient', 'viscous' or 'inviscid'; "
            "another value ends the run at the first step",
            "none", "none", "magma_effective_tcond"}),
       key("trackttgsource", r.trackttgsource, false,
           {"Marks each step the cells of hydrated basalt whose pressure and temperature lie in the windows where "
            "felsic (TTG) crust forms, and writes them with each frame",
            "none", "none",
            "total_pressure, traceelement_water, basalt_harzburgite; the windows are in K and Pa (dimensional run)"})}};
}

}  // namespace orv::params
