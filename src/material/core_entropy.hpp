// Entropy core model: the thermal and entropy budget of a liquid iron core
// with a growing inner core, light-element release at its boundary,
// radiogenic heating and conduction along the adiabat. Density and
// temperature follow Gaussian profiles, so every volume integral has a
// closed form. All SI except the model time, in Myr. State: the core state's
// `coremodel`, passed to each routine.
#pragma once

#include "material/core_state.hpp"

namespace orv {

// Sets the constants of m (potassium from `potassium_ppm`), clears the
// coefficients and prints the model's figures on every process.
void initialize_core_nimmo(coremodel_t& m, double potassium_ppm);

// CMB cooling rate `dtcmdt` (K/s) at the CMB heat flux `fc` (W/m^2) and
// temperature `tcmr` (K) at model time `tim` (Myr); `ri` receives the
// inner-core radius for `tcmr`, `entprod` the entropy for the dynamo (W/K).
// Advances the model m.
void evolve_core(coremodel_t& m, double fc, double tcmr, double tim, double& dtcmdt, double& ri, double& entprod);

// The inner core from the crossing of adiabat and melting curve at the CMB
// temperature `tcm`; sets the solid state and the light-element fraction
// of c.
struct solid2_result {
  double pio = 0;      // pressure at the inner-core boundary
  double ri = 0;       // inner-core radius
  double dridtcm = 0;  // d ri / d Tcmb
  double tio = 0;      // temperature at the inner-core boundary
  double tmtop = 0;    // melting temperature at the CMB
  double tmbot = 0;    // melting temperature at the centre
  double tbot = 0;     // adiabat temperature at the centre
};
solid2_result solid2(core_consts_t& c, double tcm);

// Terms of the heat and entropy budget.
struct entropy_terms {
  double ql = 0, qlt = 0, el = 0;  // latent heat
  double qk = 0, ek = 0;           // conduction along the adiabat
  double qs = 0, qst = 0, es = 0;  // secular cooling
  double eh = 0;                   // heat of reaction
  double qr = 0, er = 0;           // radiogenic heating
  double qg = 0, qgt = 0, eg = 0;  // gravitational energy
};
// `qlt`, `qst` and `qgt` start from the coefficients of the previous step
// in m (kept where the cooling rate is 0).
entropy_terms entcalc(coremodel_t& m, double ri, double dridt, double tic, double tc, double dtcdt, double hint);

// Radiogenic heating per kg of core (W/kg) at model time `tc` (Myr); the
// concentrations it used last are kept in m.
double cflux(coremodel_t& m, double tor, double tc, double pk, double pu, double pth, int in);

// Pressure at radius r; mass inside r; the integral of density times the
// gravitational potential; the series for the integral of exp(t^2).
double core_press(const core_consts_t& c, double r);
double core_mass_inside(const core_consts_t& c, double r);
double rhopsi(double r, double rc, double g, double pi, double rho_c, double l);
double sumn(double y, double factor);

}  // namespace orv
