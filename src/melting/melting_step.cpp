/*
 * Carries one time step's melting through a fixed chain of stages that pass fields and tracer cell
 * lists on to each other. The fields are rebuilt from the tracers, the melt change and the part of
 * it that leaves are worked out on them, and the tracers then melt or freeze. After that the
 * extracted melt is removed, the columns are shifted and the melt is placed again. Temperature
 * follows one of two paths, on the tracers or directly on the field, as tracers_temperature
 * decides. Later stages read what earlier ones leave in the shared arrays, so the calls cannot be
 * reordered freely.
 */
#include "melting/melting_step.hpp"

#include <algorithm>

#include "base/console_lines.hpp"
#include "base/format.hpp"
#include "conditions/sidesbcs.hpp"
#include "melting/column_displacement.hpp"
#include "diagnostics/crustal_thickness.hpp"
#include "melting/erupt_intrude.hpp"
#include "melting/melt_change.hpp"
#include "melting/oxide_split.hpp"
#include "melting/trace_elements.hpp"
#include "melting/tracer_melting.hpp"
#include "melting/transport_tracers.hpp"
#include "parallel/field_layout.hpp"
#include "state/comppars.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/meltstuff.hpp"
#include "state/tracerstuff.hpp"
#include "tracers/compact_tracers.hpp"
#include "tracers/erupt_tracers.hpp"
#include "tracers/merge_tracers.hpp"
#include "tracers/tracer_checks.hpp"
#include "tracers/tracer_temperature.hpp"
#include "tracers/tracers_to_fields.hpp"

namespace orv {
namespace {

// Crust thickness of every column from the basalt in solid and melt.
void basalt_crust_thickness(FView<const double, 5> f, FView<const double, 5> c, const geominfo& g, bool lininterp,
                            FArray<double, 3>& crthick) {
  FArray<double, 4> b(scalar_layout(g));
  const int cb = comppars.c_basalt, mb = meltstuff.m_basalt;
  // The ghosts are filled as well, so c must be valid there, and f too when melting is on. Without
  // melting m_basalt is -1 and f must not be indexed.
  for (int ib = 1; ib <= g.nbpn; ++ib)
    for (int iz = -1; iz <= g.nzpn; ++iz)
      for (int iy = -1; iy <= g.nypn; ++iy)
        for (int ix = -1; ix <= g.nxpn; ++ix)
          b(ix, iy, iz, ib) = c(ix, iy, iz, ib, cb) + (control.melting ? f(ix, iy, iz, ib, mb) : 0.0);
  crustal_thickness(b, g, lininterp, crthick);
}

// One component of a displacement array (1:2, x, y, z, block) as a scalar
// field.
FArray<double, 4> displacement_component(const FArray<double, 5>& uz, int k, const geominfo& g) {
  // The two displacements share one array with the component as first index, while the tracer
  // routines take each as a plain scalar field.
  FArray<double, 4> s(scalar_layout(g));
  for (int ib = 1; ib <= g.nbpn; ++ib)
    for (int iz = -1; iz <= g.nzpn; ++iz)
      for (int iy = -1; iy <= g.nypn; ++iy)
        for (int ix = -1; ix <= g.nxpn; ++ix) s(ix, iy, iz, ib) = uz(k, ix, iy, iz, ib);
  return s;
}

// A per-column array of the interior columns in the column layout with
// ghost columns (0 there).
FArray<double, 3> with_ghost_columns(const FArray<double, 3>& a, const geominfo& g) {
  FArray<double, 3> s(layer_layout(g));
  s.fill(0.0);
  for (int ib = 1; ib <= g.nbpn; ++ib)
    for (int iy = 0; iy < g.nypn; ++iy)
      for (int ix = 0; ix < g.nxpn; ++ix) s(ix, iy, ib) = a(ix, iy, ib);
  return s;
}

}  // namespace

void tramelterupt(TracerStore& ts, FView<double, 5> f, FView<double, 4> t, FView<double, 5> c,
                  FView<const double, 4> rho, FView<const double, 5> u, const WallValues& w, int nx, int ny, int nz,
                  int nb, double dt, double total_time, FView<double, 4> cont_nrc, MeltBudget& budget,
                  std::int64_t draw_step) {
  const geominfo& g = grid.gl;
  const meltstuff_t& m = meltstuff;
  const tracerstuff_t& tr = tracerstuff;
  console::form("(a)", "TraMeltErupt - cell-averaging");

  tracers_to_cf(ts, c, f, rho, nx, ny, nz, nb, false, false, cont_nrc);
  if (tr.tracers_temperature) tracers_to_t(ts, t, w, nx, ny, nz, nb, false);
  // Besides c and f this rewrites the types of the tracers, so that fields and tracers agree
  // before the melt change is computed from them.
  if (!m.fractional_xtallisation_n_melting) melt_solid_equilibrate_bulk_composition(c, f, g, &ts);

  // The melt change of every cell and its latent heat.
  FArray<double, 5> df(multi_layout(g, m.nmeltfields));
  FArray<double, 4> dtemp(scalar_layout(g));
  melting_df(t, c, f, u, g, ts, df, dtemp);

  // Eruption and intrusion of the new melt; the cell lists are those the
  // melt change built.
  FArray<double, 3> crthick(layer_layout(g));
  // Thickness before this step's melt leaves; it is computed again from the changed fields before
  // the columns move.
  basalt_crust_thickness(f, c, g, ts.budget.cf_used_lininterp, crthick);
  FArray<int, 4> nmolten(scalar_layout(g));
  molten_tracer_counts(ts, nmolten);
  FArray<double, 3> intruda(Range{0, nx - 1}, Range{0, ny - 1}, Range{1, nb});
  FArray<double, 3> tintrude(intruda.bounds());
  FArray<double, 5> dv(displacement_layout(g)), uz(displacement_layout(g)), df_ei(multi_layout(g, 2));
  dv.fill(0.0);
  uz.fill(0.0);
  // Takes the present melt f and the coming change df as separate inputs, so it has to run before
  // the tracers melt or freeze.
  const EruptTotals totals =
      df_erupt_intrude(f, df, t, dtemp, c, rho, crthick, nmolten, g, w.topt_val, intruda, tintrude, dv, df_ei);

  melt_freeze_continuous_tracers(ts, total_time, c, f, df, dtemp, rho, nx, ny, nz, nb, cont_nrc);

  // Tracers that carry temperature must take the latent heat themselves: the field is rebuilt from
  // them at the next step, and a change made to it alone would be lost.
  if (tr.tracers_temperature) {
    adjust_tracer_t(ts, dtemp, nx, ny, nz, nb, false, false);
  } else {
    // Runs over the whole storage; dtemp is 0 in the ghosts, so those of t keep their values here.
    for (std::size_t k = 0; k < t.size(); ++k) t.flat(k) += dtemp.flat(k);
  }

  // Summed after the tracers have melted or frozen, and over the rock fields alone, so metal melt
  // does not enter the removal.
  FArray<double, 4> ftot(scalar_layout(g));
  ftot.fill(0.0);
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = -1; iz <= nz; ++iz)
      for (int iy = -1; iy <= ny; ++iy)
        for (int ix = -1; ix <= nx; ++ix)
          for (int k = 1; k <= m.nmeltfieldsrock; ++k) ftot(ix, iy, iz, ib) += f(ix, iy, iz, ib, k);
  remove_erupta_intruda_continuoustra(ts, ftot, df_ei, nx, ny, nz, nb);

