// Keys of group refstate (record refstat): scales and units, adiabatic
// reference profiles per phase system, internal heating and the core.
// The material scales of a dimensional run: density and heat capacity
// divide the diffusivity, a negative conductivity would give a negative
// time step.
#include "base/unset.hpp"
#include "params/param_table.hpp"
#include "state/control.hpp"
#include "state/refstat.hpp"

namespace orv::params {

// Ties the keys of group refstate to the shared record refstat and attaches limits to the three
// material scales that make up the thermal diffusivity. Those limits also receive the address of
// dimensional_units, a field of the record control that group_switches fills, so the two groups
// are linked through that flag. The flag is not read while the table is built; its address is
// passed on. Entries consist of name, field and default, with a text length before the default of
// a text key and braces around the defaults of an array.
ParamGroup group_refstate() {
  // Only refstat gets a local alias here. The name control further down is therefore the shared
  // record itself, used just for the address of one flag, and this function asks for no write
  // access to it. An alias to a copy of control would hand ranged a pointer to a local that is
  // gone after the return.
  auto& refstat = writable(orv::refstat);
  // With the defaults the diffusivity is 3.0 / (3300 * 1200), about 7.6e-7 m2/s. Conductivity may
  // be zero since it is the numerator; density and heat capacity may not, as they are divided by.
  // The defaults of q_gamma form one flat list of 40 numbers, 8 systems by 5 layers: counted from
  // 0, system 3 layer 1 is item 10 and system 4 layer 1 is item 15, so an inserted or dropped
  // number shifts all later ones. rh_halflife and topregion_thalf default to the marker unset_real
  // rather than to a usable number.
  return {"refstate",
          {
              key("di0", refstat.di0, 1.18),
              key("ra0", refstat.ra0, 100000.0),
              key("nradiogenic", refstat.nradiogenic, 1),
              key("rh", refstat.rh, {0.0}),
              key("rh_tstart", refstat.rh_tstart, 0.0),
              key("drho_thermal", refstat.drho_thermal, 0.125),
              key("perplex_properties", refstat.perplex_properties, false),
              key("perplex_hz_file", refstat.perplex_hz_file, 200, "harzburgite.dat"),
              key("perplex_bs_file", refstat.perplex_bs_file, 200, "basalt.dat"),
              key("perplex_pr_file", refstat.perplex_pr_file, 200, "primordial.dat"),
              key("perplex_py_file", refstat.perplex_py_file, 200, "pyrolite.dat"),
              key("perplex_dt", refstat.perplex_dt, 100.0),
              key("tref_surf", refstat.tref_surf, 0.64),
              key("rhoref_surf", refstat.rhoref_surf, {3240.0, 3080.0, 2900.0, 2900.0, 3080.0, 3080.0, 7000.0, 0.001}),
              key("gr_s", refstat.gr_s, {1.3}),
              key("drho_surf", refstat.drho_surf, 3000.0),
              key("drho_cmb", refstat.drho_cmb, 4337.0),
              // one row per phase system, its five layers; -1.3 in layer 1 of the melt systems 3 and 4
              key("q_gamma", refstat.q_gamma,
                  {1.0, 1.0, 1.0, 1.0, 1.0,
                   1.0, 1.0, 1.0, 1.0, 1.0,
                   -1.3, 1.0, 1.0, 1.0, 1.0,
                   -1.3, 1.0, 1.0, 1.0, 1.0,
                   1.0, 1.0, 1.0, 1.0, 1.0,
                   1.0, 1.0, 1.0, 1.0, 1.0,
                   1.0, 1.0, 1.0, 1.0, 1.0,
                   1.0, 1.0, 1.0, 1.0, 1.0}),
              key("delt0_expan", refstat.delt0_expan, {6.0}),
              key("ex_tkappa", refstat.ex_tkappa, {3.0}),
              key("ak_expan", refstat.ak_expan, {1.4}),
              key("c_dependent_heating", refstat.c_dependent_heating, false),
              key("dheat_dprim", refstat.dheat_dprim, 1.0),
              key("dheat_dbasalt", refstat.dheat_dbasalt, 1.0),
              key("rh_halflife", refstat.rh_halflife, {unset_real}),
              key("deltat_dimensional", refstat.deltat_dimensional, 2500.0),
              key("g_dimensional", refstat.g_dimensional, 9.81),
              key("gravity_3d", refstat.gravity_3d, false),
              key("core_superheat", refstat.core_superheat, 0.0),
              ranged(key("tcond_dimensional", refstat.tcond_dimensional, 3.0), zero_or_positive_finite,
                     " must be zero or positive and finite", &control.dimensional_units),
              key("core_tcond", refstat.core_tcond, 46.0),
              ranged(key("dens_dimensional", refstat.dens_dimensional, 3300.0), positive_finite,
                     " must be positive and finite", &control.dimensional_units),
              key("expan_dimensional", refstat.expan_dimensional, 0.00003),
              ranged(key("cp_dimensional", refstat.cp_dimensional, 1200.0), positive_finite,
                     " must be positive and finite", &control.dimensional_units),
              key("core_cooling", refstat.core_cooling, false),
              key("core_model", refstat.core_model, 10, "simple"),
              key("core_kppm", refstat.core_kppm, 0.0),
              key("core_tmelt0", refstat.core_tmelt0, 5600.0),
              key("core_heatcap", refstat.core_heatcap, 9570000000000.0),
              key("core_stratified", refstat.core_stratified, false),
              key("core_nsmax", refstat.core_nsmax, 1000),
              key("core_nsub_time", refstat.core_nsub_time, 10000),
              key("phase_assemblage_varies_with_c", refstat.phase_assemblage_varies_with_c, false),
              key("air_density", refstat.air_density, 0.001),
              key("topregion_adiabatic", refstat.topregion_adiabatic, false),
              key("topregion_z", refstat.topregion_z, 1.0),
              key("topregion_thalf", refstat.topregion_thalf, unset_real),
              key("birch_murnaghan", refstat.birch_murnaghan, true),
              key("k0", refstat.k0, {210000000000.0}),
              key("kp", refstat.kp, {3.9}),
              key("heterogeneous_heating", refstat.heterogeneous_heating, false),
              key("hs_zbot", refstat.hs_zbot, 0.0),
              key("hs_ztop", refstat.hs_ztop, 1.0),
              key("hs_bot", refstat.hs_bot, 0.0),
              key("hs_top", refstat.hs_top, 0.0),
              key("hs_mode", refstat.hs_mode, 1),
          }};
}

}  // namespace orv::params
