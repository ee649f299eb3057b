/*
 * Settles the melt options from the switches already read and writes the result back to the shared
 * settings. The melt fields are numbered first, the options are then tested against each other,
 * and the melt constants and the eruption and intrusion shares come last. This order is binding,
 * because the first stage also clears options that cannot apply, and the later tests and messages
 * must see only what is still in force. With melting off the routine leaves before the constants
 * and shares, which then keep their earlier values.
 */
#include "melting/melt_registry.hpp"

#include <cmath>

#include "base/fatal.hpp"
#include "material/material_messages.hpp"
#include "state/control.hpp"
#include "state/meltstuff.hpp"
#include "state/phase_change.hpp"
#include "state/refstat.hpp"
#include "state/settings_writer.hpp"
#include "state/timestep.hpp"
#include "state/tracerstuff.hpp"

namespace orv {
namespace {

// A share of extractable melt clamped to 0..1; a value that is not a number
// counts as too large.
double clamp_fraction(double f) {
  if (!(f <= 1.0)) return 1.0;
  return f < 0.0 ? 0.0 : f;
}

}  // namespace

void check_melting() {
  meltstuff_t& m = writable(meltstuff);
  tracerstuff_t& ts = writable(tracerstuff);
  const control_t& c = control;

  // The count restarts from 0 and -1 marks a field the run does not carry, so a repeated call
  // cannot keep old numbers.
  m.nmeltfields = 0;
  for (int* i : {&m.m_sio2, &m.m_mgo, &m.m_feo, &m.m_xo, &m.m_basalt, &m.m_harz, &m.m_prim, &m.m_ccrust, &m.m_metal})
    *i = -1;
  // Hands out the next free number, so the order of the calls below fixes the field order. In
  // oxide mode five fields are taken already and harzburgite becomes 6.
  auto append = [&](int& index) { index = ++m.nmeltfields; };

  if (c.melting) {
    say0("********** Melting ON ***********");
    if (!c.tracers) ORV_FAIL(collective, "ERROR: need tracers when including melting");
    if (ts.oxides_compositions) {
      say0("  Melt composition expressed as oxide fractions");
      m.m_sio2 = 1;
      m.m_mgo = 2;
      m.m_feo = 3;
      m.m_xo = 4;
      m.m_basalt = 5;
      m.nmeltfields = 5;
      // Rock melt is summed over fields 1 to nmeltfieldsrock. Here these are the four oxides
      // alone, because the basalt and harzburgite fields describe the same melt again and would
      // count it twice.
      m.nmeltfieldsrock = 4;
      ts.basalt_harzburgite = true;
      // The oxide split reads the harzburgite melt field without testing for it, so oxide mode
      // needs it registered.
      m.harzburgite_melts = true;
      m.primordial_melts = ts.primordial_layer;
      m.contcrust_melts = ts.continental_crust;
    } else {
      m.primordial_melts = m.contcrust_melts = false;
      if (!ts.basalt_harzburgite) ORV_FAIL(collective, "ERROR: need basalt_harzburgite in order to treat melting");
      m.m_basalt = 1;
      m.nmeltfields = 1;
    }
    if (m.harzburgite_melts) {
      say0("  Both basaltic & harzburgitic rocks melt");
      append(m.m_harz);
    } else {
      say0("  Only basaltic rock melts");
    }
    if (m.primordial_melts) {
      say0("  Primordial rocks melt");
      append(m.m_prim);
    }
    if (m.contcrust_melts) {
      say0("  Continental crust melts");
      append(m.m_ccrust);
    }
    // Taken before metal is appended, which keeps metal out of the rock melt sum: basalt,
    // harzburgite and metal give three fields, two of them rock.
    if (!ts.oxides_compositions) m.nmeltfieldsrock = m.nmeltfields;
    if (m.metal_melts && ts.metal) {
      say0("  Metal melts");
      append(m.m_metal);
    } else {
      m.metal_melts = false;
    }
  } else {
    say0("********** Melting OFF ***********");
    // Velocity code tests melt_segregation without control.melting, so clearing it here is what
    // keeps melt and solid together.
    m.melt_segregation = m.magma_effective_tcond = m.harzburgite_melts = false;
    m.primordial_melts = m.contcrust_melts = m.metal_melts = m.melt_phase_systems = false;
  }

  if (m.p_dependent_solidus) {
    say0("  Solidus dependent on TOTAL pressure");
    if (!c.total_pressure) ORV_FAIL(collective, "ERROR: total_pressure must be .true. for p_dependent_solidus");
    if (m.solidus_function.substr(0, 6) == "simple")
      ORV_FAIL(collective, "ERROR: p_dependent solidus not implemented with simple_solidus");
  } else {
    say0("  Solidus dependent on depth (static pressure)");
  }
  // The source windows are pressures of the whole column, not the dynamic
  // pressure alone.
  if (m.trackttgsource && !c.total_pressure) ORV_FAIL(collective, "ERROR: total_pressure must be .true. for trackttgsource");
  // The new treatment wins when both are asked for, and the test for a zero reference share below
  // then no longer applies.
  if (m.cf_dependent_tmelting) {
    m.c_dependent_solidus = false;
    say0("  Melting T changes with solid & melt composition (new treatment)");
  }
  if (m.c_dependent_solidus) say0("  Solidus changes linearly with depletion and/or water (old treatment)");
  // The depletion shift divides by the reference basalt share, and the
  // composition-dependent melting temperature by 1 minus it.
  const double bref = phase_change.basalt_frac_ref;
  if (m.c_dependent_solidus && bref == 0)
    ORV_FAIL(collective, "ERROR: basalt_frac_ref must not be 0 with c_dependent_solidus");
  if (m.cf_dependent_tmelting && bref == 1)
    ORV_FAIL(collective, "ERROR: basalt_frac_ref must not be 1 with cf_dependent_tmelting");
  if (m.magma_effective_tcond) {
    say0("  Effective conductivity for large melt fractions ON!");
    if (!timestep.diffusion_implicit) ORV_FAIL(collective, "ERROR: Must use implicit diffusion for magma_effective_tcond");
  }

  if (!c.melting) {
    say0("");
    return;
  }

  say0(m.melt_phase_systems ? "  Melt treated as two endmember phase systems" : "  Fixed melt-solid density contrast");
  say0(m.melt_segregation ? "  Melt segregation ON" : "  Melt segregation OFF");

  const refstat_t& r = refstat;
  if (c.dimensional_units) {
    say0("  *Inputs ra_melt and mr_melt are ignored because dimensional_units");
    m.ra_melt = m.ddens_sol_liq_dimensional;
    m.mr_melt = 1;
    m.cp_melt = r.cp_s(1, 1);
    // Temperature change of a cell that melts completely: with a value of 300, a melt change of
    // 0.1 cools the cell by 30.
    m.latent_dtmelt = m.latent_heat / m.cp_melt;
    m.darcy_coeff = m.k0_dimensional * r.grav0 / m.eta_magma_dimensional;
    // Scaling by the inverse of gravity keeps gravity times d_erupt constant, so half the gravity
    // doubles it.
    m.d_erupt = 9.81 / r.grav0 * m.d_erupt_earth;
  } else {
    m.cp_melt = 1;
    m.latent_dtmelt = m.latent_heat;
    m.darcy_coeff = r.ra0 / (m.mr_melt * r.drho_thermal);
    m.d_erupt = 9.81 / r.g_dimensional * m.d_erupt_earth;
  }

  if (m.eruption) {
    say0("  Eruption ON");
    m.erupt_fraction = clamp_fraction(m.erupt_fraction);
  } else {
    say0("  Eruption OFF");
    m.erupt_fraction = 0;
  }
  if (m.intrusion) {
    say0("  Intrusion ON");
    if (!c.tracers) ORV_FAIL(collective, "ERROR: intrusion requires tracer melting treatment");
    m.intrude_fraction = clamp_fraction(m.intrude_fraction);
    // Each share is within 0 to 1 by now, yet together they could take more melt than there is:
    // 0.7 and 0.5 stop the run.
    if (m.eruption && m.erupt_fraction + m.intrude_fraction > 1)
      ORV_FAIL(collective, "ERROR: erupt_fraction+intrude_fraction>1");
  } else {
    say0("  Intrusion OFF");
    m.intrude_fraction = 0;
  }
  say0("");
}

}  // namespace orv
