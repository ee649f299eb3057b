// What the keys of group boundaries mean, for the parameter reference.
#include "params/key_docs.hpp"

namespace orv::params {

// Builds the table anew on each call and returns it by value; the strings are literals, so the
// pointers stay valid for the whole run. Each row fills a KeyDoc by position: name, meaning,
// dimensional unit, non-dimensional unit, needs. All five are plain C strings, so the compiler
// accepts two swapped columns. A dropped comma also compiles: the neighbouring literals join into
// one field, the later fields shift up and needs becomes a null pointer. Where a meaning is split
// over several literals, each piece must carry its own space at the join, or two words run
// together.
GroupDoc key_docs_boundaries() {
  // Some rows depend on each other, so edit them together. bott_val 0 with 'iso' stands for a
  // derived value: with topt_val 300 K, an adiabatic rise of 1000 K and a temperature scale of
  // 2500 K the bottom is at 3800 K. free_surface_duretz turns air_layer on, which rules out
  // zero_surface_mean_flow, whose needs column asks for air_layer off. In x_bc the first letter is
  // the minus side, so 'rp' reflects there and is permeable on the plus side. The file interval
  // and reconstruction ages are in Myr in both unit columns, unlike the scaled lengths and
  // velocities.
  return {
      "The temperature and velocity conditions on the top, bottom and side walls, the air layer above a "
      "free surface, imposed plate velocities and the models of the surface temperature. Temperatures "
      "are in kelvin in a dimensional run and fractions of the temperature scale (deltat_dimensional) "
      "otherwise; velocities in m/s or in mantle depths per diffusion time.",
      {
          {"topt_mode",
           "Temperature condition at the top: 'isothermal' (topt_val), 'radiative' (radiative "
           "balance with tsurf_eqm; dimensional runs only), 'TidallyLocked', 'Mercury' "
           "(temperature by latitude), 'permeable' (outt_val), anything else zero flux",
           "none", "none", ""},
          {"topt_val", "Temperature of the top wall (the surface); the atmosphere model changes it", "K",
           "fraction of the temperature scale", ""},
          {"bott_mode",
           "Temperature condition at the bottom: 'iso' (bott_val), 'iso0flux' (the mean of the "
           "lowest cells: no net flux), 'flux' (no heat flows through the bottom; bott_val is "
           "set to 0), 'patch' or 'patchg' (a hot patch, sharp or Gaussian)",
           "none", "none", ""},
          {"bott_val",
           "Temperature of the bottom wall; 0 with bott_mode 'iso': topt_val plus the rise along the "
           "reference adiabat plus the temperature scale; core_cooling changes it",
           "K", "fraction of the temperature scale", "bott_mode iso or patch"},
          {"outt_val", "Temperature of material entering through a permeable wall", "K",
           "fraction of the temperature scale", "a permeable wall"},
          {"topv_mode",
           "Velocity condition at the top: 'free-slip', 'rigid', 'moving', 'spreading', "
           "'extension', 'convergence' (with x_spread, v_spread), 'plates:Vosk', "
           "'plates:Pannor', 'plates:grid' (imposed plates), 'permeable'",
           "none", "none", ""},
          {"botv_mode",
           "Velocity condition at the bottom: 'free-slip', 'rigid', 'moving' (v_mantle) or "
           "'permeable'",
           "none", "none", ""},
          {"x_patch", "x position of the centre of the bottom temperature patch", "m (box) or radians",
           "mantle depths (box) or radians", "bott_mode patch"},
          {"y_patch", "y position of the centre of the bottom temperature patch", "m (box) or radians",
           "mantle depths (box) or radians", "bott_mode patch"},
          {"r_patch", "Radius of the bottom temperature patch", "m (box) or radians", "mantle depths (box) or radians",
           "bott_mode patch"},
          {"x_spread", "x position of the spreading centre or convergent margin at the top", "m", "mantle depths",
           "topv_mode spreading or convergence"},
          {"v_spread", "Surface speed of the moving, spreading, extending or converging top", "m/s",
           "mantle depths per diffusion time", "topv_mode moving, spreading, extension or convergence"},
          {"nx_plates", "Number of imposed plates in x", "none", "none", "topv_mode plates:grid"},
          {"ny_plates", "Number of imposed plates in y", "none", "none", "topv_mode plates:grid"},
          {"x_bc",
           "Conditions of the two x walls, one letter each (minus side, plus side): 'r' "
           "reflecting, 'n' no slip, 'p' permeable, 's' or 'l' imposed x velocity, 'ww' periodic, "
           "'yy' Yin-Yang; set to 'rr' in spherical shapes",
           "none", "none", ""},
          {"y_bc", "Conditions of the two y walls, as x_bc (letters r, n, p, or 'ww' or 'yy')", "none", "none", ""},
          {"v_mantle", "Speed of the bottom wall relative to the top", "m/s", "mantle depths per diffusion time",
           "botv_mode moving"},
          {"air_layer",
           "A layer of weak air above a free surface (on tracers); switched on by "
           "free_surface_duretz",
           "none", "none", "tracers"},
          {"air_thickness", "Thickness of the air layer", "m", "fraction of the mantle depth", "air_layer"},
          {"air_threshold",
           "Air fraction above which a cell counts as air (held at the top temperature, "
           "given the air viscosity)",
           "none", "none", "air_layer"},
          {"virtual_bndry_distance",
           "Distance of the virtual wall beyond a permeable bottom; negative: "
           "the mantle depth",
           "m", "mantle depths", "botv_mode permeable"},
          {"zero_surface_mean_flow",
           "Remove the mean horizontal flow of the surface (rather than of the "
           "whole domain) after each solve",
           "none", "none", "air_layer off"},
          {"tsurf_eqm", "Equilibrium surface temperature of the radiative balance", "K", "K", "topt_mode radiative"},
          {"topt_locked_subsolar", "Surface temperature at the point facing the star", "K",
           "fraction of the temperature scale", "topt_mode TidallyLocked"},
          {"topt_locked_farside", "Surface temperature on the far side from the star", "K",
           "fraction of the temperature scale", "topt_mode TidallyLocked"},
          {"vbc_file_stem", "Stem of the imposed surface-velocity files", "none", "none", "topv_mode plates:Pannor"},
          {"plateid_file_stem", "Stem of the plate-identity files", "none", "none", "topv_mode plates:Pannor"},
          {"vbc_file_interval_myr", "Time between successive velocity and plate-identity files", "Myr", "Myr",
           "topv_mode plates:Pannor"},
          {"vbc_file_start_myr", "Age of the first velocity and plate-identity file", "Myr", "Myr",
           "topv_mode plates:Pannor"},
          {"platerecon_time_origin", "Age of the plate reconstruction at which the imposed plates start", "Myr", "Myr",
           "topv_mode plates:Vosk"},
          {"platerecon_time_init",
           "Model time spent before the reconstruction starts (initialisation "
           "stage)",
           "Myr", "Myr", "topv_mode plates:Vosk"},
          {"platerecon_time_end", "Reconstruction age at which the run ends", "Myr", "Myr", "topv_mode plates:Vosk"},
          {"atmosphere_heatloss_factor",
           "Divides the heat loss through the atmosphere in the radiative "
           "balance",
           "none", "none", "topt_mode radiative"},
          {"free_surface_duretz",
           "Free surface with zero-viscosity air; switches air_layer and "
           "total_pressure on",
           "none", "none", "tracers"},
      }};
}

}  // namespace orv::params
