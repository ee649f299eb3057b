/*
 * Splits the material of one point into phase systems and then into the layers of each system, and
 * checks whole fields for valid fractions. The layer split first obtains the system fractions from
 * composition and melt, then hands each system's share up through its changes, using phase
 * functions that the caller has computed. The reference fractions and system indices in
 * phase_change must be set before either split is called.
 */
#include "material/phase_fractions.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "material/field_point.hpp"
#include "base/format.hpp"
#include "material/material_messages.hpp"
#include "state/comppars.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/meltstuff.hpp"
#include "state/phase_change.hpp"
#include "state/refstat.hpp"
#include "state/tracerstuff.hpp"

namespace orv {
namespace {

double sum_first(std::span<const double> v, int n) {
  double s = 0;
  for (int i = 0; i < n && i < static_cast<int>(v.size()); ++i) s += v[i];
  return s;
}

// This process prints the lines and takes every process down.
[[noreturn]] void abort_with_lines(const std::string& lines) {
  console::text(console::each_always, lines);
  console::flush(console::each_always);
  ORV_FAIL_PRINTED(local);
}

std::string cf_lines(std::span<const double> c, std::span<const double> f) {
  return free_line("C=", FmtItems().add(std::vector<double>(c.begin(), c.end()))) +
         free_line("f=", FmtItems().add(std::vector<double>(f.begin(), f.end())));
}

}  // namespace

void cf_to_sysfrac(std::span<const double> c, std::span<const double> f, SystemFractions& sysfrac) {
  const phase_change_t& p = phase_change;
  if (refstat.perplex_properties) ORV_FAIL(local, free_text("Cf_to_sysfrac should not be called with perplex_properties"));
  sysfrac.v.fill(0.0);
  if ((control.tracers || control.composition) && refstat.phase_assemblage_varies_with_c) {
    const double m = sum_first(f, meltstuff.nmeltfieldsrock);
    const double cb = sum_first(c, comppars.ncompfieldsbulk);
    if (std::fabs(cb + m - 1.0) > 0.001)
      abort_with_lines(free_line("ERROR: C+f does not add to 1.", m, cb, cb + m) + cf_lines(c, f));
    const comppars_t& k = comppars;
    // A material without a field, or with a system index outside 1..8, is left out here. The copy
    // overwrites, so nonzero amounts of two materials given the same index would not add up, and
    // the total check below would show the loss.
    auto assign = [&](int sys, int field) {
      if (field > 0 && sys >= 1 && sys <= 8) sysfrac(sys) = entry(c, field);
    };
    assign(p.sys_prim, k.c_prim);
    assign(p.sys_metal, k.c_metal);
    assign(p.sys_air, k.c_air);
    assign(p.sys_ccrust, k.c_ccrust);
    if (p.sys_ccrust >= 1 && p.sys_ccrust <= 8)
      for (int field : {k.c_archean, k.c_proterozoic, k.c_phanerozoic})
        if (field > 0) sysfrac(p.sys_ccrust) += entry(c, field);
    // Olivine share of pure harzburgite, taken from a reference mix in which basalt brings no
    // olivine. With ol_frac_ref = 0.6 and basalt_frac_ref = 0.2 it is 0.6/0.8 = 0.75; a point of
    // 0.8 harzburgite and 0.2 basalt then gets olivine 0.6 and px-gt 0.2 + 0.2 = 0.4, the
    // reference split again.
    const double ol_frac_hz = p.ol_frac_ref / (1.0 - p.basalt_frac_ref);
    if (tracerstuff.basalt_harzburgite) {
      sysfrac(p.sys_ol) = ol_frac_hz * entry(c, k.c_harz);
      sysfrac(p.sys_pxgt) = (1.0 - ol_frac_hz) * entry(c, k.c_harz) + entry(c, k.c_basalt);
    }
    const meltstuff_t& ms = meltstuff;
    // With phase systems of its own, melt is kept apart from the solid; otherwise molten basalt
    // and harzburgite are counted into the solid systems, so that the total can still reach 1.
    if (ms.melt_phase_systems) {
      if (ms.harzburgite_melts) {
        sysfrac(p.sys_melt_ol) = ol_frac_hz * entry(f, ms.m_harz);
        sysfrac(p.sys_melt_pxgt) = (1.0 - ol_frac_hz) * entry(f, ms.m_harz) + entry(f, ms.m_basalt);
      } else {
        sysfrac(p.sys_melt_pxgt) = entry(f, ms.m_basalt);
      }
      if (ms.m_prim > 0 && entry(f, ms.m_prim) > 0) ORV_FAIL(local, free_text("ERROR: Cf_to_sysfrac cannot handle molten primordial"));
      if (ms.m_ccrust > 0 && entry(f, ms.m_ccrust) > 0)
        ORV_FAIL(local, free_text("ERROR: Cf_to_sysfrac cannot handle molten continental crust"));
    } else if (m > 0) {
      sysfrac(p.sys_pxgt) += entry(f, ms.m_basalt);
      if (ms.harzburgite_melts) sysfrac(p.sys_ol) += entry(f, ms.m_harz);
    }
  } else if (p.nphase_systems == 1) {
    sysfrac(1) = 1.0;
  } else {
    sysfrac(p.sys_ol) = p.ol_frac_ref;
    sysfrac(p.sys_pxgt) = 1.0 - p.ol_frac_ref;
  }
  // Only systems up to nphase_systems count, so an amount stored under a higher index shows up as
  // a shortfall.
  double total = 0;
  for (int s = 1; s <= p.nphase_systems; ++s) total += sysfrac(s);
  if (std::fabs(total - 1.0) > 1e-5)
    abort_with_lines(free_line("ERROR: sysfrac does not sum to 1", total) + cf_lines(c, f) +
                     free_line(meltstuff.melt_phase_systems));
}

void fph_to_phasefrac(const ChangeTable& fph, std::span<const double> c, std::span<const double> f,
                      LayerTable& phasefrac) {
  SystemFractions sysfrac;
  cf_to_sysfrac(c, f, sysfrac);
  phasefrac.fill(0.0);
  for (int s = 1; s <= phase_change.nphase_systems; ++s) {
    const int nl = refstat.nlyr(s);
    const int n = phase_change.nphase(s);
    double share = sysfrac(s);  // share of the system that has passed none of the changes below layer l
    for (int l = 1; l <= nl && l <= kMaxLayers; ++l) {
      if (l <= n) {
        // Example with a share of 0.8, two changes with fph 0.25 and 0.5, and three layers: layer
        // 1 gets 0.2 and passes 0.6 on, layer 2 gets 0.3 and passes 0.3 on, layer 3 takes that
        // 0.3. The layers add up to the share again.
        phasefrac(l, s) = share * fph(l, s);
        share *= 1.0 - fph(l, s);
      } else {
        // calc_fph_dfph sets fph to 1 for changes that do not exist, so where the table still has
        // a row the share falls to 0 after this layer and nothing is counted twice.
        phasefrac(l, s) = share;
        if (l <= kMaxPhaseChanges) share *= 1.0 - fph(l, s);
      }
    }
  }
}

void cf_check(const FView<const double, 5>& c, const FView<const double, 5>& f, int nx, int ny, int nz, int nb) {
  (void)nx;
  if (!(control.tracers && control.melting)) return;
  const geominfo& g = grid.gl;
  const int nc = comppars.ncompfields, ncb = comppars.ncompfieldsbulk;
  const int nm = meltstuff.nmeltfields, nmr = meltstuff.nmeltfieldsrock;
  std::vector<double> cc(nc), fc(nm);
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = 0; iz < nz; ++iz)
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = g.yy_ixmin(iy); ix <= g.yy_ixmax(iy); ++ix) {
          for (int i = 1; i <= nc; ++i) cc[i - 1] = c(ix, iy, iz, ib, i);
          for (int i = 1; i <= nm; ++i) fc[i - 1] = f(ix, iy, iz, ib, i);
          const double m = sum_first(fc, nmr);
          const double cb = sum_first(cc, ncb);
          if (std::fabs(cb + m - 1.0) > 0.001)
            abort_with_lines(free_line("ERROR: C+f does not add to 1. at point", ix, iy, iz, ib) +
                             free_line(m, cb, cb + m) + cf_lines(cc, fc));
          // The smallest value ignores entries that are not numbers unless all are.
          auto smallest = [](const std::vector<double>& v, int n) {
            double lo = NAN;
            for (int i = 0; i < n; ++i)
              if (std::isnan(lo) || v[i] < lo) lo = std::isnan(v[i]) ? lo : v[i];
            return lo;
          };
          // The sum test alone would pass a point with fractions 1.2 and -0.2, hence the separate
          // sign tests on the rock melt and bulk fields.
          if (nmr >= 1 && smallest(fc, nmr) < 0)
            abort_with_lines(free_line("PROBLEM: negative f part", m) + free_line(ix, iy, iz, ib) +
                             free_line("f=", FmtItems().add(fc)) + free_line("C=", FmtItems().add(cc)));
          if (ncb >= 1 && smallest(cc, ncb) < 0)
            abort_with_lines(free_line("PROBLEM: negative C part", cb) + cf_lines(cc, fc));
        }
}

}  // namespace orv
