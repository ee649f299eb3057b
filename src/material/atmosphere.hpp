// Surface and atmosphere evolution: each step a small climate model turns
// the outgassed volatiles into an atmosphere (CO2 pressure), computes the
// planetary albedo of its cloud layer, the luminosity of the star at the
// model time and from these the surface temperature (the top wall's), and the
// silicate-weathering fluxes. Lines are printed by process 0 whatever
// `quiet` says.
#pragma once

namespace orv {

// One step of the surface: the model time and top flux in SI, the
// atmosphere at the surface temperature in hand, then the new top wall
// temperature `topt` (in: the one in force, out: the new one; model units).
// Inputs: the mean top flux `ftop` and `total_time` (model units), 100 times the
// cumulative outgassed water `outgassed_amount` (0 without tracer
// chemistry), the cumulative water taken back `dmh2o_total` (kg); outputs:
// the weathering flux `fw` (tons of CO2 per year) and the ground pressure
// `psurf` (Pa).
void evolve_surface_conditions(double ftop, double total_time, double& topt, double& fw, double outgassed_amount,
                               double& psurf, double dmh2o_total);

// The atmosphere at model time `time` (Myr): `tg` (K) holds the surface
// temperature in hand and receives the new one; `fi` (W/m^2) is not used.
void evolve_atmosphere(double time, double fi, double& tg, double& fw, double outgassed_amount, double& psurf,
                       double dmh2o_total);

// Weathering rates (tons of CO2 per year) at surface temperature `tg`,
// ground pressure `pg`, CO2 pressure `pco2` and land fraction `fland`.
struct weathering {
  double fws = 0;         // supply-limited rate
  double fwco2_kin = 0;   // kinetic CO2 flux
  double fwco2_supl = 0;  // supply-limited CO2 flux
  double fwk = 0;         // kinetic rate
  bool rain = false;      // the saturation pressure is not above the ground pressure
};
weathering weathering_rate(double tg, double pg, double pco2, double fland);

// Saturation vapour pressure of water (Pa) at `tg` (K).
double saturation_vapor_pressure(double tg);

// Stellar flux (W/m^2) at distance `d` (m) and model time `time` (Myr);
// process 0 prints it.
double solar_constant(double time, double d);

// Surface radius in metres and the run's gravity (m/s^2), in either unit
// system.
double surface_radius_m();
double surface_gravity();

}  // namespace orv
