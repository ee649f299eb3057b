// Buffett-type core model: a uniform-density core of fixed radius whose
// temperature follows the adiabat T(r) = T(0) exp(-ap r^2/rc^2), with a
// solid inner core growing where the adiabat falls below a liquidus lowered
// by the light element released into the outer core. The CMB heat flow pays
// for secular cooling, latent heat and gravitational energy. All SI.
#pragma once

namespace orv {

namespace buffett {
constexpr double rc = 3486000.0;                        // core radius, m
constexpr double rc2 = 1.2152196e13;                    // rc^2
constexpr double rc3 = 4.2362555256e19;                 // rc^3
constexpr double cmb_area = 152708998714333.1;          // 4 pi rc^2
constexpr double rho = 12491.0;                         // density
constexpr double ds = 118.0;                            // entropy of freezing, J/(kg K)
constexpr double rho_cp_4pi3 = 39241633.83599011;       // (4 pi/3) rho cp
constexpr double heat_capacity = 1.66237588171285e27;   // whole core, J/K
constexpr double a = 0.021809436187795614;              // liquidus curvature factor
constexpr double ap = 0.2650325432035851;               // adiabat exponent
constexpr double cmb_over_centre = 0.7671809830426881;  // exp(-ap)
constexpr double centre_over_cmb = 1.303473394288186;   // exp(ap)
constexpr double grav_energy = 1.9814424e10;            // J/m^3 per unit volume frozen
constexpr double efs = 0.11581543793427684;             // secular-cooling efficiency
constexpr double eb = 0.8560323845686261;
}  // namespace buffett

// Liquidus at radius r (K), with the core_tmelt0 at the centre.
double buffett_liquidus(double r);

// The heat (J) that moves the inner-core boundary by one metre at radius r.
double buffett_growth_heat(double r);

// The radius increment f_cmb dt / G(ric) of the growth law.
double rkfd_ric(double ric, double f_cmb, double dt);

// One fourth-order Runge-Kutta step of the inner-core radius.
void rk4_ric(double& r_ic, double dt, double f_cmb);

// Cooling without an inner core: the decrement -f_cmb dt / C and the step.
double rkfd_icb(double f_cmb, double dt);
void rk4_icb(double& t_icb, double dt, double f_cmb);

// Advances the CMB temperature `t_cmb` (K) and the inner-core radius `r_ic`
// (m) over `dt` seconds at the CMB heat flux `f_c` (W/m^2); `phi_m` receives
// the dynamo power (W). Sets the centre temperature `tc_core`. `time` is not
// used.
void buffett_core_heat_rev(double& t_cmb, double dt, double f_c, double& r_ic, double time, double& phi_m,
                           double& tc_core);

}  // namespace orv
