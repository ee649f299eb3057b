// Keys of group boundaries (record bcs): temperature and velocity conditions
// of top, bottom and sides, air layer, imposed plates, surface temperature models.
#include "params/param_table.hpp"
#include "state/bcs.hpp"

namespace orv::params {

// Builds the group by value: its name, a help text, and one key per field of the bcs record. The
// mode keys decide which of the others matter. With topv_mode 'plates:grid' the plate counts
// nx_plates and ny_plates apply, with 'plates:Pannor' the file stems, interval and start age, and
// with 'plates:Vosk' the three platerecon times. The last string of each key records this
// dependence, so a new mode that reuses an existing key needs that string extended as well.
ParamGroup group_boundaries() {
  // The orv:: qualifier is required. The local reference has the same name as the global record
  // and is already in scope inside its own initializer, so a plain writable(bcs) would name the
  // reference being declared and would not compile.
  auto& bcs = writable(orv::bcs);
  // Each key has one default for both unit systems, so the literal changes meaning with the kind
  // of run: air_thickness 0.1 is a tenth of the mantle depth in a non-dimensional run but 0.1 m in
  // a dimensional one, and topt_val 300.0 is 300 K or 300 temperature scales. Some values are
  // signals: bott_val 0 with 'iso' asks for a derived temperature, so a 300 K top, a 200 K
  // adiabatic rise and a 2500 K scale give 3000 K, and a negative virtual_bndry_distance stands
  // for the mantle depth. In x_bc the letter order matters: 'rn' reflects at the minus side and is
  // no-slip at the plus side.
  return {
      "boundaries",
      "The temperature and velocity conditions on the top, bottom and side walls, the air layer above a free surface, "
      "imposed plate velocities and the models of the surface temperature. Temperatures are in kelvin in a dimensional "
      "run and fractions of the temperature scale (deltat_dimensional) otherwise; velocities in m/s or in mantle "
      "depths per diffusion time.",
      {
          key("topt_mode", bcs.topt_mode, 16, "isothermal",
              {"Temperature condition at the top: 'isothermal' (topt_val), 'radiative' (radiative balance with "
               "tsurf_eqm; dimensional runs only), 'TidallyLocked', 'Mercury' (temperature by latitude), 'permeable' "
               "(outt_val), anything else zero flux",
               "none", "none", ""}),
          key("topt_val", bcs.topt_val, 300.0,
              {"Temperature of the top wall (the surface); the atmosphere model changes it", "K",
               "fraction of the temperature scale", ""}),
          key("bott_mode", bcs.bott_mode, 16, "iso",
              {"Temperature condition at the bottom: 'iso' (bott_val), 'iso0flux' (the mean of the lowest cells: no "
               "net flux), 'flux' (no heat flows through the bottom; bott_val is set to 0), 'patch' or 'patchg' (a hot "
               "patch, sharp or Gaussian)",
               "none", "none", ""}),
          key("bott_val", bcs.bott_val, 0.0,
              {"Temperature of the bottom wall; 0 with bott_mode 'iso': topt_val plus the rise along the reference "
               "adiabat plus the temperature scale; core_cooling changes it",
               "K", "fraction of the temperature scale", "bott_mode iso or patch"}),
          key("outt_val", bcs.outt_val, -1.0,
              {"Temperature of material entering through a permeable wall", "K", "fraction of the temperature scale",
               "a permeable wall"}),
          key("topv_mode", bcs.topv_mode, 16, "free-slip",
              {"Velocity condition at the top: 'free-slip', 'rigid', 'moving', 'spreading', 'extension', 'convergence' "
               "(with x_spread, v_spread), 'plates:Vosk', 'plates:Pannor', 'plates:grid' (imposed plates), 'permeable'",
               "none", "none", ""}),
          key("botv_mode", bcs.botv_mode, 16, "free-slip",
              {"Velocity condition at the bottom: 'free-slip', 'rigid', 'moving' (v_mantle) or 'permeable'", "none",
               "none", ""}),
          key("x_patch", bcs.x_patch, 0.5,
              {"x position of the centre of the bottom temperature patch", "m (box) or radians",
               "mantle depths (box) or radians", "bott_mode patch"}),
          key("y_patch", bcs.y_patch, 0.5,
              {"y position of the centre of the bottom temperature patch", "m (box) or radians",
               "mantle depths (box) or radians", "bott_mode patch"}),
          key("r_patch", bcs.r_patch, 0.1,
              {"Radius of the bottom temperature patch", "m (box) or radians", "mantle depths (box) or radians",
               "bott_mode patch"}),
          key("x_spread", bcs.x_spread, 0.0,
              {"x position of the spreading centre or convergent margin at the top", "m", "mantle depths",
               "topv_mode spreading or convergence"}),
          key("v_spread", bcs.v_spread, 0.0,
              {"Surface speed of the moving, spreading, extending or converging top", "m/s",
               "mantle depths per diffusion time", "topv_mode moving, spreading, extension or convergence"}),
          key("nx_plates", bcs.nx_plates, 2,
              {"Number of imposed plates in x", "none", "none", "topv_mode plates:grid"}),
          key("ny_plates", bcs.ny_plates, 2,
              {"Number of imposed plates in y", "none", "none", "topv_mode plates:grid"}),
          key("x_bc", bcs.x_bc, 2, "ww",
              {"Conditions of the two x walls, one letter each (minus side, plus side): 'r' reflecting, 'n' no slip, "
               "'p' permeable, 's' or 'l' imposed x velocity, 'ww' periodic, 'yy' Yin-Yang; set to 'rr' in spherical "
               "shapes",
               "none", "none", ""}),
          key("y_bc", bcs.y_bc, 2, "ww",
              {"Conditions of the two y walls, as x_bc (letters r, n, p, or 'ww' or 'yy')", "none", "none", ""}),
          key("v_mantle", bcs.v_mantle, 0.0,
              {"Speed of the bottom wall relative to the top", "m/s", "mantle depths per diffusion time",
               "botv_mode moving"}),
          key("air_layer", bcs.air_layer, false,
              {"A layer of weak air above a free surface (on tracers); switched on by free_surface_duretz", "none",
               "none", "tracers"}),
          key("air_thickness", bcs.air_thickness, 0.1,
              {"Thickness of the air layer", "m", "fraction of the mantle depth", "air_layer"}),
          key("air_threshold", bcs.air_threshold, 0.8,
              {"Air fraction above which a cell counts as air (held at the top temperature, given the air viscosity)",
               "none", "none", "air_layer"}),
          key("virtual_bndry_distance", bcs.virtual_bndry_distance, -1.0,
              {"Distance of the virtual wall beyond a permeable bottom; negative: the mantle depth", "m",
               "mantle depths", "botv_mode permeable"}),
          key("zero_surface_mean_flow", bcs.zero_surface_mean_flow, true,
              {"Remove the mean horizontal flow of the surface (rather than of the whole domain) after each solve",
               "none", "none", "air_layer off"}),
          key("tsurf_eqm", bcs.tsurf_eqm, 300.0,
              {"Equilibrium surface temperature of the radiative balance", "K", "K", "topt_mode radiative"}),
          key("topt_locked_subsolar", bcs.topt_locked_subsolar, 300.0,
              {"Surface temperature at the point facing the star", "K", "fraction of the temperature scale",
               "topt_mode TidallyLocked"}),
          key("topt_locked_farside", bcs.topt_locked_farside, 200.0,
              {"Surface temperature on the far side from the star", "K", "fraction of the temperature scale",
               "topt_mode TidallyLocked"}),
          key("vbc_file_stem", bcs.vbc_file_stem, 100, "vbc",
              {"Stem of the imposed surface-velocity files", "none", "none", "topv_mode plates:Pannor"}),
          key("plateid_file_stem", bcs.plateid_file_stem, 100, "pid",
              {"Stem of the plate-identity files", "none", "none", "topv_mode plates:Pannor"}),
          key("vbc_file_interval_myr", bcs.vbc_file_interval_myr, 1.0,
              {"Time between successive velocity and plate-identity files", "Myr", "Myr", "topv_mode plates:Pannor"}),
          key("vbc_file_start_myr", bcs.vbc_file_start_myr, -70.0,
              {"Age of the first velocity and plate-identity file", "Myr", "Myr", "topv_mode plates:Pannor"}),
          key("platerecon_time_origin", bcs.platerecon_time_origin, 0.0,
              {"Age of the plate reconstruction at which the imposed plates start", "Myr", "Myr",
               "topv_mode plates:Vosk"}),
          key("platerecon_time_init", bcs.platerecon_time_init, 0.0,
              {"Model time spent before the reconstruction starts (initialisation stage)", "Myr", "Myr",
               "topv_mode plates:Vosk"}),
          key("platerecon_time_end", bcs.platerecon_time_end, 0.0,
              {"Reconstruction age at which the run ends", "Myr", "Myr", "topv_mode plates:Vosk"}),
          key("atmosphere_heatloss_factor", bcs.atmosphere_heatloss_factor, 1.0,
              {"Divides the heat loss through the atmosphere in the radiative balance", "none", "none",
               "topt_mode radiative"}),
          key("free_surface_duretz", bcs.free_surface_duretz, false,
              {"Free surface with zero-viscosity air; switches air_layer and total_pressure on", "none", "none",
               "tracers"}),
      }};
}

}  // namespace orv::params
