// The calibration column of the grain-size rheology: a one-dimensional
// steady model of the mantle, 400 layers over 2890 km, sheared by a plate
// moving at 3 cm per year, in which every layer dissipates the same power.
// compute_profile is one sweep over the column: the creep laws at each
// layer's temperature and pressure, the strain rate from the dissipation
// balance, a depth-proportional stress cap, the velocity integrated down
// from the plate, the viscosity relaxed in log space, the net mass flux, the
// time since the last phase transition and the grain size grown over it.
//
// Layers j = 1..400, layer 1 at the bottom; depths in km, heights of the
// velocity faces vel(j) at the bottom of layer j, vel(401) the plate.
#pragma once

#include <numbers>

#include "base/farray.hpp"

namespace orv {

// Fixed values of the column.
namespace column {
inline constexpr int nz = 400;
inline constexpr double dz = 7.225;                         // layer thickness, km
inline constexpr double v_plates = 9.506426344208685e-10;   // plate speed, m/s
inline constexpr double alpha = 0.00003;                    // thermal expansivity, 1/K
inline constexpr double g = 9.81;                           // gravity, m/s^2
inline constexpr double flux = 0.03899999999999999;         // heat flux, W/m^2
inline constexpr double cp = 1200.0;                        // heat capacity, J/(kg K)
inline constexpr double nu = 13.914814814814815;            // Nusselt number
// Power dissipated in every layer, W/m^3.
inline constexpr double di = (1.0 - 1.0 / nu) * alpha * g * flux / cp;
inline constexpr double pi = std::numbers::pi;
inline constexpr double max_time = 3.15576e16;  // 10^9 years, s
}  // namespace column

// Centre depth of layer j, km.
inline double column_depth_km(int j) { return 2890.0 - (j - 0.5) * column::dz; }

// The column record; every array over layers 1..nz, vel over 1..nz+1.
struct CalibrationColumn {
  CalibrationColumn();
  FArray<double, 1> t, rhoprof, em66dif, em66dis, gsprof, gsprof4eta, stressprof, strainrateprof, etaprof,
      etaprofold, logetavar, rheo, ggtimeup, ggtimedown, ggtimeprof, dpt;
  FArray<int, 2> nprof;   // (1:2, layer): entry 1 selects the creep parameters of the layer
  FArray<double, 1> vel;  // (1:nz+1) horizontal velocity, m/s
  double v0depthkm = 660.0;  // depth of zero velocity, km
  double intetavar = 0.0;    // accumulated relative viscosity change of a sweep
  double velintegral = 0.0;  // accumulated mass flux of a sweep
  double gs_zener[2] = {0, 0};
  double gs_fg[2] = {0, 0};
};

struct ColumnSwitches {
  bool diffusion_creep = false;
  bool dislocation_creep = false;
  bool gsevol = false;  // evolve the grain size
  bool drx = false;     // grain damage on
};

struct ColumnRheology {
  double adif = 0, adis = 0;                // strain-rate prefactors of diffusion and dislocation creep
  double vdifrescale = 0, vdisrescale = 0;  // factors on the activation volumes
  double zeta = 1;                          // velocity scale
  double ftop = 0, fbot = 0;                // damage fractions at 300 K and 4000 K
};

// Viscosity, strain rate and stress of one layer before relaxation: the
// creep laws at the layer's stress iteration, then the stress cap.
struct LayerFlow {
  double eta = 0, edot = 0, stress = 0, rheo = 0;
  double eidif = 0, eidis = 0;  // Arrhenius factors of the two mechanisms
  bool capped = false;
};
LayerFlow column_layer_flow(const CalibrationColumn& c, int j, const ColumnSwitches& sw, const ColumnRheology& rh);

// One sweep; the caller resets intetavar and velintegral to 0 and gsprof to
// 1 before it.
void compute_profile(CalibrationColumn& c, const ColumnSwitches& sw, const ColumnRheology& rh);

// Distance, m, from the centre of layer j to the last transition crossed:
// for material that has risen, the nearest transition at or below the
// layer; otherwise the nearest at or above it; 10^30 when there is none.
double distance_to_last_transition(int j, bool risen);

}  // namespace orv
