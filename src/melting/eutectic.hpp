// Melting in a two-component system with two eutectics: a self-contained
// model that the time loop does not call. The phase diagram is fixed
// (composition c from 0 to 1, temperatures in kelvin): end members at c = 0
// (3000 K) and c = 1 (2700 K), an intermediate compound at c = 0.5 (2300 K),
// eutectics at c = 0.4 (2100 K) and c = 0.6 (2000 K). Energy is conserved
// through a potential temperature t + 500 f (latent heat 5e5 over heat
// capacity 1000).
#pragma once

namespace orv {

// Equilibrium state of one side of one eutectic.
struct EutecticState {
  double f = 0;       // melt fraction
  double t = 0;       // temperature
  double c_sol = 0;   // composition of the solid
  double c_melt = 0;  // composition of the melt
};

// One side of a eutectic in normalised coordinates: composition 0 at the
// end member and 1 at the eutectic, temperatures measured from the eutectic
// temperature; t_end is the end member's height above the eutectic, dtm the
// temperature equivalent of the latent heat of the whole mass and t_p the
// potential temperature (temperature + dtm * melt fraction). The liquidus
// is the straight line from (0, t_end) to (1, 0).
EutecticState eutectic_triangle_solve(double c, double t_p, double t_end, double dtm);

// Melt fraction f_old, temperature t_old and bulk composition c_bulk to the
// equilibrium melt fraction, temperature, solid and melt compositions of the
// fixed diagram.
EutecticState eutectic_ftc_to_ftcc_bi(double f_old, double t_old, double c_bulk);

}  // namespace orv
