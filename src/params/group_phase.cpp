// Parameter group phase: solid-solid phase changes of up to 8 phase systems
// with up to 4 transitions each.
#include <array>
#include <string>

#include "params/param_table.hpp"
#include "state/phase_change.hpp"

namespace orv::params {

namespace {

// Defaults of a (transition, system) table in storage order: system 1 and
// system 2 as given, system 5 like system 2, every other system `other`.
template <class T>
std::vector<DefaultValue> per_system(const std::array<T, 4>& sys1, const std::array<T, 4>& sys2, const T& other) {
  std::vector<DefaultValue> v;
  for (int s = 1; s <= 8; ++s)
    for (int i = 0; i < 4; ++i) {
      if (s == 1)
        v.emplace_back(sys1[i]);
      else if (s == 2 || s == 5)
        v.emplace_back(sys2[i]);
      else
        v.emplace_back(other);
    }
  return v;
}

}  // namespace

ParamGroup group_phase() {
  auto& r = writable(phase_change);
  return {
      "phase",
      {key("nphase_systems", r.nphase_systems, 1),
       key("nphase", r.nphase, {3, 4, 0, 0, 4, 0, 0, 0}),
       key("tp0", r.tp0, per_system<double>({2300.0, 1900.0, 1600.0, 0.0}, {2300.0, 1900.0, 1600.0, 1000.0}, 0.0)),
       key("dp0", r.dp0,
           per_system<double>({2740000.0, 660000.0, 410000.0, 99.0}, {2740000.0, 720000.0, 410000.0, 40000.0}, 0.0)),
       key("clap", r.clap,
           per_system<double>({10000000.0, -2500000.0, 2500000.0, 0.0}, {10000000.0, 1000000.0, 1000000.0, 1500000.0},
                              0.0)),
       key("drho_p", r.drho_p, per_system<double>({61.6, 400.0, 180.0, 0.0}, {61.6, 400.0, 150.0, 350.0}, 0.0)),
       key("w_p", r.w_p,
           per_system<double>({25000.0, 25000.0, 25000.0, 0.0}, {25000.0, 75000.0, 75000.0, 25000.0}, 0.0)),
       key("phase_mode", r.phase_mode,
           per_system<std::string>({"function", "discont", "discont", "discont"},
                                   {"function", "eff_alpha", "eff_alpha", "discont"}, "function"),
           10),
       key("ol_frac_ref", r.ol_frac_ref, 0.6),
       // The basalt share of the reference composition types the tracers
       // and weights the reference state: a fraction.
       ranged(key("basalt_frac_ref", r.basalt_frac_ref, 0.2), fraction, " must lie between 0 and 1"),
       key("effective_cp_alpha", r.effective_cp_alpha, true),
       key("scale_pcdepths", r.scale_pcdepths, false),
       key("g0_dimensional_pcdepths", r.g0_dimensional_pcdepths, 9.81),
       key("d0_dimensional_pcdepths", r.d0_dimensional_pcdepths, 2890000.0),
       key("sys_ol", r.sys_ol, 1),
       key("sys_pxgt", r.sys_pxgt, 2),
       key("sys_melt_ol", r.sys_melt_ol, 3),
       key("sys_melt_pxgt", r.sys_melt_pxgt, 4),
       key("sys_prim", r.sys_prim, 5),
       key("sys_ccrust", r.sys_ccrust, 6),
       key("sys_metal", r.sys_metal, 7),
       key("sys_air", r.sys_air, 8)}};
}

}  // namespace orv::params
