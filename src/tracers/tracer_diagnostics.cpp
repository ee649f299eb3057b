#include "tracers/tracer_diagnostics.hpp"

#include <iostream>
#include <vector>

#include "base/fatal.hpp"
#include "base/format.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/tracerstuff.hpp"

namespace orv {

double entrainment(const TracerStore& ts, double d) {
  if (!control.tracers) return 0.0;
  const tracerstuff_t& t = tracerstuff;
  const geominfo& g = grid.gl;
  int n = 0;
  for (int ib = 1; ib <= g.nbpn; ++ib)
    for (int i = 1; i <= ts.ntrl(ib); ++i)
      if (ts.tra(3, i, ib) > d && (!t.tracers_everywhere || ts.tra(t.typepos, i, ib) != 0.0)) ++n;
  gisum(&n, 1, g);
  double total = 0;
  for (int ib = 1; ib <= grid.nbtot; ++ib) total += ts.ntrg(ib);
  double e = 0;
  if (t.tracers_everywhere)
    e = t.d_crust != 0 && total > 0 ? n / (total * t.d_crust) : 0.0;
  else
    e = total > 0 ? n / total : 0.0;
  if (control.me0 && !control.quiet)
    fprint("(a,f5.3,a,2f6.3)", "Entrainment above fractional depth ", d / grid.domain_depth, " = ", e,
           e / (grid.domain_depth - d + 1e-10));
  return e;
}

void check_traceelement_conservation(TracerStore& ts, const FView<const double, 4>& rho, int nx, int ny, int nz,
                                     int nb) {
  if (!control.tracers) return;
  const tracerstuff_t& t = tracerstuff;
  const geominfo& g = grid.gl;
  check_layout(rho, scalar_layout(g), "check_traceelement_conservation");
  TracerConservation& c = ts.conservation;
  const int nte = t.ntraceelements;
  if (c.first_time) {
    c.conc_old.allocate(Range{1, std::max(nte, 1)});
    c.conc_old.fill(0.0);
  }
  // sums: tracer mass, basalt mass, grid mass, then one per trace element.
  std::vector<double> s(3 + static_cast<std::size_t>(nte), 0.0);
  // Without a mass slot (tracers only in some areas) every tracer weighs
  // the ideal mass and carries no type.
  for (int ib = 1; ib <= g.nbpn; ++ib)
    for (int i = 1; i <= ts.ntrl(ib); ++i) {
      const double m = t.masspos > 0 ? ts.tra(t.masspos, i, ib) : t.tracer_ideal_mass;
      const double type = t.tracers_everywhere ? ts.tra(t.typepos, i, ib) : 0.0;
      if (type != 6.0) {
        s[0] += m;
        if (type >= 0 && type <= 1) s[1] += type * m;
        if (type >= 2 && type <= 3) s[1] += (type - 2) * m;
      }
      for (int k = 1; k <= nte; ++k) s[2 + k] += m * ts.tra(t.te1pos + k - 1, i, ib);
    }
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = 0; iz < nz; ++iz)
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = g.yy_ixmin(iy); ix <= g.yy_ixmax(iy); ++ix) s[2] += rho(ix, iy, iz, ib) * g.dvol(ix, iy, iz);
  static_cast<void>(nx);
  grsum(s.data(), static_cast<int>(s.size()), g);
  const double mt = s[0], mb = s[1], mg = s[2];
  std::vector<double> conc(static_cast<std::size_t>(nte));
  for (int k = 0; k < nte; ++k) conc[k] = s[3 + k] / mt;

  const bool say = control.me0 && !control.quiet;
  if (say) {
    std::cout << free_line("CHECKING MASS & TRACE ELEMENT CONSERVATION:");
    std::cout << free_line("      total tracer mass / total cell mass  :", mt / mg);
    std::cout << free_line(" basalt (sol+melt) mass / total tracer mass:", mb / mt);
    if (nte > 0) {
      FmtItems items;
      items.add(" mean trace element concentrations:");
      for (double v : conc) items.add(v);
      std::cout << free_line_items(items.items());
    }
  }
  if (!c.first_time) {
    if (say) {
      std::cout << free_line(" ----%CHANGE since last time");
      std::cout << free_line("  total tracer mass : ", 100 * (mt - c.mass_old[0]) / mt);
      if (t.basalt_harzburgite) std::cout << free_line("  basalt mass       : ", 100 * (mb - c.mass_old[1]) / mb);
      std::cout << free_line("  total cell mass   : ", 100 * (mg - c.mass_old[2]) / mg);
      if (nte > 0) {
        FmtItems items;
        items.add("  trael conc.       : ");
        for (int k = 0; k < nte; ++k) items.add(100 * (conc[k] - c.conc_old(k + 1)) / conc[k]);
        std::cout << free_line_items(items.items());
      }
    }
    // The sums are global, so every process takes this decision alike.
    if ((mt - c.mass_old[0]) / mt > 0.001) fatal_stop("ERROR: Serious non-conservation of tracer mass");
  }
  c.mass_old[0] = mt;
  c.mass_old[1] = mb;
  c.mass_old[2] = mg;
  for (int k = 0; k < nte; ++k) c.conc_old(k + 1) = conc[k];
  c.first_time = false;
}

}  // namespace orv
