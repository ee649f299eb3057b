// Run-wide record `refstat`: the keys of parameter group refstate, then the values its owner derives from them.
// Plain data, one instance per process.
#pragma once

#include <string>

#include "base/farray.hpp"
#include "state/settings_record.hpp"

namespace orv {

struct refstat_t {
  double di0 = 0;
  double ra0 = 0;
  int nradiogenic = 0;
  FArray<double, 1> rh{Range{1, 6}};
  double rh_tstart = 0;
  double drho_thermal = 0;
  bool perplex_properties = false;
  std::string perplex_hz_file;
  std::string perplex_bs_file;
  std::string perplex_pr_file;
  std::string perplex_py_file;
  double perplex_dt = 0;
  double tref_surf = 0;
  FArray<double, 1> rhoref_surf{Range{1, 8}};
  FArray<double, 2> gr_s{Range{1, 5}, Range{1, 8}};
  double drho_surf = 0;
  double drho_cmb = 0;
  FArray<double, 2> q_gamma{Range{1, 5}, Range{1, 8}};
  FArray<double, 2> delt0_expan{Range{1, 5}, Range{1, 8}};
  FArray<double, 2> ex_tkappa{Range{1, 5}, Range{1, 8}};
  FArray<double, 2> ak_expan{Range{1, 5}, Range{1, 8}};
  bool c_dependent_heating = false;
  double dheat_dprim = 0;
  double dheat_dbasalt = 0;
  FArray<double, 1> rh_halflife{Range{1, 6}};
  double deltat_dimensional = 0;
  double g_dimensional = 0;
  bool gravity_3d = false;
  double core_superheat = 0;
  double tcond_dimensional = 0;
  double core_tcond = 0;
  double dens_dimensional = 0;
  double expan_dimensional = 0;
  double cp_dimensional = 0;
  bool core_cooling = false;
  std::string core_model;
  double core_kppm = 0;
  double core_tmelt0 = 0;
  double core_heatcap = 0;
  bool core_stratified = false;
  int core_nsmax = 0;
  int core_nsub_time = 0;
  bool phase_assemblage_varies_with_c = false;
  double air_density = 0;
  bool topregion_adiabatic = false;
  double topregion_z = 0;
  double topregion_thalf = 0;
  bool birch_murnaghan = false;
  FArray<double, 2> k0{Range{1, 5}, Range{1, 8}};
  FArray<double, 2> kp{Range{1, 5}, Range{1, 8}};
  bool heterogeneous_heating = false;
  double hs_zbot = 0;
  double hs_ztop = 0;
  double hs_bot = 0;
  double hs_top = 0;
  int hs_mode = 0;
  // derived
  // scales fixed by check_refstate: a value times its scale is the SI value
  double tkappa_dimensional = 0;  // thermal diffusivity tcond/(dens*cp), m^2/s; 1 in dimensional runs
  double density0 = 1;            // density scale: dens_dimensional in dimensional runs, else 1
  double grav0 = 1;               // gravity: g_dimensional in dimensional runs, else 1
  double deltat_super = 1;        // superadiabatic temperature scale
  double seconds_in_year = 1;     // 3.15576e7 in dimensional runs, else 1
  double cm_yr = 1;               // m/s to cm/yr in dimensional runs, else 1
  // surface values per (layer, phase system)
  FArray<double, 2> expan_s{Range{1, 5}, Range{1, 8}};   // thermal expansivity
  FArray<double, 2> cp_s{Range{1, 5}, Range{1, 8}};      // heat capacity
  FArray<double, 2> tkappa_s{Range{1, 5}, Range{1, 8}};  // thermal diffusivity
  // Set by the reference-state builder.
  int density_mode = 0;  // 2 actual density, 1 stratified reference density only, 0 constant density
  int idsurf = 0;        // half-level of the rock surface: 2*nztot, or the wall closest below the sticky air
  FArray<int, 1> nlyr{Range{1, 8}};                      // layers of each phase system
  FArray<double, 2> rho_s{Range{1, 5}, Range{1, 8}};     // density at the top of each layer's profile
  FArray<double, 2> tref_s{Range{1, 5}, Range{1, 8}};    // temperature there
  double tratio_up = 1;  // bottom boundary temperature over the adiabat's bottom temperature
  double tratio_lo = 1;  // top boundary temperature over the adiabat's surface temperature
  // Reference profiles (0:2*nztot half-levels, layer 1:5, system 1:8), identical on every process.
  FArray<double, 3> tref, rhoref, expanref, tcondref, cpref, tkapparef, co;
  // The combined adiabat of the reference composition (0:2*nztot): temperature, pressure, density.
  FArray<double, 1> tref_adiabat, pref_adiabat, rhoref_adiabat;
  double fcond = 0;        // reference conductive heat flux; Nusselt numbers are boundary fluxes over it
  double global_mass = 0;  // total mantle mass
};

ORV_SETTINGS_RECORD(refstat_t, refstat);

}  // namespace orv
