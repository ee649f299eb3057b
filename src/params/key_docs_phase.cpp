// What the keys of group phase mean, in the order of its key table.
#include "params/key_docs.hpp"

namespace orv::params {

namespace {

// Describes the phase-transition keys by returning one group text and a list of five-string
// entries, with two shared constants filling the repeated unit fields. Entries follow the order of
// the group's key table, so a key added there belongs at the same place here. This constant marks
// a value without a unit and goes into the third and fourth fields. It differs from the empty
// string in the fifth field, which means that the key depends on no other setting, as for
// basalt_frac_ref. Both constants point to string literals, which last for the whole run, so the
// returned value may outlive the call.
constexpr const char* kNone = "none";
// Non-dimensional unit of the lengths dp0 and w_p, which are in metres in a dimensional run.
// Sharing one constant keeps the wording of the two the same. For example, a transition at 660 km
// in a mantle 2890 km deep has dp0 = 660 / 2890, about 0.228, and a width of 28.9 km gives w_p =
// 0.01.
constexpr const char* kDepthNd = "fraction of the mantle depth";

}  // namespace

GroupDoc key_docs_phase() {
  return {
      "Solid-solid phase changes (switch phase_changes of group switches): the mantle is a mixture of up to 8 "
      "phase systems (olivine, pyroxene-garnet, two melts, primordial material, continental crust, metal, air), "
      "each with up to 4 transitions. A transition lies at depth dp0 at temperature tp0 and moves with the "
      "Clapeyron slope; it carries a density jump, a width and a shape. In the arrays of bounds (1:4,1:8) the "
      "first index is the transition, listed deepest first, and the second the phase system. Without "
      "phase_changes one system without transitions is used.",
      {
          {"nphase_systems", "Number of phase systems in use, 1 to 8 (set to 1 without phase_changes)", kNone, kNone,
           "phase_changes"},
          {"nphase", "Number of transitions of each system, 0 to 4", kNone, kNone, "phase_changes"},
          {"tp0", "Temperature at which each transition lies at its depth dp0", "K",
           "fraction of the temperature scale", "phase_changes"},
          {"dp0",
           "Depth of each transition at temperature tp0; deeper transitions first within a system; the grid is "
           "refined at those of system 1",
           "m", kDepthNd, "phase_changes"},
          {"clap", "Clapeyron slope of each transition: how its pressure moves with temperature", "Pa/K",
           "density x gravity x mantle depth / temperature scale", "phase_changes"},
          {"drho_p", "Density increase across each transition, going down", "kg/m^3", "multiples of the density scale",
           "phase_changes"},
          {"w_p", "Width of each smooth transition (shapes 'function' and 'eff_alpha'; must be > 0 for them)", "m",
           kDepthNd, "phase_changes"},
          {"phase_mode",
           "Shape of each transition: 'function' smooth, moving with temperature; 'deflection' sharp, spread over "
           "one cell; 'eff_alpha' smooth at its reference depth, with its latent heat and buoyancy as effective "
           "expansivity; 'discont' a step at its reference depth; other values end the run",
           kNone, kNone, "phase_changes"},
          {"ol_frac_ref",
           "Share of system 1 (olivine) in the reference mantle, the rest being system 2; at most 1 - "
           "basalt_frac_ref with phase_assemblage_varies_with_c; set to 1 with fewer than 2 systems",
           kNone, kNone, "phase_changes"},
          {"basalt_frac_ref",
           "Basalt fraction of the reference mantle: the starting composition without tracers, the share of "
           "new tracers typed basalt, and the reference of melting, viscosity and the reference state",
           kNone, kNone, ""},
          {"effective_cp_alpha",
           "The latent heat of the transitions enters through an effective heat capacity and expansivity (set "
           "to the value of perplex_properties without phase_changes)",
           kNone, kNone, "phase_changes"},
          {"scale_pcdepths",
           "Multiply every dp0 by g0_dimensional_pcdepths / gravity and, in a non-dimensional run, by "
           "d0_dimensional_pcdepths / d_dimensional, to carry Earth depths to another planet",
           kNone, kNone, "phase_changes"},
          {"g0_dimensional_pcdepths", "Gravity for which dp0 is given", "m/s^2", "m/s^2", "scale_pcdepths"},
          {"d0_dimensional_pcdepths", "Mantle depth for which non-dimensional dp0 are given", "m", "m",
           "scale_pcdepths, non-dimensional run"},
          {"sys_ol", "Number of the olivine phase system", kNone, kNone, "phase_changes"},
          {"sys_pxgt", "Number of the pyroxene-garnet phase system", kNone, kNone, "phase_changes"},
          {"sys_melt_ol", "Number of the olivine-melt phase system", kNone, kNone,
           "phase_changes and melt_phase_systems"},
          {"sys_melt_pxgt", "Number of the pyroxene-garnet-melt phase system", kNone, kNone,
           "phase_changes and melt_phase_systems"},
          {"sys_prim", "Number of the primordial-material phase system", kNone, kNone,
           "phase_changes and primordial_layer"},
          {"sys_ccrust", "Number of the continental-crust phase system", kNone, kNone,
           "phase_changes and continental_crust"},
          {"sys_metal", "Number of the metal phase system", kNone, kNone, "phase_changes and metal"},
          {"sys_air", "Number of the air phase system", kNone, kNone, "phase_changes and air_layer"},
      }};
}

}  // namespace orv::params
