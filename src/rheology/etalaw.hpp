// The viscosity law of one material point: creep by diffusion and
// dislocation, its dependence on temperature, pressure or depth, stress,
// phase, composition and melt, yielding and the cut-offs. It reads only the
// run-wide records and its arguments and keeps no state.
//
// Mechanisms: 1 diffusion creep, 2 dislocation creep, 3 the plastic bound.
// A mechanism that is off keeps the largest real. Spans are indexed from 0:
// c[i-1] is composition field i, f[i-1] melt field i.
#pragma once

#include <array>
#include <span>

namespace orv {

// Viscosity of a point. t, tp, tm: temperature there and one cell above and
// below (tp or t = -99 places every phase change at its reference
// temperature); edot, stress: strain-rate and deviatoric-stress invariants;
// d: depth; dzp, dzm: distances to the points above and below; p_in:
// pressure in the units of the reference adiabat; topt: the top wall
// temperature in force, from which the Arrhenius laws measure the absolute
// temperature (t + ts_eta - topt). On return etac holds the
// diffusion, dislocation and plastic viscosities, with 1/etac[0] + 1/etac[1]
// = 1/eta when both creep mechanisms are on. A NaN temperature ends the run
// (every process); so do unknown law numbers.
double etalaw(double t, double tp, double tm, std::span<const double> c, std::span<const double> f, double edot,
              double stress, double d, double dzp, double dzm, double p_in, double topt,
              std::array<double, 3>& etac);

// Creep viscosity of the point as a mixture of its phases; p is the law
// pressure, topt the top wall temperature as in etalaw. dvisc_phase
// receives the phase factor on the single-phase path with phase changes (it
// is left alone otherwise).
double etalaw_phase_mixture(double t, double tp, double tm, std::span<const double> c, std::span<const double> f,
                            double d, double dzp, double dzm, double p, double stress, double topt,
                            std::array<double, 3>& etac, double& dvisc_phase);

// Creep viscosities of one phase (energies e, volumes v, prefactors a per
// mechanism, stress exponent n_disl, reference stress s0, grain size gs,
// top wall temperature topt) into etac[0..1] for the active mechanisms.
void etalaw_tpsg(double t, double d, double p, double stress, double gs, const double e[2], const double v[2],
                 const double a[2], double n_disl, double s0, double topt, std::array<double, 3>& etac);

// Viscosity factor of the phase changes when phases have no parameters of
// their own.
double deta_phase(double t, double tp, double tm, std::span<const double> c, std::span<const double> f, double d,
                  double dzp, double dzm);

// Activation volumes of layer `phase` of system `system` at law pressure p.
std::array<double, 2> v_eta_of_p(double p, int phase, int system);

}  // namespace orv
