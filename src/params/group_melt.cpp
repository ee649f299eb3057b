// Parameter group melt: melting, eruption, intrusion, melt transport and magma properties.
#include "params/param_table.hpp"
#include "state/meltstuff.hpp"

namespace orv::params {

ParamGroup group_melt() {
  auto& r = writable(meltstuff);
  return {"melt",
          {key("imode_melt", r.imode_melt, 12, "whatever"),
           key("ra_melt", r.ra_melt, 0.0),
           key("mr_melt", r.mr_melt, 1000000.0),
           key("tsol0", r.tsol0, 0.5),
           key("dtsol_dz", r.dtsol_dz, 1.0),
           key("latent_heat", r.latent_heat, 1.0),
           key("amp_melt", r.amp_melt, 0.02),
           key("eruption", r.eruption, false),
           key("erupt_fraction", r.erupt_fraction, 1.0),
           key("intrusion", r.intrusion, false),
           key("intrude_fraction", r.intrude_fraction, 1.0),
           key("outf_val", r.outf_val, -1.0),
           key("erupt_mode", r.erupt_mode, 10, "all"),
           key("solidus_function", r.solidus_function, 16, "simple"),
           key("d_intrude", r.d_intrude, 0.0),
           key("intrude_position", r.intrude_position, 10, "surface"),
           key("harzburgite_melts", r.harzburgite_melts, false),
           key("metal_melts", r.metal_melts, true),
           key("suppress_asth", r.suppress_asth, false),
           key("c_dependent_solidus", r.c_dependent_solidus, false),
           key("d_erupt_earth", r.d_erupt_earth, 1.0),
           key("erupt_threshold", r.erupt_threshold, 0.0),
           key("deltatsol_depletion_dimensional", r.deltatsol_depletion_dimensional, 60.0),
           key("deltatsol_water_dimensional", r.deltatsol_water_dimensional, 0.0),
           key("ddens_sol_liq_dimensional", r.ddens_sol_liq_dimensional, 500.0),
           key("eta_magma_dimensional", r.eta_magma_dimensional, 10.0),
           key("k0_dimensional", r.k0_dimensional, 3e-10),
           key("p_dependent_solidus", r.p_dependent_solidus, false),
           key("cf_dependent_tmelting", r.cf_dependent_tmelting, false),
           key("melt_phase_systems", r.melt_phase_systems, false),
           key("melt_segregation", r.melt_segregation, false),
           key("erupt_t_lith", r.erupt_t_lith, 1400.0),
           key("magma_effective_tcond", r.magma_effective_tcond, false),
           key("magma_tcond_max", r.magma_tcond_max, 10000000000.0),
           key("magma_toptbl_const", r.magma_toptbl_const, 1e-7),
           key("fractional_xtallisation_n_melting", r.fractional_xtallisation_n_melting, false),
           key("magma_tcond_mode", r.magma_tcond_mode, 12, "constant"),
           key("trackttgsource", r.trackttgsource, false)}};
}

}  // namespace orv::params
