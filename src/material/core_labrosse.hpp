// Labrosse-type core model: density rho0 (1 - r^2/L^2 - A r^4/L^4) and the
// adiabat Tcen (1 - r^2/L^2 - A r^4/L^4)^gamma; a solid inner core grows
// where the adiabat meets a liquidus lowered by pressure and by the light
// element. The CMB heat flow splits into secular cooling, latent heat and
// gravitational energy, each per unit growth rate of the inner core. All SI.
#pragma once

namespace orv {

namespace labrosse {
constexpr double L = 7680000.0;            // density length scale, m
constexpr double rc = 3486000.0;           // core radius, m
constexpr double b2 = 0.2060308837890625;  // (rc/L)^2
constexpr double cmb_over_centre = 0.6978862628819584;
constexpr double cmb_area = 152708998714333.1;    // 4 pi rc^2
constexpr double k0_term = 11577.356001027323;    // k0 * 9e-9, K
constexpr double comp_term = 12571.698532329669;  // 1020 K / fc_roc_0
constexpr double fc_roc_0 = 0.08113462133831356;
constexpr double fc_roc_gamma = 0.06665512290943608;
constexpr double fc_roc_gamma2 = 0.0989487096275578;
constexpr double pc_coeff = -1.7775864910601495e28;
constexpr double pl_coeff = 18522051.17058733;
constexpr double pg_coeff = 106950637649.68437;
constexpr double conduction = 98.5203456165759;               // 16 pi gamma^2
constexpr double core_heat_capacity = 1.1848524604376746e27;  // -pc_coeff fc_roc_gamma, J/K
}  // namespace labrosse

// Liquidus at radius r and its slope.
double labrosse_liquidus(double r);
double labrosse_liquidus_slope(double r);

// Latent, gravitational and secular-cooling power per unit growth rate at
// the inner-core radius ri; the cooling term with the sign of the growth
// step (+1) or of the dissipation (-1).
double labrosse_latent(double ri);
double labrosse_gravitational(double ri);
double labrosse_secular(double ri, int sign);

// The increment dt f_cmb / (Pc+ + Pl + Pg) at ric, and the Runge-Kutta step.
double rkfd_ric_sl(double ric, double dt, double f_cmb);
void rk4_ric_sl(double& ric, double dt, double f_cmb);

// Cooling without an inner core: the decrement and the step.
double rkfd_icb_sl(double f_cmb, double dt);
void rk4_icb_sl(double& t_icb, double dt, double f_cmb);

// Advances `tcmb` (K) and `ric` (m) over `dt` seconds at the CMB heat flux
// `fc` (W/m^2); `phi_m` receives the dissipation (W). `time` is not used.
void evolve_core_labrosse(double& tcmb, double dt, double fc, double& ric, double time, double& phi_m);

}  // namespace orv
