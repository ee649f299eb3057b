// Eruption and intrusion: which part of the melt of every cell leaves it by
// eruption to the surface and which by intrusion into the crust this step,
// with the erupted mass and heat, and the intruded mass and its mean
// potential temperature per column.
#pragma once

#include <span>
#include <string>

#include "base/farray.hpp"
#include "state/geominfo.hpp"

namespace orv {

// What one cell gives up under erupt_mode `mode` with share s: d (all melt
// fields) receives the change, negative where melt leaves. f_new: melt
// fractions after this step's change; df: this step's change; f_tot_new,
// df_tot: their rock sums; less_dense: the column's lithosphere test (mode
// "lith"). Returns true when mode "freezing" takes its share, so that the
// caller scales the cell's df and dt by (1 - s). An unknown mode leaves d 0.
bool erupt_change(const std::string& mode, double s, std::span<const double> f_new, std::span<const double> df,
                  double f_tot_new, double df_tot, bool less_dense, std::span<double> d);

// Sums over one call of df_erupt_intrude.
struct EruptTotals {
  double erupta = 0;      // melt mass erupted, summed over all processes
  double erupttheat = 0;  // heat the erupted melt carries above the surface temperature
};

// The eruption and intrusion changes of every owned cell of the finest grid
// g, as df_ei (multi_layout with 2 components: eruption, intrusion; rock
// melt fractions, 0 or negative). f, df: melt fractions and this step's
// change (multi_layout, nmeltfields); t, dt: temperature and its latent
// change; c: composition (multi_layout, ncompfields); rho: density;
// crthick: depth of the crust base per column (layer_layout); nmolten: the
// number of molten basalt-harzburgite tracers in each cell (scalar_layout),
// from the per-cell tracer lists. Mode "freezing" scales df and dt of the
// cells whose share it takes. intruda, tintrude (interior columns,
// (0:nx-1, 0:ny-1, 1:nb)) receive the intruded mass and its mass-weighted
// mean potential temperature per column, summed over the column's
// processes; dv (1:2, -1:nx, -1:ny, -1:nz, 1:nb) component 1 the mass
// fraction removed from each cell, component 2 zero. topt: the top wall
// temperature in force, from which the erupted heat is counted. Collective.
EruptTotals df_erupt_intrude(FView<const double, 5> f, FView<double, 5> df, FView<const double, 4> t,
                             FView<double, 4> dt, FView<const double, 5> c, FView<const double, 4> rho,
                             FView<const double, 3> crthick, FView<const int, 4> nmolten, const geominfo& g,
                             double topt, FView<double, 3> intruda, FView<double, 3> tintrude, FView<double, 5> dv,
                             FView<double, 5> df_ei);

}  // namespace orv
