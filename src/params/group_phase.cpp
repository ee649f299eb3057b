// Parameter group phase: solid-solid phase changes of up to 8 phase systems
// with up to 4 transitions each.
#include <array>
#include <string>

#include "params/param_table.hpp"
#include "state/phase_change.hpp"

namespace orv::params {

namespace {

// Stands in the unit slots of counts, switches, names and shares; a key without a condition has an
// empty last text instead.
constexpr const char* kNone = "none";
// Non-dimensional unit of dp0 and w_p, whose defaults are in metres. A depth of 2740 km in a
// mantle 2890 km deep is about 0.948 in this unit, so a non-dimensional run with phase changes has
// to give its own values.
constexpr const char* kDepthNd = "fraction of the mantle depth";

// Defaults of a (transition, system) table in storage order: system 1 and
// system 2 as given, system 5 like system 2, every other system `other`.
template <class T>
std::vector<DefaultValue> per_system(const std::array<T, 4>& sys1, const std::array<T, 4>& sys2, const T& other) {
  // Starts empty and grows in storage order, so the position of a value alone says which
  // transition and system it belongs to: transition i (from 0) of system s lands at index 4 x (s -
  // 1) + i.
  std::vector<DefaultValue> v;
  // The system has to be the outer loop because the first index of the (1:4,1:8) tables, the
  // transition, runs fastest in storage. Swapping the loops would hand the second transition of
  // system 1 to the first of system 2. For dp0, s = 5 and i = 1 give index 17 and the value
  // 720000.
  for (int s = 1; s <= 8; ++s)
    for (int i = 0; i < 4; ++i) {
      // The systems are told apart by their fixed numbers, not by sys_ol, sys_pxgt or sys_prim, so
      // a run that renumbers them has to set these tables as well. Systems 2 and 5 share one set
      // of values, in line with the four transitions that nphase gives both.
      if (s == 1)
        v.emplace_back(sys1[i]);
      else if (s == 2 || s == 5)
        v.emplace_back(sys2[i]);
      else
        v.emplace_back(other);
    }
  // Holds 32 values whatever nphase_systems and nphase are; entries beyond the transitions in use,
  // such as the fourth of system 1, are fillers.
  return v;
}

}  // namespace

// Builds the table of phase-change settings, joining each key to a member of the shared state
// phase_change with its default and help. nphase_systems and nphase say how much of the transition
// tables counts, and the tables from tp0 to phase_mode describe the same transition at the same
// position, so they have to be changed together. The helper per_system lays out their defaults.
// The sys_ keys then say which system number plays which role.
ParamGroup group_phase() {
  // A reference, so that the entries refer to the shared phase-change state and not to a copy that
  // ends with this function.
  auto& r = writable(phase_change);
  // Giving transitions to a system that has none by default takes more than nphase: its shape
  // defaults to 'function' but its width to 0, which that shape does not accept. A negative
  // Clapeyron slope moves a transition up where it is hot: at -2500000 Pa/K, rock 200 K above tp0
  // changes phase at a pressure 0.5 GPa lower. basalt_frac_ref is wrapped in a range check because
  // it serves as a share, and it limits ol_frac_ref: 0.2 leaves at most 0.8. The std::string
  // argument of per_system is spelled out because a bare literal would be deduced as a character
  // array.
  return {
      "phase",
      "Solid-solid phase changes (switch phase_changes of group switches): the mantle is a mixture of up to 8 phase "
      "systems (olivine, pyroxene-garnet, two melts, primordial material, continental crust, metal, air), each with up "
      "to 4 transitions. A transition lies at depth dp0 at temperature tp0 and moves with the Clapeyron slope; it "
      "carries a density jump, a width and a shape. In the arrays of bounds (1:4,1:8) the first index is the "
      "transition, listed deepest first, and the second the phase system. Without phase_changes one system without "
      "transitions is used.",
      {key("nphase_systems", r.nphase_systems, 1,
           {"Number of phase systems in use, 1 to 8 (set to 1 without phase_changes)", kNone, kNone, "phase_changes"}),
       key("nphase", r.nphase, {3, 4, 0, 0, 4, 0, 0, 0},
           {"Number of transitions of each system, 0 to 4", kNone, kNone, "phase_changes"}),
       key("tp0", r.tp0, per_system<double>({2300.0, 1900.0, 1600.0, 0.0}, {2300.0, 1900.0, 1600.0, 1000.0}, 0.0),
           {"Temperature at which each transition lies at its depth dp0", "K", "fraction of the temperature scale",
            "phase_changes"}),
       key("dp0", r.dp0,
           per_system<double>({2740000.0, 660000.0, 410000.0, 99.0}, {2740000.0, 720000.0, 410000.0, 40000.0}, 0.0),
           {"Depth of each transition at temperature tp0; deeper transitions first within a system; the grid is "
            "refined at those of system 1",
            "m", kDepthNd, "phase_changes"}),
       key("clap", r.clap,
           per_system<double>({10000000.0, -2500000.0, 2500000.0, 0.0}, {10000000.0, 1000000.0, 1000000.0, 1500000.0},
                              0.0),
           {"Clapeyron slope of each transition: how its pressure moves with temperature", "Pa/K",
            "density x gravity x mantle depth / temperature scale", "phase_changes"}),
       key("drho_p", r.drho_p, per_system<double>({61.6, 400.0, 180.0, 0.0}, {61.6, 400.0, 150.0, 350.0}, 0.0),
           {"Density increase across each transition, going down", "kg/m^3", "multiples of the density scale",
            "phase_changes"}),
       key("w_p", r.w_p,
           per_system<double>({25000.0, 25000.0, 25000.0, 0.0}, {25000.0, 75000.0, 75000.0, 25000.0}, 0.0),
           {"Width of each smooth transition (shapes 'function' and 'eff_alpha'; must be > 0 for them)", "m", kDepthNd,
            "phase_changes"}),
       key("phase_mode", r.phase_mode,
           per_system<std::string>({"function", "discont", "discont", "discont"},
                                   {"function", "eff_alpha", "eff_alpha", "discont"}, "function"),
           10,
           {"Shape of each transition: 'function' smooth, moving with temperature; 'deflection' sharp, spread over one "
            "cell; 'eff_alpha' smooth at its reference depth, with its latent heat and buoyancy as effective "
            "expansivity; 'discont' a step at its reference depth; other values end the run",
            kNone, kNone, "phase_changes"}),
       key("ol_frac_ref", r.ol_frac_ref, 0.6,
           {"Share of system 1 (olivine) in the reference mantle, the rest being system 2; at most 1 - basalt_frac_ref "
            "with phase_assemblage_varies_with_c; set to 1 with fewer than 2 systems",
            kNone, kNone, "phase_changes"}),
       // The basalt share of the reference composition types the tracers
       // and weights the reference state: a fraction.
       ranged(key("basalt_frac_ref", r.basalt_frac_ref, 0.2,
                  {"Basalt fraction of the reference mantle: the starting composition without tracers, the share of "
                   "new tracers typed basalt, and the reference of melting, viscosity and the reference state",
                   kNone, kNone, ""}),
              fraction, " must lie between 0 and 1"),
       key("effective_cp_alpha", r.effective_cp_alpha, true,
           {"The latent heat of the transitions enters through an effective heat capacity and expansivity (set to the "
            "value of perplex_properties without phase_changes)",
            kNone, kNone, "phase_changes"}),
       key("scale_pcdepths", r.scale_pcdepths, false,
           {"Multiply every dp0 by g0_dimensional_pcdepths / gravity and, in a non-dimensional run, by "
            "d0_dimensional_pcdepths / d_dimensional, to carry Earth depths to another planet",
            kNone, kNone, "phase_changes"}),
       key("g0_dimensional_pcdepths", r.g0_dimensional_pcdepths, 9.81,
           {"Gravity for which dp0 is given", "m/s^2", "m/s^2", "scale_pcdepths"}),
       key("d0_dimensional_pcdepths", r.d0_dimensional_pcdepths, 2890000.0,
           {"Mantle depth for which non-dimensional dp0 are given", "m", "m", "scale_pcdepths, non-dimensional run"}),
       key("sys_ol", r.sys_ol, 1, {"Number of the olivine phase system", kNone, kNone, "phase_changes"}),
       key("sys_pxgt", r.sys_pxgt, 2, {"Number of the pyroxene-garnet phase system", kNone, kNone, "phase_changes"}),
       key("sys_melt_ol", r.sys_melt_ol, 3,
           {"Number of the olivine-melt phase system", kNone, kNone, "phase_changes and melt_phase_systems"}),
       key("sys_melt_pxgt", r.sys_melt_pxgt, 4,
           {"Number of the pyroxene-garnet-melt phase system", kNone, kNone, "phase_changes and melt_phase_systems"}),
       key("sys_prim", r.sys_prim, 5,
           {"Number of the primordial-material phase system", kNone, kNone, "phase_changes and primordial_layer"}),
       key("sys_ccrust", r.sys_ccrust, 6,
           {"Number of the continental-crust phase system", kNone, kNone, "phase_changes and continental_crust"}),
       key("sys_metal", r.sys_metal, 7, {"Number of the metal phase system", kNone, kNone, "phase_changes and metal"}),
       key("sys_air", r.sys_air, 8, {"Number of the air phase system", kNone, kNone, "phase_changes and air_layer"})}};
}

}  // namespace orv::params