  if (tr.traceelements) {
    partition_equilibrate_traceelements(f, c, g, ts);
    outgas_traceelements(ts, g);
  }

  // The columns settle into the space the melt left and rise over the
  // intrusions; the crust gains the erupted layer.
  basalt_crust_thickness(f, c, g, ts.budget.cf_used_lininterp, crthick);
  IntrusionLayer layer = calc_vertical_displacement_eruption_intrusion(rho, intruda, crthick, dv, uz, g);
  // The erupted layer spans edmin to edmax: a crust of 0.05 with a layer from 0.98 to 1.00 becomes
  // 0.07. The placement of the tracers below uses this thickened crust.
  for (int ib = 1; ib <= nb; ++ib)
    for (int iy = -1; iy <= ny; ++iy)
      for (int ix = -1; ix <= nx; ++ix) crthick(ix, iy, ib) += layer.edmax(ix, iy, ib) - layer.edmin(ix, iy, ib);
  // Component 1 drives the compaction, component 2 the placement of erupted and intruded melt that
  // follows it.
  const FArray<double, 4> uz1 = displacement_component(uz, 1, g), uz2 = displacement_component(uz, 2, g);
  compact_tracers(ts, uz1, t, c, f, nx, ny, nz, nb);
  // The layer bounds exist for interior columns only, hence the padded copies for the tracer
  // routine.
  const FArray<double, 3> zlo = with_ghost_columns(layer.zlint, g), zhi = with_ghost_columns(layer.zhint, g);
  erupt_intrude_tracers(ts, layer.edmin, layer.edmax, crthick, zlo, zhi, uz2, nx, ny, nz, nb, draw_step,
                        w.topt_val);
  // The field has to follow the same column shifts as the tracers. Ghosts come last because both
  // calls before them change owned cells.
  if (!tr.tracers_temperature) {
    compact_tfield(t, c, f, uz, g, w);
    intrude_tfield(t, layer.zlint, layer.zhint, tintrude, g);
    t_sidesbcs(t, g, w);
  }
  merge_lowmass_tracers(ts);

  // The eruption diagnostics of the step, per unit of surface area.
  budget.erupt_rate = totals.erupta / dt;
  budget.erupta_total += totals.erupta;
  // Turns a step total into a rate per unit area, so dt must not be 0. The surface radius enters
  // once for a cylinder and twice for a sphere: a radius of 2.2 divides by 4.84.
  double a = 1 / (g.garea * dt);
  if (control.cylindrical) a /= grid.r_surf;
  if (control.spherical) a /= grid.r_surf * grid.r_surf;
  // Erupted melt takes out its latent heat as well as the heat in erupttheat; the two parts
  // printed below add up to this value.
  budget.erupt_heatflux = (m.latent_heat * totals.erupta + totals.erupttheat) * a;
  const double latent = totals.erupta * m.latent_heat * a, cooling = totals.erupttheat * a;
  if (control.dimensional_units)
    console::form("(a,es10.3,a,es10.3,a,es10.3)", " Eruption ht flux (W/m^2): LatHt=", latent, "; cooling=", cooling,
                  "; total=", budget.erupt_heatflux);
  else
    console::form("(a,f8.3,a,f8.3,a,f8.3)", " Eruption ht flux: LatHt=", latent, "; cooling=", cooling, "; total=",
                  budget.erupt_heatflux);
  count_tracer_types(ts);
}

}  // namespace orv
