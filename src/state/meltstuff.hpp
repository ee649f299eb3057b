// Run-wide record `meltstuff`: the keys of parameter group melt, then the values its owner derives from them.
// Plain data, one instance per process.
#pragma once

#include <string>

#include "base/farray.hpp"
#include "state/settings_record.hpp"

namespace orv {

struct meltstuff_t {
  std::string imode_melt;
  double ra_melt = 0.0;
  double mr_melt = 0.0;
  double tsol0 = 0.0;
  double dtsol_dz = 0.0;
  double latent_heat = 0.0;
  double amp_melt = 0.0;
  bool eruption = false;
  double erupt_fraction = 0.0;
  bool intrusion = false;
  double intrude_fraction = 0.0;
  double outf_val = 0.0;
  std::string erupt_mode;
  std::string solidus_function;
  double d_intrude = 0.0;
  std::string intrude_position;
  bool harzburgite_melts = false;
  bool metal_melts = false;
  bool suppress_asth = false;
  bool c_dependent_solidus = false;
  double d_erupt_earth = 0.0;
  double erupt_threshold = 0.0;
  double deltatsol_depletion_dimensional = 0.0;
  double deltatsol_water_dimensional = 0.0;
  double ddens_sol_liq_dimensional = 0.0;
  double eta_magma_dimensional = 0.0;
  double k0_dimensional = 0.0;
  bool p_dependent_solidus = false;
  bool cf_dependent_tmelting = false;
  bool melt_phase_systems = false;
  bool melt_segregation = false;
  double erupt_t_lith = 0.0;
  bool magma_effective_tcond = false;
  double magma_tcond_max = 0.0;
  double magma_toptbl_const = 0.0;
  bool fractional_xtallisation_n_melting = false;
  std::string magma_tcond_mode;
  bool trackttgsource = false;
  // derived
  int nmeltfields = 0;  // number of melt fields, 0 without melting
  int nmeltfieldsrock = 0;  // rock melts among them (the first entries)
  bool primordial_melts = false;  // primordial material has its own melt field (oxide mode)
  bool contcrust_melts = false;   // continental crust has its own melt field (oxide mode)
  double latent_dtmelt = 0;  // temperature change per unit of melt fraction
  double cp_melt = 0;        // heat capacity of melt
  double darcy_coeff = 0;    // Darcy coefficient of segregation
  double d_erupt = 0;        // eruption depth
  // Melt-field numbers, -1 when absent.
  int m_sio2 = -1;
  int m_mgo = -1;
  int m_feo = -1;
  int m_xo = -1;
  int m_basalt = -1;
  int m_harz = -1;
  int m_metal = -1;
  int m_prim = -1;
  int m_ccrust = -1;
};

ORV_SETTINGS_RECORD(meltstuff_t, meltstuff);

}  // namespace orv
