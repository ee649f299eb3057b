// Run-wide record `viscostuff`: the keys of parameter group viscosity, then the values its owner derives from them.
// Plain data, one instance per process.
#pragma once

#include <string>

#include "base/farray.hpp"
#include "state/settings_record.hpp"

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
  // derived (set by the rheology set-up)
  double rconst = 1;   // gas constant of the Arrhenius laws: 8.3144598 in dimensional runs, 1 otherwise
  double p0_eta = 0;   // reference-adiabat pressure at the reference depth
  double pd0_eta = 0;  // reference pressure in the units of the laws
  // Prefactors per (mechanism, layer, phase system): the natural logarithm of
  // the prefactor for laws 1-4, the prefactor itself for law 6.
  FArray<double, 3> a_eta{Range{1, 2}, Range{1, 5}, Range{1, 8}};
  // Per composition field: law, reference concentration (grain size: reference
  // grain size), contrast (grain size: exponent) and yield parameters.
  FArray<int, 1> c_etalaw{Range{1, 25}};
  FArray<double, 1> c0_eta{Range{1, 25}};
  FArray<double, 1> deta_c{Range{1, 25}};
  FArray<double, 1> stressy_etac{Range{1, 25}};
  FArray<double, 1> dstressy_etac{Range{1, 25}};
  FArray<double, 1> cohesion_etac{Range{1, 25}};
  FArray<double, 1> frictioncoeff_etac{Range{1, 25}};
  bool const_eta = false;  // the viscosity is constant
  FArray<double, 1> eta_struc;  // (-1:nztot) imposed radial viscosity profile

  // Slots of the viscosity field (x, y, z, block, slot). The normal
  // (cell-centre) viscosities exx, eyy, ezz; the shear viscosities of the x-y,
  // x-z and y-z edges, first letter the momentum component that uses them;
  // the diagonals of the three momentum equations and of the continuity
  // equation; the dislocation-plus-plastic share eratio (0: no slot). Names
  // that share a number share one stored value.
  int exx = 0, exy = 0, exz = 0, eyx = 0, eyy = 0, eyz = 0, ezx = 0, ezy = 0, ezz = 0;
  int exmom = 0, eymom = 0, ezmom = 0, econt = 0, eratio = 0;
  // The same numbers under their spherical names (t colatitude, p longitude, r radius).
  int ett = 0, etp = 0, etr = 0, ept = 0, epp = 0, epr = 0, ert = 0, erp = 0, err = 0;
  int etmom = 0, epmom = 0, ermom = 0;
  int nviscpoints = 1;  // viscosity slots per point; slot 1 is the cell centre
};

ORV_SETTINGS_RECORD(viscostuff_t, viscostuff);

}  // namespace orv
