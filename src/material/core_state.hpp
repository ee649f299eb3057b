// The state of the core model, kept from one core step to the next: the
// inner-core radius and dynamo figure of the last step, the CMB temperature
// it left, the sensitivity of the CMB cooling rate to the bottom flux that
// the implicit conduction couples to the bottom wall, the stratified layer
// (kept in "_stratified.dat") and the record of the entropy model. Owned by
// the run state, one copy per process (every process holds the same values),
// and passed by reference to the core routines; set up by initialize_core.
#pragma once

#include "base/farray.hpp"

namespace orv {

// Constants and slowly varying values of the entropy model (SI).
struct core_consts_t {
  double alfc = 0;                    // melting-point depression factor of the light element
  double x = 0;                       // light-element mass fraction of the outer core
  double x0 = 0;                      // initial light-element fraction
  double x0mx = 0;                    // largest allowed light-element fraction
  double dcore = 0;                   // partition factor of the light element into the inner core
  double xmfac = 0;                   // factor of the compositional terms
  double tm0 = 0, tm1 = 0, tm2 = 0;   // melting curve
  double ta1 = 0, ta2 = 0;            // adiabat in pressure
  double pc = 0;                      // pressure at the centre
  double pcm = 0;                     // pressure at the CMB
  double rc = 0;                      // core radius
  double rhocen = 0;                  // density at the centre
  double xk0 = 0;                     // bulk modulus of the density profile
  double rho0 = 0;                    // zero-pressure density
  double bigg = 0;                    // gravitational constant
  double cpc = 0;                     // heat capacity
  double condc = 0;                   // thermal conductivity
  double alphac = 0;                  // thermal expansivity
  double xlh = 0;                     // latent heat of freezing
  double tor = 0;                     // age of the planet, years
  double skspec = 0;                  // not used
  int isol = 0;                       // -1 fully liquid, 0 partly solid, 1 fully solid
  int inc = 0;                        // mode of the radiogenic source
  double ccu = 0, cck = 0, ccth = 0;  // uranium, potassium, thorium mass fractions
  double rh = 0;                      // heat of reaction of the light element
  double ac = 0;                      // factor of the gravitational-energy term
  double xl = 0;                      // density length scale
  double xd = 0;                      // adiabat length scale
  double xmc = 0;                     // core mass
};

// Coefficients per unit CMB cooling rate from the last step.
struct core_entropy_t {
  double qlt = 0;  // latent heat
  double qgt = 0;  // gravitational energy
  double qst = 0;  // secular cooling (negative)
};

// The entropy model: its constants, the coefficients of the last step and
// the concentrations of its radiogenic source.
struct coremodel_t {
  core_consts_t consts;
  core_entropy_t entropy;
  double last_k = 0, last_th = 0, last_u = 0;  // concentrations the radiogenic source used last
};

struct CoreState {
  double r_ic = 0;           // inner-core radius (m)
  double entprod = 0;        // dynamo figure of the last step
  double bott_previous = 0;  // CMB temperature (model units) left by the last core step
  // Minus the CMB temperature rate (K/s) per unit of the mean bottom flux
  // (model units), from the last core step; read by the implicit conduction.
  double dtdot_df_core = 0;
  // The stratified layer: its thickness (m), the temperatures at the centre
  // and at the base of the layer (K) and the oxygen profile (1:core_nsmax).
  double s_core = 0;
  double tc_core = 0;
  double ts_core = 0;
  FArray<double, 1> c_core;
  // The entropy model ("nimmo").
  coremodel_t coremodel;
};

}  // namespace orv
