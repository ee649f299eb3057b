// Run-wide record `viscostuff`: the keys of parameter group viscosity, then the values its owner derives from them.
// Plain data, one instance per process.
#pragma once

#include <string>

#include "base/farray.hpp"

namespace orv {

struct viscostuff_t {
  int ietalaw = 0;
  FArray<double, 3> e_eta{Range{1, 2}, Range{1, 5}, Range{1, 8}};
  FArray<double, 3> v_eta{Range{1, 2}, Range{1, 5}, Range{1, 8}};
  FArray<double, 3> pdecay_v{Range{1, 2}, Range{1, 5}, Range{1, 8}};
  double ts_eta = 0;
  FArray<double, 2> n_eta{Range{1, 5}, Range{1, 8}};
  double eta0 = 0;
  double t0_eta = 0;
  double d0_eta = 0;
  FArray<double, 2> stress0_eta{Range{1, 5}, Range{1, 8}};
  FArray<double, 2> deta_p{Range{1, 5}, Range{1, 8}};
  bool deta_p_correct_jumps = false;
  bool diffusion_creep = false;
  bool dislocation_creep = false;
  double eta_max = 0;
  double eta_min = 0;
  double eta_minmax_depthmax = 0;
  double deta_basalt = 0;
  double deta_ccrust = 0;
  double deta_primordial = 0;
  double deta_metal = 0;
  double deta_water = 0;
  double deta_archean = 0;
  double deta_proterozoic = 0;
  double deta_phanerozoic = 0;
  int etalaw_archean = 0;
  int etalaw_proterozoic = 0;
  int etalaw_phanerozoic = 0;
  int etalaw_basalt = 0;
  int etalaw_ccrust = 0;
  int etalaw_metal = 0;
  int etalaw_melt = 0;
  int etalaw_primordial = 0;
  int etalaw_water = 0;
  double c0eta_basalt = 0;
  double c0eta_ccrust = 0;
  double c0eta_primordial = 0;
  double c0eta_metal = 0;
  double c0eta_water = 0;
  double c0eta_archean = 0;
  double c0eta_proterozoic = 0;
  double c0eta_phanerozoic = 0;
  bool weak_line = false;
  double weak_dx = 0;
  double weak_dz = 0;
  double weak_eta = 0;
  bool strong_cont_rafts = false;
  double strong_eta = 0;
  double strong_dz = 0;
  bool vertonly_eta = false;
  bool horzonly_eta = false;
  bool plasticity = false;
  bool c_dependent_yieldpars = false;
  double stressy_eta = 0;
  double dstressy_eta_dp = 0;
  double cohesion_eta = 0;
  double frictioncoeff_eta = 0;
  double stressy_basalt = 0;
  double dstressy_basalt = 0;
  double cohesion_basalt = 0;
  double frictioncoeff_basalt = 0;
  double stressy_ccrust = 0;
  double dstressy_ccrust = 0;
  double cohesion_ccrust = 0;
  double frictioncoeff_ccrust = 0;
  double stressy_archean = 0;
  double dstressy_archean = 0;
  double cohesion_archean = 0;
  double frictioncoeff_archean = 0;
  double stressy_proterozoic = 0;
  double dstressy_proterozoic = 0;
  double cohesion_proterozoic = 0;
  double frictioncoeff_proterozoic = 0;
  double stressy_phanerozoic = 0;
  double dstressy_phanerozoic = 0;
  double cohesion_phanerozoic = 0;
  double frictioncoeff_phanerozoic = 0;
  double stressy_metal = 0;
  double dstressy_metal = 0;
  double cohesion_metal = 0;
  double frictioncoeff_metal = 0;
  double stressy_primordial = 0;
  double dstressy_primordial = 0;
  double cohesion_primordial = 0;
  double frictioncoeff_primordial = 0;
  int d_etalaw = 0;
  std::string rheal_law;
  double e_rh = 0;
  double f_eta = 0;
  bool eta_melt = false;
  double deta_melt = 0;
  bool mean_t_eta = false;
  double t0_tmean = 0;
  double e_eta_tmean = 0;
  double eta_conv = 0;
  double alpha_eta = 0;
  int maxits_eta = 0;
  bool aniso_visc_shear = false;
  bool aniso_visc_normal = false;
  std::string visc_interp_law;
  bool phase_dep_eeta = false;
  double eta_air = 0;
  bool pressuredeprheology = false;
  bool pressuredepvact = false;
  bool rafromrheolpref = false;
  FArray<double, 3> rheopref{Range{1, 2}, Range{1, 5}, Range{1, 8}};
  bool visc_jump = false;
  double dzeta = 0;
  FArray<double, 1> z_eta_jump{Range{1, 2}};
  bool impose_radial_visc = false;
  std::string planet_visc_name;
  double eta_scale = 0;
  double eta_scale_max = 0;
  bool rheological_transition_solid = false;
  double rheological_threshold_weak_phase = 0;
  bool melt_phase_has_solid_viscosity = false;
  // derived
  int nviscpoints = 1;  // viscosity slots per point; slot 1 is the cell centre (set by the rheology set-up)
};

inline viscostuff_t viscostuff;

}  // namespace orv
